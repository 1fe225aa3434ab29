// The inventory dashboard against the sample shop: the manager opens the inventory from the
// home side menu and lands on the dashboard, reads its figures in the shop's currency, compares
// last month, opens the warehouses and comes back through the sidebar, then starts an audit.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/dashboard/bloc/inventory_dashboard_cubit.h"
#include "app/presentation/features/inventory/dashboard/screens/inventory_dashboard_screen.h"
#include "app/presentation/features/inventory/dashboard/widgets/dashboard_chart_card.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace zelmora_e2e {
namespace {

using namespace Qt::Literals::StringLiterals;

// The parent starts one sample shop and runs the same step twice against it, once for each row of
// a small table, handing over the shop's name, currency symbol and time zone as environment
// variables. The step signs in to the shop it was given, walks the dashboard, and checks the alert
// rows against what the repository itself answers. When both runs are over, the parent looks in
// the shop's log for the dashboard's queries and for refused calls.
class InventoryDashboardEndToEndTest : public ::testing::Test {};

TEST_F(InventoryDashboardEndToEndTest, TheManagerReadsTheDashboardOfEachShop) {
  // Keeps a step process from starting further shops and steps should it reach this test.
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the dashboard walks";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  const struct {
    QString name, zone, symbol;
  } shops[] = {{kDongShop, u"Asia/Ho_Chi_Minh"_s, u"\u0111"_s},
               {u"Zel Café Mission Street"_s, u"America/Los_Angeles"_s, u"$"_s}};
  // The zone goes in as TZ, so the step's process has it from its very start, and the symbol is
  // what the step looks for in the money texts: "đ" for the first shop, "$" for the second.
  for (const auto& s : shops) {
    SCOPED_TRACE(s.name.toStdString());
    // A home of its own for each run, so that what the first walk stored does not reach the
    // second.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // An EXPECT, so a failure in the first shop does not keep the second from being tried.
    EXPECT_TRUE(runStep(home.path(), "InventoryDashboardEndToEndTest", "DashboardWalkStep",
                        {{u"TZ"_s, s.zone},
                         {u"ZELMORA_E2E_DASH_SHOP"_s, s.name},
                         {u"ZELMORA_E2E_DASH_SYMBOL"_s, s.symbol}}))
        << "sample shop:\n"
        << shop.output().toStdString();
  }
  // The shop's log arrives on its own time.
  for (const char* call :
       {"GetIngredients", "GetIngredientStock", "GetSummaryWarningStock", "GetWarningStock",
        "GetRequestTransactions", "GetWarehouseStockValues", "GetTopIngredientsByTransactions"})
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          // Both runs write to this one log, so a query counts as answered if either of them made
          // it.
          return inventoryCalls(shop.output()).contains(QString::fromLatin1(call) + u" 200"_s);
        },
        5000))
        << call;
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(InventoryDashboardEndToEndTest, DashboardWalkStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the dashboard walks as a program of its own";
  using namespace zelmora;
  const QString shopName = qEnvironmentVariable("ZELMORA_E2E_DASH_SHOP");
  const QString symbol = qEnvironmentVariable("ZELMORA_E2E_DASH_SYMBOL");
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, shopName);
  if (HasFatalFailure()) return;
  const auto tapShownNamed = [&](const QString& name) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    tap(throttle, w);
  };
  // Gives null while the section has no navigator or another page is on top. That makes it fit for
  // waiting, both on arrival and on the way back from the warehouses.
  const auto dashboard = [] {
    Navigator* nav = inventoryNavigator();
    return nav && nav->top() ? qobject_cast<InventoryDashboardScreen*>(nav->top()->widget())
                             : nullptr;
  };
  tapShownNamed(u"drawerMenuButton"_s);
  if (HasFatalFailure()) return;
  tapShownNamed(u"entryInventory"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000));
  InventoryDashboardScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (screen = dashboard()) != nullptr; }, 10000))
      << "the section opens on the dashboard";
  // A quick answer may already be in place, so either state is accepted at first; the wait below
  // then insists on the sections.
  const QString first = screen->shownContent();
  EXPECT_TRUE(first == u"loading" || first == u"sections") << first.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownContent() == u"sections"; }, 10000))
      << screen->shownContent().toStdString();

  // The figures as the shop answered them, the money in its currency.
  const auto value = [&](int card) { return screen->metricCard(card).value->text(); };
  // Text that is not a plain number converts to 0, so a placeholder fails this check just as an
  // empty stock would.
  EXPECT_GT(value(0).toInt(), 0) << "total SKUs";
  EXPECT_TRUE(value(1).contains(symbol)) << value(1).toStdString();
  ASSERT_FALSE(screen->warehouseSlots().empty());
  const QList<ThemedLabel*> slotTexts = screen->warehouseSlots()[0]->findChildren<ThemedLabel*>();
  ASSERT_FALSE(slotTexts.isEmpty());
  EXPECT_TRUE(slotTexts.front()->text().contains(symbol))
      << slotTexts.front()->text().toStdString();
  const auto rows = [&](QWidget* card, const QString& name) {
    return static_cast<int>(card->findChildren<QWidget*>(name).size());
  };
  EXPECT_LE(rows(screen->alertsCard(), u"alertRow"_s), 5);
  // Each alert reads the stock of its first unit as GetWarningStock answers it, and that unit.
  const WarningStockListModel warnings = zelmora_test::runTask(
      ServiceLocator::instance().get<InvReportRepository>()->getWarningStock(5, 0, {}));
  // The labels are paired with the answer by position, so they must be collected in the order in
  // which the card shows them.
  QList<QLabel*> lefts;
  for (auto* label : screen->alertsCard()->findChildren<QLabel*>(u"alertLeft"_s)) lefts << label;
  // Fatal, because the loop below uses one index for both lists.
  ASSERT_EQ(lefts.size(), static_cast<qsizetype>(warnings.data.size()));
  bool anyInStock = false;
  for (std::size_t i = 0; i < warnings.data.size(); ++i) {
    const WarningStockModel& alert = warnings.data[i];
    SCOPED_TRACE(alert.ingredientName.value_or(QString()).toStdString());
    // Optional parts of the answer are checked here before they are dereferenced.
    ASSERT_TRUE(alert.measureUnits && !alert.measureUnits->empty() && alert.inStock);
    // The first unit's key looks up the stock, while its value is the unit's name as the label
    // shows it.
    const std::string unit = alert.measureUnits->begin().key();
    // A unit without a stock entry reads as 0.
    const double stock = alert.inStock->value(unit, 0.0);
    anyInStock = anyInStock || stock > 0;
    // "<stock> <unit> <left>": the words after the number, less the closing text, name the unit.
    const QString text = lefts[qsizetype(i)]->text();
    const QString suffix = u" "_s + t().inventory().invDashboardLeft();
    ASSERT_TRUE(text.endsWith(suffix)) << text.toStdString();
    const QString head = text.chopped(suffix.size());
    // With "left" as the closing text, "2.5 kg left" loses " left" and becomes "2.5 kg". The first
    // space is at 3, so the number is "2.5" and the unit "kg". Cutting at the first space keeps a
    // unit of several words whole.
    const qsizetype space = head.indexOf(u' ');
    ASSERT_GT(space, 0) << text.toStdString();
    // The tolerance of 0.005 allows for a figure rounded to two decimals on screen.
    EXPECT_NEAR(head.left(space).toDouble(), stock, 0.005) << text.toStdString();
    EXPECT_EQ(head.mid(space + 1).toStdString(), alert.measureUnits->begin()->get<std::string>());
  }
  // Without this, a lookup that found no stock would compare 0 with 0 in every row and pass.
  EXPECT_TRUE(anyInStock) << "the sample's first alerts hold stock";
  EXPECT_EQ(rows(screen->transactionsCard(), u"transactionRow"_s), 10)
      << "the ten latest requests of the sample";
  // The comparison card loads apart from the sections. It has to finish first, or the wait after
  // the next tap could end on this month's answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->metricCard(3).spinner->isVisible(); }, 10000))
      << "this month's comparison ends";

  // Last month: the picker at once, the comparison when it ends.
  tap(throttle, screen->segment(DashboardPeriod::lastMonth));
  // Checked without waiting: the choice shows at once and does not depend on the shop's answer.
  EXPECT_TRUE(screen->segment(DashboardPeriod::lastMonth)->isChecked());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->metricCard(3).spinner->isVisible(); }, 10000));
  EXPECT_TRUE(screen->chartCard()->periodLine()->text().contains(
      dashboardPeriodLabel(DashboardPeriod::lastMonth)));

  // "View all" opens the warehouses; the sidebar's "Dashboard" comes back.
  tap(throttle, screen->viewAllButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return inventoryNavigator()->top()->settings().name == InventoryRouteName::warehouses; },
      5000));
  tapShownNamed(u"sidebarToggleButton"_s);
  if (HasFatalFailure()) return;
  tapShownNamed(u"inventoryMenu_dashboard"_s);
  if (HasFatalFailure()) return;
  // Fetched again, because the pointer from before the visit to the warehouses may belong to a
  // page that is gone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (screen = dashboard()) != nullptr; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownContent() == u"sections"; }, 10000));

  // "New Audit" opens the audit form for a new audit.
  tap(throttle, screen->quickAction(0));
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        return inventoryNavigator()->top()->settings().name == InventoryRouteName::auditModify;
      },
      5000));
}

}  // namespace
}  // namespace zelmora_e2e
