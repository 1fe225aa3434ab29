#include "app/basekit/numeric_keypad_rules.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;
using zelmora::Currency;
using zelmora::KeyboardLFnType;
using zelmora::KeypadMode;
using zelmora::NumericKeypadRules;

namespace {

const char* const kRemove = "<";

constexpr KeypadMode kDollars{KeyboardLFnType::decimal, true, Currency::usd};
constexpr KeypadMode kDong{KeyboardLFnType::thousand, true, Currency::vnd};
constexpr KeypadMode kPercent{KeyboardLFnType::dot, false, Currency::usd};
constexpr KeypadMode kPlain{KeyboardLFnType::decimal, false, Currency::usd};

struct Sequence {
  const char* name;
  KeypadMode mode;
  const char* start;
  std::vector<const char*> keys;  // kRemove for the remove key
  std::vector<const char*> texts;
};

class KeypadSequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(KeypadSequences, EachKeyGivesTheNextText) {
  const Sequence& s = GetParam();
  ASSERT_EQ(s.keys.size(), s.texts.size());
  QString text = QString::fromUtf8(s.start);
  for (size_t i = 0; i < s.keys.size(); ++i) {
    const QString key = QString::fromUtf8(s.keys[i]);
    text = key == QLatin1String(kRemove) ? NumericKeypadRules::remove(text, s.mode)
                                         : NumericKeypadRules::tap(text, key, s.mode);
    EXPECT_EQ(text, QString::fromUtf8(s.texts[i])) << "key " << i << " (" << s.keys[i] << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeypadSequences,
    ::testing::Values(
        Sequence{"dollars",
                 kDollars,
                 "",
                 {"1", "2", "5", "00", kRemove, kRemove},
                 {"0.01", "0.12", "1.25", "125.00", "12.50", "1.25"}},
        Sequence{"dong",
                 kDong,
                 "",
                 {"5", "000", "0", kRemove, kRemove},
                 {"5", "5.000", "50.000", "5.000", "500"}},
        Sequence{
            "percent", kPercent, "", {"1", "2", ".", ".", "5"}, {"1", "12", "12.", "12.", "12.5"}},
        Sequence{"plain", kPlain, "", {"4", "00", kRemove}, {"4", "400", "40"}},
        Sequence{"dollarsZero", kDollars, "", {"0"}, {"0.00"}},
        Sequence{"dollarsZeros", kDollars, "", {"00", "7"}, {"0.00", "0.07"}},
        Sequence{"dollarsAtLimit",
                 kDollars,
                 "1,234,567.89",
                 {"9", "1"},
                 {"12,345,678.99", "12,345,678.99"}},
        Sequence{"dollarsFloor", kDollars, "0.00", {kRemove, kRemove}, {"0.00", "0.00"}},
        Sequence{"dollarsGrouping",
                 kDollars,
                 "",
                 {"1", "2", "3", "4", "5", "6"},
                 {"0.01", "0.12", "1.23", "12.34", "123.45", "1,234.56"}},
        Sequence{"dongLastDigit", kDong, "5", {kRemove, "7"}, {"0", "7"}},
        Sequence{"dongGrouping",
                 kDong,
                 "",
                 {"1", "2", "000", "000"},
                 {"1", "12", "12.000", "12.000.000"}},
        Sequence{"percentDotFirst", kPercent, "", {".", ".", "5"}, {".", ".", ".5"}},
        Sequence{"plainLeadingZeros",
                 kPlain,
                 "",
                 {"00", "5", kRemove, kRemove, kRemove},
                 {"00", "005", "00", "0", ""}},
        Sequence{"plainLimit", kPlain, "1234567890123", {"4"}, {"1234567890123"}},
        // Other input left letters, commas or several points in the text: the amount is read
        // from the digits (and the last point) and the text is whole again after one key.
        Sequence{"dollarsJunk", kDollars, "1a.2.5", {"0"}, {"125.00"}},
        Sequence{"dongJunk", kDong, "5x.0y", {"0"}, {"500"}},
        Sequence{"dollarsLetters", kDollars, "abc", {"5", kRemove}, {"50.00", "5.00"}},
        Sequence{"plainSecondPoint", kPlain, "1.2", {"."}, {"1.2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NumericKeypadRules, AmountsNeverLeaveExactCents) {
  // Twelve pasted digits still take a key, but dollars times 1,000 or dong with three more
  // zeros would no longer be a whole number of cents that a double holds exactly.
  const QString pasted = u"999999999999"_s;
  EXPECT_EQ(
      NumericKeypadRules::tap(pasted, u"000"_s, {KeyboardLFnType::thousand, true, Currency::usd}),
      pasted);
  EXPECT_EQ(NumericKeypadRules::tap(pasted, u"000"_s, kDong), pasted);
  // The largest amount a key can reach in range is accepted.
  EXPECT_EQ(NumericKeypadRules::tap(u"99999999999"_s, u"0"_s, kDollars), u"9,999,999,999,900.00"_s);
  EXPECT_EQ(NumericKeypadRules::tap(u"99999999999"_s, u"00"_s, kDollars), u"99999999999"_s);

  // A pasted wall of digits cannot come back into range one digit at a time: remove clears it.
  const QString wall(40, u'9');
  EXPECT_EQ(NumericKeypadRules::remove(wall, kDollars), u"0.00"_s);
  EXPECT_EQ(NumericKeypadRules::remove(wall, kDong), u"0"_s);
}

TEST(NumericKeypadRules, ExtraKeyLabels) {
  EXPECT_EQ(zelmora::keyLabel(KeyboardLFnType::decimal), u"00"_s);
  EXPECT_EQ(zelmora::keyLabel(KeyboardLFnType::thousand), u"000"_s);
  EXPECT_EQ(zelmora::keyLabel(KeyboardLFnType::dot), u"."_s);
}

}  // namespace
