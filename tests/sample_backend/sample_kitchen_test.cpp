// The kitchen and serving operations of the sample shop through the client's own repositories
// over HTTP on 127.0.0.1: one served count shared by the cook and the waiter, the recall list,
// the board's order, the summary and its filter, the serving views, and refusals that change and
// publish nothing.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/common/network/http_client.h"
#include "app/common/network/http_error.h"
#include "app/data/datasources/remote/kds_order_api.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/serving_order_api.h"
#include "app/data/repositories/kds_repository_impl.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/serving_order_repository_impl.h"
#include "sample_backend/control.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {
namespace {

using zelmora::KdsOrder;
using zelmora::KdsOrderPositionEnum;

// Fixture that puts the in-process shop behind a real HTTP server and points three client
// repositories at it. Repository calls cross the network stack, while raw send() calls and
// shop->orders() let a test check the same store from the other side. The published list and the
// nowMs clock let tests check announcements and move time without waiting.
class SampleKitchenTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    // The handler captures this and looks up shop on each request, so what a repository changes
    // over HTTP is what a test then reads from shop->orders().
    server = std::make_unique<sample_backend::SampleHttpServer>(
        [this](const HttpRequest& request) { return shop->handle(request); });
    // Port 0 asks the system for a free port, so parallel runs do not collide. The real number
    // exists only after listening, which is why the client's base URL is built further down. A
    // fatal failure here ends SetUp and GoogleTest skips the test body.
    ASSERT_TRUE(server->listen(0));
    token = signIn();
    // The same sign-in serves both routes: the client reads the token from this shared store, and
    // raw send() calls pass the token member.
    tokens->access = QString::fromLatin1(token);
    // One client is shared by the three repositories, so they use the same token store, session
    // and five-second call limit.
    const auto client = zelmora::DioClient::setup(
        {.defaultBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server->port()),
         .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
         .callTimeout = std::chrono::milliseconds(5000)});
    kds = std::make_shared<zelmora::KdsRepositoryImpl>(
        std::make_shared<zelmora::KdsOrderApiImpl>(client));
    serving = std::make_shared<zelmora::ServingOrderRepositoryImpl>(
        std::make_shared<zelmora::ServingOrderApiImpl>(client));
    orders = std::make_shared<zelmora::OrderRepositoryImpl>(
        std::make_shared<zelmora::OrderApiImpl>(client), nullptr);
  }

  // Asks the server again on each call, so the result is the current state and not a cached list.
  // Two calls in one test may differ if something was served or moved between them.
  std::vector<KdsOrder> board() { return *runTask(kds->getOrders()).data; }
  // The pointer refers into the given list and dies with it. find(board(), id) is therefore usable
  // only inside one full expression; keep the board in a variable when the order is needed longer,
  // as the recall test does with back.
  static const KdsOrder* find(const std::vector<KdsOrder>& list, const char* id) {
    const auto at = std::find_if(list.begin(), list.end(), [&](const KdsOrder& o) {
      return o.id == QString::fromLatin1(id);
    });
    return at == list.end() ? nullptr : &*at;
  }
  // Reads the served count of one line. A missing line records a non-fatal failure, since a
  // function that returns a value cannot use ASSERT macros, and gives -1, which no served count
  // expected here can match.
  static std::int64_t delivered(const KdsOrder& order, const char* lineId) {
    for (const auto& line : *order.orderItems)
      if (line.id == QString::fromLatin1(lineId)) return line.deliveryQty;
    ADD_FAILURE() << "no line " << lineId;
    return -1;
  }
  // Places an order through the kiosk endpoint rather than a repository and returns its id. The
  // status check is non-fatal for the same reason as in delivered(), so the body is read even
  // after a failed check.
  std::string place(Json body) {
    const auto placed = send("POST", "/api/v1/kiosk/orders/place-order", body.dump(), token);
    EXPECT_EQ(placed.status, 200) << placed.body.toStdString();
    return json(placed)["data"]["orderId"].get<std::string>();
  }

  QByteArray token;
  // Members go in reverse order of declaration and before the base class. The repositories are
  // therefore released first, then the server, and the inherited shop that its handler uses goes
  // last.
  std::unique_ptr<sample_backend::SampleHttpServer> server;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  std::shared_ptr<zelmora::KdsRepositoryImpl> kds;
  std::shared_ptr<zelmora::ServingOrderRepositoryImpl> serving;
  std::shared_ptr<zelmora::OrderRepositoryImpl> orders;
};

// The line holds two units. Serving one leaves the order on the board with a count of 1; serving
// the second completes it, so it leaves the board and heads the recall list.
TEST_F(SampleKitchenTest, TheLastUnitMovesTheOrderToRecallAndARecallBringsItBack) {
  ASSERT_TRUE(find(board(), "hcm-order-togo"));
  EXPECT_FALSE(find(board(), "hcm-order-giftcard")) << "a gift-card order has no kitchen line";

  const auto first = runTask(kds->servedItem(QStringLiteral("hcm-order-togo-1")));
  ASSERT_TRUE(first.data);
  EXPECT_EQ(first.data->id, QStringLiteral("hcm-order-togo"));
  ASSERT_EQ(first.data->orderItems.size(), 1u);
  EXPECT_EQ(first.data->orderItems[0].qty, 1) << "the ticket names the one unit served";
  EXPECT_EQ(first.data->orderItems[0].total, 0) << "amounts stay on the order";
  EXPECT_EQ(delivered(*find(board(), "hcm-order-togo"), "hcm-order-togo-1"), 1);

  // Second unit of two: the count reaches the ordered quantity, and the order changes lists.
  runTask(kds->servedItem(QStringLiteral("hcm-order-togo-1")));
  EXPECT_FALSE(find(board(), "hcm-order-togo"));
  auto recalls = *runTask(kds->getHistoryCompletedOrders()).data;
  ASSERT_FALSE(recalls.empty());
  EXPECT_EQ(recalls.front().id, QStringLiteral("hcm-order-togo")) << "latest first";

  // Recalling one of the two served units takes the count from 2 back to 1. One unit is open
  // again, so the order must be on the board and gone from the recall list.
  zelmora::KdsRecallOrderRequest recall{
      .orderId = QStringLiteral("hcm-order-togo"),
      .orderItems = {{.orderItemId = QStringLiteral("hcm-order-togo-1"), .qty = 1}}};
  EXPECT_TRUE(*runTask(kds->recallOrder(recall)).data);
  // Kept in a variable because the next two checks use pointers into it.
  const auto back = board();
  ASSERT_TRUE(find(back, "hcm-order-togo"));
  EXPECT_EQ(delivered(*find(back, "hcm-order-togo"), "hcm-order-togo-1"), 1);
  EXPECT_FALSE(find(*runTask(kds->getHistoryCompletedOrders()).data, "hcm-order-togo"));

  // The recall list must be emptied first, because other completed orders are in it from the
  // start; without this the size check below could not single out the order served next.
  EXPECT_TRUE(*runTask(kds->clearAllHistoryCompletedOrders()).data);
  // Serves whatever is still open in the order, here the one recalled unit, in a single call.
  runTask(kds->servedAllByOrder(QStringLiteral("hcm-order-togo")));
  recalls = *runTask(kds->getHistoryCompletedOrders()).data;
  ASSERT_EQ(recalls.size(), 1u) << "cleared, then only the order served since";
  EXPECT_EQ(recalls.front().id, QStringLiteral("hcm-order-togo"));
}

// The waiter serves the first line and the kitchen the second. Neither side alone finishes the
// order, so it can leave the serving list only if both calls raise the same stored counts.
TEST_F(SampleKitchenTest, TheWaiterAndTheKitchenRaiseOneServedCount) {
  const auto ticket =
      runTask(serving->servedItem(std::vector{QStringLiteral("hcm-order-table-1")}));
  ASSERT_TRUE(ticket.data);
  EXPECT_EQ(ticket.data->id, QStringLiteral("hcm-order-table"));
  // The waiter's call is checked through the kitchen's board, which shows that the count is shared
  // and not kept per view.
  EXPECT_EQ(delivered(*find(board(), "hcm-order-table"), "hcm-order-table-1"), 1);

  runTask(kds->servedItem(QStringLiteral("hcm-order-table-2")));
  const auto byOrders = *runTask(serving->getOrder(QStringLiteral("shop-hcm"))).data;
  const auto order = std::find_if(byOrders.data->begin(), byOrders.data->end(), [](const auto& o) {
    return o.id == QStringLiteral("hcm-order-table");
  });
  // Served to the end: off the serving list as off the board.
  EXPECT_EQ(order, byOrders.data->end());

  // The table's waiting count follows the same count.
  const auto tables =
      json(send("GET", "/api/v1/kiosk/management/tables?shopId=shop-hcm", {}, token));
  for (const Json& table : tables["data"]["tables"])
    if (table["id"] == "hcm-t1") EXPECT_EQ(table["pendingItems"], 0);
}

TEST_F(SampleKitchenTest, BoardOrderFollowsPriorityAndPosition) {
  // Reads the board afresh at each use, so every ids() below reflects the move made just before
  // it.
  const auto ids = [this] {
    std::vector<QString> out;
    for (const auto& o : board()) out.push_back(*o.id);
    return out;
  };
  // Removes the priorities the shop starts with, so that the one set below is the only one and its
  // order must come first. The loop walks a list fetched once, so changes on the server do not
  // disturb it.
  for (const auto& o : board())
    if (o.priorityTime) runTask(kds->setPriority({.isPriority = false, .orderId = *o.id}));
  const auto before = ids();
  // The steps below need three different orders: the first two to swap and the last to prioritise.
  ASSERT_GE(before.size(), 3u);
  const QString last = before.back();
  // Priority overrides position: the last order jumps to index 0 and the rest shift down by one.
  const auto priority = runTask(kds->setPriority({.isPriority = true, .orderId = last}));
  ASSERT_TRUE(priority.data && priority.data->priorityTime);
  EXPECT_EQ(ids().front(), last);

  // A swap with a prioritised order is refused as false and changes nothing.
  const auto refused = runTask(kds->setOrderPosition({.orderId = before[0],
                                                      .positionKey = KdsOrderPositionEnum::backward,
                                                      .swapToOrderId = last}));
  EXPECT_FALSE(*refused.data);
  EXPECT_EQ(ids().front(), last);

  // With last in front, the board reads last, before[0], before[1]. Moving before[0] backward past
  // before[1] gives last, before[1], before[0], hence indexes 1 and 2 below.
  EXPECT_TRUE(*runTask(kds->setOrderPosition({.orderId = before[0],
                                              .positionKey = KdsOrderPositionEnum::backward,
                                              .swapToOrderId = before[1]}))
                   .data);
  auto now = ids();
  EXPECT_EQ(now[1], before[1]);
  EXPECT_EQ(now[2], before[0]);
  // Moving to an end needs no partner order, unlike the swap above, so swapToOrderId is left out.
  EXPECT_TRUE(*runTask(kds->setOrderPosition(
                           {.orderId = before[0], .positionKey = KdsOrderPositionEnum::to_back}))
                   .data);
  EXPECT_EQ(ids().back(), before[0]);
  EXPECT_TRUE(*runTask(kds->setOrderPosition(
                           {.orderId = before[0], .positionKey = KdsOrderPositionEnum::to_front}))
                   .data);
  EXPECT_EQ(ids()[1], before[0]) << "behind the prioritised order only";

  const auto cleared = runTask(kds->setPriority({.isPriority = false, .orderId = last}));
  EXPECT_FALSE(cleared.data->priorityTime);
}

TEST_F(SampleKitchenTest, SummaryRowsPerSizeAndTheFilterHidesOtherLines) {
  // Adds up the quantity of one size and checks that it has at most one row. A size without a row
  // gives 0, so the comparison with the starting summary works even if nobody had ordered that
  // size before.
  const auto rowOf = [](const zelmora::KdsSummary& summary, const char* size) {
    std::int64_t rows = 0, qty = 0;
    for (const auto& item : summary.summaryItems)
      if (item.productSizeId == QString::fromLatin1(size)) {
        ++rows;
        qty += item.qty.value_or(0);
      }
    EXPECT_LE(rows, 1) << "one row per product and size";
    return qty;
  };
  // Taken before placing anything, because orders already on the board may count toward the same
  // sizes. The checks below compare differences, not absolute numbers.
  const auto start = *runTask(kds->getSummaryItems()).data;
  // Two sizes of one product show that rows split by size: S must grow by 1 and M by 2. The third
  // product is the one the coffee filter will hide.
  const std::string id =
      place({{"shopId", "shop-hcm"},
             {"toGo", true},
             {"orderItems",
              Json::array({{{"productId", "hcm-p001"},
                            {"productSizeId", "hcm-p001-S"},
                            {"qty", 1},
                            {"price", 2500000.0}},
                           {{"productId", "hcm-p001"},
                            {"productSizeId", "hcm-p001-M"},
                            {"qty", 2},
                            {"price", 3000000.0}},
                           {{"productId", "hcm-p010"}, {"qty", 1}, {"price", 4500000.0}}})}});
  const auto summary = *runTask(kds->getSummaryItems()).data;
  EXPECT_EQ(rowOf(summary, "hcm-p001-S"), rowOf(start, "hcm-p001-S") + 1);
  EXPECT_EQ(rowOf(summary, "hcm-p001-M"), rowOf(start, "hcm-p001-M") + 2);
  EXPECT_EQ(summary.hiddenItems, 0);

  zelmora::KdsFilteringSetting coffee;
  coffee.showAll = false;
  coffee.categories = {QStringLiteral("hcm-cat-coffee")};
  // The setting is wrapped for sending and unwrapped from the answer, so equality with coffee
  // covers the round trip through the server.
  const auto stored =
      runTask(kds->updateShopSetting(zelmora::KdsUpdateShopSettingRequest::of(coffee)));
  ASSERT_TRUE(stored.isSuccess);
  EXPECT_EQ(stored.data->getTypeValue<zelmora::KdsFilteringSetting>(), coffee);
  const auto rows = *runTask(kds->getShopSetting()).data;
  EXPECT_EQ(rows.size(), 4u);

  // The board does not drop a filtered line; it keeps it with isShow false. The list is held in a
  // variable because order points into it.
  const auto placed = board();
  const KdsOrder* order = find(placed, id.c_str());
  ASSERT_TRUE(order);
  for (const auto& line : *order->orderItems)
    EXPECT_EQ(line.isShow, line.productId != QStringLiteral("hcm-p010"));
  const auto filtered = *runTask(kds->getSummaryItems()).data;
  // At least 1 for the line placed above; other orders on the board may have lines outside the
  // coffee category too.
  EXPECT_GE(filtered.hiddenItems, 1);
  std::int64_t shown = 0;
  for (const auto& item : filtered.summaryItems) {
    EXPECT_NE(item.productId, QStringLiteral("hcm-p010"));
    shown += item.qty.value_or(0);
  }
  // The filter moves units from shown to hidden and loses none. The total comes from the summary
  // fetched after placing the order but before filtering, when hiddenItems was 0, so both sides
  // cover the same orders.
  std::int64_t all = 0;
  for (const auto& item : summary.summaryItems) all += item.qty.value_or(0);
  EXPECT_EQ(shown + filtered.hiddenItems, all);
}

TEST_F(SampleKitchenTest, ServingViewsByTableAndDelayedUnits) {
  const auto before = *runTask(serving->getOrderByTable(QStringLiteral("shop-hcm"))).data;
  const std::string id =
      place({{"shopId", "shop-hcm"},
             {"toGo", true},
             {"orderItems",
              Json::array({{{"productId", "hcm-p002"}, {"qty", 2}, {"price", 2900000.0}}})}});
  const auto placed = *runTask(serving->getOrderByTable(QStringLiteral("shop-hcm"))).data;
  // Counts units, not lines: the single line with quantity 2 raises the figure by 2.
  EXPECT_EQ(*placed.unservedItems, *before.unservedItems + 2);
  EXPECT_EQ(*placed.delayedItems, *before.delayedItems) << "just placed";
  // Orders without a table are gathered in an entry that has no tableId, and the to-go order must
  // be found there.
  const auto untabled = std::find_if(placed.data->begin(), placed.data->end(),
                                     [](const auto& t) { return !t.tableId; });
  ASSERT_NE(untabled, placed.data->end());
  EXPECT_TRUE(std::any_of(untabled->orders->begin(), untabled->orders->end(),
                          [&](const auto& o) { return o.id == QString::fromStdString(id); }));
  // Past the to-go red time of 600 s.
  nowMs += 601'000;
  const auto later = *runTask(serving->getOrderByItem(QStringLiteral("shop-hcm"))).data;
  // The two new units are now 601 s old. The check is a lower bound because moving the clock also
  // ages the other open orders, which may pass their own limits.
  EXPECT_GE(*later.delayedItems, *before.delayedItems + 2);

  // One ticket comes back for each order served, and this table has a single open one.
  const auto tickets = *runTask(serving->servedAllByTable(QStringLiteral("hcm-t1"))).data;
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].id, QStringLiteral("hcm-order-table"));
  EXPECT_TRUE(*runTask(serving->servedAll()).data);
  EXPECT_EQ(*runTask(serving->getOrder(QStringLiteral("shop-hcm"))).data->unservedItems, 0);
}

// Ids that are unknown or belong to another shop are left out of the answer without an error:
// three ids go in and one order comes back.
TEST_F(SampleKitchenTest, OrdersByIdsSkipUnknownAndOtherShopsOrders) {
  const auto found = *runTask(orders->getOrderByIds(std::vector{QStringLiteral("hcm-order-togo"),
                                                                QStringLiteral("nope"),
                                                                QStringLiteral("sf-order-togo")}))
                          .data;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, QStringLiteral("hcm-order-togo"));
  EXPECT_EQ(found[0].grandTotal, 5000000.0);

  // The kitchen's lookup follows the same rule, and the order it finds comes with both its lines.
  const auto kitchen = *runTask(kds->getOrdersByIds({.orderIds = {QStringLiteral("hcm-order-table"),
                                                                  QStringLiteral("x")}}))
                            .data;
  ASSERT_EQ(kitchen.size(), 1u);
  EXPECT_EQ(kitchen[0].orderItems->size(), 2u);
}

// Both shops start with the sample tickets: a prioritised one first, one held for 30 minutes,
// one 25 minutes old with some units served, one to go with a ticket, two in the recall list.
TEST_F(SampleKitchenTest, EachShopStartsWithTheSampleTickets) {
  // The prefix builds every name used below: "hcm" gives shop-hcm, hcm-kds-priority and so on.
  for (const char* prefix : {"hcm", "sf"}) {
    SCOPED_TRACE(prefix);
    const std::string shopId = std::string("shop-") + prefix;
    // Signs in to the shop under test. The fixture's repositories carry the token from SetUp, so
    // the requests here go through send() with this one.
    const auto signedIn = signIn("0901000004", "444444", shopId.c_str());
    const auto listed = json(send("GET", "/api/v1/kds/management/orders", {}, signedIn))["data"];
    // This local list hides the board() method inside the loop, and seed() below returns pointers
    // into it. It must be filled before seed() is called and not grow afterwards.
    std::vector<KdsOrder> board;
    for (const Json& o : listed) board.push_back(KdsOrder::fromJson(o));
    const auto seed = [&](const char* name) {
      return find(board, (std::string(prefix) + name).c_str());
    };
    ASSERT_FALSE(board.empty());
    EXPECT_EQ(board.front().id, QString::fromStdString(std::string(prefix) + "-kds-priority"));
    // Fatal, because the checks that follow dereference these pointers.
    ASSERT_TRUE(seed("-kds-held") && seed("-kds-late") && seed("-kds-togo"));
    // Times are measured from the shop's starting moment: the held order is due 30 minutes after
    // it and the late one was created 25 minutes before it.
    const zelmora::DateTime start = zelmora::DateTime::fromMillisecondsSinceEpoch(kStart, true);
    EXPECT_EQ(seed("-kds-held")->holdOrderTime, start.add(std::chrono::minutes(30)));
    EXPECT_TRUE(seed("-kds-held")->isHoldingOrder(start));
    EXPECT_EQ(seed("-kds-late")->createdAt, start.add(-std::chrono::minutes(25)));
    const auto& late = seed("-kds-late")->orderItems->front();
    EXPECT_EQ(late.deliveryQty, 1);
    EXPECT_TRUE(late.note && late.linkedProducts && late.linkedProducts->size() == 1u);
    EXPECT_TRUE(seed("-kds-priority")->orderItems->front().optionTypes->size() == 1u);
    EXPECT_EQ(seed("-kds-togo")->toGo, true);

    const auto recalls = json(send("GET", "/api/v1/kds/management/recall", {}, signedIn))["data"];
    EXPECT_EQ(recalls.size(), 2u);
    const auto rows =
        json(send("GET", "/api/v1/kds/management/shop-setting", {}, signedIn))["data"];
    zelmora::KdsTransitionTimeSetting times;
    // Each row holds one kind of setting, and getTypeValue yields nothing for a row of another
    // kind, so the loop picks out the transition times wherever they stand in the list.
    for (const Json& row : rows)
      if (const auto value = zelmora::KdsShopSetting::fromJson(row)
                                 .getTypeValue<zelmora::KdsTransitionTimeSetting>())
        times = *value;
    EXPECT_EQ(times.dineIn, (zelmora::TransitionTimeValue{600, 1200}));
    // The second to-go value, 600 s, is the limit that the serving test crosses by moving the
    // clock 601 s.
    EXPECT_EQ(times.toGo, (zelmora::TransitionTimeValue{300, 600}));
  }
}

// The two control commands: another till's order with its announcement, and an event alone.
TEST_F(SampleKitchenTest, ControlCommandsPlaceAKitchenOrderOrOnlyPublish) {
  const auto control = [&](const Json& body) { return controlCommand(body); };
  struct Placed {
    Json body;
    const char* table;  // none: to go
  };
  // The cases cover a bare command, a table given by its label, where T20 must be stored as the id
  // hcm-t20, and a to-go order for the other shop.
  const Placed placed[] = {
      {{{"command", "kitchen-order"}}, nullptr},
      {{{"command", "kitchen-order"}, {"table", "T20"}}, "hcm-t20"},
      {{{"command", "kitchen-order"}, {"toGo", true}, {"shopId", "shop-sf"}}, nullptr},
  };
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.body.dump());
    // Cleared for each case, so that exactly one message must belong to the command that follows.
    published.clear();
    const auto answer = control(p.body);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    // The answer's published field carries the id of the new order, which ties together the stored
    // order and the announcement checked below.
    const QString id = QString::fromStdString(json(answer)["published"].get<std::string>());
    const Json& order = shop->orders().at(id);
    EXPECT_EQ(order["status"], "confirm");
    EXPECT_EQ(order["orderItems"].size(), 2u);
    EXPECT_EQ(order["createdBy"], "user-cashier");
    // A missing tableId reads as null, the same value expected for a case without a table, so one
    // comparison covers both kinds.
    EXPECT_EQ(order.value("tableId", Json()), p.table ? Json(p.table) : Json());
    EXPECT_GT(order["grandTotal"].get<double>(), 0);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].message["event"], "item_change");
    EXPECT_EQ(published[0].message["data"]["orderId"], id.toStdString());
    EXPECT_EQ(published[0].message["data"]["isNew"], true);
  }
  published.clear();
  // A table label the shop does not have is refused before anything is announced.
  EXPECT_EQ(control({{"command", "kitchen-order"}, {"table", "T77"}}).status, 404);
  EXPECT_TRUE(published.empty());

  // A copy, not a reference, so the comparison at the end sets the store against its state before
  // the events.
  const auto stored = shop->orders();
  const auto setting = control({{"command", "kitchen-event"},
                                {"target", "setting"},
                                {"employeeId", "user-manager"},
                                {"settingKey", "appearance"},
                                {"settingValue", {{"fontSize", "large"}}}});
  ASSERT_EQ(setting.status, 200);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].topic, QStringLiteral("order_shop_shop-hcm"));
  // Compares the whole object, so an extra or missing field fails as well as a wrong value.
  EXPECT_EQ(published[0].message["data"], Json({{"shopId", "shop-hcm"},
                                                {"employeeId", "user-manager"},
                                                {"settingKey", "appearance"},
                                                {"settingValue", {{"fontSize", "large"}}}}));
  EXPECT_EQ(
      control({{"command", "kitchen-event"}, {"target", "hold"}, {"orderId", "hcm-order-table"}})
          .status,
      200);
  // The list was not cleared after the first event, so this one is at index 1, and the refused
  // target below must leave the size at 2.
  EXPECT_EQ(published[1].message["data"]["orderId"], "hcm-order-table");
  EXPECT_EQ(control({{"command", "kitchen-event"}, {"target", "dance"}}).status, 404);
  EXPECT_EQ(published.size(), 2u);
  EXPECT_TRUE(shop->orders() == stored) << "an event alone changes nothing";
}

// Each refusal answers its status and key, and leaves the store and the topic as they were.
TEST_F(SampleKitchenTest, RefusalsChangeAndPublishNothing) {
  // One order served to the end, so that serving it again is refused.
  ASSERT_EQ(send("PUT", "/api/v1/kds/management/order-completed/hcm-order-togo", {}, token).status,
            200);
  // One second before the shop's clock, for the case that asks to hold an order until a time
  // already gone.
  const std::string past =
      zelmora::DateTime::fromMillisecondsSinceEpoch(nowMs - 1000, true).toIso8601String();
  struct Case {
    const char* method;
    const char* path;
    std::string body;
    int status;
    const char* key;  // none: a 200 answering false
  };
  // The quantity is taken as Json so that a case can send the string "1" and test the type check.
  // The line has two served units, so 0 and 3 fall just outside the range that can be recalled.
  const auto recall = [](const char* line, Json qty) {
    return Json{{"orderId", "hcm-order-togo"},
                {"orderItems", Json::array({{{"orderItemId", line}, {"qty", qty}}})}}
        .dump();
  };
  // The request naming one good line and one unknown line is refused as a whole: the store
  // comparison below would catch the good line being served on its own.
  const Case cases[] = {
      {"PUT",
       "/api/v1/kds/management/mark-as-done/hcm-order-togo-1",
       {},
       400,
       "order_item_is_served"},
      {"PUT",
       "/api/v1/kds/management/order-completed/hcm-order-togo",
       {},
       400,
       "order_item_is_served"},
      {"PUT",
       "/api/v1/kiosk/serving/served-item?orderItemIds[]=hcm-order-togo-1",
       {},
       400,
       "order_item_is_served"},
      {"PUT", "/api/v1/kds/management/mark-as-done/nope", {}, 400, "order_items_not_found"},
      {"PUT",
       "/api/v1/kiosk/serving/served-item?orderItemIds[]=hcm-order-table-1&orderItemIds[]=nope",
       {},
       400,
       "order_items_not_found"},
      {"PUT", "/api/v1/kiosk/serving/served-item", {}, 400, "invalid_request"},
      {"PUT", "/api/v1/kds/management/order-completed/nope", {}, 404, "order_not_found"},
      {"PUT",
       "/api/v1/kds/management/order-completed/hcm-order-giftcard",
       {},
       404,
       "order_not_found"},
      {"PUT", "/api/v1/kds/management/order-completed/sf-order-togo", {}, 404, "order_not_found"},
      {"PUT", "/api/v1/kds/management/recall", recall("hcm-order-togo-1", 0), 400,
       "quantity_invalid"},
      {"PUT", "/api/v1/kds/management/recall", recall("hcm-order-togo-1", 3), 400,
       "quantity_invalid"},
      {"PUT", "/api/v1/kds/management/recall", recall("nope", 1), 400, "order_items_not_found"},
      {"PUT", "/api/v1/kds/management/recall", recall("hcm-order-togo-1", "1"), 400,
       "invalid_request"},
      {"PUT", "/api/v1/kds/management/recall",
       R"({"orderId":"nope","orderItems":[{"orderItemId":"a","qty":1}]})", 404, "order_not_found"},
      {"PUT", "/api/v1/kds/management/order-position",
       R"({"orderId":"hcm-order-table","positionKey":"forward"})", 400, "invalid_request"},
      {"PUT", "/api/v1/kds/management/order-position",
       R"({"orderId":"hcm-order-table","positionKey":"sideways"})", 400, "invalid_request"},
      {"PUT", "/api/v1/kds/management/hold",
       R"({"orderId":"hcm-order-table","holdDateTime":"soon"})", 400, "invalid_request"},
      {"PUT", "/api/v1/kds/management/hold",
       Json{{"orderId", "hcm-order-table"}, {"holdDateTime", past}}.dump(), 200, nullptr},
      {"PUT", "/api/v1/kds/management/priority", R"({"orderId":"nope","isPriority":true})", 404,
       "order_not_found"},
      {"GET", "/api/v1/kds/management/orders-by-ids", R"({"orderIds":"hcm-order-table"})", 400,
       "invalid_request"},
      {"POST", "/api/v1/kds/management/shop-setting",
       R"({"settingKey":"appearance","appearance":"large"})", 400, "invalid_request"},
      {"POST", "/api/v1/kds/management/shop-setting",
       R"({"settingKey":"appearance","appearance":{"fontSize":"large"},"itemSummary":{"itemSummaryPosition":"left"}})",
       400, "invalid_request"},
      {"POST", "/api/v1/kds/management/shop-setting",
       R"({"settingKey":"colours","appearance":null})", 400, "invalid_request"},
      {"POST", "/api/v1/kds/management/shop-setting",
       R"({"settingKey":"filtering","filtering":{"showAll":false,"categories":[],"products":[]}})",
       400, "invalid_request"},
      {"GET", "/api/v1/kiosk/serving/by-orders/shop-sf", {}, 403, "shop_not_allowed"},
  };
  // All cases run against the same shop. Since none may change it, they do not depend on their
  // order; a case that did leave a change could also upset those after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body);
    // Snapshots taken just before the request. The orders are copied from the store, while
    // settings and the recall list are kept as raw response bodies and compared byte for byte.
    const auto stored = shop->orders();
    const auto settings = send("GET", "/api/v1/kds/management/shop-setting", {}, token).body;
    const auto recalls = send("GET", "/api/v1/kds/management/recall", {}, token).body;
    // Cleared last before the request, so earlier messages, such as those from completing the
    // order at the top, cannot be mistaken for its effect.
    published.clear();
    const auto answer = send(c.method, c.path, c.body, token);
    EXPECT_EQ(answer.status, c.status) << answer.body.toStdString();
    // A case without a key is a polite refusal: status 200 with data false instead of an error
    // body.
    if (c.key)
      EXPECT_EQ(error(answer).error, QString::fromLatin1(c.key));
    else
      EXPECT_EQ(json(answer)["data"], false);
    EXPECT_TRUE(shop->orders() == stored);
    EXPECT_EQ(send("GET", "/api/v1/kds/management/shop-setting", {}, token).body, settings);
    EXPECT_EQ(send("GET", "/api/v1/kds/management/recall", {}, token).body, recalls);
    // Checked after the two reads above, so those must not announce anything either.
    EXPECT_TRUE(published.empty());
  }
}

}  // namespace
}  // namespace zelmora_test
