/*
 * Declares an abstract interface and the one final class here that implements it, so callers can
 * hold the interface and be given another implementation. Operations are coroutines returning
 * QCoro tasks, and their parameters are taken by value because a reference could dangle once the
 * coroutine suspends. The implementation shares ownership of its repositories, which is what lets
 * a pending call outlast the interactor itself.
 */
#pragma once

// The order-edit holder's way to the server and the stored shop: one forwarding call per
// operation over the product, order, auth and discount repositories. Results and failures come
// back unchanged.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/data/models/discount.h"
#include "app/data/models/order.h"
#include "app/data/models/product.h"
#include "app/data/models/requests/discount_requests.h"
#include "app/data/models/requests/order_requests.h"
#include "app/data/models/requests/table_requests.h"
#include "app/data/models/responses/order_responses.h"
#include "app/data/models/shop.h"

namespace zelmora {

// Forward declarations are enough because shared_ptr members accept incomplete types; a source
// file that calls into the repositories must include their full headers.
class AuthRepository;
class DiscountRepository;
class OrderRepository;
class ProductRepository;

// A new operation has to be added here as a pure virtual and overridden in each implementation, or
// that implementation becomes abstract and can't be created.
class OrderEditInteractor {
 public:
  // Virtual so that destroying an implementation through a pointer to this interface runs the
  // right destructor.
  virtual ~OrderEditInteractor() = default;

  // Has no response wrapper: the absence of a shop is expressed by an empty optional, not by an
  // error result.
  virtual QCoro::Task<std::optional<Shop>> getShop() = 0;
  virtual QCoro::Task<BaseResponse<Order>> getOrder(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<Product>>> getProductsByIds(std::vector<QString> ids,
                                                                           QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<Product>> getProductById(QString id, QString shopId) = 0;
  // Yields a BaseListResponse, unlike getProductsByIds, which wraps a vector in a BaseResponse.
  virtual QCoro::Task<BaseListResponse<Discount>> getDiscounts(std::optional<QString> customerPhone,
                                                               std::vector<QString> ids,
                                                               QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<Coupon>> getCoupon(QString code,
                                                      std::optional<QString> customerPhone,
                                                      std::optional<QString> orderId) = 0;
  virtual QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(
      ApplyDiscountRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> applyItemDiscountQty(
      ApplyItemDiscountQtyRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> checkUniqueTicket(CheckUniqueTicketRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> updatePax(UpdatePaxOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> voidOrder(VoidOrderRequest request) = 0;
  // Reuses the void request, so a body built for voidOrder also fits this call.
  virtual QCoro::Task<BaseResponse<bool>> recallOrder(VoidOrderRequest request) = 0;
};

class OrderEditInteractorImpl final : public OrderEditInteractor {
 public:
  // The parameter order is products, orders, auth, discounts; the pointer types are unrelated, so
  // swapping two arguments fails to compile.
  OrderEditInteractorImpl(std::shared_ptr<ProductRepository> products,
                          std::shared_ptr<OrderRepository> orders,
                          std::shared_ptr<AuthRepository> auth,
                          std::shared_ptr<DiscountRepository> discounts);

  QCoro::Task<std::optional<Shop>> getShop() override;
  QCoro::Task<BaseResponse<Order>> getOrder(QString orderId) override;
  QCoro::Task<BaseResponse<std::vector<Product>>> getProductsByIds(std::vector<QString> ids,
                                                                   QString shopId) override;
  QCoro::Task<BaseResponse<Product>> getProductById(QString id, QString shopId) override;
  QCoro::Task<BaseListResponse<Discount>> getDiscounts(std::optional<QString> customerPhone,
                                                       std::vector<QString> ids,
                                                       QString shopId) override;
  QCoro::Task<BaseResponse<Coupon>> getCoupon(QString code, std::optional<QString> customerPhone,
                                              std::optional<QString> orderId) override;
  QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(ApplyDiscountRequest request) override;
  QCoro::Task<BaseResponse<bool>> applyItemDiscountQty(
      ApplyItemDiscountQtyRequest request) override;
  QCoro::Task<BaseResponse<bool>> checkUniqueTicket(CheckUniqueTicketRequest request) override;
  QCoro::Task<BaseResponse<bool>> updatePax(UpdatePaxOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> voidOrder(VoidOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> recallOrder(VoidOrderRequest request) override;

 private:
  // Members are initialised in the order they are declared, which the constructor's initialiser
  // list follows; keep both in step when adding a repository.
  std::shared_ptr<ProductRepository> products_;
  std::shared_ptr<OrderRepository> orders_;
  std::shared_ptr<AuthRepository> auth_;
  std::shared_ptr<DiscountRepository> discounts_;
};

}  // namespace zelmora
