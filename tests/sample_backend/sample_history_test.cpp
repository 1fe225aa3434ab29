// The sample shop's order history: the list with its filters and pages, the answers to online
// orders, cancellation and payment, refunds, the change of payment method and of owner, the
// print counter and the announced online order, each with its refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/requests/refund_requests.h"
#include "app/data/models/responses/order_responses.h"
#include "app/data/models/responses/refund_responses.h"
#include "sample_backend/control.h"
#include "sample_backend/realtime.h"
#include "tests/sample_backend/sample_shop_fixture.h"
#include "tests/support/mqtt_peers.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using History = zelmora::BaseResponse<zelmora::PaginationResponse<zelmora::PosOrder>>;

// Signs one staff account in at both sample shops and gives the tests two views of the result: the
// HTTP answer through list, all and put, and the shop's own record through stored. Most checks
// need both, since a refusal must return the right code and also leave the record as it was.
class SampleHistoryTest : public SampleShopTest {
 protected:
  // One token per shop. They are not interchangeable: the San Francisco token asking for shop-hcm
  // is answered with shop_not_allowed.
  QByteArray sf, hcm;

  // The base set-up has to run before the sign-ins, which already send requests to the shop.
  void SetUp() override {
    SampleShopTest::SetUp();
    sf = signIn("0901000001", "111111", "shop-sf");
    hcm = signIn("0901000001", "111111", "shop-hcm");
  }

  // The query goes into the path as it stands, so callers must percent-encode spaces and
  // diacritics themselves. A wrong status is recorded with EXPECT, because ASSERT cannot be used
  // in a function that returns a value; parsing then goes on with whatever body came.
  History list(const std::string& query, const QByteArray& token, int status = 200) {
    const auto response = send("GET", ("/api/v1/kiosk/pos/orders?" + query).c_str(), {}, token);
    EXPECT_EQ(response.status, status) << query << ": " << response.body.toStdString();
    return History::fromJson(json(response));
  }
  // Asks for a page of 1000, far above the 59 orders of a shop, so one answer holds every match.
  // It dereferences both the answer's data and its page, so use it with queries that are meant to
  // succeed, and don't put a pageSize of your own in the query.
  std::vector<zelmora::PosOrder> all(const std::string& query, const QByteArray& token) {
    return *list(query + "&pageSize=1000", token).data->data;
  }
  // Reads the record straight from the shop instead of through a request, and returns a copy. A
  // value taken before a refused call can therefore be compared whole with one taken after it. An
  // unknown id throws.
  Json stored(const char* id) { return shop->orders().at(QString::fromUtf8(id)); }
  // Callers pass the body as nested braces, which Json turns into an object when each inner pair
  // starts with a string.
  HttpResponse put(const std::string& path, const Json& body, const QByteArray& token) {
    return send("PUT", path.c_str(), body.dump(), token);
  }
  // An answer without an error gives an empty string, so a call that unexpectedly succeeds shows
  // up as a mismatch with the expected code.
  std::string errorOf(const HttpResponse& response) {
    return error(response).error.value_or(QString()).toStdString();
  }
  // A failed ASSERT leaves this helper but not the test that called it, so later failures in the
  // same test may stem from a shift that did not open here.
  void openShift(const QByteArray& token, const char* shopId) {
    ASSERT_EQ(send("POST", "/api/v1/kiosk/management/shift/check-in",
                   Json{{"shopId", shopId}, {"startingCash", 0}}.dump(), token)
                  .status,
              200);
  }
};

// Comparing sets ignores the order of the list. Orders without an id would all collapse into one
// empty string.
std::set<QString> idsOf(const std::vector<zelmora::PosOrder>& orders) {
  std::set<QString> ids;
  for (const auto& o : orders) ids.insert(o.id.value_or(QString()));
  return ids;
}

// The count the list shows is of the units each order still holds: its lines' quantities less
// voids and refunds, deleted lines left out, for seeded, sample and placed orders alike.
TEST_F(SampleHistoryTest, TheListedItemCountIsTheUnitsAnOrderStillHolds) {
  // Works on the complete list so that each order's itemQuantity can be recomputed from its stored
  // lines.
  const auto orders = all("shopId=shop-sf&orderStatus=all", sf);
  ASSERT_FALSE(orders.empty());
  // Counts orders with a void, a refund or a deleted line. Without it the test would still pass on
  // data where nothing was ever taken off, and the subtraction would go untested.
  int withVoidsOrRefunds = 0;
  for (const auto& o : orders) {
    const Json order = stored(o.id.value_or(QString()).toUtf8().constData());
    double units = 0;
    bool reduced = false;
    for (const Json& line : order.value("orderItems", Json::array())) {
      // A deletion shows as a text timestamp; a null or missing value means the line is live. A
      // deleted line adds no units at all, but it does mark the order as reduced.
      if (line.value("deletedAt", Json()).is_string()) {
        reduced = true;
        continue;
      }
      // Voided and refunded units are added together. For sf-refund-items, two combos with nothing
      // off and two coffees with one refunded give 2 + (2 - 1) = 3 units.
      const double off = line.value("deleteQty", 0.0) + line.value("qtyRefunded", 0.0);
      reduced = reduced || off > 0;
      // The floor of zero is applied to each line, so a line with more taken off than it held
      // cannot eat into the units of another line.
      units += std::max(0.0, line.value("qty", 0.0) - off);
    }
    withVoidsOrRefunds += reduced ? 1 : 0;
    // Comparing with an optional makes a missing count fail too, even where the expected number is
    // 0.
    EXPECT_EQ(o.itemQuantity, std::optional<std::int64_t>(static_cast<std::int64_t>(units)))
        << o.id.value_or(QString()).toStdString();
  }
  EXPECT_GT(withVoidsOrRefunds, 0) << "the table holds orders with voids or refunds";
}

// Shows that the status groups neither overlap nor leave an order out: every order in a group has
// one of that group's statuses, and the group sizes add up to the total for "all". The same is
// done for the two order types.
TEST_F(SampleHistoryTest, StatusGroupsAndTypesPartitionTheShopsOrders) {
  const auto everything = list("shopId=shop-sf&orderStatus=all&pageIndex=1&pageSize=10", sf);
  ASSERT_TRUE(everything.data);
  // The total counts all matches and not the page, hence 59 here beside a page of 10.
  EXPECT_EQ(everything.data->total, 59);  // 19 seeded, 22 samples and 18 paid ones
  EXPECT_EQ(everything.data->data->size(), 10u);
  using S = zelmora::OrderStatusEnum;
  // A filter word, the statuses it may return, and how many of the shop's orders carry them.
  struct Group {
    const char* name;
    std::set<S> statuses;
    std::int64_t count;
  };
  // A filter word can cover several statuses: "serving" takes confirmed and processing orders,
  // "failed" takes canceled, failed and rejected ones. The counts add up to 2 + 19 + 32 + 2 + 4 =
  // 59, so a change in the sample orders has to be carried into this table and into the total
  // above.
  const std::vector<Group> groups = {{"waiting", {S::waiting}, 2},
                                     {"serving", {S::confirm, S::processing}, 19},
                                     {"completed", {S::completed}, 32},
                                     {"refunded", {S::refunded}, 2},
                                     {"failed", {S::canceled, S::failed, S::reject}, 4}};
  std::int64_t sum = 0;
  for (const Group& g : groups) {
    const auto orders = all(std::string("shopId=shop-sf&orderStatus=") + g.name, sf);
    EXPECT_EQ(std::int64_t(orders.size()), g.count) << g.name;
    // The status is checked for presence first, so an order without one fails here and is not
    // dereferenced.
    for (const auto& o : orders) EXPECT_TRUE(o.status && g.statuses.count(*o.status)) << g.name;
    sum += std::int64_t(orders.size());
  }
  // If a status belonged to no group, its orders would be missing from the sum and this would fall
  // short of the total.
  EXPECT_EQ(sum, everything.data->total);

  const auto toGo = all("shopId=shop-sf&orderStatus=all&type=to_go", sf);
  const auto dineIn = all("shopId=shop-sf&orderStatus=all&type=dine_in", sf);
  for (const auto& o : toGo) EXPECT_EQ(o.toGo, true);
  // The check is "not true" and not "false", so an order that carries no such flag still counts as
  // dine-in.
  for (const auto& o : dineIn) EXPECT_NE(o.toGo, true);
  EXPECT_EQ(std::int64_t(toGo.size() + dineIn.size()), everything.data->total);
  EXPECT_TRUE(idsOf(toGo).count(u"sf-online-togo"_s));
  EXPECT_TRUE(idsOf(dineIn).count(u"sf-open-table"_s));

  // Lines come unless asked not to; the detail always has them.
  EXPECT_TRUE(all("shopId=shop-sf&isGetOrderItem=false", sf).front().orderItems.empty());
  // Two lines come back here although the request says nothing about order items, in contrast to
  // the list above, which was told to leave them out.
  const auto detail = send("GET", "/api/v1/kiosk/pos/order/sf-refund-items", {}, sf);
  const auto order = zelmora::BaseResponse<zelmora::PosOrder>::fromJson(json(detail));
  ASSERT_TRUE(order.data);
  EXPECT_EQ(order.data->orderItems.size(), 2u);
  EXPECT_EQ(order.data->serverName(), u"Minh Trần Văn"_s);
}

// Walks all six pages and checks three things across page borders: the times never rise, no order
// appears twice, and together the pages hold all 59 orders.
TEST_F(SampleHistoryTest, PagesAreNewestFirstAndAPagePastTheEndIsEmpty) {
  std::set<QString> seen;
  // Starts at the largest value so that the first order passes the comparison. It is kept from
  // page to page, which is what makes the check span the borders.
  qint64 previous = std::numeric_limits<qint64>::max();
  for (int page = 1; page <= 6; ++page) {
    const auto answer =
        list("shopId=shop-sf&orderStatus=all&pageSize=10&pageIndex=" + std::to_string(page), sf);
    EXPECT_EQ(answer.data->total, 59);
    // Five full pages hold 50 orders, which leaves 9 for the sixth.
    EXPECT_EQ(answer.data->data->size(), page < 6 ? 10u : 9u);
    for (const auto& o : *answer.data->data) {
      const qint64 at = o.createdAt->millisecondsSinceEpoch();
      // Equal times are allowed, because two orders may be created in the same millisecond.
      EXPECT_LE(at, previous);
      previous = at;
      // The insert reports false for an id that is already there, which would mean that two pages
      // overlap.
      EXPECT_TRUE(seen.insert(*o.id).second) << o.id->toStdString() << " twice";
    }
  }
  EXPECT_EQ(seen.size(), 59u);
  // Page 9 would begin after the 80th order. The answer is still a success with the true total, so
  // a client can tell that it went too far. The query names no status and still counts 59, the
  // same as with orderStatus=all.
  const auto past = list("shopId=shop-sf&pageIndex=9&pageSize=10", sf);
  EXPECT_TRUE(past.data->data->empty());
  EXPECT_EQ(past.data->total, 59);

  EXPECT_EQ(errorOf(send("GET", "/api/v1/kiosk/pos/orders?shopId=shop-hcm", {}, sf)),
            "shop_not_allowed");
  // One bad value per parameter. Each is refused and not replaced by a default, so a mistyped
  // filter can't pass for a wider list.
  for (const char* bad : {"pageIndex=0", "pageSize=x", "orderStatus=open", "type=delivery",
                          "date=yesterday", "isGetOrderItem=1"})
    EXPECT_EQ(
        errorOf(send("GET", (std::string("/api/v1/kiosk/pos/orders?") + bad).c_str(), {}, sf)),
        "invalid_request")
        << bad;
}

TEST_F(SampleHistoryTest, TheDateFilterTakesTheDayFromALocalMidnightInEitherZone) {
  // The clock stands at 2026-01-01T00:00Z: 07:00 in Ho Chi Minh City, 16:00 on 31 December in
  // San Francisco. Each day holds the 24 hours from its local midnight.
  struct Case {
    // The date parameter is the UTC instant of the shop's local midnight, not a calendar date;
    // count is the number of orders expected in the day that starts there.
    const char* shopId;
    const char* midnight;
    std::int64_t count;
  };
  // Midnight in Ho Chi Minh City (UTC+7) is 17:00Z on the day before, and midnight in San
  // Francisco (UTC-8) is 08:00Z on the same day. The 28 orders of "today" therefore fall on 1
  // January in one shop and on 31 December in the other. The last row shows that a day without
  // orders gives an empty list and no error.
  const Case cases[] = {{"shop-hcm", "2025-12-31T17:00:00.000Z", 28},
                        {"shop-hcm", "2025-12-30T17:00:00.000Z", 17},
                        {"shop-sf", "2025-12-31T08:00:00.000Z", 28},
                        {"shop-sf", "2025-12-30T08:00:00.000Z", 17},
                        {"shop-sf", "2025-12-01T08:00:00.000Z", 0}};
  for (const Case& c : cases) {
    // The token must match the shop, or the list would be refused. The string_view makes this a
    // comparison of characters, where two plain pointers would compare addresses.
    const QByteArray& token = std::string_view(c.shopId) == "shop-sf" ? sf : hcm;
    const auto orders = all(std::string("shopId=") + c.shopId + "&date=" + c.midnight, token);
    EXPECT_EQ(std::int64_t(orders.size()), c.count) << c.shopId << " " << c.midnight;
    const auto start = zelmora::DateTime::parse(c.midnight).millisecondsSinceEpoch();
    for (const auto& o : orders) {
      EXPECT_GE(o.createdAt->millisecondsSinceEpoch(), start);
      // The end is exclusive: an order made exactly at the next midnight belongs to the next day.
      EXPECT_LT(o.createdAt->millisecondsSinceEpoch(), start + 24 * 3600 * 1000);
    }
  }
}

TEST_F(SampleHistoryTest, SearchTablesCreatorAndShiftManagerNarrowTheList) {
  // Search ignores case and diacritics over names, phone, table and numbers.
  const auto withMarks = all("shopId=shop-hcm&filter=L%C3%AA%20Qu%E1%BB%91c", hcm);  // "Lê Quốc"
  // The same name without marks and in mixed case. Both spellings must find the same orders.
  const auto plain = all("shopId=shop-hcm&filter=le%20QUOC", hcm);
  // Has to hold before the sets are compared, since two empty results would be equal as well.
  EXPECT_FALSE(plain.empty());
  EXPECT_EQ(idsOf(withMarks), idsOf(plain));
  for (const auto& o : plain) EXPECT_EQ(o.serverName(), u"Hùng Lê Quốc"_s);
  // Searching by a name and by a phone number must lead to the same orders, which shows that both
  // fields are searched.
  EXPECT_EQ(idsOf(all("shopId=shop-hcm&filter=pham%20minh", hcm)),
            idsOf(all("shopId=shop-hcm&filter=0912345678", hcm)));
  // A search for a number finds the one order whose incrementId it is, and no others through their
  // remaining fields.
  const auto number = all("shopId=shop-hcm&filter=1001", hcm);
  ASSERT_EQ(number.size(), 1u);
  EXPECT_EQ(number[0].incrementId, 1001);
  EXPECT_TRUE(all("shopId=shop-hcm&filter=nobody%20here", hcm).empty());

  const auto tables = all("shopId=shop-sf&tableIds=sf-t4,sf-t5", sf);
  // The expected number is counted from the shop's own records, so this check keeps working when
  // sample orders are added at these tables.
  std::size_t atThoseTables = 0;
  for (const auto& [id, o] : shop->orders())
    if (o.value("tableId", std::string()) == "sf-t4" ||
        o.value("tableId", std::string()) == "sf-t5")
      ++atThoseTables;
  EXPECT_EQ(tables.size(), atThoseTables);
  EXPECT_TRUE(idsOf(tables).count(u"sf-open-table"_s));
  EXPECT_TRUE(idsOf(tables).count(u"sf-online-table"_s));

  // Each of the three must have created at least one order, otherwise the loop over the results
  // would check nothing.
  for (const char* who : {"user-manager", "user-cashier", "user-waiter"}) {
    const auto mine = all(std::string("shopId=shop-hcm&createdBy=") + who, hcm);
    EXPECT_FALSE(mine.empty()) << who;
    for (const auto& o : mine) EXPECT_EQ(o.createdBy, QString::fromUtf8(who));
  }
  // The manager ran the shifts before today; today's orders are in the cashier's shift.
  const auto earlier = all("shopId=shop-sf&shiftEmployeeId=user-manager", sf);
  // 59 orders in all less the 28 of today, as counted in the date test, leaves 31.
  EXPECT_EQ(earlier.size(), 31u);
  for (const auto& o : earlier)
    EXPECT_LT(o.createdAt->millisecondsSinceEpoch(),
              zelmora::DateTime::parse("2025-12-31T08:00:00.000Z").millisecondsSinceEpoch());
}

// Follows orders through the three answers staff can give. The steps build on each other: one of
// the two waiting orders is confirmed and the other rejected, so the waiting list ends empty.
TEST_F(SampleHistoryTest, ConfirmRejectAndCancelMoveOnlyTheOrdersTheyMay) {
  // The default approver is an empty string, which stands for a request that names no approving
  // manager.
  const auto confirm = [&](const char* id, Json approver = "") {
    return put(std::string("/api/v2/kiosk/orders/confirm-order/") + id,
               {{"approvedById", approver}}, sf);
  };
  // Naming an approver who is not a manager is refused, and the next line makes sure that the
  // order still waits.
  EXPECT_EQ(errorOf(confirm("sf-online-togo", "user-cashier")), "user_not_manager");
  EXPECT_EQ(stored("sf-online-togo")["status"], "waiting");
  const auto confirmed = json(confirm("sf-online-togo", "user-manager"));
  EXPECT_EQ(confirmed["data"]["orderStatus"], "confirm");
  EXPECT_EQ(stored("sf-online-togo")["status"], "confirm");
  // Again: not waiting any more; the answer says what it is.
  const auto again =
      zelmora::BaseResponse<zelmora::ConfirmOrderRes>::fromJson(json(confirm("sf-online-togo")));
  // Accepts both false and a missing flag as "not a success". The answer still carries data,
  // unlike a plain refusal, so the client can show the present status.
  EXPECT_NE(again.isSuccess, true);
  ASSERT_TRUE(again.data);
  EXPECT_EQ(again.data->orderStatus, zelmora::OrderStatusEnum::confirm);

  const auto reject = [&](const char* id) {
    return put(std::string("/api/v1/kiosk/orders/reject-order/") + id, {{"approvedById", nullptr}},
               sf);
  };
  // Money already taken blocks a rejection; the code tells the client that a refund has to come
  // first.
  EXPECT_EQ(errorOf(reject("sf-open-partial")), "you_need_refund_before_reject");
  EXPECT_EQ(errorOf(reject("sf-canceled")), "order_status_invalid");
  EXPECT_EQ(json(reject("sf-online-table"))["data"], true);
  EXPECT_EQ(stored("sf-online-table")["status"], "reject");
  // Two orders waited at the start; one is now confirmed and one rejected, which leaves 0.
  EXPECT_EQ(all("shopId=shop-sf&orderStatus=waiting", sf).size(), 0u);

  // Unlike confirm and reject, which carry the id in the path, this request names the order in its
  // body.
  const auto cancel = [&](const char* id, Json reason = "Customer left") {
    return put("/api/v1/kiosk/order/cancel",
               {{"orderId", id}, {"reason", reason}, {"approvedById", nullptr}}, sf);
  };
  // The HTTP status is checked beside the code, because the refusals differ in both: 400 for the
  // state of the order or the request, 403 for another shop's order, 404 for an unknown one.
  struct Refusal {
    const char* id;
    Json reason;
    int status;
    const char* error;
  };
  // The row for sf-open-table differs from the successful call below just in its null reason, so
  // it shows that a reason is required. As a refused call it must leave the order open, or that
  // later cancellation could not succeed.
  const Refusal refused[] = {{"sf-open-partial", "x", 400, "order_has_paid"},
                             {"sf-open-togo", "x", 400, "order_status_invalid"},
                             {"sf-cash-change", "x", 400, "order_has_paid"},
                             {"sf-open-table", nullptr, 400, "invalid_request"},
                             {"sf-nope", "x", 404, "order_not_found"},
                             {"hcm-open-table", "x", 403, "shop_not_allowed"}};
  for (const Refusal& r : refused) {
    const auto answer = cancel(r.id, r.reason);
    EXPECT_EQ(answer.status, r.status) << r.id;
    EXPECT_EQ(errorOf(answer), r.error) << r.id;
  }
  EXPECT_EQ(json(cancel("sf-open-table"))["data"], true);
  EXPECT_EQ(stored("sf-open-table")["status"], "canceled");
  EXPECT_EQ(stored("sf-open-table")["reason"], "Customer left");

  for (const char* path : {"/api/v1/kiosk/pos/order/sf-nope", "/api/v1/kiosk/orders/sf-nope"})
    EXPECT_EQ(errorOf(send("GET", path, {}, sf)), "order_not_found") << path;
}

TEST_F(SampleHistoryTest, AQuickCashPaymentCompletesTheOrderWithItsChange) {
  // Proceeds are the cash handed over, in cents, and may exceed what is owed.
  const auto pay = [&](const char* id, double proceeds) {
    return put("/api/v1/kiosk/orders/payment",
               {{"orderId", id}, {"paymentMethod", "cash"}, {"proceeds", proceeds}}, sf);
  };
  // The open order at T1: 2,940 cents (2,800 and the service charge dine-in requires), paid
  // exactly.
  ASSERT_EQ(json(pay("sf-order-table", 2940.0))["data"]["result"], true);
  Json order = stored("sf-order-table");
  EXPECT_EQ(order["status"], "completed");
  ASSERT_EQ(order["orderTransactions"].size(), 1u);
  EXPECT_EQ(order["orderTransactions"][0]["status"], "succeeded");
  EXPECT_EQ(order["orderTransactions"][0]["amount"], 2940.0);
  // Repeating the payment on the completed order is refused, so a request sent twice does not
  // record the money twice.
  EXPECT_EQ(errorOf(pay("sf-order-table", 2940.0)), "order_is_done");

  // Half paid before: the rest with a $5 note leaves the change on the record.
  const auto partial = zelmora::PosOrder::fromJson(stored("sf-open-partial"));
  // Takes the amount from the order itself, so the cases below stay one cent short and 500 cents
  // over whatever the sample order costs.
  const double rest = partial.unpaidAmount();
  ASSERT_GT(rest, 0);
  // One cent short is refused: this call has to settle the whole rest and does not take a further
  // part payment.
  EXPECT_EQ(errorOf(pay("sf-open-partial", rest - 1)), "invalid_amount");
  ASSERT_EQ(json(pay("sf-open-partial", rest + 500))["data"]["result"], true);
  const auto paid = zelmora::PosOrder::fromJson(stored("sf-open-partial"));
  EXPECT_EQ(paid.status, zelmora::OrderStatusEnum::completed);
  // The surplus must not turn into a negative amount owed. It appears as the second value of
  // cashPayment, the 500 cents of change.
  EXPECT_EQ(paid.unpaidAmount(), 0);
  EXPECT_EQ(paid.cashPayment().second, 500);
}

using zelmora::RefundRes;

// Refunds an order that was paid in two parts. The offer lists each payment on its own, and the
// refund must go back along the same two payments and not as one sum of 800.
TEST_F(SampleHistoryTest, TwoPaymentsOf500And300AreRefundedInFull) {
  const auto offered = zelmora::BaseResponse<zelmora::TransactionRefundRes>::fromJson(
      json(send("GET", "/api/v2/kiosk/order-transactions?orderId=sf-two-payments", {}, sf)));
  ASSERT_TRUE(offered.data);
  ASSERT_EQ(offered.data->data.size(), 2u);
  EXPECT_EQ(offered.data->data[0].amount, 500);
  EXPECT_EQ(offered.data->data[1].amount, 300);
  EXPECT_EQ(offered.data->remainAmount, 800);
  EXPECT_FALSE(offered.data->isAcceptCash);

  // No amount is set: the request covers the order as a whole.
  zelmora::RefundOrderRequest full;
  full.orderId = u"sf-two-payments"_s;
  full.reason = u"returned_goods"_s;
  full.refundType = zelmora::RefundTypeEnum::amount;
  const auto answer =
      RefundRes::fromJson(json(put("/api/v2/kiosk/orders/refund", full.toJson(), sf))["data"]);
  EXPECT_EQ(answer.result, true);
  ASSERT_EQ(answer.paid.size(), 2u);
  EXPECT_EQ(answer.paid[0].amount, 500);
  EXPECT_EQ(answer.paid[1].amount, 300);
  // An empty remain list means that no payment is left to refund. The card retry test shows the
  // opposite case.
  EXPECT_TRUE(answer.remain.empty());
  EXPECT_EQ(answer.creditTransactions.size(), 1u);  // the card's refund receipt

  const auto order = zelmora::PosOrder::fromJson(stored("sf-two-payments"));
  EXPECT_EQ(order.status, zelmora::OrderStatusEnum::refunded);
  EXPECT_EQ(order.grandTotalMinusRefunds(), 0);
  // A full refund marks the line's units as refunded too, although the request was by amount and
  // named no items.
  EXPECT_EQ(order.orderItems[0].qtyRefunded, order.orderItems[0].qty);
  // Sending the same request again finds nothing left to refund and is refused.
  EXPECT_EQ(errorOf(put("/api/v2/kiosk/orders/refund", full.toJson(), sf)),
            "refund_amount_invalid");
}

// A refund by amount on one payment (the client's request as it builds it).
Json amountRefund(const char* orderId, const char* transactionId, double amount,
                  std::optional<double> capped = std::nullopt) {
  // The amount stands in three places: the request, the refund item's total and the one payment it
  // is taken from. They agree unless capped is given, which sets the total alone; 211 with a cap
  // of 210 asks for one cent more than the total allows.
  Json body = {{"orderId", orderId},
               {"approvedById", nullptr},
               {"reason", "returned_goods"},
               {"refundType", "amount"},
               {"amount", amount},
               {"refundItem",
                {{"orderItems", Json::array()},
                 {"extraFees", Json::array()},
                 {"tipAmount", nullptr},
                 {"totalAmount", capped.value_or(amount)}}},
               {"orderTransactions", Json::array({{{"id", transactionId}, {"amount", amount}}})},
               {"isAcceptCash", false}};
  return body;
}

// Covers two kinds of refusal: requests that are wrong from the start, and one that was right when
// it was built but was overtaken by another refund.
TEST_F(SampleHistoryTest, AnAmountAboveWhatIsLeftOrBuiltBeforeAnotherRefundChangesNothing) {
  // 280 cents paid in cash, 70 refunded earlier by amount: 210 left, and only by amount.
  const Json lines = json(send("GET", "/api/v2/kiosk/refund-items/sf-refund-amount", {}, sf));
  EXPECT_EQ(lines["data"]["type"], "amount");
  const char* path = "/api/v2/kiosk/orders/refund-items";
  // A whole copy of the record, compared after the three refusals, so that even a side field
  // changed by a refused request would be noticed.
  const Json before = stored("sf-refund-amount");
  EXPECT_EQ(
      errorOf(put(path, amountRefund("sf-refund-amount", "sf-refund-amount-t1", 211, 210), sf)),
      "refund_amount_invalid");
  // Zero is refused as well, so a refund without money can't be recorded.
  EXPECT_EQ(errorOf(put(path, amountRefund("sf-refund-amount", "sf-refund-amount-t1", 0), sf)),
            "refund_amount_invalid");
  // The 10 cents would fit within the 210 left, so the approver is the one thing wrong with this
  // request.
  Json approvedByCashier = amountRefund("sf-refund-amount", "sf-refund-amount-t1", 10);
  approvedByCashier["approvedById"] = "user-cashier";
  EXPECT_EQ(errorOf(put(path, approvedByCashier, sf)), "user_not_manager");
  EXPECT_EQ(stored("sf-refund-amount"), before);

  // Two requests built while 210 was left; the first takes 100, so the second no longer fits.
  const Json first = amountRefund("sf-refund-amount", "sf-refund-amount-t1", 100);
  const Json second = amountRefund("sf-refund-amount", "sf-refund-amount-t1", 150);
  const auto done = RefundRes::fromJson(json(put(path, first, sf))["data"]);
  EXPECT_TRUE(done.isComplete());
  const Json afterFirst = stored("sf-refund-amount");
  // After the first refund 210 - 100 = 110 cents are left, and the 150 asked for no longer fit.
  // The code differs from the one for 211: there the total was still within what was left, here
  // the total itself is too high, which tells the client to load the order again.
  EXPECT_EQ(errorOf(put(path, second, sf)), "amount_has_changed");
  EXPECT_EQ(stored("sf-refund-amount"), afterFirst);
  // 280 paid, less the earlier 70 and the 100 refunded now, gives 110. An order that is refunded
  // in part stays completed.
  EXPECT_EQ(zelmora::PosOrder::fromJson(afterFirst).grandTotalMinusRefunds(), 110);
  EXPECT_EQ(afterFirst["status"], "completed");
}

// Refunds one of two combos and follows it into the line, the bundle's linked products and the
// next offer. A request for both combos, built earlier, must then be refused whole.
TEST_F(SampleHistoryTest, ARefundByItemsReturnsTheBundlesStockAndAStaleOneIsRefused) {
  // Two combos (stock-tracked) and two coffees, one coffee refunded earlier: three units left.
  const auto offered = zelmora::BaseResponse<zelmora::ItemToToRefundRes>::fromJson(
      json(send("GET", "/api/v2/kiosk/refund-items/sf-refund-items", {}, sf)));
  ASSERT_TRUE(offered.data);
  // The offer has one entry per unit and not per line: two for the combos and one for the coffee
  // that is left.
  ASSERT_EQ(offered.data->items.size(), 3u);
  const auto& combo = offered.data->items[0];
  EXPECT_EQ(combo.id, u"sf-refund-items-1"_s);
  EXPECT_TRUE(combo.isInventoryTracking);
  EXPECT_EQ(combo.productType, zelmora::ProductType::bundle);
  ASSERT_EQ(combo.linkedProductGroups.size(), 1u);
  const double comboPrice = combo.refundPrice.value_or(0);

  // Builds the request as the offer is laid out, one entry per combo. Two combos mean the same
  // line id twice, each at the price of a single unit.
  const auto byItems = [&](int combos) {
    Json units = Json::array();
    for (int i = 0; i < combos; ++i)
      units.push_back(
          {{"id", "sf-refund-items-1"},
           {"amount", comboPrice},
           {"isRefundIngredient", true},
           {"productType", "bundle"},
           {"linkedProductGroups",
            Json::array({{{"id", "sf-p061-grp-mains"},
                          {"linkedProducts", Json::array({{{"id", "sf-p061-grp-mains-sf-p047"},
                                                           {"qty", 1},
                                                           {"isInventoryTracking", true},
                                                           {"qtyRefundIngredient", 1}}})}}})}});
    // For a refund by items the request's own amount stays 0; the sum is in the refund item's
    // total and in the payment it goes back to.
    const double total = comboPrice * combos;
    return Json{
        {"orderId", "sf-refund-items"},
        {"approvedById", "user-manager"},
        {"reason", "returned_goods"},
        {"refundType", "item"},
        {"amount", 0},
        {"refundItem",
         {{"orderItems", units},
          {"extraFees", Json::array()},
          {"tipAmount", 0},
          {"totalAmount", total}}},
        {"orderTransactions", Json::array({{{"id", "sf-refund-items-t1"}, {"amount", total}}})},
        {"isAcceptCash", false}};
  };
  // Built before the first refund so that it describes the order with both combos still there.
  const Json stale = byItems(2);
  const auto done =
      RefundRes::fromJson(json(put("/api/v2/kiosk/orders/refund-items", byItems(1), sf))["data"]);
  ASSERT_TRUE(done.isComplete());
  ASSERT_EQ(done.paid.size(), 1u);
  EXPECT_EQ(done.paid[0].amount, comboPrice);

  const Json line = stored("sf-refund-items")["orderItems"][0];
  EXPECT_EQ(line["qtyRefunded"], 1);
  EXPECT_EQ(line["qtyRefundIngredient"], 1);
  // The request named one linked product with one unit to return, so that product counts 1, while
  // the other product of the group stays at 0.
  EXPECT_EQ(line["linkedProductGroups"][0]["linkedProducts"][0]["qtyRefundIngredient"], 1);
  EXPECT_EQ(line["linkedProductGroups"][0]["linkedProducts"][1]["qtyRefundIngredient"], 0);
  // Three units were on offer and one combo is gone, which leaves one combo and one coffee.
  EXPECT_EQ(json(send("GET", "/api/v2/kiosk/refund-items/sf-refund-items", {}, sf))["data"]["items"]
                .size(),
            2u);

  const Json kept = stored("sf-refund-items");
  // With one combo left, a request for two is refused altogether; the one that would still fit is
  // not refunded on its own.
  EXPECT_EQ(errorOf(put("/api/v2/kiosk/orders/refund-items", stale, sf)), "amount_has_changed");
  EXPECT_EQ(stored("sf-refund-items"), kept);
  // An open order has nothing to refund yet.
  EXPECT_EQ(errorOf(send("GET", "/api/v2/kiosk/refund-items/sf-open-table", {}, sf)),
            "order_is_serving");
}

// Covers two cards that do not refund at once. The first works when the same request is sent
// again; the second never takes the money back, so the refund has to be paid out in cash.
TEST_F(SampleHistoryTest, ACardRefundLeftToDoIsRefundedOnTheRetry) {
  zelmora::RefundOrderRequest full;
  full.orderId = u"sf-card-retry"_s;
  full.reason = u"returned_goods"_s;
  const auto first =
      RefundRes::fromJson(json(put("/api/v2/kiosk/orders/refund", full.toJson(), sf))["data"]);
  // The call returns a result although no money moved: the payment is listed in remain, and the
  // order stays completed until the retry goes through.
  EXPECT_TRUE(first.paid.empty());
  ASSERT_EQ(first.remain.size(), 1u);
  EXPECT_EQ(first.remain[0].orderTransactionId, u"sf-card-retry-t1"_s);
  EXPECT_EQ(stored("sf-card-retry")["status"], "completed");
  const auto retry =
      RefundRes::fromJson(json(put("/api/v2/kiosk/orders/refund", full.toJson(), sf))["data"]);
  ASSERT_EQ(retry.paid.size(), 1u);
  EXPECT_TRUE(retry.remain.empty());
  EXPECT_EQ(retry.creditTransactions.size(), 1u);
  EXPECT_EQ(stored("sf-card-retry")["status"], "refunded");

  // A card that cannot be refunded: only cash is accepted.
  const auto cashOnly = zelmora::BaseResponse<zelmora::TransactionRefundRes>::fromJson(
      json(send("GET", "/api/v2/kiosk/order-transactions?orderId=sf-card-cash-only", {}, sf)));
  EXPECT_TRUE(cashOnly.data->isAcceptCash);
  const double all = cashOnly.data->remainAmount;
  // The same sum is first sent back to the card and refused, so the cash request below is not just
  // another way to the same end.
  EXPECT_EQ(errorOf(put("/api/v2/kiosk/orders/refund-items",
                        amountRefund("sf-card-cash-only", "sf-card-cash-only-t1", all), sf)),
            "payment_method_invalid");
  Json inCash = amountRefund("sf-card-cash-only", "sf-card-cash-only-t1", all);
  // In a cash refund the money goes to no earlier payment, so none is named, and isAcceptCash
  // states that cash was agreed to. It also has a path of its own.
  inCash["orderTransactions"] = nullptr;
  inCash["isAcceptCash"] = true;
  const auto cash = RefundRes::fromJson(
      json(put("/api/v1/kiosk/orders/refund-items-by-cash", inCash, sf))["data"]);
  ASSERT_EQ(cash.paid.size(), 1u);
  EXPECT_EQ(cash.paid[0].paymentMethod, zelmora::PaymentMethodTypeEnum::cash);
  EXPECT_EQ(stored("sf-card-cash-only")["status"], "refunded");
}

// Builds up in steps: no shift, then an open shift with one cash payment, then an order paid in
// two ways. The order matters, since a payment counts for the shift it was taken in.
TEST_F(SampleHistoryTest, APaymentMethodChangesOnlyForPaymentsOfTheOpenShift) {
  const char* path = "/api/v1/kiosk/orders/change-payment-method";
  const auto change = [&](const char* orderId, const std::string& transaction, const char* method,
                          Json approver = "") {
    return put(path,
               {{"orderId", orderId},
                {"transactions", Json::array({{{"id", transaction}, {"paymentMethod", method}}})},
                {"approvedById", approver}},
               sf);
  };
  // With no shift open the request fails before its payment is looked at. The same payment gives
  // transaction_not_found once a shift is open.
  EXPECT_EQ(errorOf(change("sf-cash-change", "sf-cash-change-t1", "custom-Voucher")),
            "shift_not_found");
  openShift(sf, "shop-sf");
  // Paid after the shift was opened, so this payment belongs to it and may be changed.
  ASSERT_EQ(put("/api/v1/kiosk/orders/payment",
                {{"orderId", "sf-order-togo"}, {"paymentMethod", "cash"}, {"proceeds", 230.0}}, sf)
                .status,
            200);
  // The shop assigns the payment's id, so the test has to read it from the record.
  const std::string paid = stored("sf-order-togo")["orderTransactions"][0]["id"];
  struct Refusal {
    const char* orderId;
    std::string transaction;
    const char* method;
    Json approver;
    const char* error;
  };
  // The first row names a payment that exists but was made before this shift, and it is treated as
  // unknown. The others use a method that is not accepted, an unknown custom name, an approver who
  // is not a manager, and an order in a status that does not allow the change.
  const Refusal refused[] = {
      {"sf-cash-change", "sf-cash-change-t1", "cash", "", "transaction_not_found"},
      {"sf-order-togo", paid, "credit", "", "payment_method_invalid"},
      {"sf-order-togo", paid, "custom-Gift", "", "payment_method_invalid"},
      {"sf-order-togo", paid, "cash", "user-cashier", "user_not_manager"},
      {"sf-order-billable", "x", "cash", "", "order_status_invalid"},
  };
  for (const Refusal& r : refused)
    EXPECT_EQ(errorOf(change(r.orderId, r.transaction, r.method, r.approver)), r.error)
        << r.orderId << " " << r.method;
  // A text in place of the list of payments must give a proper refusal and not break the handler.
  EXPECT_EQ(errorOf(put(path, {{"orderId", "sf-order-togo"}, {"transactions", "cash"}}, sf)),
            "invalid_request");

  EXPECT_EQ(json(change("sf-order-togo", paid, "custom-Voucher", "user-manager"))["data"], true);
  Json t = stored("sf-order-togo")["orderTransactions"][0];
  // The method "custom-Voucher" is stored in two parts: the kind before the hyphen and the name
  // after it.
  EXPECT_EQ(t["paymentMethod"], "custom");
  EXPECT_EQ(t["paymentMethodName"], "Voucher");
  EXPECT_EQ(json(change("sf-order-togo", paid, "traditional_terminal"))["data"], true);
  t = stored("sf-order-togo")["orderTransactions"][0];
  EXPECT_EQ(t["paymentMethod"], "traditional_terminal");
  // Proceeds are the cash handed over, so they must go when the payment is no longer cash.
  EXPECT_FALSE(t.contains("proceeds"));

  // Every payment of an order comes, the unchanged ones with their present method: a gift card
  // part stays as it is, though no payment may change to a method the shop does not offer.
  const double total = stored("sf-open-togo")["grandTotal"].get<double>();
  ASSERT_EQ(put("/api/v1/kiosk/orders/payment",
                {{"orderId", "sf-open-togo"},
                 {"paymentMethod", "cash"},
                 {"proceeds", total - 100},
                 {"giftCardAmount", 100},
                 {"giftCardGroups",
                  Json::array({{{"balance", 100}, {"giftCardCodeId", "sf-gc-partly"}}})}},
                sf)
                .status,
            200);
  std::string cashId, cardId;
  const Json mixed = stored("sf-open-togo");
  EXPECT_EQ(mixed["status"], "completed") << "the card paid what the cash left";
  // Tells the two payments apart by their method, so the test does not rely on the order in which
  // they were stored.
  for (const Json& paidPart : mixed["orderTransactions"])
    (paidPart["paymentMethod"] == "gift_card" ? cardId : cashId) =
        paidPart["id"].get<std::string>();
  const auto both = [&](const char* cash, const char* card) {
    return put(path,
               {{"orderId", "sf-open-togo"},
                {"transactions", Json::array({{{"id", cashId}, {"paymentMethod", cash}},
                                              {{"id", cardId}, {"paymentMethod", card}}})},
                {"approvedById", ""}},
               sf);
  };
  // Changing the cash part alone would be allowed; the gift card part, sent with a new method,
  // gets the whole request refused.
  EXPECT_EQ(errorOf(both("custom-Voucher", "credit")), "payment_method_invalid");
  EXPECT_EQ(json(both("custom-Voucher", "gift_card"))["data"], true);
  const Json changed = stored("sf-open-togo");
  for (const Json& paidPart : changed["orderTransactions"])
    EXPECT_EQ(paidPart["paymentMethod"], paidPart["id"] == cardId ? "gift_card" : "custom");
}

// Checks the new owner against the open shift first and the right to take orders second, which is
// why the same waiter is refused with two different codes in the two shops.
TEST_F(SampleHistoryTest, AnOrderGoesOnlyToAStaffMemberOfTheOpenShiftWithTheRight) {
  const auto transfer = [&](const QByteArray& token, const char* orderId, const char* employee) {
    return put("/api/v1/kiosk/orders/transfer", {{"orderId", orderId}, {"employeeId", employee}},
               token);
  };
  // Even a manager is not found while no shift is open, and the list of the shift's staff is
  // empty.
  EXPECT_EQ(errorOf(transfer(hcm, "hcm-open-table", "user-manager")), "employee_not_found");
  EXPECT_TRUE(json(send("GET", "/api/v1/kiosk/employees/shift", {}, hcm))["data"].empty());
  openShift(hcm, "shop-hcm");
  openShift(sf, "shop-sf");
  EXPECT_EQ(json(send("GET", "/api/v1/kiosk/employees/shift", {}, hcm))["data"].size(), 4u);
  EXPECT_EQ(json(send("GET", "/api/v1/kiosk/employees/shift", {}, sf))["data"].size(), 3u);

  // The waiter is in the shift in Ho Chi Minh City but lacks the right. In San Francisco, where
  // the shift lists 3 people instead of 4, the same waiter is not found.
  EXPECT_EQ(errorOf(transfer(hcm, "hcm-open-table", "user-waiter")),
            "employee_not_have_permission_to_transfer_order");
  EXPECT_EQ(errorOf(transfer(hcm, "hcm-open-table", "user-nobody")), "employee_not_found");
  EXPECT_EQ(errorOf(transfer(sf, "sf-open-togo", "user-waiter")), "employee_not_found");
  EXPECT_EQ(errorOf(transfer(hcm, "hcm-open-partial", "user-manager")), "order_status_invalid");
  EXPECT_EQ(errorOf(transfer(hcm, "hcm-cash-change", "user-manager")), "order_status_invalid");
  // Still the first owner after all the refusals.
  EXPECT_EQ(stored("hcm-open-table")["createdBy"], "user-cashier");

  EXPECT_EQ(json(transfer(hcm, "hcm-open-table", "user-manager"))["data"], true);
  // The transfer rewrites createdBy, and the server name shown on the order follows it.
  const auto moved = zelmora::PosOrder::fromJson(stored("hcm-open-table"));
  EXPECT_EQ(moved.createdBy, u"user-manager"_s);
  EXPECT_EQ(moved.serverName(), u"Lan Nguyễn Thị"_s);
}

TEST_F(SampleHistoryTest, APrintedCustomerReceiptRaisesTheOrdersPrintCount) {
  // Sends one print report for the same order; type and status are what vary between the calls.
  const auto log = [&](const char* type, const char* status) {
    return send("POST", "/api/v2/receipts/print-log",
                Json{{"printType", type},
                     {"orderId", "sf-cash-change"},
                     {"shiftId", nullptr},
                     {"printerName", "Quầy"},
                     {"printerIp", "127.0.0.1"},
                     {"status", status},
                     {"error", nullptr},
                     {"oldTableName", nullptr},
                     {"newTableName", nullptr}}
                    .dump(),
                sf);
  };
  EXPECT_EQ(zelmora::PosOrder::fromJson(stored("sf-cash-change")).numberOfPrinted, 0);
  // Two of the four reports are customer receipts that printed, so the count ends at 2; the
  // kitchen ticket and the failed print are logged but not counted. The first entry spells out
  // std::pair because the list's element type is deduced from it.
  for (const auto& [type, status] : {std::pair{"customer", "success"},
                                     {"kitchen", "success"},
                                     {"customer", "failed"},
                                     {"customer", "success"}})
    ASSERT_EQ(log(type, status).status, 200);
  EXPECT_EQ(zelmora::PosOrder::fromJson(stored("sf-cash-change")).numberOfPrinted, 2);
  // Every stored order has its print form.
  for (const char* id : {"sf-cash-change", "sf-giftcard", "sf-billable", "sf-online-togo"})
    EXPECT_EQ(send("GET", (std::string("/api/v1/kiosk/order/print/") + id).c_str(), {}, sf).status,
              200)
        << id;
}

// The control command adds a waiting order; the client's own MQTT manager hears its
// announcement on the shop's order topic, and the list shows it under "waiting".
TEST_F(SampleHistoryTest, APublishedOnlineOrderReachesASubscriberOfTheShopTopic) {
  // The chain is built from the inside out: the broker has to run before the bridge and the
  // publisher can be given its port, and the bridge has to listen before the client can be given
  // its address.
  sample_backend::PrivateBroker broker;
  QString failure;
  ASSERT_TRUE(broker.start(&failure)) << failure.toStdString();
  sample_backend::MqttWebSocketBridge bridge(broker.tcpPort());
  ASSERT_TRUE(bridge.listen(0)) << bridge.errorString().toStdString();
  sample_backend::MqttPublisher publisher(broker.tcpPort());
  // The callback holds the publisher by reference, so orders may be announced through it just
  // while this test's publisher exists.
  shop->setPublisher(
      [&](const QString& topic, const QByteArray& payload) { publisher.publish(topic, payload); });
  zelmora::MqttClientOptions options =
      zelmora::productionMqttOptions(QStringLiteral("ws://127.0.0.1:%1/mqtt").arg(bridge.port()));
  options.connectTimeout = std::chrono::milliseconds(3000);
  // Declared before the client, whose log sink writes into it, so it outlives the client.
  QStringList log;
  options.logSink = [&log](zelmora::LogLevel, const QString& line) { log << line; };
  zelmora::MQTTClientManager client(options);
  runTask(client.connect());
  ASSERT_EQ(client.connectionState(), zelmora::MqttConnectionState::connected);
  std::vector<zelmora::MqttReceivedMessage> received;
  QObject::connect(client.messagesStream(), &zelmora::MqttMessageStream::messages, &client,
                   [&](const QList<zelmora::MqttReceivedMessage>& messages) {
                     for (const auto& m : messages) received.push_back(m);
                   });
  client.subscribe(QStringLiteral("shop-sf"), QStringLiteral("order_shop"));
  // The order must not be published before the broker has confirmed the subscription: MQTT passes
  // an ordinary message to those subscribed at that moment, and a later subscriber would miss it.
  ASSERT_TRUE(waitUntil([&] { return log.contains(u"MQTT onSubscribed order_shop_shop-sf"_s); }));

  // The command goes straight to the control handler and not through the staff API, so it carries
  // the control key and no sign-in token.
  HttpRequest command;
  command.method = "POST";
  command.path = sample_backend::kControlPath;
  command.headers.emplace_back(sample_backend::kControlKeyHeader, "run-key");
  command.body = R"({"command": "online-order", "shopId": "shop-sf"})";
  const auto answer = sample_backend::handleControl(*shop, command, "run-key");
  ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
  const std::string id = json(answer)["published"];

  // Delivery is asynchronous, so the test waits for the first message before it reads received[0].
  ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received[0].topic, u"order_shop_shop-sf"_s);
  const Json message = zelmora::parseJson(received[0].payloadText().toStdString());
  EXPECT_EQ(message["event"], "waiting");
  EXPECT_EQ(message["data"]["orderId"], id);
  EXPECT_EQ(message["data"]["shopId"], "shop-sf");
  // The two sample orders that were already waiting and the new one make 3. The list and the count
  // request below must agree with this number.
  EXPECT_EQ(message["data"]["count"], 3);
  EXPECT_EQ(message["data"]["incrementId"], stored(id.c_str())["incrementId"]);
  client.disconnect();

  const auto waiting = all("shopId=shop-sf&orderStatus=waiting", sf);
  EXPECT_EQ(waiting.size(), 3u);
  EXPECT_EQ(waiting.front().id, QString::fromStdString(id));  // newest first
  EXPECT_EQ(json(send("GET", "/api/v1/kiosk/count-online-orders", {}, sf))["data"]["count"], 3);
  // Copies the accepted command and changes its body alone. The key is still right, so the 404
  // comes from the unknown shop.
  EXPECT_EQ(sample_backend::handleControl(
                *shop,
                [&] {
                  HttpRequest r = command;
                  r.body = R"({"command": "online-order", "shopId": "shop-nowhere"})";
                  return r;
                }(),
                "run-key")
                .status,
            404);
}

}  // namespace
}  // namespace zelmora_test
