/*
 * Forwards discount and coupon operations to DiscountApi. The two list calls pass their answer
 * through toListResponse to get the list envelope, while the others return the API's envelope as
 * it is. Nothing is caught, so an exception from the API reaches whoever awaits the task.
 */
#include "app/data/repositories/discount_repository_impl.h"

#include "app/data/datasources/remote/discount_api.h"
#include "app/data/repositories/list_answer.h"

namespace zelmora {

DiscountRepositoryImpl::DiscountRepositoryImpl(std::shared_ptr<DiscountApi> api)
    : api_(std::move(api)) {}

QCoro::Task<BaseListResponse<Discount>> DiscountRepositoryImpl::getDiscounts(
    QString shopId, std::optional<QString> customerPhone, std::optional<QString> filter,
    std::vector<QString> ids) {
  // Copied into the coroutine frame so that the API outlives the request even if the repository
  // does not; the methods below do the same.
  auto api = api_;
  // The API wants the filter before the phone number. Both are optional strings, so a swap would
  // still compile.
  co_return toListResponse(co_await api->getDiscounts(std::move(shopId), std::move(filter),
                                                      std::move(ids), std::move(customerPhone)));
}

QCoro::Task<BaseListResponse<Coupon>> DiscountRepositoryImpl::getCoupons(
    std::optional<QString> customerPhone, std::optional<QString> filter,
    std::optional<QString> shopId) {
  auto api = api_;
  // Here shopId moves from last to first place; all three arguments share one type, so check the
  // order by hand.
  co_return toListResponse(
      co_await api->getCoupons(std::move(shopId), std::move(customerPhone), std::move(filter)));
}

QCoro::Task<BaseResponse<Coupon>> DiscountRepositoryImpl::getCoupon(
    QString code, std::optional<QString> customerPhone, std::optional<QString> orderId) {
  auto api = api_;
  co_return co_await api->getCoupon(std::move(code), std::move(customerPhone), std::move(orderId));
}

QCoro::Task<BaseResponse<Discount>> DiscountRepositoryImpl::createDiscount(
    CreateDiscountRequest request) {
  auto api = api_;
  co_return co_await api->createDiscount(request.toJson());
}

QCoro::Task<BaseResponse<Discount>> DiscountRepositoryImpl::updateDiscount(
    UpdateDiscountRequest request) {
  auto api = api_;
  co_return co_await api->updateDiscount(request.toJson());
}

QCoro::Task<BaseResponse<bool>> DiscountRepositoryImpl::deleteDiscount(QString id) {
  auto api = api_;
  co_return co_await api->deleteDiscount(std::move(id));
}

QCoro::Task<BaseResponse<DiscountItemRes>> DiscountRepositoryImpl::createDiscountItem(
    CreateDiscountItemRequest request) {
  auto api = api_;
  co_return co_await api->createDiscountItem(request.toJson());
}

}  // namespace zelmora
