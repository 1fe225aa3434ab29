/*
 * Sets out the discount and coupon calls as an abstract interface and declares the REST
 * implementation of it, which gets its transport from RestApi. A call returns a lazily awaited
 * coroutine whose answer, a record, a list or a flag, is wrapped in a BaseResponse. Parameters are
 * taken by value, so they live in the coroutine's frame and a caller's temporary may end before
 * the request does.
 */
#pragma once

// The shop's discounts and a customer's coupons. Coupon codes and phone numbers are typed or
// scanned: they travel percent-encoded, in the path as in the query.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/discount.h"
#include "app/data/models/responses/order_responses.h"

namespace zelmora {

class DiscountApi {
 public:
  virtual ~DiscountApi() = default;
  // Parameters left as none (or an empty id list) are not sent.
  virtual QCoro::Task<BaseResponse<std::vector<Discount>>> getDiscounts(
      std::optional<QString> shopId, std::optional<QString> filter = std::nullopt,
      std::vector<QString> ids = {}, std::optional<QString> customerPhone = std::nullopt) = 0;
  virtual QCoro::Task<BaseResponse<Discount>> createDiscount(Json body) = 0;
  virtual QCoro::Task<BaseResponse<Discount>> updateDiscount(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> deleteDiscount(QString id) = 0;
  virtual QCoro::Task<BaseResponse<DiscountItemRes>> createDiscountItem(Json body) = 0;
  // The optional order differs from getDiscounts: here the phone number comes before the filter,
  // there the filter comes second. Both have the same type, so swapped arguments compile without a
  // warning.
  virtual QCoro::Task<BaseResponse<std::vector<Coupon>>> getCoupons(
      std::optional<QString> shopId, std::optional<QString> customerPhone = std::nullopt,
      std::optional<QString> filter = std::nullopt) = 0;
  virtual QCoro::Task<BaseResponse<Coupon>> getCoupon(
      QString code, std::optional<QString> customerPhone = std::nullopt,
      std::optional<QString> orderId = std::nullopt) = 0;
};

class DiscountApiImpl final : public DiscountApi, public RestApi {
 public:
  explicit DiscountApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  // C++ picks default arguments by the static type of the object, not by the override that runs.
  // The defaults here must therefore stay equal to those of the interface, or the same call would
  // mean two things.
  QCoro::Task<BaseResponse<std::vector<Discount>>> getDiscounts(
      std::optional<QString> shopId, std::optional<QString> filter = std::nullopt,
      std::vector<QString> ids = {}, std::optional<QString> customerPhone = std::nullopt) override;
  QCoro::Task<BaseResponse<Discount>> createDiscount(Json body) override;
  QCoro::Task<BaseResponse<Discount>> updateDiscount(Json body) override;
  QCoro::Task<BaseResponse<bool>> deleteDiscount(QString id) override;
  QCoro::Task<BaseResponse<DiscountItemRes>> createDiscountItem(Json body) override;
  QCoro::Task<BaseResponse<std::vector<Coupon>>> getCoupons(
      std::optional<QString> shopId, std::optional<QString> customerPhone = std::nullopt,
      std::optional<QString> filter = std::nullopt) override;
  QCoro::Task<BaseResponse<Coupon>> getCoupon(
      QString code, std::optional<QString> customerPhone = std::nullopt,
      std::optional<QString> orderId = std::nullopt) override;
};

}  // namespace zelmora
