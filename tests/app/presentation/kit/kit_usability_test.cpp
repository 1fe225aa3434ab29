// The kit as a keyboard and pointer user meets it: fields that fill their frame and take a tap
// anywhere on it, Tab order with the theme's focus frame, Return and Escape, money typed over a
// selection, outside text that stays text, the cancel of a long wait and every script drawn.

#include <gtest/gtest.h>

#include <QtGui/QGlyphRun>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/masked_text_controller.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/text_field_suggestion.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

// A shown, active window holding a column of widgets.
class KitWindow : public testing::Test {
 protected:
  // Test bodies create widgets with plain new and add them to column. The layout gives them window
  // as parent, so they are deleted with it and no test has to delete them.
  KitWindow() {
    installFocusFrame(*qApp);
    window.resize(600, 500);
    column = new QVBoxLayout(&window);
  }
  // Call this after the widgets are in column. The window must be active before a test goes on,
  // because a widget only reports hasFocus() in the active window.
  void showWindow() {
    // The stretch comes last and takes spare height, so fields and buttons keep their own height
    // at the top. A list or navigator added with factor 1 shares the spare height with it.
    column->addStretch(1);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Focus may arrive through a posted event, so this polls for up to one second while events run.
  // On failure it prints the widget's object name.
  static void waitForFocus(QWidget* w) {
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->hasFocus(); }, 1000))
        << w->objectName().toStdString() << " has no focus";
  }

  // Members are destroyed in reverse order, so window and the widgets in it go while the design
  // scale and the throttle clock are still in place.
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  QWidget window;
  QVBoxLayout* column;
};

using FormFieldTest = KitWindow;

// Two fields and a button are enough to see where a tap sends the focus: to the tapped field, away
// from the other one, or nowhere new.
TEST_F(FormFieldTest, TheInputFillsItsFrameAndATapOnFrameOrLabelFocusesIt) {
  auto* first = new SingleTextField({.name = u"first"_s,
                                     .label = u"Brand code"_s,
                                     .placeholder = u"Nhập mã doanh nghiệp của bạn"_s});
  auto* second = new SingleTextField({.name = u"second"_s, .label = u"PIN"_s});
  auto* key = new ButtonContainer(u"OK"_s, [] {});
  key->setObjectName(u"ok"_s);
  column->addWidget(first);
  column->addWidget(second);
  column->addWidget(key);
  showWindow();

  // The editor takes the frame's width (less the frame's padding), not its own small hint.
  const int inner = first->frame()->box()->contentsRect().width();
  // The input may be narrower than the box by 12 pixels on each side and 2 more. In a box 500 wide
  // it must be at least 474 wide.
  EXPECT_GE(first->input()->width(), first->frame()->box()->width() - 2 * 12 - 2) << inner;
  // The placeholder is long on purpose. Measured in the input's own font, it has to fit the input
  // without being cut.
  EXPECT_GE(first->input()->width(),
            first->input()->fontMetrics().horizontalAdvance(first->input()->placeholderText()));

  // The order of the cases matters. The focus goes to the second field, then to the first, and the
  // last case taps the label of the field that already has it, which must not lose it.
  struct Case {
    const char* where;
    QWidget* target;
    QPoint at;
    SingleTextField* focused;
  } cases[] = {
      {"the label", second->frame()->labelText(), QPoint(2, 2), second},
      {"the frame's edge", first->frame()->box(), QPoint(3, 3), first},
      {"the label of the focused field", first->frame()->labelText(), QPoint(2, 2), first},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // The click goes to the label or the box and not to the input, so the focus can only come from
    // the frame passing the tap on.
    QTest::mouseClick(c.target, Qt::LeftButton, {}, c.at);
    waitForFocus(c.focused->input());
    EXPECT_TRUE(c.focused->frame()->isFocused());
  }
  // A button tap leaves the focused field as it is.
  QTest::mouseClick(key, Qt::LeftButton);
  // The last case left the focus on the first field, and a tap on the OK button must not take it.
  EXPECT_TRUE(first->input()->hasFocus());
}

// The place of the error line has to be there before the error is, or a form would jump under the
// user's finger while they type.
TEST_F(FormFieldTest, AnErrorLineKeepsTheFieldsBelowInPlace) {
  auto* field = new SingleTextField(
      {.name = u"code"_s,
       .label = u"Code"_s,
       .validator = [](const std::optional<QString>& v) -> std::optional<QString> {
         // A missing value and an empty one are both refused, with the same message.
         if (!v || v->isEmpty()) return u"Not be empty"_s;
         return std::nullopt;
       }});
  auto* below = new SingleTextField({.name = u"below"_s, .label = u"Below"_s});
  column->addWidget(field);
  column->addWidget(below);
  showWindow();
  // Read after showWindow(), since the layout has not placed the fields before that.
  const int top = below->y();
  // The text first becomes valid and then empty. The second call is thus a real change that the
  // validator refuses, not a repeat of the empty start.
  field->controller().setEditingValue(u"a"_s, 1);
  field->controller().setEditingValue(QString(), 0);
  ASSERT_TRUE(field->frame()->errorLine()->isVisible());
  // Lets a relayout that the error line may have asked for take place. Without it the old position
  // would be compared with itself.
  QApplication::processEvents();
  EXPECT_EQ(below->y(), top);
}

// The field wraps a line edit made by the test. The error line is followed through explicit
// validation, typing and deleting.
TEST_F(FormFieldTest, SuggestionFieldShowsTheKitFrameAndDropsItsErrorOnceValid) {
  auto* phone = new QLineEdit;
  SingleTextFieldSuggestion::Options options;
  options.label = u"Phone"_s;
  options.validator = [](const std::optional<QString>& v) -> std::optional<QString> {
    // Four characters are the shortest valid text. "0901" passes, and one Backspace leaves "090",
    // which fails again.
    if (!v || v->size() < 4) return u"Please enter a valid phone number"_s;
    return std::nullopt;
  };
  auto* field = new SingleTextFieldSuggestion(phone, options);
  column->addWidget(field);
  showWindow();
  EXPECT_TRUE(field->frame()->labelText()->text().contains(u" *"_s)) << "the required mark";
  // validate() hands back the error message, so a value means the empty field was refused. It also
  // shows the error line without a key having been typed.
  EXPECT_TRUE(field->validate().has_value());
  EXPECT_TRUE(field->frame()->errorLine()->isVisible());
  phone->setFocus();
  QTest::keyClicks(phone, u"0901"_s);
  EXPECT_FALSE(field->frame()->errorLine()->isVisible()) << "gone as soon as the text is valid";
  // The error comes back on the edit itself, with no second call of validate().
  QTest::keyClick(phone, Qt::Key_Backspace);
  EXPECT_TRUE(field->frame()->errorLine()->isVisible());
}

// Follows a PIN from hidden typing through the eye to wipe(), which must leave nothing behind in
// the input, the controller or the undo history.
TEST_F(FormFieldTest, HiddenTextHasItsEyeAndIsWipedWhenTheFieldGoes) {
  auto* pin = new SingleTextField(
      {.name = u"pin"_s, .label = u"PIN"_s, .obscureText = true, .showObscureToggle = true});
  column->addWidget(pin);
  showWindow();
  ASSERT_NE(pin->obscureToggle(), nullptr);
  EXPECT_GE(pin->obscureToggle()->height(), Theme::kMinTouchTarget);
  pin->input()->setFocus();
  QTest::keyClicks(pin->input(), u"2468"_s);
  EXPECT_EQ(pin->input()->echoMode(), QLineEdit::Password);
  // One click on the eye turns the echo mode from Password to Normal. The text is still shown when
  // wipe() runs below.
  QTest::mouseClick(pin->obscureToggle(), Qt::LeftButton);
  EXPECT_EQ(pin->input()->echoMode(), QLineEdit::Normal);
  EXPECT_TRUE(pin->input()->hasFocus()) << "the eye does not take the focus";
  // wipe() has to clear two copies of the text, one in the input and one in the controller. A line
  // edit can also undo typed edits, so an empty text alone does not prove that the PIN is gone.
  pin->wipe();
  EXPECT_EQ(pin->input()->text(), QString());
  EXPECT_EQ(pin->controller().text(), QString());
  EXPECT_FALSE(pin->input()->isUndoAvailable()) << "nothing to bring the PIN back";
}

using KeyboardTest = KitWindow;

// Walks forward with Tab over one widget of each kind, then back with Backtab, and presses the row
// and the button from the keyboard on the way.
TEST_F(KeyboardTest, TabWalksFieldsThenButtonsInReadingOrderWithTheFocusFrame) {
  auto* brand = new SingleTextField({.name = u"brand"_s, .label = u"Brand"_s});
  auto* pin = new SingleTextField({.name = u"pin"_s, .label = u"PIN"_s});
  // The button adds 1 and the row adds 10, so the sum tells which of them was pressed and how
  // often.
  int entered = 0;
  auto* enter = new ButtonContainer(u"Enter"_s, [&] { ++entered; });
  enter->setObjectName(u"enter"_s);
  auto* rowTaps =
      new InkwellWidget(new ThemedLabel(u"Shop A"_s, TextRole::bodyMedium), [&] { entered += 10; });
  rowTaps->setObjectName(u"shopRow"_s);
  auto* keypad = new CustomNumericKeyboard([](const QString&) {}, [] {}, KeyboardLFnType::decimal);
  for (QWidget* w :
       {static_cast<QWidget*>(brand), static_cast<QWidget*>(pin), static_cast<QWidget*>(enter),
        static_cast<QWidget*>(rowTaps), static_cast<QWidget*>(keypad)})
    column->addWidget(w);
  showWindow();

  brand->input()->setFocus();
  waitForFocus(brand->input());
  EXPECT_EQ(currentFocusFrame(), nullptr) << "inputs show focus by their field border";
  // The order follows the column from top to bottom. The keypad is entered at its key 7.
  const QWidget* expected[] = {pin->input(), enter, rowTaps,
                               keypad->findChild<QWidget*>(u"key_7"_s)};
  for (const QWidget* next : expected) {
    // The key goes to whichever widget has the focus now, so each step starts where the last one
    // ended. The ASSERT below stops the walk at the first wrong stop, since later steps would
    // start from a wrong place.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    // The PIN input is left out because inputs show focus by their field border and not by this
    // frame.
    if (next != pin->input()) {
      ASSERT_NE(currentFocusFrame(), nullptr);
      EXPECT_EQ(currentFocusFrame()->parentWidget(), next);
      EXPECT_TRUE(currentFocusFrame()->isVisible());
      // The frame is a child of the focused widget, so its geometry is in that widget's
      // coordinates and must equal rect().
      EXPECT_EQ(currentFocusFrame()->geometry(), next->rect());
    }
  }
  // The walk ended on key 7, so one Backtab leads to the row. Return there makes the sum 10.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QTest::keyClick(rowTaps, Qt::Key_Return);
  EXPECT_EQ(entered, 10) << "Return presses a focused row";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), enter);
  // Each of the three keys must press the button once, which takes the sum from 10 to 13.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    QTest::keyClick(enter, key);
    // The throttle clock stands still unless it is moved. Moving it on by 300 ms makes the next
    // key count as a new press.
    throttle.clock->advance(300ms);
  }
  EXPECT_EQ(entered, 13);
}

// The list as a whole is one stop for Tab. Moving between its rows is left to the arrow keys.
TEST_F(KeyboardTest, AListIsATabStopWhoseRowsArrowKeysWalkAndReturnOpens) {
  auto* field = new SingleTextField({.name = u"search"_s, .label = u"Search"_s});
  using Rows = std::vector<QString>;
  // The first function gives a row's text for TitleRole and an empty value for other roles; the
  // second gives the row itself. The model belongs to window, as a view does not own its model.
  auto* model = new RecordListModel<QString>(
      [](const QString& row, int role) { return role == TitleRole ? QVariant(row) : QVariant(); },
      [](const QString& row) { return row; }, &window);
  model->setRows(std::make_shared<const Rows>(Rows{u"Latte"_s, u"Mocha"_s, u"Tea"_s}));
  auto* list = new QListView;
  list->setObjectName(u"products"_s);
  list->setModel(model);
  list->setItemDelegate(new ListRowDelegate(list));
  QStringList opened;
  // Return reaches the test through the view's activated signal, which carries the current index.
  // The texts are collected in a list, so a second activation would show as well.
  QObject::connect(list, &QListView::activated, list,
                   [&](const QModelIndex& index) { opened << index.data().toString(); });
  column->addWidget(field);
  column->addWidget(list, 1);
  showWindow();
  field->input()->setFocus();
  waitForFocus(field->input());
  QTest::keyClick(field->input(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), list);
  ASSERT_NE(currentFocusFrame(), nullptr);
  // The focus frame goes round the list itself, not round a single row.
  EXPECT_EQ(currentFocusFrame()->parentWidget(), list);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  // Tab lands on the first row; two steps down is the third.
  EXPECT_EQ(opened, QStringList{u"Tea"_s});
}

// The focus stays in the field throughout. Return there has to find the button through the scope
// widget that holds them both.
TEST_F(KeyboardTest, ReturnInAFieldPressesTheDefaultButtonOfItsScope) {
  auto* scope = new QWidget;
  auto* inner = new QVBoxLayout(scope);
  auto* field = new SingleTextField({.name = u"ticket"_s, .label = u"Ticket"_s});
  int confirmed = 0;
  auto* confirm = new ButtonContainer(u"Confirm"_s, [&] { ++confirmed; });
  inner->addWidget(field);
  inner->addWidget(confirm);
  // The button is made the default for scope only, so fields elsewhere in the window are not tied
  // to it.
  confirm->setDefaultFor(scope);
  column->addWidget(scope);
  showWindow();
  field->input()->setFocus();
  waitForFocus(field->input());
  QTest::keyClick(field->input(), Qt::Key_Return);
  EXPECT_EQ(confirmed, 1);
  // Without this step the next key could be dropped by the throttle, and the test would pass
  // without showing that the inactive state stopped it.
  throttle.clock->advance(300ms);
  confirm->setInactive(true);
  // Key_Enter is the key of the number pad and Key_Return the main one. The field is tried with
  // both.
  QTest::keyClick(field->input(), Qt::Key_Enter);
  EXPECT_EQ(confirmed, 1) << "an inactive default does nothing";
}

// Escape has two outcomes here: a page with a back control runs that control's action, and a page
// without one is popped from the navigator.
TEST_F(KeyboardTest, EscapeLeavesASubScreenThroughItsBackControlAndFocusGoesToNewRoutes) {
  auto* navigator = new Navigator;
  column->addWidget(navigator, 1);
  showWindow();
  navigator->open(std::make_unique<Route>(RouteSettings{u"home"_s}, [] {
    auto* page = new ScreenBase;
    auto* layout = new QVBoxLayout(page);
    auto* go = new ButtonContainer(u"Go"_s, [] {});
    go->setObjectName(u"homeButton"_s);
    layout->addWidget(go);
    return page;
  }));
  // The back action only counts and does not pop. With backs at 1 and the depth still 2, it is
  // clear that Escape ran the action and that the navigator did not close the route as well.
  int backs = 0;
  navigator->open(std::make_unique<Route>(RouteSettings{u"detail"_s}, [&backs] {
    auto* page = new ScreenBase;
    auto* layout = new QVBoxLayout(page);
    auto* back = new ButtonGoBack([&backs] { ++backs; });
    layout->addWidget(back);
    auto* field = new SingleTextField({.name = u"note"_s, .label = u"Note"_s});
    field->setObjectName(u"note"_s);
    layout->addWidget(field);
    return page;
  }));
  QWidget* page = navigator->top()->widget();
  // Any widget inside the new page will do. The wait is needed because the first focus may be set
  // after the page is shown.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget());
      },
      1000))
      << "a shown screen sets its first focus";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(backs, 1) << "Escape runs the screen's own back action";
  EXPECT_EQ(navigator->depth(), 2);

  // A route without a back control is closed.
  navigator->open(std::make_unique<Route>(RouteSettings{u"plain"_s}, [] {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* button = new ButtonContainer(u"X"_s, [] {});
    button->setObjectName(u"plainButton"_s);
    layout->addWidget(button);
    return page;
  }));
  QWidget* plain = navigator->top()->widget()->findChild<QWidget*>(u"plainButton"_s);
  plain->setFocus(Qt::TabFocusReason);
  waitForFocus(plain);
  QTest::keyClick(plain, Qt::Key_Escape);
  EXPECT_EQ(navigator->depth(), 2);
}

// A ScreenBase sets a first focus when it is shown. One nested in another screen must do so only
// while that screen has no focused widget.
TEST_F(KeyboardTest, APanelShownInsideAScreenLeavesTheFocusWhereTheScreenPutIt) {
  auto* navigator = new Navigator;
  column->addWidget(navigator, 1);
  showWindow();
  // The page builder fills menu and layout. It has to run inside open(), because both are used
  // right after it.
  QWidget* menu = nullptr;
  QVBoxLayout* layout = nullptr;
  navigator->open(std::make_unique<Route>(RouteSettings{u"home"_s}, [&] {
    auto* page = new ScreenBase;
    layout = new QVBoxLayout(page);
    menu = new ButtonContainer(u"Menu"_s, [] {});
    layout->addWidget(menu);
    return page;
  }));
  waitForFocus(menu);
  // The panel comes in after the screen showed, as the cart beside the catalogue does.
  auto* panel = new ScreenBase;
  auto* inside = new QVBoxLayout(panel);
  auto* tab = new ButtonContainer(u"Cart 1"_s, [] {});
  inside->addWidget(tab);
  layout->addWidget(panel);
  panel->show();
  // There is no event to wait for when nothing should happen, so the panel gets 50 ms in which it
  // could take the focus.
  QTest::qWait(50);
  EXPECT_EQ(QApplication::focusWidget(), menu);
  ASSERT_NE(currentFocusFrame(), nullptr);
  EXPECT_EQ(currentFocusFrame()->parentWidget(), menu);

  // With nothing focused in the screen, the panel takes it.
  menu->clearFocus();
  // The panel is already visible, so it is hidden first to get a new show event. This time no
  // widget holds the focus, and the panel's button takes it.
  panel->hide();
  panel->show();
  waitForFocus(tab);
}

// Money typed into a bound input, as a person does it.
class MoneyEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    window.resize(300, 80);
    input = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    input->setFocus();
  }
  // Each case gets a new controller, so no amount carries over from the last one. The precision is
  // the number of decimals: the digits 125 stand for 1.25 at precision 2.
  void bind(int precision, const QString& separator) {
    controller = std::make_unique<MoneyMaskedTextController>(precision, separator);
    bindTextInput(input, controller.get());
  }
  QWidget window;
  QLineEdit* input = nullptr;
  std::unique_ptr<MoneyMaskedTextController> controller;
};

// Digits come in from the right: typing 1, 2, 5 on 0.00 gives 0.01, 0.12 and 1.25, and a Backspace
// then gives 0.12. Typed over a selection, a digit starts from zero, so 5 over 9.87 gives 0.05 and
// not 98.75.
TEST_F(MoneyEntryTest, TypedPastedAndDeletedAmounts) {
  enum class Then { type, paste, backspace };
  struct Case {
    const char* name;
    int precision;
    const char* separator;
    QString typedBefore;  // at the end of the starting 0.00 or 0
    bool selectAll;
    Then then;
    QString text;
    QString shown;
    double value;
  } cases[] = {
      {"select all, then type",
       2,
       ",",
       {},
       true,
       Then::type,
       u"1,234.56"_s,
       u"1,234.56"_s,
       1234.56},
      {"select an amount, then one digit", 2, ",", u"987"_s, true, Then::type, u"5"_s, u"0.05"_s,
       0.05},
      {"type at the end", 2, ",", {}, false, Then::type, u"125"_s, u"1.25"_s, 1.25},
      {"backspace", 2, ",", u"125"_s, false, Then::backspace, {}, u"0.12"_s, 0.12},
      {"paste dollars over everything",
       2,
       ",",
       {},
       true,
       Then::paste,
       u"1,234.56"_s,
       u"1,234.56"_s,
       1234.56},
      {"paste dong over everything",
       0,
       ".",
       {},
       true,
       Then::paste,
       u"1.250.000"_s,
       u"1.250.000"_s,
       1250000},
      {"select dong, then type", 0, ".", u"50000"_s, true, Then::type, u"20.000"_s, u"20.000"_s,
       20000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The separator parts the thousands, so 1250000 shows as 1.250.000 with a dot and no decimals.
    bind(c.precision, QString::fromLatin1(c.separator));
    // Puts the cursor behind the last digit without selecting anything, as the typed digits must
    // be added at the end.
    input->end(false);
    QTest::keyClicks(input, c.typedBefore);
    if (c.selectAll) input->selectAll();
    switch (c.then) {
      case Then::type:
        QTest::keyClicks(input, c.text);
        break;
      case Then::paste:
        // insert() replaces the selected text in one step, as a paste does, and leaves the system
        // clipboard out of the test.
        input->insert(c.text);
        break;
      case Then::backspace:
        QTest::keyClick(input, Qt::Key_Backspace);
        break;
    }
    EXPECT_EQ(input->text(), c.shown);
    // The input and its controller each hold the text. Both must agree after every edit, or the
    // value read from the controller would not be the amount on screen.
    EXPECT_EQ(controller->text(), c.shown);
    EXPECT_DOUBLE_EQ(controller->numberValue(), c.value);
  }
}

// Each 0 in the mask takes one digit and the spaces are put in by the controller, so ten digits
// become "0912 345 678". Typed over a selection, the first new digit must drop all ten old ones.
TEST(MaskedEntryTest, TypingOverASelectionReplacesIt) {
  QWidget window;
  auto* input = new QLineEdit(&window);
  MaskedTextController controller(u"0000 000 000"_s);
  bindTextInput(input, &controller);
  window.show();
  input->setFocus();
  QTest::keyClicks(input, u"0912345678"_s);
  ASSERT_EQ(input->text(), u"0912 345 678"_s);
  input->selectAll();
  QTest::keyClicks(input, u"0987"_s);
  EXPECT_EQ(input->text(), u"0987"_s);
  EXPECT_EQ(controller.text(), u"0987"_s);
}

// The table name stands for text from outside the program. Its tags must reach the screen as
// characters and not change the look of the message.
TEST(PlainTextTest, OutsideTextWithMarkupIsShownAsItsCharacters) {
  const QString table = u"<b>T1</b><h1 style=\"color:red\">CALL</h1>"_s;
  QWidget page;
  page.resize(800, 600);
  page.show();
  zelmora_test::ScopedDesignScale scale;
  ToastContainer::showError(&page, t().common().tableHelpContent({.table = table}),
                            t().common().tableHelpTitle());
  auto toasts = ToastHost::of(&page)->toasts();
  ASSERT_EQ(toasts.size(), 1u);
  ElidedLabel* message = toasts.front()->messageLabel();
  EXPECT_EQ(message->textFormat(), Qt::PlainText);
  // fullText() is checked because text() of an elided label may be cut to fit its width.
  EXPECT_TRUE(message->fullText().contains(table));
  // Every kit label starts plain; our own marked-up texts opt in.
  ThemedLabel label(table, TextRole::bodyMedium);
  EXPECT_EQ(label.textFormat(), Qt::PlainText);
  EXPECT_EQ(label.text(), table);
}

// Time runs on a manual scheduler, so the moment at which the cancel button appears can be checked
// to the millisecond without waiting for it.
TEST(LoadingOverlayCancelTest, ACancelAppearsAfterTheWaitAndGivesTheCallUp) {
  auto clock = std::make_shared<zelmora_test::ManualTimerScheduler>();
  // The overlay is one shared instance that outlives this test, so the scheduler set here has to
  // be taken out again at the end.
  LoadingOverlay::setScheduler(clock);
  zelmora_test::ScopedThrottleClock throttle;
  QWidget window;
  window.resize(800, 600);
  window.show();
  int cancelled = 0;
  LoadingOverlay::instance().show(&window, [&] { ++cancelled; });
  auto* barrier = static_cast<LoaderOverlayWidget*>(LoadingOverlay::instance().barrier());
  ASSERT_NE(barrier, nullptr);
  EXPECT_NE(barrier->findChild<QWidget*>(u"loaderSpinner"_s), nullptr);
  // One millisecond before the limit there is no button, and cancel() reports false and leaves the
  // callback alone. The next millisecond reaches the limit exactly.
  clock->advance(LoadingOverlay::kCancelAfter - 1ms);
  EXPECT_EQ(barrier->cancelButton(), nullptr) << "no cancel before the wait";
  EXPECT_FALSE(LoadingOverlay::instance().cancel());
  clock->advance(1ms);
  ASSERT_NE(barrier->cancelButton(), nullptr);
  EXPECT_TRUE(barrier->cancelButton()->isVisible());
  QTest::mouseClick(barrier->cancelButton(), Qt::LeftButton);
  // The click must run the callback once and also take the overlay down, with no call of hide()
  // from the test.
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(LoadingOverlay::instance().visible());

  // A call that cannot be given up never offers it; Escape does nothing then.
  LoadingOverlay::instance().show(&window);
  // Twice the waiting time passes. Without a callback the overlay still has to stay until hide()
  // is called.
  clock->advance(LoadingOverlay::kCancelAfter * 2);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(LoadingOverlay::instance().visible());
  LoadingOverlay::instance().hide();
  // Removes the test's scheduler, so that later tests do not depend on a clock nobody moves on.
  LoadingOverlay::setScheduler(nullptr);
}

// The overlay must not outlive the window it covers. After that it must be ready for another
// window and let go of the keyboard once hidden.
TEST(LoadingOverlayCancelTest, AWindowClosingUnderItsCallTakesTheOverlayDown) {
  auto dialog = std::make_unique<QWidget>();
  dialog->show();
  LoadingOverlay::instance().show(dialog.get(), [] {});
  ASSERT_TRUE(LoadingOverlay::instance().visible());
  // Destroys the window while its call is still running. The shared overlay has to notice this by
  // itself, as hide() is not called.
  dialog.reset();
  EXPECT_FALSE(LoadingOverlay::instance().visible());

  // The next call gets its barrier, and Escape reaches the window again once it hid.
  QWidget window;
  window.show();
  LoadingOverlay::instance().show(&window);
  EXPECT_NE(LoadingOverlay::instance().barrier(), nullptr);
  LoadingOverlay::instance().hide();
  // The overlay's filter sits on the application, so it sees keys before the window's own.
  struct EscapeCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress &&
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        ++count;
      // Returning false lets the key go on to the window. The counter only watches.
      return false;
    }
  } escapes;
  window.installEventFilter(&escapes);
  // Qt asks filters on the application before those on a widget. A count of 1 therefore shows that
  // the hidden overlay did not swallow the key.
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_EQ(escapes.count, 1);
}

// Checks the fonts twice: first the glyphs that text layout really picks, then whether one of the
// theme's own families has each character.
TEST(ScriptCoverageTest, NamesInEveryScriptFindAGlyphInTheThemeFonts) {
  const QString text = u"한국어 日本語 中文 ខ្មែរ বাংলা Việt Nam ไทย"_s;
  QTextLayout layout(text, Theme::font(TextRole::bodyLarge));
  // glyphRuns() gives nothing until a line has been made, so the text is laid out as a single line
  // first.
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const auto runs = layout.glyphRuns();
  ASSERT_FALSE(runs.isEmpty());
  for (const QGlyphRun& run : runs) {
    const QRawFont font = run.rawFont();
    // Glyph index 0 is the font's sign for a missing character, usually drawn as an empty box.
    for (quint32 glyph : run.glyphIndexes())
      EXPECT_NE(glyph, 0u) << "an empty box from " << font.familyName().toStdString();
  }
  // Each script's characters are covered by one of the named families.
  for (const QChar c : text) {
    // Spaces, combining marks and surrogate halves are not looked up on their own. The glyph check
    // above still sees them as part of the laid out text.
    if (c.isSpace() || c.category() == QChar::Mark_NonSpacing ||
        c.category() == QChar::Mark_SpacingCombining || c.isLowSurrogate() || c.isHighSurrogate())
      continue;
    bool covered = false;
    for (const QString& family : Theme::fontFamilies()) {
      QFont probe(family);
      probe.setPixelSize(16);
      // The raw font is made for the named family. One family that has the character is enough, so
      // the search stops there.
      if (QRawFont::fromFont(probe).supportsCharacter(c)) {
        covered = true;
        break;
      }
    }
    EXPECT_TRUE(covered) << "U+" << std::hex << static_cast<unsigned>(c.unicode());
  }
}

// A white face painted by the panel itself over the theme's grey window colour, as the
// onboarding and sheet panels do.
class WhitePanel : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

// The palette's window colour is grey while the panel paints itself white. If the scroll area or
// its rows filled their background from the palette, the grey would show at the tested point.
TEST(TransparentScrollAreaTest, APanelStaysWhiteBehindItsRows) {
  WhitePanel panel;
  QPalette grey = panel.palette();
  grey.setColor(QPalette::Window, color(AppColors::background));
  panel.setPalette(grey);
  panel.resize(200, 200);
  auto* column = new QVBoxLayout(&panel);
  auto* rows = new QWidget;
  // Rows of 400 in a panel of 200 make the area really scroll.
  rows->setMinimumHeight(400);
  auto* area = new TransparentScrollArea(rows);
  column->addWidget(area);
  panel.show();
  const QImage shot = panel.grab().toImage();
  // The image is in the panel's coordinates, so the centre of the area is mapped to the panel
  // before the pixel is read.
  const QPoint inside = area->mapTo(&panel, area->rect().center());
  EXPECT_EQ(QColor(shot.pixel(inside)), QColor(Qt::white));
}

}  // namespace
}  // namespace zelmora
