// The order operations against the rig: method, target, body bytes, and the decoded answer.
#include <gtest/gtest.h>

#include "api_case_table.h"
#include "app/data/datasources/remote/order_api.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the order operations against the fixture's test server, mostly as rows of a table. A row
// holds the expected verb, target and body, the answer to serve, the text that the decoded result
// should show as, and a lambda that makes the call. Rows for operations that take nothing but a
// JSON body are built by one helper; the others are written out. The last test works without a
// table: it routes one malformed or empty answer at a time and checks whether the call throws or
// returns a value.
constexpr const char* kPlaced = R"({"data":{"result":true,"orderId":"o9"},"isSuccess":true})";
// The expected text for this answer is "discounted 250 errors 1": the amount is shown as a number,
// but the error ids only as a count, so changing "d2" would not fail the row while adding a second
// id would.
constexpr const char* kDiscounted =
    R"({"data":{"discountedAmount":250.0,"discountErrorIds":["d2"]},"isSuccess":true})";
constexpr const char* kHandled =
    R"({"data":{"order":{"id":"o1"},"expiredDiscount":[{"id":"d1"}]},"isSuccess":true})";
constexpr const char* kRecalled =
    R"({"data":{"result":true,"transactionIds":["t1","t2"]},"isSuccess":true})";
// The outer "data" is the envelope and the inner one is the transaction list, with the remaining
// amount and the cash flag as its siblings. The row that uses this expects "remain 1500 cash
// true".
constexpr const char* kTransactions =
    R"({"data":{"data":[],"remainAmount":1500.0,"isAcceptCash":true},"isSuccess":true})";
constexpr const char* kItems = R"({"data":{"items":[]},"isSuccess":true})";
// Both lists are empty, so the three refund rows expect "paid 0 remain 0", which are list sizes
// and not amounts of money.
constexpr const char* kRefunded =
    R"({"data":{"result":true,"paid":[],"remain":[]},"isSuccess":true})";
// The list sits directly under "data" here, unlike the paged answer of getPosOrders, which nests
// it one level deeper beside a total.
constexpr const char* kOrders = R"({"data":[{"id":"o1"},{"id":"o2"}],"isSuccess":true})";

// Every test in this fixture runs with an access token in place. The members are rebuilt for each
// test, as gtest constructs a new fixture object every time.
class OrderApiTest : public NetworkFixture {
 protected:
  // This body runs after the member initializers below, so the client already exists when the
  // token is set.
  OrderApiTest() { tokens->access = QStringLiteral("access-A"); }

  // Parsed from the same text that withBody lists as the expected body, so an operation has to
  // forward the JSON unchanged for its row to match.
  static Json body() { return Json::parse(kCallerBody); }

  // A body operation answered with `answer`.
  template <class R>
  OperationCase withBody(const char* name, QByteArray method, QByteArray target, const char* answer,
                         std::string decoded, QCoro::Task<R> (OrderApi::*op)(Json)) {
    // R is deduced from the member pointer, so one helper covers operations with different answer
    // types. The lambda copies op because the parameter is gone once withBody returns, and it
    // keeps only a pointer to the fixture, so a row must not outlive the test. The answer is held
    // as a plain pointer or copied by the case type, so pass text with static lifetime, like the
    // constants above.
    return {name, method, target, kCallerBody, answer, std::move(decoded), [this, op] {
              return shown((api.*op)(body()));
            }};
  }

  // Must stay declared before api: members are initialized in declaration order, and api's
  // initializer reads this pointer.
  std::shared_ptr<HttpClient> client = pos();
  OrderApiImpl api{client};
};

TEST_F(OrderApiTest, SaleEditingAndTableMoves) {
  // The space and the slash test path encoding: the id has to appear as o%201%2F2, since a bare
  // slash would split it into two path segments. The table id t?1#1 does the same for the
  // characters that would otherwise start a query or a fragment, and becomes t%3F1%231.
  const QString id = u"o 1/2"_s;
  // The expected targets mix /api/v1 and /api/v2 (voidOrder and recallOrder use v2 here), so the
  // version belongs to the single operation and cannot be changed for all of them at once.
  runApiCases(
      server,
      {
          {"getOrderById", "GET", "/api/v1/kiosk/orders/o%201%2F2", std::nullopt,
           R"({"data":{"id":"o1"},"isSuccess":true})", "Order o1",
           [&] { return shown(api.getOrderById(id)); }},
          {"getOrderByTable", "GET", "/api/v1/kiosk/orders-table/t%3F1%231", std::nullopt, kOrders,
           "[Order o1,Order o2]", [&] { return shown(api.getOrderByTable(u"t?1#1"_s)); }},
          {"getOrderByIds", "GET",
           "/api/v1/kiosk/orders-by-ids?orderIds%5B%5D=a&orderIds%5B%5D=b%26c", std::nullopt,
           kOrders, "[Order o1,Order o2]",
           [&] {
             // A list repeats its key once per element, in order, with the brackets encoded too.
             // The ampersand in "b&c" becomes %26, otherwise the server would read a second
             // parameter named c. The two rows that follow show that no list and an empty list
             // both produce a target without any query.
             return shown(api.getOrderByIds(std::vector{u"a"_s, u"b&c"_s}));
           }},
          {"getOrderByIds none", "GET", "/api/v1/kiosk/orders-by-ids", std::nullopt, kOrders,
           "[Order o1,Order o2]", [&] { return shown(api.getOrderByIds(std::nullopt)); }},
          {"getOrderByIds empty", "GET", "/api/v1/kiosk/orders-by-ids", std::nullopt, kOrders,
           "[Order o1,Order o2]", [&] { return shown(api.getOrderByIds(std::vector<QString>{})); }},
          {"getCountOnlineOrder", "GET", "/api/v1/kiosk/count-online-orders", std::nullopt,
           R"({"data":{"count":4},"isSuccess":true})", "count 4",
           [&] { return shown(api.getCountOnlineOrder()); }},
          withBody("placeOrder", "POST", "/api/v1/kiosk/orders/place-order", kPlaced, "placed o9",
                   &OrderApi::placeOrder),
          withBody("checkUniqueTicket", "POST", "/api/v1/kiosk/unique-ticket", kTrue, "true",
                   &OrderApi::checkUniqueTicket),
          withBody("applyDiscount", "POST", "/api/v1/kiosk/order/apply-discount", kDiscounted,
                   "discounted 250 errors 1", &OrderApi::applyDiscount),
          withBody("handleDiscount", "PUT", "/api/v1/kiosk/orders/handle-cart-rule", kHandled,
                   "Order o1 expired 1", &OrderApi::handleDiscount),
          withBody("applyItemDiscountQty", "PUT", "/api/v1/kiosk/orders/apply-item-discount-qty",
                   kTrue, "true", &OrderApi::applyItemDiscountQty),
          withBody("updatePax", "PUT", "/api/v1/kiosk/update-pax", kTrue, "true",
                   &OrderApi::updatePax),
          withBody("updateExtraFees", "PUT", "/api/v1/kiosk/orders/extra-fees", kTrue, "true",
                   &OrderApi::updateExtraFees),
          {"completeTimeBillable", "PUT", "/api/v1/kiosk/complete-time-order/123", std::nullopt,
           kTrue, "true", [&] { return shown(api.completeTimeBillable(u"123"_s)); }},
          withBody("voidOrder", "PUT", "/api/v2/kiosk/orders/void-order", kTrue, "true",
                   &OrderApi::voidOrder),
          withBody("recallOrder", "PUT", "/api/v2/kiosk/orders/recall", kTrue, "true",
                   &OrderApi::recallOrder),
          withBody("mergeTable", "PUT", "/api/v1/kiosk/merge-table", kTrue, "true",
                   &OrderApi::mergeTable),
          withBody("mergeOrder", "PUT", "/api/v1/kiosk/merge-order", kTrue, "true",
                   &OrderApi::mergeOrder),
          withBody("moveOrder", "PUT", "/api/v1/kiosk/move-order", kTrue, "true",
                   &OrderApi::moveOrder),
          withBody("splitOrder", "PUT", "/api/v1/kiosk/split-order", kTrue, "true",
                   &OrderApi::splitOrder),
      });
}

TEST_F(OrderApiTest, HistoryAndAfterSaleActions) {
  const QString id = u"o 1/2"_s;
  // Used both as the expected body and, parsed, as the argument. confirmOrder and rejectOrder take
  // an id as well as a body, so their rows are written out: withBody accepts only operations whose
  // single parameter is the JSON.
  const char* approved = R"({"approvedById":"e1"})";
  // The same id travels in two ways here: most lookups put it in the path, while
  // getTransactionToRefund sends it as the orderId query value. The encoding is the same in both
  // places, with %20 for the space and not a plus sign.
  runApiCases(
      server,
      {
          {"getPosOrderDetail", "GET", "/api/v1/kiosk/pos/order/o%201%2F2", std::nullopt,
           R"({"data":{"id":"p1"},"isSuccess":true})", "PosOrder p1",
           [&] { return shown(api.getPosOrderDetail(id)); }},
          {"confirmOrder", "PUT", "/api/v2/kiosk/orders/confirm-order/o%201%2F2", approved,
           R"({"data":{"orderStatus":"confirm"},"isSuccess":true})", "confirm",
           [&] { return shown(api.confirmOrder(id, Json::parse(approved))); }},
          {"rejectOrder", "PUT", "/api/v1/kiosk/orders/reject-order/o%201%2F2", approved, kTrue,
           "true", [&] { return shown(api.rejectOrder(id, Json::parse(approved))); }},
          withBody("cancelOrder", "PUT", "/api/v1/kiosk/order/cancel", kTrue, "true",
                   &OrderApi::cancelOrder),
          withBody("transferOrder", "PUT", "/api/v1/kiosk/orders/transfer", kTrue, "true",
                   &OrderApi::transferOrder),
          withBody("changePaymentMethod", "PUT", "/api/v1/kiosk/orders/change-payment-method",
                   kTrue, "true", &OrderApi::changePaymentMethod),
          withBody("recallPayment", "PUT", "/api/v2/kiosk/orders/recall-payment", kRecalled,
                   "recalled t1,t2", &OrderApi::recallPayment),
          withBody("adjustTip", "POST", "/api/v1/kiosk/update-tip", kTrue, "true",
                   &OrderApi::adjustTip),
          {"getTransactionToRefund", "GET", "/api/v2/kiosk/order-transactions?orderId=o%201%2F2",
           std::nullopt, kTransactions, "remain 1500 cash true",
           [&] { return shown(api.getTransactionToRefund(id)); }},
          {"getItemToRefund", "GET", "/api/v2/kiosk/refund-items/o%201%2F2", std::nullopt, kItems,
           "items 0", [&] { return shown(api.getItemToRefund(id)); }},
          {"getItemGCToRefund", "GET", "/api/v1/kiosk/refund-gift-cards/o%201%2F2", std::nullopt,
           kItems, "items 0", [&] { return shown(api.getItemGCToRefund(id)); }},
          withBody("refundOrder", "PUT", "/api/v2/kiosk/orders/refund", kRefunded,
                   "paid 0 remain 0", &OrderApi::refundOrder),
          withBody("refundOrderItem", "PUT", "/api/v2/kiosk/orders/refund-items", kRefunded,
                   "paid 0 remain 0", &OrderApi::refundOrderItem),
          withBody("refundItemByCash", "PUT", "/api/v1/kiosk/orders/refund-items-by-cash",
                   kRefunded, "paid 0 remain 0", &OrderApi::refundItemByCash),
      });
}

TEST_F(OrderApiTest, PosOrdersSendOnlyTheGivenFiltersInOrder) {
  // The total is 12 while the page holds two orders, so the expected "12:[PosOrder p1,PosOrder
  // p2]" can only come from reading the total and not from counting the list.
  const char* page = R"({"data":{"data":[{"id":"p1"},{"id":"p2"}],"total":12},"isSuccess":true})";
  // The query is taken by value and copied again into the returned lambda, because the braced
  // argument is a temporary that no longer exists when the row is run.
  auto call = [&](PosOrdersQuery q) { return [this, q] { return shown(api.getPosOrders(q)); }; };
  // Neither row sets pageSize, yet both targets carry pageSize=10, and the second gets pageIndex=1
  // the same way, so these two have defaults. The other fields are left out when unset.
  // isGetOrderItem=false is sent, so false is not the same as unset. The parameters follow a fixed
  // order that a reordering of the add calls would break.
  runApiCases(
      server,
      {
          {"page 2 of one shop", "GET",
           "/api/v1/kiosk/pos/orders?shopId=s1&pageSize=10&pageIndex=2", std::nullopt, page,
           "12:[PosOrder p1,PosOrder p2]", call({.shopId = u"s1"_s, .pageIndex = 2})},
          {"every filter", "GET",
           "/api/v1/kiosk/pos/orders?date=2024-03-01T00%3A00%3A00.000Z&type=dine_in&orderStatus="
           "paid&shopId=s1&pageSize=10&pageIndex=1&filter=A%26B%20c&isGetOrderItem=false&"
           "isMyOrder=true&tableIds=t1%2Ct2&createdBy=e1&shiftEmployeeId=e2",
           std::nullopt, page, "12:[PosOrder p1,PosOrder p2]",
           call({.date = u"2024-03-01T00:00:00.000Z"_s,
                 .type = u"dine_in"_s,
                 .orderStatus = u"paid"_s,
                 .shopId = u"s1"_s,
                 .filter = u"A&B c"_s,
                 .isGetOrderItem = false,
                 .isMyOrder = true,
                 .tableIds = u"t1,t2"_s,
                 .createdBy = u"e1"_s,
                 .shiftEmployeeId = u"e2"_s})},
      });
}

TEST_F(OrderApiTest, AnswersOfTheWrongShape) {
  // A string "true" is not converted to a boolean.
  server.route("POST", "/api/v1/kiosk/unique-ticket",
               CannedResponse::json(200, R"({"data":"true","isSuccess":true})"));
  EXPECT_THROW(runTask(api.checkUniqueTicket(body())), JsonError);
  // Here the envelope is well formed but holds a list where the refund record needs an object.
  server.route("PUT", "/api/v2/kiosk/orders/refund",
               CannedResponse::json(200, R"({"data":[1],"isSuccess":true})"));
  EXPECT_THROW(runTask(api.refundOrder(body())), JsonError);
  // The outer object is right and the fault is one level down: the inner "data" is a single order
  // instead of a list. The route names only the path, although the request also carries the
  // default paging parameters.
  server.route("GET", "/api/v1/kiosk/pos/orders",
               CannedResponse::json(200, R"({"data":{"data":{"id":"p1"}},"isSuccess":true})"));
  EXPECT_THROW(runTask(api.getPosOrders({})), JsonError);

  // A list that is not an array is a malformed answer; a null one is no data.
  server.route("GET", "/api/v1/kiosk/orders-table/t1",
               CannedResponse::json(200, R"({"data":{"id":"o1"},"isSuccess":true})"));
  EXPECT_THROW(runTask(api.getOrderByTable(u"t1"_s)), JsonError);
  // Routing the same verb and path again replaces the earlier answer, which is how one target can
  // be tried with three different bodies.
  server.route("GET", "/api/v1/kiosk/orders-table/t1",
               CannedResponse::json(200, R"({"data":null,"isSuccess":true})"));
  // Null shows as "none" and the empty list below as "[]". Callers can tell the two apart, so
  // decoding must not fold one into the other.
  EXPECT_EQ(show(runTask(api.getOrderByTable(u"t1"_s))), "none");
  server.route("GET", "/api/v1/kiosk/orders-table/t1",
               CannedResponse::json(200, R"({"data":[],"isSuccess":true})"));
  EXPECT_EQ(show(runTask(api.getOrderByTable(u"t1"_s))), "[]");

  // An empty 200 is a decoding failure, not an empty success.
  server.route("PUT", "/api/v2/kiosk/orders/void-order", CannedResponse::json(200, ""));
  EXPECT_THROW(runTask(api.voidOrder(body())), JsonError);
}

}  // namespace
