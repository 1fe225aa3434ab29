/*
 * Runs much the same JSON through Order and PosOrder, called the history in places, and checks
 * where the two agree and where they part. Small helpers build the input: order() and posOrder()
 * decode a text, transactions() and lines() expand colon-separated specs into JSON lists, and
 * sessionOf() makes the session that a permission check takes as its argument. Unpaid, received
 * and refunded amounts are all worked out from the transactions and their statuses. Permissions
 * then combine the session with the order's status, payments and lines.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "app/common/utils/phone/phone_number_format.h"
#include "app/data/models/order.h"
#include "app/data/models/pos_order.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;
using test::ScopedLanguage;

// Parse and decode errors leave as exceptions, which decodeFailure turns into text and which fail
// a test that does not expect them.
Order order(const std::string& json) {
  return Order::fromJson(parseJson(json));
}
PosOrder posOrder(const std::string& json) {
  return PosOrder::fromJson(parseJson(json));
}

TEST(OrderCodecTest, FullFixtureRoundTripsByteForByte) {
  const std::string text = test::fixtureText("order.json");
  const Order o = order(text);
  EXPECT_EQ(o.status, OrderStatusEnum::processing);
  EXPECT_EQ(o.pax, 4);
  ASSERT_EQ(o.orderItems.size(), 1u);
  const OrderItem& item = o.orderItems[0];
  EXPECT_EQ(item.productType, ProductType::billable);
  // The chain of dereferences needs the fixture to hold metaData and a log on its first line; only
  // the number of lines is checked beforehand.
  EXPECT_EQ(item.metaData->log->setting.size(), 1u);
  EXPECT_EQ(item.linkedProductGroups->at(0).linkedProducts[0].metaData->taxAmount, 200.0);
  EXPECT_EQ(item.discounts[0].discountType, DiscountType::kiosk);
  EXPECT_EQ(o.orderTransactions[0].paymentMethodName, qs("Momo QR"));
  EXPECT_EQ(o.externalData->pcName, qs("PC-07"));
  EXPECT_EQ(o.coupon->couponCode, qs("WELCOME10"));
  // Absent values are written too, so the fixture must list every key that Order writes, in the
  // written order. A new key in toJson needs the same key at the same place in order.json.
  EXPECT_EQ(dumpJson(o.toJson()), text);
  EXPECT_EQ(Order::fromJson(o.toJson()), o);

  const std::string posText = test::fixtureText("pos_order.json");
  const PosOrder p = posOrder(posText);
  EXPECT_FALSE(p.canRefundTotal);
  EXPECT_EQ(p.paymentMethod, PaymentMethodTypeEnum::credit);
  EXPECT_EQ(dumpJson(p.toJson()), posText);
  EXPECT_EQ(PosOrder::fromJson(p.toJson()), p);
}

TEST(OrderCodecTest, AbsentKeysTakeTheirDefaults) {
  // This status text is not a known one, so it reads as none, in contrast to ConfirmOrderRes,
  // which throws on an unknown status.
  const Order o = order(R"({"status":"served"})");
  EXPECT_EQ(o.pax, 1);
  EXPECT_EQ(o.grandTotal, 0.0);
  EXPECT_EQ(o.numberOfPrinted, 0);
  EXPECT_FALSE(o.isNeedCompleteItem);
  EXPECT_FALSE(o.status.has_value());
  EXPECT_TRUE(o.orderItems.empty() && o.orderTransactions.empty() && o.extraFeeIds.empty() &&
              o.discountIds.empty() && o.giftCardGroups.empty());
  const Json written = o.toJson();
  // Only the status came in, yet all 42 keys go out. The count has to change together with the set
  // of written keys.
  EXPECT_EQ(written.size(), 42u);
  EXPECT_TRUE(written["id"].is_null());
  EXPECT_EQ(dumpJson(written["grandTotal"]), "0.0");
  EXPECT_EQ(dumpJson(written["pax"]), "1");

  const PosOrder p = posOrder("{}");
  EXPECT_EQ(p.pax, 1);
  EXPECT_EQ(p.numberOfPrinted, 0);
  // An absent refund flag allows the refund; only an explicit false in the JSON takes it away.
  EXPECT_TRUE(p.canRefundPartial);
  EXPECT_TRUE(p.canRefundTotal);
  EXPECT_TRUE(p.orderItems.empty() && p.orderTransactions.empty() && p.giftCardGroups.empty());
  EXPECT_EQ(p.toJson().size(), 37u);
  // A custom method's text is not one of the plain wire strings here.
  EXPECT_FALSE(posOrder(R"({"paymentMethod":"custom-Momo"})").paymentMethod.has_value());
}

TEST(OrderCodecTest, WrongTypesFailTheWholeDecode) {
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {R"({"id":5})", "type at id"},
      {R"({"grandTotal":"100"})", "type at grandTotal"},
      {R"({"pax":"2"})", "type at pax"},
      {R"({"orderItems":{}})", "type at orderItems"},
      {R"({"orderItems":[1]})", "type at orderItems[0]"},
      {R"({"extraFeeIds":["a",2]})", "type at extraFeeIds[1]"},
      {R"({"discountIds":[null]})", "type at discountIds[0]"},
      {R"({"createdAt":"14/12/2026"})", "format at createdAt"},
      {R"({"orderTransactions":[{"amount":"1"}]})", "type at orderTransactions[0].amount"},
      {R"({"externalData":"pc"})", "type at externalData"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeFailure([&] { order(c.json); }), c.failure) << c.json;
    // PosOrder gives no error for bad extraFeeIds or discountIds. Those rows are picked out by the
    // letters "Ids" anywhere in their JSON, so a new case containing them is expected to pass the
    // history as well.
    EXPECT_EQ(decodeFailure([&] { posOrder(c.json); }),
              std::string(c.json).find("Ids") != std::string::npos ? "no error" : c.failure)
        << "history: " << c.json;
  }
}

// Transactions written as "status:amount:tip" with - for absent numbers.
std::string transactions(std::initializer_list<const char*> specs) {
  Json list = Json::array();
  for (const char* spec : specs) {
    // A spec needs all three parts, as they are indexed without a length check. "succeeded:-:5"
    // splits into a status, no amount and a tip of 5.
    const QStringList parts = QString::fromLatin1(spec).split(QLatin1Char(':'));
    Json t = {{"status", parts[0].toStdString()}};
    // A dash leaves the key out, so the decoder sees an absent amount and not a zero.
    if (parts[1] != QLatin1String("-")) t["amount"] = parts[1].toDouble();
    if (parts[2] != QLatin1String("-")) t["tip"] = parts[2].toDouble();
    list.push_back(t);
  }
  return dumpJson(list);
}

TEST(OrderAmountsTest, UnpaidNeverBelowZeroAndTipsDoNotPay) {
  // Only succeeded transactions pay, each by its amount less its tip: 60 with a tip of 10 pays 50,
  // so another 50 settles an order of 100. With 70 and a tip of 10 plus 50 the payments reach 110,
  // and the unpaid amount stops at 0 instead of going to -10.
  const struct {
    double grandTotal;
    std::initializer_list<const char*> tx;
    double orderUnpaid;
    double historyUnpaid;
    // Tells whether a succeeded payment above zero exists, not whether the order is settled: the
    // third row is paid with 50 still open. Failed, draft and zero payments do not make it true.
    bool paid;
  } cases[] = {
      {100, {"succeeded:60:10", "succeeded:50:0"}, 0, 0, true},
      {100, {"succeeded:70:10", "succeeded:50:0"}, 0, 0, true},
      {100, {"succeeded:60:10"}, 50, 50, true},
      {100, {"succeeded:120:10"}, 0, 0, true},
      {100, {"failed:60:0", "draft:40:0", "succeeded:0:0"}, 100, 100, false},
      // A tip without an amount raises what the order still asks; the history skips it.
      {100, {"succeeded:-:5"}, 105, 100, false},
      {0, {}, 0, 0, false},
  };
  for (const auto& c : cases) {
    // std::to_string writes 100 as 100.000000, which parses back to the same number.
    const std::string json = R"({"grandTotal":)" + std::to_string(c.grandTotal) +
                             R"(,"orderTransactions":)" + transactions(c.tx) + "}";
    const Order o = order(json);
    const PosOrder p = posOrder(json);
    EXPECT_DOUBLE_EQ(o.unpaidAmount(), c.orderUnpaid) << json;
    EXPECT_DOUBLE_EQ(p.unpaidAmount(), c.historyUnpaid) << json;
    EXPECT_EQ(p.isPaid(), c.paid) << json;
  }
}

TEST(OrderAmountsTest, ReceivedByMethodAndTips) {
  const Order o = order(R"({"grandTotal":500,"orderTransactions":[
      {"status":"succeeded","paymentMethod":"cash","amount":100,"tip":10},
      {"status":"succeeded","paymentMethod":"credit","amount":50},
      {"status":"succeeded","paymentMethod":"cash","amount":30},
      {"status":"refunded","paymentMethod":"cash","amount":999},
      {"status":"succeeded","paymentMethod":"traditional_terminal","amount":20,"tip":5},
      {"status":"succeeded","paymentMethod":"gift_card","amount":0},
      {"status":"succeeded","amount":70}]})");
  // Cash adds up to 100 + 30 = 130 with its tip left in; the refunded 999 is ignored. The zero
  // gift-card payment and the payment without a method get no entry.
  const AmountsByMethod<PaymentMethodTypeEnum> expected = {
      {PaymentMethodTypeEnum::cash, 130},
      {PaymentMethodTypeEnum::credit, 50},
      {PaymentMethodTypeEnum::traditional_terminal, 20}};
  EXPECT_EQ(o.succeededTransactions(), expected);
  EXPECT_DOUBLE_EQ(o.cashReceived(), 130);
  // Terminal payments count as credit here: 50 + 20 = 70, although the map above keeps the two
  // methods apart.
  EXPECT_DOUBLE_EQ(o.creditReceived(), 70);
  EXPECT_DOUBLE_EQ(o.tipAmount(), 15);
}

TEST(PosOrderAmountsTest, CashAndChangeOnlyWhenCompleted) {
  const char* tx = R"("orderTransactions":[
      {"status":"succeeded","paymentMethod":"cash","amount":40,"proceeds":50},
      {"status":"succeeded","paymentMethod":"cash","amount":30},
      {"status":"failed","paymentMethod":"cash","amount":30,"proceeds":100},
      {"status":"succeeded","paymentMethod":"credit","amount":30,"proceeds":100}])";
  // The first number is the cash handed over: 50 in proceeds, plus 30 where the amount stands in
  // for missing proceeds, makes 80. The second is the change, 50 - 40 = 10. The failed cash
  // payment and the credit payment add nothing, even though both have proceeds.
  EXPECT_EQ(posOrder(std::string(R"({"status":"completed",)") + tx + "}").cashPayment(),
            std::make_pair(80.0, 10.0));
  // The same transactions give no cash and no change until the order is completed.
  EXPECT_EQ(posOrder(std::string(R"({"status":"processing",)") + tx + "}").cashPayment(),
            std::make_pair(0.0, 0.0));
}

TEST(PosOrderAmountsTest, Refunds) {
  const struct {
    const char* json;
    // A refund counts by its amount less its tip, so 20 with a tip of 5 gives 15 and leaves 85 of
    // 100. An order whose own status is refunded counts its full total, 75 in the first row, even
    // without a refund transaction.
    double totalRefund;
    // Cut off at zero: refunding 150 on a total of 100 leaves 0, not -50.
    double minusRefunds;
    // Handing back only a tip is not a refund in this sense: 10 less a tip of 10 is 0, so the
    // fourth row expects false.
    bool hasRefunded;
    // With tipAmount 5 and a refund of 20 that includes its tip, 100 + 5 - 20 = 85; without
    // tipAmount the same refund gives 80.
    double withTipMinusRefunds;  // the tip counted, and the refunded tips taken off
  } cases[] = {
      {R"({"status":"refunded","grandTotal":75})", 75, 0, true, 0},
      {R"({"status":"processing","grandTotal":100,"orderTransactions":[{"status":"refunded","amount":20,"tip":5}]})",
       15, 85, true, 80},
      {R"({"status":"processing","grandTotal":100,"tipAmount":5,"orderTransactions":[{"status":"refunded","amount":20,"tip":5}]})",
       15, 85, true, 85},
      {R"({"status":"completed","grandTotal":100,"tipAmount":10,"orderTransactions":[{"status":"succeeded","amount":110,"tip":10},{"status":"refunded","amount":10,"tip":10}]})",
       0, 100, false, 100},
      {R"({"status":"refunded","grandTotal":100,"orderTransactions":[{"status":"succeeded","amount":100}]})",
       100, 0, true, 0},
      {R"({"status":"completed","grandTotal":100,"orderTransactions":[{"status":"refunded","amount":150}]})",
       150, 0, true, 0},
      {R"({"status":"completed","grandTotal":100,"tipAmount":15,"orderTransactions":[{"status":"succeeded","amount":115,"tip":15}]})",
       0, 100, false, 115},
  };
  for (const auto& c : cases) {
    const PosOrder p = posOrder(c.json);
    EXPECT_DOUBLE_EQ(p.totalRefundAmount(), c.totalRefund) << c.json;
    EXPECT_DOUBLE_EQ(p.grandTotalMinusRefunds(), c.minusRefunds) << c.json;
    EXPECT_DOUBLE_EQ(p.totalWithTipMinusRefunds(), c.withTipMinusRefunds) << c.json;
    EXPECT_EQ(p.hasRefunded(), c.hasRefunded) << c.json;
  }
}

TEST(PosOrderAmountsTest, AmountsByConfiguredMethodAndSelections) {
  const PosOrder p = posOrder(R"({"status":"completed","orderTransactions":[
      {"status":"succeeded","paymentMethod":"custom-Momo","amount":40,"tip":4},
      {"status":"succeeded","paymentMethod":"cash","amount":10},
      {"status":"succeeded","paymentMethod":"custom-Momo","amount":5},
      {"status":"succeeded","paymentMethod":"custom-Zalo","amount":0},
      {"status":"refunded","paymentMethod":"cash","amount":7},
      {"status":"adjusted","paymentMethod":"cash","amount":1},
      {"status":"draft","paymentMethod":"cash","amount":1}]})");
  // Custom methods are told apart by name, so the two Momo payments merge into 40 + 5 = 45, with
  // the tip of 4 left in the amount. The Zalo payment is zero and gets no entry.
  const auto paid = p.paidTransactionsMap();
  ASSERT_EQ(paid.size(), 2u);
  EXPECT_EQ(paid[0].first.name, qs("Momo"));
  EXPECT_DOUBLE_EQ(paid[0].second, 45);
  EXPECT_EQ(paid[1].first.type, PaymentMethodTypeEnum::cash);
  EXPECT_DOUBLE_EQ(paid[1].second, 10);
  const auto refunds = p.refundTransactions();
  ASSERT_EQ(refunds.size(), 1u);
  EXPECT_DOUBLE_EQ(refunds[0].second, 7);
  // The succeeded payment of zero is dropped here too, leaving two Momo payments and one in cash.
  EXPECT_EQ(p.paidTransactions().size(), 3u);
  EXPECT_EQ(p.validTransactions().size(), 6u);
  EXPECT_TRUE(p.hasTransactions());
  EXPECT_TRUE(p.hasTip());
  EXPECT_FALSE(posOrder(R"({"orderTransactions":[{"status":"adjusted"},{"status":"draft"}]})")
                   .hasTransactions());
}

// Lines: "type:qty:refunded:delivered:deleted".
std::string lines(std::initializer_list<const char*> specs) {
  Json list = Json::array();
  for (const char* spec : specs) {
    const QStringList parts = QString::fromLatin1(spec).split(QLatin1Char(':'));
    // QString::toInt gives 0 for a text that is not a number, so a mistyped spec becomes a zero
    // quantity and raises no error.
    Json l = {{"productType", parts[0].toStdString()},
              {"qty", parts[1].toInt()},
              {"qtyRefunded", parts[2].toInt()},
              {"deliveryQty", parts[3].toInt()}};
    // Only "x" marks the line as deleted; any other text in the fifth part leaves deletedAt out.
    if (parts[4] == QLatin1String("x")) l["deletedAt"] = "2026-12-14T10:00:00.000Z";
    list.push_back(l);
  }
  return dumpJson(list);
}

TEST(OrderLinesTest, KitchenServingAndRemainingLines) {
  const Order o = order(
      R"({"orderItems":)" +
      lines({"simple:3:0:1:-", "billable:1:0:0:-", "simple:2:0:0:x", "simple:2:2:2:-"}) + "}");
  EXPECT_EQ(o.kitchenItems().size(), 2u);
  // Refunded units are not taken off: the undeleted simple lines of 3 and 2 make 5, though the
  // second is fully refunded. The billable and the deleted line are left out.
  EXPECT_EQ(o.kitchenItemCount(), 5);
  // One of the three units on the first line is delivered, so two are still to be served.
  EXPECT_TRUE(o.isServing());
  EXPECT_EQ(o.remainItems().size(), 2u);  // the first and the billable line
  EXPECT_TRUE(o.hasBillableOrGiftCard());
  // The one kitchen line left is fully delivered. The undelivered billable line and the deleted
  // line do not keep the order in serving.
  const Order served = order(R"({"orderItems":)" +
                             lines({"simple:2:0:2:-", "billable:1:0:0:-", "simple:4:0:0:x"}) + "}");
  EXPECT_FALSE(served.isServing());
}

// The person acting in a permission case, cut down to what the checks depend on. An absent userId
// means a signed-in user without an id, which is a different case from an empty id text; the name
// only labels a failing row.
struct Who {
  const char* name;
  bool signedIn;
  std::optional<const char*> userId;
  bool manager;
  std::optional<bool> ownOrdersOnly;  // none: no current shop
};

// Sets only what the Who asks for, so a session may have no user, no current shop or neither. The
// user id and the manager flag have no effect unless signedIn is true.
OrderSession sessionOf(const Who& who) {
  OrderSession s;
  if (who.signedIn) {
    UserInfo user;
    if (who.userId) user.id = qs(*who.userId);
    user.role = who.manager ? UserRole::manager : UserRole::unknown;
    s.user = user;
  }
  if (who.ownOrdersOnly) {
    Shop shop;
    shop.setting.getOrderByEmployee = *who.ownOrdersOnly;
    s.currentShop = shop;
  }
  return s;
}

// With the shop's rule on, an employee may act only on orders they created; a manager, a
// switched-off rule or a missing current shop lifts that limit. Two absent ids or two empty ones
// are not a match, otherwise a user without an id could act on orders without a creator.
TEST(OrderPermissionTest, OwnOrdersRuleAndEmptyIdsNeverMatch) {
  const struct {
    Who who;
    // Holds raw JSON with its own quotes, so that a row can pass null as well as a text.
    const char* createdBy;  // JSON value
    bool expected;
  } cases[] = {
      {{"manager", true, "m1", true, true}, R"("e1")", true},
      {{"rule off", true, "e2", false, false}, R"("e1")", true},
      {{"no current shop", true, "e2", false, std::nullopt}, R"("e1")", true},
      {{"creator", true, "e1", false, true}, R"("e1")", true},
      {{"other employee", true, "e2", false, true}, R"("e1")", false},
      {{"no user, no creator", false, std::nullopt, false, true}, "null", false},
      {{"user without id, no creator", true, std::nullopt, false, true}, "null", false},
      {{"empty id, empty creator", true, "", false, true}, R"("")", false},
      {{"empty id, no creator", true, "", false, true}, "null", false},
  };
  for (const auto& c : cases) {
    const std::string json = std::string(R"({"status":"confirm","createdBy":)") + c.createdBy + "}";
    const OrderSession session = sessionOf(c.who);
    EXPECT_EQ(order(json).canAction(session), c.expected) << c.who.name;
    EXPECT_EQ(posOrder(json).canAction(session), c.expected) << c.who.name;
  }
}

TEST(OrderPermissionTest, ActionsByStatusPaymentAndLines) {
  // An empty session has no current shop, so the own-orders rule does not apply and the results
  // depend on the order alone.
  const OrderSession anyone;
  // Once processing, an order with a simple line cannot be cancelled, while one with only billable
  // and gift-card lines can. A payment of 10 on a total of 100 ends editing, cancelling and
  // splitting but leaves paying open. An unknown status leaves nothing but printing.
  const struct {
    const char* json;
    // Splitting needs more than one unit: one line of 2 can be split and one line of 1 cannot.
    // This column is checked against PosOrder only.
    bool canEdit, canPay, canCancel, canSplit, canPrint;
  } cases[] = {
      {R"({"status":"confirm","grandTotal":100,"orderItems":[{"productType":"simple","qty":2}]})",
       true, true, true, true, true},
      {R"({"status":"processing","grandTotal":100,"orderItems":[{"productType":"simple","qty":1}]})",
       true, true, false, false, true},
      {R"({"status":"processing","grandTotal":100,"orderItems":[{"productType":"billable","qty":1},{"productType":"gift_card","qty":1}]})",
       true, true, true, true, true},
      {R"({"status":"processing","grandTotal":100,"orderTransactions":[{"status":"succeeded","amount":10}],"orderItems":[{"productType":"billable","qty":3}]})",
       false, true, false, false, true},
      {R"({"status":"completed","grandTotal":100,"orderItems":[{"productType":"billable","qty":3}]})",
       false, false, true, false, true},
      {R"({"status":"processing","orderItemType":"gift_card","grandTotal":100})", false, true, true,
       false, false},
      {R"({"status":"completed","orderItemType":"gift_card","grandTotal":100})", false, false, true,
       false, true},
      {R"({"status":"served","grandTotal":100,"orderItems":[{"productType":"simple","qty":2}]})",
       false, false, false, false, true},
  };
  for (const auto& c : cases) {
    const Order o = order(c.json);
    EXPECT_EQ(o.canEdit(anyone), c.canEdit) << c.json;
    EXPECT_EQ(o.canPay(anyone), c.canPay) << c.json;
    EXPECT_EQ(o.canCancel(anyone), c.canCancel) << c.json;
    EXPECT_EQ(o.canPrint(), c.canPrint) << c.json;
    const PosOrder p = posOrder(c.json);
    EXPECT_EQ(p.canEdit(anyone), c.canEdit) << c.json;
    EXPECT_EQ(p.canPay(anyone), c.canPay) << c.json;
    // The history never cancels a gift-card sale.
    EXPECT_EQ(p.canCancel(anyone), c.canCancel && p.orderItemType != OrderItemTypeEnum::gift_card)
        << c.json;
    EXPECT_EQ(p.canSplit(anyone), c.canSplit) << c.json;
    EXPECT_EQ(p.canPrint(), c.canPrint) << c.json;
    EXPECT_FALSE(o.canRecall() || p.canRecall() || p.canRecallPayment());
  }
  // Two lines of one unit each split too.
  EXPECT_TRUE(
      posOrder(R"({"status":"confirm","orderItems":[{"qty":1},{"qty":1}]})").canSplit(anyone));
}

TEST(PosOrderPermissionTest, RefundAndChangeOwner) {
  // The own-orders rule is off in all three sessions, so it cannot explain a refusal; changing the
  // owner is stricter and asks for a manager or the creator.
  const OrderSession manager = sessionOf({"manager", true, "m1", true, false});
  const OrderSession creator = sessionOf({"creator", true, "e1", false, false});
  const OrderSession other = sessionOf({"other", true, "e2", false, false});
  const PosOrder open = posOrder(R"({"status":"confirm","grandTotal":10,"createdBy":"e1"})");
  EXPECT_TRUE(open.canChangeOwner(manager));
  EXPECT_TRUE(open.canChangeOwner(creator));
  EXPECT_FALSE(open.canChangeOwner(other));  // although the shop's own-orders rule is off
  EXPECT_FALSE(posOrder(R"({"status":"confirm","grandTotal":10})")
                   .canChangeOwner(sessionOf({"no id", true, std::nullopt, false, false})));

  // Refunding is not tied to who created the order, so another employee may do it. A false
  // canRefundTotal or payment by deduct rules it out.
  EXPECT_TRUE(open.canRefund(other));
  EXPECT_FALSE(posOrder(R"({"canRefundTotal":false})").canRefund(other));
  EXPECT_FALSE(posOrder(R"({"paymentMethod":"deduct"})").canRefund(other));
}

TEST(OrderTextTest, TitlesLabelsAndDisplayTexts) {
  {
    const ScopedLanguage en("en");
    EXPECT_EQ(toPosTitle(OrderStatusEnum::processing), qs("Processing"));
    EXPECT_EQ(toPosTitle(OrderStatusEnum::draft), QString());
    // Labels do not follow the enum names: waiting is shown as "Online", and failed shares the
    // wording of a cancelled order.
    EXPECT_EQ(toName(PosOrderStatusEnum::waiting), qs("Online"));
    EXPECT_EQ(toName(PosOrderStatusEnum::failed), qs("Canceled"));
    EXPECT_EQ(toName(PosOrderTypeEnum::to_go), qs("To go"));
  }
  {
    const ScopedLanguage vi("vi");
    EXPECT_EQ(toPosTitle(OrderStatusEnum::canceled), qs("Huỷ"));
    EXPECT_EQ(toName(PosOrderStatusEnum::serving), qs("Đơn đang xử lý"));
  }
  // The log text is built from the enum's own name and is not one of the translated labels.
  EXPECT_EQ(logText(OrderStatusEnum::completed), qs("OrderStatusEnum.completed"));
  const std::vector<PosOrderStatusEnum> statuses = availableStatus();
  ASSERT_EQ(statuses.size(), 6u);
  EXPECT_EQ(statuses.front(), PosOrderStatusEnum::all);

  // The leading space is trimmed and the null last name adds nothing, not even a separator.
  EXPECT_EQ(posOrder(R"({"employeeFirstName":" Binh","employeeLastName":null})").serverName(),
            qs("Binh"));
  EXPECT_EQ(posOrder(R"({"customerName":"Anna"})").customerInfo(), qs("Anna"));
  // The expected text comes from the formatter itself, so these checks cover how name and phone
  // are joined, not how the number is formatted.
  const QString shown = formatPhoneNumber(qs("+84912345678"));
  EXPECT_EQ(posOrder(R"({"customerPhone":"+84912345678"})").customerInfo(), shown);
  EXPECT_EQ(posOrder(R"({"customerName":"Anna","customerPhone":"+84912345678"})").customerInfo(),
            qs("Anna - ") + shown);
  // A blank name keeps its space but loses the " - " separator, so the result is the space
  // followed directly by the phone number.
  EXPECT_EQ(posOrder(R"({"customerName":" ","customerPhone":"+84912345678"})").customerInfo(),
            qs(" ") + shown);

  EditOrderMetadata edit;
  edit.toGo = true;
  edit.ticketNumber = 5;
  // Unset fields are written as null and not left out, so the key set stays the same whatever was
  // edited.
  EXPECT_EQ(dumpJson(edit.toJson()),
            R"({"toGo":true,"tableId":null,"tableName":null,"ticketNumber":5,"customer":null})");
}

}  // namespace
}  // namespace zelmora
