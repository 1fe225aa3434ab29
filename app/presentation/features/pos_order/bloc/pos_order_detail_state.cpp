/*
 * Builds changed copies of the refund state and derives from a state the totals and checks of its
 * refund. The base figure is currentRefundAmount: the typed amount or the selected lines, capped
 * at what is left. transactionCap and transactionFloor turn it, with the tip choice, into a range
 * for each payment, and validateTransactions holds the user's parts against those ranges and the
 * total. The Ext functions store nothing and recompute from the state passed in, so they can be
 * called in any order.
 */
#include "app/presentation/features/pos_order/bloc/pos_order_detail_state.h"

#include <algorithm>

namespace zelmora {
namespace {

using Ext = PosOrderDetailStateExt;

bool selected(const RefundLine& line) {
  return line.item.isSelect;
}

}  // namespace

// The reference points into this line when a uuid is set, so it must not outlive the line. The
// static empty string gives the other case something to refer to after the return.
const QString& RefundLine::uuid() const {
  static const QString kNone;
  return item.uuid ? *item.uuid : kNone;
}

// Takes the changes by value so that their strings and lists can be moved into the copy; this
// state stays as it was.
PosOrderDetailState PosOrderDetailState::copyWith(PosOrderDetailStateChanges c) const {
  PosOrderDetailState next = *this;
  if (c.status) next.status = *c.status;
  if (c.order) next.order = std::move(c.order);
  if (c.approvedById) next.approvedById = std::move(c.approvedById);
  if (c.refundItems) next.refundItems = std::move(*c.refundItems);
  if (c.refundAmount) next.refundAmount = *c.refundAmount;
  if (c.refundType) next.refundType = *c.refundType;
  if (c.refundTypes) next.refundTypes = std::move(*c.refundTypes);
  if (c.refundTransactions) next.refundTransactions = std::move(*c.refundTransactions);
  if (c.isOnlyAcceptCash) next.isOnlyAcceptCash = *c.isOnlyAcceptCash;
  if (c.isRequestAcceptCash) next.isRequestAcceptCash = *c.isRequestAcceptCash;
  if (c.maxRefundAmount) next.maxRefundAmount = *c.maxRefundAmount;
  return next;
}

QString PosOrderDetailState::orderId() const {
  return order ? order->id.value_or(QString()) : QString();
}

std::int64_t Ext::totalRefundAmount(const State& s) {
  if (s.refundType == RefundTypeEnum::amount) return s.refundAmount;
  std::int64_t sum = 0;
  for (const RefundLine& line : s.refundItems)
    if (selected(line)) sum += line.price;
  return sum;
}

// With 5200 selected and 5000 left to refund, the result is 5000.
std::int64_t Ext::currentRefundAmount(const State& s) {
  return std::min(totalRefundAmount(s), s.maxRefundAmount);
}

bool Ext::isRefundAll(const State& s) {
  if (s.refundType == RefundTypeEnum::amount) return s.refundAmount == s.maxRefundAmount;
  // An empty list counts as all selected here, while validateItem's any_of is false for it.
  return std::all_of(s.refundItems.begin(), s.refundItems.end(), selected);
}

bool Ext::validateItem(const State& s) {
  if (s.refundType == RefundTypeEnum::amount)
    return s.refundAmount > 0 && s.refundAmount <= s.maxRefundAmount;
  return std::any_of(s.refundItems.begin(), s.refundItems.end(), selected);
}

bool Ext::hasRefundTip(const State& s) {
  if (s.refundType != RefundTypeEnum::item) return false;
  return std::any_of(s.refundItems.begin(), s.refundItems.end(), [](const RefundLine& line) {
    return line.item.isSelect && line.item.type == RefundItemEnum::tip && line.price > 0;
  });
}

std::vector<RefundPayment> Ext::validTransactions(const State& s) {
  std::vector<RefundPayment> valid;
  for (const RefundPayment& p : s.refundTransactions)
    if (p.amount > 0) valid.push_back(p);
  return valid;
}

bool Ext::isSingleTransaction(const State& s) {
  return std::count_if(s.refundTransactions.begin(), s.refundTransactions.end(),
                       [](const RefundPayment& p) { return p.amount > 0; }) == 1;
}

bool Ext::canRefundAllCash(const State& s) {
  return s.isOnlyAcceptCash ||
         std::any_of(s.refundTransactions.begin(), s.refundTransactions.end(),
                     [](const RefundPayment& p) { return p.amount > 0 && !p.isCash(); });
}

std::int64_t Ext::totalRefundTransactionAmount(const State& s) {
  std::int64_t sum = 0;
  for (const RefundPayment& p : s.refundTransactions) sum += p.refundAmount;
  return sum;
}

bool Ext::validateTransactionAmount(const State& s) {
  return std::all_of(s.refundTransactions.begin(), s.refundTransactions.end(),
                     [](const RefundPayment& p) { return p.refundAmount <= p.amount; });
}

// For a payment of 1000 with a tip of 200 and a refund total of 900, an item refund without the
// tip line gets min(900, 800) = 800; with the tip line it gets min(900, 1000) = 900.
std::int64_t Ext::transactionCap(const State& s, const RefundPayment& payment) {
  const bool wholePayment = hasRefundTip(s) || s.refundType == RefundTypeEnum::amount;
  return std::min(currentRefundAmount(s),
                  wholePayment ? payment.amount : payment.amount - payment.tip);
}

std::int64_t Ext::transactionFloor(const State& s, const RefundPayment& payment) {
  return hasRefundTip(s) ? payment.tip : 0;
}

bool Ext::validateTransactions(const State& s) {
  // These two exits come before any part is read, so a single payment, a full refund or a cash
  // refund passes whatever the parts hold.
  if (isSingleTransaction(s)) return true;
  if (isRefundAll(s) || isAcceptCash(s)) return true;
  for (const RefundPayment& p : s.refundTransactions)
    if (p.refundAmount > transactionCap(s, p) || p.refundAmount < transactionFloor(s, p))
      return false;
  if (!validateTransactionAmount(s)) return false;
  // For an amount refund of 1500 with 2000 left and two payments of 1000, parts of 1000 and 500
  // pass; 1000 and 400 fit their ranges but fail here.
  return totalRefundTransactionAmount(s) == currentRefundAmount(s);
}

bool Ext::validateRefund(const State& s) {
  return !s.orderId().isEmpty() && validateTransactions(s);
}

bool Ext::isAcceptCash(const State& s) {
  return s.isOnlyAcceptCash || s.isRequestAcceptCash;
}

}  // namespace zelmora
