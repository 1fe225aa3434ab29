// Many counted lines as one view with one live editor: it moves with Tab and Down, a removal
// above it rebuilds it from the parent's data, the Delete key and the swipe pane remove a line
// through the parent, and the model holds up.
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_list.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora_test;
using namespace std::chrono_literals;

namespace zelmora {
namespace counted_lines_test {

// Drives the counted-lines view against a rig that plays the parent and owns the data. An edit or
// a removal reaches the rig through a callback, which changes its vector and publishes a new
// shared list back to the view, so the view shows a change only after that round trip. A row's
// identity is its ingredient id plus its position. While those keys stay the same the live editor
// and the rows survive a new list, and when they change the rows are reset and the editor is built
// again from the parent's data.
struct ListRig {
  ScopedThrottleClock throttle;
  ScopedDesignScale scale;
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  Navigator* root = new Navigator;
  QVBoxLayout* column = nullptr;
  IngredientItemModifierList* list = nullptr;
  std::vector<IngredientItemModifierDataProps> lines;
  QStringList removed;

  ListRig() {
    for (int i = 0; i < 5; ++i)
      lines.push_back({.inStockQty = 10.0 + i,
                       .measureUnitCode = u"kg"_s,
                       .name = u"Nguyên liệu %1"_s.arg(i),
                       .ingredientId = u"m%1"_s.arg(i),
                       .sku = u"SKU-%1"_s.arg(i)});
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    root->open(std::make_unique<Route>(RouteSettings{u"lines"_s}, [this] {
      auto* page = new QWidget;
      column = new QVBoxLayout(page);
      return page;
    }));
    list = mountOnActiveWindow(
        column, root,
        new IngredientItemModifierList(
            {.onChanged =
                 [this](int at, const IngredientItemModifierDataProps& line) {
                   // The position comes from the list last published, so the rig's vector must
                   // still be in that order when a change is reported.
                   lines[static_cast<std::size_t>(at)] = line;
                   publish();
                 },
             .onRemove =
                 [this](const QString& id) {
                   removed << id;
                   // Removes by id, so two lines with the same ingredient would both go.
                   std::erase_if(lines, [&](const auto& l) { return l.ingredientId == id; });
                   publish();
                 },
             .timers = timers}));
    // The first publish waits until the list pointer is set, since publish goes through it.
    publish();
  }
  ~ListRig() { delete root; }
  void publish() { list->setLines(makeSharedList(lines)); }
  QLineEdit* liveInput() const {
    // Null while no row is being edited. The tests ask for the input again after each move,
    // because the editor belongs to one row at a time.
    return list->liveEditor() ? list->liveEditor()->actualField()->input() : nullptr;
  }
};

TEST(IngredientItemModifierListTest, OneLiveEditorMovesWithTabAndDownAndKeepsItsCopy) {
  ListRig rig;
  QAbstractItemModelTester tester(rig.list->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  QTest::mouseClick(rig.list->view()->viewport(), Qt::LeftButton, {},
                    rig.list->view()->visualRect(rig.list->model()->index(1)).center());
  ASSERT_EQ(rig.list->liveRow(), 1);
  ASSERT_EQ(QApplication::focusWidget(), rig.liveInput());
  // The typed 7 is not checked until Tab has left the row, since leaving is what hands it to the
  // parent.
  QTest::keyClicks(rig.liveInput(), u"7"_s);
  QTest::keyClick(rig.liveInput(), Qt::Key_Tab);
  EXPECT_EQ(rig.list->liveRow(), 2);
  EXPECT_EQ(QApplication::focusWidget(), rig.liveInput());
  EXPECT_EQ(rig.lines[1].actualQty, 7) << "the line left took its typed value";
  QTest::keyClick(rig.liveInput(), Qt::Key_Down);
  EXPECT_EQ(rig.list->liveRow(), 3);
  QTest::keyClicks(rig.liveInput(), u"4"_s);
  // Hands the typed value to the parent without leaving the row, so row 3 stays live for the
  // identity check below.
  rig.list->flush();
  EXPECT_EQ(rig.lines[3].actualQty, 4);
  // The same keys after a change: the editor is the same object with its working copy.
  IngredientItemModifierWidget* live = rig.list->liveEditor();
  rig.publish();
  EXPECT_EQ(rig.list->liveEditor(), live);
  // Editors of rows already left may still be waiting for their deferred deletion. Delivering it
  // now makes the count below see only what really remains.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(rig.list->findChildren<IngredientItemModifierWidget*>().size(), 1);
}

TEST(IngredientItemModifierListTest, ARemovalAboveRebuildsTheEditorAndDeleteOrTheSwipeRemoves) {
  ListRig rig;
  rig.list->editRow(3);
  QTest::keyClicks(rig.liveInput(), u"9"_s);
  rig.list->flush();
  // The parent's data change behind the editor, then a line above goes.
  rig.lines[3].inStockQty = 99;
  // Dropping m0 moves the others up: row 3 held m3 and now holds m4. The live row number stays 3,
  // so an editor kept from before would show the wrong ingredient.
  rig.lines.erase(rig.lines.begin());
  rig.publish();
  ASSERT_NE(rig.list->liveEditor(), nullptr);
  EXPECT_EQ(rig.list->liveRow(), 3);
  EXPECT_EQ(rig.list->liveEditor()->data().ingredientId, u"m4"_s) << "made anew at its row";

  // The focus has to leave the editor's text field, or Delete would edit the text instead of
  // removing the line.
  rig.list->view()->setFocus();
  rig.list->view()->setCurrentIndex(rig.list->model()->index(0));
  // Row 0 is m1 by now, because m0 was erased above.
  QTest::keyClick(rig.list->view(), Qt::Key_Delete);
  EXPECT_EQ(rig.removed, QStringList{u"m1"_s});
  rig.list->view()->setFocus();
  rig.list->view()->setCurrentIndex(rig.list->model()->index(0));
  // Shift+F10 opens the swipe pane from the keyboard for the current row, which is m2 after the
  // last removal.
  QTest::keyClick(rig.list->view(), Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(rig.list->pane()->isOpen());
  ASSERT_EQ(rig.list->pane()->buttons().size(), 1u);
  EXPECT_NEAR(rig.list->pane()->width(), rig.list->view()->viewport()->width() * 0.3, 1);
  rig.throttle.clock->advance(300ms);
  QTest::mouseClick(rig.list->pane()->buttons()[0], Qt::LeftButton);
  EXPECT_EQ(rig.removed.size(), 2);
  // Five lines less the erased m0 and the removed m1 and m2 leave m3 and m4.
  EXPECT_EQ(rig.lines.size(), 2u);
  QDir().mkpath(binPath(u"screenshots"_s));
  rig.list->editRow(0);
  zelmora_test::writePng(rig.list->grab(), binPath(u"screenshots/counted_lines_1280x800.png"_s));
}

// A new list of the same lines in the same places signals only the rows that differ, and the
// rows read the new list; other keys reset the rows.
TEST(IngredientItemModifierListTest, ANewListSignalsOnlyTheChangedRowsAndOtherKeysReset) {
  ListRig rig;
  CountedLineModel* model = rig.list->model();
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  using Lines = std::vector<IngredientItemModifierDataProps>;
  struct Case {
    const char* what;
    std::function<void(Lines&)> change;
    std::vector<int> changedRows;
    bool reset;
  };
  // Changes to content keep the keys and name the rows to be signalled. Removing or swapping lines
  // changes the keys, so those cases expect one reset and no row signals.
  const Case cases[] = {
      {"one count", [](Lines& l) { l[2].actualQty = 3; }, {2}, false},
      {"a unit and a name",
       [](Lines& l) {
         l[0].measureUnitCode = u"g"_s;
         l[4].name = u"Muối"_s;
       },
       {0, 4},
       false},
      {"nothing", [](Lines&) {}, {}, false},
      {"a line removed", [](Lines& l) { l.erase(l.begin() + 1); }, {}, true},
      {"two lines swapped", [](Lines& l) { std::swap(l[0], l[1]); }, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case alters a copy, so the rig's own lines remain the common starting point.
    Lines lines = rig.lines;
    c.change(lines);
    std::vector<int> signalled;
    int resets = 0;
    const auto changed = QObject::connect(model, &QAbstractItemModel::dataChanged,
                                          [&](const QModelIndex& from, const QModelIndex& to) {
                                            // A signal may cover several rows, so its range is
                                            // spread out into single rows. The result is the same
                                            // whether neighbours are signalled together or one by
                                            // one.
                                            for (int r = from.row(); r <= to.row(); ++r)
                                              signalled.push_back(r);
                                          });
    const auto reset = QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    rig.list->setLines(makeSharedList(lines));
    // Disconnected before the lines are restored at the end of the loop, which would otherwise be
    // counted too.
    QObject::disconnect(changed);
    QObject::disconnect(reset);
    EXPECT_EQ(signalled, c.changedRows);
    EXPECT_EQ(resets, c.reset ? 1 : 0);
    ASSERT_EQ(model->rowCount(), static_cast<int>(lines.size()));
    for (int r = 0; r < model->rowCount(); ++r) {
      EXPECT_EQ(*model->lineAt(r), lines[static_cast<std::size_t>(r)]) << r;
      // The key of row 2 is "m2" followed by 2, so "m22". With the line at row 1 removed, m2 moves
      // up and its key becomes "m21".
      EXPECT_EQ(model->index(r).data(IdRole).toString(),
                lines[static_cast<std::size_t>(r)].ingredientId + QString::number(r));
    }
    // Puts the unchanged lines back, so the next case is compared with them and not with this
    // one's result.
    rig.publish();
  }
}

}  // namespace counted_lines_test
}  // namespace zelmora
