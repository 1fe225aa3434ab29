// The refund half of the order-detail holder over a fake interactor: set-up, the editing rules,
// the checks of the spread over payments, stock returns, the request bodies of each way, the
// refusal of a stale order, one approval per refund, one submission at a time, and analytics.

#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include <set>

#include "app/common/json/json_codec.h"
#include "tests/app/presentation/features/pos_order/pos_order_refund_fakes.h"

namespace zelmora {
namespace {

using namespace refund_test;
using payment_test::CoroGate;
using payment_test::serverRefusal;
using Ext = PosOrderDetailStateExt;

constexpr auto cash = PaymentMethodTypeEnum::cash;
constexpr auto card = PaymentMethodTypeEnum::credit;

// Bodies are compared as text, so the order of the fields and the form of the numbers, such as
// 725.0, count as well.
std::string bodyOf(const Json& json) {
  return dumpJson(json);
}

// An order of two payments, 500 cash and 300 card, with `left` still refundable.
void twoPayments(RefundRig& rig, double left = 800) {
  // Replaces the whole record, so a setting such as `isAcceptCash` has to be made after this call
  // or it is lost.
  rig.interactor->payments = {
      .data = {paymentToRefund("t-cash", cash, 500), paymentToRefund("t-card", card, 300)},
      .remainAmount = left};
}

// The table crosses what the server offers with the kind of sale and the full flag. Without an
// offered type both types are open, a gift-card sale is refunded by item even when the server
// offers the amount, and a full refund starts with the amount already set.
TEST(PosOrderRefund, SetUpTakesTheServersLinesPaymentsAndTypes) {
  struct Case {
    const char* name;
    bool full;
    bool giftCardSale;
    // `offered` is the type in the server's answer; the fields after it are the state expected
    // once the set-up is done.
    std::optional<RefundTypeEnum> offered;
    std::vector<RefundTypeEnum> types;
    RefundTypeEnum type;
    size_t lines;
    std::int64_t amount;
  } cases[] = {
      {"lines",
       false,
       false,
       std::nullopt,
       {RefundTypeEnum::item, RefundTypeEnum::amount},
       RefundTypeEnum::item,
       3,
       0},
      {"amount only",
       false,
       false,
       RefundTypeEnum::amount,
       {RefundTypeEnum::amount},
       RefundTypeEnum::amount,
       3,
       0},
      {"gift-card sale",
       false,
       true,
       RefundTypeEnum::amount,
       {RefundTypeEnum::item},
       RefundTypeEnum::item,
       3,
       0},
      {"full", true, false, std::nullopt, {RefundTypeEnum::amount}, RefundTypeEnum::amount, 0, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefundRig rig;
    PosOrder order = refundableOrder("o1");
    // The type on the order decides which line query is made, so it must be set before the order
    // is held.
    if (c.giftCardSale) order.orderItemType = OrderItemTypeEnum::gift_card;
    rig.hold(order);
    // Lines worth nothing are not offered.
    rig.interactor->lines = {.items = {lineToRefund("i1", RefundItemEnum::order_item, 400),
                                       lineToRefund("i1", RefundItemEnum::order_item, 400),
                                       lineToRefund("i2", RefundItemEnum::order_item, 0),
                                       lineToRefund("tip", RefundItemEnum::tip, 100)},
                             .type = c.offered};
    twoPayments(rig);
    rig.init(qs("user-manager"), c.full);
    // A single empty answer means that the set-up finished once and without an error.
    ASSERT_EQ(rig.starts, (std::vector<std::optional<QString>>{std::nullopt}));
    const auto& s = rig.state();
    EXPECT_EQ(s.refundTypes, c.types);
    EXPECT_EQ(s.refundType, c.type);
    // Of the four lines the server sends, the one worth 0 is left out, which gives 3. A full
    // refund asks for no lines at all and has 0.
    ASSERT_EQ(s.refundItems.size(), c.lines);
    EXPECT_EQ(s.refundAmount, c.amount);
    // The limit comes from the server's remaining amount, here 800, and is the same whether or not
    // the refund is full.
    EXPECT_EQ(s.maxRefundAmount, 800);
    EXPECT_EQ(s.approvedById, qs("user-manager"));
    ASSERT_EQ(s.refundTransactions.size(), 2u);
    EXPECT_EQ(s.refundTransactions[1].amount, 300);
    EXPECT_EQ(rig.interactor->giftCardItems.calls.size(), c.giftCardSale ? 1u : 0u);
    // The ordinary query is skipped both for a full refund, which needs no lines, and for a
    // gift-card sale, which uses its own query.
    EXPECT_EQ(rig.interactor->items.calls.size(), c.full || c.giftCardSale ? 0u : 1u);
    std::set<QString> uuids;
    for (const RefundLine& line : s.refundItems) {
      // The server sends both units of a line under the id "i1", so each refund line gets a random
      // UUID of its own to tell them apart.
      EXPECT_EQ(QUuid(line.uuid()).version(), QUuid::Random) << line.uuid().toStdString();
      uuids.insert(line.uuid());
    }
    EXPECT_EQ(uuids.size(), c.lines) << "two units of one line stay apart";
  }
}

// Each case starts from data that would be accepted and spoils one thing, so the error can come
// only from that.
TEST(PosOrderRefund, SetUpRefusesWhatNoRefundCanBeBuiltOn) {
  struct Case {
    const char* name;
    std::function<void(RefundRig&)> arrange;
  } cases[] = {
      {"no order",
       [](RefundRig& rig) {
         // Sent directly because hold() needs an order with an id.
         rig.bloc->add(AddOrderDetailEvent{PosOrder{}, {}});
       }},
      {"no line", [](RefundRig& rig) { rig.interactor->lines.items.clear(); }},
      {"no payment", [](RefundRig& rig) { rig.interactor->payments.data.clear(); }},
      {"a payment without id", [](RefundRig& rig) { rig.interactor->payments.data[0].id.reset(); }},
      {"a negative amount", [](RefundRig& rig) { rig.interactor->payments.data[1].amount = -300; }},
      {"no data",
       [](RefundRig& rig) {
         // A success flag alone is not enough: the answer has no data, and the set-up must treat
         // it as a failure.
         rig.interactor->transactions.answer = [](const QString&) {
           return BaseResponse<TransactionRefundRes>{.isSuccess = true};
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefundRig rig;
    rig.hold(refundableOrder("o1"));
    rig.interactor->lines = {.items = {lineToRefund("i1", RefundItemEnum::order_item, 400)}};
    twoPayments(rig);
    // Must run after the good data is in place and before the set-up reads it.
    c.arrange(rig);
    rig.init();
    EXPECT_EQ(rig.starts, (std::vector<std::optional<QString>>{qs("error")}));
    // A failed set-up leaves no payments behind that a later refund could be built on.
    EXPECT_TRUE(rig.state().refundTransactions.empty());
  }
  // A refusal of the lines query reaches the screen as the server's key.
  RefundRig rig;
  rig.hold(refundableOrder("o1"));
  // No payments are arranged for this rig, yet the answer is the key of the lines query and not
  // the general "error".
  rig.interactor->items.answer = [](const QString&) -> BaseResponse<ItemToToRefundRes> {
    throw serverRefusal(R"({"error":"order_is_serving","message":"order_is_serving"})");
  };
  rig.init();
  EXPECT_EQ(rig.starts, (std::vector<std::optional<QString>>{qs("order_is_serving")}));
}

// Follows one rig through selection, a change of type and the cash toggle, so each step relies on
// the state left by the one before.
TEST(PosOrderRefund, EditsFollowTheLineAndCashRules) {
  RefundRig rig;
  rig.hold(refundableOrder("o1"));
  rig.interactor->lines = {.items = {lineToRefund("i1", RefundItemEnum::order_item, 500),
                                     lineToRefund("i2", RefundItemEnum::order_item, 300),
                                     lineToRefund("fee", RefundItemEnum::extra_fee, 50),
                                     lineToRefund("tip", RefundItemEnum::tip, 100)}};
  // The payments add up to 950, the same as the lines: 500 + 300 + 50 + 100. Selecting everything
  // is therefore a refund of all that is left.
  rig.interactor->payments = {
      .data = {paymentToRefund("t1", cash, 500), paymentToRefund("t2", cash, 450)},
      .remainAmount = 950};
  rig.init();
  rig.bloc->add(UpdateAllItemRefundEvent{true});
  EXPECT_TRUE(Ext::isRefundAll(rig.state()));
  EXPECT_EQ(Ext::totalRefundAmount(rig.state()), 950);

  // Selecting a line leaves the fee and the tip; deselecting one takes them off.
  ItemToRefund second = rig.state().refundItems[1].item;
  // The event carries a whole line, so the test edits a copy from the state and sends it back. An
  // item built from scratch would lose the other fields.
  second.isSelect = true;
  rig.bloc->add(UpdateItemRefundEvent{second});
  EXPECT_TRUE(rig.state().refundItems[2].item.isSelect);
  EXPECT_TRUE(rig.state().refundItems[3].item.isSelect);
  second.isSelect = false;
  rig.bloc->add(UpdateItemRefundEvent{second});
  EXPECT_TRUE(rig.state().refundItems[0].item.isSelect);
  EXPECT_FALSE(rig.state().refundItems[1].item.isSelect);
  EXPECT_FALSE(rig.state().refundItems[2].item.isSelect);
  EXPECT_FALSE(rig.state().refundItems[3].item.isSelect);
  // With the second line gone, and the fee and the tip with it, only the first line's 500 remains
  // of the 950.
  EXPECT_EQ(Ext::totalRefundAmount(rig.state()), 500);

  // Type and amount keep each other's data.
  rig.bloc->add(UpdateRefundTypeEvent{RefundTypeEnum::amount});
  // The typed amount is stored apart from the selected lines, and the type decides which of the
  // two makes the total: 250 by amount, 500 again by item.
  rig.bloc->add(UpdateRefundAmountEvent{250});
  EXPECT_EQ(Ext::totalRefundAmount(rig.state()), 250);
  rig.bloc->add(UpdateRefundTypeEvent{RefundTypeEnum::item});
  EXPECT_EQ(Ext::totalRefundAmount(rig.state()), 500);
  EXPECT_EQ(rig.state().refundAmount, 250);

  // Every payment is cash and the server does not force it: the toggle changes nothing.
  EXPECT_FALSE(Ext::canRefundAllCash(rig.state()));
  rig.bloc->add(ToggleRefundCashEvent{true});
  EXPECT_FALSE(rig.state().isRequestAcceptCash);
  // A card among them: the user may ask for cash.
  rig.interactor->payments.data[1].paymentMethod = card;
  // The holder read the payments at the last set-up, so the changed method becomes visible only
  // after another one.
  rig.init();
  rig.bloc->add(ToggleRefundCashEvent{true});
  EXPECT_TRUE(rig.state().isRequestAcceptCash);
}

// Two limits are tested apart: the shares must add up to the refund total, and no share may exceed
// its own payment. The total itself is the selected lines cut to what the order has left.
TEST(PosOrderRefund, TheSpreadOverPaymentsMustMakeTheOneRefundTotal) {
  // Lines of 500 and 400 of three selected with 700 left: the refund total is 700 everywhere.
  for (const Currency currency : {Currency::usd, Currency::vnd}) {
    // 150,000 dong is 15,000,000 cents: the same rules on a hundred thousand times the cents.
    const std::int64_t unit = currency == Currency::vnd ? 30000 : 1;
    SCOPED_TRACE(currency == Currency::vnd ? "VND" : "USD");
    RefundRig rig;
    rig.payment->currency = currency;
    rig.hold(refundableOrder("o1"));
    rig.interactor->lines = {
        .items = {lineToRefund("i1", RefundItemEnum::order_item, double(500 * unit)),
                  lineToRefund("i2", RefundItemEnum::order_item, double(400 * unit)),
                  lineToRefund("i3", RefundItemEnum::order_item, double(100 * unit))}};
    rig.interactor->payments = {.data = {paymentToRefund("t-cash", cash, double(500 * unit)),
                                         paymentToRefund("t-card", card, double(400 * unit))},
                                .remainAmount = double(700 * unit)};
    rig.init();
    rig.select({0, 1});
    // The selected lines make 500 + 400 = 900, but only 700 is left, so the current refund amount
    // is the smaller of the two, 700.
    EXPECT_EQ(Ext::totalRefundAmount(rig.state()), 900 * unit);
    EXPECT_EQ(Ext::currentRefundAmount(rig.state()), 700 * unit);

    // 900 over the payments is more than is left: refused, nothing sent.
    rig.spread("t-cash", 500 * unit);
    rig.spread("t-card", 400 * unit);
    EXPECT_FALSE(Ext::validateTransactions(rig.state()));
    rig.refund();
    EXPECT_EQ(rig.lastError(), qs("error"));
    // One payment above the total alone is refused too.
    rig.spread("t-card", 0);
    rig.spread("t-cash", 700 * unit);
    EXPECT_FALSE(Ext::validateTransactions(rig.state()));
    EXPECT_EQ(rig.interactor->refunds(), 0u);

    // 500 + 200 makes the 700, and both shares are within their payments.
    rig.spread("t-cash", 500 * unit);
    rig.spread("t-card", 200 * unit);
    ASSERT_TRUE(Ext::validateTransactions(rig.state()));
    rig.refund();
    ASSERT_EQ(rig.interactor->byItems.calls.size(), 1u);
    const RefundItemsRequest& sent = rig.interactor->byItems.calls[0];
    // The request carries the capped 700 and not the 900 of the lines.
    EXPECT_EQ(sent.refundItem.totalAmount, double(700 * unit));
    ASSERT_TRUE(sent.orderTransactions);
    ASSERT_EQ(sent.orderTransactions->size(), 2u);
    EXPECT_EQ((*sent.orderTransactions)[1].amount, double(200 * unit));
    EXPECT_EQ(rig.lastError(), QString());
    // One event in all: the refund refused before sending was not tracked.
    ASSERT_EQ(rig.analytics->events.size(), 1u);
    // Analytics gets the amount in whole currency units, cents divided by 100: 700 gives 7.0, and
    // 700 * 30000 = 21,000,000 gives 210000.0.
    EXPECT_EQ(rig.analytics->events[0].parameter(qs("value")),
              AnalyticsValue(currency == Currency::vnd ? 210000.0 : 7.0));
  }
}

// Each block has a rig of its own, so no selection, spread or recorded call carries over to the
// next.
TEST(PosOrderRefund, ThePartsEdgeCases) {
  // A full refund of 500 and 300 with 800 left goes to the payments whole.
  {
    RefundRig rig;
    rig.hold(refundableOrder("o1"));
    twoPayments(rig);
    rig.init(std::nullopt, true);
    EXPECT_EQ(rig.state().refundType, RefundTypeEnum::amount);
    EXPECT_EQ(rig.state().refundAmount, 800);
    // The typed amount of 800 equals what is left, and that equality is what picks the full
    // submission.
    EXPECT_TRUE(Ext::isRefundAll(rig.state()));
    rig.refund();
    ASSERT_EQ(rig.interactor->full.calls.size(), 1u);
    // A full set-up loads no lines, so there is no stock to return.
    EXPECT_TRUE(rig.interactor->full.calls[0].ingredientsRefunds.empty());
    EXPECT_EQ(rig.interactor->full.calls[0].isAcceptCash, false);
  }
  // The same with 700 left takes the item road and is refused there: 800 is above 700.
  {
    RefundRig rig;
    rig.hold(refundableOrder("o1"));
    twoPayments(rig, 700);
    rig.init(std::nullopt, true);
    EXPECT_FALSE(Ext::isRefundAll(rig.state()));
    // The shares add up to the 700 that is left, so the refusal below comes from the check of the
    // amount and not from the spread.
    rig.spread("t-cash", 500);
    rig.spread("t-card", 200);
    rig.refund();
    EXPECT_EQ(rig.lastError(), qs("refund_amount_invalid"));
    EXPECT_EQ(rig.interactor->refunds(), 0u);
  }
  // Only a tip worth no whole cent: nothing to refund.
  {
    RefundRig rig;
    rig.hold(refundableOrder("o1"));
    rig.interactor->lines = {.items = {lineToRefund("i1", RefundItemEnum::order_item, 500),
                                       lineToRefund("tip", RefundItemEnum::tip, 0.4)}};
    rig.interactor->payments = {.data = {paymentToRefund("t1", card, 500)}, .remainAmount = 500};
    rig.init();
    // The tip of 0.4 cent is above zero and is therefore still offered as a line, but it comes to
    // 0 whole cents once selected.
    rig.select({1});
    EXPECT_FALSE(Ext::hasRefundTip(rig.state()));
    rig.refund();
    EXPECT_EQ(rig.lastError(), qs("refund_items_is_required"));
    EXPECT_EQ(rig.interactor->refunds(), 0u);
  }
  // An amount equal to what is left is sent; one cent more is refused. With one valid payment
  // the spread is skipped and the payment takes the smaller of its amount and the total.
  {
    RefundRig rig;
    rig.hold(refundableOrder("o1"));
    // No lines are given. That is accepted here because the server offers a refund by amount,
    // while a set-up by item without lines fails.
    rig.interactor->lines = {.type = RefundTypeEnum::amount};
    rig.interactor->payments = {
        .data = {paymentToRefund("t-void", cash, 0), paymentToRefund("t1", card, 900)},
        .remainAmount = 600};
    rig.init();
    // Of the two payments one is worth 0 and does not count, so the refund has a single payment to
    // go to.
    EXPECT_TRUE(Ext::isSingleTransaction(rig.state()));
    rig.bloc->add(UpdateRefundAmountEvent{601});
    EXPECT_FALSE(Ext::validateItem(rig.state()));
    // This event asks for the item road directly, which shows that the road checks the amount
    // itself.
    rig.bloc->add(RefundItemEvent{qs("x"), rig.callback()});
    EXPECT_EQ(rig.lastError(), qs("refund_amount_invalid"));
    // Zero is refused with the same key as an amount above the limit.
    rig.bloc->add(UpdateRefundAmountEvent{0});
    rig.bloc->add(RefundItemEvent{qs("x"), rig.callback()});
    EXPECT_EQ(rig.lastError(), qs("refund_amount_invalid"));
    EXPECT_EQ(rig.interactor->refunds(), 0u);

    rig.bloc->add(UpdateRefundAmountEvent{400});
    rig.refund();
    ASSERT_EQ(rig.interactor->byItems.calls.size(), 1u);
    const auto& models = *rig.interactor->byItems.calls[0].orderTransactions;
    // The payment worth 0 is left out of the request. The other one takes 400, the smaller of its
    // 900 and the total of 400.
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].id, qs("t1"));
    EXPECT_EQ(models[0].amount, 400.0);

    // 600 is exactly what the order has left, so even a typed amount becomes a full refund.
    rig.bloc->add(UpdateRefundAmountEvent{600});
    EXPECT_TRUE(Ext::isRefundAll(rig.state()));
    rig.refund();
    EXPECT_EQ(rig.interactor->full.calls.size(), 1u) << "what is left, in full";
  }
  // The server forces cash: any spread holds and the cash roads are taken.
  {
    RefundRig rig;
    rig.hold(refundableOrder("o1"));
    rig.interactor->lines = {.items = {lineToRefund("i1", RefundItemEnum::order_item, 500),
                                       lineToRefund("i2", RefundItemEnum::order_item, 300)}};
    twoPayments(rig);
    // Set after twoPayments(), which would otherwise overwrite it.
    rig.interactor->payments.isAcceptCash = true;
    rig.init();
    rig.select({0});
    // Only 300 is spread for a total of 500. That would fail in any other mode, but the spread has
    // no say when the refund is paid in cash.
    rig.spread("t-card", 300);
    EXPECT_TRUE(Ext::validateTransactions(rig.state()));
    // Switching off the user's own wish does not undo the server's demand: the request below still
    // asks for cash.
    rig.bloc->add(ToggleRefundCashEvent{false});
    EXPECT_FALSE(rig.state().isRequestAcceptCash);
    rig.refund();
    ASSERT_EQ(rig.interactor->byCash.calls.size(), 1u);
    EXPECT_TRUE(rig.interactor->byCash.calls[0].isAcceptCash);
    // The cash request names no payments, since the money does not go back to them.
    EXPECT_FALSE(rig.interactor->byCash.calls[0].orderTransactions);
    // Both lines make 800 of 800, so the full submission is used, now with the cash flag set.
    rig.select({0, 1});
    rig.refund();
    ASSERT_EQ(rig.interactor->full.calls.size(), 1u);
    EXPECT_EQ(rig.interactor->full.calls[0].isAcceptCash, true);
    EXPECT_EQ(rig.interactor->byItems.calls.size(), 0u);
  }
}

// The amount of a payment includes its tip, so the selected tip line moves both limits of that
// payment: without it the tip is held back from the maximum, with it the tip becomes the minimum.
TEST(PosOrderRefund, TipsBindTheirPaymentsFloorsAndCaps) {
  RefundRig rig;
  rig.hold(refundableOrder("o1"));
  rig.interactor->lines = {.items = {lineToRefund("i1", RefundItemEnum::order_item, 800),
                                     lineToRefund("i2", RefundItemEnum::order_item, 200),
                                     lineToRefund("tip", RefundItemEnum::tip, 150)}};
  // The first payment of 650 holds the whole tip of 150, so 500 of it belongs to the items. Both
  // payments together make the 1150 of the lines.
  rig.interactor->payments = {
      .data = {paymentToRefund("t1", card, 650, 150), paymentToRefund("t2", cash, 500)},
      .remainAmount = 1150};
  rig.init();
  // Without the tip line a payment takes at most its amount without the tip.
  rig.select({0});
  // 600 + 200 makes the 800 of the selected line, so the sum is right and only the limit of the
  // first payment is broken.
  rig.spread("t1", 600);
  rig.spread("t2", 200);
  EXPECT_FALSE(Ext::validateTransactions(rig.state())) << "600 is above 650 - 150";
  rig.spread("t1", 500);
  rig.spread("t2", 300);
  EXPECT_TRUE(Ext::validateTransactions(rig.state()));
  // With it, the tipped payment must take at least its tip.
  rig.select({1, 2});
  // The selection is now 200 + 150 = 350. The shares reach that sum, but the first payment gives
  // back none of the tip it took.
  rig.spread("t1", 0);
  rig.spread("t2", 350);
  EXPECT_FALSE(Ext::validateTransactions(rig.state())) << "t1 below its tip";
  rig.spread("t1", 150);
  rig.spread("t2", 200);
  EXPECT_TRUE(Ext::validateTransactions(rig.state()));
  rig.refund();
  ASSERT_EQ(rig.interactor->byItems.calls.size(), 1u);
  const ListRefundItem& list = rig.interactor->byItems.calls[0].refundItem;
  // The tip travels as its own field, so the list of order items holds just the one selected line.
  EXPECT_EQ(list.tipAmount, 150.0);
  EXPECT_EQ(list.orderItems.size(), 1u) << "a tip gives no line";
}

// Works on a state built by hand, without a rig or events, because the returns are computed by a
// static function from the state alone.
TEST(PosOrderRefund, StockReturnsMergeTheUnitsOfALine) {
  PosOrderDetailState s;
  s.refundType = RefundTypeEnum::item;
  // Builds one unit of a bundle that is selected and marked for return, so only the tracked flag
  // and the groups differ between the cases.
  auto unit = [](const char* id, std::vector<OrderLinkedProductGroup> groups, bool tracked = true) {
    ItemToRefund item = lineToRefund(id, RefundItemEnum::order_item, 400);
    item.productType = ProductType::bundle;
    item.isInventoryTracking = tracked;
    item.isRefundIngredient = true;
    item.isSelect = true;
    item.linkedProductGroups = std::move(groups);
    return RefundLine{item, 400};
  };
  const auto bun = [](std::int64_t n) { return linkedProduct("bun", n); };
  const auto patty = [](std::int64_t n) { return linkedProduct("patty", n); };
  // Two units of "combo" stand apart with another line between them, so the merge has to go by id
  // and not by neighbouring position.
  s.refundItems = {
      unit("combo", {linkedGroup("g1", {bun(1), patty(0)}), linkedGroup("g2", {patty(1)})}),
      unit("single", {linkedGroup("g1", {bun(1), patty(0)})}),
      unit("combo", {linkedGroup("g1", {bun(2), patty(0)}), linkedGroup("g3", {bun(5)})}),
      unit("untracked", {linkedGroup("g1", {bun(1)})}, false),
  };
  const auto returns = PosOrderDetailBloc::ingredientsRefunds(s);
  ASSERT_EQ(returns.size(), 2u) << "one per tracked line, in order of first appearance";
  EXPECT_EQ(returns[0].orderItemId, qs("combo"));
  // Counts the merged units of the line, not the products inside them.
  EXPECT_EQ(returns[0].qty, 2);
  // Quantities added per product, products and groups without any dropped, groups only the
  // second unit has ignored.
  EXPECT_EQ(returns[0].linkedProductGroups,
            (std::vector<OrderLinkedProductGroup>{linkedGroup("g1", {bun(1 + 2)}),
                                                  linkedGroup("g2", {patty(1)})}));
  EXPECT_EQ(returns[1].qty, 1);
  // The patty with quantity 0 is still there: empty products are dropped only when several units
  // are merged.
  EXPECT_EQ(returns[1].linkedProductGroups, s.refundItems[1].item.linkedProductGroups)
      << "one unit keeps its groups unchanged";

  // The lines are still selected, but a refund by amount is not tied to lines and returns no
  // stock.
  s.refundType = RefundTypeEnum::amount;
  EXPECT_TRUE(PosOrderDetailBloc::ingredientsRefunds(s).empty());
}

// Sends one refund on each of the three roads from the same rig and compares the whole text. Each
// refund starts with a new set-up, which resets the approval and loads the lines again.
TEST(PosOrderRefund, BodiesByteForByte) {
  RefundRig rig;
  rig.hold(refundableOrder("o1", 1650));
  ItemToRefund combo = lineToRefund("combo", RefundItemEnum::order_item, 1000, "Combo");
  combo.productType = ProductType::bundle;
  combo.isInventoryTracking = true;
  // The three products differ on purpose: one comes back, one has quantity 0 and one is not
  // tracked. The full body keeps all three, the item body just the first.
  combo.linkedProductGroups = {linkedGroup(
      "g1",
      {linkedProduct("bun", 1), linkedProduct("patty", 0), linkedProduct("sauce", 1, false)})};
  rig.interactor->lines = {.items = {combo, lineToRefund("fee", RefundItemEnum::extra_fee, 300),
                                     lineToRefund("tip", RefundItemEnum::tip, 250)}};
  // The payments make 1650, but only 1550 is left, which equals the lines: 1000 + 300 + 250.
  rig.interactor->payments = {
      .data = {paymentToRefund("t1", cash, 1000), paymentToRefund("t2", card, 650, 250)},
      .remainAmount = 1550};
  rig.init(qs("user-manager"));
  rig.select({0, 1, 2});
  // Copied after the selection, so the line stays selected when it is sent back with the return
  // flag set.
  ItemToRefund returned = rig.state().refundItems[0].item;
  returned.isRefundIngredient = true;
  rig.bloc->add(UpdateItemRefundEvent{returned});
  // 1550 of 1550: the full road, with the stock return of the combo.
  rig.refund("Returned Goods");
  ASSERT_EQ(rig.interactor->full.calls.size(), 1u);
  // The combo is a single unit, so its group goes out unchanged, with the product of quantity 0
  // and the untracked one included.
  EXPECT_EQ(bodyOf(rig.interactor->full.calls[0].toJson()),
            R"({"orderId":"o1","reason":"Returned Goods","approvedById":"user-manager",)"
            R"("refundType":"item","ingredientsRefunds":[{"orderItemId":"combo","qty":1,)"
            R"("productType":"bundle","linkedProductGroups":[)" +
                bodyOf(combo.linkedProductGroups[0].toJson()) + R"(]}],"isAcceptCash":false})");

  // The combo and the fee over both payments: the bundle sends only its returned stock.
  rig.init(qs("user-manager"));
  rig.select({0, 1});
  returned = rig.state().refundItems[0].item;
  returned.isRefundIngredient = true;
  rig.bloc->add(UpdateItemRefundEvent{returned});
  // 1000 + 300 covers the combo and the fee. The second payment's share stays within 650 - 250 =
  // 400, its limit without the tip.
  rig.spread("t1", 1000);
  rig.spread("t2", 300);
  rig.refund("Other reason");
  ASSERT_EQ(rig.interactor->byItems.calls.size(), 1u);
  // For a refund by item "amount" stays 0.0 and the sum stands in "totalAmount". The fee has a
  // list of its own and does not appear among the order items.
  EXPECT_EQ(bodyOf(rig.interactor->byItems.calls[0].toJson()),
            R"({"orderId":"o1","approvedById":"user-manager","reason":"Other reason",)"
            R"("refundType":"item","amount":0.0,"refundItem":{"orderItems":[{"id":"combo",)"
            R"("amount":1000.0,"isRefundIngredient":true,"productType":"bundle",)"
            R"("linkedProductGroups":[)" +
                bodyOf(linkedGroup("g1", {linkedProduct("bun", 1)}).toJson()) +
                R"(]}],"extraFees":[{"id":"fee","amount":300.0,"isRefundIngredient":false,)"
                R"("productType":null,"linkedProductGroups":[]}],"tipAmount":0.0,)"
                R"("totalAmount":1300.0},"orderTransactions":[{"id":"t1","amount":1000.0,)"
                R"("isRefundIngredient":false,"productType":null,"linkedProductGroups":null},)"
                R"({"id":"t2","amount":300.0,"isRefundIngredient":false,"productType":null,)"
                R"("linkedProductGroups":null}],"isAcceptCash":false})");

  // An amount in cash, without approval.
  rig.init();
  rig.bloc->add(UpdateRefundTypeEvent{RefundTypeEnum::amount});
  rig.bloc->add(UpdateRefundAmountEvent{725});
  // Takes effect because one of the payments is a card; with cash payments alone the toggle would
  // change nothing.
  rig.bloc->add(ToggleRefundCashEvent{true});
  rig.refund("Canceled Order");
  ASSERT_EQ(rig.interactor->byCash.calls.size(), 1u);
  // By amount the typed 725 appears both as "amount" and as "totalAmount". The tip is null here,
  // where a refund by item without a tip sends 0.0.
  EXPECT_EQ(bodyOf(rig.interactor->byCash.calls[0].toJson()),
            R"({"orderId":"o1","approvedById":null,"reason":"Canceled Order",)"
            R"("refundType":"amount","amount":725.0,"refundItem":{"orderItems":[],)"
            R"("extraFees":[],"tipAmount":null,"totalAmount":725.0},)"
            R"("orderTransactions":null,"isAcceptCash":true})");
}

// The holder reads the payments again when a refund is submitted and compares them with those of
// the set-up. On a difference it takes over the new figures, cuts the user's entries where they no
// longer fit, and sends nothing.
TEST(PosOrderRefund, AStaleOrderIsRefusedWithTheChoicesKept) {
  RefundRig rig;
  rig.hold(refundableOrder("o1"));
  rig.interactor->lines = {.items = {lineToRefund("i1", RefundItemEnum::order_item, 500),
                                     lineToRefund("i2", RefundItemEnum::order_item, 300)}};
  twoPayments(rig);
  rig.init();
  rig.select({0});
  // 300 + 200 matches the selected line of 500, so this refund would pass if the payments had not
  // changed.
  rig.spread("t-cash", 300);
  rig.spread("t-card", 200);
  // Typed while the refund is by item, so it does not affect this refund's total and only shows
  // what happens to a stored amount.
  rig.bloc->add(UpdateRefundAmountEvent{650});
  // Another station refunded 250 of the card meanwhile.
  rig.interactor->payments = {
      .data = {paymentToRefund("t-cash", cash, 500), paymentToRefund("t-card", card, 50)},
      .remainAmount = 550};
  rig.refund();
  EXPECT_EQ(rig.lastError(), qs("amount_has_changed"));
  EXPECT_EQ(rig.interactor->refunds(), 0u);
  const auto& s = rig.state();
  EXPECT_EQ(s.maxRefundAmount, 550);
  // Still below the 500 of the cash payment, so this share is left as the user entered it.
  EXPECT_EQ(s.refundTransactions[0].refundAmount, 300);
  EXPECT_EQ(s.refundTransactions[1].refundAmount, 50) << "cut to what the card has left";
  EXPECT_EQ(s.refundTransactions[1].amount, 50);
  EXPECT_EQ(s.refundAmount, 550) << "the typed amount cut to what is left";
  EXPECT_TRUE(s.refundItems[0].item.isSelect);
  EXPECT_FALSE(s.refundItems[1].item.isSelect);
  // The user mends the spread and the refund goes through.
  rig.spread("t-cash", 450);
  rig.refund();
  EXPECT_EQ(rig.lastError(), QString());
  EXPECT_EQ(rig.interactor->byItems.calls.size(), 1u);
}

// The first half holds a submission open to test a second tap; the second half tests when an
// approval is dropped and when it is kept.
TEST(PosOrderRefund, AnApprovalServesOneRefundAndOneSubmissionRunsAtATime) {
  RefundRig rig;
  rig.hold(refundableOrder("o1"));
  twoPayments(rig);
  rig.init(qs("user-manager"), true);
  CoroGate gate;
  // Stops the first submission after it has started, which leaves the holder busy while the second
  // refund arrives.
  rig.interactor->full.gates = {&gate};
  rig.refund();
  rig.refund();
  EXPECT_EQ(rig.lastError(), qs("error")) << "the second tap is refused at once";
  // The one answer so far belongs to the second tap; the first refund is still waiting at the
  // gate.
  EXPECT_EQ(rig.answers.size(), 1u);
  // Lets the first refund finish, so its success comes second in the list although it was asked
  // for first.
  gate.open();
  ASSERT_EQ(rig.answers.size(), 2u);
  EXPECT_EQ(rig.answers[1].error, std::nullopt);
  ASSERT_TRUE(rig.answers[1].response);
  EXPECT_EQ(rig.answers[1].response->result, true);
  EXPECT_EQ(rig.interactor->full.calls.size(), 1u);
  EXPECT_EQ(rig.interactor->full.calls[0].approvedById, qs("user-manager"));
  EXPECT_EQ(rig.state().approvedById, std::nullopt) << "cleared by the success";

  // A retry without an approval carries none; a failure keeps the approval given.
  rig.init(std::nullopt, true);
  EXPECT_EQ(rig.state().approvedById, std::nullopt);
  // The success above used up the earlier approval, so a new one is given to see whether a failure
  // removes it.
  rig.init(qs("user-owner"), true);
  rig.interactor->full.answer = [](const RefundOrderRequest&) {
    return BaseResponse<RefundRes>{.isSuccess = false};
  };
  rig.refund();
  EXPECT_EQ(rig.lastError(), qs("error"));
  // The approval stays, so the user can try again without asking the approver a second time.
  EXPECT_EQ(rig.state().approvedById, qs("user-owner"));
}

// The failure code in analytics is derived from the kind of failure: transport trouble and a 500
// count as network, a 422 as validation, a 404 or a success without data as rejected, and an
// exception that is not HTTP as unknown.
TEST(PosOrderRefund, OutcomesAreTrackedWithTheirCodes) {
  auto http = [](HttpErrorKind kind) {
    return [kind](const RefundOrderRequest&) -> BaseResponse<RefundRes> {
      throw HttpError(kind, qs("x"), HttpRequest{});
    };
  };
  auto status = [](int code) {
    return [code](const RefundOrderRequest&) -> BaseResponse<RefundRes> {
      // The body is the same for each status, so the different failure codes can come only from
      // the status.
      throw serverRefusal(R"({"error":"refund_amount_invalid","message":"refund_amount_invalid"})",
                          code);
    };
  };
  struct Case {
    const char* name;
    // An empty function leaves the fake's own successful answer in place.
    std::function<BaseResponse<RefundRes>(const RefundOrderRequest&)> answer;
    const char* event;
    // A null pointer marks the row that expects a success, with a value and a currency in place of
    // a failure code.
    const char* failureCode;
  } cases[] = {
      {"success", {}, "refund", nullptr},
      {"no data",
       [](const RefundOrderRequest&) { return BaseResponse<RefundRes>{.isSuccess = true}; },
       "refund_failed", "rejected"},
      {"a time-out", http(HttpErrorKind::connectionTimeout), "refund_failed", "network"},
      {"500", status(500), "refund_failed", "network"},
      {"422", status(422), "refund_failed", "validation"},
      {"404", status(404), "refund_failed", "rejected"},
      {"not HTTP",
       [](const RefundOrderRequest&) -> BaseResponse<RefundRes> {
         throw std::runtime_error("broken");
       },
       "refund_failed", "unknown"},
  };
  for (const Case& c : cases) {
    for (const Currency currency : {Currency::usd, Currency::vnd}) {
      SCOPED_TRACE(std::string(c.name) + (currency == Currency::vnd ? " VND" : " USD"));
      RefundRig rig;
      rig.payment->currency = currency;
      rig.hold(refundableOrder("o1"));
      twoPayments(rig);
      rig.init(std::nullopt, true);
      if (c.answer) rig.interactor->full.answer = c.answer;
      rig.refund();
      ASSERT_EQ(rig.answers.size(), 1u);
      // The rig is new in each round, so the single event belongs to this refund.
      ASSERT_EQ(rig.analytics->events.size(), 1u);
      const AnalyticsEvent& event = rig.analytics->events[0];
      EXPECT_EQ(event.name(), qs(c.event));
      EXPECT_EQ(event.parameter(qs("refund_type")), AnalyticsValue(qs("full")));
      if (!c.failureCode) {
        // 800 cents give 8.0 in both currencies, because the amounts are not scaled by currency in
        // this test.
        EXPECT_EQ(event.parameter(qs("value")), AnalyticsValue(8.0));
        EXPECT_EQ(event.parameter(qs("currency")),
                  AnalyticsValue(qs(currency == Currency::vnd ? "VND" : "USD")));
        EXPECT_EQ(rig.lastError(), QString());
      } else {
        EXPECT_EQ(event.parameter(qs("failure_code")), AnalyticsValue(qs(c.failureCode)));
        // Whatever the cause, the screen gets an error and no response.
        EXPECT_FALSE(rig.answers[0].response);
        EXPECT_TRUE(rig.answers[0].error);
      }
    }
  }
  // The kind follows the refund at that moment.
  RefundRig rig;
  rig.hold(refundableOrder("o1"));
  rig.interactor->lines = {.items = {lineToRefund("i1", RefundItemEnum::order_item, 500),
                                     lineToRefund("i2", RefundItemEnum::order_item, 300)}};
  twoPayments(rig);
  rig.init();
  rig.select({0});
  // The spread has to match the selected line, as the order has two payments that count.
  rig.spread("t-cash", 500);
  rig.refund();
  // No new set-up is needed: the fake's payments do not shrink after a refund, so the second
  // submission does not look stale.
  rig.bloc->add(UpdateRefundTypeEvent{RefundTypeEnum::amount});
  rig.bloc->add(UpdateRefundAmountEvent{100});
  rig.spread("t-cash", 100);
  rig.refund();
  ASSERT_EQ(rig.analytics->events.size(), 2u);
  // The first event was recorded at its own submission, so the later change of type does not alter
  // it.
  EXPECT_EQ(rig.analytics->events[0].parameter(qs("refund_type")), AnalyticsValue(qs("item")));
  EXPECT_EQ(rig.analytics->events[0].parameter(qs("value")), AnalyticsValue(5.0));
  EXPECT_EQ(rig.analytics->events[1].parameter(qs("refund_type")), AnalyticsValue(qs("amount")));
}

}  // namespace
}  // namespace zelmora
