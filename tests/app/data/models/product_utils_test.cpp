/*
 * Pins down the money rules of product pricing with tables of small cases: time-billed spans,
 * prices by opening hour and size, the choice between discounts, priority order and the tax of a
 * bundle. Small helpers build the inputs, partly by decoding JSON, and the calls under test take
 * the shop's zone and mostly a clock as arguments, so a case fixes its own "now". Weekday cases
 * rest on 14 December 2026 being a Monday. A missing zone and an unknown zone are separate inputs:
 * billing falls back to the base price for both, while getDynamicPrice tells them apart.
 */
#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include "app/data/models/product_utils.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"

namespace zelmora {
namespace {

using test::qs;

using test::at;
using test::kBerlin;
using test::kSaigon;

// Sets both ends of the period and leaves the other metadata fields at their defaults. The case
// for a period without an end therefore builds the struct directly.
BillableProductMetadata span(const DateTime& start, const DateTime& end) {
  BillableProductMetadata m;
  m.startTime = start;
  m.endTime = end;
  return m;
}

// A price setting with one opening-hour entry of `type` and ranges "from-to@price".
ProductSettingPrice openingSetting(
    int type, std::initializer_list<std::tuple<const char*, const char*, double>> ranges,
    const char* startAt = nullptr, const char* endAt = nullptr) {
  // The ranges keep the order they are given in, which matters because an earlier range takes the
  // minutes that a later one also covers.
  Json list = Json::array();
  for (const auto& [from, to, price] : ranges)
    list.push_back({{"fromHour", from}, {"toHour", to}, {"price", price}});
  // A bound left as nullptr becomes JSON null, and the cases then expect the setting to apply
  // without a limit on that side.
  Json s = {{"id", "s"},
            {"startAt", startAt ? Json(startAt) : Json()},
            {"endAt", endAt ? Json(endAt) : Json()},
            {"jsonOpeningHourPrices", Json::array({{{"type", type}, {"timeRanges", list}}})}};
  return ProductSettingPrice::fromJson(s);
}

// 2026-12-14 is a Monday.
TEST(BillablePriceTest, WorkedExamplesAndMinuteRules) {
  const FixedClock clock(at(kSaigon, 2026, 12, 14, 15, 0).microsecondsSinceEpoch());
  // Prices are per hour and the base is 60000, or 1000 a minute, so the sums can be checked by
  // hand. In the first case 10:00 to 12:30 is 150 minutes: 60 at 120000 an hour give 120000 and
  // the other 90 at base give 90000, together 210000. Each calendar day of a span is matched by
  // its own weekday: type 2 misses Monday's 30 minutes, which cost 30000, but takes Tuesday's 45
  // minutes for 90000.
  const struct {
    const char* name;
    std::optional<BillableProductMetadata> metadata;
    // Whether a setting's dates allow it is decided for the whole period, not minute by minute.
    // With an end at 00:30 and a period from 23:00 to 01:00 the setting drops out entirely, so
    // both hours cost base, 120000.
    std::vector<ProductSettingPrice> settings;
    // Without a usable zone there is no local day or hour to match ranges against, so 10:00 to
    // 12:30 costs 150 minutes at base, 150000, although a range lies inside it.
    std::optional<QString> zone;
    // Seconds are cut from both ends before subtracting: 10:00:59 becomes 10:00 and 10:01:00 stays
    // 10:01, so one elapsed second is billed as a minute, 1000. An end at or before the start
    // gives 0, not a negative price.
    double expected;
  } cases[] = {
      {"one range inside the span",
       span(at(kSaigon, 2026, 12, 14, 10, 0), at(kSaigon, 2026, 12, 14, 12, 30)),
       {openingSetting(99, {{"11:00", "12:00", 120000}})},
       kSaigon,
       210000},
      {"over midnight, no setting matches: 30 + 45 minutes at base",
       span(at(kSaigon, 2026, 12, 14, 23, 30), at(kSaigon, 2026, 12, 15, 0, 45)),
       {openingSetting(3, {{"00:00", "23:59", 999999}})},
       kSaigon,
       75000},
      {"the next day's own weekday entry prices its segment",
       span(at(kSaigon, 2026, 12, 14, 23, 30), at(kSaigon, 2026, 12, 15, 0, 45)),
       {openingSetting(2, {{"00:00", "01:00", 120000}})},
       kSaigon,
       30000 + 90000},
      {"a range whose start lies after its end runs over midnight on each day",
       span(at(kSaigon, 2026, 12, 14, 21, 0), at(kSaigon, 2026, 12, 15, 1, 30)),
       {openingSetting(99, {{"22:00", "01:00", 120000}})},
       kSaigon,
       60000 + 240000 + 120000 + 30000},
      {"seconds are ignored: 10:00:59 to 10:01:00 is one minute",
       span(at(kSaigon, 2026, 12, 14, 10, 0, 59), at(kSaigon, 2026, 12, 14, 10, 1, 0)),
       {openingSetting(99, {{"20:00", "21:00", 120000}})},
       kSaigon,
       1000},
      {"end equal to start",
       span(at(kSaigon, 2026, 12, 14, 10, 0), at(kSaigon, 2026, 12, 14, 10, 0)),
       {},
       kSaigon,
       0},
      {"end before start",
       span(at(kSaigon, 2026, 12, 14, 11, 0), at(kSaigon, 2026, 12, 14, 10, 0)),
       {},
       kSaigon,
       0},
      {"a setting ending before the period's end does not apply on any day",
       span(at(kSaigon, 2026, 12, 14, 23, 0), at(kSaigon, 2026, 12, 15, 1, 0)),
       {openingSetting(99, {{"00:00", "23:59", 120000}}, nullptr, "2026-12-15T00:30:00.000+07:00")},
       kSaigon,
       120000},
      {"setting bounds lose their seconds: a start at 10:00:30 holds from 10:00",
       span(at(kSaigon, 2026, 12, 14, 10, 0), at(kSaigon, 2026, 12, 14, 11, 0)),
       {openingSetting(99, {{"10:00", "11:00", 120000}}, "2026-12-14T10:00:30.000+07:00")},
       kSaigon,
       120000},
      {"shop without a time zone: minutes at base",
       span(at(kSaigon, 2026, 12, 14, 10, 0), at(kSaigon, 2026, 12, 14, 12, 30)),
       {openingSetting(99, {{"11:00", "12:00", 120000}})},
       std::nullopt,
       150000},
      {"no end runs to now (15:00)",
       BillableProductMetadata{at(kSaigon, 2026, 12, 14, 14, 0), std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt},
       {},
       kSaigon,
       60000},
      {"an unknown zone falls back to minutes at base",
       span(at(kSaigon, 2026, 12, 14, 10, 0), at(kSaigon, 2026, 12, 14, 12, 30)),
       {openingSetting(99, {{"11:00", "12:00", 120000}})},
       qs("Mars/Olympus"),
       150000},
      {"unreadable hours and a missing price skip the range",
       span(at(kSaigon, 2026, 12, 14, 10, 0), at(kSaigon, 2026, 12, 14, 11, 0)),
       {ProductSettingPrice::fromJson(Json{
           {"jsonOpeningHourPrices",
            Json::array({{{"type", 99},
                          {"timeRanges",
                           Json::array({{{"fromHour", "24:00"}, {"toHour", "25:00"}, {"price", 1}},
                                        {{"fromHour", "10:00"}, {"toHour", "11:00"}}})}}})}})},
       kSaigon,
       60000},
  };
  for (const auto& c : cases) {
    // The third argument is the base hourly price. The results are doubles, so the comparison
    // allows a tiny rounding difference instead of asking for identical bits.
    EXPECT_DOUBLE_EQ(ProductUtils::calBillablePrice(c.metadata, c.settings, 60000, c.zone, clock),
                     c.expected)
        << c.name;
  }
}

TEST(BillablePriceTest, MinutesCoveredTwiceAreBilledOnceByTheFirstRange) {
  // The period has a fixed end, so no current time is needed. The settings still apply with the
  // clock at the epoch, since they are held against the period and not against now.
  const FixedClock clock(0);
  const BillableProductMetadata period =
      span(at(kSaigon, 2026, 12, 14, 10, 0), at(kSaigon, 2026, 12, 14, 13, 0));
  // Order decides, not price. In the second case the later setting charges more and still gets
  // nothing: 60 minutes at 120000 plus 120 at base make 240000. In the third, the later range at
  // price 1 lies wholly inside the first, so all three hours stay at 120000.
  const struct {
    const char* name;
    std::vector<ProductSettingPrice> settings;
    double expected;
  } cases[] = {
      // 11:00-12:00 at the first price, 12:00-12:30 at the second, 90 minutes at base.
      {"overlapping ranges of one setting",
       {openingSetting(99, {{"11:00", "12:00", 120000}, {"11:30", "12:30", 180000}})},
       120000 + 90000 + 90000},
      {"the same range in two applicable settings",
       {openingSetting(99, {{"11:00", "12:00", 120000}}),
        openingSetting(1, {{"11:00", "12:00", 180000}})},
       120000 + 120000},
      {"a range inside an earlier one adds nothing",
       {openingSetting(99, {{"10:00", "13:00", 120000}, {"11:00", "11:30", 1}})},
       360000},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ProductUtils::calBillablePrice(period, c.settings, 60000, kSaigon, clock),
                     c.expected)
        << c.name;
}

TEST(BillablePriceTest, DaylightSavingDayBillsTheRealMinutes) {
  const FixedClock clock(0);
  // 2026-03-28 23:00 to 2026-03-29 05:00 in Berlin is 5 real hours: 02:00 does not exist.
  const BillableProductMetadata period =
      span(at(kBerlin, 2026, 3, 28, 23, 0), at(kBerlin, 2026, 3, 29, 5, 0));
  // The range 20:00-21:00 touches no minute of the period, so all five real hours are at base, 5 x
  // 60000; counting wall-clock hours would give 360000. In the second call 23:00 to 01:00 adds two
  // base hours, 120000, and 04:00 to 05:00 one more, 60000.
  EXPECT_DOUBLE_EQ(
      ProductUtils::calBillablePrice(period, {openingSetting(99, {{"20:00", "21:00", 1}})}, 60000,
                                     kBerlin, clock),
      300000);
  // 01:00-04:00 on the short day is two real hours at 120,000; the rest is at base.
  EXPECT_DOUBLE_EQ(
      ProductUtils::calBillablePrice(period, {openingSetting(99, {{"01:00", "04:00", 120000}})},
                                     60000, kBerlin, clock),
      60000 + 240000 + 120000);
}

TEST(DynamicPriceTest, RangeEdgesSizesAndMissingData) {
  // The single entry matches Monday the 14th and not Tuesday the 15th. Its first range has an
  // unreadable start and must be passed over without spoiling the ranges after it, so price 1
  // appears in no expected result.
  const Json hours = Json::array(
      {{{"type", 1},
        {"timeRanges",
         Json::array({{{"fromHour", "bad"}, {"toHour", "23:00"}, {"price", 1}},
                      {{"fromHour", "08:00"},
                       {"toHour", "12:00"},
                       {"price", 5000},
                       {"sizePrices", Json::array({{{"sizeId", "L"}, {"price", 7000}}})}},
                      {{"fromHour", "22:00"}, {"toHour", "02:00"}, {"price", 9000}}})}}});
  const std::vector<OpeningHour> list = decodeJson<std::vector<OpeningHour>>(hours);
  const struct {
    const char* name;
    // The end minute belongs to the range here: 12:00 still gets 5000 and 12:01 does not. Billing
    // differs, where 11:00 to 12:00 counts as exactly 60 minutes.
    DateTime now;
    // A window over midnight is read from the current day's own entry. At 02:00 on Monday the 9000
    // comes from Monday's 22:00-02:00 range, not from Sunday, which has no entry.
    std::vector<OpeningHour> hours;
    std::optional<QString> sizeId;
    // No zone lifts the restriction even on Tuesday, which has no entry, while an unknown name
    // makes the result not valid. For the Berlin case, 14:30 in Saigon is 07:30 UTC and so 08:30
    // in Berlin's winter time, inside 08:00-12:00.
    std::optional<QString> zone;
    // Holds the valid flag, the range's price and the size's price, in that order. The size price
    // comes beside the range price and does not replace it; valid with both prices empty means no
    // restriction, not a price of zero.
    DynamicPrice expected;
  } cases[] = {
      {"start edge",
       at(kSaigon, 2026, 12, 14, 8, 0),
       list,
       std::nullopt,
       kSaigon,
       {true, 5000, {}}},
      {"end edge is inclusive",
       at(kSaigon, 2026, 12, 14, 12, 0),
       list,
       std::nullopt,
       kSaigon,
       {true, 5000, {}}},
      {"a minute after the end",
       at(kSaigon, 2026, 12, 14, 12, 1),
       list,
       std::nullopt,
       kSaigon,
       {false, {}, {}}},
      {"before the start",
       at(kSaigon, 2026, 12, 14, 7, 59),
       list,
       std::nullopt,
       kSaigon,
       {false, {}, {}}},
      {"a window over midnight includes the late evening",
       at(kSaigon, 2026, 12, 14, 23, 30),
       list,
       std::nullopt,
       kSaigon,
       {true, 9000, {}}},
      {"and the early morning of the same day",
       at(kSaigon, 2026, 12, 14, 2, 0),
       list,
       std::nullopt,
       kSaigon,
       {true, 9000, {}}},
      {"but not the hours between",
       at(kSaigon, 2026, 12, 14, 2, 1),
       list,
       std::nullopt,
       kSaigon,
       {false, {}, {}}},
      {"size price of the asked size",
       at(kSaigon, 2026, 12, 14, 9, 0),
       list,
       qs("L"),
       kSaigon,
       {true, 5000, 7000}},
      {"a size no size price carries",
       at(kSaigon, 2026, 12, 14, 9, 0),
       list,
       qs("S"),
       kSaigon,
       {true, 5000, {}}},
      {"no entry for the day: closed",
       at(kSaigon, 2026, 12, 15, 9, 0),
       list,
       std::nullopt,
       kSaigon,
       {false, {}, {}}},
      {"time read in the shop's zone: 14:30 here is 08:30 there",
       at(kSaigon, 2026, 12, 14, 14, 30),
       list,
       std::nullopt,
       kBerlin,
       {true, 5000, {}}},
      {"no time zone: no restriction",
       at(kSaigon, 2026, 12, 15, 9, 0),
       list,
       std::nullopt,
       std::nullopt,
       {true, {}, {}}},
      {"no opening hours: no restriction",
       at(kSaigon, 2026, 12, 15, 9, 0),
       {},
       std::nullopt,
       kSaigon,
       {true, {}, {}}},
      {"an unknown zone: not valid",
       at(kSaigon, 2026, 12, 14, 9, 0),
       list,
       std::nullopt,
       qs("Nowhere/City"),
       {false, {}, {}}},
  };
  for (const auto& c : cases) {
    const FixedClock clock(c.now.microsecondsSinceEpoch());
    EXPECT_EQ(ProductUtils::getDynamicPrice(c.hours, c.sizeId, c.zone, clock), c.expected)
        << c.name;
  }
}

DiscountModel rankedDiscount(const char* id, std::optional<std::int64_t> priority,
                             std::optional<DiscountAction> action, double price,
                             std::vector<OpeningHour> hours = {}) {
  DiscountModel d;
  d.id = qs(id);
  d.priority = priority;
  d.discountAction = action;
  d.price = price;
  d.jsonOpeningHours = std::move(hours);
  return d;
}

TEST(DiscountChoiceTest, PriorityThenFixedPriceThenLowerPrice) {
  using enum DiscountAction;
  // The window lies away from the clock's 09:00, so a discount carrying it is not valid now. It
  // needs no price, since only the hours count for validity.
  const OpeningHour closedNow = OpeningHour::fromJson(Json(
      {{"type", 99}, {"timeRanges", Json::array({{{"fromHour", "01:00"}, {"toHour", "02:00"}}})}}));
  const FixedClock clock(at(kSaigon, 2026, 12, 14, 9, 0).microsecondsSinceEpoch());
  const struct {
    const char* name;
    // The list order matters only for a full tie, where the earlier discount stays. Otherwise
    // priority decides first, so "b" at 900 beats "a" at 1 when only "b" has a priority; at equal
    // priority fixed_price wins even at 900 against 100, and only then does the lower price count.
    std::vector<DiscountModel> discounts;
    std::optional<QString> zone;
    std::optional<const char*> winner;
  } cases[] = {
      {"priority 1 beats none",
       {rankedDiscount("a", {}, fixed_amount, 1), rankedDiscount("b", 1, fixed_amount, 900)},
       kSaigon,
       "b"},
      {"fixed_price wins at equal priority",
       {rankedDiscount("a", 2, fixed_amount, 500), rankedDiscount("b", 2, fixed_price, 900)},
       kSaigon,
       "b"},
      {"fixed_price best is kept against a cheaper other action",
       {rankedDiscount("a", 2, fixed_price, 900), rankedDiscount("b", 2, fixed_amount, 100)},
       kSaigon,
       "a"},
      {"lower price wins at equal priority and action",
       {rankedDiscount("a", 2, fixed_percent, 500), rankedDiscount("b", 2, fixed_percent, 400)},
       kSaigon,
       "b"},
      {"a full tie keeps the first",
       {rankedDiscount("a", 2, fixed_percent, 500), rankedDiscount("b", 2, fixed_percent, 500)},
       kSaigon,
       "a"},
      {"a discount outside its hours is skipped",
       {rankedDiscount("a", 1, fixed_amount, 1, {closedNow}),
        rankedDiscount("b", 5, fixed_amount, 9)},
       kSaigon,
       "b"},
      {"hours without a shop time zone are valid",
       {rankedDiscount("a", 1, fixed_amount, 1, {closedNow}),
        rankedDiscount("b", 5, fixed_amount, 9)},
       std::nullopt,
       "a"},
      {"nothing valid",
       {rankedDiscount("a", 1, fixed_amount, 1, {closedNow})},
       kSaigon,
       std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<DiscountModel> best =
        ProductUtils::getValidDiscount(c.discounts, c.zone, clock);
    // This must be an ASSERT: if a winner came back where none is expected, going on would
    // dereference an empty c.winner below.
    ASSERT_EQ(best.has_value(), c.winner.has_value()) << c.name;
    if (best) {
      EXPECT_EQ(best->id, qs(*c.winner)) << c.name;
    }
  }
  // No discount at all counts as valid, so callers need not test for one first.
  EXPECT_TRUE(ProductUtils::validateDiscount(std::nullopt, kSaigon, clock));
}

TEST(PriorityOrderTest, MissingPrioritiesLastAscendingFirstDescending) {
  // Only the sign is checked, so the size of the result is not part of the contract. Descending
  // order flips the sign for missing values too, which moves them from the end to the front; two
  // missing or two equal priorities give 0 in the orders tried.
  EXPECT_GT(ProductUtils::comparePriority(std::nullopt, 3), 0);
  EXPECT_LT(ProductUtils::comparePriority(std::nullopt, 3, Sort::desc), 0);
  EXPECT_LT(ProductUtils::comparePriority(1, 3), 0);
  EXPECT_GT(ProductUtils::comparePriority(1, 3, Sort::desc), 0);
  EXPECT_EQ(ProductUtils::comparePriority(std::nullopt, std::nullopt), 0);
  EXPECT_EQ(ProductUtils::comparePriority(2, 2, Sort::desc), 0);
}

TEST(BundleAllocationTest, SharesByPriceAndOneRoundingAtTheEnd) {
  // The amount of 200 is shared 100 to 300, giving 50 and 150. Only the first line is taxed, at 10
  // percent, so the tax on top is 5.
  const std::vector<BundleAllocationLine> lines = {{100, 1, 10}, {300, 1, 0}};
  EXPECT_EQ(BundleAllocationUtils::calculate(false, lines, 200).totalTax, 5);
  // With true the tax is taken out of the share instead of added: 50 x 10 / 110 is 4.545..., which
  // rounds to 5.
  EXPECT_EQ(BundleAllocationUtils::calculate(true, lines, 200).totalTax, 5);  // 4.545...
  // Two lines of 0.5 cents each: rounding each would give 2, once gives 1.
  EXPECT_EQ(BundleAllocationUtils::calculate(false, {{100, 1, 10}, {100, 1, 10}}, 10).totalTax, 1);
  // The prices add up to zero, so there is no ratio to share 500 by; the result must be 0 and not
  // a division by zero.
  EXPECT_EQ(BundleAllocationUtils::calculate(false, {{0, 1, 10}}, 500).totalTax, 0);
}

}  // namespace
}  // namespace zelmora
