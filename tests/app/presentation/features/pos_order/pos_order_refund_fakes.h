/*
 * Stands in for the server side of order refunds, so that the real order-detail holder can run in
 * a test without a network. A call from the holder enters an override of the fake, which hands its
 * arguments to the matching operation, and the operation's answer function builds the response.
 * The default refund answers read the fake's plain records when called, so a test may change those
 * records between two events. The rig owns the fakes and the holder, turns short calls into
 * events, and collects what the callbacks report. Hold an order first, then run the set-up, and
 * only then select lines or spread amounts, because those act on what the set-up loaded.
 */
#pragma once

// A fake order-history interactor for the refund tests: the refund reads and submissions record
// their calls and answer through functions the test sets (the n-th call of an operation waits
// at its n-th gate when one is given); one order is read from `orders`. Record builders and a
// rig holding an order-detail holder over the fake.

#include <QtCore/QString>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "tests/app/presentation/features/payment/payment_fakes.h"
#include "tests/app/presentation/features/pos_order/unexpected_pos_order_interactor.h"

namespace zelmora::refund_test {

using payment_test::FakeOperation;
using payment_test::qs;

// Builds a success that carries data. Tests that need a success without data write the response by
// hand, since the holder must treat the two differently.
template <class T>
BaseResponse<T> answeredWith(T data) {
  return BaseResponse<T>{.data = std::move(data), .isSuccess = true};
}

// The default answers capture `this`, so a copied or moved fake would keep reading the records of
// the object it came from. Keep it in one place and share it by pointer, as the rig does.
class FakeRefundInteractor final : public UnexpectedPosOrderInteractor {
 public:
  std::map<QString, PosOrder> orders;
  // The server's refundable lines and payments; the answers read them at each call.
  ItemToToRefundRes lines;
  TransactionRefundRes payments;
  // Shared by the default answers of the three refund submissions. It starts as true, so a refund
  // that reaches the fake succeeds unless the test says otherwise.
  RefundRes result{.result = true};

  // An id missing from `orders` gives a success with no data, not an exception.
  FakeOperation<QString, BaseResponse<PosOrder>> detail{.answer = [this](const QString& id) {
    const auto found = orders.find(id);
    return found == orders.end() ? BaseResponse<PosOrder>{.isSuccess = true}
                                 : answeredWith(found->second);
  }};
  // Both line queries answer with the same `lines` but keep separate call records, which is how a
  // test tells whether the ordinary or the gift-card query was made.
  FakeOperation<QString, BaseResponse<ItemToToRefundRes>> items{
      .answer = [this](const QString&) { return answeredWith(lines); }};
  FakeOperation<QString, BaseResponse<ItemToToRefundRes>> giftCardItems{
      .answer = [this](const QString&) { return answeredWith(lines); }};
  // Read at the set-up and again when a refund is submitted, so changing `payments` in between
  // plays the part of another station.
  FakeOperation<QString, BaseResponse<TransactionRefundRes>> transactions{
      .answer = [this](const QString&) { return answeredWith(payments); }};
  // Confirm and reject: the approver sent and the order id. Unset answers throw.
  using ApprovedCall = std::pair<std::optional<QString>, QString>;
  FakeOperation<ApprovedCall, BaseResponse<ConfirmOrderRes>> confirm;
  FakeOperation<ApprovedCall, BaseResponse<bool>> reject;
  // No default answer here either: a test that gets as far as cancelling must set one first.
  FakeOperation<CancelOrderRequest, BaseResponse<bool>> cancel;
  // The net-café deduct and the payment that records it.
  FakeOperation<DeductRequest, BaseResponse<ZuzuDeductRes>> deducted{
      .answer = [](const DeductRequest&) {
        return answeredWith(ZuzuDeductRes{.status = qs("1")});
      }};
  FakeOperation<PaymentRequest, BaseResponse<PlaceOrderRes>> recorded{
      .answer = [](const PaymentRequest&) { return answeredWith(PlaceOrderRes{.result = true}); }};
  // Change of payment method: the approver, the order id and the changes. Unset answers throw.
  struct ChangePaymentCall {
    QString approvedById;
    QString orderId;
    std::vector<TransactionPaymentMethodChange> changes;
  };
  // An operation records one value per call, so the three arguments travel together in a struct.
  FakeOperation<ChangePaymentCall, BaseResponse<bool>> changePayment;
  // The full, by-items and cash submissions are three operations, so the call counts show which
  // way the holder chose. The last two share a request type, and only the operation tells them
  // apart.
  FakeOperation<RefundOrderRequest, BaseResponse<RefundRes>> full{
      .answer = [this](const RefundOrderRequest&) { return answeredWith(result); }};
  FakeOperation<RefundItemsRequest, BaseResponse<RefundRes>> byItems{
      .answer = [this](const RefundItemsRequest&) { return answeredWith(result); }};
  FakeOperation<RefundItemsRequest, BaseResponse<RefundRes>> byCash{
      .answer = [this](const RefundItemsRequest&) { return answeredWith(result); }};

  // Refund submissions of any kind.
  std::size_t refunds() const {
    // Zero here shows that a refused refund was stopped before anything was sent.
    return full.calls.size() + byItems.calls.size() + byCash.calls.size();
  }

  QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString orderId) override {
    return detail.run(std::move(orderId));
  }
  QCoro::Task<BaseResponse<ConfirmOrderRes>> confirmOrder(std::optional<QString> approvedById,
                                                          QString orderId) override {
    return confirm.run({std::move(approvedById), std::move(orderId)});
  }
  QCoro::Task<BaseResponse<bool>> rejectOrder(std::optional<QString> approvedById,
                                              QString orderId) override {
    return reject.run({std::move(approvedById), std::move(orderId)});
  }
  QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest request) override {
    return cancel.run(std::move(request));
  }
  QCoro::Task<BaseResponse<ZuzuDeductRes>> deduct(DeductRequest request) override {
    return deducted.run(std::move(request));
  }
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest request) override {
    return recorded.run(std::move(request));
  }
  QCoro::Task<BaseResponse<bool>> changePaymentMethod(
      QString approvedById, QString orderId,
      std::vector<TransactionPaymentMethodChange> changes) override {
    return changePayment.run({std::move(approvedById), std::move(orderId), std::move(changes)});
  }
  QCoro::Task<BaseResponse<RefundRes>> refundOrder(RefundOrderRequest request) override {
    return full.run(std::move(request));
  }
  QCoro::Task<BaseResponse<RefundRes>> refundOrderItem(RefundItemsRequest request) override {
    return byItems.run(std::move(request));
  }
  QCoro::Task<BaseResponse<RefundRes>> refundItemByCash(RefundItemsRequest request) override {
    return byCash.run(std::move(request));
  }
  QCoro::Task<BaseResponse<TransactionRefundRes>> getTransactionToRefund(QString orderId) override {
    return transactions.run(std::move(orderId));
  }
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemToRefund(QString orderId) override {
    return items.run(std::move(orderId));
  }
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemGCToRefund(QString orderId) override {
    return giftCardItems.run(std::move(orderId));
  }
};

// ---- records ----

inline TransactionToRefund paymentToRefund(const char* id, PaymentMethodTypeEnum method,
                                           double amount, double tip = 0) {
  // `amount` includes the tip: a payment of 650 with a tip of 150 can give back at most 500 while
  // the tip line is not selected.
  TransactionToRefund t;
  t.id = qs(id);
  t.status = OrderTransactionStatus::succeeded;
  t.amount = amount;
  t.tip = tip;
  t.paymentMethod = method;
  return t;
}

// Only an order item gets a product type. For fees and tips it stays empty, and a fee's request
// body then carries null.
inline ItemToRefund lineToRefund(const char* id, RefundItemEnum type, double price,
                                 const char* name = "Line") {
  ItemToRefund item;
  item.id = qs(id);
  item.name = qs(name);
  item.type = type;
  item.refundPrice = price;
  item.productType =
      type == RefundItemEnum::order_item ? std::optional(ProductType::simple) : std::nullopt;
  return item;
}

// `returned` is the quantity going back to stock, while the sold quantity is fixed at 1. With 0
// the product brings nothing back and is dropped when units are merged.
inline OrderLinkProduct linkedProduct(const char* id, std::int64_t returned, bool tracked = true) {
  OrderLinkProduct p;
  p.id = qs(id);
  p.qty = 1;
  p.isInventoryTracking = tracked;
  p.qtyRefundIngredient = returned;
  return p;
}

inline OrderLinkedProductGroup linkedGroup(const char* id, std::vector<OrderLinkProduct> products) {
  OrderLinkedProductGroup g;
  g.id = qs(id);
  g.linkedProducts = std::move(products);
  return g;
}

// The default total of 800 equals the 500 and 300 of the tests' usual two payments.
inline PosOrder refundableOrder(const char* id, double total = 800) {
  PosOrder o;
  o.id = qs(id);
  o.incrementId = 1001;
  o.status = OrderStatusEnum::completed;
  o.grandTotal = total;
  return o;
}

// ---- the holder over the fake ----

struct RefundRig {
  // The rig keeps its own pointers to the fakes, so a test can still change their data and read
  // their records after the holder has received its dependencies.
  std::shared_ptr<FakeRefundInteractor> interactor = std::make_shared<FakeRefundInteractor>();
  std::shared_ptr<payment_test::FakePaymentInteractor> payment =
      std::make_shared<payment_test::FakePaymentInteractor>();
  std::shared_ptr<payment_test::RecordingAnalytics> analytics =
      std::make_shared<payment_test::RecordingAnalytics>();
  std::shared_ptr<PosOrderDetailBloc> bloc;

  // A success has a response and no error; a failed refund has an error and no response.
  struct Answer {
    std::optional<QString> error;
    std::optional<RefundRes> response;
  };
  std::vector<std::optional<QString>> starts;  // InitRefundEvent answers
  std::vector<Answer> answers;                 // refund answers

  RefundRig() {
    PosOrderDetailDeps deps;
    deps.interactor = interactor;
    deps.payment = payment;
    deps.analytics = analytics;
    deps.serviceKey = [] { return qs("net-cafe-key"); };
    bloc = std::make_shared<PosOrderDetailBloc>(std::move(deps));
  }
  // The callbacks given to the holder point back into this rig, so the holder is closed while the
  // answer lists still exist.
  ~RefundRig() { bloc->close(); }

  const PosOrderDetailState& state() const { return bloc->state(); }
  // The order must have an id, since it is dereferenced for the map key. A test of an order
  // without one has to send the event itself.
  void hold(const PosOrder& order) {
    interactor->orders[*order.id] = order;
    bloc->add(AddOrderDetailEvent{order, {}});
  }
  // May be called again on the same rig to load changed data or to give a new approval. Answers
  // pile up in `starts`, one for each set-up that reports back.
  void init(std::optional<QString> approvedById = std::nullopt, bool full = false) {
    bloc->add(InitRefundEvent{std::move(approvedById), full, [this](std::optional<QString> e) {
                                starts.push_back(std::move(e));
                              }});
  }
  // Separate from refund() so that a test can attach the same recorder to another refund event.
  RefundCompletion callback() {
    return [this](std::optional<QString> error, std::optional<RefundRes> response) {
      answers.push_back({std::move(error), std::move(response)});
    };
  }
  void refund(const char* reason = "Returned Goods") {
    bloc->add(RefundEvent{qs(reason), callback()});
  }
  // The last refund answer's error; "no answer" without one.
  QString lastError() const {
    if (answers.empty()) return qs("no answer");
    // A success reads as an empty string, which keeps it apart from "no answer".
    return answers.back().error.value_or(QString());
  }
  // Selects the lines at `indexes` (and deselects the others), as the line list does.
  void select(std::initializer_list<size_t> indexes) {
    // Deselecting goes first, so choices from an earlier call do not remain. Each line is then
    // read afresh from the state, which keeps what the previous update changed. The indexes must
    // exist, so the set-up has to run before.
    bloc->add(UpdateAllItemRefundEvent{false});
    for (size_t i : indexes) {
      ItemToRefund item = state().refundItems.at(i).item;
      item.isSelect = true;
      bloc->add(UpdateItemRefundEvent{item});
    }
  }
  // Sets the share of one payment, in cents. The shares of the other payments stay, so a test that
  // moves money between payments must set both.
  void spread(const char* id, std::int64_t cents) {
    RefundPayment p;
    p.transaction.id = qs(id);
    p.refundAmount = cents;
    bloc->add(UpdateRefundTransactionEvent{p});
  }
};

}  // namespace zelmora::refund_test
