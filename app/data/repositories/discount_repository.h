#pragma once

// The shop's discounts and a customer's coupons on the server: the operations the discount
// holder uses. Failures (transport, server, decoding) propagate as exceptions.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

#include "app/common/network/base_response.h"
#include "app/data/models/discount.h"
#include "app/data/models/discount_request.h"
#include "app/data/models/requests/discount_requests.h"
#include "app/data/models/responses/order_responses.h"

namespace zelmora {

class DiscountRepository {
 public:
  virtual ~DiscountRepository() = default;

  // GET "/api/v1/kiosk/management/discounts"; query keys without a value are left out.
  virtual QCoro::Task<BaseListResponse<Discount>> getDiscounts(QString shopId,
                                                               std::optional<QString> customerPhone,
                                                               std::optional<QString> filter) = 0;
  // GET "/api/v1/kiosk/management/customer-coupons"; data that is no list gives an empty one.
  virtual QCoro::Task<BaseListResponse<Coupon>> getCoupons(std::optional<QString> customerPhone,
                                                           std::optional<QString> filter,
                                                           std::optional<QString> shopId) = 0;
  // POST "/api/v1/kiosk/management/discounts" with the request's JSON.
  virtual QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest request) = 0;
  // DELETE "/api/v1/kiosk/management/discounts/<id>".
  virtual QCoro::Task<BaseResponse<bool>> deleteDiscount(QString id) = 0;
  // GET "/api/v1/kiosk/management/discount-coupon/<code>" with query "customerPhone" and
  // "orderId", absent values left out.
  virtual QCoro::Task<BaseResponse<Coupon>> getCoupon(QString code,
                                                      std::optional<QString> customerPhone,
                                                      std::optional<QString> orderId) = 0;
  // POST "/api/v1/kiosk/management/discount-item" with the request's JSON.
  virtual QCoro::Task<BaseResponse<DiscountItemRes>> createDiscountItem(
      CreateDiscountItemRequest request) = 0;
};

}  // namespace zelmora
