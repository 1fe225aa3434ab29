// The stock view over a fake holder: loading and empty states, "More"/"Less" with the box's
// height animation, the unit choice and where it is written, the rows' model, keyboard,
// contrast and pictures.

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"

namespace zelmora {
namespace shift_stock_view_test {

QString qs(const char* text) {
  return QString::fromUtf8(text);
}
using Rows = std::vector<IngredientStockToPrint>;

// A holder's stock as the test sets it; publish() is a new state.
class FakeStockSource final : public StockSource {
 public:
  bool isLoading = false;
  std::optional<StockLog> log;
  Rows rows;
  // Counts the writes, which separates "not written" from "written with the same content".
  int replaced = 0;

  bool loading() const override { return isLoading; }
  std::optional<StockLog> stockLog() const override { return log; }
  const Rows& stockPrint() const override { return rows; }
  // Stores the row without notifying the listeners, so after a pick the view has to update its own
  // cell. An index out of range throws from at().
  void replaceStockPrintRow(std::size_t index, IngredientStockToPrint row) override {
    ++replaced;
    rows.at(index) = std::move(row);
  }
  // The context is kept as a QPointer, so publish() skips a listener whose widget has been
  // destroyed.
  void listen(QObject* context, std::function<void()> changed) override {
    listeners_.emplace_back(context, std::move(changed));
  }
  void publish() {
    for (auto& [context, changed] : listeners_)
      if (context) changed();
  }

 private:
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners_;
};

// The same text serves as name and code. The amount may be absent, which the rows have to show as
// 0.
StockDetail unit(const char* name, std::optional<double> amount) {
  return {.unitName = qs(name), .unitCode = qs(name), .amount = amount};
}

IngredientStock ingredient(const QString& id, std::vector<StockDetail> details) {
  return {.ingredientId = id,
          .ingredientName = qs("Ingredient ") + id,
          .stockDetail = std::move(details)};
}

// Ingredient i holds i + 0.5 kg as its first detail and the same weight in grams as its second.
// For i = 3 that is 3.5 kg and 3500 g, so a wrong row or a wrong unit shows up in the number.
std::vector<IngredientStock> generated(int count) {
  std::vector<IngredientStock> list;
  for (int i = 0; i < count; ++i)
    list.push_back(
        ingredient(qs("i%1").arg(i), {unit("kg", i + 0.5), unit("g", (i + 0.5) * 1000)}));
  return list;
}

// The stock view mounted on the payment tests' page, with the page's timers driving its animation.
// It starts with no stock log and not loading.
struct StockRig : payment_test::WidgetRig {
  StockRig() {
    view = mount(new StockManagementWidget(source, timers));
    settle();
  }
  void publish() {
    source->publish();
    settle();
  }
  // A load: placeholders, then the new stock with its rows.
  void load(std::vector<IngredientStock> start, std::vector<IngredientStock> current, Rows rows) {
    source->isLoading = true;
    publish();
    source->isLoading = false;
    source->log = StockLog{.startStock = std::move(start), .currentStock = std::move(current)};
    source->rows = std::move(rows);
    publish();
  }
  StockPanel* panel(bool current) const {
    return current ? view->currentPanel() : view->startPanel();
  }
  // Lists the texts of the rows the model currently has; a collapsed panel gives ten at most.
  static QStringList column(StockPanel* panel, int role) {
    QStringList texts;
    const auto* model = panel->list()->rows();
    for (int r = 0; r < model->rowCount(); ++r) texts << model->index(r).data(role).toString();
    return texts;
  }
  static QString cell(StockPanel* panel, int row, int role) {
    return panel->list()->rows()->index(row).data(role).toString();
  }
  // Picks a unit of a row's menu with a tap on its measure cell, then on the entry.
  void pick(StockPanel* panel, int row, int detail) {
    StockItemList* list = panel->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->measureCentre(row));
    QMenu* menu = list->unitMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    auto* entry = menu->findChild<QAction*>(qs("stockUnit%1").arg(detail));
    ASSERT_NE(entry, nullptr);
    // Triggering an action from code does not close the menu it belongs to, so it is closed
    // explicitly.
    entry->trigger();
    menu->close();
    settle();
  }

  std::shared_ptr<FakeStockSource> source = std::make_shared<FakeStockSource>();
  StockManagementWidget* view = nullptr;
};

// The parameters pair each unit with its amount, while the struct takes both units first and then
// both amounts. Mind the order when editing: every field is a string, so a swap still compiles.
IngredientStockToPrint printRow(const QString& id, const char* startUnit, const char* startAmount,
                                const char* currentUnit, const char* currentAmount) {
  return {id,
          qs("Ingredient ") + id,
          qs(startUnit),
          qs(currentUnit),
          qs(startAmount),
          qs(currentAmount)};
}

// Checks where a row's unit and quantity come from. A stock print row with the ingredient's id
// wins, read on the side the panel shows; otherwise the first detail is used.
TEST(StockRowTest, ARowStartsFromItsStockPrintRowElseFromItsFirstDetail) {
  const IngredientStock flour = ingredient(qs("f"), {unit("kg", 2.5), unit("g", 2500)});
  struct Case {
    const char* name;
    IngredientStock ingredient;
    bool isCurrent;
    Rows rows;
    QString unit;
    QString quantity;
  };
  // The amounts are chosen to tell the sources apart: the start side says 1.1 where the first
  // detail says 2.5. In the "lb" case the unit matches no detail and stays blank, but the row's
  // quantity of 1.25 is still shown.
  const Case cases[] = {
      {"current side of its row",
       flour,
       true,
       {printRow(qs("f"), "kg", "3", "g", "2500")},
       qs("g"),
       qs("2500")},
      {"start side of its row",
       flour,
       false,
       {printRow(qs("f"), "kg", "1.1", "g", "2500")},
       qs("kg"),
       qs("1.1")},
      {"a unit the ingredient lacks",
       flour,
       true,
       {printRow(qs("f"), "kg", "1", "lb", "1.25")},
       QString(),
       qs("1.25")},
      {"no row: the first detail", flour, false, {}, qs("kg"), qs("2.5")},
      {"no details: no unit and 0", ingredient(qs("x"), {}), true, {}, QString(), qs("0")},
      {"an absent amount reads 0",
       ingredient(qs("y"), {unit("l", std::nullopt)}),
       true,
       {},
       qs("l"),
       qs("0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StockRow row =
        stockRowOf(std::make_shared<const IngredientStock>(c.ingredient), c.isCurrent, c.rows);
    EXPECT_EQ(row.unitName(), c.unit);
    EXPECT_EQ(row.quantityText(), c.quantity);
  }
}

// No stock log has been set, so this also shows that loading takes precedence over the empty
// picture.
TEST(StockViewTest, LoadingShowsBothTitledPanelsWithThreePlaceholderRows) {
  StockRig rig;
  rig.source->isLoading = true;
  rig.publish();
  EXPECT_FALSE(rig.view->emptyPicture()->isVisible());
  for (bool current : {false, true}) {
    StockPanel* panel = rig.panel(current);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<ThemedLabel*>(qs("stockPanelTitle"))->text(),
              current ? qs("Current stock") : qs("Start stock"));
    QStringList headers;
    for (int i = 0; i < 3; ++i)
      headers << panel->findChild<ThemedLabel*>(qs("stockHeader%1").arg(i))->text();
    EXPECT_EQ(headers, (QStringList{qs("Ingredient"), qs("Measure"), qs("Quantity")}));
    EXPECT_TRUE(panel->findChild<QWidget*>(qs("stockPlaceholders"))->isVisible());
    EXPECT_EQ(panel->findChildren<QWidget*>(qs("stockPlaceholderRow")).size(), 3);
    EXPECT_FALSE(panel->list()->isVisible());
  }
}

// Covers three kinds of empty: no log, one empty side, and a log with both sides empty.
TEST(StockViewTest, EmptyListsShowTheirPicture) {
  StockRig rig;
  // No shift at all: the picture alone.
  EXPECT_TRUE(rig.view->emptyPicture()->isVisible());
  EXPECT_FALSE(rig.view->scrollArea()->isVisible());

  // Only the start side is empty, so the picture appears inside that panel while the other one
  // lists its two rows.
  rig.load({}, generated(2), {});
  EXPECT_FALSE(rig.view->emptyPicture()->isVisible());
  EXPECT_TRUE(rig.panel(false)->findChild<QLabel*>(qs("stockPanelEmpty"))->isVisible());
  EXPECT_FALSE(rig.panel(false)->list()->isVisible());
  EXPECT_FALSE(rig.panel(true)->findChild<QLabel*>(qs("stockPanelEmpty"))->isVisible());
  EXPECT_EQ(StockRig::column(rig.panel(true), TitleRole),
            (QStringList{qs("Ingredient i0"), qs("Ingredient i1")}));

  // With both sides empty the view falls back to the single picture, exactly as it does without a
  // log.
  rig.load({}, {}, {});
  EXPECT_TRUE(rig.view->emptyPicture()->isVisible());
  EXPECT_FALSE(rig.view->scrollArea()->isVisible());
}

// Tests both sides of the limit: ten rows fit without a button, the eleventh brings it.
TEST(StockViewTest, TenRowsUntilMoreThenAllAndTheBoxGrowsOverItsDuration) {
  for (int count : {10, 11}) {
    SCOPED_TRACE(count);
    StockRig rig;
    rig.load(generated(count), generated(3), {});
    StockPanel* panel = rig.panel(false);
    EXPECT_EQ(panel->list()->rows()->rowCount(), 10);
    // The list is as tall as its rows, so it does not scroll by itself; the surrounding scroll
    // area does that.
    EXPECT_EQ(panel->list()->height(), 10 * StockItemDelegate::rowPitch());
    EXPECT_EQ(panel->showMore()->isVisible(), count > 10);
    if (count == 10) continue;
    EXPECT_EQ(panel->showMore()->labelText(), qs("More"));
    EXPECT_FALSE(rig.panel(true)->showMore()->isVisible());

    // The model gains its row at once, but the box keeps its height until the timers advance.
    // After 200 ms it is strictly between the two heights, and after 400 ms it is taller by
    // exactly one row pitch, the eleventh row.
    const int before = rig.view->panelsBox()->height();
    rig.click(panel->showMore());
    EXPECT_EQ(panel->list()->rows()->rowCount(), 11);
    EXPECT_EQ(panel->showMore()->labelText(), qs("Less"));
    EXPECT_EQ(rig.view->panelsBox()->height(), before) << "the growth is animated";
    rig.timers->advance(std::chrono::milliseconds(200));
    const int halfway = rig.view->panelsBox()->height();
    EXPECT_GT(halfway, before);
    EXPECT_LT(halfway, before + StockItemDelegate::rowPitch());
    rig.timers->advance(std::chrono::milliseconds(200));
    EXPECT_EQ(rig.view->panelsBox()->height(), before + StockItemDelegate::rowPitch());
    EXPECT_FALSE(rig.view->resizing());

    rig.click(panel->showMore());
    // Runs the shrinking animation to its end, so the height can be compared with the one from
    // before.
    rig.settle();
    EXPECT_EQ(panel->list()->rows()->rowCount(), 10);
    EXPECT_EQ(panel->showMore()->labelText(), qs("More"));
    EXPECT_EQ(rig.view->panelsBox()->height(), before);
  }
}

// Flour is in both lists and has a stock print row; salt is only in the start list and has none.
// This separates what a pick shows from what it writes.
TEST(StockViewTest, APickedUnitShowsItsAmountAndIsWrittenIntoTheCurrentRowOnly) {
  StockRig rig;
  const IngredientStock flour = ingredient(qs("f"), {unit("kg", 2.5), unit("g", 2500)});
  const IngredientStock salt = ingredient(qs("s"), {unit("kg", 1), unit("g", 1000)});
  rig.load({salt, flour}, {flour}, {printRow(qs("f"), "kg", "2.5", "kg", "2.5")});
  StockPanel* current = rig.panel(true);
  EXPECT_EQ(StockRig::cell(current, 0, StockUnitRole), qs("kg"));
  EXPECT_EQ(StockRig::cell(current, 0, StockQuantityRole), qs("2.5"));

  rig.pick(current, 0, 1);
  EXPECT_EQ(StockRig::cell(current, 0, StockUnitRole), qs("g"));
  EXPECT_EQ(StockRig::cell(current, 0, StockQuantityRole), qs("2500"));
  // Only the current half changed, to 2500 g. The start half keeps 2.5 kg, because both panels
  // share this one row.
  EXPECT_EQ(rig.source->rows[0], printRow(qs("f"), "kg", "2.5", "g", "2500"));
  EXPECT_EQ(rig.source->replaced, 1);
  // Flour is row 1 here, since salt comes first in the start list.
  EXPECT_EQ(StockRig::cell(rig.panel(false), 1, StockQuantityRole), qs("2.5"))
      << "the start panel's row keeps its own side";

  // Choosing the unit that is already selected must not cause another write.
  rig.pick(current, 0, 1);
  EXPECT_EQ(rig.source->replaced, 1) << "the same unit again changes nothing";

  // Only in the start list: no row to write, the shown quantity alone changes.
  rig.pick(rig.panel(false), 0, 1);
  EXPECT_EQ(StockRig::cell(rig.panel(false), 0, StockQuantityRole), qs("1000"));
  EXPECT_EQ(rig.source->replaced, 1);
  EXPECT_EQ(rig.source->rows[0], printRow(qs("f"), "kg", "2.5", "g", "2500"));
}

// Row 10 is the interesting one: it exists in the model only while the panel is expanded, so its
// choice has to be kept somewhere other than in the visible rows.
TEST(StockViewTest, AChosenUnitSurvivesLessAndMoreAndAReloadDropsIt) {
  StockRig rig;
  Rows rows;
  // The current amount is formatted from the first detail, so row 10 starts as "10.5" kg. The
  // start amount is a plain "0", as this test never looks at it.
  for (const IngredientStock& i : generated(11))
    rows.push_back(printRow(*i.ingredientId, "kg", "0", "kg",
                            qPrintable(Ex::toQuantityFormat(i.stockDetail->at(0).amount.value()))));
  rig.load({}, generated(11), rows);
  StockPanel* current = rig.panel(true);
  rig.click(current->showMore());
  rig.pick(current, 10, 1);
  EXPECT_EQ(StockRig::cell(current, 10, StockUnitRole), qs("g"));
  // Less removes row 10 from the model and More brings it back, still in grams with 10500.
  rig.click(current->showMore());
  rig.click(current->showMore());
  EXPECT_EQ(StockRig::cell(current, 10, StockUnitRole), qs("g"));
  EXPECT_EQ(StockRig::cell(current, 10, StockQuantityRole), qs("10500"));

  // Another state of the same stock keeps the rows as they are.
  rig.publish();
  EXPECT_TRUE(current->expanded());
  EXPECT_EQ(StockRig::cell(current, 10, StockUnitRole), qs("g"));

  // The load takes rows by value, so the pick changed only the source's copy and this list still
  // says kg. After the reload the panel is collapsed again and the choice is gone.
  rig.load({}, generated(11), rows);
  EXPECT_FALSE(current->expanded());
  rig.click(current->showMore());
  EXPECT_EQ(StockRig::cell(current, 10, StockUnitRole), qs("kg"));
  EXPECT_EQ(StockRig::cell(current, 10, StockQuantityRole), qs("10.5"));
}

// Tests how setRows() reports changes, without a view. A change within the same rows must arrive
// as dataChanged, since a reset would cost a list its current row and selection.
TEST(StockViewTest, TheRowsModelHoldsUnderTheModelTester) {
  QObject owner;
  StockItemModel* model = makeStockItemModel(&owner);
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  FakeStockSource source;
  auto rowsOf = [&](int count) {
    auto rows = std::make_shared<std::vector<StockRow>>();
    for (const IngredientStock& i : generated(count))
      rows->push_back(stockRowOf(std::make_shared<const IngredientStock>(i), true, {}));
    return rows;
  };
  model->setRows(rowsOf(12));
  // A copy of the rows, so the model still holds the old ones to compare with when setRows() is
  // called.
  auto changed = std::make_shared<std::vector<StockRow>>(*model->rows());
  // Switches row 3 to its second detail. The source has no stock print rows, so there is nothing
  // to write back, yet the call still reports a change.
  ASSERT_TRUE(chooseStockUnit((*changed)[3], 1, true, source));
  // The spies are created after the first setRows(), so they count only the signals of the unit
  // change.
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
  model->setRows(changed);
  EXPECT_EQ(resets.size(), 0);
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes[0][0].toModelIndex().row(), 3);
  EXPECT_EQ(model->index(3).data(StockQuantityRole).toString(), qs("3500"));
  // Shrinking from twelve rows to three and then to a null list runs under the model tester too;
  // null counts as no rows.
  model->setRows(rowsOf(3));
  model->setRows(nullptr);
  EXPECT_EQ(model->rowCount(), 0);
}

// Only the current list has eleven rows, so only its panel has a "More" button in the tab chain.
TEST(StockViewTest, KeyboardWalksRowsAndPicksAUnitFromTheMenu) {
  StockRig rig;
  rig.load(generated(2), generated(11), {});
  StockItemList* start = rig.panel(false)->list();
  StockItemList* current = rig.panel(true)->list();
  const QStringList walk = payment_test::WidgetRig::tabWalk(start, 2);
  // Both lists have the same object name, so the names alone do not tell the panels apart; the
  // focus check that follows pins the last stop to the current panel.
  EXPECT_EQ(walk, (QStringList{qs("stockRows"), qs("stockRows"), qs("showMore")}));
  EXPECT_EQ(QApplication::focusWidget(), rig.panel(true)->showMore());

  // Focusing the list makes row 0 current, so that Down has a place to start from.
  current->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(current->currentIndex().row(), 0);
  QTest::keyClick(current, Qt::Key_Down);
  EXPECT_EQ(current->currentIndex().row(), 1);
  QTest::keyClick(current, Qt::Key_Return);
  QMenu* menu = current->unitMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
  EXPECT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->activeAction(), menu->actions()[0]) << "on the picked unit";
  // Moves from kg to g and accepts it. Row 1 holds 1.5 kg, so its quantity becomes 1500.
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  rig.settle();
  EXPECT_EQ(StockRig::cell(rig.panel(true), 1, StockUnitRole), qs("g"));
  EXPECT_EQ(StockRig::cell(rig.panel(true), 1, StockQuantityRole), qs("1500"));

  // Space opens it too; Escape closes it with nothing picked.
  QTest::keyClick(current, Qt::Key_Space);
  // Fetched again, because the list gives up its menu once it closes; the wait after Escape relies
  // on the same thing.
  menu = current->unitMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !current->unitMenu(); }, 2000));
  EXPECT_EQ(StockRig::cell(rig.panel(true), 1, StockUnitRole), qs("g"));
}

// Contrast is checked in two ways: the page scan for the texts of widgets, and colour pairs for
// what the delegate paints, with 4.5 for text and 3 for the focus frame.
TEST(StockViewTest, TextsReadAndPictures) {
  StockRig rig;
  rig.load(generated(4), generated(12), {});
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  // What the delegate paints: names, units and quantities on the row and measure faces.
  EXPECT_GE(cart_view_test::contrastRatio(color(AppColors::text), color(AppColors::fieldFill)),
            4.5);
  EXPECT_GE(cart_view_test::contrastRatio(color(AppColors::text), color(AppColors::surface)), 4.5);
  EXPECT_GE(cart_view_test::contrastRatio(color(AppColors::focusFrame), color(AppColors::surface)),
            3.0);
  rig.screenshot(qs("stock_view_collapsed.png"));
  rig.root->resize(960, 640);
  rig.screenshot(qs("stock_view_collapsed_960x640.png"));
  // Back to the larger size first, so the expansion starts from the same layout as the first
  // picture.
  rig.root->resize(1280, 800);
  rig.click(rig.panel(true)->showMore());
  rig.settle();
  // The maximum is final only after settle() has finished the growth; scrolling there brings the
  // end of the expanded list into the picture.
  rig.view->scrollArea()->verticalScrollBar()->setValue(
      rig.view->scrollArea()->verticalScrollBar()->maximum());
  rig.screenshot(qs("stock_view_expanded.png"));
  rig.root->resize(960, 640);
  rig.screenshot(qs("stock_view_expanded_960x640.png"));
}

}  // namespace shift_stock_view_test
}  // namespace zelmora
