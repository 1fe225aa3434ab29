/*
 * Forwards the serving screen's loads and serves to two shared repositories and hands each answer
 * back as it came. Every call is a coroutine that copies the repository pointer it needs, moves
 * its argument into the repository call and awaits the result. Nothing is stored between calls, so
 * they may overlap and need no order among themselves.
 */
#include "app/presentation/features/serving_order/bloc/serving_order_interactor.h"

#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/serving_order_repository.h"

namespace zelmora {

// Both repositories must be non-null, since each call dereferences its pointer without a check.
ServingOrderInteractorImpl::ServingOrderInteractorImpl(
    std::shared_ptr<ServingOrderRepository> serving, std::shared_ptr<OrderRepository> orders)
    : serving_(std::move(serving)), orders_(std::move(orders)) {}

// Each call keeps its repository alive for the length of the call.
QCoro::Task<BaseResponse<ServingOrderRes<ServingOrder>>> ServingOrderInteractorImpl::getOrder(
    QString shopId) {
  // A QCoro task starts running when called, so this copy is made before the caller gets control
  // back. After it the body uses only its own locals, not the interactor's members.
  auto serving = serving_;
  co_return co_await serving->getOrder(std::move(shopId));
}

QCoro::Task<BaseResponse<ServingOrderRes<ServingTable>>>
ServingOrderInteractorImpl::getOrderByTable(QString shopId) {
  auto serving = serving_;
  co_return co_await serving->getOrderByTable(std::move(shopId));
}

QCoro::Task<BaseResponse<ServingOrderRes<ServingItemProduct>>>
ServingOrderInteractorImpl::getOrderByItem(QString shopId) {
  auto serving = serving_;
  co_return co_await serving->getOrderByItem(std::move(shopId));
}

// The one call here that goes to the order repository: it answers with full orders, not with the
// entries of a view.
QCoro::Task<BaseResponse<std::vector<Order>>> ServingOrderInteractorImpl::getOrderByIds(
    std::vector<QString> orderIds) {
  auto orders = orders_;
  co_return co_await orders->getOrderByIds(std::move(orderIds));
}

QCoro::Task<BaseResponse<ServedOrderPrint>> ServingOrderInteractorImpl::servedItem(
    std::vector<QString> orderItemIds) {
  auto serving = serving_;
  co_return co_await serving->servedItem(std::move(orderItemIds));
}

QCoro::Task<BaseResponse<ServedOrderPrint>> ServingOrderInteractorImpl::servedAllByOrder(
    QString orderId) {
  auto serving = serving_;
  co_return co_await serving->servedAllByOrder(std::move(orderId));
}

QCoro::Task<BaseResponse<std::vector<ServedOrderPrint>>>
ServingOrderInteractorImpl::servedAllByTable(QString tableId) {
  auto serving = serving_;
  co_return co_await serving->servedAllByTable(std::move(tableId));
}

QCoro::Task<BaseResponse<bool>> ServingOrderInteractorImpl::servedAll() {
  auto serving = serving_;
  co_return co_await serving->servedAll();
}

}  // namespace zelmora
