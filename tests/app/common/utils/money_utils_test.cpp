/*
 * Checks, with tables of inputs and exact texts, how amounts become displayed money, how typed
 * text is cleaned and how plain numbers are shortened. Scale matters throughout: formatCurrency by
 * default and formatCurrencyShort take hundredths in both currencies, so 1250000 is $12,500.00 or
 * 12.500 đ, while roundWithCurrency, toPrecision and toCent take whole units. Calls that name no
 * currency use the one set in the fake context. Several rows sit on or beside a rounding tie,
 * where the binary value of the double decides the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/common/utils/money_utils.h"
#include "app/common/utils/whole_cents.h"
#include "fake_utils_context.h"

namespace zelmora {
namespace {

constexpr auto usd = Currency::usd;
constexpr auto vnd = Currency::vnd;

TEST(MoneyUtils, FormatCurrencyInBothCurrencies) {
  // Never passed to the formatters, yet its currency_ decides the result when no currency is
  // given, as the last calls of this test show.
  FakeUtilsContext context;
  // For vnd, isPrint and a missing symbol both drop the đ but keep the no-break space before it;
  // for usd, isPrint changes nothing. With isCent false the value is already in dollars, so 1234.5
  // gives $1,234.50. An amount that rounds to zero loses its minus sign, as -0.1 does.
  const struct {
    double value;
    CurrencyFormat format;
    const char* text;
  } cases[] = {
      {1250000, {.currency = vnd}, "12.500\u00A0đ"},
      {1250000, {.currency = vnd, .isPrint = true}, "12.500\u00A0"},
      {1250000, {.currency = vnd, .hasSymbol = false}, "12.500\u00A0"},
      {1250000, {.currency = usd}, "$12,500.00"},
      {1250000, {.currency = usd, .isPrint = true}, "$12,500.00"},
      {1250000, {.currency = usd, .hasSymbol = false}, "12,500.00"},
      {-123450, {.currency = usd}, "-$1,234.50"},
      {-123450000, {.currency = vnd}, "-1.234.500\u00A0đ"},
      {12.5, {.currency = usd}, "$0.13"},   // 0.125 rounds away from zero
      {267.5, {.currency = usd}, "$2.67"},  // 2.675 is below the tie in binary
      {1234.5, {.currency = usd, .isCent = false}, "$1,234.50"},
      {999999999, {.currency = usd}, "$9,999,999.99"},
      {50, {.currency = vnd}, "1\u00A0đ"},
      {-150, {.currency = vnd}, "-2\u00A0đ"},
      {0, {.currency = usd}, "$0.00"},
      {-0.1, {.currency = usd}, "$0.00"},
      {1e17, {.currency = usd}, "$1,000,000,000,000,000.00"},
  };
  for (const auto& c : cases) expectUtf8(formatCurrency(c.value, c.format), c.text);

  context.currency_ = vnd;  // the stored currency when none is given
  expectUtf8(formatCurrency(1250000), "12.500\u00A0đ");
  context.currency_ = usd;
  expectUtf8(formatCurrency(1250000), "$12,500.00");
}

TEST(MoneyUtils, FormatCurrencyShortSwitchesToUnitsFromOneThousand) {
  FakeUtilsContext context;
  // The switch comes at 100000 hundredths, in either sign. 99999 vnd stays in the full form
  // although it rounds to 1.000, and that form has a no-break space before đ where the short form
  // has a plain one. One decimal is kept at most: 125000 is 1.25K and becomes $1.3K.
  const struct {
    double cents;
    Currency currency;
    const char* text;
  } cases[] = {
      {99999, usd, "$999.99"},      {100000, usd, "$1K"},     {100000, vnd, "1K đ"},
      {150000000, usd, "$1.5M"},    {-250000, usd, "-$2.5K"}, {-250000, vnd, "-2.5K đ"},
      {99999, vnd, "1.000\u00A0đ"}, {123456, usd, "$1.2K"},   {250000000000, usd, "$2.5B"},
      {-99999, usd, "-$999.99"},    {125000, usd, "$1.3K"},   {0, vnd, "0\u00A0đ"},
  };
  for (const auto& c : cases) expectUtf8(formatCurrencyShort(c.cents, c.currency), c.text);
  context.currency_ = vnd;
  expectUtf8(formatCurrencyShort(150000000), "1.5M đ");
}

TEST(MoneyUtils, FormatCurrencyShortChoosesTheUnitAfterRounding) {
  FakeUtilsContext context;
  // 99995000 cents are $999,950, or 999.95K; that rounds to 1000.0K and so is shown as $1M. One
  // cent less rounds to 999.9K and keeps its unit. Above B there is nothing to move to, so the
  // last row reaches $1000B.
  const struct {
    double cents;
    Currency currency;
    const char* text;
  } cases[] = {
      // Rounding up to the next thousand moves to the next unit.
      {99999999, usd, "$1M"},
      {99995000, usd, "$1M"},
      {-99995000, usd, "-$1M"},
      {99995000, vnd, "1M đ"},
      {99994999, usd, "$999.9K"},
      {99999999999, usd, "$1B"},
      {99995000000, usd, "$1B"},
      {99994999999, usd, "$999.9M"},
      // Within a unit the rounding only carries into the next digit.
      {999950, usd, "$10K"},
      {994999, usd, "$9.9K"},
      {100000000, usd, "$1M"},
      {100000000000, usd, "$1B"},
      // B is the largest unit.
      {99999999999999, usd, "$1000B"},
  };
  for (const auto& c : cases) expectUtf8(formatCurrencyShort(c.cents, c.currency), c.text);
}

TEST(MoneyUtils, RoundWithCurrencyAndTypedText) {
  FakeUtilsContext context;
  // vnd rounds to a whole number with ties away from zero, so -2.5 gives -3. usd isn't rounded:
  // the double's own digits appear, with at least one decimal, as in 12.0.
  const struct {
    double amount;
    Currency currency;
    const char* text;
  } rounded[] = {
      {12500.4, vnd, "12500"},
      {12500.5, vnd, "12501"},
      {-2.5, vnd, "-3"},
      {1250000, vnd, "1250000"},
      {12.0, usd, "12.0"},
      {12.5, usd, "12.5"},
      {0.1 + 0.2, usd, "0.30000000000000004"},
  };
  for (const auto& c : rounded) EXPECT_EQ(roundWithCurrency(c.amount, c.currency), c.text);

  EXPECT_EQ(getOnlyNumbers(QStringLiteral("1a2 b3")), "123");
  EXPECT_EQ(getOnlyNumbers(QString::fromUtf8("٣4")), "4");  // ASCII digits only
  // Only ASCII digits and the last point survive, so "1.2." becomes "12." and not "1.2". The
  // result may be a lone point or empty, which callers have to expect.
  const struct {
    const char* typed;
    const char* doubles;
  } cleaned[] = {{"1.234.56", "1234.56"}, {"12.", "12."}, {"abc", ""},     {"", ""},
                 {"$1,234.5", "1234.5"},  {"a.b", "."},   {"1.2.", "12."}, {"..5", ".5"}};
  for (const auto& c : cleaned)
    EXPECT_EQ(getOnlyDoubles(QString::fromUtf8(c.typed)), c.doubles) << c.typed;
  // For vnd the points only group digits, so all of them go; for usd the last one is kept as the
  // decimal point.
  EXPECT_EQ(cleanTextInputCurrency(QStringLiteral("1.234.56"), vnd), "123456");
  EXPECT_EQ(cleanTextInputCurrency(QStringLiteral("1.234.56"), usd), "1234.56");

  // Typed amounts are whole units, not cents. Text without a number gives zero in the currency's
  // form, and "12.500" in vnd is read as 12500 and grouped again.
  const struct {
    const char* typed;
    Currency currency;
    const char* text;
  } inputs[] = {
      {"abc", usd, "0.00"},      {"abc", vnd, "0"},
      {"", usd, "0.00"},         {".", usd, "0.00"},
      {"12.", usd, "12.00"},     {"1,234.5", usd, "1,234.50"},
      {"12.500", vnd, "12.500"}, {"1.005", usd, "1.00"},
      {"0.125", usd, "0.13"},    {"99999999", vnd, "99.999.999"},
  };
  for (const auto& c : inputs)
    expectUtf8(formatInputCurrency(QString::fromUtf8(c.typed), c.currency), c.text);
}

TEST(MoneyUtils, CentsAndUnitsConversions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(convertDollar(12345), 123.45);
  // 12.5 cents round to 13 before the division, and a value that isn't finite gives 0 below.
  EXPECT_EQ(convertDollar(12.5), 0.13);
  EXPECT_EQ(convertDollar(nan), 0.0);
  EXPECT_EQ(convertDollar(std::numeric_limits<double>::infinity()), 0.0);
  // Ties round away from zero, so -0.5 gives -1. NaN becomes 0 and 1e300 is capped, since
  // converting either directly to a 64-bit integer would be undefined.
  const struct {
    double cents;
    std::int64_t whole;
  } records[] = {{800, 800}, {12.5, 13},           {12.49, 12}, {-0.5, -1},
                 {0.4, 0},   {15000000, 15000000}, {nan, 0},    {1e300, 9000000000000000}};
  for (const auto& c : records) EXPECT_EQ(wholeCents(c.cents), c.whole) << c.cents;

  // toCent has to agree with toPrecision: 2.675 is stored slightly below the tie, so it gives 2.67
  // and 267, while 0.125 is an exact tie and gives 0.13 and 13. The comparison is exact, so 19.99
  // must yield 1999 and not a value just under it.
  const struct {
    double units;
    double precision;
    double cents;
  } cases[] = {
      {1.005, 1.0, 100},    {0.125, 0.13, 13},    {2.675, 2.67, 267}, {12.34, 12.34, 1234},
      {19.99, 19.99, 1999}, {-0.125, -0.13, -13}, {0.0, 0.0, 0},      {125000, 125000, 12500000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ex::toPrecision(c.units), c.precision) << c.units;
    EXPECT_EQ(Ex::toCent(c.units), c.cents) << c.units;
  }

  // At most two decimals, with trailing zeros removed: 2.999 rounds to 3.00 and is shown as 3.
  const struct {
    double quantity;
    const char* text;
  } quantities[] = {{2.0, "2"},     {2.5, "2.5"},   {2.25, "2.25"}, {2.999, "3"},   {0.0, "0"},
                    {10.1, "10.1"}, {-1.5, "-1.5"}, {100, "100"},   {0.125, "0.13"}};
  for (const auto& c : quantities)
    EXPECT_EQ(Ex::toQuantityFormat(c.quantity), c.text) << c.quantity;
}

TEST(MoneyUtils, FormatNumberIsCompact) {
  // Three significant digits are kept, so 12345 gives 12.3K and 0.001234 gives 0.00123. The unit
  // follows the rounded value, which turns 999999 into 1M, and unlike the short currency form the
  // units go on to T.
  const struct {
    double number;
    const char* text;
  } cases[] = {
      {0, "0"},          {999, "999"},     {1000, "1K"},          {1234, "1.23K"},
      {1500, "1.5K"},    {12345, "12.3K"}, {123456, "123K"},      {999999, "1M"},
      {1500000, "1.5M"}, {2e9, "2B"},      {3.4e12, "3.4T"},      {-1234, "-1.23K"},
      {12.345, "12.3"},  {0.5, "0.5"},     {0.001234, "0.00123"}, {42, "42"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.number), c.text) << c.number;
}

}  // namespace
}  // namespace zelmora
