/*
 * Tests DateTime, an instant in microseconds with a flag for UTC or local time. Text tables go
 * through tryParse and are compared with what toIso8601String writes. Tests of local time swap the
 * process time zone through ScopedTimeZone, which has to be in place before the values are made,
 * because local fields are turned into an instant by that zone. The rest covers field carry-over,
 * the two ends of the range and the exchange with QDateTime.
 */
#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <cstdlib>
#include <ctime>

#include "app/common/json/date_time.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;

using zelmora_test::ScopedTimeZone;

// An offset is applied and the result is UTC: 05:00 at +05:30 on 1 March becomes 23:30Z on 29
// February. Text without a zone gives a local value, written without "Z".
TEST(DateTime, ParsesServerTextsAndWritesThemBack) {
  // Test processes run with TZ=UTC, so local values keep their wall-clock fields.
  const struct {
    const char* text;
    // The writer has one form whatever was read: three decimals when the microseconds below them
    // are zero, else six. So ".1" becomes ".100" while ".000100" stays.
    const char* written;
    bool isUtc;
  } cases[] = {
      {"2024-03-01T00:00:00.000Z", "2024-03-01T00:00:00.000Z", true},
      {"2024-03-01 10:15:30Z", "2024-03-01T10:15:30.000Z", true},
      {"2024-03-01T10:15:30z", "2024-03-01T10:15:30.000Z", true},
      {"2024-03-01T10:15:30.123456Z", "2024-03-01T10:15:30.123456Z", true},
      {"2024-03-01T10:15:30.1234567Z", "2024-03-01T10:15:30.123456Z", true},  // cut, not rounded
      {"2024-03-01T10:15:30.1Z", "2024-03-01T10:15:30.100Z", true},
      {"2024-03-01T10:15:30,5Z", "2024-03-01T10:15:30.500Z", true},
      {"2024-03-01T10:15:30.000100Z", "2024-03-01T10:15:30.000100Z", true},
      {"2024-03-01T17:15:30+07:00", "2024-03-01T10:15:30.000Z", true},
      {"2024-03-01T03:15:30-0700", "2024-03-01T10:15:30.000Z", true},
      {"2024-03-01T10:15:30 +07", "2024-03-01T03:15:30.000Z", true},
      {"2024-03-01T05:00:00+05:30", "2024-02-29T23:30:00.000Z", true},
      {"20240301T101530Z", "2024-03-01T10:15:30.000Z", true},
      {"2024-03-01", "2024-03-01T00:00:00.000", false},
      {"2024-03-01T10", "2024-03-01T10:00:00.000", false},
      {"2024-03-01T10:15", "2024-03-01T10:15:00.000", false},
      {"2024-03-01 10:15:30.000001", "2024-03-01T10:15:30.000001", false},
      {"+012024-03-01T00:00:00Z", "+012024-03-01T00:00:00.000Z", true},
      {"-000001-01-01T00:00:00Z", "-0001-01-01T00:00:00.000Z", true},
      {"0000-02-29T00:00:00Z", "0000-02-29T00:00:00.000Z", true},
      {"+275760-09-13T00:00:00.000Z", "+275760-09-13T00:00:00.000Z", true},
      {"-271821-04-20T00:00:00.000Z", "-271821-04-20T00:00:00.000Z", true},
  };
  for (const auto& c : cases) {
    const std::optional<DateTime> value = DateTime::tryParse(c.text);
    // Fatal, because the lines below dereference the value.
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(value->toIso8601String(), c.written) << c.text;
    EXPECT_EQ(value->isUtc(), c.isUtc) << c.text;
  }
  const DateTime micro = DateTime::parse("2024-03-01T10:15:30.123456Z");
  // 1709288130 whole seconds followed by 123456 microseconds, which the getters split into 123 and
  // 456.
  EXPECT_EQ(micro.microsecondsSinceEpoch(), 1709288130123456);
  EXPECT_EQ(micro.millisecond(), 123);
  EXPECT_EQ(micro.microsecond(), 456);
}

// Parsing checks fields against the calendar and does not carry them over as the field
// constructors do: 30 February is refused, not turned into 1 March. The whole text has to match,
// so a space at either end is an error as well.
TEST(DateTime, RejectsTextsThatAreNotDateTimes) {
  const char* bad[] = {
      "",
      "2024",
      "2024-3-1",
      "24-03-01",
      "2024-13-01",
      "2024-00-10",
      "2024-02-30",
      "2023-02-29",
      "2024-03-01T24:00:00Z",
      "2024-03-01T10:60",
      "2024-03-01T10:15:61Z",
      "2024-03-01T10:15:30.Z",
      "2024-03-01T10:15:30+25:00",
      "2024-03-01T10:15:30+07:",
      "2024-03-01T10:",
      "2024-03-01T",
      "2024-03-01x",
      " 2024-03-01",
      "2024-03-01 ",
      "2024-03-01T10:15:30Zjunk",
      "yesterday",
      "+275760-09-13T00:00:00.001Z",  // one millisecond past the last instant
      "-271821-04-19T23:59:59.999Z",
      "+999999-01-01T00:00:00Z",
  };
  for (const char* text : bad) {
    EXPECT_FALSE(DateTime::tryParse(text).has_value()) << '"' << text << '"';
  }
  try {
    // parse() throws where tryParse() returns nothing, and its message quotes the text.
    DateTime::parse("2024-02-30");
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid date format: \"2024-02-30\"");
  }
}

TEST(DateTime, LocalValuesFollowTheProcessTimeZone) {
  // The sign in a POSIX zone string is the amount added to local time to reach UTC, so a zone east
  // of UTC has a minus.
  ScopedTimeZone zone("ICT-7");  // seven hours east of UTC, no daylight saving
  const DateTime local = DateTime::parse("2024-03-01T10:15:30.250");
  EXPECT_FALSE(local.isUtc());
  // 10:15:30.250 less seven hours is 03:15:30.250 UTC.
  EXPECT_EQ(local.microsecondsSinceEpoch(),
            DateTime::utc(2024, 3, 1, 3, 15, 30, 250).microsecondsSinceEpoch());
  EXPECT_EQ(local.toIso8601String(), "2024-03-01T10:15:30.250");
  EXPECT_EQ(local.toUtc().toIso8601String(), "2024-03-01T03:15:30.250Z");
  EXPECT_EQ(local.timeZoneOffset(), hours(7));

  const DateTime fromServer = DateTime::parse("2024-03-01T20:00:00Z").toLocal();
  // 20:00 plus seven hours passes midnight, so the day changes along with the hour.
  EXPECT_EQ(fromServer.day(), 2);
  EXPECT_EQ(fromServer.hour(), 3);
  EXPECT_EQ(fromServer.toIso8601String(), "2024-03-02T03:00:00.000");
  // Local midnight on 2 March still lies on 1 March in UTC.
  EXPECT_EQ(DateTime::local(2024, 3, 2).toUtc().toIso8601String(), "2024-03-01T17:00:00.000Z");
  // The same instant with another flag is another value; the instants still compare equal.
  EXPECT_NE(fromServer, fromServer.toUtc());
  EXPECT_TRUE(fromServer.isAtSameMomentAs(fromServer.toUtc()));
}

TEST(DateTime, LocalTimesSkippedBySpringForwardLandAfterTheGap) {
  // US Eastern rules: 02:00-03:00 is skipped on 10 March 2024.
  ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  // The values are computed while this table is built, so the zone has to be set above it. 02:30
  // does not exist that day: taken at the winter offset of five hours it is 07:30Z, which summer
  // time shows as 03:30. 01:59 and 03:00 are only one minute apart, at 06:59Z and 07:00Z. In
  // November the earlier 01:30 still has the summer offset of four hours, hence 05:30Z.
  const struct {
    DateTime value;
    const char* utc;
    const char* local;
  } cases[] = {
      {DateTime::local(2024, 3, 10, 2, 30), "2024-03-10T07:30:00.000Z", "2024-03-10T03:30:00.000"},
      {DateTime::parse("2024-03-10T02:00:00"), "2024-03-10T07:00:00.000Z",
       "2024-03-10T03:00:00.000"},
      {DateTime::local(2024, 3, 10, 1, 59), "2024-03-10T06:59:00.000Z", "2024-03-10T01:59:00.000"},
      {DateTime::local(2024, 3, 10, 3, 0), "2024-03-10T07:00:00.000Z", "2024-03-10T03:00:00.000"},
      // Fall back: the first of the two 01:30s.
      {DateTime::local(2024, 11, 3, 1, 30), "2024-11-03T05:30:00.000Z", "2024-11-03T01:30:00.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.toUtc().toIso8601String(), c.utc) << c.local;
    EXPECT_EQ(c.value.toIso8601String(), c.local);
  }
}

TEST(DateTime, FieldConstructorsCarryOverAndArithmeticStaysInRange) {
  // Fields outside their range carry into the next larger one: month 13 is January of the
  // following year, and day 0 is the last day of the month before, the 29th in a leap year.
  EXPECT_EQ(DateTime::utc(2024, 13, 1), DateTime::utc(2025, 1, 1));
  EXPECT_EQ(DateTime::utc(2024, 3, 0), DateTime::utc(2024, 2, 29));
  EXPECT_EQ(DateTime::utc(2024, 1, 1, 25), DateTime::utc(2024, 1, 2, 1));
  // The last argument is microseconds, and minus one borrows through each field back into the old
  // year.
  EXPECT_EQ(DateTime::utc(2024, 1, 1, 0, 0, 0, 0, -1).toIso8601String(),
            "2023-12-31T23:59:59.999999Z");
  // Monday counts as 1. The 1969 date checks that the count also holds before the epoch.
  EXPECT_EQ(DateTime::utc(2024, 3, 1).weekday(), 5);  // a Friday
  EXPECT_EQ(DateTime::utc(1970, 1, 1).weekday(), 4);
  EXPECT_EQ(DateTime::utc(1969, 12, 29).weekday(), 1);

  // The two views of a negative instant round differently: -1500 microseconds is -1 in whole
  // milliseconds, cut towards zero, while the fields count forward from the second before, giving
  // 59.998500.
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1500, true).millisecondsSinceEpoch(), -1);
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1500, true).toIso8601String(),
            "1969-12-31T23:59:59.998500Z");
  EXPECT_EQ(DateTime::fromMillisecondsSinceEpoch(1709251200000, true).toIso8601String(),
            "2024-03-01T00:00:00.000Z");

  const DateTime start = DateTime::parse("2024-03-01T23:30:00Z");
  const DateTime later = start.add(hours(1));
  EXPECT_EQ(later.toIso8601String(), "2024-03-02T00:30:00.000Z");
  EXPECT_EQ(later.difference(start), microseconds(3'600'000'000));
  EXPECT_TRUE(start.isBefore(later));
  EXPECT_EQ(later.compareTo(start), 1);

  // One microsecond past the end must throw, not wrap or clamp.
  const DateTime last = DateTime::fromMicrosecondsSinceEpoch(DateTime::kMaxMicroseconds, true);
  EXPECT_THROW(last.add(microseconds(1)), std::out_of_range);
  // The two ends of the range are further apart than 64-bit microseconds can hold.
  const DateTime first = DateTime::fromMicrosecondsSinceEpoch(-DateTime::kMaxMicroseconds, true);
  // The limit is 100,000,000 days either side of 1970, or 8.64e18 microseconds. Twice that is
  // 1.728e19, above the 64-bit maximum of about 9.22e18.
  EXPECT_THROW(last.difference(first), std::out_of_range);
  // A default DateTime is the epoch, so this difference is one half of the range and still fits.
  EXPECT_EQ(last.difference(DateTime()), microseconds(DateTime::kMaxMicroseconds));
  // The argument itself fits in 64 bits, so it is the range check that refuses it.
  EXPECT_THROW(DateTime::fromMicrosecondsSinceEpoch(-DateTime::kMaxMicroseconds - 1),
               std::out_of_range);
  EXPECT_THROW(DateTime::utc(300000, 1, 1), std::out_of_range);
  // Scaling this to microseconds would overflow, so the check cannot wait until after the
  // multiplication.
  EXPECT_THROW(DateTime::fromMillisecondsSinceEpoch(std::numeric_limits<std::int64_t>::max()),
               std::out_of_range);
}

TEST(DateTime, ConvertsToAndFromQDateTimeForDisplay) {
  const DateTime utc = DateTime::parse("2024-03-01T10:15:30.123456Z");
  const QDateTime q = utc.toQDateTime();
  EXPECT_EQ(q.timeSpec(), Qt::UTC);
  // QDateTime holds milliseconds, so 456 microseconds are lost here and do not return on the way
  // back.
  EXPECT_EQ(q.toString(Qt::ISODateWithMs), "2024-03-01T10:15:30.123Z");
  const std::optional<DateTime> back = DateTime::fromQDateTime(q);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->toIso8601String(), "2024-03-01T10:15:30.123Z");
  // The local flag survives the conversion, even for the epoch itself.
  EXPECT_EQ(DateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime))->isUtc(),
            false);
  // An invalid QDateTime gives no value, not the epoch.
  EXPECT_FALSE(DateTime::fromQDateTime(QDateTime()).has_value());
}

}  // namespace
}  // namespace zelmora
