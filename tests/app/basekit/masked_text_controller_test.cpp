/*
 * Checks two text controllers that rewrite whatever is put into them. The first lays characters on
 * a mask, skips those that fit no slot and cuts off the rest; the second reads the text as an
 * amount by its digits and writes it grouped with fixed decimals. Tests drive them as an input
 * would, by setting the whole new text with its caret, then compare the rewritten text and the
 * caret. Input too long for a mask is shortened, whereas an amount out of range is refused and the
 * old text stays.
 */
#include "app/basekit/masked_text_controller.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using zelmora::MaskedTextController;
using zelmora::MoneyMaskedTextController;

namespace {

struct MaskCase {
  const char* mask;
  const char* typed;
  const char* shown;
};

class MaskTable : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTable, TypedTextIsLaidOnTheMask) {
  const MaskCase& c = GetParam();
  MaskedTextController controller(QString::fromUtf8(c.mask));
  const QString typed = QString::fromUtf8(c.typed);
  // The caret is given at the end of the raw text, which may be longer or shorter than the masked
  // one, so the controller has to place it anew.
  controller.setEditingValue(typed, static_cast<int>(typed.size()));
  EXPECT_EQ(controller.text(), QString::fromUtf8(c.shown));
  EXPECT_EQ(controller.cursor(), controller.text().size()) << "caret at the end";
}

// In these rows 0 takes a digit, A a letter, @ either of them and * the punctuation as well; other
// mask characters are written as they stand. Characters that do not fit are skipped without using
// up a slot: 1a2b34 on AA-00 loses 1 and 2 while looking for letters and gives ab-34. A literal
// after the last filled slot waits for the next character, so 123 gives (123 without the closing
// bracket, but a refused letter still brings out the opening one.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskTable,
    ::testing::Values(
        MaskCase{"(000)-000-0000", "1234567890", "(123)-456-7890"},
        MaskCase{"(000)-000-0000", "12a3b45cc67890", "(123)-456-7890"},
        MaskCase{"(000)-000-0000", "12345678901", "(123)-456-7890"},
        MaskCase{"(000)-000-0000", "123", "(123"}, MaskCase{"(000)-000-0000", "a", "("},
        MaskCase{"(000)-000-0000", "(123)-4", "(123)-4"},
        MaskCase{"0000 000 000", "0912345678", "0912 345 678"},
        MaskCase{"0000 000 000", "0912", "0912"}, MaskCase{"0000 000 000", "09123", "0912 3"},
        MaskCase{"AA-00", "ab12", "ab-12"}, MaskCase{"AA-00", "1a2b34", "ab-34"},
        MaskCase{"@@@", "a-1_b", "a1b"}, MaskCase{"**", "-_x", "-_"}, MaskCase{"000", "", ""}));

TEST(MaskedTextController, MasksTheInitialTextAndReMasksOnANewMask) {
  MaskedTextController controller(u"0000 000 000"_s, u"0912345678"_s);
  EXPECT_EQ(controller.text(), u"0912 345 678"_s);

  // The spaces of the old mask fit no digit slot of the new one and fall away, which leaves
  // 0912345678 to be laid out again.
  controller.updateMask(u"(000)-000-0000"_s);
  EXPECT_EQ(controller.text(), u"(091)-234-5678"_s) << "the same digits in the new mask";
  EXPECT_EQ(controller.cursor(), controller.text().size());
}

TEST(MaskedTextController, ListenersSeeOnlyTheMaskedTextOnce) {
  MaskedTextController controller(u"(000)-000-0000"_s);
  QStringList seen;
  // The listener reads the controller while the signal is being sent, so a signal sent before
  // masking would put the raw 12x into the list.
  QObject::connect(&controller, &zelmora::TextController::changed, &controller,
                   [&] { seen << controller.text(); });
  controller.setEditingValue(u"12x"_s, 3);
  EXPECT_EQ(seen, QStringList{u"(12"_s});

  // A letter that does not fit changes nothing, so nobody is told.
  controller.setEditingValue(u"(12x"_s, 4);
  EXPECT_EQ(controller.text(), u"(12"_s);
  // The caret was given as 4, behind the refused letter, and comes back to the end of the kept
  // text.
  EXPECT_EQ(controller.cursor(), 3);
  controller.setText(u"(12"_s);
  EXPECT_EQ(seen.size(), 1) << "neither a refused letter nor an equal text is a change";
}

TEST(MaskedTextController, HugePastedTextIsCutToTheMask) {
  MaskedTextController controller(u"000"_s);
  // The mask has three slots, so three characters are kept; the caret passed in lies far beyond
  // the result.
  controller.setEditingValue(QString(100000, u'9'), 100000);
  EXPECT_EQ(controller.text(), u"999"_s);
}

struct MoneyValueCase {
  int precision;
  // Goes between groups of three integer digits; with two decimals the decimal mark is a point.
  const char* separator;
  double value;
  const char* shown;
};

class MoneyValueTable : public ::testing::TestWithParam<MoneyValueCase> {};

TEST_P(MoneyValueTable, ValueIsShownGroupedWithItsDecimals) {
  const MoneyValueCase& c = GetParam();
  MoneyMaskedTextController controller(c.precision, QString::fromUtf8(c.separator), c.value);
  EXPECT_EQ(controller.text(), QString::fromUtf8(c.shown));
}

// Values are rounded to the precision: 1234567.891 ends in .89, and 0.125, which a double holds
// exactly, goes up to 0.13. Precision 0 leaves out the decimal mark, so the point is free to be
// the group separator.
INSTANTIATE_TEST_SUITE_P(
    Money, MoneyValueTable,
    ::testing::Values(MoneyValueCase{2, ",", 1234567.891, "1,234,567.89"},
                      MoneyValueCase{2, ",", 0, "0.00"}, MoneyValueCase{2, ",", 0.05, "0.05"},
                      MoneyValueCase{2, ",", 0.125, "0.13"}, MoneyValueCase{2, ",", 100, "100.00"},
                      MoneyValueCase{0, ".", 1234567, "1.234.567"},
                      MoneyValueCase{0, ".", 123, "123"}, MoneyValueCase{0, ".", 1234, "1.234"},
                      MoneyValueCase{0, ".", 0, "0"}));

// Each step replaces the whole text, as an input does after a key.
struct MoneyTypingCase {
  int precision;
  const char* separator;
  std::vector<std::pair<const char*, const char*>> steps;  // text typed, text shown
};

class MoneyTypingTable : public ::testing::TestWithParam<MoneyTypingCase> {};

TEST_P(MoneyTypingTable, DigitsEnterFromTheRight) {
  const MoneyTypingCase& c = GetParam();
  MoneyMaskedTextController controller(c.precision, QString::fromUtf8(c.separator));
  // One controller goes through all the steps of a row, so each text is typed over what the step
  // before it left.
  for (const auto& [typed, shown] : c.steps) {
    const QString text = QString::fromUtf8(typed);
    controller.setEditingValue(text, static_cast<int>(text.size()));
    EXPECT_EQ(controller.text(), QString::fromUtf8(shown)) << "after typing " << typed;
    EXPECT_EQ(controller.cursor(), controller.text().size());
  }
}

// Only the digits count, and with precision 2 the last two are decimals: 0.501 is read as 501
// hundredths and shown as 5.01, and 1.2.3,4x5 as 12345 hundredths. Text without digits shows zero.
// With precision 0 the points are dropped as well, so 1.2345 becomes 12.345.
INSTANTIATE_TEST_SUITE_P(
    Money, MoneyTypingTable,
    ::testing::Values(
        MoneyTypingCase{2, ",", {{"0.005", "0.05"}, {"0.050", "0.50"}, {"0.501", "5.01"}}},
        // A lone digit typed over the whole text (a selection) is the last decimal too: never
        // 5.00 with the next digits appended to it.
        MoneyTypingCase{2, ",", {{"5", "0.05"}, {"0.050", "0.50"}, {"0.5", "0.05"}}},
        MoneyTypingCase{2, ",", {{"1.2.3,4x5", "123.45"}, {"abc", "0.00"}, {"", "0.00"}}},
        MoneyTypingCase{
            0, ".", {{"1", "1"}, {"12", "12"}, {"1234", "1.234"}, {"1.2345", "12.345"}}},
        MoneyTypingCase{0, ".", {{"12.3", "123"}, {"1.23.4", "1.234"}, {"", "0"}}}));

// Separators are ignored here too, but a lone digit is read differently from typing: with
// precision 2 the text 5 is the whole number 5, while 05 has enough digits for the decimals and is
// 0.05. In the same way 1.2.3 is 123 hundredths, or 1.23.
TEST(MoneyMaskedTextController, TextIsReadByItsDigits) {
  struct {
    int precision;
    const char* text;
    double value;
  } cases[] = {
      {2, "1,234.56", 1234.56},
      {2, "5", 5},
      {2, "05", 0.05},
      {2, "", 0},
      {2, "x", 0},
      {2, "1.2.3", 1.23},
      {0, "1.234.567", 1234567},
      {0, "", 0},
      {0, "7", 7},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(MoneyMaskedTextController::readNumber(QString::fromUtf8(c.text), c.precision),
                     c.value)
        << c.text;

  MoneyMaskedTextController controller(2, u","_s, 12.5);
  EXPECT_DOUBLE_EQ(controller.numberValue(), 12.5);
}

TEST(MoneyMaskedTextController, AThirteenthIntegerDigitIsRefused) {
  // Twelve characters once rounded to a whole number: .99 would round up to thirteen.
  MoneyMaskedTextController controller(2, u","_s, 999999999999.4);
  ASSERT_EQ(controller.text(), u"999,999,999,999.40"_s);
  // One more digit would shift the amount to 9,999,999,999,994.01, which has thirteen integer
  // digits, so the whole edit is refused rather than cut.
  controller.setEditingValue(u"999,999,999,999.401"_s, 19);
  EXPECT_EQ(controller.text(), u"999,999,999,999.40"_s);
  EXPECT_DOUBLE_EQ(controller.numberValue(), 999999999999.4);
  // Within exact cents: the largest amount times 100 is far below 2^53.
  EXPECT_LT(controller.numberValue() * 100, 9007199254740992.0);

  // Rounds to 1,000,000,000,000 and is refused, whereas the same amount ending in .4 rounds down
  // and was accepted above. A value that is not a number leaves the text alone too.
  controller.updateValue(999999999999.5);
  EXPECT_EQ(controller.text(), u"999,999,999,999.40"_s);
  controller.updateValue(std::nan(""));
  EXPECT_EQ(controller.text(), u"999,999,999,999.40"_s);

  MoneyMaskedTextController dong(0, u"."_s, 5);
  // Unlike a mask, which would keep the first digits, the amount is refused as a whole and the 5
  // stays.
  dong.setEditingValue(QString(400, u'9'), 400);  // a pasted wall of digits
  EXPECT_EQ(dong.text(), u"5"_s);
}

}  // namespace
