// The serving holder over the client's real interactor, repositories and API classes against
// the sample shop on 127.0.0.1: the three loads against the server's own counts, a unit served
// by order, by table and by item as the server records it, a table served whole with one
// ticket per order, serving everything, and the merge of an order the kitchen served meanwhile.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/common/network/http_client.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/serving_order_api.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/serving_order_repository_impl.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/bloc/serving_order_interactor.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using zelmora::ServingOrderBloc;
using zelmora::ServingOrderState;
using zelmora::ServingOrderStatus;
using zelmora::ServingOrderTab;
using zelmora::ServingServedOutcome;

// The longest that a single wait may take, in milliseconds. It equals the client's call timeout
// set in `SetUp`.
constexpr int kWaitMs = 5000;
const QString kShop = u"shop-hcm"_s;

// Each test runs the whole path in one process: an event goes to the bloc, on through interactor,
// repository and API class over HTTP to the sample server, and the answer comes back into the
// bloc's state. The tests then compare that state with what the server itself reports.
class ServingOrderPipelineTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    // The handler passes each request straight to the fixture's `shop`, so a change made through
    // the client and one made with `send()` meet in the same data.
    server = std::make_unique<sample_backend::SampleHttpServer>(
        [this](const HttpRequest& request) { return shop->handle(request); });
    // Port 0 lets the system pick a free port. The server must listen before the client is set up,
    // because the base URL is built from `port()`.
    ASSERT_TRUE(server->listen(0));
    // The token is kept twice: as bytes for the requests a test sends by itself, and in `tokens`
    // for the client's own calls.
    token = signIn();
    tokens->access = QString::fromLatin1(token);
    const auto client = zelmora::DioClient::setup(
        {.defaultBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server->port()),
         .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
         .callTimeout = std::chrono::milliseconds(5000)});
    // The repository stays reachable for the tests, which use it to ask the server directly and so
    // have a second opinion beside the bloc's state.
    serving = std::make_shared<zelmora::ServingOrderRepositoryImpl>(
        std::make_shared<zelmora::ServingOrderApiImpl>(client));
    interactor = std::make_shared<zelmora::ServingOrderInteractorImpl>(
        serving, std::make_shared<zelmora::OrderRepositoryImpl>(
                     std::make_shared<zelmora::OrderApiImpl>(client), nullptr));
    bloc = std::make_shared<ServingOrderBloc>(interactor);
  }
  // The members are destroyed only after `TearDown`, so the bloc is closed while its interactor
  // and the server still exist.
  void TearDown() override { bloc->close(); }

  // Each tab has its own event and its own status field, so the wait looks at the status of the
  // tab that was asked for.
  void load(ServingOrderTab tab) {
    const auto status = [tab](const ServingOrderState& s) {
      return tab == ServingOrderTab::orders   ? s.status
             : tab == ServingOrderTab::tables ? s.byTableStatus
                                              : s.byItemStatus;
    };
    if (tab == ServingOrderTab::orders) bloc->add(zelmora::GetServingOrderEvent{kShop});
    if (tab == ServingOrderTab::tables) bloc->add(zelmora::GetServingOrderByTableEvent{kShop});
    if (tab == ServingOrderTab::items) bloc->add(zelmora::GetServingOrderByItemEvent{kShop});
    // `qWaitFor` keeps the event loop running while it waits; a blocking sleep would hold up the
    // network answers that the state depends on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status(bloc->state()) == ServingOrderStatus::success; }, kWaitMs));
    ASSERT_EQ(bloc->state().currentTab, tab);
  }
  template <class E>
  ServingServedOutcome serve(const QString& id) {
    // Stays empty until the callback has run, which tells "no answer yet" from an answer without
    // an error. After a timeout the caller gets an outcome whose error is "no answer", so a check
    // for no error fails instead of passing by default.
    std::optional<ServingServedOutcome> got;
    bloc->add(E{id, [&](const ServingServedOutcome& o) { got = o; }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, kWaitMs));
    return got.value_or(ServingServedOutcome{.error = u"no answer"_s});
  }
  // Waits until the current state satisfies `done`.
  template <class F>
  bool until(F done) {
    return QTest::qWaitFor([&] { return done(bloc->state()); }, kWaitMs);
  }

  // The line's served units in the server's by-order view; -1 when the order is not listed.
  std::int64_t serverDelivered(const QString& orderId, const QString& lineId) {
    // The view is fetched anew at each call and does not go through the bloc. A listed line
    // without a served quantity counts as 0, while -1 also comes back when the order is listed but
    // the line is not.
    const auto view = runTask(serving->getOrder(kShop));
    for (const auto& o : *view.data->data)
      if (o.id == orderId)
        for (const auto& line : *o.orderItems)
          if (line.id == lineId) return line.deliveryQty.value_or(0);
    return -1;
  }
  // The result points into the list held by the state, so it is valid only as long as that list
  // is; null means the order is not there.
  static const zelmora::ServingOrder* findOrder(const ServingOrderState& s, const QString& id) {
    for (const auto& o : *s.servingOrders)
      if (o.id == id) return &o;
    return nullptr;
  }
  static const zelmora::ServingTable* findTable(const ServingOrderState& s, const QString& id) {
    for (const auto& t : *s.servingOrdersByTable)
      if (t.tableId == id) return &t;
    return nullptr;
  }
  // The by-item view lists products with their orders below them, so one order can appear under
  // several products. The first row found is enough.
  static bool rowsOf(const ServingOrderState& s, const QString& orderId) {
    for (const auto& p : *s.servingOrderItems)
      for (const auto& r : *p.orders)
        if (r.id == orderId) return true;
    return false;
  }

  QByteArray token;
  // Members are destroyed in reverse order, so the server, declared above the client's objects,
  // outlives the repository, the interactor and the bloc that talk to it.
  std::unique_ptr<sample_backend::SampleHttpServer> server;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  std::shared_ptr<zelmora::ServingOrderRepositoryImpl> serving;
  std::shared_ptr<zelmora::ServingOrderInteractorImpl> interactor;
  std::shared_ptr<ServingOrderBloc> bloc;
};

TEST_F(ServingOrderPipelineTest, TheThreeLoadsCountWhatTheServerCounts) {
  // Taken once before the loads. Nothing is served in this test, so the same numbers must hold for
  // all three tabs.
  const auto server = *runTask(serving->getOrder(kShop)).data;
  // With nothing unserved, the comparisons below could pass on empty lists.
  ASSERT_GT(server.unservedItems.value_or(0), 0);
  const ServingOrderTab tabs[] = {ServingOrderTab::orders, ServingOrderTab::tables,
                                  ServingOrderTab::items};
  for (ServingOrderTab tab : tabs) {
    SCOPED_TRACE(int(tab));
    load(tab);
    EXPECT_EQ(bloc->state().shopId, kShop);
    // The three views group the same units by order, by table and by item; the grouping must not
    // change how many are open.
    EXPECT_EQ(bloc->state().unservedItems(), *server.unservedItems);
    EXPECT_EQ(bloc->state().delayedItems(), server.delayedItems.value_or(0));
  }
  // The items tab was loaded last, yet the lists of the first two loads must still be in the
  // state.
  EXPECT_EQ(bloc->state().servingOrders->size(), server.data->size());
  EXPECT_TRUE(findTable(bloc->state(), u"hcm-t11"_s));
}

TEST_F(ServingOrderPipelineTest, EachServeCountsTheUnitTheServerRecorded) {
  load(ServingOrderTab::orders);
  // The event takes the id of a line, `hcm-kds-togo-1`, while the outcome names the order that the
  // line belongs to.
  const auto byOrder = serve<zelmora::ServedItemByOrderEvent>(u"hcm-kds-togo-1"_s);
  EXPECT_EQ(byOrder.error, std::nullopt);
  ASSERT_TRUE(byOrder.order);
  EXPECT_EQ(byOrder.order->id, u"hcm-kds-togo"_s);
  ASSERT_EQ(byOrder.order->orderItems.size(), 1u);
  EXPECT_EQ(byOrder.order->orderItems[0].qty, 1) << "the ticket names the one unit";
  // The unit must be counted in both places: in the bloc's state here and in the server's record
  // on the next line.
  EXPECT_EQ(findOrder(bloc->state(), u"hcm-kds-togo"_s)->orderItems->front().deliveryQty, 1);
  EXPECT_EQ(serverDelivered(u"hcm-kds-togo"_s, u"hcm-kds-togo-1"_s), 1);

  load(ServingOrderTab::tables);
  // The table has two lines to serve. The first leaves it unfinished; the second completes it, so
  // `isDone` turns true and the table leaves the state.
  EXPECT_EQ(serve<zelmora::ServedItemByTableEvent>(u"hcm-order-table-1"_s).isDone, false);
  const auto last = serve<zelmora::ServedItemByTableEvent>(u"hcm-order-table-2"_s);
  EXPECT_EQ(last.error, std::nullopt);
  EXPECT_EQ(last.isDone, true);
  EXPECT_FALSE(findTable(bloc->state(), u"hcm-t1"_s));
  EXPECT_EQ(serverDelivered(u"hcm-order-table"_s, u"hcm-order-table-1"_s), -1) << "served whole";

  load(ServingOrderTab::items);
  // This line has two units: the first serve leaves the row with 1 recorded at the server, the
  // second removes it.
  ASSERT_TRUE(rowsOf(bloc->state(), u"hcm-t08-printed"_s));
  EXPECT_EQ(serve<zelmora::ServedItemByItemEvent>(u"hcm-t08-printed-1"_s).error, std::nullopt);
  EXPECT_TRUE(rowsOf(bloc->state(), u"hcm-t08-printed"_s)) << "one of two units";
  EXPECT_EQ(serverDelivered(u"hcm-t08-printed"_s, u"hcm-t08-printed-1"_s), 1);
  serve<zelmora::ServedItemByItemEvent>(u"hcm-t08-printed-1"_s);
  EXPECT_FALSE(rowsOf(bloc->state(), u"hcm-t08-printed"_s));

  // A third serve of a line with two units has to come back as an error text, not as a silent
  // success.
  const auto refused = serve<zelmora::ServedItemByItemEvent>(u"hcm-t08-printed-1"_s);
  EXPECT_TRUE(refused.error && !refused.error->isEmpty()) << "nothing left to serve";
}

TEST_F(ServingOrderPipelineTest, ATableServedWholeAndThenEverything) {
  load(ServingOrderTab::tables);
  // The table's two orders are what the ticket count further down is measured against.
  ASSERT_EQ(findTable(bloc->state(), u"hcm-t11"_s)->orders->size(), 2u);
  std::optional<zelmora::ServingTableOutcome> table;
  bloc->add(zelmora::ServedAllTableEvent{u"hcm-t11"_s, [&](const auto& o) { table = o; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return table.has_value(); }, kWaitMs));
  EXPECT_EQ(table->error, std::nullopt);
  ASSERT_EQ(table->orders.size(), 2u) << "one ticket per order";
  EXPECT_EQ(table->orders[0].tableName, table->orders[1].tableName);
  // The list is checked with no further wait once the callback has answered, so the table must be
  // gone from the state by then.
  EXPECT_FALSE(findTable(bloc->state(), u"hcm-t11"_s));
  EXPECT_EQ(serverDelivered(u"hcm-t11-first"_s, u"hcm-t11-first-1"_s), -1);

  load(ServingOrderTab::orders);
  ASSERT_TRUE(findOrder(bloc->state(), u"hcm-kds-togo"_s));
  EXPECT_EQ(serve<zelmora::ServedAllOrderEvent>(u"hcm-kds-togo"_s).error, std::nullopt);
  EXPECT_FALSE(findOrder(bloc->state(), u"hcm-kds-togo"_s));

  // The outer optional tells whether the callback has run, the inner one carries its error. A
  // single optional could not tell "not answered" from "answered without error".
  std::optional<std::optional<QString>> cleared;
  bloc->add(zelmora::ClearServingOrderEvent{[&](std::optional<QString> e) { cleared = e; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cleared.has_value(); }, kWaitMs));
  EXPECT_EQ(*cleared, std::nullopt);
  // Clearing changes the shop but leaves the bloc's list as it was; only the load that follows
  // empties it.
  EXPECT_FALSE(bloc->state().servingOrders->empty()) << "the caller reloads";
  load(ServingOrderTab::orders);
  EXPECT_TRUE(bloc->state().servingOrders->empty());
  EXPECT_EQ(runTask(serving->getOrder(kShop)).data->unservedItems, 0);
}

TEST_F(ServingOrderPipelineTest, ASyncMergesWhatTheKitchenServedMeanwhile) {
  load(ServingOrderTab::orders);
  ASSERT_TRUE(findOrder(bloc->state(), u"hcm-kds-late"_s));
  // The kitchen's change goes directly to the shop, past the client, so the bloc still holds the
  // old quantity until it is told to sync.
  ASSERT_EQ(send("PUT", "/api/v1/kds/management/mark-as-done/hcm-kds-late-2", {}, token).status,
            200);
  bloc->add(zelmora::SyncServingOrderEvent{{u"hcm-kds-late"_s}});
  // The sync event carries no callback, so the test watches the state itself. Index 1 is the line
  // `hcm-kds-late-2` that was marked as done.
  ASSERT_TRUE(until([](const ServingOrderState& s) {
    const auto* o = findOrder(s, u"hcm-kds-late"_s);
    return o && o->orderItems->at(1).deliveryQty == 1;
  }));
  // The other line is checked too, so a merge that got only the marked line right would not pass.
  EXPECT_EQ(findOrder(bloc->state(), u"hcm-kds-late"_s)->orderItems->at(0).deliveryQty, 1);

  ASSERT_EQ(send("PUT", "/api/v1/kds/management/order-completed/hcm-kds-late", {}, token).status,
            200);
  bloc->add(zelmora::SyncServingOrderEvent{{u"hcm-kds-late"_s}});
  // A completed order is no longer in the server's view, and the merge must then drop it from the
  // state rather than keep its last known copy.
  EXPECT_TRUE(until([](const ServingOrderState& s) { return !findOrder(s, u"hcm-kds-late"_s); }));
  EXPECT_EQ(bloc->state().unservedItems(), runTask(serving->getOrder(kShop)).data->unservedItems);
}

}  // namespace
}  // namespace zelmora_test
