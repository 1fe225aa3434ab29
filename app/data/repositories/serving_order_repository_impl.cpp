/*
 * Forwards each serving operation to the shared ServingOrderApi and hands its answer back. There
 * is no caching, conversion or catching here, so an exception from the API passes through the
 * co_await to the caller.
 */
#include "app/data/repositories/serving_order_repository_impl.h"

namespace zelmora {

ServingOrderRepositoryImpl::ServingOrderRepositoryImpl(std::shared_ptr<ServingOrderApi> api)
    : api_(std::move(api)) {}

QCoro::Task<BaseResponse<ServingOrderRes<ServingOrder>>> ServingOrderRepositoryImpl::getOrder(
    QString orderId) {
  // The coroutine keeps its own reference to the API, because it may resume after the repository
  // is gone. The methods below do the same, and none touches a member after its co_await.
  auto api = api_;
  co_return co_await api->getOrder(std::move(orderId));
}

QCoro::Task<BaseResponse<ServingOrderRes<ServingTable>>>
ServingOrderRepositoryImpl::getOrderByTable(QString tableId) {
  auto api = api_;
  co_return co_await api->getOrderByTable(std::move(tableId));
}

QCoro::Task<BaseResponse<ServingOrderRes<ServingItemProduct>>>
ServingOrderRepositoryImpl::getOrderByItem(QString itemId) {
  auto api = api_;
  co_return co_await api->getOrderByItem(std::move(itemId));
}

QCoro::Task<BaseResponse<ServedOrderPrint>> ServingOrderRepositoryImpl::servedItem(
    std::vector<QString> orderItemIds) {
  auto api = api_;
  // An empty id list is not filtered out; it is forwarded like any other.
  co_return co_await api->servedItem(std::move(orderItemIds));
}

QCoro::Task<BaseResponse<ServedOrderPrint>> ServingOrderRepositoryImpl::servedAllByOrder(
    QString orderId) {
  auto api = api_;
  co_return co_await api->servedAllByOrder(std::move(orderId));
}

QCoro::Task<BaseResponse<std::vector<ServedOrderPrint>>>
ServingOrderRepositoryImpl::servedAllByTable(QString tableId) {
  auto api = api_;
  co_return co_await api->servedAllByTable(std::move(tableId));
}

QCoro::Task<BaseResponse<bool>> ServingOrderRepositoryImpl::servedAll() {
  auto api = api_;
  co_return co_await api->servedAll();
}

}  // namespace zelmora
