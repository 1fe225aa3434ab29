/*
 * Forwards the kitchen display's calls to the shared KdsOrderApi, turning request objects into
 * JSON on the way. Seven methods wrap the API's task in orFallback, which swallows any exception
 * it raises and answers a prepared unsuccessful envelope; the others await the task directly, so
 * its exceptions reach the caller. Each method first copies the API pointer into its own coroutine
 * frame.
 */
#include "app/data/repositories/kds_repository_impl.h"

#include <exception>

namespace zelmora {

namespace {

// The kitchen screens refresh on a timer and treat any failure as "try again later": these
// calls answer `fallback` (isSuccess false) on every error instead of raising it. The answer
// still says it failed, so an empty list here never passes for "nothing there".
template <class T>
QCoro::Task<BaseResponse<T>> orFallback(QCoro::Task<BaseResponse<T>> call,
                                        BaseResponse<T> fallback) {
  // The await has to sit inside the try, because a failed task raises its exception when it is
  // awaited. Both parameters are taken by value, so they live in this coroutine's frame while it
  // is suspended.
  try {
    co_return co_await std::move(call);
  } catch (...) {
  }
  co_return fallback;
}

// The data is an empty vector and not left unset, so a caller that loops over it without checking
// needs no special case.
template <class T>
BaseResponse<std::vector<T>> emptyList() {
  return {.data = std::vector<T>{}, .isSuccess = false};
}

// The fallback for the yes/no calls: both the data and the success flag are false.
BaseResponse<bool> notDone() {
  return {.data = false, .isSuccess = false};
}

}  // namespace

// The pointer must not be null, as the methods dereference it without a check.
KdsRepositoryImpl::KdsRepositoryImpl(std::shared_ptr<KdsOrderApi> api) : api_(std::move(api)) {}

QCoro::Task<BaseResponse<std::vector<KdsShopSetting>>> KdsRepositoryImpl::getShopSetting() {
  // This local copy keeps the API object alive until the call has finished, even if the repository
  // is destroyed while the coroutine is suspended. The same line opens the other methods for the
  // same reason.
  auto api = api_;
  co_return co_await orFallback(api->getShopSetting(), emptyList<KdsShopSetting>());
}

QCoro::Task<BaseResponse<KdsShopSetting>> KdsRepositoryImpl::updateShopSetting(
    KdsUpdateShopSettingRequest request) {
  auto api = api_;
  // Only the flag is set: there is no neutral shop setting to put in place of the missing one, so
  // the data keeps its default.
  BaseResponse<KdsShopSetting> fallback{.isSuccess = false};
  auto answer = orFallback(api->updateShopSetting(request.toJson()), std::move(fallback));
  co_return co_await std::move(answer);
}

QCoro::Task<BaseResponse<std::vector<KdsOrder>>> KdsRepositoryImpl::getOrdersByIds(
    KdsOrderByIdRequest request) {
  auto api = api_;
  co_return co_await orFallback(api->getOrdersByIds(request.toJson()), emptyList<KdsOrder>());
}

QCoro::Task<BaseResponse<std::vector<KdsOrder>>> KdsRepositoryImpl::getHistoryCompletedOrders() {
  auto api = api_;
  co_return co_await orFallback(api->getHistoryCompletedOrders(), emptyList<KdsOrder>());
}

QCoro::Task<BaseResponse<bool>> KdsRepositoryImpl::clearAllHistoryCompletedOrders() {
  auto api = api_;
  co_return co_await orFallback(api->clearAllHistoryCompletedOrders(), notDone());
}

QCoro::Task<BaseResponse<bool>> KdsRepositoryImpl::recallOrder(KdsRecallOrderRequest request) {
  auto api = api_;
  co_return co_await orFallback(api->recallOrder(request.toJson()), notDone());
}

QCoro::Task<BaseResponse<bool>> KdsRepositoryImpl::releaseHeldOrder(
    KdsReleaseOrderRequest request) {
  auto api = api_;
  co_return co_await orFallback(api->releaseHeldOrder(request.toJson()), notDone());
}

QCoro::Task<BaseResponse<std::vector<KdsOrder>>> KdsRepositoryImpl::getOrders() {
  auto api = api_;
  // Awaited without orFallback, here and in the methods below, so an exception from the API passes
  // through to the caller.
  co_return co_await api->getOrders();
}

QCoro::Task<BaseResponse<KdsSummary>> KdsRepositoryImpl::getSummaryItems() {
  auto api = api_;
  co_return co_await api->getSummaryItems();
}

QCoro::Task<BaseResponse<bool>> KdsRepositoryImpl::holdOrder(KdsHoldOrderRequest request) {
  auto api = api_;
  co_return co_await api->holdOrder(request.toJson());
}

QCoro::Task<BaseResponse<bool>> KdsRepositoryImpl::setOrderPosition(
    KdsPositionOrderRequest request) {
  auto api = api_;
  co_return co_await api->setOrderPosition(request.toJson());
}

QCoro::Task<BaseResponse<KdsPriorityRes>> KdsRepositoryImpl::setPriority(
    KdsPriorityRequest request) {
  auto api = api_;
  co_return co_await api->setPriority(request.toJson());
}

QCoro::Task<BaseResponse<ServedOrderPrint>> KdsRepositoryImpl::servedItem(QString orderItemId) {
  auto api = api_;
  co_return co_await api->servedItem(std::move(orderItemId));
}

QCoro::Task<BaseResponse<ServedOrderPrint>> KdsRepositoryImpl::servedAllByOrder(QString orderId) {
  auto api = api_;
  co_return co_await api->servedAllByOrder(std::move(orderId));
}

QCoro::Task<BaseResponse<bool>> KdsRepositoryImpl::servedAll() {
  auto api = api_;
  co_return co_await api->servedAll();
}

}  // namespace zelmora
