/*
 * Supplies terminal records, successful list answers and an in-memory interactor for testing code
 * that loads and remembers a payment terminal. A test seeds the stored choice, gates and answers,
 * runs the code, then reads back the recorded writes and the load count. Gates let it hold one
 * load while a later one finishes.
 */
#pragma once

// An interactor that only knows the terminal operations: the stored choice lives in memory and
// every write is recorded; the n-th terminal load waits at its gate when one is given, then
// answers `answer(n)` (an answer that throws fails the load). Everything else fails the test.

#include <QtCore/QStringList>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/presentation/common/payment/payment_interactor.h"
#include "tests/support/coro_gate.h"

namespace zelmora::terminal_test {

using TerminalList = std::vector<PaymentTerminalDevice>;
using TerminalAnswer = BaseResponse<TerminalList>;

// The serial doubles as the name when none is given; a null serial leaves serialNumber at its
// default.
inline PaymentTerminalDevice terminal(const char* serial, const char* name = nullptr) {
  PaymentTerminalDevice t;
  t.name = QString::fromUtf8(name ? name : serial);
  if (serial) t.serialNumber = QString::fromUtf8(serial);
  return t;
}
// A terminal the server lists without a serial number.
inline PaymentTerminalDevice unnumbered(const char* name = "Counter reader") {
  PaymentTerminalDevice t;
  t.name = QString::fromUtf8(name);
  return t;
}
// Marked successful even when the list is empty, so "no terminals" differs from a failed load.
inline TerminalAnswer listed(TerminalList list) {
  return TerminalAnswer{.data = std::move(list), .isSuccess = true};
}

class FakeTerminalInteractor final : public PaymentInteractor {
 public:
  std::optional<QString> stored;
  QStringList writes;  // "save <serial>" and "remove", in order
  // Indexed by load number; a null entry or a missing one means no wait. The pointers are not
  // owned, so each gate must outlive the load waiting on it.
  std::vector<zelmora_test::CoroGate*> gates;
  std::function<TerminalAnswer(int)> answer = [](int) { return listed({}); };
  // Counts loads started, including those still held at a gate.
  int loads = 0;

  std::optional<QString> getSelectedPaymentTerminal() override { return stored; }
  void savePaymentTerminalDevice(QString terminalId) override {
    // Logged before the next line moves the id away.
    writes << QStringLiteral("save ") + terminalId;
    stored = std::move(terminalId);
  }
  void removePaymentTerminalDevice() override {
    writes << QStringLiteral("remove");
    stored.reset();
  }
  QCoro::Task<TerminalAnswer> paymentTerminals() override {
    // The number is taken before any wait, so overlapping loads keep their own: with a gate for
    // load 0 only, load 1 can return answer(1) while load 0 is still held.
    const int n = loads++;
    if (n < static_cast<int>(gates.size()) && gates[n]) co_await gates[n]->wait();
    // Called after the gate opens, so a test may still change the answer during the wait.
    co_return answer(n);
  }

  // This and the overrides below contain no co_await or co_return, so they are plain functions:
  // the exception leaves at the call itself, not when the task is awaited.
  QCoro::Task<BaseResponse<Order>> getOrder(QString) override { throw unexpected(); }
  Currency getCurrency() override { throw unexpected(); }
  std::optional<Shop> getShop() override { throw unexpected(); }
  QCoro::Task<BaseListResponse<Discount>> getDiscounts(std::vector<QString>, QString) override {
    throw unexpected();
  }
  QCoro::Task<BaseResponse<Coupon>> getCoupon(QString, std::optional<QString>) override {
    throw unexpected();
  }
  QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest) override {
    throw unexpected();
  }
  QCoro::Task<BaseResponse<Discount>> updateDiscount(UpdateDiscountRequest) override {
    throw unexpected();
  }
  QCoro::Task<BaseResponse<HandleDiscountRes>> handleDiscount(HandleDiscountRequest) override {
    throw unexpected();
  }
  QCoro::Task<BaseResponse<bool>> updateExtraFees(UpdateExtraFeesRequest) override {
    throw unexpected();
  }
  QCoro::Task<BaseResponse<bool>> completeTimeBillable(QString) override { throw unexpected(); }
  QCoro::Task<BaseResponse<GiftCardCode>> getGiftCardCode(QString) override { throw unexpected(); }
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString) override { throw unexpected(); }
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest) override {
    throw unexpected();
  }
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentGiftCard(PaymentRequest) override {
    throw unexpected();
  }
  QCoro::Task<BaseResponse<SplitPaymentRes>> splitPayment(SplitPaymentRequest) override {
    throw unexpected();
  }
  QCoro::Task<BaseResponse<bool>> cancelPayment(CancelPaymentRequest) override {
    throw unexpected();
  }
  QCoro::Task<BaseResponse<OrderTransaction>> getOrderTransaction(QString) override {
    throw unexpected();
  }
  QCoro::Task<BaseResponse<bool>> signTransaction(QString, SignTransactionRequest) override {
    throw unexpected();
  }

 private:
  static std::logic_error unexpected() {
    return std::logic_error("the terminal holder reached a payment operation");
  }
};

}  // namespace zelmora::terminal_test
