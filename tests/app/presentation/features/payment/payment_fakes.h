/*
 * Replaces the payment interactor in tests, so that a holder can be driven without a network. A
 * test builds records with the helpers at the end, puts them into `orders` or an operation's
 * `answer`, and passes the fake in as a `PaymentInteractor`. Most asynchronous overrides pack
 * their arguments into one call value and give it to a `FakeOperation`, which stores it, may hold
 * it at a gate, and then answers. Afterwards the test reads `calls` to see what was asked, and in
 * which order. Answers have to be set before an operation gets to them, as many have no default.
 */
#pragma once

// Fakes for the payment holder: an interactor whose operations record their calls and answer
// through functions the test sets (the n-th call of an operation waits at its n-th gate when
// one is given; an answer that throws fails the call), a recording analytics sink, and small
// record builders.

#include <QtCore/QByteArray>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/common/network/http_error.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "tests/support/coro_gate.h"
#include "tests/support/qt_text.h"

namespace zelmora::payment_test {

using zelmora_test::CoroGate;

using zelmora_test::qs;

// The HTTP failure of a refused request whose JSON body is `body`.
inline HttpError serverRefusal(const char* body, int status = 400) {
  // The request is the same fixed one whatever call is being refused; only the body and the status
  // vary. With status 422 the message reads "Status 422". Meant to be thrown from an `answer`.
  HttpRequest request;
  request.method = "PUT";
  request.path = qs("/api/v1/kiosk/orders/handle-cart-rule");
  HttpResponse response;
  response.statusCode = status;
  response.body = QByteArray(body);
  response.request = request;
  return HttpError(HttpErrorKind::badResponse, qs("Status %1").arg(status), request, response);
}

// One asynchronous operation of the fake. `Call` must be copyable, since one copy is kept in
// `calls` while another is passed to `answer`.
template <class Call, class Answer>
struct FakeOperation {
  std::vector<Call> calls;
  // Matched to calls by position; a null entry or a missing one means no wait. With {nullptr, &g}
  // the first call passes, the second waits at g and the third passes. The gates are not owned and
  // must outlive the calls waiting on them.
  std::vector<CoroGate*> gates;
  std::function<Answer(const Call&)> answer;

  QCoro::Task<Answer> run(Call call) {
    // Taken before the call is stored, so the first call is number 0. Being a local, it stays
    // right when further calls arrive while this one waits.
    const size_t n = calls.size();
    // Stored before any waiting: a QCoro task runs at once up to its first suspension, so a test
    // sees the call while it is still held at its gate.
    calls.push_back(call);
    if (n < gates.size() && gates[n]) co_await gates[n]->wait();
    // Checked after the gate, so an answer may still be set while the call waits. The exception is
    // kept in the task and reaches whoever awaits it.
    if (!answer) throw std::logic_error("no answer set");
    co_return answer(call);
  }
};

// Joins the two arguments into one value, as an operation records a single value per call.
// Comparison covers the order of the ids too.
struct DiscountsCall {
  std::vector<QString> ids;
  QString shopId;
  bool operator==(const DiscountsCall&) const = default;
};
struct CouponCall {
  QString code;
  // Kept optional, so a lookup without a phone compares unequal to one with an empty phone.
  std::optional<QString> phone;
  bool operator==(const CouponCall&) const = default;
};

// Comparing two of these also compares the requests, so it works only while
// `SignTransactionRequest` has its own equality.
struct SignCall {
  QString transactionId;
  SignTransactionRequest request;
  bool operator==(const SignCall&) const = default;
};

// Use it in place and do not copy it: the default answer of `order` captures `this`, so a copy
// would go on reading the orders of the object it came from.
class FakePaymentInteractor final : public PaymentInteractor {
 public:
  Currency currency = Currency::usd;
  std::optional<Shop> shop;
  // getOrder answers from here by id; an id not held answers without data.
  std::map<QString, Order> orders;

  // An unknown id is a success without data, not a failure. To make the load fail, replace this
  // answer with one that throws.
  FakeOperation<QString, BaseResponse<Order>> order{.answer = [this](const QString& id) {
    const auto found = orders.find(id);
    return found == orders.end() ? BaseResponse<Order>{.isSuccess = true}
                                 : BaseResponse<Order>{.data = found->second, .isSuccess = true};
  }};
  // Discounts, fees and billable time succeed by default, so tests that are not about them need no
  // set-up.
  FakeOperation<DiscountsCall, BaseListResponse<Discount>> discounts{
      .answer = [](const DiscountsCall&) { return BaseListResponse<Discount>{.isSuccess = true}; }};
  // No default from here on unless one is written out: a call that the test did not prepare fails
  // with "no answer set" instead of passing unnoticed.
  FakeOperation<CouponCall, BaseResponse<Coupon>> coupon;
  FakeOperation<CreateDiscountRequest, BaseResponse<Discount>> created;
  FakeOperation<UpdateDiscountRequest, BaseResponse<Discount>> updated;
  FakeOperation<HandleDiscountRequest, BaseResponse<HandleDiscountRes>> handled;
  FakeOperation<UpdateExtraFeesRequest, BaseResponse<bool>> fees{
      .answer = [](const UpdateExtraFeesRequest&) {
        return BaseResponse<bool>{.data = true, .isSuccess = true};
      }};
  FakeOperation<QString, BaseResponse<bool>> billable{
      .answer = [](const QString&) { return BaseResponse<bool>{.data = true, .isSuccess = true}; }};
  FakeOperation<QString, BaseResponse<GiftCardCode>> giftCard;
  FakeOperation<QString, BaseResponse<Customer>> customer;
  FakeOperation<PaymentRequest, BaseResponse<PlaceOrderRes>> paid;
  // Takes the same request type as `paid` but is recorded apart, so a test can tell which of the
  // two payment routes was used.
  FakeOperation<PaymentRequest, BaseResponse<PlaceOrderRes>> paidGiftCard;
  FakeOperation<SplitPaymentRequest, BaseResponse<SplitPaymentRes>> split;
  // Changed by the test alone: saving and removing a terminal do nothing in this fake.
  std::optional<QString> selectedTerminal;
  FakeOperation<CancelPaymentRequest, BaseResponse<bool>> cancelled;
  FakeOperation<QString, BaseResponse<OrderTransaction>> checked;
  FakeOperation<SignCall, BaseResponse<bool>> signed_;

  // Not a coroutine itself; it hands on the task made by `run`, as the overrides below do for
  // their own operations.
  QCoro::Task<BaseResponse<Order>> getOrder(QString orderId) override {
    return order.run(std::move(orderId));
  }
  Currency getCurrency() override { return currency; }
  std::optional<Shop> getShop() override { return shop; }
  QCoro::Task<BaseListResponse<Discount>> getDiscounts(std::vector<QString> ids,
                                                       QString shopId) override {
    return discounts.run(DiscountsCall{std::move(ids), std::move(shopId)});
  }
  QCoro::Task<BaseResponse<Coupon>> getCoupon(QString code, std::optional<QString> phone) override {
    return coupon.run(CouponCall{std::move(code), std::move(phone)});
  }
  QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest request) override {
    return created.run(std::move(request));
  }
  QCoro::Task<BaseResponse<Discount>> updateDiscount(UpdateDiscountRequest request) override {
    return updated.run(std::move(request));
  }
  QCoro::Task<BaseResponse<HandleDiscountRes>> handleDiscount(
      HandleDiscountRequest request) override {
    return handled.run(std::move(request));
  }
  QCoro::Task<BaseResponse<bool>> updateExtraFees(UpdateExtraFeesRequest request) override {
    return fees.run(std::move(request));
  }
  QCoro::Task<BaseResponse<bool>> completeTimeBillable(QString orderId) override {
    return billable.run(std::move(orderId));
  }
  QCoro::Task<BaseResponse<GiftCardCode>> getGiftCardCode(QString code) override {
    return giftCard.run(std::move(code));
  }
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) override {
    return customer.run(std::move(code));
  }

  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest request) override {
    return paid.run(std::move(request));
  }
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentGiftCard(PaymentRequest request) override {
    return paidGiftCard.run(std::move(request));
  }
  QCoro::Task<BaseResponse<SplitPaymentRes>> splitPayment(SplitPaymentRequest request) override {
    return split.run(std::move(request));
  }
  QCoro::Task<BaseResponse<bool>> cancelPayment(CancelPaymentRequest request) override {
    return cancelled.run(std::move(request));
  }
  QCoro::Task<BaseResponse<OrderTransaction>> getOrderTransaction(QString id) override {
    return checked.run(std::move(id));
  }
  QCoro::Task<BaseResponse<bool>> signTransaction(QString id,
                                                  SignTransactionRequest request) override {
    return signed_.run(SignCall{std::move(id), std::move(request)});
  }
  std::optional<QString> getSelectedPaymentTerminal() override { return selectedTerminal; }
  void savePaymentTerminalDevice(QString) override {}
  void removePaymentTerminalDevice() override {}
  // Throws straight out of the call, not through a task, because there is no co_await or co_return
  // here. Code under test must not load the terminals through this fake.
  QCoro::Task<BaseResponse<std::vector<PaymentTerminalDevice>>> paymentTerminals() override {
    throw std::logic_error("unexpected paymentTerminals");
  }
};

// Keeps a copy of each event in the order logged. There is no route observer, so `observer` gives
// null for any name.
class RecordingAnalytics final : public AnalyticsService {
 public:
  void logEvent(const AnalyticsEvent& event) override { events.push_back(event); }
  std::shared_ptr<AnalyticsRouteObserver> observer(const QString&) override { return nullptr; }
  std::vector<AnalyticsEvent> events;
};

// ---- records ----

inline OrderTransaction transaction(OrderTransactionStatus status, double amount, double tip) {
  OrderTransaction t;
  t.status = status;
  t.amount = amount;
  t.tip = tip;
  return t;
}

// Already confirmed and without transactions; `owing` adds one to make it partly paid.
inline Order order(const char* id, double grandTotal) {
  Order o;
  o.id = qs(id);
  o.grandTotal = grandTotal;
  o.status = OrderStatusEnum::confirm;
  return o;
}

inline Discount discount(const char* id, DiscountType type = DiscountType::cart) {
  Discount d;
  d.id = qs(id);
  d.discountType = type;
  return d;
}

// The coupon's id is derived from its code: couponFor("TEN", "d1") has id "coupon-TEN" and points
// to discount "d1". Use the id of a `discount` record for the two to match.
inline Coupon couponFor(const char* code, const char* discountId) {
  Coupon c;
  c.id = qs("coupon-") + qs(code);
  c.couponCode = qs(code);
  c.discountId = qs(discountId);
  return c;
}

// `usedAmount` is not taken off the balance: card("g1", 500) still has 100000 in both balance
// fields.
inline GiftCardCode card(const char* id, double usedAmount, double remainingBalance = 100000) {
  GiftCardCode c;
  c.id = qs(id);
  c.balance = remainingBalance;
  c.remainingBalance = remainingBalance;
  c.usedAmount = usedAmount;
  return c;
}

// Active from the start. Without a provider the field stays unset, which differs from a provider
// with an empty method.
inline PaymentMethodModel method(PaymentMethodTypeEnum type,
                                 std::optional<const char*> provider = std::nullopt) {
  PaymentMethodModel m;
  m.type = type;
  m.isActive = true;
  if (provider) {
    PaymentProvider p;
    p.method = qs(*provider);
    m.provider = p;
  }
  return m;
}

// The id is the same for all customers built here, so they differ only in contact data. A nullopt
// leaves its field at the default.
inline Customer customerWith(std::optional<const char*> phone, std::optional<const char*> email,
                             std::optional<const char*> fullName) {
  Customer c;
  c.id = qs("cu-1");
  if (phone) c.phoneNumber = qs(*phone);
  if (email) c.email = qs(*email);
  if (fullName) c.fullName = qs(*fullName);
  return c;
}

// An order of 10000 with `unpaid` of it still owed.
inline Order owing(const char* id, double unpaid) {
  Order o = order(id, 10000);
  // The paid part becomes one succeeded transaction without tip: owing("o1", 4000) holds one of
  // 6000. With 10000 unpaid there is none at all, rather than one of zero.
  if (unpaid < 10000)
    o.orderTransactions = {transaction(OrderTransactionStatus::succeeded, 10000 - unpaid, 0)};
  return o;
}

inline PaymentMethodModel named(PaymentMethodTypeEnum type, const char* name, bool active = true) {
  PaymentMethodModel m = method(type);
  m.name = qs(name);
  m.isActive = active;
  return m;
}

}  // namespace zelmora::payment_test
