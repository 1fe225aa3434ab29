// The customer relationship view without a screen: who may enter it, the way to a customer's
// detail, what the module registers, and the kept phones that a sign-out or the choice of a
// shop drops.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/common/di/api_module.h"
#include "app/common/di/crm_module.h"
#include "app/common/di/service_locator.h"
#include "app/common/network/network_session.h"
#include "app/data/datasources/remote/crm_data_source.h"
#include "app/data/repositories/crm_repository.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/app/session_adapters.h"
#include "app/presentation/features/crm/crm_entry.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/app_navigate.h"
#include "tests/app/data/repositories/crm_fake_apis.h"
#include "tests/app/presentation/app/named_pages.h"
#include "tests/support/task_runner.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs both gates over one table. The no-shift row is the one that tells them apart: the entry
// needs the switch and a signed-in user who is not kitchen only, while the drawer entry also needs
// an open shift.
TEST(CrmEntryTest, GatesFollowTheSwitchTheUserAndTheShift) {
  UserInfo cashier;
  cashier.id = u"u1"_s;
  UserInfo kitchen = cashier;
  kitchen.rights = {UserPermissionEnum::kiosk_kitchen};
  struct Row {
    const char* name;
    std::optional<UserInfo> user;
    bool shift, crmSwitch, entry, drawer;
  };
  for (const Row& row : std::vector<Row>{
           {"switch off", cashier, true, false, false, false},
           {"switch off, kitchen", kitchen, true, false, false, false},
           {"kitchen only", kitchen, true, true, false, false},
           {"nobody signed in", std::nullopt, true, true, false, false},
           {"no shift", cashier, false, true, true, false},
           {"open shift", cashier, true, true, true, true},
       }) {
    // A fresh state for each row, so a shift set for one row can't carry over into the next.
    UserState session;
    session.user = row.user;
    if (row.shift) session.currentShift = Shift{};
    EXPECT_EQ(crmEntryEnabled(session, row.crmSwitch), row.entry) << row.name;
    EXPECT_EQ(crmDrawerEntryEnabled(session, row.crmSwitch), row.drawer) << row.name;
  }
}

// Opening takes only the id, so the navigator and the route table must be set as the root first;
// the page then comes from the table's crmDetail entry.
TEST(CrmEntryTest, TheDetailOpensWithTheIdAsGiven) {
  RouteTable table = namedPages();
  // The brackets make the outer spaces visible: a trimmed id would show as [42]. The any_cast also
  // pins the argument's type, since it throws if the route carries anything but a QString.
  table.setPage(RouteName::crmDetail, [](const RouteSettings& s) -> QWidget* {
    auto* page = new QWidget;
    page->setObjectName(u"["_s + std::any_cast<QString>(s.arguments) + u"]"_s);
    return page;
  });
  Navigator navigator;
  AppNavigate::setRoot(&navigator, &table);
  openCrmCustomerDetail(u" 42 "_s);
  ASSERT_EQ(navigator.depth(), 1);
  EXPECT_EQ(navigator.top()->settings().name, RouteName::crmDetail);
  EXPECT_EQ(navigator.top()->widget()->objectName(), u"[ 42 ]"_s);
  // Both objects are locals of this test, so the root is cleared before they go out of scope.
  AppNavigate::setRoot(nullptr, nullptr);
}

// Holds no tokens and drops what is written, so the modules can be registered without a real store
// behind them.
class NoTokens final : public TokenStorage {
 public:
  std::optional<QString> readAccessToken() override { return std::nullopt; }
  std::optional<QString> readRefreshToken() override { return std::nullopt; }
  QCoro::Task<> writeAccessToken(const QString&) override { co_return; }
  QCoro::Task<> writeRefreshToken(const QString&) override { co_return; }
  QString deviceId() override { return {}; }
};

TEST(CrmEntryTest, TheModuleRegistersTheWholeChainWhateverTheSwitch) {
  ServiceLocator locator;
  locator.registerSingleton<TokenStorage>(std::make_shared<NoTokens>());
  runTask(ApiModule().provides(locator));
  runTask(CrmModule().provides(locator));
  // Two lookups of the data source must give the same object, since a phone kept through one
  // holder has to be seen by another; the repository is built anew for each lookup.
  const auto source = locator.get<CrmDataSource>();
  EXPECT_EQ(locator.get<CrmDataSource>(), source) << "one data source, one phone cache";
  EXPECT_NE(locator.get<CrmRepository>(), locator.get<CrmRepository>());
  const auto interactor = locator.get<CrmInteractor>();
  ASSERT_TRUE(interactor);
  EXPECT_FALSE(interactor->supportsNotes());
}

// The session reactions over a registered data source: after a sign-out, and after a shop is
// chosen, a customer's figures ask the record again.
TEST(CrmEntryTest, SignOutAndTheChoiceOfAShopDropTheKeptPhones) {
  // Both fakes are given this one log, so the test has a single place to count calls.
  CallLog log;
  auto customers = std::make_shared<FakeCustomers>(log);
  customers->page = {person(1, phoneOf(1))};
  customers->records[u"1"_s] = person(1, phoneOf(1));
  auto source =
      std::make_shared<CrmRemoteDataSource>(customers, std::make_shared<FakeFigures>(log));
  ServiceLocator locator;
  locator.registerSingleton<CrmDataSource>(source);

  RouteTable table = namedPages();
  AppRootDeps deps;
  deps.routes = &table;
  deps.initialRoute = RouteName::home;
  // Taken from the locator after the source is registered there, so the reactions reach the same
  // object this test looks into.
  deps.session = sessionReactionsFrom(locator);
  AppRoot root(std::move(deps));

  // Fills the cache through the list, checks that the phone is there, runs the reaction and
  // expects it gone. Without the first check the test would pass on a cache that was never filled.
  // Filling it here also lets the second use start afresh after the first has emptied it.
  const auto detailsAfter = [&](auto reaction) {
    runTask(source->list(CrmCustomerQuery{}));
    ASSERT_TRUE(source->cachedPhone(u"1"_s));
    reaction();
    EXPECT_EQ(source->cachedPhone(u"1"_s), std::nullopt);
    // Drops the calls logged so far, so the one getDetail counted below can only come from stats
    // having to find the phone again.
    log.calls.clear();
    runTask(source->stats(u"1"_s));
    EXPECT_EQ(log.count(u"getDetail 1"_s), 1);
  };
  detailsAfter([&] { root.onLogout(); });
  Shop shop;
  shop.shopId = u"s2"_s;
  detailsAfter([&] { runTask(root.onLoggedIn(shop)); });
}

}  // namespace
