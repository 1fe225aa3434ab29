// The editor of one counted line: typing with its pause, the field's edit rules, unit changes
// with and without ratios, the difference line, and no typed value lost on leaving the field.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_widget.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora_test;
using namespace std::chrono_literals;

namespace zelmora {
namespace ingredient_modifier_test {

// Drives one line editor with key events and checks what it reports and shows. The helpers build
// the starting line, and the rig mounts the editor in a route, recording the reported lines and
// counting the removals. The tests then compare that record with the editor's own data and its
// child widgets. One manual scheduler serves both the editor and the toasts, so a typed value
// stays pending until a test advances the time, moves the focus or flushes.
IngredientRecipeMeasureDetailModel measure(const QString& code, std::optional<double> ratio) {
  return {.measureUnitCode = code,
          .ratio = ratio,
          .measureUnit = UnitModel{.name = u"Unit "_s + code, .code = code}};
}

// The line starts at 2 kg in stock whatever measures are passed, so a list without "kg" gives a
// current unit that has no measure of its own. Without `actual` the line is uncounted, which
// differs from a count of 0.
IngredientItemModifierDataProps lineOf(std::vector<IngredientRecipeMeasureDetailModel> measures,
                                       std::optional<double> actual = std::nullopt) {
  return {.inStockQty = 2,
          .actualQty = actual,
          .measureUnitCode = u"kg"_s,
          .recipeMeasures = std::move(measures),
          .name = u"Cà Phê Hạt"_s,
          .ingredientId = u"m1"_s,
          .sku = u"CF-01"_s};
}

// Members are built in the order written, so the throttle clock and the design scale are in place
// before the Navigator and the editor exist. The callbacks keep this rig's address, so it must
// stay where it was built.
struct EditorRig {
  ScopedThrottleClock throttle;
  ScopedDesignScale scale;
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  Navigator* root = new Navigator;
  QVBoxLayout* column = nullptr;
  IngredientItemModifierWidget* editor = nullptr;
  QLineEdit* other = nullptr;
  // A copy of each reported line in order; its size tells how many reports were made.
  std::vector<IngredientItemModifierDataProps> changes;
  int removed = 0;

  explicit EditorRig(IngredientItemModifierDataProps line) {
    ToastHost::setScheduler(timers);
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    // The builder sets `column`, which is read right after this call, so the route has to be built
    // by the time open() returns.
    root->open(std::make_unique<Route>(RouteSettings{u"editor"_s}, [this] {
      auto* page = new QWidget;
      column = new QVBoxLayout(page);
      return page;
    }));
    editor = mountOnActiveWindow(
        column, root,
        new IngredientItemModifierWidget(
            {.line = std::move(line),
             .onRemove = [this] { ++removed; },
             .onChanged =
                 [this](const IngredientItemModifierDataProps& l) { changes.push_back(l); },
             .key = u"m1-0"_s,
             .timers = timers}));
    // A second field gives the focus somewhere to go, which is how a test leaves the quantity
    // field.
    other = new QLineEdit;
    other->setObjectName(u"elsewhere"_s);
    column->addWidget(other);
    other->show();
  }
  ~EditorRig() {
    delete root;
    // The scheduler is set for the whole ToastHost class, so it is taken back here and does not
    // carry over into the next rig.
    ToastHost::setScheduler(nullptr);
  }
  QLineEdit* input() const { return editor->actualField()->input(); }
  // Everything is selected first, so one Backspace empties a text of any length.
  void erase() {
    input()->setFocus();
    input()->selectAll();
    QTest::keyClick(input(), Qt::Key_Backspace);
  }
  // Nothing is selected here, so the keys are added to the text already in the field.
  void type(const QString& keys) {
    input()->setFocus();
    QTest::keyClicks(input(), keys);
  }
  // Reads the first toast only and gives an empty string when there is none, so a case can expect
  // "no toast" with the same comparison.
  QString toast() const {
    auto toasts = ToastHost::of(editor)->toasts();
    return toasts.empty() ? QString() : toasts.front()->messageLabel()->fullText();
  }
};

TEST(IngredientItemModifierTest, TypingIsReportedOncePerPauseAndTheFieldTakesOnlyQuantities) {
  EditorRig rig(lineOf({measure(u"kg"_s, 1)}));
  rig.type(u"12"_s);
  rig.timers->advance(200ms);
  rig.type(u".5"_s);
  // The second typing restarts the pause: 200 + 299 ms after "12" there is still no report, and 1
  // ms more completes 300 ms since ".5".
  rig.timers->advance(299ms);
  EXPECT_TRUE(rig.changes.empty());
  rig.timers->advance(1ms);
  ASSERT_EQ(rig.changes.size(), 1u);
  EXPECT_EQ(rig.changes[0].actualQty, 12.5);
  EXPECT_EQ(rig.changes[0].ingredientId, u"m1"_s);

  struct Case {
    const char* keys;
    const char* shown;
  };
  // A third decimal is dropped, a leading point gets its zero, and letters and blanks are ignored.
  // In "1.2.3" the second point is dropped and the 3 becomes the second decimal.
  for (const Case& c :
       {Case{"1.234", "1.23"}, Case{".", "0."}, Case{"4a b", "4"}, Case{"1.2.3", "1.23"}}) {
    SCOPED_TRACE(c.keys);
    rig.erase();
    rig.type(QString::fromLatin1(c.keys));
    EXPECT_EQ(rig.input()->text(), QString::fromLatin1(c.shown));
  }
  // A text that is not a number keeps the last quantity; a blank field fails its check.
  rig.timers->advance(300ms);
  // The pause that just ran out reported the last case's 1.23. Emptying the record leaves only
  // what the blank field causes, and 1.23 is the quantity that has to remain.
  rig.changes.clear();
  rig.erase();
  rig.timers->advance(300ms);
  EXPECT_TRUE(rig.changes.empty());
  EXPECT_EQ(rig.editor->data().actualQty, 1.23);
  EXPECT_FALSE(rig.editor->validate());
  EXPECT_EQ(rig.editor->actualField()->errorText(), u"Please enter value"_s);
}

TEST(IngredientItemModifierTest, APendingValueIsAppliedOnLeavingTheFieldAndByFlush) {
  EditorRig rig(lineOf({measure(u"kg"_s, 1)}));
  rig.type(u"5"_s);
  rig.other->setFocus();
  ASSERT_EQ(rig.changes.size(), 1u) << "applied on focus-out";
  EXPECT_EQ(rig.changes[0].actualQty, 5);
  // The pause that began with the key would end here; a second report would mean it was still
  // pending after the focus left.
  rig.timers->advance(300ms);
  EXPECT_EQ(rig.changes.size(), 1u) << "and not again";
  // Typed behind the 5 that is still in the field, hence 57 below.
  rig.type(u"7"_s);
  rig.editor->flush();
  ASSERT_EQ(rig.changes.size(), 2u);
  EXPECT_EQ(rig.changes[1].actualQty, 57);
  rig.editor->flush();
  EXPECT_EQ(rig.changes.size(), 2u);
}

TEST(IngredientItemModifierTest, UnitChangesConvertTheStockAndARatioMissingIsRefused) {
  struct Case {
    const char* what;
    std::vector<IngredientRecipeMeasureDetailModel> measures;
    QString chosen;
    bool accepted;
    // The stock after the change, which is the starting 2 where the change is refused.
    double inStock;
    QString unit;
    QString toast;
  };
  // The stock is multiplied by the new ratio and divided by the old: 2 * 1000 / 1 = 2000. A single
  // measure is taken without converting, so its ratio 12 leaves the 2 alone. With several measures
  // a missing ratio and a ratio of 0 are both refused, and the toast names the unit at fault.
  const std::vector<Case> cases = {
      {"kg (1) to g (1000)",
       {measure(u"kg"_s, 1), measure(u"g"_s, 1000)},
       u"g"_s,
       true,
       2000,
       u"g"_s,
       QString()},
      {"the unit already selected",
       {measure(u"kg"_s, 1), measure(u"g"_s, 1000)},
       u"kg"_s,
       true,
       2,
       u"kg"_s,
       QString()},
      {"one measure only relabels",
       {measure(u"box"_s, 12)},
       u"box"_s,
       true,
       2,
       u"box"_s,
       QString()},
      {"the chosen unit has no ratio",
       {measure(u"kg"_s, 1), measure(u"bag"_s, std::nullopt)},
       u"bag"_s,
       false,
       2,
       u"kg"_s,
       u"Unit bag cannot be converted: its ratio is missing. Update the ingredient's units first."_s},
      {"the current unit's ratio is 0",
       {measure(u"kg"_s, 0), measure(u"g"_s, 1000)},
       u"g"_s,
       false,
       2,
       u"kg"_s,
       u"Unit kg cannot be converted: its ratio is missing. Update the ingredient's units first."_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorRig rig(lineOf(c.measures, 3));
    EXPECT_EQ(rig.editor->onChangeMeasureUnit(c.chosen), c.accepted);
    EXPECT_DOUBLE_EQ(rig.editor->data().inStockQty, c.inStock);
    EXPECT_EQ(rig.editor->data().measureUnitCode, c.unit);
    EXPECT_EQ(rig.editor->selectedMeasureUnitCode(), c.unit);
    EXPECT_EQ(rig.editor->data().actualQty, 3) << "never converted";
    // An accepted choice is reported once, even when it is the unit already selected; a refused
    // one is not reported.
    EXPECT_EQ(rig.changes.size(), c.accepted ? 1u : 0u);
    EXPECT_EQ(rig.toast(), c.toast);
    // After a refusal the select has to show the old unit again, not the one that was picked.
    EXPECT_EQ(rig.editor->unitSelect()->selectedLabel(), u"Unit "_s + c.unit);
  }
}

TEST(IngredientItemModifierTest, TheDifferenceLineAndTheFieldsStartingText) {
  struct Case {
    std::optional<double> actual;
    bool shown;
    double difference;
    const char* field;
  };
  // The difference is the count less the stock of 2: 0 gives -2 and 1234.5 gives 1232.5. The line
  // is hidden both when the count equals the stock and when there is no count, while a count of 0
  // shows it.
  for (const Case& c : {Case{0, true, -2, "0"}, Case{2, false, 0, "2"},
                        Case{1234.5, true, 1232.5, "1234.5"}, Case{std::nullopt, false, 0, ""}}) {
    SCOPED_TRACE(c.field);
    EditorRig rig(lineOf({measure(u"kg"_s, 1)}, c.actual));
    EXPECT_EQ(rig.editor->differenceLine()->isVisible(), c.shown);
    if (c.shown)
      EXPECT_TRUE(rig.editor->differenceLine()->text().endsWith(formatNumber(c.difference)));
    EXPECT_EQ(rig.input()->text(), QString::fromLatin1(c.field)) << "the full value, editable";
  }
  // Starts uncounted, so the difference line can appear only through the typed 0 once its pause is
  // over.
  EditorRig rig(lineOf({measure(u"kg"_s, 1)}));
  rig.type(u"0"_s);
  rig.timers->advance(300ms);
  EXPECT_TRUE(rig.editor->differenceLine()->isVisible());
  EXPECT_TRUE(rig.editor->differenceLine()->text().endsWith(formatNumber(-2)));
  rig.editor->removeButton()->setFocus();
  QTest::keyClick(rig.editor->removeButton(), Qt::Key_Return);
  EXPECT_EQ(rig.removed, 1);
  EXPECT_EQ(rig.editor->findChild<ThemedLabel*>(u"ingredientSku"_s)->text(), u"CF-01"_s);
  // Tab: the unit select, then the quantity field.
  rig.editor->unitSelect()->field()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), rig.input());
  // 4.5 is the WCAG AA contrast minimum for text of normal size.
  EXPECT_GE(contrastRatio(0xFFC62828, AppColors::fieldFill), 4.5);
  EXPECT_GE(contrastRatio(0xFF1F6E3A, AppColors::fieldFill), 4.5);
  QDir().mkpath(binPath(u"screenshots"_s));
  zelmora_test::writePng(rig.editor->grab(),
                         binPath(u"screenshots/ingredient_item_modifier.png"_s));
}

TEST(IngredientItemModifierTest, EscapeClosesTheUnitSelectWithoutAChange) {
  EditorRig rig(lineOf({measure(u"kg"_s, 1), measure(u"g"_s, 1000)}, 3));
  InkwellWidget* select = rig.editor->unitSelect()->field();
  select->setFocus(Qt::TabFocusReason);
  QTest::keyClick(select, Qt::Key_Space);
  // Looked up anew on each call, because the sheet exists only after the select has opened it.
  const auto sheet = [&] { return rig.root->findChild<SelectOptionBottomContent*>(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() && sheet()->isVisible(); }, 3000));
  // The pointer turns null when the sheet is deleted, so the closing can be awaited without
  // touching a dead widget.
  QPointer<SelectOptionBottomContent> open = sheet();
  ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 3000));
  EXPECT_TRUE(rig.changes.empty());
  EXPECT_EQ(rig.editor->data().measureUnitCode, u"kg"_s);
  EXPECT_EQ(rig.editor->data().inStockQty, 2);
  EXPECT_EQ(rig.editor->unitSelect()->selectedLabel(), u"Unit kg"_s);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == select; }, 2000))
      << "the focus is back on the select";
}

}  // namespace ingredient_modifier_test
}  // namespace zelmora
