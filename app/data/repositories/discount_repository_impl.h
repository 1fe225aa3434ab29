/*
 * Declares the discount repository that works over a shared DiscountApi. It stores no discounts or
 * coupons, so each call goes to the API.
 */
#pragma once

#include <memory>

#include "app/data/repositories/discount_repository.h"

namespace zelmora {

// The shared_ptr member needs no more than this declaration; the full type is included by the
// .cpp.
class DiscountApi;

class DiscountRepositoryImpl final : public DiscountRepository {
 public:
  explicit DiscountRepositoryImpl(std::shared_ptr<DiscountApi> api);

  QCoro::Task<BaseListResponse<Discount>> getDiscounts(QString shopId,
                                                       std::optional<QString> customerPhone,
                                                       std::optional<QString> filter,
                                                       std::vector<QString> ids) override;
  // Three optional strings in a row: callers must keep to this order, which differs from the
  // API's.
  QCoro::Task<BaseListResponse<Coupon>> getCoupons(std::optional<QString> customerPhone,
                                                   std::optional<QString> filter,
                                                   std::optional<QString> shopId) override;
  QCoro::Task<BaseResponse<Coupon>> getCoupon(QString code, std::optional<QString> customerPhone,
                                              std::optional<QString> orderId) override;
  QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest request) override;
  QCoro::Task<BaseResponse<Discount>> updateDiscount(UpdateDiscountRequest request) override;
  QCoro::Task<BaseResponse<bool>> deleteDiscount(QString id) override;
  QCoro::Task<BaseResponse<DiscountItemRes>> createDiscountItem(
      CreateDiscountItemRequest request) override;

 private:
  // Must not be null. Each call takes its own copy, which keeps the API alive while the request
  // runs.
  std::shared_ptr<DiscountApi> api_;
};

}  // namespace zelmora
