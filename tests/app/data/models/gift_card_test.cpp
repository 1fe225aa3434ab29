/*
 * Checks gift cards and their codes: the JSON form, the copies used for cart lines and payments,
 * and the expiry date. Some fields live only in the app (uuid, quantity and usedAmount); copyWith
 * sets them and toJson leaves them out. A code's usedAmount in turn decides whether paymentGroup
 * yields a share to pay. Expiry is reckoned from a clock passed in by the caller, in local
 * calendar time, so the tests fix the clock and, where the offset matters, the time zone too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/data/models/gift_card.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

using zelmora_test::ScopedTimeZone;

// Sets only the two fields the expiry cases vary; the rest keep their defaults.
GiftCard card(std::optional<std::int64_t> n, std::optional<PeriodTimeType> unit) {
  GiftCard g;
  g.expiredDate = n;
  g.periodTimeType = unit;
  return g;
}

TEST(GiftCardTest, FixtureRoundTripsAndLocalFieldsStayOut) {
  const std::string text = test::fixtureText("gift_card_code.json");
  const GiftCardCode code = GiftCardCode::fromJson(parseJson(text));
  EXPECT_EQ(code.remainingBalance, 125000.5);
  EXPECT_EQ(code.usedAmount, 0.0);
  // Stops the test if the card is missing, since the lines below dereference it.
  ASSERT_TRUE(code.giftCard);
  EXPECT_EQ(code.giftCard->quantity, 1);
  EXPECT_EQ(code.giftCard->uuid, std::nullopt);
  EXPECT_EQ(code.giftCard->periodTimeType, PeriodTimeType::months);
  // The fixture must stay in exactly the form dumpJson produces, because it is compared as text
  // and not as parsed JSON.
  EXPECT_EQ(dumpJson(code.toJson()), text);
  EXPECT_EQ(GiftCardCode::fromJson(code.toJson()), code);

  const GiftCard line = code.giftCard->copyWith(3, qs("line-1"));
  const Json written = line.toJson();
  EXPECT_FALSE(written.contains("uuid"));
  EXPECT_FALSE(written.contains("quantity"));
  // The count guards against another local field slipping into the body, which the two named
  // checks above would miss. Adding a real wire field means raising it.
  EXPECT_EQ(written.size(), 11u);
  EXPECT_FALSE(code.copyWith(5).toJson().contains("usedAmount"));

  const GiftCardCode bare = GiftCardCode::fromJson(Json::object());
  EXPECT_FALSE(bare.isDisable);
  EXPECT_EQ(bare.remainingBalance, 0.0);
  // An unknown unit is dropped instead of failing the decode, and a card without a unit has no
  // expiry.
  EXPECT_EQ(GiftCard::fromJson(parseJson(R"({"periodTimeType":"weeks"})")).periodTimeType,
            std::nullopt);
  // The balance is a floating-point number, so even a whole amount is written with a decimal part:
  // 2500 becomes 2500.0.
  EXPECT_EQ(dumpJson(GiftCardGroup{2500, qs("gc1")}.toJson()),
            R"({"balance":2500.0,"giftCardCodeId":"gc1"})");
}

TEST(GiftCardTest, WrongTypesFailWithTheKeyPath) {
  const struct {
    std::function<void()> decode;
    const char* failure;
  } cases[] = {
      {[] { GiftCardCode::fromJson(parseJson(R"({"giftCard":"g1"})")); }, "type at giftCard"},
      {[] { GiftCardCode::fromJson(parseJson(R"({"giftCard":{"price":"9"}})")); },
       "type at giftCard.price"},
      {[] { GiftCardCode::fromJson(parseJson(R"({"expiredTime":"soon"})")); },
       "format at expiredTime"},
      {[] { GiftCardCode::fromJson(parseJson(R"({"isDisable":0})")); }, "type at isDisable"},
      {[] { GiftCard::fromJson(parseJson(R"({"expiredDate":"12"})")); }, "type at expiredDate"},
      {[] { GiftCardGroup::fromJson(parseJson(R"({"balance":[1]})")); }, "type at balance"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFailure(c.decode), c.failure);
}

TEST(GiftCardTest, CartLinesAndPaymentShares) {
  GiftCard product;
  product.id = qs("g1");
  product.price = 450000;
  const GiftCard a = product.copyWith(2, qs("line-a"));
  const GiftCard b = product.copyWith(5, qs("line-b"));
  // Two lines of one product differ by quantity and uuid. copyWithoutQuantity resets both, so
  // lines can be matched by product, while a changed price still keeps them apart.
  EXPECT_NE(a, b);
  EXPECT_EQ(a.copyWithoutQuantity(), b.copyWithoutQuantity());
  EXPECT_EQ(a.copyWithoutQuantity(), product);
  GiftCard dearer = b;
  dearer.price = 460000;
  EXPECT_NE(a.copyWithoutQuantity(), dearer.copyWithoutQuantity());
  // An empty argument means "keep the current value", so copyWith cannot be used to clear a uuid.
  EXPECT_EQ(a.copyWith(std::nullopt, std::nullopt), a);

  GiftCardCode code;
  code.id = qs("gc1");
  code.remainingBalance = 10000;
  // A code with nothing used gives no payment share, and setting the used amount back to 0 removes
  // the share again.
  EXPECT_EQ(code.paymentGroup(), std::nullopt);
  EXPECT_EQ(code.copyWith(2500).paymentGroup(), (GiftCardGroup{2500, qs("gc1")}));
  EXPECT_EQ(code.copyWith(2500).copyWith(0).paymentGroup(), std::nullopt);
  GiftCardCode expected = code;
  expected.usedAmount = 2500;
  // Using 2500 of 10000 changes usedAmount alone; remainingBalance stays 10000.
  EXPECT_EQ(code.copyWith(2500), expected);
}

TEST(GiftCardTest, ExpiryAddsCalendarMonthsInLocalTime) {
  using enum PeriodTimeType;
  // The month is moved first and the day is then cut to that month's last day. 31 August 2026 plus
  // 13 months lands in September 2027, which has 30 days, so the result is 30 September. The time
  // of day is kept down to the millisecond. A missing, zero or negative count, or a missing unit,
  // gives no expiry.
  const struct {
    DateTime now;
    std::optional<std::int64_t> n;
    std::optional<PeriodTimeType> unit;
    std::optional<DateTime> expiry;
  } cases[] = {
      {DateTime::local(2027, 1, 31, 18, 45, 10, 250), 1, months,
       DateTime::local(2027, 2, 28, 18, 45, 10, 250)},
      {DateTime::local(2028, 1, 31, 9), 1, months, DateTime::local(2028, 2, 29, 9)},
      {DateTime::local(2028, 2, 29, 9), 1, years, DateTime::local(2029, 2, 28, 9)},
      {DateTime::local(2026, 12, 31, 23, 59), 2, months, DateTime::local(2027, 2, 28, 23, 59)},
      {DateTime::local(2026, 11, 30), 1, months, DateTime::local(2026, 12, 30)},
      {DateTime::local(2026, 8, 31), 13, months, DateTime::local(2027, 9, 30)},
      {DateTime::local(2026, 3, 15), 2, years, DateTime::local(2028, 3, 15)},
      {DateTime::local(2026, 3, 15), 0, months, std::nullopt},
      {DateTime::local(2026, 3, 15), -1, months, std::nullopt},
      {DateTime::local(2026, 3, 15), std::nullopt, months, std::nullopt},
      {DateTime::local(2026, 3, 15), 1, std::nullopt, std::nullopt},
      // Far beyond the calendar: no expiry rather than a failure.
      {DateTime::local(2026, 3, 15), 9'000'000'000'000'000'000, years, std::nullopt},
      {DateTime::local(2026, 3, 15), 4'000'000, months, std::nullopt},
  };
  for (const auto& c : cases) {
    // Both the clock and the expected value come from local times, so the table needs no
    // particular machine time zone.
    const FixedClock clock(c.now.microsecondsSinceEpoch());
    EXPECT_EQ(card(c.n, c.unit).expired(clock), c.expiry) << c.now.toIso8601String();
  }
}

TEST(GiftCardTest, ExpiryFollowsTheShopsTimeZone) {
  // In this POSIX notation the sign is reversed: "ICT-7" is seven hours ahead of UTC. It must be
  // set before the local conversions below.
  ScopedTimeZone saigon("ICT-7");
  // 20:00 UTC on 30 March is 03:00 on 31 March in the shop: one month later is 30 April there,
  // not 30 April 20:00 UTC (which would already be 1 May in the shop).
  const FixedClock clock(DateTime::utc(2027, 3, 30, 20).microsecondsSinceEpoch());
  const std::optional<DateTime> expiry = card(1, PeriodTimeType::months).expired(clock);
  ASSERT_TRUE(expiry);
  EXPECT_FALSE(expiry->isUtc());
  // The text has no trailing Z because the value is local. 03:00 on 30 April here is 20:00 UTC on
  // 29 April, which the last check confirms.
  EXPECT_EQ(expiry->toIso8601String(), "2027-04-30T03:00:00.000");
  EXPECT_EQ(*expiry, DateTime::utc(2027, 4, 29, 20).toLocal());
}

}  // namespace
}  // namespace zelmora
