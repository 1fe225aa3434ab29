// The order repository against the rig: each operation's request and answer, the calls shaped
// here (history query, approver bodies, payment-method changes) and the net-café calls that
// never fail.
#include <gtest/gtest.h>

#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/zuzu_api.h"
#include "app/data/repositories/order_repository_impl.h"
#include "operation_table.h"
#include "repository_fixture.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// GoogleTest builds a new fixture for each test, so every test gets its own repository. The
// net-café address is different: it is set through a static call on ZuzuApi and would carry over
// from one test to the next.
class OrderRepositoryTest : public RepositoryFixture {
 protected:
  // Clears the address in the destructor because that also runs when an ASSERT leaves a test body
  // early. Otherwise a later test in the same process could still aim at a rig that no longer
  // exists.
  ~OrderRepositoryTest() override { ZuzuApi::setZuzuUrl(QString(), 0); }

  // Both APIs share one client. This initialiser runs after the base class is constructed but
  // before SetUp, so the client must be ready by the end of the base constructor.
  OrderRepositoryImpl orders{std::make_shared<OrderApiImpl>(client),
                             std::make_shared<ZuzuApiImpl>(client)};
};

// Expected bodies come from the same records that are passed to the calls. The rows therefore
// prove that a record arrives unchanged at the right method and path, not which keys its toJson
// writes. A default-built request is expected where the call gets `{}`.
TEST_F(OrderRepositoryTest, RecordOperationsSendTheRecordAndReturnTheAnswer) {
  // The lambdas capture these records by reference and run twice per row, first for the 200 answer
  // and then for the 500, so the records must stay alive and unchanged until the table is done.
  PlaceOrderRequest place;
  place.shopId = u"s1"_s;
  // Serves both voidOrder and recallOrder, so those two rows differ only in path.
  VoidOrderRequest voiding;
  voiding.orderId = u"o1"_s;
  // Shared by refundOrderItem and refundItemByCash, which send the same body to different paths,
  // the first under v2 and the second under v1.
  RefundItemsRequest refundItems;
  refundItems.orderId = u"o2"_s;
  // clang-format off
  runOperationRows(server, {
      {"placeOrder", "POST", "/api/v1/kiosk/orders/place-order", bodyOf(place), kObject,
       [&] { return briefly(orders.placeOrder(place)); }},
      {"voidOrder", "PUT", "/api/v2/kiosk/orders/void-order", bodyOf(voiding), kTrue,
       [&] { return briefly(orders.voidOrder(voiding)); }},
      {"recallOrder", "PUT", "/api/v2/kiosk/orders/recall", bodyOf(voiding), kTrue,
       [&] { return briefly(orders.recallOrder(voiding)); }},
      {"cancelOrder", "PUT", "/api/v1/kiosk/order/cancel", bodyOf(CancelOrderRequest{}), kTrue,
       [&] { return briefly(orders.cancelOrder({})); }},
      {"checkUniqueTicket", "POST", "/api/v1/kiosk/unique-ticket",
       bodyOf(CheckUniqueTicketRequest{}), kTrue,
       [&] { return briefly(orders.checkUniqueTicket({})); }},
      {"updatePax", "PUT", "/api/v1/kiosk/update-pax", bodyOf(UpdatePaxOrderRequest{}), kTrue,
       [&] { return briefly(orders.updatePax({})); }},
      {"applyDiscount", "POST", "/api/v1/kiosk/order/apply-discount",
       bodyOf(ApplyDiscountRequest{}), kObject,
       [&] { return briefly(orders.applyDiscount({})); }},
      {"applyItemDiscountQty", "PUT", "/api/v1/kiosk/orders/apply-item-discount-qty",
       bodyOf(ApplyItemDiscountQtyRequest{}), kTrue,
       [&] { return briefly(orders.applyItemDiscountQty({})); }},
      {"handleDiscount", "PUT", "/api/v1/kiosk/orders/handle-cart-rule",
       bodyOf(HandleDiscountRequest{}), kObject,
       [&] { return briefly(orders.handleDiscount({})); }},
      {"updateExtraFees", "PUT", "/api/v1/kiosk/orders/extra-fees",
       bodyOf(UpdateExtraFeesRequest{}), kTrue,
       [&] { return briefly(orders.updateExtraFees({})); }},
      {"transferOrder", "PUT", "/api/v1/kiosk/orders/transfer", bodyOf(TransferOrderRequest{}),
       kTrue, [&] { return briefly(orders.transferOrder({})); }},
      {"recallPayment", "PUT", "/api/v2/kiosk/orders/recall-payment",
       bodyOf(RecallPaymentRequest{}), kObject,
       [&] { return briefly(orders.recallPayment({})); }},
      {"refundOrderItem", "PUT", "/api/v2/kiosk/orders/refund-items", bodyOf(refundItems),
       kObject, [&] { return briefly(orders.refundOrderItem(refundItems)); }},
      {"refundItemByCash", "PUT", "/api/v1/kiosk/orders/refund-items-by-cash",
       bodyOf(refundItems), kObject,
       [&] { return briefly(orders.refundItemByCash(refundItems)); }},
      {"refundOrder", "PUT", "/api/v2/kiosk/orders/refund", bodyOf(RefundOrderRequest{}),
       kObject, [&] { return briefly(orders.refundOrder({})); }},
      {"adjustTip", "POST", "/api/v1/kiosk/update-tip", bodyOf(AdjustTipRequest{}), kTrue,
       [&] { return briefly(orders.adjustTip({})); }},
      {"mergeTable", "PUT", "/api/v1/kiosk/merge-table", bodyOf(MergeTableRequest{}), kTrue,
       [&] { return briefly(orders.mergeTable({})); }},
      {"mergeOrder", "PUT", "/api/v1/kiosk/merge-order", bodyOf(MergeOrderRequest{}), kTrue,
       [&] { return briefly(orders.mergeOrder({})); }},
      {"moveOrder", "PUT", "/api/v1/kiosk/move-order", bodyOf(MoveOrderRequest{}), kTrue,
       [&] { return briefly(orders.moveOrder({})); }},
      {"splitOrder", "PUT", "/api/v1/kiosk/split-order", bodyOf(SplitOrderRequest{}), kTrue,
       [&] { return briefly(orders.splitOrder({})); }},
  });
  // clang-format on
}

// A row without a body expects empty bytes, even for the PUT of completeTimeBillable. The id "o/1"
// must arrive as o%2F1, since a bare slash would split it into two path segments. The ids a and b
// become two orderIds[] parameters, with the brackets encoded as %5B%5D.
TEST_F(OrderRepositoryTest, LookupsPassTheirArgumentsThrough) {
  // clang-format off
  runOperationRows(server, {
      {"getOrderById", "GET", "/api/v1/kiosk/orders/o%2F1", std::nullopt, kObject,
       [&] { return briefly(orders.getOrderById(u"o/1"_s)); }},
      {"getOrderByTable", "GET", "/api/v1/kiosk/orders-table/t1", std::nullopt, kList,
       [&] { return briefly(orders.getOrderByTable(u"t1"_s)); }},
      {"getOrderByIds", "GET", "/api/v1/kiosk/orders-by-ids?orderIds%5B%5D=a&orderIds%5B%5D=b",
       std::nullopt, kList, [&] { return briefly(orders.getOrderByIds({u"a"_s, u"b"_s})); }},
      {"getPosOrderDetail", "GET", "/api/v1/kiosk/pos/order/o1", std::nullopt, kObject,
       [&] { return briefly(orders.getPosOrderDetail(u"o1"_s)); }},
      {"getTransactionToRefund", "GET", "/api/v2/kiosk/order-transactions?orderId=o1",
       std::nullopt, kObject, [&] { return briefly(orders.getTransactionToRefund(u"o1"_s)); }},
      {"getItemToRefund", "GET", "/api/v2/kiosk/refund-items/o1", std::nullopt, kObject,
       [&] { return briefly(orders.getItemToRefund(u"o1"_s)); }},
      {"getItemGCToRefund", "GET", "/api/v1/kiosk/refund-gift-cards/o1", std::nullopt, kObject,
       [&] { return briefly(orders.getItemGCToRefund(u"o1"_s)); }},
      {"completeTimeBillable", "PUT", "/api/v1/kiosk/complete-time-order/o1", std::nullopt,
       kTrue, [&] { return briefly(orders.completeTimeBillable(u"o1"_s)); }},
      {"getCountOnlineOrder", "GET", "/api/v1/kiosk/count-online-orders", std::nullopt, kObject,
       [&] { return briefly(orders.getCountOnlineOrder()); }},
  });
  // clang-format on
}

// Queries are compared as whole strings, so parameter order matters as well as content. A caller's
// page size of 20 still goes out as 10, while page index 3 is kept and an unset one becomes 1.
// Unset filters are left out, but a flag set to false is sent, as isMyOrder=false shows.
TEST_F(OrderRepositoryTest, HistoryAsksTenAPageWithoutSortOrderAndJoinsTableIds) {
  struct Case {
    const char* name;
    GetPosOrdersParams params;
    // Percent-encoded and without the leading question mark.
    QByteArray query;
  };
  // Designated initialisers must follow the order in which GetPosOrdersParams declares its fields,
  // so a new filter has to be placed accordingly.
  const std::vector<Case> cases = {
      {"page size and order are not the caller's",
       {.order = u"createdAt desc"_s, .pageIndex = 3, .pageSize = 20},
       "pageSize=10&pageIndex=3"},
      {"table ids joined",
       {.tableIds = std::vector<QString>{u"t1"_s, u"t2"_s}},
       "pageSize=10&pageIndex=1&tableIds=t1%2Ct2"},
      {"empty table list not sent",
       {.tableIds = std::vector<QString>{}},
       "pageSize=10&pageIndex=1"},
      {"date in UTC and every filter",
       {.date = DateTime::utc(2024, 5, 1, 17),
        .createdBy = u"u1"_s,
        .filter = u"A&B"_s,
        .isGetOrderItem = true,
        .isMyOrder = false,
        .orderStatus = u"paid"_s,
        .shiftEmployeeId = u"e1"_s,
        .shopId = u"s1"_s,
        .type = u"dine_in"_s},
       "date=2024-05-01T17%3A00%3A00.000Z&type=dine_in&orderStatus=paid&shopId=s1&pageSize=10&"
       "pageIndex=1&filter=A%26B&isGetOrderItem=true&isMyOrder=false&createdBy=u1&"
       "shiftEmployeeId=e1"},
  };
  // One route serves all cases, as it is registered by path without the query. The outer "data"
  // belongs to the envelope; the inner one is the page's list, next to its total.
  server.route(
      "GET", "/api/v1/kiosk/pos/orders",
      CannedResponse::json(200, R"({"data":{"data":[{"id":"o1"}],"total":1},"isSuccess":true})"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the requests of earlier cases would add up, and both the count of one and
    // front() would be wrong from the second case on.
    server.clearRequests();
    const auto page = runTask(orders.getPosOrders(c.params));
    ASSERT_TRUE(page.data);
    EXPECT_EQ(page.data->total, 1);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().query, c.query);
  }
}

// Here the expected bodies are literal text, so key names and their order are pinned. A missing
// approver must be sent as null, not left out. Confirm and reject carry the order id in the path,
// whereas changePaymentMethod carries it in the body.
TEST_F(OrderRepositoryTest, ApproverBodiesAreBuiltHere) {
  TransactionPaymentMethodChange cash{u"tx1"_s, u"cash"_s};
  TransactionPaymentMethodChange custom{u"tx2"_s, u"custom-Voucher"_s};
  // Spliced into the expected text between orderId and approvedById. It fixes the order of the
  // entries, cash before custom, while their inner layout is taken from toJson as it is.
  const Json changes = Json::array({cash.toJson(), custom.toJson()});
  // clang-format off
  runOperationRows(server, {
      {"confirmOrder", "PUT", "/api/v2/kiosk/orders/confirm-order/o1",
       QByteArray(R"({"approvedById":"m1"})"), R"({"data":{"orderStatus":"confirm"},"isSuccess":true})",
       [&] { return briefly(orders.confirmOrder(u"m1"_s, u"o1"_s)); }},
      {"rejectOrder", "PUT", "/api/v1/kiosk/orders/reject-order/o1",
       QByteArray(R"({"approvedById":"m1"})"), kTrue,
       [&] { return briefly(orders.rejectOrder(u"m1"_s, u"o1"_s)); }},
      {"confirmOrder", "PUT", "/api/v2/kiosk/orders/confirm-order/o2",
       QByteArray(R"({"approvedById":null})"), R"({"data":{"orderStatus":"confirm"},"isSuccess":true})",
       [&] { return briefly(orders.confirmOrder(std::nullopt, u"o2"_s)); }},
      {"rejectOrder", "PUT", "/api/v1/kiosk/orders/reject-order/o2",
       QByteArray(R"({"approvedById":null})"), kTrue,
       [&] { return briefly(orders.rejectOrder(std::nullopt, u"o2"_s)); }},
      {"changePaymentMethod", "PUT", "/api/v1/kiosk/orders/change-payment-method",
       QByteArray::fromStdString(R"({"orderId":"o1","transactions":)" + changes.dump() +
                                 R"(,"approvedById":"m1"})"),
       kTrue, [&] { return briefly(orders.changePaymentMethod(u"m1"_s, u"o1"_s, {cash, custom})); }},
  });
  // clang-format on
}

// Whatever the service does, the caller gets an envelope with data and no exception. An exception
// escaping runTask would fail the test.
TEST_F(OrderRepositoryTest, NetCafeCallsNeverFailAndSucceedOnlyOnStatusOne) {
  // A second rig beside the fixture's server, so that requests to the net-café service can be told
  // apart from those to the backend.
  HttpTestServer cafe;
  ZuzuApi::setZuzuUrl(u"127.0.0.1"_s, cafe.port());
  DeductRequest deduct;
  deduct.orderid = u"o1"_s;
  ZuzuMessRequest mess;
  mess.content = u"hi"_s;

  struct Case {
    const char* name;
    CannedResponse answer;
    bool success;
    // None means that nothing of the answer is kept: the loop then expects a default-built
    // ZuzuDeductRes.
    std::optional<QString> status;  // of the answer handed back
  };
  // Success needs the string "1". A "0" is unsuccessful but its answer is still handed back,
  // whereas a numeric 1 is treated like a 500 or a hang-up and yields the default result.
  const std::vector<Case> cases = {
      {"status 1", CannedResponse::json(200, R"({"status":"1","message":"ok"})"), true, u"1"_s},
      {"status 0", CannedResponse::json(200, R"({"status":"0","error":"no credit"})"), false,
       u"0"_s},
      {"status as a number", CannedResponse::json(200, R"({"status":1})"), false, std::nullopt},
      {"service error", CannedResponse::json(500, "{}"), false, std::nullopt},
      {"hang-up", CannedResponse{.closeWithoutAnswer = true}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cafe.route("POST", "/udeduct", c.answer);
    cafe.route("POST", "/mess", c.answer);
    // Both calls finish, in this order, before the loop body first runs. The braced list requires
    // them to return the same type.
    for (const auto& answer : {runTask(orders.deduct(deduct)), runTask(orders.zuzuMess(mess))}) {
      EXPECT_EQ(answer.isSuccess, c.success);
      ASSERT_TRUE(answer.data);
      EXPECT_EQ(answer.data->status, c.status);
      if (!c.status) {
        EXPECT_EQ(*answer.data, ZuzuDeductRes{});
      }
    }
  }
  // Requests pile up over the five cases, one or more for each. The lower bound leaves room for a
  // request being repeated, for instance after the hang-up.
  EXPECT_GE(cafe.countOf("POST", "/udeduct"), 5);
  EXPECT_TRUE(server.requests().empty());

  // No address from the settings: refused before any request, still no failure.
  ZuzuApi::setZuzuUrl(QString(), 0);
  // Drops the requests of the loop above, so that the final check sees only what the refused call
  // might send.
  cafe.clearRequests();
  // Must start before the call, since the refusal does not reach the caller as an exception and
  // its reason is looked for in the console output.
  StdoutCapture console;
  const auto refused = runTask(orders.deduct(deduct));
  EXPECT_TRUE(console.stop().contains("[Zuzu] deduct failed"));
  EXPECT_FALSE(refused.isSuccess);
  // An empty optional never equals a value, so this also proves that data is present.
  EXPECT_EQ(refused.data, ZuzuDeductRes{});
  EXPECT_TRUE(cafe.requests().empty());
}

}  // namespace
