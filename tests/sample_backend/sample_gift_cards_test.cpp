// The sample shop's gift cards and customers: lookups by code, gift cards paying part of an
// order (checked against each card and the amount due, spent when the payment succeeds) and the
// buyer a gift-card sale must name.

#include <gtest/gtest.h>

#include "app/data/models/customer.h"
#include "app/data/models/gift_card.h"
#include "app/data/models/order.h"
#include "app/data/models/responses/order_responses.h"
#include "tests/sample_backend/sample_shop_fixture.h"

namespace zelmora_test {
namespace {

using zelmora::BaseResponse;

constexpr const char* kGiftCardPay = "/api/v1/kiosk/orders/payment";
// Paying for an order that sells gift cards has its own path, which also demands a buyer. Paying
// with a gift card goes through the ordinary payment path above.
constexpr const char* kGiftCardSale = "/api/v1/kiosk/orders/payment-gift-card";

// Builds a valid cash payment: proceeds is the cash part and the groups are the card part. Tests
// then overwrite single fields to make a request wrong or turn it into another kind of payment.
Json cashWithCards(const char* orderId, double proceeds, Json groups) {
  // The total is added up before groups is moved into the body. Groups of 6000000 and 4000100 give
  // a giftCardAmount of 10000100, so a row meant to test the groups is not refused for a wrong
  // total. Entries without a numeric balance are skipped.
  double total = 0;
  for (const Json& g : groups)
    if (g.is_object() && g["balance"].is_number()) total += g["balance"].get<double>();
  return {{"orderId", orderId},
          {"paymentMethod", "cash"},
          {"tip", nullptr},
          {"proceeds", proceeds},
          {"giftCardAmount", total},
          {"giftCardGroups", std::move(groups)},
          {"paymentProvider", nullptr},
          {"terminalId", nullptr}};
}

// The amount is Json so that rows can also send values such as 10.5 or 0.0.
Json group(const char* cardId, Json cents) {
  return {{"balance", std::move(cents)}, {"giftCardCodeId", cardId}};
}

// Tokens are passed to each helper, since some tests sign in to the dong shop and others to the
// dollar shop.
class SampleGiftCardsTest : public SampleShopTest {
 protected:
  // A code that finds no usable card is still answered with 200 but without data, so it arrives as
  // an empty optional and not as an error.
  std::optional<zelmora::GiftCardCode> card(const QByteArray& token, const char* code) {
    const auto read = send(
        "GET", (std::string("/api/v1/kiosk/gift-card/gift-card-code/") + code).c_str(), {}, token);
    EXPECT_EQ(read.status, 200);
    // The quotes are part of the search: they match a field called exactly "code" and not longer
    // names that contain the word.
    EXPECT_FALSE(read.body.contains("\"code\"")) << "the redeem code is not served";
    return BaseResponse<zelmora::GiftCardCode>::fromJson(json(read)).data;
  }
  // Reads the order back through the API. The id must exist, because the optional is dereferenced
  // without a check.
  zelmora::Order order(const QByteArray& token, const char* id) {
    const auto read = send("GET", (std::string("/api/v1/kiosk/orders/") + id).c_str(), {}, token);
    return *BaseResponse<zelmora::Order>::fromJson(json(read)).data;
  }
  HttpResponse put(const char* path, const Json& body, const QByteArray& token) {
    return send("PUT", path, body.dump(), token);
  }
};

TEST_F(SampleGiftCardsTest, CardsAndCustomersAreFoundByCodeInTheirShopOnly) {
  const QByteArray hcm = signIn();
  const auto partly = card(hcm, "HCMGIFT100");
  ASSERT_TRUE(partly);
  EXPECT_EQ(partly->id, QStringLiteral("hcm-gc-partly"));
  EXPECT_EQ(partly->balance, 20000000);
  // Half of the 20000000 is spent, in hundredths of a dong: 100,000 đ of 200,000 đ. The tests
  // below count down from this number.
  EXPECT_EQ(partly->remainingBalance, 10000000);
  ASSERT_TRUE(partly->giftCard && partly->expiredTime);
  // A card with nothing left is still found and shows 0, unlike an expired one, which is not found
  // at all.
  const auto empty = card(hcm, "HCMGIFT000");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->remainingBalance, 0);
  EXPECT_FALSE(card(hcm, "HCMGIFTOLD")) << "expired";
  EXPECT_FALSE(card(hcm, "SFGIFT6000")) << "another shop's";
  EXPECT_FALSE(card(hcm, "NOSUCHCODE"));

  // Both paths must lead to the same customer when given the code.
  for (const char* path :
       {"/api/v1/kiosk/customers/code/KH0001", "/api/v1/kiosk/customers/KH0001"}) {
    SCOPED_TRACE(path);
    const auto read = send("GET", path, {}, hcm);
    ASSERT_EQ(read.status, 200);
    const auto customer = BaseResponse<zelmora::Customer>::fromJson(json(read)).data;
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->code, QStringLiteral("KH0001"));
    EXPECT_EQ(customer->name(), QStringLiteral("Nguyễn Thị Lan"));
  }
  // Like the cards, an unknown customer code is a successful answer without data; a missing token
  // is what gives an error status.
  const auto unknown = send("GET", "/api/v1/kiosk/customers/code/CUS001", {}, hcm);
  EXPECT_EQ(unknown.status, 200);
  EXPECT_FALSE(BaseResponse<zelmora::Customer>::fromJson(json(unknown)).data);
  EXPECT_EQ(send("GET", "/api/v1/kiosk/customers/code/KH0001").status, 401);
}

TEST_F(SampleGiftCardsTest, GroupsAreCheckedAgainstTheirCardAndTheAmountDueThenSpent) {
  const QByteArray hcm = signIn();
  // hcm-order-togo owes 50,000 đ; the partly used card has 100,000 đ left.
  Json mismatched =
      cashWithCards("hcm-order-togo", 3000000, Json::array({group("hcm-gc-partly", 2000000.0)}));
  // The group says 2000000 and the total now says 1000000, so each is valid alone and only their
  // disagreement is wrong.
  mismatched["giftCardAmount"] = 1000000.0;
  // The order owes 5000000, so 5000100 is just 100 too much. In the second row 6000000 and 4000100
  // would each fit the card, but together they exceed its 10000000 by 100, which shows that groups
  // naming the same card are added up before the check.
  const struct {
    const char* name;
    Json body;
  } refused[] = {
      {"above what the order owes",
       cashWithCards("hcm-order-togo", 0, Json::array({group("hcm-gc-partly", 5000100.0)}))},
      {"above the card's remaining balance",
       cashWithCards(
           "hcm-order-table", 0,
           Json::array({group("hcm-gc-partly", 6000000.0), group("hcm-gc-partly", 4000100.0)}))},
      {"a card with nothing left",
       cashWithCards("hcm-order-togo", 5000000, Json::array({group("hcm-gc-empty", 100.0)}))},
      {"an expired card",
       cashWithCards("hcm-order-togo", 0, Json::array({group("hcm-gc-expired", 5000000.0)}))},
      {"another shop's card",
       cashWithCards("hcm-order-togo", 0, Json::array({group("sf-gc-partly", 100.0)}))},
      {"not whole cents",
       cashWithCards("hcm-order-togo", 5000000, Json::array({group("hcm-gc-partly", 10.5)}))},
      {"nothing",
       cashWithCards("hcm-order-togo", 5000000, Json::array({group("hcm-gc-partly", 0.0)}))},
      {"a total that is not the groups'", mismatched},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const auto answer = put(kGiftCardPay, c.body, hcm);
    EXPECT_EQ(answer.status, 400) << answer.body.toStdString();
    EXPECT_EQ(error(answer).error, QStringLiteral("invalid_amount"));
  }
  EXPECT_EQ(card(hcm, "HCMGIFT100")->remainingBalance, 10000000) << "refusals spend nothing";
  // No transaction may be left behind by a refusal, or the payment below would find less owed.
  EXPECT_TRUE(order(hcm, "hcm-order-togo").orderTransactions.empty());

  // 20,000 đ from the card, the 30,000 đ left in cash.
  const auto paid = put(
      kGiftCardPay,
      cashWithCards("hcm-order-togo", 3000000, Json::array({group("hcm-gc-partly", 2000000.0)})),
      hcm);
  ASSERT_EQ(paid.status, 200) << paid.body.toStdString();
  // 10000000 less the 2000000 used. An immediate cash payment spends the card within the same
  // request.
  EXPECT_EQ(card(hcm, "HCMGIFT100")->remainingBalance, 8000000);
  const zelmora::Order togo = order(hcm, "hcm-order-togo");
  // The payment is recorded as two transactions, the cash first and the card after it, and 3000000
  // with 2000000 covers the 5000000 owed.
  ASSERT_EQ(togo.orderTransactions.size(), 2u);
  EXPECT_EQ(togo.orderTransactions[0].amount, 3000000);
  EXPECT_EQ(togo.orderTransactions[1].amount, 2000000);
  EXPECT_EQ(togo.orderTransactions[1].paymentMethod, zelmora::PaymentMethodTypeEnum::gift_card);
  EXPECT_EQ(togo.unpaidAmount(), 0);
}

TEST_F(SampleGiftCardsTest, AWaitingCardPaymentSpendsTheCardOnlyWhenItSucceeds) {
  // Holds the shop's delayed work instead of running it on a timer, so the test decides when the
  // waiting payment settles and can look at the card before that.
  std::vector<std::function<void()>> scheduled;
  sample_backend::SampleShop::Options options;
  options.now = [this] { return nowMs; };
  options.schedule = [&](std::chrono::milliseconds, std::function<void()> settle) {
    scheduled.push_back(std::move(settle));
  };
  // Replaces the shop of the base class, so signing in has to come after it.
  shop = std::make_unique<sample_backend::SampleShop>(sampleData(), options);
  shop->setPublisher([](const QString&, const QByteArray&) {});
  const QByteArray hcm = signIn();
  // The helper's cash request is turned into one for a terminal. The proceeds become null: the
  // request names just the card's part, and the shop works out what the terminal has to take.
  Json body = cashWithCards("hcm-order-table", 0, Json::array({group("hcm-gc-partly", 1000000.0)}));
  body["paymentMethod"] = "credit";
  body["proceeds"] = nullptr;
  body["paymentProvider"] = {{"method", "smart_pay"}};
  body["terminalId"] = "SIM-0001";
  // 200 means the payment was accepted and is waiting, not that it has been paid.
  ASSERT_EQ(put(kGiftCardPay, body, hcm).status, 200);
  EXPECT_EQ(card(hcm, "HCMGIFT100")->remainingBalance, 10000000) << "still waiting";
  ASSERT_EQ(scheduled.size(), 1u);
  // Runs the settling step by hand. The card is charged here, going from 10000000 to 9000000.
  scheduled[0]();
  EXPECT_EQ(card(hcm, "HCMGIFT100")->remainingBalance, 9000000);
  const zelmora::Order table = order(hcm, "hcm-order-table");
  ASSERT_EQ(table.orderTransactions.size(), 2u);
  EXPECT_EQ(table.orderTransactions[0].status, zelmora::OrderTransactionStatus::succeeded);
  EXPECT_EQ(table.unpaidAmount(), 0);
}

TEST_F(SampleGiftCardsTest, AGiftCardSaleNamesItsBuyer) {
  const QByteArray sf = signIn("0901000001", "111111", "shop-sf");
  Json sale = cashWithCards("sf-order-giftcard", 5000, Json::array());
  // The sale uses no gift card as payment, so the helper's zero total and empty list are sent as
  // null.
  sale["giftCardAmount"] = nullptr;
  sale["giftCardGroups"] = nullptr;
  // Name and e-mail are both required. An e-mail of spaces counts as missing, so a check for null
  // alone would let the third row through.
  const struct {
    const char* name;
    Json customerName;
    Json guestEmail;
  } refused[] = {
      {"no buyer", nullptr, nullptr},
      {"no e-mail", "Jordan Lee", nullptr},
      {"a blank e-mail", "Jordan Lee", "  "},
      {"no name", nullptr, "jordan@example.test"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // Each row starts from a fresh copy, so no name or e-mail carries over from the row before.
    Json body = sale;
    body["customerName"] = c.customerName;
    body["guestEmail"] = c.guestEmail;
    const auto answer = put(kGiftCardSale, body, sf);
    EXPECT_EQ(answer.status, 400) << answer.body.toStdString();
    EXPECT_EQ(error(answer).error, QStringLiteral("invalid_request"));
  }
  // The same request with both fields filled in goes through, so the refusals above came from the
  // buyer and nothing else.
  sale["customerName"] = "Jordan Lee";
  sale["guestEmail"] = "jordan@example.test";
  const auto paid = put(kGiftCardSale, sale, sf);
  ASSERT_EQ(paid.status, 200) << paid.body.toStdString();
  EXPECT_EQ(order(sf, "sf-order-giftcard").unpaidAmount(), 0);
}

TEST_F(SampleGiftCardsTest, AGiftCardSaleIsPlacedFromTheShopsCardsAndPaidLater) {
  const QByteArray sf = signIn("0901000001", "111111", "shop-sf");
  // Price and quantity are Json so that a row can ask for 1.5 units.
  const auto line = [](const char* cardId, Json price, Json qty) {
    return Json{{"productId", cardId},
                {"productName", "Gift card"},
                {"price", std::move(price)},
                {"qty", std::move(qty)}};
  };
  // Everything but the lines is valid and the same for each row, which leaves the line as the one
  // possible reason for a refusal.
  const auto sale = [&](Json lines) {
    return Json{{"shopId", "shop-sf"},
                {"orderItemType", "gift_card"},
                {"paymentMethod", "pay_later"},
                {"orderItems", std::move(lines)},
                {"customerId", "sf-cus-001"},
                {"customerName", "Jordan Lee"},
                {"customerEmail", "jordan.lee@example.test"},
                {"customerPhone", "+14155550123"}};
  };
  // The third row sends 10000 for a card that sells at 8000, the price accepted further down. The
  // client's price is checked against the shop's card and not taken over.
  const struct {
    const char* name;
    Json body;
    const char* error;
  } refused[] = {
      {"a card the shop does not sell", sale(Json::array({line("sf-p001", 5000, 1)})),
       "gift_card_not_found"},
      {"another shop's card", sale(Json::array({line("hcm-gcp-50", 5000, 1)})),
       "gift_card_not_found"},
      {"the value instead of the price", sale(Json::array({line("sf-gcp-100", 10000, 1)})),
       "invalid_amount"},
      {"no units", sale(Json::array({line("sf-gcp-50", 5000, 0)})), "invalid_request"},
      {"part of a unit", sale(Json::array({line("sf-gcp-50", 5000, 1.5)})), "invalid_request"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const auto answer = send("POST", "/api/v1/kiosk/orders/place-order", c.body.dump(), sf);
    EXPECT_EQ(answer.status, 400) << answer.body.toStdString();
    EXPECT_EQ(error(answer).error, QString::fromLatin1(c.error));
  }
  // Valid lines but with cash as the method: placing a sale does not take the money, so anything
  // paid has to come in the separate request at the end.
  Json paidNow = sale(Json::array({line("sf-gcp-50", 5000, 1)}));
  paidNow["paymentMethod"] = "cash";
  EXPECT_EQ(send("POST", "/api/v1/kiosk/orders/place-order", paidNow.dump(), sf).status, 400);

  // No table and no "toGo": a gift-card sale is to go.
  const auto placed =
      send("POST", "/api/v1/kiosk/orders/place-order",
           sale(Json::array({line("sf-gcp-50", 5000, 2), line("sf-gcp-100", 8000, 1)})).dump(), sf);
  ASSERT_EQ(placed.status, 200) << placed.body.toStdString();
  const auto res = BaseResponse<zelmora::PlaceOrderRes>::fromJson(json(placed)).data;
  ASSERT_TRUE(res && res->orderId);
  const std::string id = res->orderId->toStdString();
  const zelmora::Order stored = order(sf, id.c_str());
  EXPECT_EQ(stored.toGo, true);
  // 2 times 5000 and 1 times 8000, with no charge added. All of it is unpaid until the sale is
  // paid below.
  EXPECT_EQ(stored.grandTotal, 18000);
  EXPECT_EQ(stored.unpaidAmount(), 18000);
  EXPECT_EQ(stored.customerName, QStringLiteral("Jordan Lee"));
  EXPECT_EQ(stored.customerEmail, QStringLiteral("jordan.lee@example.test"));
  ASSERT_EQ(stored.orderItems.size(), 2u);
  EXPECT_EQ(stored.orderItems[0].qty, 2);
  EXPECT_EQ(stored.orderItems[0].total, 10000);
  EXPECT_EQ(stored.orderItems[1].total, 8000);

  // The buyer is named again, although the order already holds one, and the e-mail goes under
  // guestEmail where placing the order called it customerEmail.
  Json pay = cashWithCards(id.c_str(), 18000, Json::array());
  pay["giftCardAmount"] = nullptr;
  pay["giftCardGroups"] = nullptr;
  pay["customerName"] = "Jordan Lee";
  pay["guestEmail"] = "jordan.lee@example.test";
  const auto paid = put(kGiftCardSale, pay, sf);
  ASSERT_EQ(paid.status, 200) << paid.body.toStdString();
  EXPECT_EQ(order(sf, id.c_str()).unpaidAmount(), 0);
}

}  // namespace
}  // namespace zelmora_test
