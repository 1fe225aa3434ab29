/*
 * Drives real form widgets with simulated keys and clicks in a shown, active window. Values travel
 * both ways: typing goes from the input to the field's state, its controller and the form, and a
 * patch of the form or a write to the controller comes back to the input. Several tests count the
 * change calls to show that such a write is not reported twice. The sheet and the date picker are
 * callbacks with a set answer, while the country picker opens as a route on a navigator.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>

#include "app/basekit/masked_text_controller.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/common/utils/phone/phone_validator.h"
#include "app/common/utils/utils_context.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Treats a missing value and an empty string as the same failure. Returning nullopt means that the
// value passes.
std::optional<QString> notEmpty(const std::optional<QString>& v) {
  if (!v || v->isEmpty()) return u"Not be empty"_s;
  return std::nullopt;
}

// A window holding the field under test, shown so that focus and clicks work.
class FormFieldsTest : public testing::Test {
 protected:
  FormFieldsTest() {
    window.resize(600, 400);
    window.show();
    // Focus reaches inputs only in the active window.
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Hands the widget to the window, which then owns it. Each widget gets the same rectangle, so
  // one placed later in a test lies over the earlier ones.
  template <typename W>
  W* place(W* widget) {
    // setParent hides a widget, so show() has to come after it.
    widget->setParent(&window);
    widget->setGeometry(20, 20, 500, 120);
    widget->show();
    return widget;
  }
  // Clicks 3 pixels in from the box's top right corner. Without a position the click would land in
  // the middle of the box and could hit the input instead of the frame.
  static void tapFrame(FormContainer* frame) {
    QTest::mouseClick(frame->box(), Qt::LeftButton, {}, QPoint(frame->box()->width() - 3, 3));
  }

  zelmora_test::ScopedDesignScale scale;
  FakeUtilsContext shop;
  // Declared before the window, so it is destroyed after it. The fields in the window hold a
  // pointer to this form and must go first.
  FormState form;
  QWidget window;
};

TEST_F(FormFieldsTest, SingleTextFieldTypingAndFormValuesDoNotEcho) {
  TextController controller(u"Ann"_s);
  std::vector<std::optional<QString>> changes;
  auto* field =
      place(new SingleTextField({.name = u"first"_s,
                                 .label = u"First name"_s,
                                 .controller = &controller,
                                 .initialValue = u"Bob"_s,
                                 .onChanged = [&](const auto& v) { changes.push_back(v); },
                                 .validator = notEmpty,
                                 .form = &form}));
  EXPECT_EQ(field->state().value(), u"Ann"_s) << "the controller's text wins";
  EXPECT_EQ(field->input()->text(), u"Ann"_s);

  field->input()->setFocus();
  // Two keys give exactly two changes, so neither the starting text nor the focus was reported as
  // a change.
  QTest::keyClicks(field->input(), u"ie"_s);
  EXPECT_EQ(changes, (std::vector<std::optional<QString>>{u"Anni"_s, u"Annie"_s}));
  EXPECT_EQ(controller.text(), u"Annie"_s);

  // Connected after the typing, so only the form's patch is counted.
  int controllerChanges = 0;
  QObject::connect(&controller, &TextController::changed, &controller,
                   [&] { ++controllerChanges; });
  // The variant has to hold an optional string, the field's own value type, and not a bare
  // QString.
  form.patchValue({{u"first"_s, QVariant::fromValue(std::optional<QString>(u"Cleo"_s))}});
  EXPECT_EQ(controllerChanges, 1) << "the form's value is written once";
  EXPECT_EQ(field->input()->text(), u"Cleo"_s);
  EXPECT_EQ(changes.size(), 3u) << "and does not come back as a second change";

  // Clearing the text shows the validator's message under the frame.
  field->input()->selectAll();
  QTest::keyClick(field->input(), Qt::Key_Backspace);
  EXPECT_EQ(field->state().errorText(), u"Not be empty"_s);
  EXPECT_TRUE(field->frame()->errorLine()->isVisibleTo(field));
  EXPECT_EQ(field->frame()->errorLine()->text(), u"Not be empty"_s);
  EXPECT_EQ(field->frame()->borderColor(), color(AppColors::primary)) << "focus wins over error";
  // The error was there all along; losing the focus only uncovers its colour.
  field->input()->clearFocus();
  EXPECT_EQ(field->frame()->borderColor(), color(AppColors::error));
}

TEST_F(FormFieldsTest, FrameColoursAndErrorLine) {
  // The border goes by focus first, then error, and is transparent otherwise. The error line
  // depends on the text alone: the last case has an error with an empty message, which colours the
  // border but shows no line.
  struct {
    bool focused, hasError;
    std::optional<QString> text;
    QRgb border;
    bool line;
  } cases[] = {
      {false, false, std::nullopt, 0x00000000, false},
      {true, false, std::nullopt, AppColors::primary, false},
      {false, true, u"Bad"_s, AppColors::error, true},
      {true, true, u"Bad"_s, AppColors::primary, true},
      {false, true, u""_s, AppColors::error, false},
  };
  auto* frame = place(new FormContainer(new QLabel(u"x"_s), {.label = u"Name"_s}));
  for (const auto& c : cases) {
    frame->setFocused(c.focused);
    frame->setError(c.hasError, c.text);
    EXPECT_EQ(frame->borderColor().rgba(), c.border);
    EXPECT_EQ(frame->errorLine()->isVisibleTo(frame), c.line);
  }
  frame->setRequired(true);
  EXPECT_TRUE(frame->labelText()->text().contains(u" *"_s));
  frame->setFieldEnabled(false);
  EXPECT_EQ(frame->fillColor().rgba(), FormContainer::kDisabledFill);
}

TEST_F(FormFieldsTest, DisabledTextFieldIgnoresTapsAndKeepsItsValue) {
  auto* field = place(new SingleTextField(
      {.name = u"n"_s, .label = u"Note"_s, .enabled = false, .initialValue = u"kept"_s}));
  tapFrame(field->frame());
  EXPECT_FALSE(field->input()->hasFocus());
  EXPECT_FALSE(field->input()->isEnabled());
  EXPECT_EQ(field->input()->text(), u"kept"_s);
  EXPECT_TRUE(field->frame()->labelText()->isVisibleTo(field));

  // The enabled twin shows that the same tap does focus an input, so the missing focus above comes
  // from the disabled state and not from a click that missed.
  auto* enabled = place(new SingleTextField({.name = u"m"_s, .label = u"Note"_s}));
  tapFrame(enabled->frame());
  EXPECT_TRUE(enabled->input()->hasFocus()) << "a tap on the frame focuses the input";
}

TEST_F(FormFieldsTest, TypingIntoMaskedAndMoneyInputs) {
  MaskedTextController mask(u"(000)-000-0000"_s);
  auto* phone = place(new SingleTextField({.name = u"p"_s, .controller = &mask}));
  phone->input()->setFocus();
  // Letters are skipped and digits beyond the mask's ten places are dropped: 20a2555x0143999
  // leaves 2025550143, and the last three nines have nowhere to go.
  QTest::keyClicks(phone->input(), u"20a2555x0143999"_s);
  EXPECT_EQ(phone->input()->text(), u"(202)-555-0143"_s);
  EXPECT_EQ(phone->state().value(), u"(202)-555-0143"_s);

  MoneyMaskedTextController money(2, u","_s);
  auto* amount = place(new SingleTextField({.name = u"a"_s, .controller = &money}));
  amount->input()->setFocus();
  // The cursor is moved to the end without selecting, so the first digit is added to the amount
  // and does not replace it.
  amount->input()->end(false);
  // Digits come in from the right and push the others up one place, so a 5 after 12.34 gives
  // 123.45. The x changes nothing, and the separator appears once the amount passes a thousand.
  const std::pair<char, const char*> steps[] = {{'1', "0.01"},    {'2', "0.12"},  {'3', "1.23"},
                                                {'x', "1.23"},    {'4', "12.34"}, {'5', "123.45"},
                                                {'6', "1,234.56"}};
  for (const auto& [key, shown] : steps) {
    QTest::keyClick(amount->input(), key);
    EXPECT_EQ(amount->input()->text(), QString::fromLatin1(shown)) << key;
  }
  EXPECT_DOUBLE_EQ(money.numberValue(), 1234.56);
  // Backspace is the reverse shift: 1,234.56 loses its last digit and becomes 123.45, without its
  // separator.
  QTest::keyClick(amount->input(), Qt::Key_Backspace);
  EXPECT_EQ(amount->input()->text(), u"123.45"_s);
}

TEST_F(FormFieldsTest, SearchBoxClearButton) {
  std::vector<QString> changes;
  auto* box = place(new CustomTextFormField(
      {.showSearchIcon = true, .showClearButton = true, .onChanged = [&](const QString& t) {
         changes.push_back(t);
       }}));
  EXPECT_EQ(box->input()->placeholderText(), u"Search...."_s);
  ASSERT_NE(box->clearButton(), nullptr);
  EXPECT_FALSE(box->clearButton()->isVisibleTo(box));
  box->input()->setFocus();
  // Two blanks are text in the input but do not count as something to clear, so the button waits
  // for the first other character.
  QTest::keyClicks(box->input(), u"  "_s);
  EXPECT_FALSE(box->clearButton()->isVisibleTo(box)) << "blanks only";
  QTest::keyClicks(box->input(), u"a"_s);
  EXPECT_TRUE(box->clearButton()->isVisibleTo(box));
  // One click removes the blanks along with the letter and reports the empty text through
  // onChanged.
  QTest::mouseClick(box->clearButton(), Qt::LeftButton);
  EXPECT_EQ(box->input()->text(), u""_s);
  EXPECT_EQ(changes.back(), u""_s);
  EXPECT_FALSE(box->clearButton()->isVisibleTo(box));

  // A suffix of the caller's own takes the clear button's place, even though the options ask for
  // the button.
  auto* withSuffix = place(new CustomTextFormField(
      {.initialText = u"x"_s, .showClearButton = true, .suffix = new QLabel(u"kg"_s)}));
  EXPECT_EQ(withSuffix->clearButton(), nullptr);
}

TEST_F(FormFieldsTest, AmountDisplayFollowsItsControllerWithoutFocus) {
  TextController amount(u"0.00"_s);
  auto* display = place(new CustomTextField(&amount));
  // The display is written only through its controller. The click below must neither focus it nor
  // make it editable.
  amount.setText(u"12.50"_s);
  EXPECT_EQ(display->input()->text(), u"12.50"_s);
  QTest::mouseClick(display->input(), Qt::LeftButton);
  EXPECT_FALSE(display->input()->hasFocus());
  EXPECT_TRUE(display->input()->isReadOnly());
}

TEST_F(FormFieldsTest, MultiLineTextFieldKeepsLinesCutsOverlongTextAndDoesNotEcho) {
  std::vector<std::optional<QString>> changes;
  std::optional<QString> submitted;
  auto* field =
      place(new SingleTextField({.name = u"note"_s,
                                 .label = u"Note"_s,
                                 .maxLength = 12,
                                 .maxLines = 3,
                                 .onChanged = [&](const auto& v) { changes.push_back(v); },
                                 .onSubmitted = [&](const QString& t) { submitted = t; },
                                 .form = &form}));
  // More than one line swaps the kind of input: input() is null and multiLineInput() holds the
  // editor. Code that uses a field has to ask for the right one.
  ASSERT_EQ(field->input(), nullptr);
  QPlainTextEdit* input = field->multiLineInput();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->height(), input->fontMetrics().lineSpacing() * 3 + 2);

  tapFrame(field->frame());
  EXPECT_TRUE(input->hasFocus());
  EXPECT_EQ(field->frame()->borderColor(), color(AppColors::primary));
  QTest::keyClicks(input, u"ab"_s);
  QTest::keyClick(input, Qt::Key_Return);
  QTest::keyClicks(input, u"c"_s);
  EXPECT_EQ(input->toPlainText(), u"ab\nc"_s);
  // Each key makes one change, and Return is a key like the others: the third entry ends in the
  // new line.
  EXPECT_EQ(changes, (std::vector<std::optional<QString>>{u"a"_s, u"ab"_s, u"ab\n"_s, u"ab\nc"_s}));
  EXPECT_EQ(submitted, std::nullopt) << "Enter starts a line, it submits nothing";

  // Pasted text past the limit is cut to it.
  input->insertPlainText(u"defghijklmnop"_s);
  // The line break counts towards the limit of 12. "ab", the break and "c" already use 4 places,
  // so 8 of the 13 pasted letters fit, d to k.
  EXPECT_EQ(field->state().value(), u"ab\ncdefghijk"_s);
  EXPECT_EQ(input->toPlainText(), u"ab\ncdefghijk"_s);

  // The count is taken after the paste, so the check below measures the patch alone.
  const std::size_t before = changes.size();
  form.patchValue({{u"note"_s, QVariant::fromValue(std::optional<QString>(u"one\ntwo"_s))}});
  EXPECT_EQ(input->toPlainText(), u"one\ntwo"_s);
  EXPECT_EQ(changes.size(), before + 1) << "the form's value is one change, not an echo";

  auto* hidden = place(new SingleTextField({.name = u"pin"_s, .maxLines = 3, .obscureText = true}));
  EXPECT_NE(hidden->input(), nullptr) << "hidden text stays on one line";
  EXPECT_EQ(hidden->multiLineInput(), nullptr);
}

TEST_F(FormFieldsTest, SearchBoxOutlineFollowsFocusErrorAndTheGivenBorders) {
  // Each border has a colour of its own, so a wrong choice shows up as a plain mismatch.
  const InputBorder general{.color = QColor(0xFF111111), .width = 2, .radius = 4};
  const InputBorder enabled{.color = QColor(0xFF222222)};
  const InputBorder error{.color = QColor(0xFF333333)};
  const InputBorder focused{.color = QColor(0xFF444444)};
  const InputBorder focusedError{.color = QColor(0xFF555555)};
  const InputBorder standard{.color = color(AppColors::outline), .width = 1, .radius = 8};
  struct Case {
    const char* name;
    CustomTextFormField::Options options;
    bool focus;
    const char* text;
    InputBorder expected;
  };
  // An exclamation mark is the only thing that fails, so "no!" puts a box into the error state and
  // "ok" keeps it out.
  const auto validator = [](const QString& t) -> std::optional<QString> {
    if (t.contains(u'!')) return u"No marks"_s;
    return std::nullopt;
  };
  // Gives every border and varies only the enabled flag, so the state alone decides which one is
  // used.
  const auto all = [&](bool isEnabled) {
    return CustomTextFormField::Options{.enabled = isEnabled,
                                        .border = general,
                                        .enabledBorder = enabled,
                                        .errorBorder = error,
                                        .focusedBorder = focused,
                                        .focusedErrorBorder = focusedError,
                                        .validator = validator,
                                        .autovalidateMode = AutovalidateMode::always};
  };
  // Gives the error border alone, to show what the other states fall back on.
  const auto onlyError = CustomTextFormField::Options{
      .errorBorder = error, .validator = validator, .autovalidateMode = AutovalidateMode::always};
  // Two cases are easy to get wrong. A disabled box takes the general border even though its text
  // fails, and a focused box with an error but no focusedErrorBorder takes the standard outline,
  // not the error border.
  Case cases[] = {
      {"defaults", {}, false, "", standard},
      {"defaults focused", {}, true, "", standard},
      {"enabled", all(true), false, "ok", enabled},
      {"focused", all(true), true, "ok", focused},
      {"error", all(true), false, "no!", error},
      {"focused error", all(true), true, "no!", focusedError},
      {"disabled takes the general one", all(false), false, "no!", general},
      {"focus border not given", onlyError, true, "ok", standard},
      {"focused error not given: the plain outline", onlyError, true, "no!", standard},
      {"error given", onlyError, false, "no!", error},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.options.initialText = QString::fromLatin1(c.text);
    // The options are moved out of the case, which is why the array is not const. The name, the
    // focus flag and the expected border are separate members and stay readable.
    auto* box = place(new CustomTextFormField(std::move(c.options)));
    if (c.focus) {
      box->input()->setFocus();
      ASSERT_TRUE(QTest::qWaitFor([&] { return box->input()->hasFocus(); }, 1000));
    }
    EXPECT_EQ(box->currentBorder(), c.expected);
    // Removed before the next round, so each case starts with no other box in the window and no
    // leftover focus.
    delete box;
  }
}

TEST_F(FormFieldsTest, SearchBoxValidatesAfterTheFirstEditAndShowsTheError) {
  auto* box =
      place(new CustomTextFormField({.validator = [](const QString& t) -> std::optional<QString> {
                                       if (t.size() > 3) return u"Too long"_s;
                                       return std::nullopt;
                                     },
                                     .autovalidateMode = AutovalidateMode::onUserInteraction}));
  // A write through the controller is no user edit, so six characters stay unreported although the
  // limit is three. The Backspace below leaves five, still too many, and as the first real edit it
  // starts the checking.
  box->controller().setText(u"abcdef"_s);
  EXPECT_EQ(box->errorText(), std::nullopt) << "no edit by the user yet";
  box->input()->setFocus();
  QTest::keyClick(box->input(), Qt::Key_Backspace);
  EXPECT_EQ(box->errorText(), u"Too long"_s);
  EXPECT_TRUE(box->errorLine()->isVisibleTo(box));
  EXPECT_EQ(box->errorLine()->text(), u"Too long"_s);
  // Selecting everything makes the typing replace the text. It ends at "abc", exactly three
  // characters, which passes because only a size above 3 fails.
  box->input()->selectAll();
  QTest::keyClicks(box->input(), u"abc"_s);
  EXPECT_EQ(box->errorText(), std::nullopt);
  EXPECT_FALSE(box->errorLine()->isVisibleTo(box));

  // Without an autovalidateMode the overlong text is not checked until validate() is called, which
  // returns false and stores the message.
  auto* manual = place(new CustomTextFormField(
      {.initialText = u"abcdef"_s, .validator = [](const QString& t) -> std::optional<QString> {
         if (t.size() > 3) return u"Too long"_s;
         return std::nullopt;
       }}));
  EXPECT_EQ(manual->errorText(), std::nullopt);
  EXPECT_FALSE(manual->validate());
  EXPECT_EQ(manual->errorText(), u"Too long"_s);
}

// The phone field in a window with a navigator, so that the country picker can open.
class PhoneFieldTest : public FormFieldsTest {
 protected:
  // Sets the default country to VN before a test builds its field, then opens one page on the
  // navigator. The page's builder stores the widget it makes, and phoneField() uses that as the
  // parent, so the page has to exist before a field does.
  PhoneFieldTest() {
    setDefaultPhoneCountryReader([] { return std::optional<QString>(u"VN"_s); });
    navigator = new Navigator(&window);
    navigator->resize(Scale::kDesignSize);
    navigator->open(
        std::make_unique<Route>(RouteSettings{u"page"_s}, [this] { return page = new QWidget; }));
    navigator->show();
  }
  // The reader was set through a free function and is not part of the fixture, so an empty one is
  // put back for the tests that follow.
  ~PhoneFieldTest() override { setDefaultPhoneCountryReader({}); }

  PhoneNumberField* phoneField(PhoneNumberField::Options options) {
    auto* field = new PhoneNumberField(std::move(options), page);
    field->setGeometry(20, 20, 500, 120);
    field->show();
    return field;
  }

  // Clicks the dial code and returns the dialog it opened. The page alone is depth 1, so a depth
  // below 2 means that nothing opened and gives null, which the disabled test relies on.
  CountryPickerDialog* openPicker(PhoneNumberField* field) {
    QTest::mouseClick(field->picker(), Qt::LeftButton);
    if (navigator->depth() < 2) return nullptr;
    return navigator->top()->widget()->findChild<CountryPickerDialog*>();
  }

  Navigator* navigator;
  QWidget* page = nullptr;
};

TEST_F(PhoneFieldTest, CountryChoiceRewritesTheDigits) {
  std::optional<QString> value;
  auto* field = phoneField({.isRequired = true,
                            .name = u"phone"_s,
                            .label = u"Phone"_s,
                            .validator = phoneNumberValidator(false),
                            .onChanged = [&](const auto& v) { value = v; },
                            .form = &form});
  EXPECT_EQ(field->picker()->dialCodeText(), u"+84"_s);
  field->input()->setFocus();
  // The input groups the digits as they are typed and keeps the leading 0, while the value drops
  // it behind the country code: 0912345678 becomes +84912345678.
  QTest::keyClicks(field->input(), u"0912345678"_s);
  EXPECT_EQ(field->input()->text(), u"0912 345 678"_s);
  EXPECT_EQ(value, u"+84912345678"_s);

  CountryPickerDialog* picker = openPicker(field);
  ASSERT_NE(picker, nullptr);
  QTest::keyClicks(picker->search()->input(), u"united states"_s);
  const QModelIndex first = picker->list()->model()->index(0, 0);
  ASSERT_TRUE(first.isValid());
  EXPECT_TRUE(first.data().toString().contains(u"United States"_s));
  // The choice reaches the field through the event loop, so the test waits for the new dial code
  // before it reads the text and the value.
  picker->choose(u"US"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->picker()->dialCodeText() == u"+1"_s; }, 2000));
  EXPECT_EQ(field->input()->text(), u"(912)-345-678"_s);
  EXPECT_EQ(value, u"+1912345678"_s);
  // The form has to hold the same rewritten number as the callback, again as an optional string.
  EXPECT_EQ(form.values().value(u"phone"_s).value<std::optional<QString>>(), u"+1912345678"_s);
  EXPECT_EQ(field->state().errorText(), u"Please enter a valid phone number"_s)
      << "nine digits are not a US number";
  EXPECT_TRUE(field->frame()->errorLine()->isVisibleTo(field));

  // A tenth digit completes the number, which clears the error without a separate call to
  // validate.
  QTest::keyClicks(field->input(), u"9"_s);
  EXPECT_EQ(value, u"+19123456789"_s);
  EXPECT_FALSE(field->state().hasError());
}

TEST_F(PhoneFieldTest, PickerSearchFindsByNameWithoutDiacriticsOrTellsNoneFound) {
  auto* field = phoneField({.name = u"phone"_s});
  CountryPickerDialog* picker = openPicker(field);
  ASSERT_NE(picker, nullptr);
  QTest::keyClicks(picker->search()->input(), u"viet"_s);
  EXPECT_TRUE(picker->list()->model()->index(0, 0).data().toString().contains(u"Việt Nam"_s));
  // Emptied first, so the next search does not carry on from the earlier word.
  picker->search()->input()->clear();
  QTest::keyClicks(picker->search()->input(), u"zzzz"_s);
  EXPECT_TRUE(picker->emptyText()->isVisibleTo(picker));
  EXPECT_EQ(picker->emptyText()->text(), u"No country found"_s);
  // Closes the dialog through its route without choosing. The route leaves a little later, so the
  // depth is waited for before the country is checked.
  Navigator::popOf(picker);
  ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 2000));
  EXPECT_EQ(field->state().isoCode(), u"VN"_s) << "closed without a choice: nothing changes";
}

TEST_F(PhoneFieldTest, PickerFindsEnglishAndOwnNamesAndDialCodesAndIsDrivenByKeyboard) {
  auto* field = phoneField({.name = u"phone"_s});
  CountryPickerDialog* picker = openPicker(field);
  ASSERT_NE(picker, nullptr);
  // Each search must bring the right country to the first row. The expected part is often in
  // another form than the typed one, so a dial code such as 855 has to find the country by its own
  // name.
  const struct {
    QString typed;
    QString firstShown;
  } cases[] = {
      {u"korea, republic"_s, u"대한민국"_s},
      {u"대한민국"_s, u"(KR)"_s},
      {u"855"_s, u"កម្ពុជា"_s},
      {u"cambodia"_s, u"(KH)"_s},
      {u"bangla"_s, u"বাংলাদেশ"_s},
      {u"japan"_s, u"日本"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // With the old text selected, insert() replaces it; otherwise the searches would pile up in
    // the box.
    picker->search()->input()->selectAll();
    picker->search()->input()->insert(c.typed);  // as typed or pasted, in any script
    const QModelIndex first = picker->list()->model()->index(0, 0);
    ASSERT_TRUE(first.isValid());
    EXPECT_TRUE(first.data().toString().contains(c.firstShown))
        << first.data().toString().toStdString();
    EXPECT_GE(picker->list()->visualRect(first).height(), Theme::kMinTouchTarget);
  }
  // "japan" is still typed: Down walks into the list, Return takes the row.
  QTest::keyClick(picker->search()->input(), Qt::Key_Down);
  EXPECT_TRUE(picker->list()->hasFocus());
  QTest::keyClick(picker->list(), Qt::Key_Return);
  // Return both picks the row and closes the dialog, so the dial code changes and the depth goes
  // back to 1.
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->picker()->dialCodeText() == u"+81"_s; }, 2000));
  EXPECT_EQ(navigator->depth(), 1);
  // The dial code opens the picker from the keyboard too.
  QTest::keyClick(field->picker(), Qt::Key_Return);
  EXPECT_EQ(navigator->depth(), 2);
}

TEST_F(PhoneFieldTest, DisabledFieldOpensNoPickerAndTakesNoFocus) {
  // The ten plain digits are shown in the US grouping although the fixture's default country is
  // VN.
  auto* field = phoneField({.name = u"phone"_s, .enabled = false, .initialValue = u"2025550143"_s});
  EXPECT_EQ(field->input()->text(), u"(202)-555-0143"_s);
  EXPECT_EQ(openPicker(field), nullptr);
  EXPECT_EQ(navigator->depth(), 1);
  tapFrame(field->frame());
  EXPECT_FALSE(field->input()->hasFocus());
}

TEST_F(FormFieldsTest, DropdownShowsHintOrValueTextAndErrorsOnlyWhenRequired) {
  const std::vector<ChoiceItem<QString>> genders{{u"male"_s, u"Male"_s},
                                                 {u"female"_s, u"Female"_s}};
  // The initial value matches none of the items. While enabled the field shows its hint, since
  // there is no item to show, and only the disabled field falls back on the value's own text.
  auto* field = place(new DropdownField<QString>({.initialValue = u"other"_s,
                                                  .items = genders,
                                                  .name = u"gender"_s,
                                                  .label = u"Gender"_s,
                                                  .hint = u"Select customer's gender"_s}));
  EXPECT_EQ(field->shownText(), u"Select customer's gender"_s);
  field->state().setEnabled(false);
  EXPECT_EQ(field->shownText(), u"other"_s) << "disabled: the value's text";
  field->state().setEnabled(true);

  // Emitting the signal stands for a pick from the list, so no popup has to be opened. Index 1 is
  // the second item.
  emit field->button()->activated(1);
  EXPECT_EQ(field->state().value(), u"female"_s);
  EXPECT_EQ(field->shownText(), u"Female"_s);

  // This validator rejects every value, so the two fields below differ only in isRequired. Both
  // states hold the error, but only the required field's frame shows it.
  auto failing = [](const std::optional<QString>&) -> std::optional<QString> { return u"No"_s; };
  auto* optional = place(new DropdownField<QString>(
      {.items = genders, .name = u"a"_s, .label = u"A"_s, .validator = failing}));
  auto* required = place(new DropdownField<QString>({.isRequired = true,
                                                     .items = genders,
                                                     .name = u"b"_s,
                                                     .label = u"B"_s,
                                                     .validator = failing}));
  emit optional->button()->activated(0);
  emit required->button()->activated(0);
  EXPECT_TRUE(optional->state().hasError());
  EXPECT_FALSE(optional->frame()->hasError()) << "not required: no error shown";
  EXPECT_TRUE(required->frame()->hasError());
  EXPECT_EQ(required->frame()->errorLine()->text(), u"No"_s);

  // A plain enum's chosen item shows (its value has no text of its own).
  enum class Side { left, right };
  auto* sides =
      place(new DropdownField<Side>({.initialValue = Side::right,
                                     .items = {{Side::left, u"Left"_s}, {Side::right, u"Right"_s}},
                                     .name = u"side"_s,
                                     .label = u"Side"_s}));
  EXPECT_EQ(sides->shownText(), u"Right"_s);

  // A dropdown without items counts as disabled: its frame says so and a click on the arrow opens
  // no list.
  auto* empty = place(new DropdownField<QString>({.name = u"c"_s, .label = u"C"_s}));
  EXPECT_FALSE(empty->frame()->fieldEnabled());
  EXPECT_FALSE(empty->canChoose());
  QTest::mouseClick(empty->arrow(), Qt::LeftButton);
  EXPECT_FALSE(empty->button()->view()->isVisible());
}

TEST_F(FormFieldsTest, SearchableDropdownTakesTheSheetsChoice) {
  int opened = 0;
  // The sheet answers with an index into the items and not with a value, so 2 picks the third one,
  // 30. The callback reads this variable by reference, so the test can change the answer between
  // two openings.
  std::optional<int> answer = 2;
  QString title;
  auto* field = place(new SearchableDropdownField<int>(
      {.items = {{10, u"Ten"_s}, {20, u"Twenty"_s}, {30, u"Thirty"_s}},
       .name = u"n"_s,
       .placeholder = u"Input Size..."_s,
       .label = u"Size"_s,
       .openSheet = [&](QWidget*, const QStringList&,
                        const QString& t) -> QCoro::Task<std::optional<int>> {
         ++opened;
         title = t;
         co_return answer;
       }}));
  EXPECT_EQ(field->content()->text(), u"Input Size..."_s);
  // The callback returns its answer without waiting for anything, so the value can be checked
  // right after the click.
  tapFrame(field->frame());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(title, u"Size"_s);
  EXPECT_EQ(field->state().value(), 30);
  EXPECT_EQ(field->content()->text(), u"Thirty"_s);

  // An empty answer stands for a sheet closed without a choice. It must count as an opening but
  // leave 30 in place.
  answer.reset();
  QTest::mouseClick(field->arrow(), Qt::LeftButton);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(field->state().value(), 30) << "closed without a choice";

  field->state().setEnabled(false);
  tapFrame(field->frame());
  QTest::mouseClick(field->arrow(), Qt::LeftButton);
  EXPECT_EQ(opened, 2) << "disabled: nothing opens";
}

TEST_F(FormFieldsTest, FilterChipsToggleAndValidateWithTheForm) {
  // Fails on a missing value and on an empty list alike, since the chips leave an empty list
  // behind once the last one is switched off.
  auto atLeastOne = [](const std::optional<QList<int>>& v) -> std::optional<QString> {
    if (!v || v->isEmpty()) return u"Pick one"_s;
    return std::nullopt;
  };
  auto* chips = place(new FilterChipGroup<int>({.name = u"tags"_s,
                                                .options = {{1, u"One"_s}, {2, u"Two"_s}},
                                                .validator = atLeastOne,
                                                .form = &form}));
  EXPECT_FALSE(chips->chipSelected(0));
  // chip() takes a position while the value holds the options' own numbers: chip 1 stands for 2.
  // The values keep the order of the taps, so the result is 2, 1 and not 1, 2.
  QTest::mouseClick(chips->chip(1), Qt::LeftButton);
  QTest::mouseClick(chips->chip(0), Qt::LeftButton);
  EXPECT_EQ(chips->state().value(), (QList<int>{2, 1}));
  EXPECT_TRUE(chips->chipSelected(0));
  // A second tap takes a value out again. After both, the value is an empty list, which fails the
  // validator, but the message stays hidden until the form is validated.
  QTest::mouseClick(chips->chip(0), Qt::LeftButton);
  QTest::mouseClick(chips->chip(1), Qt::LeftButton);
  EXPECT_EQ(chips->state().value(), QList<int>{});
  EXPECT_FALSE(chips->errorLine()->isVisibleTo(chips)) << "no check on its own changes";
  EXPECT_FALSE(form.validate());
  EXPECT_TRUE(chips->errorLine()->isVisibleTo(chips));
  EXPECT_EQ(chips->errorLine()->text(), u"Pick one"_s);

  // The click would switch the chip on, so a value that stays empty proves that the disabled group
  // ignored it.
  chips->state().setEnabled(false);
  QTest::mouseClick(chips->chip(0), Qt::LeftButton);
  EXPECT_EQ(chips->state().value(), QList<int>{});
}

TEST_F(FormFieldsTest, DateFieldOpensPickersOnlyWhileEnabled) {
  int dateCalls = 0;
  // Only the first picker is given; it counts its calls and answers with a set day. The second is
  // left empty, as this format shows no time.
  DatePickers pickers{[&](QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
                        ++dateCalls;
                        co_return QDate(2024, 5, 1);
                      },
                      {}};
  auto failing = [](const std::optional<QDateTime>&) -> std::optional<QString> { return u"No"_s; };
  auto* field = place(new DateTimeField({.name = u"dob"_s,
                                         .label = u"Date of birth"_s,
                                         .format = u"dd/MM/yyyy"_s,
                                         .placeholder = u"Input customer's Date of birth"_s,
                                         .validator = failing,
                                         .pickers = pickers}));
  EXPECT_EQ(field->input()->text(), u""_s);
  EXPECT_EQ(field->input()->placeholderText(), u"Input customer's Date of birth"_s);
  QTest::mouseClick(field->calendarButton(), Qt::LeftButton);
  // picking() stays true while a picker's answer is being taken in, so the text and the error are
  // read only once it has turned false.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !field->picking(); }, 2000));
  EXPECT_EQ(dateCalls, 1);
  EXPECT_EQ(field->input()->text(), u"01/05/2024"_s);
  EXPECT_FALSE(field->input()->hasFocus()) << "the focus is given up to the picker";
  // The failed check is kept in the state but does not reach the frame, as with a dropdown that is
  // not required.
  EXPECT_TRUE(field->state().hasError());
  EXPECT_FALSE(field->frame()->hasError()) << "not required: no red border";

  // The button, the frame and plain focus are each tried on the disabled field, and the count has
  // to stay at the one call made earlier.
  field->state().setEnabled(false);
  QTest::mouseClick(field->calendarButton(), Qt::LeftButton);
  tapFrame(field->frame());
  field->input()->setFocus();
  EXPECT_EQ(dateCalls, 1);
}

}  // namespace
}  // namespace zelmora
