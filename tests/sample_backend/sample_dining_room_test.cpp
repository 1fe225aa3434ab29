// The sample shop's dining room: table states derived from the order store, the orders of a
// table, move, merge and split of orders, the clearing of tables, each with its refusals. A
// refused request must leave the store exactly as it was.

#include <gtest/gtest.h>

#include <functional>

#include "app/data/models/order.h"
#include "app/data/models/table_info.h"
#include "tests/sample_backend/sample_shop_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using zelmora::TableStatusEnum;

// Tests change state through HTTP requests with put, then read it back two ways: through the API
// with table and orderIdsAt, and straight from the shop's own JSON with stored and store. The
// second way shows fields and side effects that an answer could leave out.
class DiningRoomTest : public SampleShopTest {
 protected:
  // Tokens of one and the same account signed in to two shops. A request sees the shop its token
  // was made for, so a test that reads an "sf-" table has to pass sf, not hcm.
  QByteArray hcm, sf;

  // The base class goes first because signing in sends requests to the shop it sets up.
  void SetUp() override {
    SampleShopTest::SetUp();
    signInBoth();
  }

  // Called again whenever the shop is replaced, so that both tokens belong to the shop now in use
  // and none from the earlier one is sent to it.
  void signInBoth() {
    hcm = signIn("0901000001", "111111", "shop-hcm");
    sf = signIn("0901000001", "111111", "shop-sf");
  }

  // A shop over the sample data as `edit` leaves it.
  void restartWith(const std::function<void(sample_backend::SampleData&)>& edit) {
    // The edit is made on a copy before the shop exists, so the shop takes it in as if it had been
    // seeded that way. Nothing the edit does goes through the API's own checks.
    auto data = sampleData();
    edit(data);
    sample_backend::SampleShop::Options options;
    // The clock reads nowMs through this at each call, so a later change of nowMs reaches the
    // running shop.
    options.now = [this] { return nowMs; };
    // Assigning destroys the earlier shop, and with it whatever stored returned before. Call this
    // before taking references or tokens.
    shop = std::make_unique<sample_backend::SampleShop>(std::move(data), options);
    signInBoth();
  }

  // Returns a reference into data.orders so that the edit changes the seeded order itself. Finish
  // with it before any push_back on orders, which may move the elements.
  static Json& seeded(sample_backend::SampleData& data, const std::string& id) {
    for (Json& order : data.orders)
      if (order["id"] == id) return order;
    // A mistyped id ends the test with its name in the message instead of letting the edit change
    // nothing unnoticed.
    throw std::runtime_error("no seeded order " + id);
  }

  // One line of JSON per order, in the order of the shop's map. Comparing two such strings
  // compares every field of every order, so a refusal that touched even one of them shows up.
  // Tables and cards are not part of it.
  std::string store() const {
    std::string all;
    for (const auto& [id, order] : shop->orders()) all += order.dump() + "\n";
    return all;
  }

  // The reference points at the shop's live order and shows what later requests do to it. Copy the
  // value where the earlier state is needed. An unknown id throws from at instead of adding an
  // entry.
  const Json& stored(const char* id) const { return shop->orders().at(QString::fromUtf8(id)); }

  HttpResponse put(const char* path, const Json& body, const QByteArray& token) {
    return send("PUT", path, body.dump(), token);
  }

  // Reads the whole list and picks the table out, so each call sees the state derived at that
  // moment, after passing through the same model parsing the app uses.
  zelmora::TableInfo table(const char* id, const QByteArray& token) {
    const auto answer = zelmora::BaseResponse<zelmora::KioskTableManagement>::fromJson(
        json(send("GET", "/api/v1/kiosk/management/tables", {}, token)));
    for (const auto& t : answer.data.value().tables.value())
      if (t.id == QString::fromUtf8(id)) return t;
    // The failure is recorded without stopping the test; the default TableInfo then lets the
    // caller's own checks run on and fail.
    ADD_FAILURE() << "no table " << id;
    return {};
  }

  // Keeps the order of the answer, since several tests check the sequence as well as the ids. The
  // status is checked with EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  std::vector<std::string> orderIdsAt(const char* tableId, const QByteArray& token) {
    const auto response =
        send("GET", (std::string("/api/v1/kiosk/orders-table/") + tableId).c_str(), {}, token);
    EXPECT_EQ(response.status, 200) << response.body.toStdString();
    const Json answer = json(response);
    std::vector<std::string> ids;
    for (const Json& order : answer["data"]) ids.push_back(order["id"]);
    return ids;
  }

  // Ids in stored sequence, so comparing two results also checks that lines were not reordered.
  static std::vector<std::string> lineIds(const Json& order) {
    std::vector<std::string> ids;
    for (const Json& line : order["orderItems"]) ids.push_back(line["id"]);
    return ids;
  }
};

// One refused request: name goes into the trace, body is sent, and status and key must match the
// answer. The move, merge and split tests share this shape and loop over arrays of it.
struct TableRefusal {
  const char* name;
  Json body;
  int status;
  const char* key;
};

TEST_F(DiningRoomTest, TableFieldsFollowTheOpenOrders) {
  // Five kitchen units with three served: the voided and time-billed lines are no kitchen
  // units, and a line served beyond its count leaves nothing pending rather than less. The
  // orders name their fees (none), so their totals stay as written.
  restartWith([](sample_backend::SampleData& data) {
    // Times are chosen so that this order is the older of the two by half an hour; the table's
    // seatTime must come from it and not from the second order.
    data.orders.push_back(
        {{"id", "hcm-probe-a"},
         {"shopId", "shop-hcm"},
         {"status", "confirm"},
         {"tableId", "hcm-t13"},
         {"tableName", "T13"},
         {"pax", 2},
         {"createdAt", "2025-12-31T23:10:00.000Z"},
         {"grandTotal", 1234500.0},
         {"extraFeeIds", Json::array()},
         {"orderItems",
          Json::array({{{"id", "a1"}, {"qty", 3}, {"deliveryQty", 1}, {"price", 1.0}},
                       {{"id", "a2"}, {"qty", 3}, {"deleteQty", 1}, {"deliveryQty", 3}},
                       {{"id", "a3"}, {"qty", 4}, {"deletedAt", "2025-12-31T23:20:00.000Z"}},
                       {{"id", "a4"}, {"qty", 1}, {"productType", "billable"}}})}});
    // Leaves out pax and has no lines, so it adds nothing to the unit counts. It is the only one
    // of the two marked as printed, which shows that one printed order is enough for the table's
    // flag.
    data.orders.push_back({{"id", "hcm-probe-b"},
                           {"shopId", "shop-hcm"},
                           {"status", "processing"},
                           {"tableId", "hcm-t13"},
                           {"createdAt", "2025-12-31T23:40:00.000Z"},
                           {"grandTotal", 500000.0},
                           {"extraFeeIds", Json::array()},
                           {"numberOfPrinted", 1},
                           {"orderItems", Json::array()}});
  });
  const auto t13 = table("hcm-t13", hcm);
  EXPECT_EQ(t13.status, TableStatusEnum::occupied);
  // a1 gives 3 units and a2 gives 3 less 1 deleted, so 5.
  EXPECT_EQ(t13.totalItems, 5);
  // a1 has 3 less 1 served, so 2 pending. a2 has 2 units but 3 served, which counts as 0; taking
  // it as -1 would give 1 here.
  EXPECT_EQ(t13.pendingItems, 2);
  EXPECT_EQ(t13.paxCount, 3);  // 2, and 1 for an order without a count
  // 1234500 and 500000, summed over the table's open orders.
  EXPECT_EQ(t13.totalAmount, 1734500.0);
  EXPECT_TRUE(t13.isPrinted);
  ASSERT_TRUE(t13.seatTime);
  EXPECT_EQ(t13.seatTime->toIso8601String(), "2025-12-31T23:10:00.000Z");

  // Paid: done, listed until the table is cleared.
  shop->completeOrder(u"hcm-probe-a"_s);
  // With both orders completed no open one is left, which is what turns the table from occupied to
  // done.
  shop->completeOrder(u"hcm-probe-b"_s);
  EXPECT_EQ(table("hcm-t13", hcm).status, TableStatusEnum::done);
  EXPECT_EQ(orderIdsAt("hcm-t13", hcm), (std::vector<std::string>{"hcm-probe-a", "hcm-probe-b"}));
  // The request needs no content; nullptr becomes a JSON null and is sent as the body "null".
  EXPECT_EQ(put("/api/v1/kiosk/management/clear/hcm-t13", nullptr, hcm).status, 200);
  const auto cleared = table("hcm-t13", hcm);
  EXPECT_EQ(cleared.status, TableStatusEnum::empty);
  EXPECT_FALSE(cleared.totalAmount);
  EXPECT_TRUE(orderIdsAt("hcm-t13", hcm).empty());
}

TEST_F(DiningRoomTest, SeededTablesShowTheirStatesAndCountByGroup) {
  // Expected row for one seeded table. Items and pending are plain numbers here, while the model's
  // counts may be absent.
  struct Seen {
    const char* id;
    TableStatusEnum status;
    bool printed;
    std::int64_t items;
    std::int64_t pending;
  };
  // T7: 3 milk teas (2 served), a coffee, 2 egg breads and a second order of one dish.
  const Seen seen[] = {{"hcm-t1", TableStatusEnum::occupied, false, 2, 2},
                       {"hcm-t3", TableStatusEnum::empty, false, 0, 0},
                       {"hcm-t7", TableStatusEnum::occupied, false, 7, 5},
                       {"hcm-t8", TableStatusEnum::occupied, true, 2, 2},
                       {"hcm-t9", TableStatusEnum::done, false, 0, 0},
                       {"hcm-t12", TableStatusEnum::booked, false, 0, 0},
                       {"hcm-t13", TableStatusEnum::empty, false, 0, 0},
                       {"sf-t7", TableStatusEnum::occupied, false, 7, 5},
                       {"sf-t9", TableStatusEnum::done, false, 0, 0},
                       {"sf-t12", TableStatusEnum::booked, false, 0, 0}};
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.id);
    // The id's prefix picks the token, because a table is listed only for its own shop.
    const auto t = table(s.id, std::string_view(s.id).starts_with("sf") ? sf : hcm);
    EXPECT_EQ(t.status, s.status);
    EXPECT_EQ(t.isPrinted, s.printed);
    // An absent count reads as 0, so the rows for empty, booked and done tables hold whether the
    // field is left out or sent as zero.
    EXPECT_EQ(t.totalItems.value_or(0), s.items);
    EXPECT_EQ(t.pendingItems.value_or(0), s.pending);
  }
  // Each order with the 5 % service charge dine-in requires.
  EXPECT_EQ(table("hcm-t7", hcm).totalAmount, 24360000.0 + 3675000.0);
  EXPECT_EQ(table("hcm-t7", hcm).paxCount, 4);

  // Occupied: T1, T2, T4, T5 (online, waiting), T6, T7, T8, T10, T11.
  const auto counts = zelmora::BaseResponse<zelmora::KioskCountTableByStatus>::fromJson(json(
      send("GET", "/api/v1/kiosk/management/tables/count-by-status?tableGroupId=hcm-g1", {}, hcm)));
  // Nine occupied tables plus one each for T3 (empty), T9 (done) and T12 (booked) make up the
  // twelve of this group.
  EXPECT_EQ(counts.data, (zelmora::KioskCountTableByStatus{1, 9, 1, 1}));
  const auto garden = zelmora::BaseResponse<zelmora::KioskCountTableByStatus>::fromJson(json(
      send("GET", "/api/v1/kiosk/management/tables/count-by-status?tableGroupId=hcm-g2", {}, hcm)));
  EXPECT_EQ(garden.data, (zelmora::KioskCountTableByStatus{8, 0, 0, 0}));
  // A list answer counts what it lists.
  const Json listed = json(send("GET", "/api/v1/kiosk/management/tables?filter=T1", {}, hcm));
  EXPECT_EQ(listed["data"]["tables"].size(), 11u);  // T1, T10-T19
  // T1, T10 and T11. The shop has more occupied tables, T7 for one, but the filter leaves them out
  // of the list and so out of the counter too.
  EXPECT_EQ(listed["data"]["occupiedTables"], 3);
  EXPECT_EQ(listed["data"]["bookedTables"], 1);

  // Paid in cash at the till: the table waits to be cleaned, its order still listed.
  const auto paid = put(
      "/api/v1/kiosk/orders/payment",
      {{"orderId", "hcm-t08-printed"}, {"paymentMethod", "cash"}, {"proceeds", 6090000.0}}, hcm);
  ASSERT_EQ(paid.status, 200) << paid.body.toStdString();
  EXPECT_EQ(table("hcm-t8", hcm).status, TableStatusEnum::done);
  // The same table showed as printed before the payment. The flag follows open orders, so it drops
  // with the last of them although the order is still listed.
  EXPECT_FALSE(table("hcm-t8", hcm).isPrinted);
  EXPECT_EQ(orderIdsAt("hcm-t8", hcm), std::vector<std::string>{"hcm-t08-printed"});
}

TEST_F(DiningRoomTest, TheOrdersOfATableComeOldestFirstWithTheirLines) {
  const auto response = send("GET", "/api/v1/kiosk/orders-table/hcm-t7", {}, hcm);
  ASSERT_EQ(response.status, 200);
  const auto orders = zelmora::BaseListResponse<zelmora::Order>::fromJson(json(response));
  // Stops here on a wrong size, because both elements are indexed below.
  ASSERT_EQ(orders.data.value().size(), 2u);
  const auto& first = (*orders.data)[0];
  EXPECT_EQ(first.id, u"hcm-t07-seats"_s);
  // The smaller increment number was given out first, so this checks the sequence independently of
  // the ids.
  EXPECT_LT(first.incrementId, (*orders.data)[1].incrementId);
  ASSERT_EQ(first.orderItems.size(), 3u);
  EXPECT_EQ(first.orderItems[0].seat, u"1"_s);
  EXPECT_EQ(first.orderItems[0].deliveryQty, 2);
  // The third line belongs to no seat, and the field must come back absent.
  EXPECT_FALSE(first.orderItems[2].seat);
  // Seeded orders count their units as every answered order does.
  EXPECT_EQ(first.itemQuantity, 6);
  EXPECT_EQ((*orders.data)[1].itemQuantity, 1);
  // The completed order waiting to be cleaned, and not the history's older one at T9.
  EXPECT_EQ(orderIdsAt("hcm-t9", hcm), std::vector<std::string>{"hcm-t09-done"});

  // Here a table of another shop is told apart from one that does not exist: 403 against 404.
  // Moving or merging to such a table answers 404 for both.
  EXPECT_EQ(error(send("GET", "/api/v1/kiosk/orders-table/sf-t7", {}, hcm)).error,
            u"shop_not_allowed"_s);
  EXPECT_EQ(send("GET", "/api/v1/kiosk/orders-table/sf-t7", {}, hcm).status, 403);
  const auto unknown = send("GET", "/api/v1/kiosk/orders-table/hcm-t99", {}, hcm);
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(error(unknown).error, u"table_not_found"_s);
}

TEST_F(DiningRoomTest, MoveOrderTakesTheNewTableOrChangesNothing) {
  const char* path = "/api/v1/kiosk/move-order";
  const auto move = [](const char* order, const char* from, const char* to) {
    return Json{{"orderId", order}, {"oldTableId", from}, {"newTableId", to}};
  };
  // The rows built on hcm-t07-second use an order that really can be moved, as the end of the test
  // shows. What is refused is therefore the one thing changed in the row, such as naming T8 as the
  // old table when the order sits at T7.
  const TableRefusal refusals[] = {
      {"same table", move("hcm-t07-second", "hcm-t7", "hcm-t7"), 400, "table_duplicate"},
      {"unknown order", move("hcm-nothing", "hcm-t7", "hcm-t13"), 404, "order_not_found"},
      {"another shop's order", move("sf-t07-second", "sf-t7", "sf-t13"), 404, "order_not_found"},
      {"unknown table", move("hcm-t07-second", "hcm-t7", "hcm-t99"), 404, "new_table_not_found"},
      {"another shop's table", move("hcm-t07-second", "hcm-t7", "sf-t13"), 404,
       "new_table_not_found"},
      {"not at the old table", move("hcm-t07-second", "hcm-t8", "hcm-t13"), 400, "order_invalid"},
      {"completed", move("hcm-t09-done", "hcm-t9", "hcm-t13"), 400, "order_invalid"},
      {"partly paid", move("hcm-open-partial", "hcm-t6", "hcm-t13"), 400, "order_had_paid"},
      {"missing table", Json{{"orderId", "hcm-t07-second"}, {"oldTableId", "hcm-t7"}}, 400,
       "invalid_request"},
      {"approver no manager",
       Json{{"orderId", "hcm-t07-second"},
            {"oldTableId", "hcm-t7"},
            {"newTableId", "hcm-t13"},
            {"approvedById", "user-cashier"}},
       400, "user_not_manager"},
  };
  // Taken once before the loop. Each row is compared with the same text, so the first trace that
  // reports a difference names the request that changed something.
  const std::string before = store();
  for (const TableRefusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto response = put(path, r.body, hcm);
    EXPECT_EQ(response.status, r.status);
    EXPECT_EQ(error(response).error, QString::fromUtf8(r.key));
    EXPECT_EQ(store(), before);
  }

  // The order from the refusals now moves, which shows they left it movable.
  EXPECT_EQ(put(path, move("hcm-t07-second", "hcm-t7", "hcm-t13"), hcm).status, 200);
  EXPECT_EQ(stored("hcm-t07-second")["tableId"], "hcm-t13");
  // The order holds the table's name next to its id, and both have to follow the move or screens
  // would show the old table.
  EXPECT_EQ(stored("hcm-t07-second")["tableName"], "T13");
  // Only the named order moves; its neighbour stays at T7. Compare merge-table, which takes every
  // open order along.
  EXPECT_EQ(orderIdsAt("hcm-t7", hcm), std::vector<std::string>{"hcm-t07-seats"});
  EXPECT_EQ(table("hcm-t13", hcm).status, TableStatusEnum::occupied);
}

TEST_F(DiningRoomTest, MergeTableMovesEveryOpenOrder) {
  const char* path = "/api/v1/kiosk/merge-table";
  const auto merge = [](const char* from, const char* to) {
    return Json{{"oldTableId", from}, {"newTableId", to}};
  };
  // T9 does have an order, but a completed one, so for a merge it counts as having nothing open.
  // The other shop's sf-t13 is answered as an unknown table.
  const TableRefusal refusals[] = {
      {"same table", merge("hcm-t11", "hcm-t11"), 400, "table_duplicate"},
      {"unknown table", merge("hcm-t99", "hcm-t13"), 404, "table_not_found"},
      {"unknown new table", merge("hcm-t11", "sf-t13"), 404, "new_table_not_found"},
      {"nothing open there", merge("hcm-t9", "hcm-t13"), 400, "orders_not_found"},
      {"no table named", Json{{"newTableId", "hcm-t13"}}, 400, "invalid_request"},
  };
  const std::string before = store();
  for (const TableRefusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto response = put(path, r.body, hcm);
    EXPECT_EQ(response.status, r.status);
    EXPECT_EQ(error(response).error, QString::fromUtf8(r.key));
    EXPECT_EQ(store(), before);
  }
  EXPECT_EQ(put(path, merge("hcm-t11", "hcm-t13"), hcm).status, 200);
  // The two orders stay separate and keep their sequence; merging tables does not join their lines
  // as merging orders does.
  EXPECT_EQ(orderIdsAt("hcm-t13", hcm),
            (std::vector<std::string>{"hcm-t11-first", "hcm-t11-second"}));
  EXPECT_EQ(stored("hcm-t11-second")["tableName"], "T13");
  // Empty at once, without passing through done or needing a clear, because no order is left
  // pointing at T11.
  EXPECT_EQ(table("hcm-t11", hcm).status, TableStatusEnum::empty);
}

TEST_F(DiningRoomTest, MergeOrderRefusalsChangeNothing) {
  restartWith([](sample_backend::SampleData& data) {
    // T10's order partly paid, and a second open order beside it.
    Json& paid = seeded(data, "hcm-t10-seats");
    // A succeeded payment below the order's total: the order stays open but counts as partly paid.
    paid["orderTransactions"] = Json::array({{{"id", "t10-pay"},
                                              {"status", "succeeded"},
                                              {"transactionType", "payment"},
                                              {"paymentMethod", "cash"},
                                              {"amount", 1000000.0}}});
    // A copy, not a reference, so the seeded T11 order keeps its own id and table. The copy brings
    // along the open status and lines that make it a valid partner for a merge at T10.
    Json beside = seeded(data, "hcm-t11-first");
    beside["id"] = "hcm-t10-beside";
    beside["tableId"] = "hcm-t10";
    // Comes last because adding an order may move the others, and paid refers to one of them.
    data.orders.push_back(beside);
  });
  const auto merge = [](const char* from, const char* to) {
    return Json{{"fromOrderId", from}, {"toOrderId", to}};
  };
  // An empty id is treated like a missing one. The orders must share a table, so T7's second order
  // cannot join one at T11. The last two rows swap the same pair, since a payment on either side
  // has to block the merge.
  const TableRefusal refusals[] = {
      {"no source", Json{{"toOrderId", "hcm-t11-second"}}, 400, "from_or_to_orders"},
      {"empty target", merge("hcm-t11-first", ""), 400, "from_or_to_orders"},
      {"itself", merge("hcm-t11-first", "hcm-t11-first"), 400, "order_duplicate"},
      {"unknown", merge("hcm-nothing", "hcm-t11-second"), 404, "order_not_found"},
      {"another shop's", merge("sf-t11-first", "hcm-t11-second"), 404, "order_not_found"},
      {"another table", merge("hcm-t07-second", "hcm-t11-second"), 400, "order_invalid"},
      {"not open", merge("hcm-t09-done", "hcm-t11-second"), 400, "order_invalid"},
      {"target partly paid", merge("hcm-t10-beside", "hcm-t10-seats"), 400, "order_had_paid"},
      {"source partly paid", merge("hcm-t10-seats", "hcm-t10-beside"), 400, "order_had_paid"},
  };
  const std::string before = store();
  for (const TableRefusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto response = put("/api/v1/kiosk/merge-order", r.body, hcm);
    EXPECT_EQ(response.status, r.status);
    EXPECT_EQ(error(response).error, QString::fromUtf8(r.key));
    EXPECT_EQ(store(), before);
  }
}

TEST_F(DiningRoomTest, MergeOrderJoinsTheLinesAndRepricesTheTargetInCents) {
  // The target keeps its own fee (the towel service); the source's lines join it and the
  // source ends cancelled as merged. Dong: 25,000 + 30,000 + 35,000 + 42,000 with their tax
  // and the 3,000 fee; dollars: 530 cents of lines (seeded without tax) and the 25 cent fee.
  struct Shop {
    // One pass per shop. The prefix builds every id, and the token is a pointer to the fixture's
    // member, so nothing is copied.
    const char* prefix;
    QByteArray* token;
    double grandTotal;
  };
  // In hundredths, the dong lines are 13200000 and the fee 300000, giving 13500000; in dollars 530
  // and 25 give 555. Neither total holds a 5 % service charge, because the fees set just below
  // replace it.
  const Shop shops[] = {{"hcm", &hcm, 13500000.0}, {"sf", &sf, 555.0}};
  for (const Shop& s : shops) {
    SCOPED_TRACE(s.prefix);
    const std::string p = s.prefix;
    const std::string from = p + "-t11-first", to = p + "-t11-second";
    ASSERT_EQ(put("/api/v1/kiosk/orders/extra-fees",
                  {{"orderId", to}, {"extraFeeIds", {p + "-fee-towel"}}}, *s.token)
                  .status,
              200);
    // Worked out before the merge, as the source has no lines afterwards. The target's own lines
    // come first and the source's are appended, which is the sequence the merge has to produce.
    const auto joined = [&] {
      auto ids = lineIds(stored(to.c_str()));
      for (const auto& id : lineIds(stored(from.c_str()))) ids.push_back(id);
      return ids;
    }();
    const auto response =
        put("/api/v1/kiosk/merge-order", {{"fromOrderId", from}, {"toOrderId", to}}, *s.token);
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    const Json& target = stored(to.c_str());
    EXPECT_EQ(lineIds(target), joined);
    EXPECT_EQ(target["extraFeeIds"], Json::array({p + "-fee-towel"}));
    EXPECT_EQ(target["grandTotal"], s.grandTotal);
    EXPECT_EQ(target["itemQuantity"], 4);
    EXPECT_EQ(target["pax"], 4);  // both orders' two guests
    // The source is kept as a cancelled record without lines, so its units are not counted twice,
    // and it no longer appears among the table's orders.
    const Json& source = stored(from.c_str());
    EXPECT_EQ(source["status"], "canceled");
    EXPECT_EQ(source["reason"], "merged");
    EXPECT_TRUE(source["orderItems"].empty());
    EXPECT_EQ(orderIdsAt((p + "-t11").c_str(), *s.token), std::vector<std::string>{to});
  }
}

TEST_F(DiningRoomTest, SplitOrderRefusalsChangeNothing) {
  restartWith([](sample_backend::SampleData& data) {
    // A line of 3 with 1 refunded beside a line of 1.
    Json& order = seeded(data, "hcm-t11-first");
    // 3 units less 1 refunded leaves 2 that may be split off. The total is set to 3 times 3500000
    // to agree with the new quantity.
    order["orderItems"][0]["qty"] = 3;
    order["orderItems"][0]["qtyRefunded"] = 1;
    order["orderItems"][0]["total"] = 10500000.0;
    order["orderItems"].push_back({{"id", "hcm-t11-first-voided"},
                                   {"productId", "hcm-p001"},
                                   {"qty", 1},
                                   {"price", 2500000.0},
                                   {"deletedAt", "2025-12-31T23:00:00.000Z"}});
  });
  // Wraps the items into a single new order. Rows that need several new orders or an approver
  // write the whole body out.
  const auto split = [](std::vector<Json> items, const char* order = "hcm-t11-first") {
    return Json{{"orderId", order}, {"splitOrders", Json::array({{{"items", items}}})}};
  };
  // The quantities are Json and not int so that a row can send the string "1".
  const auto item = [](const char* id, Json qty, Json delivered = 0) {
    return Json{{"orderItemId", id}, {"qty", qty}, {"deliveryQty", delivered}};
  };
  const char* muoi = "hcm-t11-first-1";  // 3, one refunded
  const char* vai = "hcm-t11-first-2";   // 1
  // Quantities are summed per line over the whole request: 1 and 2 in two new orders make 3, over
  // the 2 left. Served units must fit both the split quantity and what the line has served, which
  // is none here, so 1 of 1 is still too many. Taking 2 and 1 would empty the order, since the
  // refunded unit does not count as something left behind.
  const TableRefusal refusals[] = {
      {"more than is left", split({item(muoi, 3)}), 400, "quantity_invalid"},
      {"more over two orders",
       Json{{"orderId", "hcm-t11-first"},
            {"splitOrders",
             Json::array({{{"items", {item(muoi, 1)}}}, {{"items", {item(muoi, 2)}}}})}},
       400, "quantity_invalid"},
      {"nothing", split({item(muoi, 0)}), 400, "quantity_invalid"},
      {"served below 0", split({item(muoi, 1, -1)}), 400, "quantity_invalid"},
      {"served above the qty", split({item(muoi, 1, 2)}), 400, "quantity_invalid"},
      {"served more than were", split({item(muoi, 1, 1)}), 400, "quantity_invalid"},
      {"nothing left behind", split({item(muoi, 2), item(vai, 1)}), 400, "quantity_invalid"},
      {"unknown line", split({item("hcm-nothing", 1)}), 400, "order_items_not_found"},
      {"voided line", split({item("hcm-t11-first-voided", 1)}), 400, "order_items_not_found"},
      {"another order's line", split({item("hcm-t11-second-1", 1)}), 400, "order_items_not_found"},
      {"unknown order", split({item(muoi, 1)}, "hcm-nothing"), 404, "order_not_found"},
      {"partly paid", split({item("hcm-open-partial-1", 1)}, "hcm-open-partial"), 400,
       "order_had_paid"},
      {"qty not a number", split({item(muoi, "1")}), 400, "invalid_request"},
      {"no split orders", Json{{"orderId", "hcm-t11-first"}, {"splitOrders", Json::array()}}, 400,
       "invalid_request"},
      {"approver no manager",
       Json{{"orderId", "hcm-t11-first"},
            {"approvedById", "user-waiter"},
            {"splitOrders", Json::array({{{"items", {item(muoi, 1)}}}})}},
       400, "user_not_manager"},
  };
  const std::string before = store();
  for (const TableRefusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto response = put("/api/v1/kiosk/split-order", r.body, hcm);
    EXPECT_EQ(response.status, r.status);
    EXPECT_EQ(error(response).error, QString::fromUtf8(r.key));
    EXPECT_EQ(store(), before);
  }
  // The two units still there may go.
  EXPECT_EQ(put("/api/v1/kiosk/split-order", split({item(muoi, 2)}), hcm).status, 200);
  const Json& line = stored("hcm-t11-first")["orderItems"][0];
  // 3 less 2 moved. The refund stays with the source, so the line ends with one unit, and that one
  // refunded.
  EXPECT_EQ(line["qty"], 1);
  EXPECT_EQ(line["qtyRefunded"], 1);
}

TEST_F(DiningRoomTest, SplitOrderMakesNewOrdersAtTheTableWithTheirShareOfEachLine) {
  // T10's milk teas: 3 with 2 served; one stays with one served, two go with one served. In the
  // dong shop the line's tax is spread over its units, in whole cents, and nothing is lost.
  struct Shop {
    // Expected totals per shop: sourceTotal for what stays at the order, newTotal for what the
    // split makes.
    const char* prefix;
    QByteArray* token;
    double sourceTotal;
    double newTotal;
  };
  // Each order with the 5 % service charge dine-in requires (half a cent up).
  const Shop shops[] = {{"hcm", &hcm, 14070000.0, 10290000.0}, {"sf", &sf, 562.0, 410.0}};
  for (const Shop& s : shops) {
    SCOPED_TRACE(s.prefix);
    const std::string p = s.prefix;
    const std::string id = p + "-t10-seats";
    // A copy, because stored returns the live order and the split rewrites it.
    const Json before = stored(id.c_str());
    const Json teaBefore = before["orderItems"][0];
    // A copy of the whole map from before the request. The new order's id is not known in advance,
    // so it is found below as the one id missing from here.
    const auto known = shop->orders();
    const auto response = put(
        "/api/v1/kiosk/split-order",
        {{"orderId", id},
         {"splitOrders",
          Json::array(
              {{{"items",
                 Json::array({{{"orderItemId", id + "-1"}, {"qty", 2}, {"deliveryQty", 1}}})}}})}},
        *s.token);
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    const Json* made = nullptr;
    for (const auto& [orderId, order] : shop->orders())
      if (!known.count(orderId)) made = &order;
    // Must hold before made is dereferenced below.
    ASSERT_TRUE(made);
    const Json& source = stored(id.c_str());
    const Json& tea = source["orderItems"][0];
    // 3 units less 2 leaves 1, and 2 served less 1 leaves 1. Served units follow the request's
    // deliveryQty and are not shared out in proportion.
    EXPECT_EQ(tea["qty"], 1);
    EXPECT_EQ(tea["deliveryQty"], 1);
    ASSERT_EQ((*made)["orderItems"].size(), 1u);
    const Json& moved = (*made)["orderItems"][0];
    EXPECT_EQ(moved["qty"], 2);
    EXPECT_EQ(moved["deliveryQty"], 1);
    EXPECT_EQ(moved["seat"], "1");
    EXPECT_EQ(moved["price"], teaBefore["price"]);
    // Both orders now hold a line for the same product, and each needs its own id so that a later
    // request can name one of them.
    EXPECT_NE(moved["id"], tea["id"]);
    EXPECT_EQ(tea["total"].get<double>() + moved["total"].get<double>(),
              teaBefore["total"].get<double>());
    // The dollar shop's lines are seeded without tax, so the check runs where the field exists.
    if (teaBefore.contains("taxAmount")) {
      // The moved part is rounded and the source keeps the remainder, so the two always add up to
      // the old tax. A tax of 100 would split into 67 and 33.
      EXPECT_EQ(moved["taxAmount"], std::round(teaBefore["taxAmount"].get<double>() * 2 / 3));
      EXPECT_EQ(tea["taxAmount"].get<double>() + moved["taxAmount"].get<double>(),
                teaBefore["taxAmount"].get<double>());
    }
    EXPECT_EQ(source["grandTotal"], s.sourceTotal);
    EXPECT_EQ((*made)["grandTotal"], s.newTotal);
    // The same table, type, creator; its own number, one of the three guests (the source keeps
    // two), none of the source's price rules but the service charge dine-in requires.
    EXPECT_EQ((*made)["tableId"], before["tableId"]);
    EXPECT_EQ((*made)["toGo"], false);
    EXPECT_EQ((*made)["status"], "confirm");
    EXPECT_EQ((*made)["createdBy"], before["createdBy"]);
    EXPECT_EQ((*made)["pax"], 1);
    EXPECT_EQ(source["pax"], 2);
    EXPECT_GT((*made)["incrementId"].get<std::int64_t>(),
              before["incrementId"].get<std::int64_t>());
    EXPECT_EQ((*made)["extraFeeIds"], Json::array({p + "-fee-service"}));
    // Payments are not carried over; the new order starts with none.
    EXPECT_TRUE((*made)["orderTransactions"].empty());
    EXPECT_EQ(orderIdsAt((p + "-t10").c_str(), *s.token),
              (std::vector<std::string>{id, (*made)["id"].get<std::string>()}));
  }
}

TEST_F(DiningRoomTest, SplitOrderOfAWholeLineTakesItOffTheSourceAndMakesAnOrderPerEntry) {
  // The second line has one unit and goes entirely. The third gives up one unit and stays. The
  // first entry leaves deliveryQty out and the second sends 0, and both are accepted.
  const Json body = {
      {"orderId", "sf-t07-seats"},
      {"splitOrders",
       Json::array({{{"items", Json::array({{{"orderItemId", "sf-t07-seats-2"}, {"qty", 1}}})}},
                    {{"items", Json::array({{{"orderItemId", "sf-t07-seats-3"},
                                             {"qty", 1},
                                             {"deliveryQty", 0}}})}}})}};
  ASSERT_EQ(put("/api/v1/kiosk/split-order", body, sf).status, 200);
  const Json& source = stored("sf-t07-seats");
  // The emptied line is removed, not kept with quantity 0, and the others keep their ids.
  EXPECT_EQ(lineIds(source), (std::vector<std::string>{"sf-t07-seats-1", "sf-t07-seats-3"}));
  EXPECT_EQ(source["orderItems"][1]["qty"], 1);
  // Each order with the 5 % service charge dine-in requires: 705, 100 and 120 cents of lines.
  EXPECT_EQ(source["grandTotal"], 740.0);
  const auto ids = orderIdsAt("sf-t7", sf);
  ASSERT_EQ(ids.size(), 4u);  // the two seeded, then one per entry in the request's order
  EXPECT_EQ(stored(ids[2].c_str())["orderItems"][0]["productId"], "sf-p001");
  EXPECT_EQ(stored(ids[2].c_str())["grandTotal"], 105.0);
  EXPECT_EQ(stored(ids[3].c_str())["orderItems"][0]["productId"], "sf-p048");
  EXPECT_EQ(stored(ids[3].c_str())["grandTotal"], 126.0);
  // Increment numbers are handed out in the sequence of the entries as well.
  EXPECT_LT(stored(ids[2].c_str())["incrementId"], stored(ids[3].c_str())["incrementId"]);
  // The three guests stay three: one with each new order, one with the source.
  for (const char* id : {"sf-t07-seats", ids[2].c_str(), ids[3].c_str()}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(stored(id)["pax"], 1);
  }
}

TEST_F(DiningRoomTest, ClearingRefusesGuestsStillSeatedAndClearAllFreesOnlyDoneTables) {
  // T7 still has open orders. The refusal must leave the table occupied, as the read after it
  // confirms.
  const auto refused = put("/api/v1/kiosk/management/clear/hcm-t7", nullptr, hcm);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(error(refused).error, u"unfinished_order"_s);
  EXPECT_EQ(table("hcm-t7", hcm).status, TableStatusEnum::occupied);
  EXPECT_EQ(put("/api/v1/kiosk/management/clear/hcm-t99", nullptr, hcm).status, 404);

  // Clearing all tables succeeds even though some are occupied: those are passed over, where
  // clearing one of them by id is an error.
  EXPECT_EQ(put("/api/v1/kiosk/management/tables/clear", nullptr, hcm).status, 200);
  EXPECT_EQ(table("hcm-t9", hcm).status, TableStatusEnum::empty);
  EXPECT_TRUE(orderIdsAt("hcm-t9", hcm).empty());
  EXPECT_EQ(table("hcm-t7", hcm).status, TableStatusEnum::occupied);
  // A booked table has no order to clear and must not lose its booking.
  EXPECT_EQ(table("hcm-t12", hcm).status, TableStatusEnum::booked);
  EXPECT_EQ(orderIdsAt("hcm-t7", hcm).size(), 2u);
  // The other shop's done table waits for its own staff.
  EXPECT_EQ(table("sf-t9", sf).status, TableStatusEnum::done);
}

}  // namespace
}  // namespace zelmora_test
