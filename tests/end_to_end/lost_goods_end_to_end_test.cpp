// Lost goods against the sample shop: the manager opens "Lost Goods" from the inventory
// sidebar, reads ten reports newest first, scrolls the rest in, narrows by a name typed without
// diacritics and by a warehouse, reads a report's movement, and makes up part of a report kept
// in grams: the list then shows what is left and the warehouse holds that part more, in kg.
// Then the manager reports losses from the add button: one material scanned, one found by name,
// one loss in kg and one in g, and the shop's stock lower by both; then a loss above the stock
// refused while the other of the two is reported once.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/common/di/service_locator.h"
#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/audit/widgets/audit_quick_add_widget.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_widget.h"
#include "app/presentation/features/inventory/audit/widgets/scan_panel.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/lost_goods/screens/inventory_lost_goods_screen.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace zelmora_e2e {
namespace {

using namespace Qt::Literals::StringLiterals;

// Walks the lost goods page of the real program against a sample shop in two pairs of tests. In
// each pair the parent test starts the shop, gives the program an empty home directory and runs
// its step by name as a separate run; the step signs in, drives the widgets and checks both the
// page and the stock. The processEnvironment.isStep flag decides which half runs and which is
// skipped, so a step started on its own has no shop to talk to. Once the step is over, the parent
// reads the shop's output to see that the reports were answered there too.
class LostGoodsEndToEndTest : public ::testing::Test {};

// From the drawer: the inventory, its sidebar, "Lost Goods".
zelmora::InventoryLostGoodsScreen* openLostGoods(zelmora_test::ScopedThrottleClock& throttle) {
  using namespace zelmora;
  // The order matters, because each name is waited for after the one before it has been tapped:
  // the sidebar entry is looked for once the inventory is open and its sidebar toggled.
  for (const QString& name : {u"drawerMenuButton"_s, u"entryInventory"_s, u"sidebarToggleButton"_s,
                              u"inventoryMenu_lostGoods"_s}) {
    QWidget* w = nullptr;
    // EXPECT is used because googletest's ASSERT macros can't stand in a function that returns a
    // value; the null check below does the stopping instead.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 20000))
        << name.toStdString();
    if (!w) return nullptr;
    tap(throttle, w);
  }
  InventoryLostGoodsScreen* screen = nullptr;
  // The condition also sets the result: while another page is on top the cast gives null and the
  // polling goes on. After a timeout the caller gets null and has to check for it.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        Navigator* nav = inventoryNavigator();
        return nav && nav->top() &&
               (screen = qobject_cast<InventoryLostGoodsScreen*>(nav->top()->widget()));
      },
      10000));
  return screen;
}

// The option labelled (or valued) `wanted` of the option sheet that opens now.
bool chooseOption(QWidget* window, const QString& wanted, bool byValue = false) {
  using namespace zelmora;
  SelectOptionBottomContent* options = nullptr;
  // findChild takes whichever option sheet it meets under the window, so no earlier sheet may
  // still be alive here. The wait after choosing keeps that rule for the next call.
  if (!QTest::qWaitFor([&] { return options = window->findChild<SelectOptionBottomContent*>(); },
                       5000))
    return false;
  // A QPointer turns null when the sheet is destroyed, which is how its closing is noticed without
  // touching a dead object.
  QPointer<SelectOptionBottomContent> open(options);
  for (int i = 0; i < options->model()->rowCount(); ++i) {
    const SelectOption& option = (*options->model()->rows())[static_cast<std::size_t>(i)].option;
    // Labels are compared by default; with byValue the option's value is compared as text, for
    // example "g" for a gram whatever its label says.
    if ((byValue ? option.value.toString() : option.label) != wanted) continue;
    options->choose(i);
    // Gone before the next sheet is looked for.
    return QTest::qWaitFor([&] { return open.isNull(); }, 5000);
  }
  // Reached when no option matches. Nothing was chosen then, so the sheet is still open, and
  // callers have to treat false as fatal.
  return false;
}

// Passes when the step passes, the shop has logged a successful report and it has refused no call.
TEST_F(LostGoodsEndToEndTest, TheManagerReadsNarrowsAndMakesUpLostGoods) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the lost goods walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "LostGoodsEndToEndTest", "LostGoodsWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The make-up is the one write the step performs, and the shop logs it as CreateLostReport, so a
  // single 200 is enough. The wait gives log lines still on their way time to arrive.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return inventoryCalls(shop.output()).count(u"CreateLostReport 200"_s) >= 1; }, 5000))
      << inventoryCalls(shop.output()).join(u", "_s).toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(LostGoodsEndToEndTest, LostGoodsWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the lost goods walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  // A fatal failure inside a helper returns from that helper alone. Without this check the walk
  // would go on unsigned and fail later for a misleading reason.
  if (HasFatalFailure()) return;
  InventoryLostGoodsScreen* screen = openLostGoods(throttle);
  ASSERT_NE(screen, nullptr);
  // Rows are asked of the model at every use, so a check made after a reload sees the new rows and
  // not a pointer kept from before.
  const auto rows = [&] { return screen->model()->rows(); };
  const auto count = [&] { return screen->model()->rowCount(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return count() == 10; }, 10000)) << count();

  // Ten reports, newest first.
  for (std::size_t i = 1; i < rows()->size(); ++i)
    EXPECT_FALSE((*rows())[i - 1].createdAt->isBefore(*(*rows())[i].createdAt))
        << "newest first at " << i;

  // The end of the list in view brings the next pages: 10, 10, then 5.
  QListView* list = screen->list();
  for (int shown : {20, 25}) {
    QScrollBar* bar = list->verticalScrollBar();
    // A scroll bar whose maximum is still 0 can't move, so setValue would change nothing and no
    // further page would be asked for. The range has to be there first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == shown; }, 10000)) << count();
  }
  // With all 25 reports in, the footer has to say that nothing more follows. The 25 serves below
  // as the size of the unfiltered list.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return screen->footer()->status() == LoadStatus::noMore; }, 5000));

  // A name typed without diacritics, then a warehouse.
  QWidget* search = screen->filters()->search()->field()->input();
  search->setFocus();
  QTest::keyClicks(search, u"duong"_s);
  // An empty list counts as not matching, so a moment without rows during a reload can't pass for
  // a finished search. A report without an ingredient or a name fails as well.
  const auto allNamed = [&](const QString& name) {
    if (rows()->empty()) return false;
    for (const auto& r : *rows())
      if (!r.ingredient || !r.ingredient->name || !r.ingredient->name->startsWith(name))
        return false;
    return true;
  };
  // The typed "duong" has to find "Đường", whose first letter is a letter of its own and not a
  // plain d with a mark. Fewer than 25 rows shows that the list was really narrowed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return count() < 25 && allNamed(u"Đường"_s); }, 10000));
  const int sugar = count();
  // The warehouse step below needs this: if all sugar reports lay in hcm-warehouse-1, choosing
  // that warehouse would drop none, and the wait for fewer rows than before could not succeed.
  bool elsewhere = false;
  for (const auto& r : *rows()) elsewhere |= r.warehouseId != u"hcm-warehouse-1"_s;
  EXPECT_TRUE(elsewhere) << "the sugar reports span warehouses";
  screen->filters()->warehousePicker()->open();
  SelectOptionBottomContent* options = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return options = screen->window()->findChild<SelectOptionBottomContent*>(); }, 5000));
  // Stays at -1 when no option carries the label, which the check after the loop turns into a
  // failure before choose is given a bad row.
  int central = -1;
  for (int i = 0; i < options->model()->rowCount(); ++i)
    if ((*options->model()->rows())[static_cast<std::size_t>(i)].option.label == u"Kho Trung Tâm"_s)
      central = i;
  ASSERT_GE(central, 0);
  options->choose(central);
  // Both filters have to hold together. The list must be shorter than with the name alone, not
  // empty, still all sugar, and all from hcm-warehouse-1; checking the count alone could pass on
  // rows of another material.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (count() == 0 || count() >= sugar || !allNamed(u"Đường"_s)) return false;
        for (const auto& r : *rows())
          if (r.warehouseId != u"hcm-warehouse-1"_s) return false;
        return true;
      },
      10000));

  // The ground coffee kept in grams, in the central warehouse.
  search->setFocus();
  // Selecting everything first makes the new text replace "duong"; without it the keys would be
  // added to the old search. The warehouse choice is left as it is, so the coffee found is that
  // warehouse's.
  QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(search, u"ca phe bot"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return allNamed(u"Cà phê bột"_s); }, 10000));
  // Taken as a copy, because the list reloads after the make-up and the old id, material and
  // quantity are still needed to compare with.
  const LostReportModel newest = rows()->front();
  // The figures further down rest on these conditions: the report counts in g, 1000 of them make
  // one stock unit, and at least 100 are lost, so 100 can be made up. A missing quantity counts as
  // 0 and stops the walk here.
  ASSERT_EQ(newest.measureUnitCode, u"g"_s);
  ASSERT_EQ(newest.ratio, 1000);
  const double lostBefore = newest.qtyLost.value_or(0);
  ASSERT_GE(lostBefore, 100);

  // Its movement.
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(screen->model()->index(0)).center());
  LostGoodsTransactionWidget* movement = nullptr;
  // The sheet can be there before its values are, so both are waited for before the values are
  // read by index.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        movement = screen->window()->findChild<LostGoodsTransactionWidget*>();
        return movement && !movement->values().isEmpty();
      },
      10000));
  EXPECT_TRUE(movement->values()[0].startsWith(u"MAT-"_s)) << movement->values()[0].toStdString();
  EXPECT_EQ(movement->values()[1], u"transfer_from_warehouses_to_lost"_s);
  EXPECT_NE(movement->values()[2], u"0.0"_s);
  tap(throttle, movement->closeButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !screen->window()->findChild<LostGoodsTransactionWidget*>(); }, 10000));

  // The warehouse's stock of it before the make-up.
  auto stock = ServiceLocator::instance().get<AuditDetailRepository>();
  // Reads the stock from the shop through the repository and not from the page. A material without
  // a row gives -1, which tells it apart from one whose stock is 0.
  const auto stockOfCoffee = [&] {
    const auto all =
        zelmora_test::runTask(stock->getIngredientQuantityByWarehouseId(u"hcm-warehouse-1"_s));
    for (const auto& row : all)
      if (row.ingredientId == newest.ingredientId) return row.inStockQty.value_or(0);
    return -1.0;
  };
  const double before = stockOfCoffee();
  ASSERT_GE(before, 0);

  // A make-up of 100 g from the row's pane.
  list->setFocus();
  // The pane is opened from the keyboard: Left acts on the current row, so the list needs the
  // focus and row 0 has to be current first.
  list->setCurrentIndex(screen->model()->index(0));
  QTest::keyClick(list, Qt::Key_Left);
  ASSERT_TRUE(screen->pane()->isOpen());
  ASSERT_EQ(screen->pane()->buttons().size(), 1u);
  tap(throttle, screen->pane()->buttons()[0]);
  EditLostGoodsRequestSheet* makeUp = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return makeUp = screen->window()->findChild<EditLostGoodsRequestSheet*>(); }, 10000));
  // The sheet exists before its route has come to rest; typing waits until it has, so that the
  // keys reach the quantity field.
  EXPECT_TRUE(routesSettle());
  makeUp->quantityField()->input()->setFocus();
  QTest::keyClicks(makeUp->quantityField()->input(), u"100"_s);
  tap(throttle, makeUp->completeButton());
  QStringList toasts;
  ASSERT_TRUE(waitForToast(screen, t().inventory().updateSuccessfully(), toasts))
      << toasts.join(u", "_s).toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !screen->window()->findChild<EditLostGoodsRequestSheet*>(); }, 10000));
  // The same report must still be first, with its loss lowered in its own unit: 350 g lost would
  // now read 250. The id is compared too, so another report with a fitting quantity can't pass.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !rows()->empty() && rows()->front().id == newest.id &&
               rows()->front().qtyLost == lostBefore - 100;
      },
      10000))
      << (rows()->empty() ? -1 : rows()->front().qtyLost.value_or(-1));
  // 100 g divided by the ratio of 1000 is 0.1 kg. The tolerance is there because 0.1 has no exact
  // binary form.
  EXPECT_NEAR(stockOfCoffee(), before + 0.1, 1e-9) << "100 g back, counted in kg";
}

// Like the parent above, but it makes no demand that the shop refused nothing, since the step
// reports one loss above the stock on purpose.
TEST_F(LostGoodsEndToEndTest, TheManagerReportsLostMaterials) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the lost report walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "LostGoodsEndToEndTest", "ReportLostWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // Three successes are expected: black tea and cocoa from the first sheet, green tea from the
  // second. The coconut loss is refused and adds none.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return inventoryCalls(shop.output()).count(u"CreateLostReport 200"_s) >= 3; }, 5000))
      << inventoryCalls(shop.output()).join(u", "_s).toStdString();
}

TEST_F(LostGoodsEndToEndTest, ReportLostWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the lost report walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  InventoryLostGoodsScreen* screen = openLostGoods(throttle);
  ASSERT_NE(screen, nullptr);
  const auto rows = [&] { return screen->model()->rows(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 10; }, 10000));

  auto repository = ServiceLocator::instance().get<AuditDetailRepository>();
  // Gives the stock in the shop's own unit, whatever unit a loss was entered in, and -1 when the
  // warehouse has no row for the material.
  const auto stockOf = [&](const QString& id) {
    const auto all =
        zelmora_test::runTask(repository->getIngredientQuantityByWarehouseId(u"hcm-warehouse-1"_s));
    for (const auto& row : all)
      if (row.ingredientId == id) return row.inStockQty.value_or(0);
    return -1.0;
  };
  const QString blackTea = u"hcm-material-7"_s, cocoa = u"hcm-material-10"_s,
                greenTea = u"hcm-material-8"_s, coconut = u"hcm-material-29"_s;
  // Read before the first report, so that the later checks compare differences and don't depend on
  // the sample's exact amounts.
  const double blackTeaBefore = stockOf(blackTea), cocoaBefore = stockOf(cocoa),
               greenTeaBefore = stockOf(greenTea), coconutBefore = stockOf(coconut);
  // These bounds make the outcome certain: losses of 0.5, 0.25 and 1 fit a stock of at least 1,
  // while a loss of 5 can't fit a coconut stock below 5.
  ASSERT_GE(blackTeaBefore, 1);
  ASSERT_GE(cocoaBefore, 1);
  ASSERT_GE(greenTeaBefore, 1);
  ASSERT_LT(coconutBefore, 5);

  // Shared by the lambdas below, which act on whichever sheet was opened last. It turns null by
  // itself when that sheet is destroyed, and the walk takes this as the sign of closing.
  QPointer<CreateLostGoodsRequestSheet> sheet;
  // An ASSERT in a lambda leaves just the lambda, so each call to this and to the other void
  // helpers is followed by a HasFatalFailure check.
  const auto openSheet = [&] {
    // An earlier sheet that is still closing would be found again by findChild below and mistaken
    // for the new one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !screen->window()->findChild<CreateLostGoodsRequestSheet*>(); }, 10000));
    ASSERT_TRUE(screen->addButton()->isVisible());
    tap(throttle, screen->addButton());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sheet = screen->window()->findChild<CreateLostGoodsRequestSheet*>(); },
        10000));
    ASSERT_TRUE(routesSettle());
    EXPECT_TRUE(sheet->selectedPanel()->lines().empty()) << "each opening starts empty";
    tap(throttle, sheet->warehouseSelect()->field());
    ASSERT_TRUE(chooseOption(screen->window(), u"Kho Trung Tâm"_s));
    // The tiles are loaded after the warehouse is chosen. Waiting for the loader to go and for all
    // 14 tiles keeps a scan or a search from running on a half-filled list.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !sheet->loaderVisible() && sheet->quickAdd()->tileModel()->rowCount() == 14; },
        20000))
        << "every stock line of the warehouse";
  };
  // Types a search without diacritics in place of the previous one, then clicks the tile whose
  // name matches exactly, so other tiles the search leaves in view do no harm.
  const auto pickByName = [&](const QString& typed, const QString& name) {
    AuditQuickAddWidget* quick = sheet->quickAdd();
    QLineEdit* find = quick->searchField()->input();
    find->setFocus();
    find->selectAll();
    QTest::keyClicks(find, typed);
    int row = -1;
    for (int r = 0; r < quick->tileModel()->rowCount(); ++r)
      if (quick->tileModel()->index(r).data().toString() == name) row = r;
    ASSERT_GE(row, 0) << name.toStdString();
    // The tile is clicked past tap, so the clock is moved on here as well, to keep the click clear
    // of the throttle.
    throttle.clock->advance(std::chrono::milliseconds(400));
    QTest::mouseClick(quick->tiles()->viewport(), Qt::LeftButton, {},
                      quick->tiles()->visualRect(quick->tileModel()->index(row)).center());
  };
  // Finds a line by material id at every use and gives null until the line is there, which lets
  // the waits below poll it.
  const auto lineOf = [&](const QString& id) -> IngredientItemModifierWidget* {
    for (IngredientItemModifierWidget* line : sheet->selectedPanel()->lines())
      if (line->data().ingredientId == id) return line;
    return nullptr;
  };
  const auto enter = [&](const QString& id, const QString& typed) {
    IngredientItemModifierWidget* line = lineOf(id);
    ASSERT_NE(line, nullptr);
    QLineEdit* input = line->actualField()->input();
    input->setFocus();
    QTest::keyClicks(input, typed);
    QTest::keyClick(input, Qt::Key_Tab);  // leaving the field applies it at once
  };
  // Completes the sheet with Return on the focused button and waits for the given toast, so the
  // same steps serve both success and failure.
  const auto complete = [&](const QString& toast) {
    sheet->completeButton()->setFocus();
    QTest::keyClick(sheet->completeButton(), Qt::Key_Return);
    QStringList toasts;
    ASSERT_TRUE(waitForToast(screen, toast, toasts)) << toasts.join(u", "_s).toStdString();
  };

  // Black tea scanned by a reader (keys in a burst, then Return), cocoa found by name.
  openSheet();
  if (HasFatalFailure()) return;
  sheet->quickAdd()->scanPanel()->field()->input()->setFocus();
  QTest::keyClicks(sheet->quickAdd()->scanPanel()->field()->input(), u"NL-0007"_s);
  QTest::keyClick(sheet->quickAdd()->scanPanel()->field()->input(), Qt::Key_Return);
  // The scanned code NL-0007 has to bring up the line of hcm-material-7, the black tea.
  ASSERT_TRUE(QTest::qWaitFor([&] { return lineOf(blackTea) != nullptr; }, 5000));
  pickByName(u"bot cacao"_s, u"Bột cacao"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return lineOf(cocoa) != nullptr; }, 5000));
  // Cocoa counted in grams through its unit select.
  tap(throttle, lineOf(cocoa)->unitSelect()->field());
  ASSERT_TRUE(chooseOption(screen->window(), u"g"_s, true));
  // The unit has to be g before the quantity goes in; otherwise 250 could be counted in the line's
  // former unit.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return lineOf(cocoa)->data().measureUnitCode == u"g"_s; }, 5000));
  enter(blackTea, u"0.5"_s);
  if (HasFatalFailure()) return;
  enter(cocoa, u"250"_s);
  if (HasFatalFailure()) return;
  complete(t().inventory().createSuccessfully());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 10000));
  // The two reports may stand in either order. The size is checked first because the list can be
  // shorter while it reloads, and indexing it would then run past the end.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (rows()->size() < 2) return false;
        const QStringList firstTwo{(*rows())[0].ingredientId.value_or(QString()),
                                   (*rows())[1].ingredientId.value_or(QString())};
        return firstTwo.contains(blackTea) && firstTwo.contains(cocoa);
      },
      10000))
      << "the two new reports first";
  // The wait above has shown that these two rows are cocoa and black tea, so the else branch is
  // black tea. The reports keep the entered unit: 250 g stays 250, not 0.25.
  for (std::size_t i = 0; i < 2; ++i) {
    const LostReportModel& r = (*rows())[i];
    if (r.ingredientId == cocoa) {
      EXPECT_EQ(r.qtyLost, 250);
      EXPECT_EQ(r.measureUnitCode, u"g"_s);
    } else {
      EXPECT_EQ(r.qtyLost, 0.5);
      EXPECT_EQ(r.measureUnitCode, u"kg"_s);
    }
  }
  EXPECT_NEAR(stockOf(blackTea), blackTeaBefore - 0.5, 1e-9);
  EXPECT_NEAR(stockOf(cocoa), cocoaBefore - 0.25, 1e-9) << "250 g counted in kg";

  // Green tea within its stock, coconut jelly above it: the first reported once, the sheet
  // holding only the refused one with its quantity.
  openSheet();
  if (HasFatalFailure()) return;
  pickByName(u"tra xanh"_s, u"Trà xanh"_s);
  if (HasFatalFailure()) return;
  pickByName(u"thach dua"_s, u"Thạch dừa"_s);
  if (HasFatalFailure()) return;
  // Both lines have to be there before either quantity is typed, since enter fails at once on a
  // missing line.
  ASSERT_TRUE(QTest::qWaitFor([&] { return lineOf(greenTea) && lineOf(coconut); }, 5000));
  enter(greenTea, u"1"_s);
  if (HasFatalFailure()) return;
  enter(coconut, u"5"_s);
  if (HasFatalFailure()) return;
  // One refused line is enough for the failure toast, even though the green tea in the same sheet
  // goes through.
  complete(t().inventory().createFailed());
  if (HasFatalFailure()) return;
  ASSERT_FALSE(sheet.isNull()) << "the sheet stays open";
  // The line that went through has left the sheet. If it stayed, completing again would report the
  // green tea a second time.
  ASSERT_EQ(sheet->selectedPanel()->lines().size(), 1u);
  EXPECT_EQ(sheet->selectedPanel()->lines()[0]->data().ingredientId, coconut);
  EXPECT_EQ(sheet->selectedPanel()->lines()[0]->data().actualQty, 5);
  EXPECT_NEAR(stockOf(greenTea), greenTeaBefore - 1, 1e-9) << "reported once";
  EXPECT_NEAR(stockOf(coconut), coconutBefore, 1e-9);
  // Escape goes to whichever widget holds the focus and must close the sheet although it still has
  // an unsent line; the step ends once the sheet is destroyed.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 10000));
}

}  // namespace
}  // namespace zelmora_e2e
