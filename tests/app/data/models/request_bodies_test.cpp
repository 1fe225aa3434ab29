/*
 * Fixes the exact JSON text that request bodies for orders, payments, refunds, sessions, tables,
 * discounts and customers are sent as. Most tests hand a table of cases to expectBodies, which
 * builds each request, dumps it and compares it with the expected text. The remaining tests cover
 * the steps that shape a body beforehand: turning typed amounts into cents, choosing linked
 * products for stock return, and turning split rows, split orders or a customer into a request.
 * Many requests are filled by position, so the order of their fields matters as much as the order
 * of the JSON keys.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/data/models/requests/customer_requests.h"
#include "app/data/models/requests/discount_requests.h"
#include "app/data/models/requests/order_requests.h"
#include "app/data/models/requests/payment_requests.h"
#include "app/data/models/requests/refund_requests.h"
#include "app/data/models/requests/session_requests.h"
#include "app/data/models/requests/table_requests.h"
#include "app/data/models/split_payment.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"

namespace zelmora {
namespace {

using test::qs;

// One row of a table: a label for failure output, a builder and the expected text.
struct BodyCase {
  const char* name;
  // A function rather than a finished value, so the request is built inside the loop, where the
  // trace already names the case.
  std::function<Json()> body;
  const char* text;  // the exact compact text the server receives
};

// Uses EXPECT, so one differing body does not hide the results of the cases after it.
void expectBodies(const std::vector<BodyCase>& cases) {
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dumpJson(c.body()), c.text);
  }
}

// Sets just the id and the two fields that decide whether stockReturnGroups keeps a linked
// product.
OrderLinkProduct linkProduct(const char* id, bool tracked, std::int64_t toReturn) {
  OrderLinkProduct p;
  p.id = qs(id);
  p.isInventoryTracking = tracked;
  p.qtyRefundIngredient = toReturn;
  return p;
}

// delivered is optional so that a test can leave the delivered quantity unset, which
// SplitOrderRequest has to turn into 0.
OrderItem lineWith(const char* id, std::int64_t qty, std::optional<std::int64_t> delivered) {
  OrderItem item;
  item.id = qs(id);
  item.qty = qty;
  item.deliveryQty = delivered;
  return item;
}

// Number form shows the field's type: counts print as 2, money as 10000.0. Changing a field from
// integer to double, or back, would change the text. Unset optional fields appear as null, while
// plain lists appear as [].
TEST(OrderBodiesTest, OrderBodiesByteForByte) {
  expectBodies({
      {"every optional key of a placed order is written as null",
       [] { return PlaceOrderRequest{}.toJson(); },
       R"({"quoteId":null,"customerId":null,"customerName":null,"customerEmail":null,)"
       R"("customerPhone":null,"isGuest":false,"note":null,"subTotal":0.0,"grandTotal":0.0,)"
       R"("itemCount":0,"itemQuantity":0,"discountAmount":null,"taxAmount":0.0,"tableId":null,)"
       R"("tableName":null,"stateId":null,"cityId":null,"address":null,)"
       R"("paymentMethod":"pay_later","shopId":null,"toGo":null,"orderItems":[],"extraFee":null,)"
       R"("extraFeeIds":[],"pax":1,"discountIds":[],"ticketNumber":null,"orderItemType":null,)"
       R"("coupon":null})"},
      {"a gift-card sale and its line",
       [] {
         OrderItemRequest line;
         line.productId = qs("gc-1");
         line.productName = qs("Gift 50");
         line.qty = 2;
         line.price = 5000;
         PlaceOrderRequest r;
         r.customerId = qs("c1");
         r.subTotal = 10000;
         r.grandTotal = 10000;
         r.itemCount = 1;
         r.itemQuantity = 2;
         r.shopId = qs("s1");
         r.orderItems = {line};
         // The gift-card kind is stated once on the order; the line itself keeps productType null.
         r.orderItemType = OrderItemTypeEnum::gift_card;
         return r.toJson();
       },
       R"({"quoteId":null,"customerId":"c1","customerName":null,"customerEmail":null,)"
       R"("customerPhone":null,"isGuest":false,"note":null,"subTotal":10000.0,)"
       R"("grandTotal":10000.0,"itemCount":1,"itemQuantity":2,"discountAmount":null,)"
       R"("taxAmount":0.0,"tableId":null,"tableName":null,"stateId":null,"cityId":null,)"
       R"("address":null,"paymentMethod":"pay_later","shopId":"s1","toGo":null,"orderItems":[)"
       R"({"id":null,"productId":"gc-1","productName":"Gift 50","productSizeId":null,)"
       R"("productSizeName":null,"qty":2,"price":5000.0,"discountAmount":null,"note":null,)"
       R"("linkedProductGroups":null,"optionTypes":null,"discountIds":[],"metaData":null,)"
       R"("productType":null,"seat":null}],"extraFee":null,"extraFeeIds":[],"pax":1,)"
       R"("discountIds":[],"ticketNumber":null,"orderItemType":"gift_card","coupon":null})"},
      {"a product line with a topping group and a chosen option",
       [] {
         // Unset option types differ by level: this linked product writes [], whereas an order
         // line without them writes null, as in the gift-card case above.
         LinkedProductRequest topping;
         topping.id = qs("lp1");
         topping.name = qs("Pearl");
         topping.productId = qs("p1");
         topping.linkedProductId = qs("p9");
         topping.price = 500;
         // A fraction shows that prices are written as they are, not rounded to whole units on the
         // way out.
         topping.extraPrice = 250.5;
         topping.qty = 2;
         OrderItemRequest line;
         line.productId = qs("p1");
         line.productName = qs("Milk tea");
         line.productSizeId = qs("L");
         line.productSizeName = qs("Large");
         line.qty = 1;
         line.price = 45000;
         // Groups and option types are filled as id, name and then children, so the nesting of the
         // braces follows the nesting of the JSON.
         line.linkedProductGroups = {{qs("g1"), qs("Toppings"), {topping}}};
         line.optionTypes = {{qs("ot1"), qs("Sugar"), {{qs("o2"), qs("50%")}}}};
         line.discountIds = {qs("d1")};
         line.productType = ProductType::configurable;
         line.seat = qs("3");
         return line.toJson();
       },
       R"({"id":null,"productId":"p1","productName":"Milk tea","productSizeId":"L",)"
       R"("productSizeName":"Large","qty":1,"price":45000.0,"discountAmount":null,"note":null,)"
       R"("linkedProductGroups":[{"id":"g1","name":"Toppings","linkedProducts":[{"id":"lp1",)"
       R"("name":"Pearl","productId":"p1","productSizeId":null,"linkedProductId":"p9",)"
       R"("linkedProductSizeId":null,"price":500.0,"extraPrice":250.5,"qty":2,)"
       R"("discountId":null,"metaData":null,"optionTypes":[]}]}],"optionTypes":[{"id":"ot1",)"
       R"("name":"Sugar","options":[{"id":"o2","name":"50%"}]}],"discountIds":["d1"],)"
       R"("metaData":null,"productType":"configurable","seat":"3"})"},
      {"an edit deletes part of a line",
       [] {
         VoidOrderRequest r;
         r.orderId = qs("o1");
         // Filled by position: id, qty, reason, qtyRefundIngredient, product type, groups. The two
         // quantities are both whole numbers, so swapping 2 and 1 would still compile and only the
         // expected text would show it.
         r.deleteOrderItems = {{qs("i1"), 2, qs("Other"), 1, ProductType::simple, {}}};
         r.approvedById = qs("m1");
         // A set false is written as false; PlaceOrderRequest shows null for a toGo that was not
         // set.
         r.toGo = false;
         r.ticketNumber = 12;
         return r.toJson();
       },
       R"({"orderId":"o1","deleteOrderItems":[{"id":"i1","qty":2,"reason":"Other",)"
       R"("qtyRefundIngredient":1,"productType":"simple","linkedProductGroups":[]}],)"
       R"("orderItems":[],"extraFeeIds":[],"discountIds":[],"approvedById":"m1","coupon":null,)"
       R"("toGo":false,"tableId":null,"tableName":null,"ticketNumber":12,"customerId":null,)"
       R"("customerName":null,"customerPhone":null,"customerEmail":null})"},
      {"cancel",
       [] {
         // The missing reason keeps its key with a null value, so the body has the same three keys
         // either way.
         return CancelOrderRequest{qs("o1"), std::nullopt, qs("m1")}.toJson();
       },
       R"({"orderId":"o1","reason":null,"approvedById":"m1"})"},
      {"unique ticket from the cart",
       [] {
         // A cart has no order yet, so orderId is null, but the key is still sent.
         return CheckUniqueTicketRequest{42, qs("s1"), std::nullopt}.toJson();
       },
       R"({"ticketNumber":42,"shopId":"s1","orderId":null})"},
      {"extra fees",
       [] {
         return UpdateExtraFeesRequest{qs("o1"), {qs("f1"), qs("f2")}}.toJson();
       },
       R"({"orderId":"o1","extraFeeIds":["f1","f2"]})"},
      {"transfer",
       [] {
         // Both ids are plain strings filled by position, order first and employee second; the
         // compiler would not notice an exchange.
         return TransferOrderRequest{qs("o1"), qs("e2")}.toJson();
       },
       R"({"orderId":"o1","employeeId":"e2"})"},
  });
}

// A linked product is kept when it is tracked and has a quantity to return. Here "a" (tracked, 1)
// and "e" (tracked, 3) stay, "b" (untracked, 2) and "c" (tracked, 0) go, and "d" fails on both
// counts.
TEST(OrderBodiesTest, OnlyBundleLinesReturnTheirTrackedLinkedProducts) {
  const std::vector<OrderLinkedProductGroup> groups = {
      {qs("g1"), qs("Main"), {linkProduct("a", true, 1), linkProduct("b", false, 2)}},
      {qs("g2"), qs("Side"), {linkProduct("c", true, 0), linkProduct("d", false, 0)}},
      {qs("g3"), qs("Drink"), {linkProduct("e", true, 3)}},
  };
  const auto kept = stockReturnGroups(ProductType::bundle, groups);
  // Stops the test before kept[0] and kept[1] are read from a vector that may be shorter.
  ASSERT_EQ(kept.size(), 2u);  // the side group is left empty and dropped
  EXPECT_EQ(kept[0].id, qs("g1"));
  ASSERT_EQ(kept[0].linkedProducts.size(), 1u);
  EXPECT_EQ(kept[0].linkedProducts[0].id, qs("a"));
  EXPECT_EQ(kept[1].id, qs("g3"));
  // The optionals are spelled out because the elements of a braced list in a range-for must share
  // one type. An unset product type is treated like a non-bundle one.
  for (const auto type :
       {std::optional<ProductType>(ProductType::simple),
        std::optional<ProductType>(ProductType::configurable), std::optional<ProductType>()})
    EXPECT_TRUE(stockReturnGroups(type, groups).empty());
}

TEST(PaymentBodiesTest, PaymentBodiesByteForByte) {
  expectBodies({
      {"no tip is null, not 0; a card payment sends no proceeds",
       [] {
         PaymentRequest r;
         r.orderId = qs("o1");
         // paymentMethod holds text, not the enum, because a custom method has its name joined on;
         // other types need no name.
         r.paymentMethod = paymentMethodText(PaymentMethodTypeEnum::credit, std::nullopt);
         r.tip = PaymentRequest::tipCents(0);
         // The 20 passed in is dropped, since proceeds are kept for cash and not for credit.
         r.proceeds = PaymentRequest::proceedsCents(PaymentMethodTypeEnum::credit, 20);
         r.terminalId = qs("SN-1");
         return r.toJson();
       },
       R"({"orderId":"o1","paymentMethod":"credit","tip":null,"proceeds":null,)"
       R"("giftCardAmount":null,"giftCardGroups":null,"customerName":null,"customerPhone":null,)"
       R"("customerId":null,"guestEmail":null,"paymentProvider":null,"terminalId":"SN-1",)"
       R"("coupon":null})"},
      {"cash with a tip, gift cards added, a custom method named with spaces",
       [] {
         PaymentRequest r;
         r.orderId = qs("o2");
         // The name is joined as typed: the inner and the trailing space both survive, so the text
         // is "custom-My Voucher " with the space at its end.
         r.paymentMethod = paymentMethodText(PaymentMethodTypeEnum::custom, qs("My Voucher "));
         // 1.005 has no exact double and is stored slightly below that value, so it becomes 100
         // cents and not 101.
         r.tip = PaymentRequest::tipCents(1.005);
         r.proceeds = PaymentRequest::proceedsCents(PaymentMethodTypeEnum::cash, 20.5);
         // Each group is given as balance first, then code id. copyWith takes the groups and the
         // total as separate arguments and leaves method, tip and proceeds as they were.
         return r.copyWith(std::vector<GiftCardGroup>{{2500, qs("gc1")}}, 2500).toJson();
       },
       R"({"orderId":"o2","paymentMethod":"custom-My Voucher ","tip":100.0,"proceeds":2050.0,)"
       R"("giftCardAmount":2500.0,"giftCardGroups":[{"balance":2500.0,"giftCardCodeId":"gc1"}],)"
       R"("customerName":null,"customerPhone":null,"customerId":null,"guestEmail":null,)"
       R"("paymentProvider":null,"terminalId":null,"coupon":null})"},
      {"cancel a waiting payment",
       [] {
         // An empty QString is written as "", not null, so a set but empty id can be told apart
         // from an absent one.
         return CancelPaymentRequest{qs("o1"), QString()}.toJson();
       },
       R"({"orderId":"o1","orderTransactionId":""})"},
      {"signature",
       [] {
         // The new tip goes out as given. There is no multiplication by 100 as in tipCents, so the
         // caller must convert beforehand; the same holds for AdjustTipRequest below.
         return SignTransactionRequest{qs("iVBORw0K"), 150}.toJson();
       },
       R"({"file":"iVBORw0K","newTip":150.0})"},
      {"adjust tip",
       [] {
         return AdjustTipRequest{qs("t1"), 275, std::nullopt}.toJson();
       },
       R"({"orderTransactionId":"t1","newTip":275.0,"approvedById":null})"},
      {"recall",
       [] {
         return RecallPaymentRequest{qs("o1"), qs("m1")}.toJson();
       },
       R"({"orderId":"o1","approvedById":"m1"})"},
  });
}

// Covers both converters: a tip that comes to no cents is left out, while cash proceeds of zero
// are still sent.
TEST(PaymentBodiesTest, TypedAmountsBecomeCentsOnlyAboveZero) {
  // Rounding goes by the stored double. 0.004 comes to no cents and gives no tip; 0.005 is stored
  // slightly above that value and gives 1. 2.675 is stored slightly below, so it gives 267.
  // Multiplying by 100 first and then rounding would break this row, because that product comes
  // out as exactly 267.5 and rounds to 268.
  const struct {
    double typed;
    std::optional<double> tip;
  } cases[] = {{0, std::nullopt}, {-1, std::nullopt}, {0.004, std::nullopt},
               {0.005, 1},        {2.675, 267},       {10, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(PaymentRequest::tipCents(c.typed), c.tip);
  }
  // Zero cash is a real amount, so it gives 0.0, unlike a zero tip, which gives no value.
  EXPECT_EQ(PaymentRequest::proceedsCents(PaymentMethodTypeEnum::cash, 0), 0.0);
  // Together with the credit case in PaymentBodiesByteForByte, these show that non-cash methods
  // yield no proceeds whatever amount is passed.
  for (const auto method : {PaymentMethodTypeEnum::gift_card, PaymentMethodTypeEnum::deduct,
                            PaymentMethodTypeEnum::custom})
    EXPECT_EQ(PaymentRequest::proceedsCents(method, 20), std::nullopt);
}

TEST(PaymentBodiesTest, SplitRowBecomesItsBody) {
  PaymentMethodModel cash;
  cash.type = PaymentMethodTypeEnum::cash;
  // The two amounts in a row use different units: amount is sent unchanged as 4500.0, while
  // cashAdvance is multiplied by 100, so 50.5 becomes 5050.0.
  SplitPayment row = SplitPayment::create().copyWith({.amount = 4500, .cashAdvance = 50.5});
  // The second copy adds the method and must keep the amount and cash advance set just before.
  row = row.copyWith({.paymentMethod = cash});
  EXPECT_EQ(dumpJson(SplitPaymentRequest::forRow(qs("o1"), row, qs("SN-1")).toJson()),
            R"({"orderId":"o1","paymentMethod":"cash","price":4500.0,"paymentProvider":null,)"
            R"("proceeds":5050.0,"terminalId":"SN-1"})");

  // For an online method the type and the provider are sent apart: paymentMethod stays "credit",
  // and the whole provider goes into paymentProvider.
  PaymentMethodModel online;
  online.type = PaymentMethodTypeEnum::credit;
  online.provider = PaymentProvider{};
  online.provider->method = qs("momo");
  const SplitPaymentRequest card = SplitPaymentRequest::forRow(
      std::nullopt, SplitPayment::create().copyWith({.amount = 100, .paymentMethod = online}),
      std::nullopt);
  EXPECT_EQ(card.paymentMethod, qs("credit"));
  EXPECT_EQ(card.paymentProvider, online.provider);
  // A split row without a cash advance sends proceeds of 0.0 even for credit, where PaymentRequest
  // would send null. The two bodies must not share that rule.
  EXPECT_EQ(card.proceeds, 0.0);
  // A row without a method sends none.
  EXPECT_EQ(
      SplitPaymentRequest::forRow(qs("o1"), SplitPayment::create(), std::nullopt).paymentMethod,
      std::nullopt);
}

TEST(RefundBodiesTest, RefundBodiesByteForByte) {
  expectBodies({
      {"whole order, one line returned three times",
       [] {
         IngredientRefundRequest entry{qs("i1"), 1, ProductType::simple, std::nullopt};
         // Each copy replaces the quantity and does not add to it, so 1, then 2, then 3 ends at 3
         // and not at 6. The empty first argument leaves the rest of the entry as it was.
         entry = entry.copyWith(std::nullopt, 2).copyWith(std::nullopt, 3);
         RefundOrderRequest r{
             qs("o1"), qs("Returned Goods"), std::nullopt, RefundTypeEnum::item, {entry}, false};
         return r.toJson();
       },
       R"({"orderId":"o1","reason":"Returned Goods","approvedById":null,"refundType":"item",)"
       R"("ingredientsRefunds":[{"orderItemId":"i1","qty":3,"productType":"simple",)"
       R"("linkedProductGroups":null}],"isAcceptCash":false})"},
      {"items refunded in cash carry no transactions",
       [] {
         RefundItemsRequest r;
         r.orderId = qs("o1");
         r.reason = qs("Canceled Order");
         r.refundType = RefundTypeEnum::item;
         // The present but empty group list is written as [], while the extra fee's unset one is
         // written as null.
         r.refundItem.orderItems = {
             {qs("i1"), 1200, true, ProductType::bundle, std::vector<OrderLinkedProductGroup>{}}};
         r.refundItem.extraFees = {{qs("f1"), 300, false, std::nullopt, std::nullopt}};
         // Setting the tip to 0 writes 0.0; leaving it unset, as in the next case, writes null.
         r.refundItem.tipAmount = 0;
         // The total is stated by the test, not summed by the body: 1200 for the line, 300 for the
         // fee and 0 for the tip. The separate amount field stays at 0.0 for a refund by item.
         r.refundItem.totalAmount = 1500;
         r.isAcceptCash = true;
         return r.toJson();
       },
       R"({"orderId":"o1","approvedById":null,"reason":"Canceled Order","refundType":"item",)"
       R"("amount":0.0,"refundItem":{"orderItems":[{"id":"i1","amount":1200.0,)"
       R"("isRefundIngredient":true,"productType":"bundle","linkedProductGroups":[]}],)"
       R"("extraFees":[{"id":"f1","amount":300.0,"isRefundIngredient":false,"productType":null,)"
       R"("linkedProductGroups":null}],"tipAmount":0.0,"totalAmount":1500.0},)"
       R"("orderTransactions":null,"isAcceptCash":true})"},
      {"an amount taken from a chosen transaction",
       [] {
         RefundItemsRequest r;
         r.reason = qs("Other");
         r.refundType = RefundTypeEnum::amount;
         r.amount = 700;
         r.refundItem.totalAmount = 700;
         // The transactions are added through copyWith, which keeps the reason, type and amounts.
         // A chosen transaction has the same five keys as a refunded line, so isRefundIngredient
         // and productType appear on it too.
         return r
             .copyWith(
                 std::vector<RefundItemModel>{{qs("t1"), 700, false, std::nullopt, std::nullopt}})
             .toJson();
       },
       R"({"orderId":null,"approvedById":null,"reason":"Other","refundType":"amount",)"
       R"("amount":700.0,"refundItem":{"orderItems":[],"extraFees":[],"tipAmount":null,)"
       R"("totalAmount":700.0},"orderTransactions":[{"id":"t1","amount":700.0,)"
       R"("isRefundIngredient":false,"productType":null,"linkedProductGroups":null}],)"
       R"("isAcceptCash":false})"},
  });
}

// Unset texts are not treated alike here: SelectShopRequest writes "" for a missing shop id, while
// ShiftCheckOutRequest writes null. Each body has to keep its own form.
TEST(SessionBodiesTest, SignInShiftAndBatchBodiesByteForByte) {
  expectBodies({
      {"login",
       [] {
         // Five strings in a row are filled by position, in the same order as the JSON keys;
         // mixing up two of them would still compile.
         return LoginRequest{qs("BR"), qs("0901"), qs("1234"), qs("dev-1"), qs("Till 1")}.toJson();
       },
       R"({"brandCode":"BR","phoneNumber":"0901","password":"1234","deviceUUID":"dev-1",)"
       R"("deviceName":"Till 1"})"},
      {"select shop without values", [] { return SelectShopRequest{}.toJson(); },
       R"({"brandCode":"","phoneNumber":"","password":"","shopId":""})"},
      {"switch account", [] { return SwitchAccountRequest{qs("9999")}.toJson(); },
       R"({"pin":"9999"})"},
      {"verify", [] { return VerifyPasswordRequest{qs("pw")}.toJson(); }, R"({"password":"pw"})"},
      {"check in",
       [] {
         return ShiftCheckInRequest{qs("s1"), 10000}.toJson();
       },
       R"({"shopId":"s1","startingCash":10000.0})"},
      {"check out without a shop", [] { return ShiftCheckOutRequest{}.toJson(); },
       R"({"shopId":null})"},
      {"quick cash count with a reason",
       [] {
         // The explanation is a nested object, and its unset amount is kept there as null.
         return ShiftAddCashCountRequest{qs("s1"), 12345,
                                         CashOverAndShortRequest{qs("Counted twice"), std::nullopt}}
             .toJson();
       },
       R"({"shopId":"s1","cashCount":12345.0,"cashOverAndShort":{"reason":"Counted twice",)"
       R"("amount":null}})"},
      {"withdrawal from the cash-out sheet",
       [] {
         return ShiftAddWithdrawalRequest{qs("s1"), qs("Ice"), 2000, std::nullopt, std::nullopt}
             .toJson();
       },
       R"({"shopId":"s1","reason":"Ice","amount":2000.0,"type":null,"approvedById":null})"},
      {"manager withdrawal",
       [] {
         // The enum value managerWithdrawal is sent in snake case as "manager_withdrawal". The
         // empty shop id is passed on as "" and does not turn into null.
         return ShiftAddWithdrawalRequest{qs(""), qs("Bank"), 50000,
                                          WithdrawalType::managerWithdrawal, qs("m1")}
             .toJson();
       },
       R"({"shopId":"","reason":"Bank","amount":50000.0,"type":"manager_withdrawal",)"
       R"("approvedById":"m1"})"},
      {"batch close",
       [] {
         // provider is not set here, so the text in the body comes from the request's own default,
         // while the unset batchNum becomes null.
         BatchCloseRequest r;
         r.deviceSerialNumber = qs("SN-1");
         // The time is written in UTC with three digits of milliseconds and a final Z, even when
         // the milliseconds are zero.
         r.timeCloseBatch = DateTime::utc(2026, 12, 15, 22, 30);
         // The second employee has no tip value, which is sent as null and stays distinct from a
         // tip of 0.
         r.tipDistributions = {{{qs("e1"), 350}, {qs("e2"), std::nullopt}}};
         return r.toJson();
       },
       R"({"batchNum":null,"deviceSerialNumber":"SN-1","provider":"finix",)"
       R"("timeCloseBatch":"2026-12-15T22:30:00.000Z","tipDistributions":[{"employeeId":"e1",)"
       R"("tip":350.0},{"employeeId":"e2","tip":null}],"approvedById":null})"},
  });
}

// These bodies hold ids of the same string type, filled by position with the source before the
// target. Exchanging them would compile and merge or move in the wrong direction.
TEST(TableBodiesTest, TableBodiesByteForByte) {
  expectBodies({
      {"merge table",
       [] {
         return MergeTableRequest{qs("t1"), qs("t2")}.toJson();
       },
       R"({"oldTableId":"t1","newTableId":"t2"})"},
      {"merge order",
       [] {
         return MergeOrderRequest{qs("o1"), qs("o2")}.toJson();
       },
       R"({"fromOrderId":"o1","toOrderId":"o2"})"},
      {"move order",
       [] {
         return MoveOrderRequest{qs("o1"), qs("t1"), qs("t2")}.toJson();
       },
       R"({"orderId":"o1","oldTableId":"t1","newTableId":"t2"})"},
      {"pax",
       [] {
         return UpdatePaxOrderRequest{qs("o1"), 4}.toJson();
       },
       R"({"orderId":"o1","pax":4})"},
  });
}

// fromGroups skips the first group, which stays on the original order, and then drops later groups
// that have no lines.
TEST(TableBodiesTest, SplitSendsOnlyLaterGroupsWithLines) {
  SplitOrder stays = SplitOrder::create().copyWith({lineWith("i0", 1, 0)});
  SplitOrder empty = SplitOrder::create();
  // Unset values are replaced rather than sent as null: the id becomes "" and both quantities
  // become 0.
  OrderItem bare;  // no id, no quantities
  SplitOrder third = SplitOrder::create().copyWith({lineWith("i1", 2, 1), bare});
  SplitOrder fourth = SplitOrder::create().copyWith({lineWith("i2", 1, std::nullopt)});
  // Of the three groups just the third is sent: the first is skipped even though it holds line i0,
  // and the second is empty.
  EXPECT_EQ(dumpJson(SplitOrderRequest::fromGroups(qs("o1"), {stays, empty, third}).toJson()),
            R"({"orderId":"o1","splitOrders":[{"items":[{"orderItemId":"i1","qty":2,)"
            R"("deliveryQty":1},{"orderItemId":"","qty":0,"deliveryQty":0}]}]})");
  // With an empty group between them, the third and fourth groups move together, so the fourth
  // ends up at index 1. Its unset delivered quantity is sent as 0.
  const SplitOrderRequest two =
      SplitOrderRequest::fromGroups(qs("o1"), {stays, third, empty, fourth});
  ASSERT_EQ(two.splitOrders.size(), 2u);
  EXPECT_EQ(two.splitOrders[1].items, (std::vector<SplitOrderItemRequest>{{qs("i2"), 1, 0}}));
  // A single group means nothing is split off, which gives an empty list and not an error.
  EXPECT_TRUE(SplitOrderRequest::fromGroups(qs("o1"), {stays}).splitOrders.empty());
}

TEST(DiscountBodiesTest, DiscountBodiesByteForByte) {
  expectBodies({
      {"a 10 % manual discount",
       [] {
         // The fixed clock makes the generated name predictable. It counts microseconds and the
         // name uses milliseconds, so 1765800000123456 becomes 1765800000123 and the last three
         // digits are cut off.
         const FixedClock clock(1'765'800'000'123'456);
         return CreateDiscountRequest::manual(true, 10, qs("Regular"), qs("s1"), std::nullopt,
                                              clock)
             .toJson();
       },
       R"({"name":"Manual_Discount_1765800000123","shopId":"s1","value":10.0,)"
       R"("reason":"Regular","discountAction":"fixed_percent","approvedById":null})"},
      {"a manual discount of 5.50",
       [] {
         // 1000 microseconds give the suffix 1. With the percent flag false, the typed 5.5 is
         // turned into 550 cents, whereas the percentage above stays 10.0. The empty reason is
         // sent as "".
         const FixedClock clock(1'000);
         return CreateDiscountRequest::manual(false, 5.5, qs(""), qs(""), qs("m1"), clock).toJson();
       },
       R"({"name":"Manual_Discount_1","shopId":"","value":550.0,"reason":"",)"
       R"("discountAction":"fixed_amount","approvedById":"m1"})"},
      {"update a manual discount",
       [] {
         // manualDiscountValue rounds a fixed amount like tipCents does, so 2.675 again gives 267
         // and not 268.
         return UpdateDiscountRequest{qs("d1"),
                                      manualDiscountValue(DiscountAction::fixed_amount, 2.675),
                                      std::nullopt, DiscountAction::fixed_amount, std::nullopt}
             .toJson();
       },
       R"({"id":"d1","value":267.0,"reason":null,"discountAction":"fixed_amount",)"
       R"("approvedById":null})"},
      {"a new item price with a blank note",
       [] {
         CreateDiscountItemRequest r;
         r.productId = qs("p1");
         r.applyDiscountedId = qs("d0");
         r.shopId = qs("s1");
         // The discount is the old price minus the new one: 45000 - 40000 = 5000, sent as a fixed
         // amount. A note of blanks alone becomes null, unlike the empty reason of a manual
         // discount.
         r.discount = DiscountRequest::forNewPrice(45000, 40000, qs("  "));
         return r.toJson();
       },
       R"({"productId":"p1","productSizeId":null,"applyDiscountedId":"d0","shopId":"s1",)"
       R"("discount":{"value":5000.0,"discountAction":"fixed_amount","reason":null},)"
       R"("approvedById":null})"},
      {"apply discounts from the cart",
       [] {
         ApplyDiscountRequest r;
         r.discountIds = {qs("d1")};
         r.shopId = qs("s1");
         r.customerPhone = qs("0901");
         return r.toJson();
       },
       R"({"orderItems":[],"discountIds":["d1"],"shopId":"s1","coupon":null,)"
       R"("customerPhone":"0901","customerId":null,"orderId":null})"},
      {"handle cart rule with a manual discount without id",
       [] {
         // The empty id keeps its place in the list; it is neither filtered out nor turned into
         // null.
         return HandleDiscountRequest{qs("o1"), {qs("d1"), qs("")}, std::nullopt}.toJson();
       },
       R"({"orderId":"o1","discountIds":["d1",""],"coupon":null})"},
      {"item discount without an approver has five keys",
       [] {
         // Here a missing approver removes the key altogether, while the other bodies in this
         // table write approvedById as null.
         return ApplyItemDiscountQtyRequest{qs("o1"), qs("i1"),    qs("d1"),
                                            2,        qs("Staff"), std::nullopt}
             .toJson();
       },
       R"({"orderId":"o1","orderItemId":"i1","discountId":"d1","discountQty":2,"reason":"Staff"})"},
      {"item discount with an approver puts it last",
       [] {
         return ApplyItemDiscountQtyRequest{qs("o1"), qs("i1"), qs("d1"), 2, qs("Staff"), qs("m1")}
             .toJson();
       },
       R"({"orderId":"o1","orderItemId":"i1","discountId":"d1","discountQty":2,"reason":"Staff",)"
       R"("approvedById":"m1"})"},
      {"item discount taken off sends a null discount id",
       [] {
         // Dropping the key applies to the approver alone: a missing discount id is still written
         // as null, which is how a discount is taken off.
         return ApplyItemDiscountQtyRequest{qs("o1"), qs("i1"), std::nullopt,
                                            1,        qs(""),   std::nullopt}
             .toJson();
       },
       R"({"orderId":"o1","orderItemId":"i1","discountId":null,"discountQty":1,"reason":""})"},
      {"quick-sale product",
       [] {
         return CreateProductRequest{qs("Ice"), 1000}.toJson();
       },
       R"({"name":"Ice","price":1000.0})"},
  });
}

// The input also has fullName and code, which are not part of the update body and must not reach
// it.
TEST(CustomerBodiesTest, ProfileSendsGenderAsItsNumber) {
  Customer c = Customer::fromJson(
      parseJson(R"({"id":"c1","firstName":"Lan","lastName":"Vo","phoneNumber":"0901","gender":1,)"
                R"("dob":"1990-05-02T00:00:00.000Z","email":"lan@example.com","note":"VIP",)"
                R"("attributes":{"size":"M","tags":["a"]},"fullName":"ignored","code":"X"})"));
  // The key order belongs to the request, not to the input: dob and gender follow the phone
  // number, and note comes before email. attributes is passed on with its nested list intact.
  EXPECT_EQ(dumpJson(UpdateCustomerRequest::fromCustomer(c).toJson()),
            R"({"id":"c1","firstName":"Lan","lastName":"Vo","phoneNumber":"0901",)"
            R"("dob":"1990-05-02T00:00:00.000Z","gender":1,"note":"VIP",)"
            R"("email":"lan@example.com","attributes":{"size":"M","tags":["a"]}})");
  // An empty customer shows the one exception among the defaults: id is written as "", while the
  // other fields are null.
  EXPECT_EQ(dumpJson(UpdateCustomerRequest::fromCustomer(Customer{}).toJson()),
            R"({"id":"","firstName":null,"lastName":null,"phoneNumber":null,"dob":null,)"
            R"("gender":null,"note":null,"email":null,"attributes":null})");
}

}  // namespace
}  // namespace zelmora
