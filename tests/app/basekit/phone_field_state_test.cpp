/*
 * Checks a phone field that keeps three things in step: the country, the text laid out for it, and
 * the value in international form. Typing goes from the text controller to the value; a country
 * change or a value set from outside goes the other way and rewrites the text. Such a rewrite must
 * not come back as another change, so the tests count the reported changes as well as compare the
 * results.
 */
#include "app/basekit/phone_field_state.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using zelmora::PhoneNumberFieldState;

namespace {

// Each test names its default country, so the machine's locale plays no part.
struct Phone {
  // Declared before the state whose callback writes to it, so it is built first and destroyed
  // last.
  std::vector<std::optional<QString>> changes;
  PhoneNumberFieldState state;
  // The callback captures this, so a Phone must stay where it was built.
  explicit Phone(std::optional<QString> initial, QString defaultIso = u"VN"_s)
      : state(
            u"phone"_s, std::move(initial), {},
            [this](const std::optional<QString>& v) { changes.push_back(v); },
            std::move(defaultIso)) {}
  // Replaces the whole text and puts the caret at its end; it does not append.
  void type(const QString& text) {
    state.controller().setEditingValue(text, static_cast<int>(text.size()));
  }
};

struct StartCase {
  const char* initial;  // nullptr: none
  const char* defaultIso;
  const char* iso;
  const char* shown;
};

class PhoneStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(PhoneStart, InitialValueChoosesTheCountryAndLayout) {
  const StartCase& c = GetParam();
  std::optional<QString> initial;
  // A null pointer becomes no value, which differs from an empty string; the value must come back
  // as exactly the one that was given.
  if (c.initial) initial = QString::fromUtf8(c.initial);
  Phone phone(initial, QString::fromUtf8(c.defaultIso));
  EXPECT_EQ(phone.state.isoCode(), QString::fromUtf8(c.iso));
  EXPECT_EQ(phone.state.controller().text(), QString::fromUtf8(c.shown));
  EXPECT_EQ(phone.state.value(), initial) << "the value is left as it came";
  EXPECT_TRUE(phone.changes.empty());
}

// The number can overrule the default country, both by its prefix and by its national form:
// 0912345678 selects VN although US is the default. For VN the trunk 0 is put back in front when
// shown, so +84912345678 reads 0912 345 678. The FR number is shown as bare digits.
INSTANTIATE_TEST_SUITE_P(Phones, PhoneStart,
                         ::testing::Values(StartCase{"+84912345678", "US", "VN", "0912 345 678"},
                                           StartCase{"0912345678", "US", "VN", "0912 345 678"},
                                           StartCase{"2025550143", "VN", "US", "(202)-555-0143"},
                                           StartCase{"+12025550143", "VN", "US", "(202)-555-0143"},
                                           StartCase{"+33142685300", "VN", "FR", "142685300"},
                                           StartCase{"", "US", "US", ""},
                                           StartCase{nullptr, "VN", "VN", ""}));

TEST(PhoneNumberFieldState, TypingGivesTheInternationalForm) {
  Phone phone(std::nullopt);
  // Nine digits without the trunk 0 fill the slots from the left, hence 9123 456 78, yet the value
  // is the same as when the 0 is typed.
  phone.type(u"912345678"_s);
  EXPECT_EQ(phone.state.controller().text(), u"9123 456 78"_s);
  EXPECT_EQ(phone.state.value(), u"+84912345678"_s);

  Phone trunk(std::nullopt);
  trunk.type(u"0912345678"_s);
  EXPECT_EQ(trunk.state.value(), u"+84912345678"_s) << "the trunk 0 is not part of the value";

  Phone older(u"0912345678"_s);
  older.type(u"0912 345 6789"_s);  // an eleventh digit is cut off by the mask
  EXPECT_EQ(older.state.controller().text(), u"0912 345 678"_s);
  older.type(u"0912 345 67"_s);
  EXPECT_EQ(older.state.value(), u"+8491234567"_s);

  Phone letters(std::nullopt, u"US"_s);
  letters.type(u"20a2-55x5"_s);
  EXPECT_EQ(letters.state.controller().text(), u"(202)-555"_s);
  EXPECT_EQ(letters.state.value(), u"+1202555"_s);
  letters.type(u""_s);
  EXPECT_EQ(letters.state.value(), u""_s) << "no digits give the empty value";
}

TEST(PhoneNumberFieldState, ChangingTheCountryMovesTheDigits) {
  Phone vn(std::nullopt);
  vn.type(u"0912345678"_s);
  // Forgets the changes from typing, so that only those of the country change are counted.
  vn.changes.clear();
  // The trunk 0 is dropped before the digits move: 912345678 is laid on the US mask, and its last
  // slot stays empty.
  vn.state.onCountryChanged(u"US"_s);
  EXPECT_EQ(vn.state.isoCode(), u"US"_s);
  EXPECT_EQ(vn.state.controller().text(), u"(912)-345-678"_s);
  EXPECT_EQ(vn.state.value(), u"+1912345678"_s);
  EXPECT_EQ(vn.changes, (std::vector<std::optional<QString>>{u"+1912345678"_s}))
      << "one change, not an echo per rewrite";

  Phone us(std::nullopt, u"US"_s);
  us.type(u"2025550143"_s);
  // Going to VN puts a trunk 0 in front, which makes eleven digits out of ten; the value leaves it
  // out again.
  us.state.onCountryChanged(u"VN"_s);
  EXPECT_EQ(us.state.controller().text(), u"02025550143"_s) << "eleven digits: the 15-slot mask";
  EXPECT_EQ(us.state.value(), u"+842025550143"_s);

  us.changes.clear();
  us.state.onCountryChanged(u"VN"_s);
  us.state.onCountryChanged(u""_s);
  EXPECT_TRUE(us.changes.empty()) << "the same country, or none, changes nothing";
}

TEST(PhoneNumberFieldState, ValueFromOutsideRedrawsOnlyWhenItDiffers) {
  Phone phone(std::nullopt);
  phone.type(u"0912345678"_s);
  // The caret serves as a marker: rewriting the text would move it away from 2.
  phone.state.controller().setCursor(2);

  phone.state.didChange(u"+84912345678"_s);
  EXPECT_EQ(phone.state.controller().cursor(), 2) << "the same number does not rewrite the input";

  phone.changes.clear();
  phone.state.didChange(u"+12025550143"_s);
  EXPECT_EQ(phone.state.isoCode(), u"US"_s);
  EXPECT_EQ(phone.state.controller().text(), u"(202)-555-0143"_s);
  EXPECT_EQ(phone.changes.size(), 1u) << "the rewrite does not come back as a change";

  // The value goes back to the initial one, which is none here and not the empty string that
  // clearing by typing gives.
  phone.state.reset();
  EXPECT_EQ(phone.state.value(), std::nullopt);
  EXPECT_EQ(phone.state.controller().text(), u""_s) << "a reset clears the input too";
}

}  // namespace
