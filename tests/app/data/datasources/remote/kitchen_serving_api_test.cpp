// The kitchen-display and serving operations against the rig: method, target, body bytes and
// the decoded answer, including the kitchen read that is a GET with a JSON body.
#include <gtest/gtest.h>

#include "api_case_table.h"
#include "app/data/datasources/remote/kds_order_api.h"
#include "app/data/datasources/remote/serving_order_api.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the kitchen-display and serving calls as table rows, then feeds malformed answers to two
// kitchen reads. A row gives a name, the method, target and body expected on the wire, the canned
// answer, the expected text and the call itself. The call's result goes through shown, so that
// results of different types can be compared as plain text. Both API objects share one HttpClient,
// and the answers that several rows need are the constants at the top.
constexpr const char* kKitchenOrders = R"({"data":[{"id":"k1"},{"id":"k2"}],"isSuccess":true})";
// The second item has no qty and must still decode, as the expected text "served o1 [i1,i2]"
// shows.
constexpr const char* kServed =
    R"({"data":{"id":"o1","orderItems":[{"id":"i1","qty":2},{"id":"i2"}]},"isSuccess":true})";
constexpr const char* kSetting = R"({"data":{"shopId":"s1"},"isSuccess":true})";

class KitchenServingApiTest : public NetworkFixture {
 protected:
  // The constructor body runs after the members are built and before the test body, so the token
  // is in place by the time of the first request.
  KitchenServingApiTest() { tokens->access = QStringLiteral("access-A"); }

  // Parses the same text that the rows name as the expected body, so the value passed in and the
  // bytes looked for cannot drift apart.
  static Json body() { return Json::parse(kCallerBody); }

  // Has to be declared before the two API objects, which are initialised from it.
  std::shared_ptr<HttpClient> client = pos();
  KdsOrderApiImpl kitchen{client};
  ServingOrderApiImpl serving{client};
};

TEST_F(KitchenServingApiTest, KitchenOperations) {
  // Serves twice: parsed, it is the argument of getOrdersByIds, and as text it is the body
  // expected on that GET.
  const char* byIds = R"({"orderIds":["o1","o2"]})";
  // A QByteArray rather than a plain literal, so that base + "orders" joins the two texts.
  const QByteArray base = "/api/v1/kds/management/";
  // Ids with reserved characters check the escaping of path segments. The id "i/1" must become
  // i%2F1, or its slash would start a new segment, and "o?1" must become o%3F1, or the rest would
  // be read as a query. The recall and shop-setting paths appear twice, and there the method tells
  // reading from changing. Reading the shop setting yields a list, while updating it yields a
  // single record.
  runApiCases(
      server,
      {
          {"getOrders", "GET", base + "orders", std::nullopt, kKitchenOrders,
           "[KdsOrder k1,KdsOrder k2]", [&] { return shown(kitchen.getOrders()); }},
          {"getOrdersByIds", "GET", base + "orders-by-ids", byIds, kKitchenOrders,
           "[KdsOrder k1,KdsOrder k2]",
           [&] { return shown(kitchen.getOrdersByIds(Json::parse(byIds))); }},
          {"holdOrder", "PUT", base + "hold", kCallerBody, kTrue, "true",
           [&] { return shown(kitchen.holdOrder(body())); }},
          {"releaseHeldOrder", "PUT", base + "release", kCallerBody, kTrue, "true",
           [&] { return shown(kitchen.releaseHeldOrder(body())); }},
          {"setOrderPosition", "PUT", base + "order-position", kCallerBody, kTrue, "true",
           [&] { return shown(kitchen.setOrderPosition(body())); }},
          {"setPriority", "PUT", base + "priority", kCallerBody,
           R"({"data":{"priorityTime":"2024-03-01T10:00:00.000Z"},"isSuccess":true})",
           "priority 2024-03-01T10:00:00.000Z", [&] { return shown(kitchen.setPriority(body())); }},
          {"servedItem", "PUT", base + "mark-as-done/i%2F1", std::nullopt, kServed,
           "served o1 [i1,i2]", [&] { return shown(kitchen.servedItem(u"i/1"_s)); }},
          {"servedAllByOrder", "PUT", base + "order-completed/o%3F1", std::nullopt, kServed,
           "served o1 [i1,i2]", [&] { return shown(kitchen.servedAllByOrder(u"o?1"_s)); }},
          {"servedAll", "PUT", base + "served-all-orders", std::nullopt, kTrue, "true",
           [&] { return shown(kitchen.servedAll()); }},
          {"getSummaryItems", "GET", base + "summary-items", std::nullopt,
           R"({"data":{"summaryItems":[{"productId":"p1","qty":3}],"hiddenItems":2},"isSuccess":true})",
           "summary 1 hidden 2", [&] { return shown(kitchen.getSummaryItems()); }},
          {"getHistoryCompletedOrders", "GET", base + "recall", std::nullopt, kKitchenOrders,
           "[KdsOrder k1,KdsOrder k2]", [&] { return shown(kitchen.getHistoryCompletedOrders()); }},
          {"recallOrder", "PUT", base + "recall", kCallerBody, kTrue, "true",
           [&] { return shown(kitchen.recallOrder(body())); }},
          {"clearAllHistoryCompletedOrders", "PUT", base + "clear-recall", std::nullopt, kTrue,
           "true", [&] { return shown(kitchen.clearAllHistoryCompletedOrders()); }},
          {"getShopSetting", "GET", base + "shop-setting", std::nullopt,
           R"({"data":[{"shopId":"s1"},{"shopId":"s2"}],"isSuccess":true})",
           "[setting s1,setting s2]", [&] { return shown(kitchen.getShopSetting()); }},
          {"updateShopSetting", "POST", base + "shop-setting", kCallerBody, kSetting, "setting s1",
           [&] { return shown(kitchen.updateShopSetting(body())); }},
      });
}

TEST_F(KitchenServingApiTest, ServingOperations) {
  const QByteArray base = "/api/v1/kiosk/serving/";
  // The three getOrder reads carry their list in a second data inside the outer one, next to
  // unservedItems. Item ids go into the query as a repeated orderItemIds[] key, with the brackets
  // escaped, and the & of "i&2" becomes %26 so that it does not end the value. In the by-table
  // answers an order without orderItems shows as an empty list, and a null data shows as "none",
  // which is distinct from an empty list.
  runApiCases(
      server,
      {
          {"getOrder", "GET", base + "by-orders/s%201", std::nullopt,
           R"({"data":{"unservedItems":3,"data":[{"id":"o1"}]},"isSuccess":true})",
           "unserved 3 [ServingOrder o1]", [&] { return shown(serving.getOrder(u"s 1"_s)); }},
          {"getOrderByTable", "GET", base + "by-tables/s%201", std::nullopt,
           R"({"data":{"unservedItems":3,"data":[{"tableId":"t1"}]},"isSuccess":true})",
           "unserved 3 [ServingTable t1]",
           [&] { return shown(serving.getOrderByTable(u"s 1"_s)); }},
          {"getOrderByItem", "GET", base + "by-items/s%201", std::nullopt,
           R"({"data":{"unservedItems":3,"data":[{"productId":"p1"}]},"isSuccess":true})",
           "unserved 3 [ServingItemProduct p1]",
           [&] { return shown(serving.getOrderByItem(u"s 1"_s)); }},
          {"servedItem", "PUT", base + "served-item?orderItemIds%5B%5D=i1&orderItemIds%5B%5D=i%262",
           std::nullopt, kServed, "served o1 [i1,i2]",
           [&] {
             // Two ids make the key appear twice; the next row passes no list at all, and then the
             // target has no question mark either.
             return shown(serving.servedItem(std::vector{u"i1"_s, u"i&2"_s}));
           }},
          {"servedItem none", "PUT", base + "served-item", std::nullopt, kServed,
           "served o1 [i1,i2]", [&] { return shown(serving.servedItem(std::nullopt)); }},
          {"servedAllByOrder", "PUT", base + "served-all-by-order/o%231", std::nullopt, kServed,
           "served o1 [i1,i2]", [&] { return shown(serving.servedAllByOrder(u"o#1"_s)); }},
          {"servedAllByTable", "PUT", base + "served-all-by-table/t1", std::nullopt,
           R"({"data":[{"id":"o1"},{"id":"o2","orderItems":[{"id":"i3"}]}],"isSuccess":true})",
           "[served o1 [],served o2 [i3]]",
           [&] { return shown(serving.servedAllByTable(u"t1"_s)); }},
          {"servedAllByTable null data", "PUT", base + "served-all-by-table/t1", std::nullopt,
           R"({"data":null,"isSuccess":true})", "none",
           [&] { return shown(serving.servedAllByTable(u"t1"_s)); }},
          {"servedAll", "PUT", base + "shop-orders", std::nullopt, kTrue, "true",
           [&] { return shown(serving.servedAll()); }},
      });
}

TEST_F(KitchenServingApiTest, RecordAnswersMustBeObjects) {
  // The answer is valid JSON and reports success, but its data is a string where a record is
  // expected, so decoding has to fail.
  server.route("PUT", "/api/v1/kds/management/priority",
               CannedResponse::json(200, R"({"data":"high","isSuccess":true})"));
  EXPECT_THROW(runTask(kitchen.setPriority(body())), JsonError);
  // Neither element is a record, and the read raises instead of returning an empty list. Compare
  // the mixed list below, where one record is enough for the read to succeed.
  server.route("GET", "/api/v1/kds/management/orders",
               CannedResponse::json(200, R"({"data":[7,"k"],"isSuccess":true})"));
  EXPECT_THROW(runTask(kitchen.getOrders()), JsonError);
  // A list keeps the elements that are records.
  server.route("GET", "/api/v1/kds/management/orders",
               CannedResponse::json(200, R"({"data":[{"id":"k1"},7],"isSuccess":true})"));
  // Of {"id":"k1"} and 7, the record is kept and the number is dropped without an error.
  const auto orders = runTask(kitchen.getOrders()).data;
  // Both assertions stop the test before the optional is dereferenced or front() is called on an
  // empty list.
  ASSERT_TRUE(orders.has_value());
  ASSERT_EQ(orders->size(), 1u);
  EXPECT_EQ(orders->front().id, u"k1"_s);
}

}  // namespace
