// The table holders over the client's real API classes and repositories against the sample
// shop's dining room on 127.0.0.1: the orders of a table and their reselection, move, merge,
// guest count, refusals read from the shop's error bodies, clearing every done table, and a
// split of T10's order into a new order.

#include <gtest/gtest.h>

#include <set>

#include "app/common/network/http_client.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/table_api.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/table_repository_impl.h"
#include "app/presentation/common/printer/move_table_tickets.h"
#include "app/presentation/common/table/table_order_interactor.h"
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/table_order_error_type.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using zelmora::Completion;

// printedId is empty both when no order came with the call and when the order had no id, so a
// matching id proves that the order itself was handed over.
struct MoveTicketSeen {
  QString orderId, oldName, newName;
  std::optional<QString> printedId;
};

// Takes the printer's place: calls are kept as plain strings in the order they came, so a test can
// check how many tickets were asked for and with which names.
class MoveTicketsSeen final : public zelmora::MoveTableTickets {
 public:
  void printMoveTableTicket(const QString& orderId, const QString& oldName, const QString& newName,
                            std::optional<zelmora::OrderPrint> order) override {
    tickets.push_back({orderId, oldName, newName, order ? order->id : std::nullopt});
  }
  std::vector<MoveTicketSeen> tickets;
};

class TableOrderPipelineTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    // The request line, method and path, is noted before the shop answers, so a request the shop
    // refuses is counted too.
    server = std::make_unique<sample_backend::SampleHttpServer>([this](const HttpRequest& request) {
      paths.push_back(request.method + ' ' + request.path);
      return shop->handle(request);
    });
    // Port 0 lets the system pick a free port, so the server must listen before the client's base
    // URL is built from port(). A failure here ends SetUp, and googletest then skips the test
    // body.
    ASSERT_TRUE(server->listen(0));
    tokens->access = QString::fromLatin1(signIn("0901000001", "111111", "shop-sf"));
    const auto client = zelmora::DioClient::setup(
        {.defaultBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server->port()),
         .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
         .callTimeout = std::chrono::milliseconds(5000)});
    using namespace zelmora;
    auto orders =
        std::make_shared<OrderRepositoryImpl>(std::make_shared<OrderApiImpl>(client), nullptr);
    tableRepository =
        std::make_shared<TableRepositoryImpl>(std::make_shared<TableApiImpl>(client), store.data);
    interactor = std::make_shared<TableOrderInteractorImpl>(orders, tableRepository);
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so the cubits close while the server and
    // the interactor still exist.
    for (const auto& c : cubits) c->close();
  }

  // A table order screen opened on `tableId`, its orders loaded and the first one selected.
  std::shared_ptr<zelmora::TableOrderCubit> open(const char* tableId, const char* name) {
    auto cubit = std::make_shared<zelmora::TableOrderCubit>(interactor, tickets);
    // Registered before loading, so TearDown closes the cubit even when the test stops early at an
    // ASSERT.
    cubits.push_back(cubit);
    zelmora::TableInfo table;
    table.id = QString::fromUtf8(tableId);
    table.name = QString::fromUtf8(name);
    cubit->setTable(table);
    runTask(cubit->getOrders(*table.id));
    waitSelected(*cubit);
    return cubit;
  }
  // The selection a load started without waiting for it.
  static void waitSelected(zelmora::TableOrderCubit& cubit) {
    // qWaitFor keeps the event loop turning, for up to 5 s. The status alone is checked, not which
    // order is loaded, so callers compare selected() themselves; a time-out marks the test failed
    // but lets it go on.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return cubit.state().orderStatus == zelmora::OrderDetailStatus::success; }, 5000));
  }
  static std::string selected(const zelmora::TableOrderCubit& cubit) {
    const auto& order = cubit.state().order;
    return order ? order->id.value_or(u"?"_s).toStdString() : "none";
  }
  static std::vector<std::string> listed(const zelmora::TableOrderCubit& cubit) {
    std::vector<std::string> ids;
    for (const auto& id : cubit.orderIds()) ids.push_back(id.toStdString());
    return ids;
  }
  template <typename F>
  static std::string run(F action) {
    // The outer optional tells whether the completion was called, the inner one carries the error
    // key. A call with an empty e still fills the outer one, so success gives "none", a refusal
    // its key such as "table_duplicate", and a missing call "not called".
    std::optional<std::optional<QString>> answer;
    // The callback writes to a local by reference, so it must come before run() returns.
    runTask(action([&](std::optional<QString> e) { answer = e; }));
    if (!answer) return "not called";
    return answer->value_or(u"none"_s).toStdString();
  }
  // Reads the shop's own data instead of going through the client, so a test can tell a change
  // that reached the shop from one made only in the cubit's state.
  const Json& stored(const char* id) const { return shop->orders().at(QString::fromUtf8(id)); }
  long count(const QByteArray& path) const { return std::count(paths.begin(), paths.end(), path); }

  std::unique_ptr<sample_backend::SampleHttpServer> server;
  std::vector<QByteArray> paths;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  TempDataManager store;
  std::shared_ptr<MoveTicketsSeen> tickets = std::make_shared<MoveTicketsSeen>();
  std::shared_ptr<zelmora::TableRepository> tableRepository;
  std::shared_ptr<zelmora::TableOrderInteractor> interactor;
  std::vector<std::shared_ptr<zelmora::TableOrderCubit>> cubits;
};

TEST_F(TableOrderPipelineTest, TheSecondOrderOfT7StaysSelectedAcrossAReload) {
  auto t7 = open("sf-t7", "T7");
  EXPECT_EQ(listed(*t7), (std::vector<std::string>{"sf-t07-seats", "sf-t07-second"}));
  EXPECT_EQ(selected(*t7), "sf-t07-seats");
  EXPECT_FALSE(t7->state().order->orderItems.empty());  // the detail, lines included

  runTask(t7->selectOrder(u"sf-t07-second"_s));
  // A reload that forgot the choice would select the first order, sf-t07-seats, as open() did.
  runTask(t7->getOrders(u"sf-t7"_s));
  waitSelected(*t7);
  EXPECT_EQ(selected(*t7), "sf-t07-second");
  // One request comes from selectOrder and one from the reload: the kept order is fetched anew.
  EXPECT_EQ(count("GET /api/v1/kiosk/orders/sf-t07-second"), 2);
}

TEST_F(TableOrderPipelineTest, AMoveToT10TakesTheOrderThereAndAsksForItsTicket) {
  auto t7 = open("sf-t7", "T7");
  EXPECT_EQ(run([&](Completion cb) { return t7->moveOrder(u"sf-t7"_s, cb, u"T7"_s); }),
            "table_duplicate");
  // The refusal is made before anything is sent: no move request reached the shop.
  EXPECT_EQ(count("PUT /api/v1/kiosk/move-order"), 0);

  EXPECT_EQ(run([&](Completion cb) { return t7->moveOrder(u"sf-t10"_s, cb, u"T10"_s); }), "none");
  EXPECT_EQ(stored("sf-t07-seats").value("tableId", std::string()), "sf-t10");
  // Exactly one, so the refused move above asked for no ticket.
  ASSERT_EQ(tickets->tickets.size(), 1u);
  const auto& ticket = tickets->tickets[0];
  EXPECT_EQ(ticket.orderId, u"sf-t07-seats"_s);
  EXPECT_EQ(ticket.oldName, u"T7"_s);
  EXPECT_EQ(ticket.newName, u"T10"_s);
  EXPECT_EQ(ticket.printedId, u"sf-t07-seats"_s);
  EXPECT_TRUE(t7->state().isUpdated);

  // The reload drops the moved order and selects what is left.
  ASSERT_TRUE(QTest::qWaitFor([&] { return selected(*t7) == "sf-t07-second"; }, 5000));
  EXPECT_EQ(listed(*t7), std::vector<std::string>{"sf-t07-second"});
}

TEST_F(TableOrderPipelineTest, T11MergesIntoT10AndAnEmptyTableIsRefusedWithItsText) {
  auto t10 = open("sf-t10", "T10");
  EXPECT_EQ(run([&](Completion cb) { return t10->mergeTable(u"sf-t11"_s, cb); }), "none");
  // The completion can come before the reload is done, so wait for the list: T10's one order plus
  // T11's two make 3.
  ASSERT_TRUE(QTest::qWaitFor([&] { return t10->state().orders->size() == 3u; }, 5000));
  EXPECT_EQ(listed(*t10),
            (std::vector<std::string>{"sf-t10-seats", "sf-t11-first", "sf-t11-second"}));
  EXPECT_EQ(stored("sf-t11-first").value("tableId", std::string()), "sf-t10");

  // T11 has nothing open any more: the shop refuses, and the key maps to its text.
  const std::string refused = run([&](Completion cb) { return t10->mergeTable(u"sf-t11"_s, cb); });
  EXPECT_EQ(refused, "orders_not_found");
  EXPECT_EQ(zelmora::tableOrderErrorMessage(QString::fromStdString(refused)),
            u"Orders not found!"_s);
  EXPECT_EQ(listed(*t10).size(), 3u);
}

TEST_F(TableOrderPipelineTest, TheGuestCountOfTheSelectedOrderBecomesThree) {
  auto t7 = open("sf-t7", "T7");
  EXPECT_EQ(run([&](Completion cb) { return t7->updatePax(3, cb); }), "none");
  EXPECT_EQ(t7->state().order->pax, 3);
  EXPECT_EQ(stored("sf-t07-seats").value("pax", 0), 3);
  EXPECT_TRUE(t7->state().isUpdated);

  runTask(t7->getOrders(u"sf-t7"_s));
  waitSelected(*t7);
  EXPECT_EQ(t7->state().order->pax, 3);  // as the shop now has it
}

TEST_F(TableOrderPipelineTest, ClearingEveryTableReloadsTheShownGroup) {
  auto tables = std::make_shared<zelmora::KioskTableCubit>(
      std::make_shared<zelmora::TableInteractorImpl>(tableRepository), [] {
        zelmora::Shop shop;
        shop.shopId = u"shop-sf"_s;
        return std::optional<zelmora::Shop>(shop);
      });
  const zelmora::TableGroup hall{u"sf-g1"_s, u"Hall"_s, false};
  runTask(tables->getTables(u""_s, u"shop-sf"_s, hall));
  const auto statusOf = [&](const char* id) {
    // Reads the state anew on each call, so it can serve in a waiting condition. An unlisted table
    // gives an empty optional, which equals no status.
    for (const auto& t : *tables->state().tables)
      if (t.id == QString::fromUtf8(id)) return t.status;
    return std::optional<zelmora::TableStatusEnum>();
  };
  // The wait for empty below proves something only if T9 starts as done.
  ASSERT_EQ(statusOf("sf-t9"), zelmora::TableStatusEnum::done);
  // A baseline, so that the load made by getTables is left out and the later check sees exactly
  // one reload.
  const long loadsBefore = count("GET /api/v1/kiosk/management/tables");

  EXPECT_EQ(run([&](Completion cb) { return tables->clearAllTable(cb); }), "none");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return statusOf("sf-t9") == zelmora::TableStatusEnum::empty; }, 5000));
  EXPECT_EQ(count("GET /api/v1/kiosk/management/tables"), loadsBefore + 1);
  EXPECT_EQ(tables->state().tableGroup, hall);
  EXPECT_EQ(statusOf("sf-t7"), zelmora::TableStatusEnum::occupied);  // seated tables stay
  // The fixture's cubits list holds only TableOrderCubit, so TearDown does not close this one.
  tables->close();
}

TEST_F(TableOrderPipelineTest, T10SplitsTheCoffeeAndOneMilkTeaIntoANewOrder) {
  const QString tea = u"Trà sữa trân châu đường đen"_s, coffee = u"Cà phê đen"_s;
  const auto placed = runTask(interactor->getOrderById(u"sf-t10-seats"_s));
  ASSERT_TRUE(placed.data);
  auto split = std::make_shared<zelmora::SplitOrderCubit>(interactor);
  split->initSplitOrder(*placed.data);
  const auto names = [&] {
    std::vector<std::vector<QString>> out;
    // Each part becomes the names of its units, one entry per unit: three teas show as three
    // entries, not as one with a quantity of 3.
    for (const auto& part : split->state().splitOrders) {
      out.emplace_back();
      for (const auto& unit : part.orderItems)
        out.back().push_back(unit.productName.value_or(QString()));
    }
    return out;
  };
  ASSERT_EQ(names(), (std::vector<std::vector<QString>>{
                         {u"Bánh mì ốp la"_s, u"Bánh mì ốp la"_s}, {tea, tea, tea}, {coffee}}));
  split->addSplitOrder();
  const auto& parts = split->state().splitOrders;
  // The ids are copied because parts refers into the cubit's state, which each move changes. For
  // the same reason the second move reads the tea's splitId from state() again.
  const QString seat1 = parts[1].id, seat2 = parts[2].id, fourth = parts[3].id;
  split->moveSingleOrderItem(seat2, *parts[2].orderItems[0].splitId, fourth);
  split->moveSingleOrderItem(seat1, *split->state().splitOrders[1].orderItems[0].splitId, fourth);
  ASSERT_EQ(names()[3], (std::vector<QString>{coffee, tea}));

  // The test can't know the ids of new orders beforehand, so it finds them as those missing from
  // this set.
  std::set<QString> before;
  for (const auto& [id, order] : shop->orders()) before.insert(id);
  EXPECT_EQ(run([&](Completion cb) { return split->splitOrder(cb); }), "none");
  EXPECT_EQ(count("PUT /api/v1/kiosk/split-order"), 1);
  split->close();

  // Seat 1 kept two teas in a split order of its own: that is a new order too, and it carries
  // the two served teas as shared out. The fourth holds the coffee and the third tea, none
  // served. The source keeps the bread rolls alone.
  const auto lineOf = [&](const Json& order, const QString& name) -> const Json* {
    // Finds the first line with this name and points into the order itself; nullptr means the
    // order has none.
    for (const Json& line : order.at("orderItems"))
      if (QString::fromStdString(line.value("productName", std::string())) == name) return &line;
    return nullptr;
  };
  const Json* withCoffee = nullptr;
  const Json* teasOnly = nullptr;
  int made = 0;
  for (const auto& [id, order] : shop->orders()) {
    if (before.count(id)) continue;
    ++made;
    EXPECT_EQ(order.value("tableId", std::string()), "sf-t10");
    (lineOf(order, coffee) ? withCoffee : teasOnly) = &order;
  }
  // The two teas make one order and the coffee with its tea the other; the part the coffee was
  // moved out of is empty and makes none.
  EXPECT_EQ(made, 2);
  // Also catches two new orders of the same kind, where one pointer would stay null, and guards
  // the dereferences below.
  ASSERT_TRUE(withCoffee && teasOnly);
  ASSERT_EQ(withCoffee->at("orderItems").size(), 2u);
  ASSERT_TRUE(lineOf(*withCoffee, tea));
  EXPECT_EQ(lineOf(*withCoffee, coffee)->value("qty", 0), 1);
  EXPECT_EQ(lineOf(*withCoffee, tea)->value("qty", 0), 1);
  // The fallback of -1 makes a missing deliveryQty fail instead of passing for 0.
  EXPECT_EQ(lineOf(*withCoffee, tea)->value("deliveryQty", -1), 0);
  ASSERT_EQ(teasOnly->at("orderItems").size(), 1u);
  // The two units are joined into one line again: 2 here and 1 beside the coffee account for all 3
  // teas.
  EXPECT_EQ(lineOf(*teasOnly, tea)->value("qty", 0), 2);
  EXPECT_EQ(lineOf(*teasOnly, tea)->value("deliveryQty", 0), 2);
  const Json& source = stored("sf-t10-seats");
  EXPECT_FALSE(lineOf(source, coffee));
  EXPECT_FALSE(lineOf(source, tea));
  ASSERT_TRUE(lineOf(source, u"Bánh mì ốp la"_s));
  EXPECT_EQ(lineOf(source, u"Bánh mì ốp la"_s)->value("qty", 0), 2);
}

}  // namespace
}  // namespace zelmora_test
