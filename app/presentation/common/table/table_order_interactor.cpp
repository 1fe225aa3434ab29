/*
 * Passes order and table actions on to two repositories and hands back their responses as they
 * come. Actions on orders, and merging tables, go to OrderRepository; solving and clearing a table
 * go to TableRepository. No state is kept between calls and nothing is caught, so a repository's
 * exception reaches whoever awaits the task.
 */
#include "app/presentation/common/table/table_order_interactor.h"

#include <utility>

#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/table_repository.h"

namespace zelmora {

TableOrderInteractorImpl::TableOrderInteractorImpl(std::shared_ptr<OrderRepository> orders,
                                                   std::shared_ptr<TableRepository> tables)
    : orders_(std::move(orders)), tables_(std::move(tables)) {}

// Each call holds its repository for as long as it runs.

QCoro::Task<BaseResponse<std::vector<Order>>> TableOrderInteractorImpl::getOrderByTable(
    QString tableId) {
  // The copy sits in the coroutine frame, so the repository stays alive across the wait even if
  // this interactor is destroyed meanwhile. Calling through orders_ would not give that.
  auto orders = orders_;
  co_return co_await orders->getOrderByTable(std::move(tableId));
}

QCoro::Task<BaseResponse<Order>> TableOrderInteractorImpl::getOrderById(QString orderId) {
  auto orders = orders_;
  co_return co_await orders->getOrderById(std::move(orderId));
}

QCoro::Task<BaseResponse<bool>> TableOrderInteractorImpl::cancelOrder(CancelOrderRequest request) {
  auto orders = orders_;
  co_return co_await orders->cancelOrder(std::move(request));
}

// Merging tables goes through the order repository, unlike solveTable and clearTable.
QCoro::Task<BaseResponse<bool>> TableOrderInteractorImpl::mergeTable(MergeTableRequest request) {
  auto orders = orders_;
  co_return co_await orders->mergeTable(std::move(request));
}

QCoro::Task<BaseResponse<bool>> TableOrderInteractorImpl::mergeOrder(MergeOrderRequest request) {
  auto orders = orders_;
  co_return co_await orders->mergeOrder(std::move(request));
}

QCoro::Task<BaseResponse<bool>> TableOrderInteractorImpl::moveOrder(MoveOrderRequest request) {
  auto orders = orders_;
  co_return co_await orders->moveOrder(std::move(request));
}

QCoro::Task<BaseResponse<bool>> TableOrderInteractorImpl::updatePax(UpdatePaxOrderRequest request) {
  auto orders = orders_;
  co_return co_await orders->updatePax(std::move(request));
}

QCoro::Task<BaseResponse<bool>> TableOrderInteractorImpl::splitOrder(SplitOrderRequest request) {
  auto orders = orders_;
  co_return co_await orders->splitOrder(std::move(request));
}

QCoro::Task<BaseResponse<bool>> TableOrderInteractorImpl::solveTable(QString tableId) {
  // Same hold as for orders_, here on the table repository.
  auto tables = tables_;
  co_return co_await tables->solveTable(std::move(tableId));
}

QCoro::Task<BaseResponse<bool>> TableOrderInteractorImpl::clearTable(QString tableId) {
  auto tables = tables_;
  co_return co_await tables->clearTable(std::move(tableId));
}

}  // namespace zelmora
