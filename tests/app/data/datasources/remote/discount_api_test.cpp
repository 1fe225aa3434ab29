// The discount, coupon and gift-card operations against the rig.
#include <gtest/gtest.h>

#include "api_table.h"
#include "app/data/datasources/remote/discount_api.h"
#include "app/data/datasources/remote/gift_card_api.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Covers the discount, coupon and gift-card clients, which share one HttpClient declared first
// because the others are built from it. Much of the weight lies on codes typed by a person: they
// travel inside the path, so they must be escaped on the way out and, for gift cards, masked in
// error text. The decoding tests show coupons picking up their customer's phone from nested
// metadata. Routes are replaced as a test goes on, so each answer is registered just before the
// call that reads it.
class DiscountApiTest : public ApiTableFixture {
 protected:
  std::shared_ptr<HttpClient> client = pos();
  DiscountApiImpl discounts{client};
  GiftCardApiImpl giftCards{client, client->baseUrl()};
};

TEST_F(DiscountApiTest, EachOperationSendsItsVerbPathQueryAndBody) {
  // Stands in for a discount and a discount item alike; the clients forward the JSON as given, so
  // its fields need not suit the operation.
  const Json body = Json::parse(R"({"name":"Happy hour","discountValue":10.0})");
  // Optional entries that are absent, and an empty id list, leave no trace in the query. The code
  // ../x?a=1#f% goes out as ..%2Fx%3Fa%3D1%23f%25: with its slash escaped, the two dots are only
  // part of a longer segment and cannot climb to a parent path. The filter x&y=1 becomes
  // x%26y%3D1, so it cannot add a parameter of its own. Gift cards take the page index alone, and
  // the page size of 20 comes from the client.
  const std::vector<ApiCase> cases = {
      {"getDiscounts with the shop alone", "GET", "/api/v1/kiosk/management/discounts", "shopId=s1",
       "", API_CALL(discounts.getDiscounts(QString("s1")))},
      {"getDiscounts with everything", "GET", "/api/v1/kiosk/management/discounts",
       "shopId=s1&filter=hh&ids%5B%5D=d1&ids%5B%5D=d2&customerPhone=%2B84%20901", "",
       API_CALL(
           discounts.getDiscounts(QString("s1"), QString("hh"), {"d1", "d2"}, QString("+84 901")))},
      {"getDiscounts with an empty id list", "GET", "/api/v1/kiosk/management/discounts",
       "shopId=s1&filter=x", "", API_CALL(discounts.getDiscounts(QString("s1"), QString("x"), {}))},
      {"createDiscount", "POST", "/api/v1/kiosk/management/discounts", "",
       R"({"name":"Happy hour","discountValue":10.0})", API_CALL(discounts.createDiscount(body))},
      {"updateDiscount", "PUT", "/api/v1/kiosk/management/discounts", "",
       R"({"name":"Happy hour","discountValue":10.0})", API_CALL(discounts.updateDiscount(body))},
      {"createDiscountItem", "POST", "/api/v1/kiosk/management/discount-item", "",
       R"({"name":"Happy hour","discountValue":10.0})",
       API_CALL(discounts.createDiscountItem(body))},
      {"deleteDiscount", "DELETE", "/api/v1/kiosk/management/discounts/d1", "", "",
       API_CALL(discounts.deleteDiscount("d1"))},
      {"getCoupons", "GET", "/api/v1/kiosk/management/customer-coupons",
       "shopId=s1&customerPhone=0901&filter=new", "",
       API_CALL(discounts.getCoupons(QString("s1"), QString("0901"), QString("new")))},
      {"getCoupon without phone or order", "GET", "/api/v1/kiosk/management/discount-coupon/SAVE10",
       "", "", API_CALL(discounts.getCoupon("SAVE10"))},
      // A typed code cannot add a segment, a query or a fragment.
      {"getCoupon with a hostile code", "GET",
       "/api/v1/kiosk/management/discount-coupon/..%2Fx%3Fa%3D1%23f%25",
       "customerPhone=0901&orderId=o1", "",
       API_CALL(discounts.getCoupon("../x?a=1#f%", QString("0901"), QString("o1")))},
      {"getGiftCards", "GET", "/api/v1/kiosk/gift-card", "pageSize=20&pageIndex=3", "",
       API_CALL(giftCards.getGiftCards(3))},
      {"getGiftCards with order and filter", "GET", "/api/v1/kiosk/gift-card",
       "pageSize=20&pageIndex=1&order=name&filter=x%26y%3D1", "",
       API_CALL(giftCards.getGiftCards(1, QString("name"), QString("x&y=1")))},
      {"getGiftCardCode", "GET", "/api/v1/kiosk/gift-card/gift-card-code/GC%2012%2F3", "", "",
       API_CALL(giftCards.getGiftCardCode("GC 12/3"))},
  };
  runTable(cases);
}

TEST_F(DiscountApiTest, AnswersDecodeIntoTheirRecords) {
  server.route("GET", "/api/v1/kiosk/management/discounts",
               CannedResponse::json(200, R"({"data":[{"id":"d1","name":"HH"}],"isSuccess":true})"));
  const auto list = runTask(discounts.getDiscounts(QString("s1")));
  // Stops the test when the count is wrong, since the next line reads the first element.
  ASSERT_EQ(list.data->size(), 1u);
  EXPECT_EQ((*list.data)[0].name, QString("HH"));
  server.route("GET", "/api/v1/kiosk/management/discounts",
               CannedResponse::json(200, R"({"data":{"id":"d1"},"isSuccess":true})"));
  // A single discount object is not wrapped into a list; the list operation insists on an array.
  EXPECT_THROW(runTask(discounts.getDiscounts(QString("s1"))), JsonError);

  // Coupons through their own factory: the phone comes from the metadata.
  server.route(
      "GET", "/api/v1/kiosk/management/customer-coupons",
      CannedResponse::json(200, R"({"data":[{"id":"k1","couponCode":"SAVE",)"
                                R"("metadata":{"customerPhone":"0901"}}],"isSuccess":true})"));
  const auto coupons = runTask(discounts.getCoupons(QString("s1")));
  ASSERT_EQ(coupons.data->size(), 1u);
  // The answer has no customerPhone beside couponCode, only one inside metadata, so this value
  // shows that the factory looked there.
  EXPECT_EQ((*coupons.data)[0].customerPhone, QString("0901"));
  // The answer carries no such flag either; decoding sets it.
  EXPECT_EQ((*coupons.data)[0].isCustomerCoupon, true);
  // A second place for the phone: metadata without customerPhone but with identity.value. The
  // single-coupon lookup must find it there, giving 0902.
  server.route("GET", "/api/v1/kiosk/management/discount-coupon/SAVE",
               CannedResponse::json(200, R"({"data":{"couponCode":"SAVE","metadata":)"
                                         R"({"identity":{"value":"0902"}}},"isSuccess":true})"));
  EXPECT_EQ(runTask(discounts.getCoupon("SAVE")).data->customerPhone, QString("0902"));

  server.route("DELETE", "/api/v1/kiosk/management/discounts/d1",
               CannedResponse::json(200, R"({"data":true,"isSuccess":true})"));
  // The payload is the bare boolean, so the result holds true itself and not a record.
  EXPECT_EQ(runTask(discounts.deleteDiscount("d1")).data, true);

  // The page leaves out its index and size, which must not stop the rows from being read.
  server.route("GET", "/api/v1/kiosk/gift-card",
               CannedResponse::json(200, R"({"data":{"data":[{"id":"g1","balance":50000}],)"
                                         R"("total":1},"isSuccess":true})"));
  const auto page = runTask(giftCards.getGiftCards(1));
  ASSERT_EQ(page.data->data->size(), 1u);
  // The JSON integer 50000 is read into a field that holds fractions, hence the comparison with
  // 50000.0.
  EXPECT_EQ((*page.data->data)[0].balance, 50000.0);
  server.route("GET", "/api/v1/kiosk/gift-card/gift-card-code/GC1",
               CannedResponse::json(200, R"({"data":{"id":"x","remainingBalance":1200},)"
                                         R"("isSuccess":true})"));
  // The lookup by code reads remainingBalance, whereas the rows of the list above carry balance.
  EXPECT_EQ(runTask(giftCards.getGiftCardCode("GC1")).data->remainingBalance, 1200.0);
}

TEST_F(DiscountApiTest, ErrorsAndWrongShapedAnswersFail) {
  // Both checks on this path use the code X, first for an error answer and then for a successful
  // one whose data is a string instead of a coupon.
  expectServerError("GET", "/api/v1/kiosk/management/discount-coupon/X",
                    [&] { return discounts.getCoupon("X"); });
  expectNamedFailure("GET", "/api/v1/kiosk/management/discount-coupon/X", R"({"data":"X"})",
                     "DiscountApi.getCoupon", [&] { return discounts.getCoupon("X"); });
  // The number 1 is not accepted as true, so a delete is not reported as done on a loosely typed
  // answer.
  expectNamedFailure("DELETE", "/api/v1/kiosk/management/discounts/d1", R"({"data":1})",
                     "DiscountApi.deleteDiscount", [&] { return discounts.deleteDiscount("d1"); });
  // Even an empty array is refused, because the page must be an object with the rows inside it.
  expectNamedFailure("GET", "/api/v1/kiosk/gift-card", R"({"data":[]})", "GiftCardApi.getGiftCards",
                     [&] { return giftCards.getGiftCards(1); });
  // Here the array stands in place of the whole envelope, one level further out than in the check
  // before.
  expectNamedFailure("GET", "/api/v1/kiosk/gift-card/gift-card-code/GC1", "[]",
                     "GiftCardApi.getGiftCardCode",
                     [&] { return giftCards.getGiftCardCode("GC1"); });
}

// A redeem code spends the card: the failure a log line carries names the operation's path
// without it.
TEST_F(DiscountApiTest, AFailedGiftCardLookupKeepsTheRedeemCodeOutOfItsMessage) {
  // The code consists of letters, digits and hyphens, which need no escaping, so the searches
  // below look for exactly the text that was sent.
  server.route("GET", "/api/v1/kiosk/gift-card/gift-card-code/SECRET-GC-77",
               CannedResponse::json(404, R"({"code":404,"error":"not_found"})"));
  // Written as try and catch instead of EXPECT_THROW because the caught error's status and message
  // have to be examined.
  try {
    runTask(giftCards.getGiftCardCode("SECRET-GC-77"));
    // Reached only when the call returns normally. It records a failure without leaving the test,
    // so the check on the sent request still runs.
    ADD_FAILURE() << "an error status was taken as an answer";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.statusCode(), 404);
    const QString message = error.message();
    // The message is streamed on failure to show where the code leaked in; the value is made up,
    // so printing it does no harm.
    EXPECT_FALSE(message.contains(QStringLiteral("SECRET-GC-77"))) << message.toStdString();
    // The verb and the rest of the path must survive, with *** in place of the code, so that a log
    // line still tells which operation failed. Without this check an empty message would pass.
    EXPECT_TRUE(message.contains(QStringLiteral("GET /api/v1/kiosk/gift-card/gift-card-code/***")))
        << message.toStdString();
  }
  // The request itself went out with the code.
  ASSERT_FALSE(server.requests().empty());
  // Masking applies to the error text alone. If it reached the request, the server would be asked
  // for a card named ***, so the last recorded path must hold the real code.
  EXPECT_EQ(server.requests().back().path.toStdString(),
            "/api/v1/kiosk/gift-card/gift-card-code/SECRET-GC-77");
}

}  // namespace
