// The refund half of the order-detail holder: set-up, the user's edits, the checks, the request
// bodies, the submission and its analytics. Amounts are whole cents throughout.

#include <QtCore/QUuid>

#include <algorithm>
#include <map>

#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/whole_cents.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/models/analytics_codes.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using RefundState = PosOrderDetailState;
using RefundExt = PosOrderDetailStateExt;

// The answer to refunds with no key of their own: no held order, nothing refundable, an unusable
// server answer, or a second submission while one of the same order runs.
const QString kRefundError = u"error"_s;
const QString kRefundAmountInvalid = u"refund_amount_invalid"_s;
const QString kRefundItemsRequired = u"refund_items_is_required"_s;
const QString kRefundTransactionRequired = u"refund_transaction_is_required"_s;
const QString kRefundAmountChanged = u"amount_has_changed"_s;

// Accepts an empty callback, so callers can answer without testing it first. Leaving `error` out
// reports success.
void completeStart(const Completion& callback, std::optional<QString> error = std::nullopt) {
  if (callback) callback(std::move(error));
}

void completeRefund(const RefundCompletion& callback, std::optional<QString> error,
                    std::optional<RefundRes> response = std::nullopt) {
  if (callback) callback(std::move(error), std::move(response));
}

// What is left to refund of an order, as the payments query answers it.
struct RefundLimits {
  // Kept in the order of the server's answer, because sameRefundLimits compares payments by
  // position.
  std::vector<RefundPayment> payments;
  std::int64_t remain = 0;
  bool onlyCash = false;
};

// None for an answer no refund can be built on: no data, a payment without id, a negative
// amount or tip, a negative remainder.
std::optional<RefundLimits> readRefundLimits(const BaseResponse<TransactionRefundRes>& answer) {
  if (!answer.data) return std::nullopt;
  RefundLimits limits;
  limits.remain = wholeCents(answer.data->remainAmount);
  limits.onlyCash = answer.data->isAcceptCash;
  if (limits.remain < 0) return std::nullopt;
  for (const TransactionToRefund& t : answer.data->data) {
    // Amount and tip become whole cents here, so the later comparisons are exact integer ones.
    // Nothing is chosen from the payment yet.
    RefundPayment p{t.copyWith(0), wholeCents(t.amount), wholeCents(t.tip), 0};
    // One unusable payment rejects the whole answer instead of being skipped, since a list with a
    // payment left out would pass for the full limits. An empty list gets through, and
    // onInitRefund refuses that case itself.
    if (p.id().isEmpty() || p.amount < 0 || p.tip < 0) return std::nullopt;
    limits.payments.push_back(std::move(p));
  }
  return limits;
}

bool sameRefundLimits(const RefundState& held, const RefundLimits& fresh) {
  // Only what the server decides is compared. The user's refundAmount choices are left out, so
  // editing them does not look like a change on the server.
  if (held.maxRefundAmount != fresh.remain || held.isOnlyAcceptCash != fresh.onlyCash) return false;
  if (held.refundTransactions.size() != fresh.payments.size()) return false;
  // Goes by position, so the same payments in a different order count as changed and the user is
  // asked to look again.
  for (size_t i = 0; i < fresh.payments.size(); ++i) {
    const RefundPayment& a = held.refundTransactions[i];
    const RefundPayment& b = fresh.payments[i];
    if (a.id() != b.id() || a.amount != b.amount || a.tip != b.tip) return false;
  }
  return true;
}

// The fresh limits with the user's choices kept, each cut to its new limit.
RefundState withRefundLimits(const RefundState& current, RefundLimits fresh) {
  // Starts from a copy of the current state, so the refund type, the selected lines and the
  // approval carry over and just the limits and the amounts bound to them are replaced.
  RefundState next = current;
  for (RefundPayment& p : fresh.payments) {
    const auto kept =
        std::find_if(current.refundTransactions.begin(), current.refundTransactions.end(),
                     [&](const RefundPayment& q) { return q.id() == p.id(); });
    // A choice of 800 on a payment with 500 left becomes 500. A payment not held before keeps 0,
    // and one missing from the fresh answer goes away with its choice. The clamp needs p.amount
    // not to be negative, which readRefundLimits ensures.
    if (kept != current.refundTransactions.end())
      p.refundAmount = std::clamp<std::int64_t>(kept->refundAmount, 0, p.amount);
  }
  next.refundTransactions = std::move(fresh.payments);
  next.maxRefundAmount = fresh.remain;
  next.isOnlyAcceptCash = fresh.onlyCash;
  // The typed amount is cut in the same way: 5000 typed with 3000 left gives 3000.
  next.refundAmount = std::min(current.refundAmount, fresh.remain);
  return next;
}

// The line's groups joined with `more`'s groups of the same id, products folded by id with
// their quantities added, empty products and groups dropped.
std::vector<OrderLinkedProductGroup> mergedRefundGroups(
    const std::vector<OrderLinkedProductGroup>& groups,
    const std::vector<OrderLinkedProductGroup>& more) {
  std::vector<OrderLinkedProductGroup> merged;
  for (const OrderLinkedProductGroup& group : groups) {
    std::vector<OrderLinkProduct> joined = group.linkedProducts;
    const auto other =
        std::find_if(more.begin(), more.end(), [&](const OrderLinkedProductGroup& g) {
          return g.id.value_or(QString()) == group.id.value_or(QString());
        });
    if (other != more.end())
      joined.insert(joined.end(), other->linkedProducts.begin(), other->linkedProducts.end());
    std::vector<OrderLinkProduct> folded;
    // The first product seen with an id supplies the other fields and later ones add just their
    // quantity: quantities 1 and 2 of one product become a single entry of 3.
    for (const OrderLinkProduct& product : joined) {
      const QString id = product.id.value_or(QString());
      const auto same = std::find_if(folded.begin(), folded.end(), [&](const OrderLinkProduct& p) {
        return p.id.value_or(QString()) == id;
      });
      if (same == folded.end())
        folded.push_back(product);
      else
        same->qtyRefundIngredient += product.qtyRefundIngredient;
    }
    // Done after the folding, so a product with 0 in one unit and 2 in the other stays in with 2.
    std::erase_if(folded, [](const OrderLinkProduct& p) { return p.qtyRefundIngredient <= 0; });
    if (folded.empty()) continue;
    OrderLinkedProductGroup kept = group;
    kept.linkedProducts = std::move(folded);
    merged.push_back(std::move(kept));
  }
  return merged;
}

// A bundle line's items that return their stock; other lines send none.
std::vector<OrderLinkedProductGroup> returnedBundleGroups(const ItemToRefund& item) {
  std::vector<OrderLinkedProductGroup> groups;
  if (item.productType != ProductType::bundle || !item.isRefundIngredient) return groups;
  // The group is taken by value because the erase below trims it, and the held state must keep its
  // full list for later edits and another attempt.
  for (OrderLinkedProductGroup group : item.linkedProductGroups) {
    std::erase_if(group.linkedProducts, [](const OrderLinkProduct& p) {
      return p.qtyRefundIngredient < 1 || !p.isInventoryTracking;
    });
    if (!group.linkedProducts.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

// The payments the refund is taken from; empty when none takes any of it.
std::vector<RefundItemModel> refundSpread(const RefundState& s) {
  std::vector<RefundItemModel> models;
  const std::int64_t total = RefundExt::currentRefundAmount(s);
  // With a single payment the per-payment choice is not read: the payment takes the whole refund,
  // capped at its own amount. A total of 1500 against a payment of 2000 gives one entry of 1500.
  if (RefundExt::isSingleTransaction(s)) {
    const RefundPayment only = RefundExt::validTransactions(s).front();
    const std::int64_t part = std::min(only.amount, total);
    if (part > 0) models.push_back({only.id(), double(part), false, std::nullopt, std::nullopt});
    return models;
  }
  // With several payments the user's own split is sent, and payments left at 0 are not listed.
  for (const RefundPayment& p : s.refundTransactions)
    if (p.refundAmount > 0)
      models.push_back({p.id(), double(p.refundAmount), false, std::nullopt, std::nullopt});
  return models;
}

// Why the refund the state holds cannot be sent by `full`; empty when it can.
QString refundProblem(bool full, const RefundState& s) {
  const bool byAmount = s.refundType == RefundTypeEnum::amount;
  // The limit itself is allowed: with 3000 left, 3000 passes while 0 and 3001 are refused.
  if (byAmount && (s.refundAmount <= 0 || s.refundAmount > s.maxRefundAmount))
    return kRefundAmountInvalid;
  if (!byAmount) {
    const ListRefundItem list = PosOrderDetailBloc::refundItemList(s);
    // A refund by lines needs at least one order line, one extra fee or a tip above 0. A full
    // refund skips this test but still has to pass the total below.
    if (!full && list.orderItems.empty() && list.extraFees.empty() &&
        list.tipAmount.value_or(0) <= 0)
      return kRefundItemsRequired;
  }
  // Catches what the checks above let through, such as a full refund whose computed total is 0.
  // The key follows the refund type, so the message points at the amount or at the lines.
  if (RefundExt::currentRefundAmount(s) <= 0)
    return byAmount ? kRefundAmountInvalid : kRefundItemsRequired;
  // A payment split is asked for only when one will be sent: sendRefund puts none in a full
  // request or in a cash refund.
  if (!full && !RefundExt::isAcceptCash(s) && refundSpread(s).empty())
    return kRefundTransactionRequired;
  return {};
}

}  // namespace

// ---- set-up and edits -------------------------------------------------------------------------

QCoro::Task<> PosOrderDetailBloc::onInitRefund(const InitRefundEvent& event,
                                               Emitter<RefundState> out) {
  const Completion callback = event.callback;
  // Copied before the first wait, because the held order can be replaced while the server answers.
  // The copy is compared with the state again before anything is written.
  const QString orderId = state().orderId();
  if (orderId.isEmpty()) {
    completeStart(callback, kRefundError);
    co_return;
  }
  // Reads the order itself, so it has to come after the empty id check. A full refund of a gift
  // card sale does not count here, as it needs no lines.
  const bool giftCardSale =
      !event.isFullRefund && state().order->orderItemType == OrderItemTypeEnum::gift_card;
  auto interactor = deps_.interactor;
  std::exception_ptr failure;
  try {
    std::vector<RefundLine> lines;
    bool amountOnly = false;
    if (!event.isFullRefund) {
      BaseResponse<ItemToToRefundRes> offered;
      if (giftCardSale)
        offered = co_await interactor->getItemGCToRefund(orderId);
      else
        offered = co_await interactor->getItemToRefund(orderId);
      // Once the emitter is done the handler ends without emitting or answering. The check is
      // repeated after each wait, since the wait is where this can happen.
      if (out.isDone()) co_return;
      if (offered.data) {
        for (const ItemToRefund& item : offered.data->items) {
          // Lines with no price or a price of 0 or less are not offered, as selecting them would
          // add nothing to the refund.
          if (item.refundPrice.value_or(0) <= 0) continue;
          // Entries of one order line can share the same id, and ingredientsRefunds counts on
          // that, so each entry gets its own uuid for onUpdateItemRefund to find exactly one.
          const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
          lines.push_back({item.copyWith({.uuid = uuid}), wholeCents(*item.refundPrice)});
        }
        amountOnly = !giftCardSale && offered.data->type == RefundTypeEnum::amount;
      }
      // An order that can only be refunded by amount may come without lines. For the others an
      // empty list means there is nothing to choose from.
      if (lines.empty() && !amountOnly) {
        completeStart(callback, kRefundError);
        co_return;
      }
    }
    const auto paymentsAnswer = co_await interactor->getTransactionToRefund(orderId);
    if (out.isDone()) co_return;
    const auto limits = readRefundLimits(paymentsAnswer);
    // The answer is for an order no longer held: nothing to set up.
    if (!limits || limits->payments.empty() || state().orderId() != orderId) {
      completeStart(callback, kRefundError);
      co_return;
    }
    // Taken after the last wait, so that changes made to the state during the reads are kept.
    RefundState next = state();
    if (giftCardSale) {
      next.refundTypes = {RefundTypeEnum::item};
      next.refundType = RefundTypeEnum::item;
    } else if (event.isFullRefund || amountOnly) {
      next.refundTypes = {RefundTypeEnum::amount};
      next.refundType = RefundTypeEnum::amount;
    } else {
      // Both ways are offered, and the screen starts with the choice of lines.
      next.refundTypes = {RefundTypeEnum::item, RefundTypeEnum::amount};
      next.refundType = RefundTypeEnum::item;
    }
    std::int64_t paid = 0;
    for (const RefundPayment& p : limits->payments) paid += p.amount;
    // A full refund starts at the sum of its payments, so payments of 2000 and 1500 give 3500. The
    // others start at 0 and wait for the user.
    next.refundAmount = event.isFullRefund ? paid : 0;
    // Every refund carries its own approval; none clears an earlier one.
    next.approvedById = event.approvedById;
    next.refundItems = std::move(lines);
    next.refundTransactions = limits->payments;
    next.isOnlyAcceptCash = limits->onlyCash;
    next.maxRefundAmount = limits->remain;
    out(std::move(next));
    // Answered after the state is emitted, so the caller finds the refund ready to edit.
    completeStart(callback);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  log().e(u"Refund set-up of "_s + orderId + u" failed: "_s + failureText(failure));
  answerFailure(failure, callback, false);
}

QCoro::Task<> PosOrderDetailBloc::onUpdateItemRefund(const UpdateItemRefundEvent& event,
                                                     Emitter<RefundState> out) {
  std::vector<RefundLine> lines = state().refundItems;
  const QString uuid = event.item.uuid.value_or(QString());
  const auto line = std::find_if(lines.begin(), lines.end(), [&](const RefundLine& l) {
    // An edit without a uuid matches no line and is ignored, instead of landing on a line that has
    // none either.
    return !uuid.isEmpty() && l.uuid() == uuid;
  });
  if (line == lines.end()) co_return;
  // Just the item is replaced. The line's price in cents stays as read in the set-up, so an edit
  // cannot change what the line is worth.
  line->item = event.item;
  // Fees and tips go only with the lines they belong to.
  if (!event.item.isSelect)
    for (RefundLine& l : lines)
      if (l.item.isItemNotRefundable()) l.item.isSelect = false;
  // Unselecting one line drops the fees and tips even while other lines are still selected, and
  // selecting it again does not bring them back.
  out(state().copyWith({.refundItems = std::move(lines)}));
  co_return;
}

QCoro::Task<> PosOrderDetailBloc::onUpdateAllItemRefund(const UpdateAllItemRefundEvent& event,
                                                        Emitter<RefundState> out) {
  std::vector<RefundLine> lines = state().refundItems;
  // Fees and tips are switched along with the order lines here.
  for (RefundLine& l : lines) l.item.isSelect = event.isSelect;
  out(state().copyWith({.refundItems = std::move(lines)}));
  co_return;
}

QCoro::Task<> PosOrderDetailBloc::onUpdateRefundType(const UpdateRefundTypeEvent& event,
                                                     Emitter<RefundState> out) {
  // The selected lines and the typed amount both stay in the state. The type decides which of them
  // the checks and request bodies use, so switching back and forth loses nothing.
  out(state().copyWith({.refundType = event.refundType}));
  co_return;
}

QCoro::Task<> PosOrderDetailBloc::onUpdateRefundAmount(const UpdateRefundAmountEvent& event,
                                                       Emitter<RefundState> out) {
  // Held as typed, so the field can pass through values out of range. refundProblem applies the
  // limits at submission.
  out(state().copyWith({.refundAmount = event.amount}));
  co_return;
}

QCoro::Task<> PosOrderDetailBloc::onUpdateRefundTransaction(
    const UpdateRefundTransactionEvent& event, Emitter<RefundState> out) {
  std::vector<RefundPayment> payments = state().refundTransactions;
  const QString id = event.transaction.id();
  // Just the chosen amount is copied over. The payment's amount and tip stay as the server gave
  // them, since refundStillCurrent compares exactly those.
  for (RefundPayment& p : payments)
    if (!id.isEmpty() && p.id() == id) p.refundAmount = event.transaction.refundAmount;
  out(state().copyWith({.refundTransactions = std::move(payments)}));
  co_return;
}

QCoro::Task<> PosOrderDetailBloc::onToggleRefundCash(const ToggleRefundCashEvent& event,
                                                     Emitter<RefundState> out) {
  // When the server accepts only cash there is nothing to choose, so the toggle leaves the state
  // alone.
  if (!RefundExt::canRefundAllCash(state()) || state().isOnlyAcceptCash) co_return;
  out(state().copyWith({.isRequestAcceptCash = event.isAcceptCash}));
  co_return;
}

// ---- request bodies ----------------------------------------------------------------------------

std::vector<IngredientRefundRequest> PosOrderDetailBloc::ingredientsRefunds(const RefundState& s) {
  std::vector<IngredientRefundRequest> returns;
  // A refund by amount names no lines, so there is no stock to return.
  if (s.refundType == RefundTypeEnum::amount) return returns;
  for (const RefundLine& line : s.refundItems) {
    const ItemToRefund& item = line.item;
    if (!item.isSelect || !item.isInventoryTracking || !item.isRefundIngredient) continue;
    const QString id = item.id.value_or(QString());
    const auto same =
        std::find_if(returns.begin(), returns.end(),
                     [&](const IngredientRefundRequest& r) { return r.orderItemId == id; });
    if (same == returns.end()) {
      // The first selected unit opens the entry with quantity 1 and each further unit of the same
      // order line adds 1, so three units end as one entry of 3.
      returns.push_back({id, 1, item.productType, item.linkedProductGroups});
      continue;
    }
    *same = same->copyWith(mergedRefundGroups(same->linkedProductGroups.value_or(
                                                  std::vector<OrderLinkedProductGroup>{}),
                                              item.linkedProductGroups),
                           same->qty + 1);
  }
  return returns;
}

ListRefundItem PosOrderDetailBloc::refundItemList(const RefundState& s) {
  ListRefundItem list;
  // The total is set for both types. A refund by amount stops after it with tipAmount unset, which
  // is why refundProblem reads the tip with a default of 0.
  list.totalAmount = double(RefundExt::currentRefundAmount(s));
  if (s.refundType == RefundTypeEnum::amount) return list;
  std::int64_t tip = 0;
  for (const RefundLine& line : s.refundItems) {
    const ItemToRefund& item = line.item;
    if (!item.isSelect) continue;
    if (item.type == RefundItemEnum::tip) {
      // Tips are not listed one by one but sent as one sum: tips of 200 and 150 give a tipAmount
      // of 350.
      tip += line.price;
      continue;
    }
    RefundItemModel model{item.id, double(line.price), item.isRefundIngredient, item.productType,
                          returnedBundleGroups(item)};
    if (item.type == RefundItemEnum::order_item || item.type == RefundItemEnum::gift_card)
      list.orderItems.push_back(std::move(model));
    else if (item.type == RefundItemEnum::extra_fee)
      list.extraFees.push_back(std::move(model));
  }
  list.tipAmount = double(tip);
  return list;
}

// ---- submission --------------------------------------------------------------------------------

QCoro::Task<> PosOrderDetailBloc::onRefund(const RefundEvent& event, Emitter<RefundState> out) {
  // Checked before the way is chosen. submitRefund checks again because the two events below reach
  // it directly.
  if (!RefundExt::validateRefund(state())) {
    completeRefund(event.callback, kRefundError);
    co_return;
  }
  const RefundWay way = RefundExt::isRefundAll(state()) ? RefundWay::full : RefundWay::byItems;
  co_await submitRefund(way, event.reason, event.callback, out);
}

QCoro::Task<> PosOrderDetailBloc::onRefundOrder(const RefundOrderEvent& event,
                                                Emitter<RefundState> out) {
  // The way is fixed by the event here, whatever the selection looks like, while the checks of
  // submitRefund still apply.
  co_await submitRefund(RefundWay::full, event.reason, event.callback, out);
}

QCoro::Task<> PosOrderDetailBloc::onRefundItem(const RefundItemEvent& event,
                                               Emitter<RefundState> out) {
  co_await submitRefund(RefundWay::byItems, event.reason, event.callback, out);
}

QCoro::Task<> PosOrderDetailBloc::submitRefund(RefundWay way, QString reason,
                                               RefundCompletion callback,
                                               Emitter<RefundState> out) {
  // The whole submission works on this copy. The user can edit the state during the waits, and
  // what is sent must be what was checked here and compared with the server.
  const RefundState held = state();
  const QString orderId = held.orderId();
  if (!RefundExt::validateRefund(held) || refundsUnderWay_.contains(orderId)) {
    completeRefund(callback, kRefundError);
    co_return;
  }
  const QString problem = refundProblem(way == RefundWay::full, held);
  if (!problem.isEmpty()) {
    completeRefund(callback, problem);
    co_return;
  }
  // Nothing suspends between the test above and this line, so two submissions of one order cannot
  // both get past it. The refusals return earlier and have no mark to remove.
  refundsUnderWay_ << orderId;
  std::exception_ptr failure;
  try {
    if (co_await refundStillCurrent(held, callback, out))
      co_await sendRefund(way, held, reason, callback, out);
  } catch (...) {
    // Kept instead of handled here, so that the mark below is removed on success, refusal and
    // failure alike.
    failure = std::current_exception();
  }
  // If the mark stayed, further refunds of this order would be refused for as long as this object
  // lives.
  refundsUnderWay_.removeAll(orderId);
  // Without a thrown failure the callback already has its answer from refundStillCurrent or
  // sendRefund, and a second one would break the rule of one answer.
  if (!failure || out.isDone()) co_return;
  log().e(u"Refund of "_s + orderId + u" failed: "_s + failureText(failure));
  trackRefund(held, std::nullopt, failure);
  // answerFailure knows completions that take just an error, so this one passes the error on and
  // leaves the server's answer empty.
  const Completion answer = [callback](std::optional<QString> error) {
    completeRefund(callback, std::move(error));
  };
  answerFailure(failure, answer, false);
}

QCoro::Task<bool> PosOrderDetailBloc::refundStillCurrent(const RefundState& held,
                                                         const RefundCompletion& callback,
                                                         Emitter<RefundState>& out) {
  const QString orderId = held.orderId();
  auto interactor = deps_.interactor;
  const auto answer = co_await interactor->getTransactionToRefund(orderId);
  if (out.isDone()) co_return false;
  auto fresh = readRefundLimits(answer);
  if (!fresh) {
    completeRefund(callback, kRefundError);
    co_return false;
  }
  // True leaves the callback unanswered, because sendRefund will answer it.
  if (sameRefundLimits(held, *fresh)) co_return true;
  // The new limits go onto the current state and not onto `held`, so edits made during the read
  // survive. If another order is held by now, its state is left alone.
  if (state().orderId() == orderId) out(withRefundLimits(state(), std::move(*fresh)));
  completeRefund(callback, kRefundAmountChanged);
  co_return false;
}

QCoro::Task<> PosOrderDetailBloc::sendRefund(RefundWay way, const RefundState& held,
                                             const QString& reason,
                                             const RefundCompletion& callback,
                                             Emitter<RefundState>& out) {
  const QString orderId = held.orderId();
  const bool toCash = RefundExt::isAcceptCash(held);
  auto interactor = deps_.interactor;
  BaseResponse<RefundRes> answer;
  if (way == RefundWay::full) {
    // A full request carries no lines and no payment split, just the stock to return and whether
    // the money goes out as cash.
    RefundOrderRequest request;
    request.orderId = orderId;
    request.reason = reason;
    request.approvedById = held.approvedById;
    request.refundType = held.refundType;
    request.ingredientsRefunds = ingredientsRefunds(held);
    request.isAcceptCash = toCash;
    answer = co_await interactor->refundOrder(request);
  } else {
    RefundItemsRequest request;
    request.orderId = orderId;
    request.approvedById = held.approvedById;
    request.reason = reason;
    request.refundType = held.refundType;
    request.amount = double(held.refundAmount);
    request.refundItem = refundItemList(held);
    request.isAcceptCash = toCash;
    // Cash has its own call and goes without a payment split. Otherwise the request also says how
    // much each payment gives back.
    if (toCash) {
      answer = co_await interactor->refundItemByCash(request);
    } else {
      request.orderTransactions = refundSpread(held);
      answer = co_await interactor->refundOrderItem(request);
    }
  }
  if (out.isDone()) co_return;
  // An answer without data counts as a failed refund even though nothing was thrown, so it is
  // tracked as one and the approval is kept.
  if (!answer.data) {
    trackRefund(held, std::nullopt, nullptr);
    completeRefund(callback, kRefundError);
    co_return;
  }
  trackRefund(held, RefundExt::currentRefundAmount(held), nullptr);
  if (state().orderId() == orderId) {
    // Read afresh after the wait, so that clearing the approval does not undo other changes made
    // meanwhile.
    RefundState next = state();
    next.approvedById.reset();  // the next refund asks again
    out(std::move(next));
  }
  // Comes last, so the caller sees the state with the approval already cleared.
  completeRefund(callback, std::nullopt, *answer.data);
}

void PosOrderDetailBloc::trackRefund(const RefundState& held, std::optional<std::int64_t> amount,
                                     std::exception_ptr failure) const {
  if (!deps_.analytics) return;
  RefundType kind = RefundType::full;
  // The kind is worked out before the outcome is looked at, because success and failure both
  // report it.
  if (!RefundExt::isRefundAll(held))
    kind = held.refundType == RefundTypeEnum::item ? RefundType::item : RefundType::amount;
  // An amount means the refund succeeded. Callers leave it out for a failure, with the exception
  // if there was one.
  if (amount) {
    // Without a payment interactor the refund is reported in usd, as is one in a currency other
    // than vnd.
    const Currency currency = deps_.payment ? deps_.payment->getCurrency() : Currency::usd;
    track(*deps_.analytics,
          AnalyticsEvent::refund(
              analyticsAmount(double(*amount)),
              currency == Currency::vnd ? AnalyticsCurrency::vnd : AnalyticsCurrency::usd, kind));
    return;
  }
  // Stands when the server answered without data and there is no exception to read a code from.
  RefundFailureCode code = analyticsRefundFailureCode(nullptr);
  if (failure) {
    try {
      // A stored exception can only be examined by throwing it again. One not derived from
      // std::exception is reported as unknown.
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      code = analyticsRefundFailureCode(&error);
    } catch (...) {
      code = RefundFailureCode::unknown;
    }
  }
  track(*deps_.analytics, AnalyticsEvent::refundFailed(kind, code));
}

}  // namespace zelmora
