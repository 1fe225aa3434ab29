/*
 * Gives the cart code an abstract set of asynchronous operations and one implementation that holds
 * the repositories behind them. Callers await one task per operation; the server operations answer
 * with a BaseResponse or BaseListResponse, while getShop gives an optional shop. Code that depends
 * on the interface alone can be run with another implementation, for example in a test.
 */
#pragma once

// The cart holder's way to the server and to the stored session: one forwarding call per
// operation over the order, auth, app and discount repositories.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/common/network/base_response.h"
#include "app/data/models/extra_fee.h"
#include "app/data/models/requests/discount_requests.h"
#include "app/data/models/requests/order_requests.h"
#include "app/data/models/responses/order_responses.h"
#include "app/data/models/shop.h"

namespace zelmora {

// Declarations are enough: a shared_ptr takes its deleter when it is created, so the classes need
// not be complete here.
class AppRepository;
class AuthRepository;
class DiscountRepository;
class OrderRepository;

class CartInteractor {
 public:
  // Lets an implementation be destroyed through a pointer to the interface.
  virtual ~CartInteractor() = default;

  // The answer may be empty, so a caller has to test it before use.
  virtual QCoro::Task<std::optional<Shop>> getShop() = 0;
  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(PlaceOrderRequest request) = 0;
  // Both arguments are taken by value so that the coroutine owns them while it is suspended;
  // references could dangle.
  virtual QCoro::Task<BaseResponse<Coupon>> getCoupon(QString code,
                                                      std::optional<QString> customerPhone) = 0;
  virtual QCoro::Task<BaseResponse<DiscountItemRes>> createDiscountItem(
      CreateDiscountItemRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> checkUniqueTicket(CheckUniqueTicketRequest request) = 0;
  virtual QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(
      ApplyDiscountRequest request) = 0;
  virtual QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() = 0;
};

class CartInteractorImpl final : public CartInteractor {
 public:
  CartInteractorImpl(std::shared_ptr<OrderRepository> orders, std::shared_ptr<AuthRepository> auth,
                     std::shared_ptr<AppRepository> app,
                     std::shared_ptr<DiscountRepository> discounts);

  QCoro::Task<std::optional<Shop>> getShop() override;
  QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(PlaceOrderRequest request) override;
  QCoro::Task<BaseResponse<Coupon>> getCoupon(QString code,
                                              std::optional<QString> customerPhone) override;
  QCoro::Task<BaseResponse<DiscountItemRes>> createDiscountItem(
      CreateDiscountItemRequest request) override;
  QCoro::Task<BaseResponse<bool>> checkUniqueTicket(CheckUniqueTicketRequest request) override;
  QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(ApplyDiscountRequest request) override;
  QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() override;

 private:
  // Ownership is shared because a call in progress holds its own copy while it waits.
  std::shared_ptr<OrderRepository> orders_;
  std::shared_ptr<AuthRepository> auth_;
  std::shared_ptr<AppRepository> app_;
  std::shared_ptr<DiscountRepository> discounts_;
};

}  // namespace zelmora
