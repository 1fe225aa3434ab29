#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "app/common/json/json_codec.h"
#include "app/common/json/number_text.h"

namespace zelmora {
namespace {

TEST(NumberText, FormatDoubleGivesShortestRoundTripText) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {12500.0, "12500.0"},
      {12.5, "12.5"},
      {12.0, "12.0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-1234.5, "-1234.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {123456789.125, "123456789.125"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {0.000001, "0.000001"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDouble(c.value), c.text) << c.text;
}

TEST(NumberText, FixedHalfAwayRoundsTheExactBinaryValue) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.125, 2, "0.13"},                           // exactly representable tie: away from zero
      {-0.125, 2, "-0.13"},    {2.675, 2, "2.67"},  // 2.67499999... in binary
      {1.005, 2, "1.00"},                           // 1.00499999...
      {999.995, 2, "1000.00"},  // 999.99500000000000455 in binary: carries into a new digit
      {9.995, 2, "9.99"},      {1234.5, 2, "1234.50"},
      {0.5, 0, "1"},           {1.5, 0, "2"},
      {2.5, 0, "3"},           {-2.5, 0, "-3"},
      {0.0, 2, "0.00"},        {-0.001, 2, "0.00"},  // no "-0.00"
      {5e-324, 2, "0.00"},     {0.05, 1, "0.1"},     // 0.05000000000000000277
      {0.15, 1, "0.1"},                              // 0.14999999999999999445
      {1e21, 2, "1e+21"},      {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixedHalfAway(c.value, c.decimals), c.text) << formatDouble(c.value);
  EXPECT_EQ(roundHalfAway(0.125, 2), 0.13);
  EXPECT_EQ(roundHalfAway(2.675, 2), 2.67);
  EXPECT_EQ(roundHalfAway(-8.345, 2), -8.35);  // -8.3450000000000006395
  EXPECT_TRUE(std::isnan(roundHalfAway(std::numeric_limits<double>::quiet_NaN(), 2)));
}

TEST(NumberText, TryParseDoubleAcceptsDecimalTextOnly) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12.5", 12.5},         {" 12 ", 12.0},
      {"12.", 12.0},          {".5", 0.5},
      {"-3", -3.0},           {"+4", 4.0},
      {"1e3", 1000.0},        {"", std::nullopt},
      {".", std::nullopt},    {"abc", std::nullopt},
      {"1,5", std::nullopt},  {"inf", std::nullopt},
      {"nan", std::nullopt},  {"1e400", std::nullopt},
      {"--1", std::nullopt},  {"+-1", std::nullopt},
      {"0x10", std::nullopt}, {"12 5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tryParseDouble(c.text), c.value) << '"' << c.text << '"';
}

// Doubles of every kind the wire carries: amounts in cents, integral values, random bits.
std::vector<double> generatedDoubles() {
  std::mt19937_64 rng(20240301);
  std::vector<double> out;
  for (int i = 0; i < 150; ++i) {
    const double cents =
        static_cast<double>(static_cast<std::int64_t>(rng() % 2'000'000'000) - 1'000'000'000);
    out.push_back(cents);
    out.push_back(cents / 100.0);
  }
  for (int i = 0; i < 300; ++i) {
    double d = std::bit_cast<double>(rng());
    if (std::isfinite(d)) out.push_back(d);
  }
  for (int i = 0; i < 100; ++i)
    out.push_back(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
  return out;
}

TEST(NumberText, WrittenDoublesReadBackBitForBit) {
  const std::vector<double> values = generatedDoubles();
  ASSERT_GT(values.size(), 400u);
  for (double x : values) {
    const std::string text = formatDouble(x);
    const std::optional<double> back = tryParseDouble(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(x)) << text;

    const std::string wire = dumpJson(encodeJson(x));
    const Json parsed = parseJson(wire);
    ASSERT_TRUE(parsed.is_number_float()) << wire;  // a double never becomes an integer on the wire
    EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed.get<double>()), std::bit_cast<std::uint64_t>(x))
        << wire;
  }
}

}  // namespace
}  // namespace zelmora
