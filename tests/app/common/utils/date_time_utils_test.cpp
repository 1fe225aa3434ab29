#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "app/common/utils/clock.h"
#include "app/common/utils/currency.h"
#include "app/common/utils/date_time_utils.h"
#include "fake_utils_context.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;
using std::chrono::seconds;

using zelmora_test::ScopedTimeZone;

std::string iso(const DateTime& value) {
  return value.toIso8601String();
}

class DateTimeUtilsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { DateTimeUtils::init(); }

  // Now is 2024-03-05T12:00:00Z unless a test moves it.
  void SetUp() override { clock_->set(DateTime::utc(2024, 3, 5, 12).microsecondsSinceEpoch()); }

  FakeUtilsContext context_;
  ScopedFixedClock clock_;
};

TEST_F(DateTimeUtilsTest, DatePatternsFollowCurrencyUnlessAFormatIsGiven) {
  const DateTime value = DateTime::local(2024, 3, 5, 14, 7, 9, 45, 600);
  struct Case {
    std::optional<Currency> currency;
    Currency stored;
    std::optional<QString> format;
    bool isShowHhMM;
    const char* expected;
  };
  const Case cases[] = {
      {Currency::vnd, Currency::usd, std::nullopt, true, "14:07, 05/03/2024"},
      {Currency::usd, Currency::vnd, std::nullopt, true, "03/05/2024, 14:07"},
      {Currency::vnd, Currency::usd, std::nullopt, false, "05/03/2024"},
      {Currency::usd, Currency::vnd, std::nullopt, false, "03/05/2024"},
      // Without a currency the stored one decides.
      {std::nullopt, Currency::vnd, std::nullopt, true, "14:07, 05/03/2024"},
      {std::nullopt, Currency::usd, std::nullopt, false, "03/05/2024"},
      // A format wins over currency and flag.
      {Currency::vnd, Currency::vnd, "MM/dd/yyyy, HH:mm:ss", true, "03/05/2024, 14:07:09"},
      {Currency::usd, Currency::usd, "dd MMM", false, "05 Mar"},
      {std::nullopt, Currency::usd, "HH:mm dd/MM/yy", false, "14:07 05/03/24"},
      {std::nullopt, Currency::usd, "yyyyMMddhhmm", false, "202403050207"},
      {std::nullopt, Currency::usd, "EEE, d MMMM y h:mm a", false, "Tue, 5 March 2024 2:07 PM"},
      {std::nullopt, Currency::usd, "EEEE 'at' HH'h' ''mm''", false, "Tuesday at 14h '07'"},
      {std::nullopt, Currency::usd, "HH:mm:ss.SSS SSSSSS", false, "14:07:09.045 045600"},
  };
  for (const Case& c : cases) {
    context_.currency_ = c.stored;
    const QString text = DateTimeUtils::getDate(
        value, {.currency = c.currency, .format = c.format, .isShowHhMM = c.isShowHhMM});
    EXPECT_EQ(text, c.expected) << (c.format ? c.format->toStdString() : "<currency pattern>");
  }

  const DateTime midnight = DateTime::local(2024, 1, 1, 0, 5);
  EXPECT_EQ(DateTimeUtils::formatPattern(midnight, "h:mm a / k / K"), "12:05 AM / 24 / 0");
}

TEST_F(DateTimeUtilsTest, UtcInstantsAreShownInLocalTime) {
  ScopedTimeZone tz("Asia/Ho_Chi_Minh");
  context_.currency_ = Currency::vnd;
  const DateTime utc = DateTime::utc(2024, 3, 5, 20, 30);
  EXPECT_EQ(DateTimeUtils::getDate(utc, {.isShowHhMM = true}), "03:30, 06/03/2024");
  EXPECT_EQ(DateTimeUtils::date("2024-03-05T20:30:00Z"), "06/03/2024");
  EXPECT_EQ(DateTimeUtils::date("2024-03-05T20:30:00.000Z", "MM/dd/yyyy, HH:mm"),
            "03/06/2024, 03:30");
  // A text without a zone is already local.
  EXPECT_EQ(DateTimeUtils::date("2024-03-05 20:30:00", "HH:mm"), "20:30");
  EXPECT_THROW(DateTimeUtils::date("05/03/2024"), std::invalid_argument);
}

TEST_F(DateTimeUtilsTest, StartAndEndOfTheLocalDay) {
  ScopedTimeZone tz("Asia/Ho_Chi_Minh");
  const DateTime utc = DateTime::utc(2024, 3, 5, 20, 30, 15, 250, 7);
  const DateTime start = DateTimeUtils::startOfDay(utc);
  const DateTime end = DateTimeUtils::endOfDay(utc);
  EXPECT_FALSE(start.isUtc());
  EXPECT_FALSE(end.isUtc());
  EXPECT_EQ(iso(start), "2024-03-06T00:00:00.000");
  EXPECT_EQ(iso(end), "2024-03-06T23:59:59.000");
  EXPECT_EQ(iso(start.toUtc()), "2024-03-05T17:00:00.000Z");

  // Today, by the clock: 12:00Z is 19:00 in Ho Chi Minh City.
  EXPECT_EQ(iso(DateTimeUtils::startOfDay()), "2024-03-05T00:00:00.000");
  EXPECT_EQ(iso(DateTimeUtils::endOfDay()), "2024-03-05T23:59:59.000");
  clock_->set(DateTime::utc(2024, 3, 5, 17, 0).microsecondsSinceEpoch());
  EXPECT_EQ(iso(DateTimeUtils::startOfDay()), "2024-03-06T00:00:00.000");
}

TEST_F(DateTimeUtilsTest, ADayWhoseMidnightIsSkippedStartsAfterTheGap) {
  ScopedTimeZone tz("CST5CDT,M3.2.0/0,M11.1.0/1");  // clocks go from 00:00 to 01:00
  const DateTime start = DateTimeUtils::startOfDay(DateTime::utc(2024, 3, 10, 12));
  EXPECT_EQ(iso(start), "2024-03-10T01:00:00.000");
  EXPECT_EQ(iso(start.toUtc()), "2024-03-10T05:00:00.000Z");
}

TEST_F(DateTimeUtilsTest, ParsingTexts) {
  struct Case {
    const char* text;
    std::optional<const char*> local;
  };
  const Case cases[] = {
      {"2024-03-05", "2024-03-05T00:00:00.000"},
      {"2024-03-05T14:07:00Z", "2024-03-05T14:07:00.000"},
      {"2024-03-05 14:07:00.123456+07:00", "2024-03-05T07:07:00.123456"},
      {"2024-03-05T14:07:00.5", "2024-03-05T14:07:00.500"},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"05/03/2024", std::nullopt},
  };
  const DateTime now = DateTimeUtils::now();
  for (const Case& c : cases) {
    EXPECT_EQ(DateTimeUtils::isDate(c.text), c.local.has_value()) << c.text;
    const DateTime parsed = DateTimeUtils::parseDateFromString(c.text);
    EXPECT_FALSE(parsed.isUtc()) << c.text;
    EXPECT_EQ(iso(parsed), c.local ? *c.local : iso(now)) << c.text;
  }
}

TEST_F(DateTimeUtilsTest, DurationsToAndFromNow) {
  EXPECT_EQ(DateTimeUtils::getDuration("2024-03-05T12:00:30Z"), seconds(30));
  EXPECT_EQ(DateTimeUtils::getDuration("2024-03-05T11:00:00Z"), -hours(1));
  EXPECT_EQ(DateTimeUtils::getDuration("2024-03-05T12:00:00.000001Z"), microseconds(1));
  EXPECT_THROW(DateTimeUtils::getDuration("yesterday"), std::invalid_argument);

  clock_->advance(std::chrono::duration_cast<microseconds>(minutes(5)).count());
  EXPECT_EQ(DateTimeUtils::getDuration("2024-03-05T12:00:00Z"), -minutes(5));
  EXPECT_EQ(iso(DateTimeUtils::now()), "2024-03-05T12:05:00.000");
  EXPECT_FALSE(DateTimeUtils::now().isUtc());
}

TEST_F(DateTimeUtilsTest, ElapsedTexts) {
  struct Case {
    microseconds d;
    const char* difference;
    const char* duration;
  };
  const Case cases[] = {
      {hours(26) + minutes(5) + seconds(9), "26:05:09", "26:05:09"},
      {seconds(59), "00:00:59", "00:00:59"},
      {hours(100), "100:00:00", "100:00:00"},
      {seconds(3661), "01:01:01", "01:01:01"},
      {microseconds(1'999'999), "00:00:01", "00:00:01"},
      {microseconds(0), "00:00:00", "00:00:00"},
  };
  const DateTime a = DateTime::utc(2024, 3, 5, 23, 30);
  for (const Case& c : cases) {
    const DateTime b = a.add(c.d);
    EXPECT_EQ(DateTimeUtils::formatTimeDifference(a, b), c.difference);
    EXPECT_EQ(DateTimeUtils::formatTimeDifference(b, a), c.difference);
    EXPECT_EQ(DateTimeUtils::formatTimeDifference(a.toLocal(), b), c.difference);
    EXPECT_EQ(DateTimeUtils::formatDuration(c.d), c.duration);
  }
}

TEST_F(DateTimeUtilsTest, RelativeTimeInEnglishAndVietnamese) {
  struct Case {
    microseconds ago;
    const char* en;
    const char* vi;
  };
  const Case cases[] = {
      {seconds(44), "a moment ago",
       "m\xe1\xbb\x99t ph\xc3\xbat tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {-hours(2), "a moment ago",
       "m\xe1\xbb\x99t ph\xc3\xbat tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {seconds(45), "a minute ago",
       "kho\xe1\xba\xa3ng m\xe1\xbb\x99t ph\xc3\xbat tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {seconds(89), "a minute ago",
       "kho\xe1\xba\xa3ng m\xe1\xbb\x99t ph\xc3\xbat tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {seconds(100), "2 minutes ago",
       "2 ph\xc3\xbat tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {seconds(150), "3 minutes ago",
       "3 ph\xc3\xbat tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {minutes(44), "44 minutes ago",
       "44 ph\xc3\xbat tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {minutes(50), "about an hour ago",
       "kho\xe1\xba\xa3ng 1 ti\xe1\xba\xbfng tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {minutes(90), "2 hours ago",
       "2 ti\xe1\xba\xbfng tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {hours(23), "23 hours ago",
       "23 ti\xe1\xba\xbfng tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {hours(30), "a day ago",
       "m\xe1\xbb\x99t ng\xc3\xa0y tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {hours(48), "2 days ago",
       "2 ng\xc3\xa0y tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {hours(24 * 29), "29 days ago",
       "29 ng\xc3\xa0y tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {hours(24 * 45), "about a month ago",
       "kho\xe1\xba\xa3ng 1 th\xc3\xa1ng tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {hours(24 * 100), "3 months ago",
       "3 th\xc3\xa1ng tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {hours(24 * 400), "about a year ago",
       "kho\xe1\xba\xa3ng 1 n\xc4\x83m tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
      {hours(24 * 800), "2 years ago",
       "2 n\xc4\x83m tr\xc6\xb0\xe1\xbb\x9b"
       "c"},
  };
  const DateTime now = DateTimeUtils::now();
  for (const Case& c : cases) {
    const QString text = QString::fromStdString(now.subtract(c.ago).toUtc().toIso8601String());
    context_.language_ = QStringLiteral("en");
    EXPECT_EQ(DateTimeUtils::timeAgo(text), c.en) << text.toStdString();
    context_.language_ = QStringLiteral("vi");
    expectUtf8(DateTimeUtils::timeAgo(text), c.vi);
  }

  // A language without texts of its own speaks English.
  context_.language_ = QStringLiteral("fr");
  EXPECT_EQ(DateTimeUtils::timeAgo("2024-03-05T11:55:00Z"), "5 minutes ago");
  EXPECT_THROW(DateTimeUtils::timeAgo("soon"), std::invalid_argument);
}

TEST(DateTimeUtils, TimeOfDayTexts) {
  struct Case {
    const char* text;
    std::optional<TimeOfDay> expected;
  };
  const Case cases[] = {
      {"7:30", TimeOfDay{7, 30}}, {"07:30", TimeOfDay{7, 30}}, {"23:59", TimeOfDay{23, 59}},
      {"00:00", TimeOfDay{0, 0}}, {"8:5", TimeOfDay{8, 5}},    {"24:00", std::nullopt},
      {"12:60", std::nullopt},    {"abc", std::nullopt},       {"", std::nullopt},
      {"7:30:00", std::nullopt},  {" 7:30", std::nullopt},     {"-1:30", std::nullopt},
      {"730", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateTimeUtils::stringToTimeOfDay(c.text), c.expected) << c.text;
}

TEST(DateOnlyCompare, MinutesWeekdaysAndCalendarDays) {
  const DateTime local = DateTime::local(2024, 3, 5, 10, 0, 59, 123, 456);
  EXPECT_EQ(DateOnlyCompare::withoutSecond(local), DateTime::local(2024, 3, 5, 10, 0));
  const DateTime utc = DateTime::utc(2024, 3, 5, 10, 1, 0, 0, 1);
  EXPECT_EQ(DateOnlyCompare::withoutSecond(utc), DateTime::utc(2024, 3, 5, 10, 1));
  {
    ScopedTimeZone tz("Asia/Kolkata");  // +05:30: the minute is the wall clock's
    const DateTime india = DateTime::local(2024, 3, 5, 10, 7, 42, 5);
    EXPECT_EQ(iso(DateOnlyCompare::withoutSecond(india)), "2024-03-05T10:07:00.000");
  }

  struct Weekday {
    int day;
    int number;
  };
  const Weekday week[] = {{3, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {9, 6}};
  for (const Weekday& w : week) {
    EXPECT_EQ(DateOnlyCompare::dayOfWeek(DateTime::local(2024, 3, w.day, 23, 59)), w.number);
    EXPECT_EQ(DateOnlyCompare::dayOfWeek(QDateTime(QDate(2024, 3, w.day), QTime(1, 0), Qt::UTC)),
              w.number);
  }

  const QTimeZone newYork("America/New_York");
  const QTimeZone saigon("Asia/Ho_Chi_Minh");
  ASSERT_TRUE(newYork.isValid());
  const auto at = [](int y, int m, int d, int h, int min, const QTimeZone& zone) {
    return QDateTime(QDate(y, m, d), QTime(h, min), zone);
  };
  struct Days {
    QDateTime a, b;
    int days;
  };
  const Days cases[] = {
      {at(2024, 3, 4, 23, 30, newYork), at(2024, 3, 5, 0, 15, newYork), 1},
      {at(2024, 3, 5, 0, 1, newYork), at(2024, 3, 5, 23, 59, newYork), 0},
      {at(2024, 3, 5, 0, 15, newYork), at(2024, 3, 4, 23, 30, newYork), 1},
      // Spring forward (a 23-hour day) and fall back (25 hours) still count as one day each.
      {at(2024, 3, 9, 12, 0, newYork), at(2024, 3, 11, 12, 0, newYork), 2},
      {at(2024, 11, 2, 12, 0, newYork), at(2024, 11, 4, 12, 0, newYork), 2},
      {at(2024, 3, 10, 12, 0, newYork), at(2024, 3, 11, 1, 0, newYork), 1},
      // Each side counts in its own zone's calendar.
      {at(2024, 3, 5, 23, 30, saigon), at(2024, 3, 5, 17, 0, QTimeZone::utc()), 0},
      {at(2024, 1, 1, 0, 0, saigon), at(2024, 12, 31, 23, 0, saigon), 365},
  };
  for (const Days& c : cases) {
    EXPECT_EQ(DateOnlyCompare::daysBetween(c.a, c.b), c.days)
        << c.a.toString(Qt::ISODate).toStdString() << " "
        << c.b.toString(Qt::ISODate).toStdString();
  }

  EXPECT_EQ(DateOnlyCompare::daysBetween(DateTime::utc(2024, 3, 4, 23, 30),
                                         DateTime::utc(2024, 3, 5, 0, 15)),
            1);
}

TEST(DateTimeUtils, TimeZonesByName) {
  const auto saigon = DateTimeUtils::timeZone("Asia/Ho_Chi_Minh");
  ASSERT_TRUE(saigon.has_value());
  const QDateTime there = DateTimeUtils::inTimeZone(DateTime::utc(2024, 3, 5, 20, 30), *saigon);
  EXPECT_EQ(there.toString(Qt::ISODate), "2024-03-06T03:30:00+07:00");
  EXPECT_EQ(DateTimeUtils::timeZone("Europe/Berlin")->offsetFromUtc(there), 3600);
  EXPECT_FALSE(DateTimeUtils::timeZone("Nowhere/City").has_value());
  EXPECT_FALSE(DateTimeUtils::timeZone("").has_value());
}

TEST(Clock, SystemByDefaultAndReplaceable) {
  const auto systemNow = [] {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  };
  EXPECT_LT(std::abs(Clock::instance().nowMicroseconds() - systemNow()), 5'000'000);
  {
    ScopedFixedClock fixed(1'700'000'000'000'000);
    EXPECT_EQ(Clock::instance().nowMicroseconds(), 1'700'000'000'000'000);
    EXPECT_EQ(DateTimeUtils::now(), DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000));
    fixed->advance(1);
    EXPECT_EQ(Clock::instance().nowMicroseconds(), 1'700'000'000'000'001);
  }
  EXPECT_LT(std::abs(Clock::instance().nowMicroseconds() - systemNow()), 5'000'000);
}

}  // namespace
}  // namespace zelmora
