// The sample shop's payments: the seeded orders, paying, reading, cancelling and signing a
// transaction, read through the client's own records.

#include <gtest/gtest.h>

#include "app/data/models/order.h"
#include "app/data/models/order_print.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/responses/order_responses.h"
#include "sample_backend/control.h"
#include "tests/sample_backend/sample_shop_fixture.h"
#include "tests/support/png_image.h"
#include "tests/support/qr_reader.h"

namespace zelmora_test {
namespace {

using zelmora::BaseResponse;

// Both payment paths and the cancel path are called with PUT, through put(). kPay takes an order
// as a whole and its body names no price, while kSplit takes one row that names the part of the
// bill it covers.
constexpr const char* kPay = "/api/v1/kiosk/orders/payment";
constexpr const char* kSplit = "/api/v1/kiosk/orders/split-payment";
constexpr const char* kCancel = "/api/v1/kiosk/orders/cancel-processing-payment";

// proceeds is the cash handed over in hundredths of the currency, so 280 means $2.80 and 6000000
// means 60,000 dong. The amount due is not sent; the answers show that the shop works it out from
// the order. tip is a Json so that a test can send either null or a number.
Json cash(const char* orderId, double proceeds, Json tip = nullptr) {
  return {
      {"orderId", orderId},         {"paymentMethod", "cash"}, {"tip", tip},
      {"proceeds", proceeds},       {"giftCardAmount", 0.0},   {"giftCardGroups", Json::array()},
      {"paymentProvider", nullptr}, {"terminalId", nullptr}};
}

// Starts from the cash body so that the same keys are present for any method, then overwrites the
// ones that differ. The 0 passed to cash() does not survive, because proceeds is replaced below.
Json withMethod(const char* orderId, const char* method, Json provider = nullptr,
                Json terminal = nullptr) {
  Json body = cash(orderId, 0);
  body["paymentMethod"] = method;
  // No cash changes hands with these methods, so the key stays in the body with a null value.
  body["proceeds"] = nullptr;
  body["paymentProvider"] = std::move(provider);
  body["terminalId"] = std::move(terminal);
  return body;
}

// These helpers read the shop's state back over its HTTP interface and parse it with the client's
// record types. The tests therefore check what a client would see, not the shop's internals.
class SamplePaymentsTest : public SampleShopTest {
 protected:
  // An answer other than 200 gives nullopt, so callers assert on the result before they look
  // inside it when absence is a possible outcome.
  std::optional<zelmora::Order> order(const QByteArray& token, const std::string& id) {
    const auto read = send("GET", ("/api/v1/kiosk/orders/" + id).c_str(), {}, token);
    if (read.status != 200) return std::nullopt;
    return BaseResponse<zelmora::Order>::fromJson(json(read)).data;
  }
  HttpResponse put(const char* path, const Json& body, const QByteArray& token) {
    return send("PUT", path, body.dump(), token);
  }
  // The transaction id of an accepted payment.
  std::string paid(const Json& body, const QByteArray& token) {
    // The checks here are EXPECT and not ASSERT, because a fatal googletest assertion can only be
    // used in a function returning void. After a failure the method carries on and returns an
    // empty id if there is none to give.
    const auto answer = put(kPay, body, token);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    const auto res = BaseResponse<zelmora::PlaceOrderRes>::fromJson(json(answer));
    EXPECT_TRUE(res.data && res.data->result);
    return res.data ? res.data->orderTransactionId.value_or(QString()).toStdString() : "";
  }
  // The order as receipts print it.
  std::optional<zelmora::OrderPrint> printed(const QByteArray& token, const std::string& id) {
    const auto read = send("GET", ("/api/v1/kiosk/order/print/" + id).c_str(), {}, token);
    if (read.status != 200) return std::nullopt;
    return BaseResponse<zelmora::OrderPrint>::fromJson(json(read)).data;
  }
  // Reads as the shop the token belongs to. A transaction of another shop comes back as nullopt,
  // just as an unknown id would.
  std::optional<zelmora::OrderTransaction> transaction(const QByteArray& token,
                                                       const std::string& id) {
    const auto read = send("GET", ("/api/v1/kiosk/orders-transaction/" + id).c_str(), {}, token);
    if (read.status != 200) return std::nullopt;
    return BaseResponse<zelmora::OrderTransaction>::fromJson(json(read)).data;
  }
};

TEST_F(SamplePaymentsTest, EachShopHasItsSeededOrders) {
  for (const char* shopId : {"shop-hcm", "shop-sf"}) {
    SCOPED_TRACE(shopId);
    const QByteArray token = signIn("0901000001", "111111", shopId);
    // One side is wrapped in std::string so that the text is compared; two plain char pointers
    // would compare addresses.
    const std::string prefix = shopId == std::string("shop-hcm") ? "hcm" : "sf";
    const auto toGo = order(token, prefix + "-order-togo");
    const auto table = order(token, prefix + "-order-table");
    const auto billable = order(token, prefix + "-order-billable");
    const auto giftCard = order(token, prefix + "-order-giftcard");
    ASSERT_TRUE(toGo && table && billable && giftCard);
    EXPECT_EQ(toGo->toGo, true);
    EXPECT_TRUE(table->tableId && !table->tableId->isEmpty());
    EXPECT_TRUE(billable->isNeedCompleteItem);
    EXPECT_EQ(giftCard->orderItemType, zelmora::OrderItemTypeEnum::gift_card);
    // The payment tests need something left to pay on this order, so a seed that was already
    // settled would break them.
    EXPECT_GT(toGo->unpaidAmount(), 0);
  }
}

// The cases run in order against one shop and share its state. "nothing unpaid" is refused because
// the first case has already paid sf-order-togo. The custom voucher can pay sf-order-table because
// the refusals before it left that order unpaid. Moving a row can change the result of the rows
// after it.
TEST_F(SamplePaymentsTest, PaymentsAndRefusals) {
  const QByteArray sf = signIn("0901000001", "111111", "shop-sf");
  const Json finix = {{"method", "finix"}};
  // An error of nullptr marks an accepted payment, and only then is transactionStatus compared.
  // "another shop's order" offers enough cash for the order, so the 404 comes from the shop and
  // not from the amount.
  const struct {
    const char* name;
    Json body;
    int status;
    const char* error;  // none: accepted
    const char* transactionStatus;
  } cases[] = {
      {"cash exact with tip", cash("sf-order-togo", 280, 50.0), 200, nullptr, "succeeded"},
      // The table's 2940 cents: 2800 and the service charge dine-in requires.
      {"cash short", cash("sf-order-table", 2939), 400, "invalid_amount", nullptr},
      {"cash not whole cents", cash("sf-order-table", 2940.5), 400, "invalid_amount", nullptr},
      {"nothing unpaid", cash("sf-order-togo", 500), 400, "order_is_done", nullptr},
      {"not offered", withMethod("sf-order-table", "pay_later"), 400, "invalid_payment_method",
       nullptr},
      {"custom voucher", withMethod("sf-order-table", "custom-Voucher"), 200, nullptr, "succeeded"},
      {"unknown order", cash("sf-order-99", 100), 404, "order_not_found", nullptr},
      {"another shop's order", cash("hcm-order-togo", 5000000), 404, "order_not_found", nullptr},
      {"card on a listed terminal", withMethod("sf-order-billable", "credit", finix, "SIM-0001"),
       200, nullptr, "draft"},
      {"card on no terminal", withMethod("sf-order-giftcard", "credit", finix, "SIM-9"), 400,
       "connect_reader_fail", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = put(kPay, c.body, sf);
    EXPECT_EQ(answer.status, c.status) << answer.body.toStdString();
    if (c.error) {
      EXPECT_EQ(error(answer).error, QString::fromUtf8(c.error));
      continue;
    }
    const auto res = BaseResponse<zelmora::PlaceOrderRes>::fromJson(json(answer));
    // Fatal on purpose: the next line dereferences the transaction id, which would be undefined
    // behaviour on an empty optional.
    ASSERT_TRUE(res.data && res.data->result && res.data->orderTransactionId);
    // The status is read back through a second request, which shows that the transaction was
    // stored and not merely reported in the payment's answer.
    const auto t = transaction(sf, res.data->orderTransactionId->toStdString());
    ASSERT_TRUE(t);
    EXPECT_EQ(zelmora::toJson(*t->status), c.transactionStatus);
  }

  // The settled cash payment: amount due plus tip, its tip and the cash handed over.
  const auto togo = order(sf, "sf-order-togo");
  // One transaction and no more: the later cash payment of 500 on this order was refused and left
  // no record behind.
  ASSERT_TRUE(togo && togo->orderTransactions.size() == 1);
  const auto& settled = togo->orderTransactions[0];
  // The amount includes the tip: 230 for the order and 50 for the tip make 280, which the cash of
  // 280 covers exactly. A tip counted on top of this amount would be counted twice.
  EXPECT_EQ(settled.amount, 280.0);
  EXPECT_EQ(settled.tip, 50.0);
  EXPECT_EQ(settled.proceeds, 280.0);
  EXPECT_EQ(togo->unpaidAmount(), 0);
}

// The dong shop keeps its amounts in hundredths too, so 50,000 dong is 5000000. Cash settles at
// once, while an online method leaves a draft that waits for its payer.
TEST_F(SamplePaymentsTest, DongPaymentsAndOnlineDrafts) {
  const QByteArray hcm = signIn();
  // 50,000 dong due, 60,000 handed over.
  const std::string cashId = paid(cash("hcm-order-togo", 6000000), hcm);
  EXPECT_EQ(transaction(hcm, cashId)->status, zelmora::OrderTransactionStatus::succeeded);
  // What was paid is kept on the order for its receipt: the cash handed over and the change.
  const auto bill = printed(hcm, "hcm-order-togo");
  ASSERT_TRUE(bill);
  EXPECT_EQ(bill->paymentMethod, zelmora::PaymentMethodTypeEnum::cash);
  EXPECT_EQ(bill->totalProceed, 6000000.0);
  // The change is the cash handed over less the amount: 6000000 - 5000000 = 1000000, or 10,000
  // dong.
  EXPECT_EQ(bill->totalChange, 1000000.0);
  // The payment sent a null tip, and the printed order reports it as zero.
  EXPECT_EQ(bill->tipAmount, 0.0);

  // The provider's service field tells the QR payment from the wallet further down; both have the
  // method "gpay" and are sent as "credit". Neither names a terminal.
  const Json qr = {{"method", "gpay"}, {"service", "QRPAY"}, {"provider", "QRPAY"}};
  const std::string draftId = paid(withMethod("hcm-order-table", "credit", qr), hcm);
  const auto draft = transaction(hcm, draftId);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->status, zelmora::OrderTransactionStatus::draft);
  // 67,000 dong and the 5 % service charge dine-in requires.
  EXPECT_EQ(draft->amount, 7035000.0);
  // The wallet is offered too, the stand-alone terminal is not in this shop.
  const Json wallet = {{"method", "gpay"}, {"service", "WALLET"}, {"provider", "MOMO"}};
  EXPECT_EQ(put(kPay, withMethod("hcm-order-billable", "credit", wallet), hcm).status, 200);
  EXPECT_EQ(put(kPay, withMethod("hcm-order-billable", "traditional_terminal"), hcm).status, 400);

  // Another shop sees none of its transactions.
  const QByteArray sf = signIn("0901000001", "111111", "shop-sf");
  // The same id was found with the other shop's token above, so it is the shop of the session that
  // hides it here.
  EXPECT_FALSE(transaction(sf, draftId));
}

TEST_F(SamplePaymentsTest, SplitRows) {
  const QByteArray sf = signIn("0901000001", "111111", "shop-sf");
  // price is the part of the bill this row pays and proceeds is the cash handed over for it, so
  // the two may differ. Both are Json so that a row can send null. There are no tip or gift card
  // keys, unlike in a whole payment.
  const auto row = [](const char* method, Json price, Json proceeds, Json provider = nullptr,
                      Json terminal = nullptr) {
    return Json{{"orderId", "sf-order-table"},     {"paymentMethod", method},
                {"price", std::move(price)},       {"paymentProvider", std::move(provider)},
                {"proceeds", std::move(proceeds)}, {"terminalId", std::move(terminal)}};
  };
  const Json finix = {{"method", "finix"}};
  // 2940 cents due (2800 and the 5 % service charge dine-in requires); the rows run in order,
  // so the third sees 1940 left.
  const struct {
    const char* name;
    Json body;
    const char* error;  // none: accepted
    const char* transactionStatus;
  } cases[] = {
      {"cash", row("cash", 1000.0, 2000.0), nullptr, "succeeded"},
      {"short cash", row("cash", 500.0, 400.0), "invalid_amount", nullptr},
      {"above unpaid", row("cash", 1941.0, 5000.0), "invalid_amount", nullptr},
      {"nothing", row("cash", 0.0, 0.0), "invalid_amount", nullptr},
      {"not whole cents", row("cash", 100.5, 200.0), "invalid_amount", nullptr},
      {"unknown method", row("pay_later", 100.0, nullptr), "invalid_payment_method", nullptr},
      {"online draft", row("credit", 800.0, 0.0, finix, "SIM-0001"), nullptr, "draft"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = put(kSplit, c.body, sf);
    // The refusals in this table are all answered with 400, so it has no status column and the
    // error code tells them apart.
    if (c.error) {
      EXPECT_EQ(answer.status, 400) << answer.body.toStdString();
      EXPECT_EQ(error(answer).error, QString::fromUtf8(c.error));
      continue;
    }
    // Stops the whole test on a failure, since the later rows count on what this one has paid.
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    const auto res = BaseResponse<zelmora::SplitPaymentRes>::fromJson(json(answer));
    ASSERT_TRUE(res.data && res.data->orderTransactionId);
    const auto t = transaction(sf, res.data->orderTransactionId->toStdString());
    ASSERT_TRUE(t);
    EXPECT_EQ(zelmora::toJson(*t->status), c.transactionStatus);
  }
  const auto table = order(sf, "sf-order-table");
  // Two accepted rows, two transactions: the five refused rows in between added nothing to the
  // order.
  ASSERT_TRUE(table && table->orderTransactions.size() == 2);
  // The recorded amount is the row's price and not the 2000 handed over, otherwise the change
  // would count as paid.
  EXPECT_EQ(table->orderTransactions[0].amount, 1000.0);
  EXPECT_EQ(table->orderTransactions[0].proceeds, 2000.0);
  // 2940 less the settled 1000. If the draft of 800 counted as well, this would be 1140.
  EXPECT_EQ(table->unpaidAmount(), 1940);  // the draft is not paid yet
}

TEST_F(SamplePaymentsTest, CancelAndSign) {
  const QByteArray hcm = signIn();
  const Json card = {{"method", "smart_pay"}};
  // One transaction still waiting and one settled, on two different orders, so that cancelling and
  // signing can be tried on both states without one disturbing the other.
  const std::string draftId = paid(withMethod("hcm-order-table", "credit", card, "SIM-0001"), hcm);
  const std::string settledId = paid(cash("hcm-order-togo", 5000000), hcm);

  // The answer's data says whether this call cancelled anything. A draft gives true once;
  // repeating the call, or naming a settled payment, gives 200 with false. An unknown id is an
  // error. "again" must follow "draft", because it relies on the first cancel having taken effect.
  const struct {
    const char* name;
    Json body;
    int status;
    Json answer;
  } cancels[] = {
      {"draft", {{"orderId", "hcm-order-table"}, {"orderTransactionId", draftId}}, 200, true},
      {"again", {{"orderId", "hcm-order-table"}, {"orderTransactionId", draftId}}, 200, false},
      {"settled", {{"orderId", "hcm-order-togo"}, {"orderTransactionId", settledId}}, 200, false},
      {"unknown", {{"orderId", "hcm-order-togo"}, {"orderTransactionId", "tx-99"}}, 404, nullptr},
  };
  for (const auto& c : cancels) {
    SCOPED_TRACE(c.name);
    const auto answer = put(kCancel, c.body, hcm);
    EXPECT_EQ(answer.status, c.status);
    // The data is compared for successful calls only, so the nullptr in the 404 row is never
    // looked at.
    if (c.status == 200) EXPECT_EQ(json(answer)["data"], c.answer);
  }
  EXPECT_EQ(transaction(hcm, draftId)->status, zelmora::OrderTransactionStatus::canceled);
  // A cancel request must not undo money already taken: the cash payment is still settled after
  // its attempt.
  EXPECT_EQ(transaction(hcm, settledId)->status, zelmora::OrderTransactionStatus::succeeded);

  const std::string sign = "/api/v1/kiosk/transactions/sign/" + settledId;
  // The accepted signature comes first and sets the tip to 75000. The refused rows after it name
  // the same transaction with other tips, -1 or 0, so the tip read back below also shows that a
  // refused signature changes nothing. A file must be more than valid Base64: text encoded that
  // way is refused with the same code as an empty one.
  const struct {
    const char* name;
    std::string path;
    Json body;
    int status;
    const char* error;
  } signs[] = {
      {"a PNG", sign, {{"file", pngBase64().toStdString()}, {"newTip", 75000.0}}, 200, nullptr},
      {"a negative tip",
       sign,
       {{"file", pngBase64().toStdString()}, {"newTip", -1.0}},
       400,
       "invalid_amount"},
      {"not Base64", sign, {{"file", "not base64!"}, {"newTip", 0.0}}, 400, "file_empty"},
      {"Base64 of text", sign, {{"file", "aGVsbG8gd29ybGQ="}, {"newTip", 0.0}}, 400, "file_empty"},
      {"empty", sign, {{"file", ""}, {"newTip", 0.0}}, 400, "file_empty"},
      {"unknown transaction",
       "/api/v1/kiosk/transactions/sign/tx-99",
       {{"file", pngBase64().toStdString()}, {"newTip", 0.0}},
       404,
       "transaction_not_found"},
  };
  for (const auto& c : signs) {
    SCOPED_TRACE(c.name);
    const auto answer = put(c.path.c_str(), c.body, hcm);
    EXPECT_EQ(answer.status, c.status);
    if (c.error)
      EXPECT_EQ(error(answer).error, QString::fromUtf8(c.error));
    else
      EXPECT_EQ(json(answer)["data"], true);
  }
  // The signed payment keeps the tip chosen on the sheet, on top of what it was.
  const auto signedOne = transaction(hcm, settledId);
  ASSERT_TRUE(signedOne);
  EXPECT_EQ(signedOne->tip, 75000.0);
  // The new tip is added to the amount: 5000000 + 75000 = 5075000. As with a tip given while
  // paying, the amount and the tip are not to be added up by a reader.
  EXPECT_EQ(signedOne->amount, 5000000.0 + 75000.0);
  // ...and the order shows that tip, and the payment as charged.
  const auto bill = printed(hcm, "hcm-order-togo");
  ASSERT_TRUE(bill);
  EXPECT_EQ(bill->tipAmount, 75000.0);
  // The cash was exactly 5000000, so there was no change. The tip added later raises the amount
  // above that cash, and the change must stay at zero and not turn negative.
  EXPECT_EQ(bill->totalChange, 0.0);
}

TEST_F(SamplePaymentsTest, CompleteTimeOrderStopsTheRunningLinesAndReprices) {
  const QByteArray sf = signIn("0901000001", "111111", "shop-sf");
  // A billable line started 90 minutes ago at 600 an hour beside a plain line of 230.
  const std::string started =
      zelmora::DateTime::fromMillisecondsSinceEpoch(kStart - 90 * 60'000, true).toIso8601String();
  // The running line is sent with a price and total of 0 and its hourly rate in metaData, because
  // its cost is not known until it is stopped. The grandTotal of 230 therefore covers the plain
  // line alone.
  const Json body = {
      {"shopId", "shop-sf"},
      {"toGo", true},
      {"isNeedCompleteItem", true},
      {"orderItems",
       Json::array({{{"productId", "sf-p001"},
                     {"qty", 1},
                     {"price", 0.0},
                     {"total", 0.0},
                     {"productType", "billable"},
                     {"metaData", {{"startTime", started}, {"price", 600.0}}}},
                    {{"productId", "sf-p002"}, {"qty", 1}, {"price", 230.0}, {"total", 230.0}}})},
      {"grandTotal", 230.0}};
  const auto placed = send("POST", "/api/v1/kiosk/orders/place-order", body.dump(), sf);
  ASSERT_EQ(placed.status, 200) << placed.body.toStdString();
  const std::string id = json(placed)["data"]["orderId"].get<std::string>();
  const std::string path = "/api/v1/kiosk/complete-time-order/" + id;

  // Completing the order stops its running line at the current time of the test clock and works
  // out the totals again, so the sums sent when it was placed no longer matter.
  ASSERT_EQ(put(path.c_str(), Json::object(), sf).status, 200);
  const auto done = order(sf, id);
  ASSERT_TRUE(done);
  EXPECT_FALSE(done->isNeedCompleteItem);
  // 90 minutes at $6 and the $1.15 coffee at its catalogue price, with the shop's 8.625 % tax.
  EXPECT_EQ(done->subTotal, std::optional<double>(1015));
  // 90 minutes at 600 an hour is 900, and the coffee adds 115, not the 230 that was sent: 1015 in
  // all. The tax is 1015 × 0.08625 = 87.54, rounded to 88, and 1015 + 88 = 1103. A to-go order
  // carries no service charge here.
  EXPECT_EQ(done->taxAmount, std::optional<double>(88));
  EXPECT_EQ(done->grandTotal, 1103);
  // The stored end time is what fixes the line's length for later pricing, so its presence is
  // checked and not just the totals.
  ASSERT_TRUE(done->orderItems.at(0).metaData && done->orderItems.at(0).metaData->endTime);
  EXPECT_FALSE(done->orderItems.at(0).isBillableProcessing());

  nowMs += 60 * 60'000;  // a stopped line does not run on
  // Signs in again after moving the clock, so that the requests below do not depend on how long
  // the earlier session lasts.
  const QByteArray later = signIn("0901000001", "111111", "shop-sf");
  ASSERT_EQ(put(path.c_str(), Json::object(), later).status, 200);
  // Completing twice is accepted and changes nothing. Had the line been measured against the clock
  // again, it would cover 150 minutes and cost 1500 in place of 900.
  EXPECT_EQ(order(later, id)->grandTotal, 1103);

  const auto seeded = put("/api/v1/kiosk/complete-time-order/sf-order-billable", {}, later);
  EXPECT_EQ(seeded.status, 200);
  EXPECT_FALSE(order(later, "sf-order-billable")->isNeedCompleteItem);
  // $1.00 and the 5 % service charge dine-in requires.
  EXPECT_EQ(order(later, "sf-order-billable")->grandTotal, 105);
  EXPECT_EQ(put("/api/v1/kiosk/complete-time-order/hcm-order-billable", {}, later).status, 404);
}

TEST_F(SamplePaymentsTest, PaymentSettingsOfEachShop) {
  // The names are compared as a list, so their order counts as well. The card method must be
  // second, since the check after the loop picks it by position.
  const struct {
    const char* shopId;
    std::vector<const char*> names;
  } shops[] = {
      {"shop-sf", {"Cash", "Card", "Counter terminal", "Voucher"}},
      {"shop-hcm", {"Tiền mặt", "Thẻ", "VietQR", "Ví MoMo"}},
  };
  for (const auto& s : shops) {
    SCOPED_TRACE(s.shopId);
    const QByteArray token = signIn("0901000001", "111111", s.shopId);
    const auto settings = BaseResponse<zelmora::PaymentSetting>::fromJson(
        json(send("GET", "/api/v1/kiosk/management/payment-settings", {}, token)));
    ASSERT_TRUE(settings.data);
    std::vector<QString> names;
    int onlineTerminals = 0;
    for (const auto& m : settings.data->methods) {
      // A method without a name becomes an empty string, so it shows up as a mismatch in the
      // comparison and is not silently skipped.
      names.push_back(m.name.value_or(QString()));
      if (m.terminalType() == zelmora::PaymentTerminalType::online) ++onlineTerminals;
    }
    std::vector<QString> expected;
    // Some of the names are not plain ASCII, so they are decoded as UTF-8 before they are compared
    // with what the shop sent.
    for (const char* n : s.names) expected.push_back(QString::fromUtf8(n));
    EXPECT_EQ(names, expected);
    EXPECT_EQ(onlineTerminals, 1);  // one integrated card method per shop
  }
  const QByteArray sf = signIn("0901000001", "111111", "shop-sf");
  const auto usd = BaseResponse<zelmora::PaymentSetting>::fromJson(
      json(send("GET", "/api/v1/kiosk/management/payment-settings", {}, sf)));
  // Index 1 is "Card", as the list above has established for this shop. The reference points into
  // usd, which must stay alive while it is used.
  const auto& card = usd.data->methods.at(1);
  EXPECT_TRUE(card.isFinix());
  EXPECT_TRUE(card.isESignature);
  EXPECT_EQ(card.minimumAmount, 2500);
}

// The simulated terminal settles a card payment after its delay, as set per shop, and tells
// the shop's payment topic; a timed-out one waits for the cancel.
TEST_F(SamplePaymentsTest, TheTerminalSettlesCardPaymentsAndPublishesTheOutcome) {
  using Outcome = sample_backend::SampleShop::Options::TerminalOutcome;
  using Status = zelmora::OrderTransactionStatus;
  const struct {
    const char* name;
    Outcome outcome;
    std::optional<Status> settled;  // none: nothing is published
    const char* failure;
  } cases[] = {
      {"approve", Outcome::approve, Status::succeeded, nullptr},
      {"decline", Outcome::decline, Status::failed, "Card declined"},
      {"timeout", Outcome::timeout, std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds the terminal's pending answers with their delays. The shop's schedule callback keeps a
    // reference to this list, so no card payment may be made on that shop once the round has
    // ended; the next round builds a new shop with its own list.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
    sample_backend::SampleShop::Options options;
    // Reads nowMs at each call and not once, so the shop follows the test clock when it is moved.
    options.now = [this] { return nowMs; };
    options.terminalOutcome = c.outcome;
    options.terminalShop = QStringLiteral("shop-hcm");
    options.terminalDelay = std::chrono::milliseconds(1500);
    // Stores the callback instead of waiting for the delay. The test decides when the terminal
    // answers and can look at the transaction before and after, without real time passing.
    options.schedule = [&](std::chrono::milliseconds delay, std::function<void()> settle) {
      scheduled.emplace_back(delay, std::move(settle));
    };
    // A new shop for each outcome brings back the seeded orders; otherwise the table order paid
    // under "approve" could not be paid again under "decline".
    shop = std::make_unique<sample_backend::SampleShop>(sampleData(), options);
    // The list belongs to the fixture and outlives a round, so the messages of the previous
    // outcome have to go before new ones are counted.
    published.clear();
    // Set after the shop has been replaced, since a publisher given to the old shop would not
    // carry over to the new one.
    shop->setPublisher([this](const QString& topic, const QByteArray& payload) {
      published.push_back({topic, zelmora::parseJson(payload.toStdString())});
    });
    const QByteArray hcm = signIn();
    const Json card = {{"method", "smart_pay"}};
    const std::string id = paid(withMethod("hcm-order-table", "credit", card, "SIM-0001"), hcm);
    EXPECT_EQ(transaction(hcm, id)->status, Status::draft);
    // With a timeout the terminal schedules no answer at all, so the draft would wait for ever.
    // The cancel ends it, and ending it that way publishes nothing.
    if (!c.settled) {
      EXPECT_TRUE(scheduled.empty());
      ASSERT_EQ(
          put(kCancel, {{"orderId", "hcm-order-table"}, {"orderTransactionId", id}}, hcm).status,
          200);
      EXPECT_EQ(transaction(hcm, id)->status, Status::canceled);
      EXPECT_TRUE(published.empty());
      continue;
    }
    // Fatal, because the next lines index into the list. The delay is checked as a value; the
    // callback is then run by hand and settles the payment before it returns.
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].first, std::chrono::milliseconds(1500));
    scheduled[0].second();
    const auto t = transaction(hcm, id);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->status, *c.settled);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].topic, QStringLiteral("payment_shop_shop-hcm"));
    const Json& m = published[0].message;
    EXPECT_EQ(m["orderId"], "hcm-order-table");
    EXPECT_EQ(m["orderTransactionId"], id);
    EXPECT_EQ(m["shopId"], "shop-hcm");
    EXPECT_EQ(m["amount"], 7035000.0);
    // Only the presence of these keys is required; their values are not compared.
    for (const char* key : {"incrementId", "tableName", "toGo"})
      EXPECT_TRUE(m.contains(key)) << key;
    if (*c.settled == Status::succeeded) {
      EXPECT_EQ(m["status"], "succeeded");
      EXPECT_EQ(t->lastFour(), QStringLiteral("4242"));
      EXPECT_EQ(m["cardLastFourNumber"], "4242");
      // Reading the value as a string throws if it is anything else, so the type is asserted
      // first. The published id must be the one stored with the transaction, so that the message
      // and the record can be matched.
      ASSERT_TRUE(m["authorizationId"].is_string());
      EXPECT_EQ(t->data->authorizeId(),
                QString::fromStdString(m["authorizationId"].get<std::string>()));
    } else {
      EXPECT_EQ(m["status"], "failed");
      EXPECT_EQ(m["failureMessage"], c.failure);
      EXPECT_TRUE(m["cardLastFourNumber"].is_null());
    }
    // Settled once: a late second answer of the terminal changes nothing.
    scheduled[0].second();
    EXPECT_EQ(published.size(), 1u);
  }
}

// The control command settles a waiting transaction as the terminal or wallet would, once; a
// forged result only publishes, and the transaction keeps waiting.
TEST_F(SamplePaymentsTest, APaymentResultCommandSettlesOrForgesOne) {
  using Status = zelmora::OrderTransactionStatus;
  sample_backend::SampleShop::Options options;
  options.now = [this] { return nowMs; };
  // With this outcome the terminal never answers by itself, so any settling seen below comes from
  // the control command.
  options.terminalOutcome = sample_backend::SampleShop::Options::TerminalOutcome::timeout;
  shop = std::make_unique<sample_backend::SampleShop>(sampleData(), options);
  shop->setPublisher([this](const QString& topic, const QByteArray& payload) {
    published.push_back({topic, zelmora::parseJson(payload.toStdString())});
  });
  // Calls the control handler directly, with the key it expects in the header. The body is taken
  // by value because the command name is added to it here.
  const auto control = [&](Json body) {
    HttpRequest request;
    request.method = "POST";
    request.path = sample_backend::kControlPath;
    request.headers.emplace_back(sample_backend::kControlKeyHeader, "run-key");
    body["command"] = "payment-result";
    request.body = QByteArray::fromStdString(body.dump());
    return sample_backend::handleControl(*shop, request, "run-key");
  };
  const QByteArray hcm = signIn();
  const Json card = {{"method", "smart_pay"}};
  const std::string id = paid(withMethod("hcm-order-table", "credit", card, "SIM-0001"), hcm);
  ASSERT_EQ(transaction(hcm, id)->status, Status::draft);

  // A status the command does not know is answered with 404, as an unknown target is, while a
  // missing status gives 400. None of the three may publish a message or touch the transaction,
  // which the settling further down still needs as a draft.
  EXPECT_EQ(control({{"target", id}, {"status", "approved"}}).status, 404);
  EXPECT_EQ(control({{"target", "no-such"}, {"status", "failed"}}).status, 404);
  EXPECT_EQ(control({{"target", id}}).status, 400);
  EXPECT_TRUE(published.empty());

  ASSERT_EQ(control({{"target", id}, {"status", "failed"}, {"forge", true}}).status, 200);
  EXPECT_EQ(transaction(hcm, id)->status, Status::draft) << "a forged result settles nothing";
  // A forged result reaches the topic like a real one but leaves the record a draft. A listener
  // can tell the two apart only by reading the transaction.
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].message["status"], "failed");

  // Works because the forged result left the transaction waiting. The message text is passed on as
  // failureMessage.
  ASSERT_EQ(
      control({{"target", id}, {"status", "failed"}, {"message", "Insufficient funds"}}).status,
      200);
  EXPECT_EQ(transaction(hcm, id)->status, Status::failed);
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[1].topic, QStringLiteral("payment_shop_shop-hcm"));
  EXPECT_EQ(published[1].message["orderTransactionId"], id);
  EXPECT_EQ(published[1].message["failureMessage"], "Insufficient funds");
  EXPECT_EQ(control({{"target", id}, {"status", "succeeded"}}).status, 404)
      << "a settled transaction is not settled again";
  // The refused second result is not published either: the count stays at one forged and one real
  // message.
  EXPECT_EQ(published.size(), 2u);
}

// A QR payment answers a loopback link; opening it, with no session, pays the transaction and
// tells the payment topic. An unknown link pays nothing.
TEST_F(SamplePaymentsTest, TheQRLinkPaysItsTransaction) {
  // The links handed out begin with this address, so it has to be set before the payment is made.
  shop->setContentBaseUrl(QStringLiteral("http://127.0.0.1:8123"));
  const QByteArray hcm = signIn();
  const Json qr = {{"method", "gpay"}, {"service", "QRPAY"}, {"provider", "QRPAY"}};
  // Sent with put() and not paid(), because the link is in clientSecret and paid() returns the id
  // alone.
  const auto answer = put(kPay, withMethod("hcm-order-table", "credit", qr), hcm);
  ASSERT_EQ(answer.status, 200);
  const auto res = BaseResponse<zelmora::PlaceOrderRes>::fromJson(json(answer));
  ASSERT_TRUE(res.data && res.data->orderTransactionId && res.data->clientSecret);
  const std::string id = res.data->orderTransactionId->toStdString();
  EXPECT_EQ(res.data->clientSecret->toStdString(), "http://127.0.0.1:8123/_sample/pay/" + id);

  // An unknown id gets 404 and the topic stays silent, which also makes sure that the single
  // message counted below comes from the real link.
  EXPECT_EQ(send("GET", "/_sample/pay/tx-99").status, 404);
  EXPECT_TRUE(published.empty());
  EXPECT_EQ(send("GET", ("/_sample/pay/" + id).c_str()).status, 200);
  EXPECT_EQ(transaction(hcm, id)->status, zelmora::OrderTransactionStatus::succeeded);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].topic, QStringLiteral("payment_shop_shop-hcm"));
  EXPECT_EQ(published[0].message["status"], "succeeded");
  EXPECT_EQ(published[0].message["orderTransactionId"], id);
  // Opened again: already paid, nothing more.
  EXPECT_EQ(send("GET", ("/_sample/pay/" + id).c_str()).status, 200);
  EXPECT_EQ(published.size(), 1u);
}

// A split row on the terminal is settled by it as a whole payment is; a QR row answers the link
// that pays it. Each outcome is published for its own transaction.
TEST_F(SamplePaymentsTest, SplitRowsSettleOnTheTerminalAndByTheQRLink) {
  std::vector<std::function<void()>> scheduled;
  sample_backend::SampleShop::Options options;
  options.now = [this] { return nowMs; };
  // The delay is dropped here, since this test cares only about when the callback runs.
  options.schedule = [&](std::chrono::milliseconds, std::function<void()> settle) {
    scheduled.push_back(std::move(settle));
  };
  shop = std::make_unique<sample_backend::SampleShop>(sampleData(), options);
  // Applies to the shop just created; an address set on the fixture's earlier shop would be lost
  // with it.
  shop->setContentBaseUrl(QStringLiteral("http://127.0.0.1:8123"));
  shop->setPublisher([this](const QString& topic, const QByteArray& payload) {
    published.push_back({topic, zelmora::parseJson(payload.toStdString())});
  });
  const QByteArray hcm = signIn();
  const auto row = [](Json price, Json provider, Json terminal = nullptr) {
    return Json{{"orderId", "hcm-order-table"},
                {"paymentMethod", "credit"},
                {"price", std::move(price)},
                {"paymentProvider", std::move(provider)},
                {"proceeds", 0.0},
                {"terminalId", std::move(terminal)}};
  };
  // Missing data becomes an empty result, so a failed request ends at the caller's assertion on
  // the id and not in reading an empty optional.
  const auto split = [&](const Json& body) {
    const auto answer = put(kSplit, body, hcm);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return BaseResponse<zelmora::SplitPaymentRes>::fromJson(json(answer))
        .data.value_or(zelmora::SplitPaymentRes{});
  };

  // 70,350 dong due (67,000 and the service charge dine-in requires): a card row of 20,000 on
  // the terminal.
  const auto card = split(row(2000000.0, {{"method", "smart_pay"}}, "SIM-0001"));
  ASSERT_TRUE(card.orderTransactionId);
  // A terminal row has nothing for the customer to open, so it comes without a link.
  EXPECT_FALSE(card.clientSecret);
  const std::string cardId = card.orderTransactionId->toStdString();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(transaction(hcm, cardId)->status, zelmora::OrderTransactionStatus::draft);
  scheduled[0]();
  EXPECT_EQ(transaction(hcm, cardId)->status, zelmora::OrderTransactionStatus::succeeded);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].message["orderTransactionId"], cardId);
  // The message carries the row's own 2000000 and not the 7035000 due on the order.
  EXPECT_EQ(published[0].message["amount"], 2000000.0);

  // The rest by QR: the link of its own transaction.
  const Json qr = {{"method", "gpay"}, {"service", "QRPAY"}, {"provider", "QRPAY"}};
  // 7035000 - 2000000 = 5035000, exactly what is left. It is accepted because the card row has
  // been settled by now, and it closes the order.
  const auto rest = split(row(5035000.0, qr));
  ASSERT_TRUE(rest.orderTransactionId && rest.clientSecret);
  const std::string qrId = rest.orderTransactionId->toStdString();
  EXPECT_EQ(rest.clientSecret->toStdString(), "http://127.0.0.1:8123/_sample/pay/" + qrId);
  EXPECT_EQ(scheduled.size(), 1u) << "no terminal for a QR row";
  EXPECT_EQ(send("GET", ("/_sample/pay/" + qrId).c_str()).status, 200);
  EXPECT_EQ(transaction(hcm, qrId)->status, zelmora::OrderTransactionStatus::succeeded);
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[1].message["orderTransactionId"], qrId);
  EXPECT_EQ(published[1].message["status"], "succeeded");
  // Both rows are settled, and together they make up the full 7035000.
  EXPECT_EQ(order(hcm, "hcm-order-table")->unpaidAmount(), 0);
}

// The wallet answers the same link as a drawn code: a PNG data address whose code reads back
// as the link; opening that link pays the wallet's transaction.
TEST_F(SamplePaymentsTest, TheWalletAnswersItsLinkAsACodeImage) {
  shop->setContentBaseUrl(QStringLiteral("http://127.0.0.1:8123"));
  const QByteArray hcm = signIn();
  const Json wallet = {{"method", "gpay"}, {"service", "WALLET"}, {"provider", "MOMO"}};
  // The same kind of online payment as by QR, but the service is the wallet's, and clientSecret
  // then holds a picture in place of the bare link.
  const auto answer = put(kPay, withMethod("hcm-order-table", "credit", wallet), hcm);
  ASSERT_EQ(answer.status, 200);
  const auto res = BaseResponse<zelmora::PlaceOrderRes>::fromJson(json(answer));
  ASSERT_TRUE(res.data && res.data->orderTransactionId && res.data->clientSecret);
  const std::string id = res.data->orderTransactionId->toStdString();
  const QString secret = *res.data->clientSecret;
  const QString prefix = QStringLiteral("data:image/png;base64,");
  ASSERT_TRUE(secret.startsWith(prefix)) << secret.left(40).toStdString();
  // The prefix is cut off before decoding, as it is not part of the Base64 data. Naming the format
  // makes the load fail if the bytes are not really a PNG.
  const QImage image =
      QImage::fromData(QByteArray::fromBase64(secret.mid(prefix.size()).toLatin1()), "PNG");
  ASSERT_FALSE(image.isNull());
  const auto codes = readQrCodes(image);
  ASSERT_EQ(codes.size(), 1u);
  // The code must hold exactly the link of this transaction, since scanning it is how the customer
  // reaches the payment.
  EXPECT_EQ(codes[0].toStdString(), "http://127.0.0.1:8123/_sample/pay/" + id);

  EXPECT_EQ(send("GET", ("/_sample/pay/" + id).c_str()).status, 200);
  EXPECT_EQ(transaction(hcm, id)->status, zelmora::OrderTransactionStatus::succeeded);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].message["orderTransactionId"], id);
}

}  // namespace
}  // namespace zelmora_test
