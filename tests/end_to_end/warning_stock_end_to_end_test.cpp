// The warning stock report against the sample shop: the manager opens "Warning materials" from
// the inventory sidebar, reads the counts and the first 20 rows, narrows by status, by a name
// with diacritics and by a warehouse, and clears the name at once.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/features/inventory/warning_stock/bloc/warning_stock_cubit.h"
#include "app/presentation/features/inventory/warning_stock/screens/warning_stock_screen.h"
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_item_widget.h"
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_summary_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

namespace zelmora_e2e {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks the warning stock report by holding its three figures against each other: the total of
// the pagination, the counts of the summary and the rows on the page. The parent test starts the
// sample shop and runs the step as a program of its own, then looks in the shop's output for the
// summary call and for refused calls. The step keeps the unfiltered total as its baseline; after
// the status and name filters it returns to that total before trying the next, so that each filter
// is measured alone.
class WarningStockEndToEndTest : public ::testing::Test {};

TEST_F(WarningStockEndToEndTest, TheManagerNarrowsTheWarningStock) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the warning stock walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "WarningStockEndToEndTest", "WarningStockWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // Polled, as the shop's output may arrive a little after the step has ended.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().contains(QStringLiteral("-> 200 GetSummaryWarningStock")); },
      5000))
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(WarningStockEndToEndTest, WarningStockWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the warning stock walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  // The assertion returns from this lambda only, not from the test, so each call is followed by a
  // check for a fatal failure.
  const auto tapShownNamed = [&](const QString& name) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    tap(throttle, w);
  };
  tapShownNamed(u"drawerMenuButton"_s);
  if (HasFatalFailure()) return;
  tapShownNamed(u"entryInventory"_s);
  if (HasFatalFailure()) return;
  // The sidebar button belongs to the inventory section, so the route must be reached before it is
  // looked for.
  ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000));
  tapShownNamed(u"sidebarToggleButton"_s);
  if (HasFatalFailure()) return;
  tapShownNamed(u"inventoryMenu_warningStock"_s);
  if (HasFatalFailure()) return;

  WarningStockScreen* screen = nullptr;
  // The section has a navigator of its own, which may not exist yet or may still have another page
  // on top; the cast stays null until the report is the top page.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Navigator* nav = inventoryNavigator();
        return nav && nav->top() &&
               (screen = qobject_cast<WarningStockScreen*>(nav->top()->widget()));
      },
      10000));
  const auto rows = [&] { return screen->cards()->model()->rows(); };
  // Both signs are needed: rows may stay on screen while a new read is out, and only the
  // pagination tells that it is loading.
  const auto settled = [&] {
    return screen->shownContent() != u"placeholders" && !screen->pagination()->params().isLoading;
  };
  const auto total = [&] { return screen->pagination()->params().totalItems; };
  // A text that is no number counts as 0 here, so the first use waits until the summary has
  // dropped its placeholders.
  const auto counted = [&] {
    const QStringList c = screen->summary()->counts();
    int sum = 0;
    for (const QString& n : c) sum += n.toInt();
    return sum;
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return settled() && !screen->summary()->showsPlaceholders() && rows(); }, 10000));
  const int all = total();
  // Equal sums mean that no material falls under two statuses or under none.
  EXPECT_EQ(counted(), all) << "every material counted once";
  // A page holds at most 20 rows: 35 materials would show 20, and 12 would show 12.
  EXPECT_EQ(static_cast<int>(rows()->size()), std::min(all, 20));
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(screen->summary()->counts()[i], u"0"_s) << "the sample stock has every status";

  // "WARNING", then "OUT OF STOCK" too: only those rows.
  const auto statusesShown = [&](std::initializer_list<WarningStockStatusEnum> wanted) {
    // An empty page is refused, since the loop below would accept it without having checked a row.
    if (!settled() || !rows() || rows()->empty()) return false;
    for (const auto& r : *rows())
      if (std::find(wanted.begin(), wanted.end(), r.stock.status) == wanted.end()) return false;
    return true;
  };
  tap(throttle, screen->filters()->chips()[2]);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return total() < all && statusesShown({WarningStockStatusEnum::warningStock}); },
      10000));
  // The summary still counts every status while the list is narrowed, so its second figure must
  // equal the filtered total.
  EXPECT_EQ(total(), screen->summary()->counts()[1].toInt());
  tap(throttle, screen->filters()->chips()[3]);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The chips add up rather than replace each other: with counts of 5 and 3 the total must
        // be 8. The total covers the rows beyond the page, which `statusesShown` cannot see.
        return total() == screen->summary()->counts()[1].toInt() +
                              screen->summary()->counts()[2].toInt() &&
               statusesShown(
                   {WarningStockStatusEnum::warningStock, WarningStockStatusEnum::outOfStock});
      },
      10000));
  // The first chip lifts the status filter, and the total must return to the baseline before the
  // name is tried.
  tap(throttle, screen->filters()->chips()[0]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled() && total() == all; }, 10000));

  // "sữa" after the wait; the clear button at once.
  QLineEdit* name = screen->filters()->nameField()->field()->input();
  name->setFocus();
  name->insert(u"sữa"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // A total below the baseline rules out the old, unfiltered rows. Names are lowered before
        // the comparison, so "Sữa" at the start of a name matches too, and a row without a name
        // fails.
        if (!settled() || total() >= all || !rows() || rows()->empty()) return false;
        for (const auto& r : *rows())
          if (!r.stock.ingredientName || !r.stock.ingredientName->toLower().contains(u"sữa"_s))
            return false;
        return true;
      },
      10000));
  tap(throttle, screen->filters()->clearButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled() && total() == all; }, 3000))
      << "no wait after the clear";

  // A warehouse: its rows and its counts.
  QComboBox* box = screen->warehouseFilter()->box();
  // Entry 1 is chosen next, so the box needs at least two.
  ASSERT_GT(box->count(), 1);
  // Qt emits `activated` only for a person's choice, not for an index set by code, so the signal
  // is sent directly.
  emit box->activated(1);
  // The warehouse narrows the summary as well as the list, unlike the status chips. The two may
  // arrive apart, so the wait lasts until their figures agree below the baseline.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return settled() && total() < all && counted() == total(); }, 10000))
      << total() << " " << counted();
}

}  // namespace
}  // namespace zelmora_e2e
