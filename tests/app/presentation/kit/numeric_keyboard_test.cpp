/*
 * Checks the numeric keypad and the shortcut strip by clicking their real key widgets, found by
 * object name. The keypad and a text field share one TextController, so a click edits the shared
 * text and the field shows the result. The strip has no link to the keypad here: the inset and the
 * actions it is given decide whether it shows.
 */
#include "app/presentation/kit/numeric_keyboard.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/presentation/kit/form/text_fields.h"
#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

class NumericKeyboardTest : public testing::Test {
 protected:
  // Needs keypad to be set. A failed ASSERT leaves only this helper, so a missing key skips its
  // click and the calling test goes on.
  void press(const QString& name) {
    auto* key = keypad->findChild<QWidget*>(name);
    ASSERT_NE(key, nullptr) << name.toStdString();
    QTest::mouseClick(key, Qt::LeftButton);
  }

  zelmora_test::ScopedDesignScale scale;
  QWidget window;
  TextController amount;
  NumericKeyboardController* keypad = nullptr;
};

TEST_F(NumericKeyboardTest, KeysEditTheSharedTextAndTheDisplayFollows) {
  keypad =
      new NumericKeyboardController(&amount, KeyboardLFnType::decimal, true, std::nullopt, &window);
  keypad->setCurrency(Currency::usd);
  auto* display = new CustomTextField(&amount, &window);
  keypad->setGeometry(0, 100, 400, 300);
  window.resize(400, 400);
  window.show();

  // The text expected after each key. Digits enter from the right as hundredths: 1, 2, 5 give
  // 0.01, 0.12, 1.25. The extra key adds two zeros, 1.25 to 125.00, and remove drops the last
  // digit, 125.00 to 12.50.
  const std::pair<const char*, const char*> steps[] = {
      {"key_1", "0.01"},       {"key_2", "0.12"},       {"key_5", "1.25"},
      {"key_extra", "125.00"}, {"key_remove", "12.50"}, {"key_remove", "1.25"}};
  int changes = 0;
  QObject::connect(&amount, &TextController::changed, &amount, [&] { ++changes; });
  for (const auto& [key, text] : steps) {
    press(QString::fromLatin1(key));
    EXPECT_EQ(amount.text(), QString::fromLatin1(text)) << key;
  }
  EXPECT_EQ(display->input()->text(), u"1.25"_s);
  EXPECT_EQ(changes, 6) << "each key tells the listeners, none is throttled away";

  // The discount sheets switch to percent entry: the extra key follows at once.
  keypad->setMode(KeyboardLFnType::dot, false);
  EXPECT_EQ(keypad->keyboard()->extraLabel(), u"."_s);
  amount.clear();
  // Here digits append as typed and a second dot is ignored, so 1, 2, dot, dot, 5 reads 12.5.
  for (const char* key : {"key_1", "key_2", "key_extra", "key_extra", "key_5"})
    press(QString::fromLatin1(key));
  EXPECT_EQ(amount.text(), u"12.5"_s);
}

TEST_F(NumericKeyboardTest, ShortcutStripShowsOnlyOverAnOpenKeyboard) {
  int taps = 0;
  auto* strip = new KeyboardShortcutAccessory({{u"00"_s, [&] { ++taps; }}, {u"000"_s, [] {}}},
                                              Qt::AlignRight, &window);
  window.resize(600, 800);
  window.show();
  strip->setKeyboardInset(0);
  EXPECT_FALSE(strip->isVisible());
  strip->setKeyboardInset(300);
  EXPECT_TRUE(strip->isVisible());
  // QRect's bottom() is top + height - 1, so one is added to get the strip's lower edge, 500 here.
  EXPECT_EQ(strip->geometry().bottom() + 1, 800 - 300) << "sits on top of the keyboard";
  QTest::mouseClick(strip->findChild<QWidget*>(u"shortcut_0"_s), Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  strip->setKeyboardInset(0);
  EXPECT_FALSE(strip->isVisible()) << "gone as soon as the keyboard closes";
  strip->setKeyboardInset(300);
  // The inset is back at 300, so only the empty action list can hide the strip.
  strip->setActions({});
  EXPECT_FALSE(strip->isVisible());
}

}  // namespace
}  // namespace zelmora
