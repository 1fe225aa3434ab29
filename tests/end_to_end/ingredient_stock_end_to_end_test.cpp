// The ingredient stock report against the sample shop: the manager opens it from the inventory
// sidebar, sees the rows of the last seven days with the summary, pages, narrows by warehouse,
// reads a row in grams and rebuilds a material's report.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/date_range_picker_widget.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_stock_cubit.h"
#include "app/presentation/features/inventory/ingredient/screens/ingredient_stock_screen.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_stock_card_texts.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_stock_item_widget.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

namespace zelmora_e2e {
namespace {

using namespace Qt::Literals::StringLiterals;

// The parent test starts the shop and runs the second test as a program of its own, then looks in
// the shop's log for the calls the walk must have caused. The walk reads the report through the
// screen's own widgets and model: the total shown at the start is kept and later proves that the
// warehouse filter has been lifted. The cards are reached by position, not as child widgets, so
// clicks on a unit chip or a rebuild button are aimed with rectangles from the card layout. The
// unit and rebuild stages need the unfiltered first page, which the warehouse stage leaves behind.
const QString kStockReportShop = QStringLiteral("Zel Café Nguyễn Huệ");

class IngredientStockEndToEndTest : public ::testing::Test {};

TEST_F(IngredientStockEndToEndTest, TheManagerReadsAndRebuildsTheStockReport) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the stock report walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "IngredientStockEndToEndTest", "StockReportWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The shop's log arrives on its own time.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().contains(QStringLiteral("-> 200 UpdateRecreateStockReport")); },
      5000))
      << shop.output().toStdString();
  // Needs no wait of its own: the walk reads the report before it rebuilds one, and the rebuild
  // has just been found in the log.
  EXPECT_TRUE(shop.output().contains(QStringLiteral("-> 200 GetIngredientStock")));
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(IngredientStockEndToEndTest, StockReportWalkStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the stock report walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kStockReportShop);
  if (HasFatalFailure()) return;
  // Waits up to ten seconds for the named widget, then taps it. Its ASSERT leaves only the lambda,
  // hence the HasFatalFailure check after each call.
  const auto tapShownNamed = [&](const QString& name) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    tap(throttle, w);
  };
  tapShownNamed(QStringLiteral("drawerMenuButton"));
  if (HasFatalFailure()) return;
  tapShownNamed(QStringLiteral("entryInventory"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000));
  tapShownNamed(QStringLiteral("sidebarToggleButton"));
  if (HasFatalFailure()) return;
  tapShownNamed(QStringLiteral("inventoryMenu_ingredientStock"));
  if (HasFatalFailure()) return;

  IngredientStockScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Navigator* nav = inventoryNavigator();
        return nav && nav->top() &&
               (screen = qobject_cast<IngredientStockScreen*>(nav->top()->widget()));
      },
      10000));
  // Whether the rows are already in at this point depends on timing, so both states are accepted;
  // any other content fails.
  const QString first = screen->shownContent();
  EXPECT_TRUE(first == u"placeholders" || first == u"rows") << first.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownContent() == u"rows"; }, 10000))
      << screen->shownContent().toStdString();
  EXPECT_TRUE(screen->summaryBar()->isVisible());
  // Taken from the text on the screen. toInt gives 0 for text that is not a plain number, which
  // the next check would catch.
  const int total = screen->currentStock()->text().toInt();
  EXPECT_GT(total, 20) << "the sample report spans pages";
  // U+2013 is the en dash, expected in the text of the date range.
  EXPECT_TRUE(screen->dateRange()->text()->text().contains(QChar(0x2013)));

  // Page 2, numbered on from 21.
  tapShownNamed(QStringLiteral("page_2"));
  if (HasFatalFailure()) return;
  auto cardRows = [&] { return screen->cards()->model()->rows(); };
  // The row number travels with the row, so a first number of 21 shows that page 2 has arrived and
  // that numbering runs on across pages.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return cardRows() && !cardRows()->empty() && cardRows()->front().rowNumber == 21; },
      10000));

  // A warehouse narrows the rows and goes back to page 1.
  QComboBox* box = screen->warehouseFilter()->box();
  ASSERT_GT(box->count(), 1);
  // Index 1 is the first entry after the one that lifts the filter. The signal is emitted directly
  // because Qt sends activated only for a user's choice.
  emit box->activated(1);
  // A warehouse without any stock rows is a valid outcome, so an empty list passes as well;
  // otherwise the numbering must start at 1 again, having stood at 21.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return screen->shownContent() != u"placeholders" && cardRows() &&
               (cardRows()->empty() || cardRows()->front().rowNumber == 1) &&
               !screen->pagination()->params().isLoading;
      },
      10000));
  emit screen->warehouseFilter()->box()->activated(0);
  // The filter counts as lifted when the shown total equals the one read at the start and nothing
  // is loading.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return cardRows() && !cardRows()->empty() && !screen->pagination()->params().isLoading &&
               screen->currentStock()->text().toInt() == total;
      },
      10000));

  // A row read in kilograms, then in grams, through its unit chip.
  QListView* view = screen->cards()->view();
  // Picks the first row that offers both units, as the gram and kilogram figures are compared on
  // one and the same stock.
  int kgRow = -1;
  for (int i = 0; i < static_cast<int>(cardRows()->size()); ++i) {
    QStringList codes;
    for (const auto& u : stock_card::unitChoices((*cardRows())[static_cast<std::size_t>(i)].stock))
      codes << u.code;
    if (codes.contains(u"kg"_s) && codes.contains(u"g"_s)) {
      kgRow = i;
      break;
    }
  }
  ASSERT_GE(kgRow, 0);
  // Opens the unit menu of the chosen row and triggers the entry for the code. The row is scrolled
  // into view first, because visualRect gives viewport coordinates and a click outside the visible
  // part would miss the chip.
  const auto chooseUnit = [&](const QString& code) {
    view->scrollTo(view->model()->index(kgRow, 0));
    const QRect rect = view->visualRect(view->model()->index(kgRow, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      IngredientStockCardLayout::of(rect).unitChip.center());
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (menu = screen->findChild<QMenu*>(u"ingredientStockUnits"_s)); }, 5000));
    const auto units =
        stock_card::unitChoices((*cardRows())[static_cast<std::size_t>(kgRow)].stock);
    QAction* chosen = nullptr;
    // The menu's actions are taken to stand in the same order as unitChoices, so the code is
    // matched there and its index picks the action.
    for (std::size_t i = 0; i < units.size(); ++i)
      if (units[i].code == code) chosen = menu->actions()[static_cast<int>(i)];
    ASSERT_NE(chosen, nullptr);
    chosen->trigger();
    menu->close();
    // Carries out pending deleteLater calls now. Without it the next call could find the closed
    // menu under the same name and trigger an entry of that one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  // Choosing kilograms first makes grams a real change, even if the row was showing grams to begin
  // with.
  chooseUnit(u"kg"_s);
  if (HasFatalFailure()) return;
  chooseUnit(u"g"_s);
  if (HasFatalFailure()) return;
  const auto& grams = (*cardRows())[static_cast<std::size_t>(kgRow)];
  EXPECT_EQ(grams.selectedUnit, u"g"_s);
  EXPECT_EQ(stock_card::effectiveUnit(grams.stock, grams.selectedUnit), u"g"_s);
  // Both figures are worked out from the same stock: 2.5 kg has to read as 2500 g.
  // EXPECT_DOUBLE_EQ allows for the rounding of the conversion.
  const double kg = stock_card::quantityIn(grams.stock.inStock, u"kg"_s);
  EXPECT_DOUBLE_EQ(stock_card::quantityIn(grams.stock.inStock, u"g"_s), kg * 1000)
      << "the gram figures of the same stock";

  // Rebuild "Cà phê hạt" from its card's button.
  int coffee = -1;
  for (int i = 0; i < static_cast<int>(cardRows()->size()); ++i)
    if ((*cardRows())[static_cast<std::size_t>(i)].stock.ingredientName == u"Cà phê hạt")
      coffee = i;
  // Only the loaded page is searched, so the material has to be among the rows of page 1.
  ASSERT_GE(coffee, 0) << "on the first page";
  view->scrollTo(view->model()->index(coffee, 0));
  const QRect coffeeRect = view->visualRect(view->model()->index(coffee, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    IngredientStockCardLayout::of(coffeeRect).recreate.center());
  ConfirmationButtonGroupWidget* group = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::allWidgets())
          if (auto* g = qobject_cast<ConfirmationButtonGroupWidget*>(w); g && g->isVisible())
            group = g;
        return group != nullptr;
      },
      5000));
  // The dialog can be visible before its route has come to rest, so the tap waits for that.
  ASSERT_TRUE(routesSettle());
  tap(throttle, group->confirmButton());
  // The toast is matched by its full translated message with the material's name in it, so a toast
  // for another material does not count. zelmora::t is written out because t names the toast
  // inside this condition.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::allWidgets())
          if (auto* t = qobject_cast<ToastWidget*>(w);
              t && t->messageLabel()->fullText() ==
                       zelmora::t().inventory().invStockRecreateSuccessMessage(
                           {.ingredientName = QStringLiteral("Cà phê hạt")}))
            return true;
        return false;
      },
      10000));
}

}  // namespace
}  // namespace zelmora_e2e
