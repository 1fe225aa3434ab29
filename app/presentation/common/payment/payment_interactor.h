/*
 * Separates the payment holders from the repositories with an abstract interface and one
 * implementation of it. Holders such as PaymentTerminalCubit keep a shared pointer to the
 * interface, so another implementation can stand in without touching them. Work that may wait
 * returns a QCoro task wrapping a response envelope, while local reads and writes return directly.
 * The implementation receives its repositories in one struct and holds no other state, so calls
 * share nothing through it.
 */
#pragma once

// The one way the payment holders reach the server and the local store for paying an order.
// Every operation forwards to one repository operation and hands back its result and its
// failures unchanged: no rule, no retry, no logging here.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/utils/currency.h"
#include "app/data/models/customer.h"
#include "app/data/models/discount.h"
#include "app/data/models/discount_request.h"
#include "app/data/models/gift_card.h"
#include "app/data/models/order.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/requests/discount_requests.h"
#include "app/data/models/requests/order_requests.h"
#include "app/data/models/requests/payment_requests.h"
#include "app/data/models/responses/order_responses.h"
#include "app/data/models/shop.h"
#include "app/data/models/split_payment.h"

namespace zelmora {

// Forward declarations are enough because the header only holds shared pointers to these types.
// The source file includes the full definitions it calls into.
class AuthRepository;
class CustomerRepository;
class DataManager;
class DiscountRepository;
class GiftCardRepository;
class OrderRepository;
class PaymentRepository;

// A task can fail in two ways, and callers must handle both: it may throw at co_await, or it may
// return an envelope whose isSuccess is false. PaymentTerminalCubit, for one, turns the second
// into the first so that a single catch handles them.
class PaymentInteractor {
 public:
  // Virtual so that an implementation can be destroyed through a pointer to this interface.
  virtual ~PaymentInteractor() = default;

  virtual QCoro::Task<BaseResponse<Order>> getOrder(QString orderId) = 0;
  // Synchronous, so it can be called outside a coroutine.
  virtual Currency getCurrency() = 0;
  // Empty when the auth repository has no shop to give, so callers must test it before use.
  virtual std::optional<Shop> getShop() = 0;
  // `ids` comes before `shopId` here, the reverse of the repository call behind it.
  virtual QCoro::Task<BaseListResponse<Discount>> getDiscounts(std::vector<QString> ids,
                                                               QString shopId) = 0;
  // `customerPhone` may be left unset when no customer is known.
  virtual QCoro::Task<BaseResponse<Coupon>> getCoupon(QString code,
                                                      std::optional<QString> customerPhone) = 0;
  virtual QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest request) = 0;
  virtual QCoro::Task<BaseResponse<Discount>> updateDiscount(UpdateDiscountRequest request) = 0;
  virtual QCoro::Task<BaseResponse<HandleDiscountRes>> handleDiscount(
      HandleDiscountRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> updateExtraFees(UpdateExtraFeesRequest request) = 0;
  // The bool inside the envelope is the repository's answer. It is separate from isSuccess, which
  // tells whether the request itself was accepted.
  virtual QCoro::Task<BaseResponse<bool>> completeTimeBillable(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<GiftCardCode>> getGiftCardCode(QString code) = 0;
  virtual QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) = 0;
  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest request) = 0;
  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> paymentGiftCard(PaymentRequest request) = 0;
  virtual QCoro::Task<BaseResponse<SplitPaymentRes>> splitPayment(SplitPaymentRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> cancelPayment(CancelPaymentRequest request) = 0;
  virtual QCoro::Task<BaseResponse<OrderTransaction>> getOrderTransaction(
      QString transactionId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> signTransaction(QString transactionId,
                                                          SignTransactionRequest request) = 0;
  // Empty when no terminal is stored. It can also throw: PaymentTerminalCubit catches that and
  // treats it as nothing stored.
  virtual std::optional<QString> getSelectedPaymentTerminal() = 0;
  // Callers pass a non-empty serial number. This method does not check it.
  virtual void savePaymentTerminalDevice(QString terminalId) = 0;
  // Called by PaymentTerminalCubit when the stored terminal is absent from a list the server
  // answered successfully, never after a failed load.
  virtual void removePaymentTerminalDevice() = 0;
  virtual QCoro::Task<BaseResponse<std::vector<PaymentTerminalDevice>>> paymentTerminals() = 0;
};

// Named fields keep the seven pointers from being confused at the construction site, which a long
// constructor parameter list would allow less clearly. The struct is moved into the interactor,
// which then shares ownership of each repository.
struct PaymentInteractorDeps {
  std::shared_ptr<PaymentRepository> payments;
  std::shared_ptr<AuthRepository> auth;
  std::shared_ptr<OrderRepository> orders;
  std::shared_ptr<DataManager> data;
  std::shared_ptr<DiscountRepository> discounts;
  std::shared_ptr<GiftCardRepository> giftCards;
  std::shared_ptr<CustomerRepository> customers;
};

// Final, and without state besides its dependencies, so one instance can serve several holders at
// once.
class PaymentInteractorImpl final : public PaymentInteractor {
 public:
  explicit PaymentInteractorImpl(PaymentInteractorDeps deps);

  QCoro::Task<BaseResponse<Order>> getOrder(QString orderId) override;
  Currency getCurrency() override;
  std::optional<Shop> getShop() override;
  QCoro::Task<BaseListResponse<Discount>> getDiscounts(std::vector<QString> ids,
                                                       QString shopId) override;
  QCoro::Task<BaseResponse<Coupon>> getCoupon(QString code,
                                              std::optional<QString> customerPhone) override;
  QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest request) override;
  QCoro::Task<BaseResponse<Discount>> updateDiscount(UpdateDiscountRequest request) override;
  QCoro::Task<BaseResponse<HandleDiscountRes>> handleDiscount(
      HandleDiscountRequest request) override;
  QCoro::Task<BaseResponse<bool>> updateExtraFees(UpdateExtraFeesRequest request) override;
  QCoro::Task<BaseResponse<bool>> completeTimeBillable(QString orderId) override;
  QCoro::Task<BaseResponse<GiftCardCode>> getGiftCardCode(QString code) override;
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) override;
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest request) override;
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentGiftCard(PaymentRequest request) override;
  QCoro::Task<BaseResponse<SplitPaymentRes>> splitPayment(SplitPaymentRequest request) override;
  QCoro::Task<BaseResponse<bool>> cancelPayment(CancelPaymentRequest request) override;
  QCoro::Task<BaseResponse<OrderTransaction>> getOrderTransaction(QString transactionId) override;
  QCoro::Task<BaseResponse<bool>> signTransaction(QString transactionId,
                                                  SignTransactionRequest request) override;
  std::optional<QString> getSelectedPaymentTerminal() override;
  void savePaymentTerminalDevice(QString terminalId) override;
  void removePaymentTerminalDevice() override;
  QCoro::Task<BaseResponse<std::vector<PaymentTerminalDevice>>> paymentTerminals() override;

 private:
  // Shared ownership keeps the repositories alive as long as the interactor. A running task
  // borrows them from here, so the interactor must outlive its tasks.
  PaymentInteractorDeps deps_;
};

}  // namespace zelmora
