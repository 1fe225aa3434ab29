// The inventory's search and filter inputs and the option picker with its sheet: what each
// shows for the owner's value, the sheet's search on virtual time, picks, keyboard, contrast and
// pictures.
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "app/basekit/text_controller.h"
#include "app/presentation/features/inventory/common/sheets/inventory_modal.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "tests/app/presentation/features/inventory/inventory_picker_rig.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace inventory_pickers_test {

using PickerRig = inventory_test::PickerRig<SelectOptionBottomContent>;

// The order matters: the tests address rows by index, with "kg" in row 0 and "g" in row 1. "Gram"
// is also contained in "Kilogram", which lets one query match two rows, and the accented labels
// serve the accent cases.
const std::vector<SelectOption> kUnits = {
    {.label = u"Kilogram"_s, .value = u"kg"_s},
    {.label = u"Gram"_s, .value = u"g"_s},
    {.label = u"Cà phê hạt"_s, .value = u"bean"_s},
    {.label = u"Hộp giấy"_s, .value = u"box"_s},
};

TEST(InventoryPickersTest, OptionMatchIsLowerCaseContainsUntrimmedAndAccentSensitive) {
  struct Case {
    const char* query;
    QStringList labels;
  };
  // Both sides are compared in lower case, so "GRAM" finds "Kilogram" and "Gram". The empty query
  // matches every option, and the query is not trimmed.
  const std::vector<Case> cases = {
      {"", {u"Kilogram"_s, u"Gram"_s, u"Cà phê hạt"_s, u"Hộp giấy"_s}},
      {"GRAM", {u"Kilogram"_s, u"Gram"_s}},
      {" hạt", {u"Cà phê hạt"_s}},  // a leading space counts
      {" gram", {}},                // no label has a space before "gram"
      {"ca phe", {}},               // accents compared as typed
      {"HỘP", {u"Hộp giấy"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    QStringList found;
    // Matches are gathered in the order of the options, so the expected labels must be listed in
    // that order as well.
    for (const SelectOption& option : kUnits)
      if (selectOptionMatches(option, QString::fromUtf8(c.query))) found << option.label;
    EXPECT_EQ(found, c.labels);
  }
  EXPECT_EQ(selectedOptionLabel(kUnits, u"g"_s), u"Gram"_s);
  // An invalid QVariant stands for no value. Like a value that is not among the options, or an
  // empty list, it gives no label rather than an empty one.
  EXPECT_EQ(selectedOptionLabel(kUnits, QVariant()), std::nullopt);
  EXPECT_EQ(selectedOptionLabel(kUnits, u"lb"_s), std::nullopt);
  EXPECT_EQ(selectedOptionLabel({}, u"g"_s), std::nullopt);
  // The first of two equal values.
  EXPECT_EQ(selectedOptionLabel({{.label = u"A"_s, .value = 1}, {.label = u"B"_s, .value = 1}}, 1),
            u"A"_s);
}

TEST(InventoryPickersTest, TheFieldShowsTheOwnersValueAndItsCloseIconClearsWithoutOpening) {
  struct Case {
    const char* name;
    QVariant value;
    bool clearable;
    QString text;
    bool hint;
    bool closeIcon;
  };
  // The hint depends on whether a label is found, the close icon on whether there is a value and
  // clearing is allowed. So "lb", which matches nothing, shows the hint and still has the icon,
  // since there is a value to clear.
  const std::vector<Case> cases = {
      {"no value", QVariant(), true, u"Select unit"_s, true, false},
      {"a value", u"g"_s, false, u"Gram"_s, false, false},
      {"a clearable value", u"g"_s, true, u"Gram"_s, false, true},
      {"a value matching nothing", u"lb"_s, true, u"Select unit"_s, true, true},
      {"a value matching nothing, not clearable", u"lb"_s, false, u"Select unit"_s, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickerRig rig;
    auto* field = rig.mount(new SelectBottomSheetWidget(
        {.hintText = u"Select unit"_s,
         .options = kUnits,
         .value = c.value,
         .clearable = c.clearable,
         .onChanged = [&](const QVariant& v) { rig.changes.push_back(v); }}));
    EXPECT_EQ(field->text()->text(), c.text);
    EXPECT_EQ(field->showsHint(), c.hint);
    // The colour tells the hint from a real value, so it has to follow the same condition as
    // showsHint().
    EXPECT_EQ(field->text()->palette().color(QPalette::WindowText),
              color(c.hint ? AppColors::secondaryText : AppColors::text));
    // The close icon takes the place of the arrow, so exactly one of the two exists in each case.
    EXPECT_EQ(field->clearButton() != nullptr, c.closeIcon);
    EXPECT_EQ(field->arrow() != nullptr, !c.closeIcon);
    if (c.closeIcon) {
      rig.click(field->clearButton());
      ASSERT_EQ(rig.changes.size(), 1u);
      // Clearing is reported as an invalid QVariant, the same form in which the owner passes no
      // value.
      EXPECT_FALSE(rig.changes[0].isValid());
      // A sheet opened by mistake needs a moment to appear, so the check for its absence would
      // prove little without this wait.
      QTest::qWait(50);
      EXPECT_EQ(rig.sheet(), nullptr);
    }
  }
}

TEST(InventoryPickersTest, TheFormsWarehouseFieldReportsThePickedIdAndNoneOnceCleared) {
  PickerRig rig;
  std::vector<std::optional<QString>> chosen;
  SelectBottomSheetOptions options =
      warehouseFieldOptions({{.label = u"Kho A"_s, .value = u"w1"_s}}, u"w1"_s,
                            [&](std::optional<QString> id) { chosen.push_back(std::move(id)); });
  // The handler is copied before the options are moved into the widget, because a moved-from
  // function must not be relied on afterwards.
  const auto report = options.onChanged;
  auto* field = rig.mount(new SelectBottomSheetWidget(std::move(options)));
  EXPECT_EQ(field->text()->text(), u"Kho A"_s);
  ASSERT_NE(field->clearButton(), nullptr);
  // The field reports an invalid QVariant here, and the handler built by warehouseFieldOptions has
  // to turn it into an empty id instead of an empty string.
  rig.click(field->clearButton());
  // Calling the handler directly stands in for a pick in the sheet, so only the conversion from
  // QVariant to id is tested.
  report(QVariant(u"w1"_s));
  EXPECT_EQ(chosen, (std::vector<std::optional<QString>>{std::nullopt, u"w1"_s}));
}

TEST(InventoryPickersTest, ThePickedOptionClosesTheSheetThenReportsTheChosenOneToo) {
  PickerRig rig;
  auto* field = rig.mount(new SelectBottomSheetWidget(
      {.hintText = u"Select unit"_s,
       .options = kUnits,
       .value = u"g"_s,
       .onChanged = [&](const QVariant& v) { rig.changes.push_back(v); }}));
  rig.click(field->field());
  auto* sheet = rig.waitForSheet();
  ASSERT_NE(sheet, nullptr);
  // waitForSheet gives the content, whereas the title row and the height belong to the frame
  // around it, which is the widget of the top route.
  auto* frame = qobject_cast<BaseBottomSheet*>(rig.root->top()->widget());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->titleRow()->findChild<QLabel*>() != nullptr);
  EXPECT_EQ(frame->titleRow()->findChild<QLabel*>()->text(), u"Select unit"_s);
  // One extra pixel is allowed for rounding of the scaled height.
  EXPECT_LE(frame->box()->height(), Scale::sh(InventoryModal::kPickerHeightShare) + 1);
  // The tester watches the model from here on and aborts the run if the model breaks the rules of
  // Qt's item models.
  QAbstractItemModelTester tester(sheet->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(sheet->search(), nullptr);  // search off by default
  // The owner's value "g" is in row 1, so that row alone should be marked of the two checked here.
  EXPECT_EQ(sheet->model()->index(1).data(SelectOptionSelectedRole).toBool(), true);
  EXPECT_EQ(sheet->model()->index(0).data(SelectOptionSelectedRole).toBool(), false);
  // The chosen row is current and the list has the focus: Return picks it again.
  EXPECT_EQ(QApplication::focusWidget(), sheet->list());
  QTest::keyClick(sheet->list(), Qt::Key_Return);
  ASSERT_EQ(rig.changes.size(), 1u);
  // The value equals the one the owner already has and is reported all the same, so an owner must
  // accept a repeated value.
  EXPECT_EQ(rig.changes[0], QVariant(u"g"_s));
  rig.flush();
  EXPECT_EQ(rig.sheet(), nullptr);

  // A tap on another row; then the keyboard opens the field and Escape closes without a choice.
  rig.click(field->field());
  sheet = rig.waitForSheet();
  ASSERT_NE(sheet, nullptr);
  // visualRect is in viewport coordinates, so the click below goes to the viewport and not to the
  // list itself.
  const QRect first = sheet->list()->visualRect(sheet->model()->index(0));
  QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, first.center());
  ASSERT_EQ(rig.changes.size(), 2u);
  EXPECT_EQ(rig.changes[1], QVariant(u"kg"_s));
  rig.flush();
  field->field()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(field->field(), Qt::Key_Space);
  sheet = rig.waitForSheet();
  ASSERT_NE(sheet, nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  rig.flush();
  EXPECT_EQ(rig.sheet(), nullptr);
  // The two reports come from Return and from the tap; closing by Escape adds none.
  EXPECT_EQ(rig.changes.size(), 2u);
}

TEST(InventoryPickersTest, TheSheetSearchWaits500MsAfterTheLastEditAndKeepsTheKeyboardWalk) {
  PickerRig rig;
  auto* field = rig.mount(new SelectBottomSheetWidget(
      {.hintText = u"Select unit"_s,
       .options = kUnits,
       .showSearch = true,
       .searchHint = u"Search unit"_s,
       .onChanged = [&](const QVariant& v) { rig.changes.push_back(v); }}));
  rig.click(field->field());
  auto* sheet = rig.waitForSheet();
  ASSERT_NE(sheet, nullptr);
  QAbstractItemModelTester tester(sheet->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  QLineEdit* input = sheet->search()->field()->input();
  // With search switched on the input has the focus at opening, unlike the sheet without search,
  // where the list has it.
  EXPECT_EQ(QApplication::focusWidget(), input);
  EXPECT_EQ(input->placeholderText(), u"Search unit"_s);
  EXPECT_EQ(sheet->search()->field()->clearButton(), nullptr);
  EXPECT_EQ(rig.shownLabels().size(), 4);
  QTest::keyClicks(input, u"gr"_s);
  // 400 ms is short of the 500 ms wait, so the first edit has not been applied when the next one
  // arrives.
  rig.timers->advance(std::chrono::milliseconds(400));
  QTest::keyClicks(input, u"AM"_s);
  // By now 400 + 499 = 899 ms have passed since the first edits but only 499 since the last. A
  // wait that did not restart would already have filtered the list.
  rig.timers->advance(std::chrono::milliseconds(499));
  EXPECT_EQ(rig.shownLabels().size(), 4);  // the wait started again at the last edit
  rig.timers->advance(std::chrono::milliseconds(1));
  // The typed text is "grAM", so this also shows that the sheet matches without regard to case.
  EXPECT_EQ(rig.shownLabels(), (QStringList{u"Kilogram"_s, u"Gram"_s}));
  // Down walks into the list, Down again to the second row, Return picks it.
  QTest::keyClick(input, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), sheet->list());
  // The first row is current after entering the list, so one step down reaches "Gram" and Return
  // reports "g".
  QTest::keyClick(sheet->list(), Qt::Key_Down);
  QTest::keyClick(sheet->list(), Qt::Key_Return);
  ASSERT_EQ(rig.changes.size(), 1u);
  EXPECT_EQ(rig.changes[0], QVariant(u"g"_s));
  rig.flush();
}

TEST(InventoryPickersTest, SearchInputsReportEveryEditAndTheFilterClearsOnlyRealText) {
  PickerRig rig;
  TextController box;
  TextController filter;
  QStringList edits;
  // The widget works on a controller owned by the caller, as does the filter below, which is why
  // the test can set and read the text from outside.
  auto* search = rig.mount(new SearchInputWidget(u"Search by name"_s, &box,
                                                 [&](const QString& text) { edits << text; }));
  auto* labelled = rig.mount(new SearchFilterWidget(u"Code"_s, u"Search code"_s, &filter));
  rig.settle();
  EXPECT_EQ(search->field()->height(), 40);
  EXPECT_EQ(search->field()->clearButton(), nullptr);
  EXPECT_FALSE(search->field()->hasFocus());
  // The keys arrive one by one and each gives a report at once, with no delay like that of the
  // sheet's search.
  QTest::keyClicks(search->field()->input(), u"abc"_s);
  EXPECT_EQ(edits, (QStringList{u"a"_s, u"ab"_s, u"abc"_s}));

  EXPECT_EQ(labelled->field()->height(), 48);
  EXPECT_EQ(labelled->field()->width(), 150);
  EXPECT_EQ(labelled->caption()->palette().color(QPalette::WindowText),
            color(kInventoryCaptionOrange));
  struct Case {
    QString text;
    bool clear;
  };
  // Text made only of spaces or tabs counts as empty for the clear button, while " a " does not.
  // The text itself is left as set.
  for (const Case& c :
       {Case{u""_s, false}, Case{u"   "_s, false}, Case{u" a "_s, true}, Case{u"\t"_s, false}}) {
    SCOPED_TRACE(c.text.toStdString());
    filter.setText(c.text);
    // The button always exists in this field and is merely hidden, so visibility is checked here
    // and not a null pointer as in the option picker.
    EXPECT_EQ(labelled->field()->clearButton()->isVisible(), c.clear);
  }
  filter.setText(u"x"_s);
  rig.click(labelled->field()->clearButton());
  // Clearing has to reach the owner's controller, not just the visible input.
  EXPECT_EQ(filter.text(), QString());
  labelled->field()->input()->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(labelled->field()->currentBorder().color, color(AppColors::primary));
  search->field()->input()->setFocus(Qt::TabFocusReason);
  // Moving the focus to the other input must take the highlight away again, so the border is read
  // a second time.
  EXPECT_EQ(labelled->field()->currentBorder().color, color(AppColors::outline));
}

TEST(InventoryPickersTest, TheDropdownFilterShowsTheOwnersValueAndReportsAChoiceWithoutKeepingIt) {
  PickerRig rig;
  std::vector<std::optional<int>> chosen;
  using Dropdown = DropdownFilterWidget<int>;
  // The first item has an empty value of its own, so "All" is a real choice that is reported as
  // std::nullopt.
  const std::vector<Dropdown::Item> items = {
      {std::nullopt, u"All"_s}, {1, u"Requested"_s}, {2, u"Approved"_s}};
  auto* none = rig.mount(new Dropdown(
      u"Status"_s, u"Select status"_s, std::nullopt, items,
      [&](std::optional<int> v) { chosen.push_back(v); }, 200));
  auto* two = rig.mount(new Dropdown(u"Status"_s, u"Select status"_s, 2, items,
                                     [&](std::optional<int> v) { chosen.push_back(v); }));
  // An empty owner's value shows the hint, although the item "All" has the same empty value.
  EXPECT_TRUE(none->showsHint());
  EXPECT_EQ(none->shownText(), u"Select status"_s);
  EXPECT_EQ(none->box()->width(), 200);
  EXPECT_EQ(none->box()->height(), 48);
  EXPECT_EQ(two->shownText(), u"Approved"_s);
  // By keyboard: the box is a Tab stop; a choice is reported and the box shows the owner's
  // value again.
  none->box()->setFocus(Qt::TabFocusReason);
  // The signal is sent directly instead of opening the list. Its argument is the index in items,
  // so 1 means "Requested" here and 0 means "All" for the second box.
  emit none->box()->activated(1);
  emit two->box()->activated(0);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0], 1);
  EXPECT_EQ(chosen[1], std::nullopt);
  // The owner has not passed a new value, so both boxes must fall back to what they showed before.
  // A box that kept the choice would drift away from the owner's state.
  EXPECT_TRUE(none->showsHint());
  EXPECT_EQ(two->shownText(), u"Approved"_s);
}

TEST(InventoryPickersTest, KeyboardContrastAndPictures) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    PickerRig rig;
    rig.root->resize(size);
    TextController filter;
    TextController box;
    auto* search = rig.mount(new SearchInputWidget(u"Search by name"_s, &box));
    // The object names are what the Tab walk reports, so the inputs need them for the expected
    // list below.
    search->setObjectName(u"searchBox"_s);
    auto* labelled = rig.mount(new SearchFilterWidget(u"Code"_s, u"Search code"_s, &filter));
    labelled->setObjectName(u"codeFilter"_s);
    // A clearable field with a value has a close icon, which adds a Tab stop of its own after the
    // field.
    auto* field = rig.mount(new SelectBottomSheetWidget({.hintText = u"Select unit"_s,
                                                         .options = kUnits,
                                                         .value = u"bean"_s,
                                                         .showSearch = true,
                                                         .clearable = true,
                                                         .onChanged = [](const QVariant&) {}}));
    rig.settle();
    // Three steps from the first input give four names, the starting widget included.
    const QStringList walk = payment_test::WidgetRig::tabWalk(search->field()->input(), 3);
    EXPECT_EQ(walk,
              (QStringList{u"searchBox"_s, u"codeFilter"_s, u"selectField"_s, u"selectClear"_s}));
    // The page is measured before the click, while no sheet lies over it.
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.click(field->field());
    ASSERT_NE(rig.waitForSheet(), nullptr);
    // Only the sheet's box is measured, and the cast holds as long as the sheet is the top route.
    EXPECT_EQ(
        payment_test::lowContrastTexts(static_cast<ModalFrame*>(rig.root->top()->widget())->box()),
        QStringList());
    // The size is part of the name, so the second turn does not overwrite the picture of the
    // first.
    rig.screenshot(u"inventory_option_sheet_%1x%2.png"_s.arg(size.width()).arg(size.height()));
  }
}

}  // namespace inventory_pickers_test
}  // namespace zelmora
