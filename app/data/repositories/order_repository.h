#pragma once

// Orders on the server: the operations the cart and the gift-card cart use. Failures
// (transport, server, decoding) propagate as exceptions.

#include <QCoro/QCoroTask>

#include "app/common/network/base_response.h"
#include "app/data/models/requests/discount_requests.h"
#include "app/data/models/requests/order_requests.h"
#include "app/data/models/responses/order_responses.h"

namespace zelmora {

class OrderRepository {
 public:
  virtual ~OrderRepository() = default;

  // POST "/api/v1/kiosk/orders/place-order" with the request's JSON.
  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(PlaceOrderRequest request) = 0;
  // POST "/api/v1/kiosk/unique-ticket"; true: the number is still free in the shop.
  virtual QCoro::Task<BaseResponse<bool>> checkUniqueTicket(CheckUniqueTicketRequest request) = 0;
  // POST "/api/v1/kiosk/order/apply-discount": the server prices the selected discounts and
  // coupon for the given lines.
  virtual QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(
      ApplyDiscountRequest request) = 0;
};

}  // namespace zelmora
