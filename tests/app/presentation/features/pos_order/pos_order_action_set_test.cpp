// The order actions panel's buttons as data: which show for an order's status, the user's
// rights and the shop's settings, in what order, with which labels, and which are disabled.

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "app/presentation/features/pos_order/widgets/pos_order_action_set.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;
using Right = UserPermissionEnum;

// "print,Reject-,Confirm / ..." : rows by " / ", a disabled button marked "-", the cancel
// reason in brackets; "" for an empty panel.
QString describe(const PosOrderActionSet& set) {
  // Rows are gathered first and joined last, so the reason always reads as the final part. A set
  // with neither rows nor a reason gives "".
  QStringList rows;
  for (const auto& row : set.rows) {
    QStringList buttons;
    for (const PosOrderActionButton& b : row) {
      // Print is recognised by its action, so its label may vary without touching the expected
      // strings. The other buttons are compared by label, so a changed or wrongly chosen label
      // fails the case.
      const QString name = b.action == PosOrderAction::print ? u"print"_s : b.label;
      buttons << (b.enabled ? name : name + u"-"_s);
    }
    rows << buttons.join(u',');
  }
  // A reason that is set but empty would read "[]", not "". The "canceled, empty reason" case
  // therefore passes only if the set leaves cancelReason unset.
  if (set.cancelReason) rows << u"["_s + *set.cancelReason + u"]"_s;
  return rows.join(u" / "_s);
}

// A succeeded payment. The id is fixed, so two payments on one order share "tx-1"; only status,
// amount and method tell them apart here.
OrderTransaction payment(double cents, PaymentMethodTypeEnum method) {
  OrderTransaction tx;
  tx.id = u"tx-1"_s;
  tx.status = OrderTransactionStatus::succeeded;
  tx.amount = cents;
  tx.paymentMethod = method;
  return tx;
}

// The base order is built to pass the rules the tests probe: two units can be split, user-1 is
// also the id that user() signs in, and 10:00 lies after the 08:00 check-in in context(). A case
// then spoils one property at a time.
PosOrder order(OrderStatusEnum status) {
  PosOrder o;
  o.id = u"o-1"_s;
  o.status = status;
  o.grandTotal = 1000;
  o.createdBy = u"user-1"_s;
  o.createdAt = DateTime::utc(2026, 3, 2, 10);
  OrderItem line;
  line.id = u"l-1"_s;
  line.qty = 2;
  o.orderItems = {line};
  // Only these two statuses start out paid, with 1000 against a grand total of 1000. An open order
  // has no payment until a case adds one.
  if (status == OrderStatusEnum::completed || status == OrderStatusEnum::refunded)
    o.orderTransactions = {payment(1000, PaymentMethodTypeEnum::cash)};
  return o;
}

// The id matches createdBy in order(), so the user owns the order unless a test changes the
// creator. The role stays the same throughout, which leaves the rights list as the only difference
// between users.
UserInfo user(std::vector<Right> rights) {
  UserInfo info;
  info.id = u"user-1"_s;
  info.role = UserRole::food_runner;
  info.rights = std::move(rights);
  return info;
}

// kiosk_edit_order_after_payment is left out on purpose of the cases: with it, a completed order
// in the detail would also show Change Payment. No refund right is listed either, yet the
// completed cases expect Refund.
const std::vector<Right> kCashier = {Right::kiosk_create_order, Right::kiosk_payment,
                                     Right::kiosk_cancel_order, Right::kiosk_approval_reject_order};

// An empty signedIn means nobody is signed in. The session's current shop is not set here, so a
// test of the own-orders rule has to add the shop itself.
PosOrderActionContext context(std::optional<UserInfo> signedIn, bool isZuzu = false) {
  PosOrderActionContext c;
  c.session.user = std::move(signedIn);
  c.isZuzu = isZuzu;
  c.shiftCheckIn = DateTime::utc(2026, 3, 2, 8);
  return c;
}

TEST(PosOrderActionSet, ButtonsByStatusRightsAndSettings) {
  // These helpers take the order by value and return the changed copy, so a case can wrap order()
  // in place without affecting another case.
  const auto deduct = [](PosOrder o) {
    o.paymentMethod = PaymentMethodTypeEnum::deduct;
    return o;
  };
  const auto giftCard = [](PosOrder o) {
    o.orderItemType = OrderItemTypeEnum::gift_card;
    return o;
  };
  // 300 paid of 1000. Once some money is taken, the open order is expected to lose Split order,
  // Edit and Cancel and keep only print and Pay.
  const auto partlyPaid = [](PosOrder o) {
    o.orderTransactions = {payment(300, PaymentMethodTypeEnum::cash)};
    return o;
  };
  const auto reason = [](OrderStatusEnum status, const char* text) {
    PosOrder o = order(status);
    // An empty text still sets the reason, which keeps "empty reason" distinct from "no reason",
    // where the field is never touched.
    o.reason = QString::fromUtf8(text);
    return o;
  };
  // Differs from the plain completed order in this one flag, so the flag alone must account for
  // the missing Refund.
  PosOrder notRefundable = order(OrderStatusEnum::completed);
  notRefundable.canRefundTotal = false;
  // Built as an open order and then stripped of its status, so nothing else is missing that could
  // empty the panel.
  PosOrder noStatus = order(OrderStatusEnum::confirm);
  noStatus.status.reset();
  // One unit cannot be divided between two orders, so the detail's second row shrinks from "Split
  // order,Edit,Cancel" to "Edit,Cancel".
  PosOrder oneUnit = order(OrderStatusEnum::confirm);
  oneUnit.orderItems[0].qty = 1;

  const std::optional<UserInfo> cashier = user(kCashier);
  // Lacks the approval right. Reject and Confirm are then expected to stay in place but disabled,
  // whereas a missing payment or cancel right removes its button.
  const std::optional<UserInfo> noApproval =
      user({Right::kiosk_create_order, Right::kiosk_payment});
  // Each case holds one input and two expected texts, for the detail panel and for the history
  // row. The open order shows how they differ: the detail gives "print,Pay / Split
  // order,Edit,Cancel", while the row gives "print,Edit,Pay", with Pay last and without Split
  // order and Cancel.
  const struct {
    const char* name;
    std::optional<PosOrder> order;
    PosOrderActionContext context;
    const char* detail;
    const char* row;
  } cases[] = {
      {"waiting", order(OrderStatusEnum::waiting), context(cashier), "print / Reject,Confirm",
       "print,Reject,Confirm"},
      {"waiting without the approval right", order(OrderStatusEnum::waiting), context(noApproval),
       "print / Reject-,Confirm-", "print,Reject-,Confirm-"},
      {"waiting, nobody signed in", order(OrderStatusEnum::waiting), context(std::nullopt),
       "print / Reject-,Confirm-", "print,Reject-,Confirm-"},
      {"waiting deduct, net café off", deduct(order(OrderStatusEnum::waiting)), context(cashier),
       "print / Reject,Deduct-", "print,Reject,Deduct-"},
      {"waiting deduct, net café on", deduct(order(OrderStatusEnum::waiting)),
       context(cashier, true), "print / Reject,Deduct", "print,Reject,Deduct"},
      {"waiting gift card: no print control", giftCard(order(OrderStatusEnum::waiting)),
       context(cashier), "Reject,Confirm", "Reject,Confirm"},
      {"open", order(OrderStatusEnum::confirm), context(cashier),
       "print,Pay / Split order,Edit,Cancel", "print,Edit,Pay"},
      {"processing: no cancel", order(OrderStatusEnum::processing), context(cashier),
       "print,Pay / Split order,Edit", "print,Edit,Pay"},
      {"open, one unit: no split", oneUnit, context(cashier), "print,Pay / Edit,Cancel",
       "print,Edit,Pay"},
      {"open deduct, net café off: no pay", deduct(order(OrderStatusEnum::confirm)),
       context(cashier), "print / Split order,Edit,Cancel", "print,Edit"},
      {"open deduct, net café on", deduct(order(OrderStatusEnum::confirm)), context(cashier, true),
       "print,Pay / Split order,Edit,Cancel", "print,Edit,Pay"},
      {"open, partly paid", partlyPaid(order(OrderStatusEnum::confirm)), context(cashier),
       "print,Pay", "print,Pay"},
      {"open, no payment right", order(OrderStatusEnum::confirm),
       context(user({Right::kiosk_create_order, Right::kiosk_cancel_order})), "print / Edit,Cancel",
       "print,Edit"},
      {"open gift card", giftCard(order(OrderStatusEnum::confirm)), context(cashier), "Pay", "Pay"},
      {"completed", order(OrderStatusEnum::completed), context(cashier), "print,Refund",
       "print,Refund"},
      {"completed deduct: no refund", deduct(order(OrderStatusEnum::completed)), context(cashier),
       "print", "print"},
      {"completed, not refundable", notRefundable, context(cashier), "print", "print"},
      {"completed gift card prints", giftCard(order(OrderStatusEnum::completed)), context(cashier),
       "print,Refund", "print,Refund"},
      {"completed, may change payment", order(OrderStatusEnum::completed),
       context(user({Right::kiosk_edit_order_after_payment})), "print,Refund,Change Payment",
       "print,Refund"},
      {"refunded", order(OrderStatusEnum::refunded), context(cashier), "print", "print"},
      {"canceled with a reason", reason(OrderStatusEnum::canceled, "Guest left"), context(cashier),
       "[Reason: Guest left]", ""},
      {"recalled, void all items", reason(OrderStatusEnum::recalled, "void_all_items"),
       context(cashier), "[Reason: Void all items!]", ""},
      {"canceled, empty reason", reason(OrderStatusEnum::canceled, ""), context(cashier), "", ""},
      {"canceled, no reason", order(OrderStatusEnum::canceled), context(cashier), "", ""},
      {"draft", order(OrderStatusEnum::draft), context(cashier), "", ""},
      {"reject", order(OrderStatusEnum::reject), context(cashier), "", ""},
      {"no status", noStatus, context(cashier), "", ""},
      {"no order (row) / not loaded (detail)", std::nullopt, context(cashier), "", ""},
  };
  for (const auto& c : cases) {
    // The cases share the same expectation lines, so without the name in the trace a failure would
    // not say which case broke.
    SCOPED_TRACE(c.name);
    // Both calls get the same order and context; only the last argument changes, true for the
    // detail and false for the history row.
    const PosOrderActionSet detail = posOrderActionSet(c.order, c.context, true);
    const PosOrderActionSet row = posOrderActionSet(c.order, c.context, false);
    EXPECT_EQ(describe(detail), QString::fromUtf8(c.detail));
    EXPECT_EQ(describe(row), QString::fromUtf8(c.row));
    // At most one, not exactly one, because a canceled, draft or missing order gives no row at
    // all.
    EXPECT_LE(row.rows.size(), 1u) << "a history row is one line of buttons";
  }
}

// The orders belong to user-2 while user-1 is signed in. With the rule on, even a cashier with the
// payment and cancel rights is left with print, while kiosk_manager alone both lifts the rule and
// brings the full set of buttons.
TEST(PosOrderActionSet, OthersOrdersFollowTheShopsOwnOrdersRule) {
  PosOrder theirs = order(OrderStatusEnum::confirm);
  theirs.createdBy = u"user-2"_s;
  PosOrder theirsPaid = order(OrderStatusEnum::completed);
  theirsPaid.createdBy = u"user-2"_s;
  Shop ownOrdersOnly;
  ownOrdersOnly.setting.getOrderByEmployee = true;
  const struct {
    const char* name;
    std::vector<Right> rights;
    bool ownOrdersOnly;
    const char* open;
    const char* completed;
  } cases[] = {
      {"rule off", kCashier, false, "print,Pay / Split order,Edit,Cancel", "print,Refund"},
      {"rule on: print only", kCashier, true, "print", "print"},
      {"rule on, kiosk manager",
       {Right::kiosk_manager},
       true,
       "print,Pay / Split order,Edit,Cancel",
       "print,Refund"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PosOrderActionContext ctx = context(user(c.rights));
    // The "rule off" case runs without any shop in the session, not with a shop whose setting is
    // false.
    if (c.ownOrdersOnly) ctx.session.currentShop = ownOrdersOnly;
    // The open order is checked in the detail form and the completed one in the history row form,
    // so the rule is exercised in both.
    EXPECT_EQ(describe(posOrderActionSet(theirs, ctx, true)), QString::fromUtf8(c.open));
    EXPECT_EQ(describe(posOrderActionSet(theirsPaid, ctx, false)), QString::fromUtf8(c.completed));
  }
}

// The payment may change only if the right, an open shift, a created time not before the check-in
// and a suitable payment all hold. Each refused case breaks one of these. One suitable payment is
// enough: 600 credit with 400 cash passes, 600 credit with 400 gift card does not.
TEST(PosOrderActionSet, ChangeOfPaymentNeedsTheRightTheShiftAndAChangeablePayment) {
  const DateTime checkIn = DateTime::utc(2026, 3, 2, 8);
  const auto paidBy = [](std::vector<OrderTransaction> txs) {
    PosOrder o = order(OrderStatusEnum::completed);
    o.orderTransactions = std::move(txs);
    return o;
  };
  PosOrder beforeShift = paidBy({payment(1000, PaymentMethodTypeEnum::cash)});
  // One minute before the 08:00 check-in. Together with the order created at exactly 08:00, which
  // is accepted, it pins the boundary as inclusive.
  beforeShift.createdAt = DateTime::utc(2026, 3, 2, 7, 59);
  PosOrder atCheckIn = paidBy({payment(1000, PaymentMethodTypeEnum::cash)});
  atCheckIn.createdAt = checkIn;
  PosOrder noCreatedAt = paidBy({payment(1000, PaymentMethodTypeEnum::cash)});
  noCreatedAt.createdAt.reset();
  OrderTransaction failedCash = payment(1000, PaymentMethodTypeEnum::cash);
  // Amount and method would qualify, so only the failed status can cause the refusal.
  failedCash.status = OrderTransactionStatus::failed;
  const struct {
    const char* name;
    // Empty when there is no current shift; the change is then refused whatever the order holds.
    std::optional<DateTime> checkIn;
    bool right;
    PosOrder order;
    bool expected;
  } cases[] = {
      {"cash in the shift", checkIn, true, paidBy({payment(1000, PaymentMethodTypeEnum::cash)}),
       true},
      {"created at check-in", checkIn, true, atCheckIn, true},
      {"without the right", checkIn, false, paidBy({payment(1000, PaymentMethodTypeEnum::cash)}),
       false},
      {"created before the check-in", checkIn, true, beforeShift, false},
      {"no shift", std::nullopt, true, paidBy({payment(1000, PaymentMethodTypeEnum::cash)}), false},
      {"no created time", checkIn, true, noCreatedAt, false},
      {"credit and gift card only", checkIn, true,
       paidBy({payment(600, PaymentMethodTypeEnum::credit),
               payment(400, PaymentMethodTypeEnum::gift_card)}),
       false},
      {"one cash among cards", checkIn, true,
       paidBy({payment(600, PaymentMethodTypeEnum::credit),
               payment(400, PaymentMethodTypeEnum::cash)}),
       true},
      {"card terminal", checkIn, true,
       paidBy({payment(1000, PaymentMethodTypeEnum::traditional_terminal)}), true},
      {"custom method", checkIn, true, paidBy({payment(1000, PaymentMethodTypeEnum::custom)}),
       true},
      {"cash that failed", checkIn, true, paidBy({failedCash}), false},
      {"cash of nothing", checkIn, true, paidBy({payment(0, PaymentMethodTypeEnum::cash)}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(canChangeCompletedOrderPayment(c.checkIn, c.right, c.order), c.expected);
  }
}

// Deduct wins over the rest when the net café is on, even in a row of a cash-only shop. Otherwise
// quickPay needs a history row, a cash-only shop and no line billed by time; if one of these is
// missing, the payment screen opens.
TEST(PosOrderActionSet, PayLeadsToTheDeductTheQuickCashPaymentOrThePaymentScreen) {
  using Path = PosOrderPayPath;
  PosOrder timed = order(OrderStatusEnum::confirm);
  timed.orderItems[0].productType = ProductType::billable;
  const struct {
    const char* name;
    std::optional<PosOrder> order;
    // Passed on in this order as plain bools, so swapping two would still compile. Here row is
    // true for the history row, whereas the last argument of posOrderActionSet is true for the
    // detail.
    bool deduct, zuzu, row, cashOnly;
    Path expected;
  } cases[] = {
      {"no order", std::nullopt, false, false, true, true, Path::none},
      {"row, cash-only shop", order(OrderStatusEnum::confirm), false, false, true, true,
       Path::quickPay},
      {"detail, cash-only shop", order(OrderStatusEnum::confirm), false, false, false, true,
       Path::paymentScreen},
      {"row, other methods too", order(OrderStatusEnum::confirm), false, false, true, false,
       Path::paymentScreen},
      {"row, cash only, billed by time", timed, false, false, true, true, Path::paymentScreen},
      {"deduct, net café on", order(OrderStatusEnum::confirm), true, true, true, true,
       Path::deduct},
      {"deduct, net café off", order(OrderStatusEnum::confirm), true, false, false, false,
       Path::paymentScreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Whether to deduct comes in as its own argument; the deduct cases use an order whose
    // paymentMethod is not set to deduct.
    EXPECT_EQ(posOrderPayPath(c.order, c.deduct, c.zuzu, c.row, c.cashOnly), c.expected);
  }
}

}  // namespace
}  // namespace zelmora
