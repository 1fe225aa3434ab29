// The inventory registration and the shared master-data holder: what is registered once and
// shared, how loads of the lists meet, and what a sign-out leaves.
#include <gtest/gtest.h>

#include <deque>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/data/repositories/inventory/movement_repositories.h"
#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "app/data/repositories/inventory/unit_repository.h"
#include "app/data/repositories/inventory/vendor_repository.h"
#include "app/data/repositories/inventory/warehouse_repository.h"
#include "app/presentation/app/session_adapters.h"
#include "app/presentation/features/inventory/audit/bloc/audit_cubit.h"
#include "app/presentation/features/inventory/audit/bloc/audit_detail_cubit.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_bloc.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_detail_bloc.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_di.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/support/coro_gate.h"

using namespace zelmora;
using namespace zelmora_test;

namespace inventory_cubit_test {

// Decodes as UTF-8 because one test searches with a non-ASCII word.
QString label(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Answers each list after its gate opens (at once without one); `failWith` throws instead.
class FakeInventory final : public InventoryRepository {
 public:
  std::vector<UnitModel> units{{.id = label("kg")}};
  std::vector<VendorModel> vendors{{.id = label("v1")}};
  std::vector<WarehouseModel> warehouses{{.id = label("w1")}};
  // Borrowed gates: null means no wait, and the test must keep a set gate alive until the waiting
  // load has resumed.
  CoroGate* unitsGate = nullptr;
  CoroGate* vendorsGate = nullptr;
  // Read by getAllUnits alone, so a test can break the units while warehouses and vendors keep
  // answering.
  const char* failWith = nullptr;

  // Copies: QCoro moves from an lvalue given to co_return.
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override {
    co_return std::vector<WarehouseModel>(warehouses);
  }
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override {
    if (unitsGate) co_await unitsGate->wait();
    // Checked after the gate, so a load already waiting can still be made to fail.
    if (failWith) throw std::runtime_error(failWith);
    co_return std::vector<UnitModel>(units);
  }
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override {
    if (vendorsGate) co_await vendorsGate->wait();
    co_return std::vector<VendorModel>(vendors);
  }
};

// Each call waits for the next gate of `gates` (none left: answers at once); the page holds
// one material named after its start, the total 100 + start.
class FakeMaterials final : public IngredientRepository {
 public:
  // Borrowed pointers, handed out in call order: the first call waits on the front gate whichever
  // gate opens first.
  std::deque<CoroGate*> gates;

  QCoro::Task<IngredientListModel> getIngredients(int, int start, std::optional<QString>) override {
    CoroGate* gate = nullptr;
    if (!gates.empty()) {
      gate = gates.front();
      gates.pop_front();
    }
    if (gate) co_await gate->wait();
    // The answer depends on the start alone, so a test can tell which call a state came from:
    // start 20 gives the id "20" and the total 120. Limit and search text are ignored.
    co_return IngredientListModel{.data = {{.id = QString::number(start)}}, .total = 100 + start};
  }
  QCoro::Task<bool> createIngredient(inventory_gql::CreateIngredientRequest) override {
    co_return false;
  }
  QCoro::Task<bool> updateIngredient(inventory_gql::UpdateIngredientRequest) override {
    co_return false;
  }
  QCoro::Task<bool> deleteIngredient(QString) override { co_return false; }
  QCoro::Task<bool> isDuplicateSku(QString) override { co_return false; }
};

// GoogleTest builds a new fixture for each test, so no state carries over. The holder is declared
// last because its initializer uses the two fakes above it.
class InventoryCubitTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeInventory> inventory = std::make_shared<FakeInventory>();
  std::shared_ptr<FakeMaterials> materials = std::make_shared<FakeMaterials>();
  std::shared_ptr<InventoryCubit> cubit = std::make_shared<InventoryCubit>(inventory, materials);
};

// The lists are held through shared pointers, so this pins down that equality looks at the items:
// two separately built lists with the same unit must make equal states. A field left out of
// copyWith keeps its old value.
TEST_F(InventoryCubitTest, StatesCompareByTheirItemsAndCopiesReplaceOnlyWhatIsGiven) {
  const InventoryState empty;
  EXPECT_EQ(empty.copyWith(), empty);
  EXPECT_NE(empty.copyWith({.ingredientsTotal = 3}), empty);
  const InventoryState units =
      empty.copyWith({.units = makeSharedList<UnitModel>({{.id = label("kg")}})});
  EXPECT_EQ(units, empty.copyWith({.units = makeSharedList<UnitModel>({{.id = label("kg")}})}));
  // The inner braces stand for one default vendor, so the list has size 1 and is not empty.
  const InventoryState both = units.copyWith({.vendors = makeSharedList<VendorModel>({{}})});
  EXPECT_EQ(both.units, units.units);
  EXPECT_EQ(both.vendors->size(), 1u);
}

// Guards against a load that copies the state before waiting and publishes that copy afterwards:
// the later answer would then wipe out the list that arrived first. A load has to merge its list
// into the state as it stands when the answer comes.
TEST_F(InventoryCubitTest, ListsLoadingTogetherBothEndInTheStateWhateverTheirOrder) {
  for (const bool unitsFirst : {true, false}) {
    SCOPED_TRACE(unitsFirst ? "units answered first" : "vendors answered first");
    // A new holder per round, since lists left by the first round would let the second pass
    // without loading anything.
    auto holder = std::make_shared<InventoryCubit>(inventory, materials);
    CoroGate unitsGate, vendorsGate;
    inventory->unitsGate = &unitsGate;
    inventory->vendorsGate = &vendorsGate;
    // Both loads are started before either gate opens, so they truly overlap.
    auto units = start(holder->getAllUnits());
    auto vendors = start(holder->getAllVendors());
    (unitsFirst ? unitsGate : vendorsGate).open();
    (unitsFirst ? vendorsGate : unitsGate).open();
    ASSERT_TRUE(units->done && vendors->done);
    EXPECT_EQ(*holder->state().units, inventory->units);
    EXPECT_EQ(*holder->state().vendors, inventory->vendors);
  }
}

// Paging fast can bring answers back out of order. The rule tested is that the most recent call
// wins, so an older answer that arrives late is dropped and does not replace the newer page.
TEST_F(InventoryCubitTest, OfOverlappingPagesTheLastCalledIsKeptWhicheverAnswersLast) {
  CoroGate page2, page3;
  // The fake hands gates out by call order: page2 holds the call with start 10, page3 the call
  // with start 20.
  materials->gates = {&page2, &page3};
  auto second = start(cubit->getAllIngredientsPaginated(std::nullopt, 10, 10));
  auto third = start(cubit->getAllIngredientsPaginated(label("sữa"), 10, 20));
  // The newer call answers first and the older one last, the order in which simply keeping the
  // last answer would go wrong.
  page3.open();
  page2.open();
  ASSERT_TRUE(second->done && third->done);
  ASSERT_EQ(cubit->state().ingredients->size(), 1u);
  EXPECT_EQ(cubit->state().ingredients->front().id, label("20"));
  // 100 + 20: the total must come from the same answer as the rows, not from the dropped page,
  // which would have given 110.
  EXPECT_EQ(cubit->state().ingredientsTotal, 120);

  // A page replaces the last one, never adds to it.
  runTask(cubit->getAllIngredientsPaginated(std::nullopt, 10, 0));
  ASSERT_EQ(cubit->state().ingredients->size(), 1u);
  EXPECT_EQ(cubit->state().ingredientsTotal, 100);
}

// Covers three outcomes of a units load in turn: a failure empties the list and raises its flag, a
// later success clears the flag, and an answer arriving after close changes nothing.
TEST_F(InventoryCubitTest, AnUnexpectedErrorEmptiesItsListAndAClosedHolderPublishesNothing) {
  runTask(cubit->init());
  EXPECT_EQ(cubit->state().warehouses->size(), 1u);
  inventory->failWith = "decoder broke";
  // The capture starts just before the failing load, so the text checked is what that load wrote;
  // it must name the holder's method as well as the error.
  StdoutCapture capture;
  runTask(cubit->getAllUnits());
  EXPECT_TRUE(capture.stop().contains("InventoryCubit.getAllUnits: decoder broke"));
  EXPECT_TRUE(cubit->state().units->empty());
  EXPECT_TRUE(cubit->state().unitsFailed) << "an empty list that was not read says so";
  // A failure stays with its own list: the vendors loaded by init remain and are not marked as
  // failed.
  EXPECT_EQ(cubit->state().vendors->size(), 1u);
  EXPECT_FALSE(cubit->state().vendorsFailed);
  inventory->failWith = nullptr;
  runTask(cubit->getAllUnits());
  EXPECT_EQ(cubit->state().units->size(), 1u);
  EXPECT_FALSE(cubit->state().unitsFailed) << "a read that worked clears it";

  CoroGate gate;
  inventory->unitsGate = &gate;
  // Makes the late answer differ from the state: the repository now has two units while the holder
  // has one, so a size still at 1 proves the answer was dropped.
  inventory->units.push_back({.id = label("g")});
  int published = 0;
  auto subscription = cubit->listen([&](const InventoryState&) { ++published; });
  auto late = start(cubit->getAllUnits());
  // Closed while the load waits at its gate. The load must still run to its end, but without
  // publishing or touching the state.
  cubit->close();
  gate.open();
  ASSERT_TRUE(late->done);
  EXPECT_EQ(published, 0);
  EXPECT_EQ(cubit->state().units->size(), 1u);
}

// A sign-out must leave nothing of one session for the next, neither in the state nor through a
// load that was under way when it happened.
TEST_F(InventoryCubitTest, ASignOutEmptiesTheSharedStateAndDropsALoadOnItsWay) {
  ServiceLocator locator;
  // Made while the locator has no holder, so the same reactions are tried both without a
  // registered holder and with one.
  const SessionReactions before = sessionReactionsFrom(locator);
  ASSERT_TRUE(before.forgetInventory);
  before.forgetInventory();  // the section never opened: nothing to do

  locator.registerSingleton<InventoryCubit>(cubit);
  runTask(cubit->init());
  // Fills the ingredient page as well, so the comparison with an empty state below also covers the
  // rows and the total, not just the lists loaded by init.
  runTask(cubit->getAllIngredientsPaginated(std::nullopt, 10, 0));
  CoroGate gate;
  inventory->unitsGate = &gate;
  // Held at the gate across the sign-out; its answer carries one unit, which would show up in the
  // emptied state if it were accepted.
  auto late = start(cubit->getAllUnits());
  before.forgetInventory();  // looked up when it runs, not when the reactions were made
  // Compares the whole state with a default one, so a field that survived the sign-out and takes
  // part in equality fails the test.
  EXPECT_EQ(cubit->state(), InventoryState{});
  gate.open();
  ASSERT_TRUE(late->done);
  EXPECT_TRUE(cubit->state().units->empty());
}

// Registration over a real client whose endpoint can be taken away.
class InventoryDITest : public ::testing::Test {
 protected:
  // Held by pointer so a test can destroy the server midway. It is declared first because the
  // client's endpoint is built from its address.
  std::unique_ptr<HttpTestServer> server = std::make_unique<HttpTestServer>();
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<GqlClient> client = std::make_shared<GqlClient>(
      GqlClient::Options{.endpoint = server->baseUrl() + QStringLiteral("/inventory/graphql"),
                         .tokens = tokens,
                         .defaultTenant = {},
                         .refreshBaseUrl = server->baseUrl(),
                         .shared = std::make_shared<AuthSharedState>()});
  ServiceLocator locator;
  // Counts how often the module asks for the client, which shows whether registration ran more
  // than once.
  int clientLookups = 0;
  // Declared last: it takes the locator, and its callback reads the counter and the client through
  // the fixture, so those members have to exist before it.
  InventoryDI module{locator, [this] {
                       ++clientLookups;
                       return client;
                     }};
};

// A second call made right after the first must share its registration and not repeat it; the
// count of client lookups stays at 1 through overlapping and later calls.
TEST_F(InventoryDITest, RegistersOnceOneInstanceOfEachOverTheOneClient) {
  EXPECT_FALSE(locator.isRegistered<InventoryCubit>());
  auto first = start(module.provides());
  auto overlapping = start(module.provides());
  ASSERT_TRUE(first->done && overlapping->done);
  first->get();
  overlapping->get();
  EXPECT_TRUE(module.isProvided());
  EXPECT_EQ(clientLookups, 1);

  auto again = start(module.provides());
  EXPECT_TRUE(again->done);  // at once
  again->get();
  EXPECT_EQ(clientLookups, 1);

  // The types travel as empty type_identity arguments so the lambda can deduce them. It checks
  // that two lookups give one instance, that it has the expected concrete type, and that it holds
  // the fixture's own client. A failed ASSERT leaves only the lambda, so the remaining pairs are
  // still checked.
  const auto same = [&]<class Interface, class Impl>(std::type_identity<Interface>,
                                                     std::type_identity<Impl>) {
    auto a = locator.get<Interface>();
    EXPECT_EQ(a, locator.get<Interface>());
    auto impl = std::dynamic_pointer_cast<Impl>(a);
    ASSERT_TRUE(impl) << typeid(Impl).name();
    EXPECT_EQ(impl->client(), client);
  };
  same(std::type_identity<InventoryRepository>{}, std::type_identity<InventoryRepositoryImpl>{});
  same(std::type_identity<AuditRepository>{}, std::type_identity<AuditRepositoryImpl>{});
  same(std::type_identity<AuditDetailRepository>{},
       std::type_identity<AuditDetailRepositoryImpl>{});
  same(std::type_identity<InvInOutRepository>{}, std::type_identity<InvInOutRepositoryImpl>{});
  same(std::type_identity<RequestInboundRepository>{},
       std::type_identity<RequestInboundRepositoryImpl>{});
  same(std::type_identity<LostGoodsRepository>{}, std::type_identity<LostGoodsRepositoryImpl>{});
  same(std::type_identity<InvReportRepository>{}, std::type_identity<InvReportRepositoryImpl>{});
  same(std::type_identity<UnitRepository>{}, std::type_identity<UnitRepositoryImpl>{});
  same(std::type_identity<VendorRepository>{}, std::type_identity<VendorRepositoryImpl>{});
  same(std::type_identity<WarehouseRepository>{}, std::type_identity<WarehouseRepositoryImpl>{});
  same(std::type_identity<IngredientRepository>{}, std::type_identity<IngredientRepositoryImpl>{});
  // The master-data holder is shared too; otherwise pages would each load and keep their own
  // lists.
  EXPECT_EQ(locator.get<InventoryCubit>(), locator.get<InventoryCubit>());

  // The request holders are made anew for every route that asks.
  const auto fresh = [&]<class Holder>(std::type_identity<Holder>) {
    // The first holder is kept alive during the second lookup, so two different objects cannot end
    // up at the same address and look like one.
    auto a = locator.get<Holder>();
    ASSERT_TRUE(a);
    EXPECT_NE(a, locator.get<Holder>()) << typeid(Holder).name();
    a->close();
  };
  fresh(std::type_identity<RequestInboundBloc>{});
  fresh(std::type_identity<RequestInboundDetailBloc>{});
  fresh(std::type_identity<RequestInboundEditBloc>{});
  // The stock-take holders live with their route: a fresh one per lookup.
  EXPECT_NE(locator.get<AuditCubit>(), locator.get<AuditCubit>());
  EXPECT_NE(locator.get<AuditDetailCubit>(), locator.get<AuditDetailCubit>());
}

// Loads real lists first and then repeats init against a dead endpoint, so each emptied list is a
// visible change and not just a starting value.
TEST_F(InventoryDITest, WithTheEndpointGoneInitEndsWithEmptyListsInItsOrder) {
  // One body carries all three lists, so the single canned route can serve whichever query is
  // posted, and a load finds its own field in it.
  const QByteArray lists =
      R"({"data":{"getAllUnit":[{"id":"u1","name":"Kg","code":"kg","__typename":"Unit"}],)"
      R"("getAllWarehouses":[{"id":"w1","name":"Kho","phoneNumber":"028","__typename":"W"}],)"
      R"("getAllVendors":[{"id":"v1","name":"Vina","phoneNumber":"09","__typename":"V"}],"__typename":"Query"}})";
  server->route("POST", "/inventory/graphql", CannedResponse::json(200, lists));
  runTask(module.provides());
  auto cubit = locator.get<InventoryCubit>();
  runTask(cubit->init());
  ASSERT_EQ(cubit->state().units->size(), 1u);
  ASSERT_EQ(cubit->state().warehouses->size(), 1u);
  ASSERT_EQ(cubit->state().vendors->size(), 1u);

  server.reset();                                // nothing listens on its port any more
  std::vector<std::array<std::size_t, 3>> seen;  // units, warehouses, vendors
  // Subscribed only after the successful init, so the record holds the changes of the failing one
  // alone.
  auto subscription = cubit->listen([&](const InventoryState& s) {
    seen.push_back({s.units->size(), s.warehouses->size(), s.vendors->size()});
  });
  runTask(cubit->init());
  // Starting from 1, 1, 1, the units fail first and give 0, 1, 1, then the warehouses 0, 0, 1,
  // then the vendors 0, 0, 0. The exact match also shows that a failed list does not stop the ones
  // after it and that init publishes once per list, with no extra state in between.
  const std::vector<std::array<std::size_t, 3>> expected = {{0, 1, 1}, {0, 0, 1}, {0, 0, 0}};
  EXPECT_EQ(seen, expected);
  // The flags separate lists that could not be read from lists the server reported as empty.
  EXPECT_TRUE(cubit->state().unitsFailed);
  EXPECT_TRUE(cubit->state().vendorsFailed);
}

}  // namespace inventory_cubit_test
