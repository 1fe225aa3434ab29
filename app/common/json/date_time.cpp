/*
 * Turns calendar fields, ISO-style text and Qt date-times into one 64-bit count of microseconds
 * since the epoch, and back. On the way in, the fields first become a wall-clock count as if the
 * clock ran on UTC; then a parsed offset is subtracted, or Qt's local time zone rules find the
 * instant. On the way out the offset is added back and the sum is split into days and a time of
 * day. Division rounds downwards along the way, so moments before 1970 land on the right day. Text
 * parsing reports failure as an empty optional, while arithmetic outside the range throws.
 */
#include "app/common/json/date_time.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <cstdio>

namespace zelmora {
namespace {

constexpr std::int64_t kUsPerMs = 1000;
constexpr std::int64_t kUsPerSecond = 1'000'000;
constexpr std::int64_t kUsPerMinute = 60 * kUsPerSecond;
constexpr std::int64_t kUsPerHour = 60 * kUsPerMinute;
constexpr std::int64_t kUsPerDay = 24 * kUsPerHour;
constexpr std::int64_t kMsPerDay = 86'400'000;
// Julian day number of 1970-01-01, added to a day count from the epoch to get the number QDate
// expects.
constexpr std::int64_t kJulianDayOfEpoch = 2440588;

// Rounds towards negative infinity, where plain / rounds towards zero. floorDiv(-1, 1000) is -1,
// so one microsecond before the epoch belongs to the previous millisecond and leaves a remainder
// of 999.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
// For a positive b the result lies in 0..b-1: floorMod(-1, 12) is 11.
std::int64_t floorMod(std::int64_t a, std::int64_t b) {
  return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date (astronomical years: 0 is 1 BC).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day comes last in its year.
  y -= m <= 2;
  // The calendar repeats every 400 years, or 146097 days. Taking 399 off a negative year makes the
  // truncating division round down, which keeps yoe in 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const auto mm = static_cast<unsigned>(m);
  // Day of the March-based year, from 0. Five months from March have 153 days, and the rounding
  // spreads them as 31, 30, 31, 30, 31: 1 March gives 0 and 1 January gives 306.
  const unsigned doy = (153 * (mm > 2 ? mm - 3 : mm + 9) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 itself, era 4 gives
  // 584388 and doe is 135080, which add up to 719468, so the result is 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  int month, day;
};
// The inverse of daysFromCivil, with the same March-based years and 400-year eras.
Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters only on the final day of
  // an era, 146096, which would otherwise come out as year 400 instead of 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const auto d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const auto m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the following calendar year, undoing the shift made for
  // counting.
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool isLeap(std::int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int daysInMonth(std::int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Needs m in 1..12, as it indexes the table.
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

void checkRange(std::int64_t us) {
  if (us > DateTime::kMaxMicroseconds || us < -DateTime::kMaxMicroseconds)
    throw std::out_of_range("date-time out of range");
}

// Wall-clock fields (carrying over out-of-range values) as microseconds of a UTC clock.
std::int64_t wallMicroseconds(std::int64_t year, std::int64_t month, std::int64_t day,
                              std::int64_t hour, std::int64_t minute, std::int64_t second,
                              std::int64_t millisecond, std::int64_t microsecond) {
  // Whole years are carried out of the month: month 13 of 2023 becomes January 2024, and month 0
  // becomes December of the year before.
  year += floorDiv(month - 1, 12);
  month = floorMod(month - 1, 12) + 1;
  // Keeps every product below inside 64 bits; the final check is on the sum.
  if (year < -400'000 || year > 400'000) throw std::out_of_range("date-time out of range");
  // The day is a plain offset from the first of the month, so day 0 is the last day of the
  // previous month and 31 April is 1 May.
  const std::int64_t days = daysFromCivil(year, static_cast<int>(month), 1) + (day - 1);
  std::int64_t total = 0;
  // Near year 400000 the day count is about 145 million, which no longer fits 64 bits as
  // microseconds; the flag records that and is tested once after the loop.
  bool overflow = __builtin_mul_overflow(days, kUsPerDay, &total);
  const std::int64_t parts[][2] = {{hour, kUsPerHour},
                                   {minute, kUsPerMinute},
                                   {second, kUsPerSecond},
                                   {millisecond, kUsPerMs},
                                   {microsecond, 1}};
  for (const auto& [count, unit] : parts) {
    std::int64_t product = 0;
    overflow = overflow || __builtin_mul_overflow(count, unit, &product) ||
               __builtin_add_overflow(total, product, &total);
  }
  if (overflow) throw std::out_of_range("date-time out of range");
  return total;
}

// Local wall-clock microseconds to the instant, through the process's time zone.
std::int64_t localWallToInstant(std::int64_t wall) {
  // Qt counts in milliseconds, so the microseconds below that are set aside and added back at the
  // end. Rounding down keeps them in 0..999 before the epoch too.
  const std::int64_t ms = floorDiv(wall, kUsPerMs);
  const std::int64_t rest = wall - ms * kUsPerMs;
  const std::int64_t days = floorDiv(ms, kMsPerDay);
  const QDateTime local(QDate::fromJulianDay(days + kJulianDayOfEpoch),
                        QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms - days * kMsPerDay)),
                        Qt::LocalTime);
  // When Qt calls the local time invalid, the wall reading is taken as the instant, as if the
  // offset were zero. localOffsetSeconds falls back to zero as well.
  if (!local.isValid()) return wall;
  return local.toMSecsSinceEpoch() * kUsPerMs + rest;
}

// The offset depends on the instant, since daylight saving time can change it within a year.
std::int64_t localOffsetSeconds(std::int64_t us) {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(floorDiv(us, kUsPerMs), Qt::LocalTime);
  return local.isValid() ? local.offsetFromUtc() : 0;
}

// Cursor over a date-time text.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  bool done() const { return pos_ == text_.size(); }
  char peek() const { return done() ? '\0' : text_[pos_]; }
  bool accept(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  bool acceptAny(std::string_view set) {
    if (done() || set.find(peek()) == std::string_view::npos) return false;
    ++pos_;
    return true;
  }
  bool isDigitAhead(size_t offset = 0) const {
    return pos_ + offset < text_.size() && text_[pos_ + offset] >= '0' &&
           text_[pos_ + offset] <= '9';
  }
  // Exactly `count` digits.
  std::optional<int> digits(size_t count) {
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
      // The cursor moves only after all the digits are found, so a failed read leaves it in place.
      if (!isDigitAhead(i)) return std::nullopt;
      value = value * 10 + (text_[pos_ + i] - '0');
    }
    pos_ += count;
    return value;
  }
  // The run of digits from here (possibly empty).
  std::string_view digitRun() {
    const size_t start = pos_;
    while (isDigitAhead()) ++pos_;
    return text_.substr(start, pos_ - start);
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

std::optional<DateTime> parseText(std::string_view text) {
  Scanner s(text);
  int sign = 1;
  if (s.accept('-'))
    sign = -1;
  else
    s.accept('+');
  const std::string_view yearDigits = s.digitRun();
  // Four to six year digits, unless the date is written without separators (yyyyMMdd).
  std::string_view yearText = yearDigits;
  // A run this long holds year, month and day together, with the last four digits as MMdd:
  // "20240301" splits into 2024 and 0301. Eight to ten digits leave a year of four to six.
  if (yearDigits.size() > 6) {
    if (yearDigits.size() < 8 || yearDigits.size() > 10) return std::nullopt;
    yearText = yearDigits.substr(0, yearDigits.size() - 4);
  }
  if (yearText.size() < 4) return std::nullopt;
  std::int64_t year = 0;
  for (char c : yearText) year = year * 10 + (c - '0');
  year *= sign;

  int month = 0, day = 0;
  if (yearText.size() != yearDigits.size()) {
    const std::string_view md = yearDigits.substr(yearText.size());
    month = (md[0] - '0') * 10 + (md[1] - '0');
    day = (md[2] - '0') * 10 + (md[3] - '0');
  } else {
    // Each separator is optional on its own, so "2024-0301" reads like "2024-03-01".
    s.accept('-');
    const auto m = s.digits(2);
    if (!m) return std::nullopt;
    s.accept('-');
    const auto d = s.digits(2);
    if (!d) return std::nullopt;
    month = *m;
    day = *d;
  }
  // The month is tested before daysInMonth is called, because that call indexes a table by month.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;

  int hour = 0, minute = 0, second = 0;
  std::int64_t micro = 0;
  bool hasZone = false;
  std::int64_t offsetMinutes = 0;
  // A zone is read only after a time, so "2024-03-01Z" stops at the Z and is refused. A date alone
  // means local midnight.
  if (s.acceptAny("T ")) {
    const auto h = s.digits(2);
    if (!h) return std::nullopt;
    hour = *h;
    // The colon is remembered so that "07" and "0730" pass but "07:", with nothing after it, does
    // not. The seconds and the zone minutes follow the same rule.
    const bool colon = s.accept(':');
    if (s.isDigitAhead()) {
      const auto mi = s.digits(2);
      if (!mi) return std::nullopt;
      minute = *mi;
      const bool colon2 = s.accept(':');
      if (s.isDigitAhead()) {
        const auto sec = s.digits(2);
        if (!sec) return std::nullopt;
        second = *sec;
        if (s.acceptAny(".,")) {
          const std::string_view fraction = s.digitRun();
          if (fraction.empty()) return std::nullopt;
          // Reads exactly six places, padding with zeros and ignoring the rest: ".5" gives 500000
          // and ".1234567" gives 123456.
          for (size_t i = 0; i < 6; ++i)
            micro = micro * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
        }
      } else if (colon2) {
        return std::nullopt;
      }
    } else if (colon) {
      return std::nullopt;
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;

    s.accept(' ');
    if (s.acceptAny("Zz")) {
      hasZone = true;
    } else if (s.peek() == '+' || s.peek() == '-') {
      const int zoneSign = s.peek() == '-' ? -1 : 1;
      s.acceptAny("+-");
      const auto oh = s.digits(2);
      if (!oh) return std::nullopt;
      int om = 0;
      const bool zoneColon = s.accept(':');
      if (s.isDigitAhead()) {
        const auto m = s.digits(2);
        if (!m) return std::nullopt;
        om = *m;
      } else if (zoneColon) {
        return std::nullopt;
      }
      if (*oh > 23 || om > 59) return std::nullopt;
      hasZone = true;
      // The sign covers the minutes as well: "-05:30" is -330.
      offsetMinutes = zoneSign * (*oh * 60 + om);
    }
  }
  if (!s.done()) return std::nullopt;

  try {
    const std::int64_t wall = wallMicroseconds(year, month, day, hour, minute, second, 0, micro);
    if (hasZone) {
      // A positive offset means the wall clock is ahead of UTC, so it is subtracted: 07:00+07:00
      // is 00:00Z.
      const std::int64_t us = wall - offsetMinutes * kUsPerMinute;
      return DateTime::fromMicrosecondsSinceEpoch(us, true);
    }
    return DateTime::fromMicrosecondsSinceEpoch(localWallToInstant(wall), false);
  } catch (const std::out_of_range&) {
    // An instant outside the range counts as unreadable text, so tryParse gives none instead of
    // throwing.
    return std::nullopt;
  }
}

}  // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc) {
  checkRange(microseconds);
  return {microseconds, isUtc};
}

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t milliseconds, bool isUtc) {
  // Compared in milliseconds before multiplying, so the product cannot overflow and needs no
  // second check.
  if (milliseconds > kMaxMicroseconds / kUsPerMs || milliseconds < -kMaxMicroseconds / kUsPerMs)
    throw std::out_of_range("date-time out of range");
  return {milliseconds * kUsPerMs, isUtc};
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, int microsecond) {
  return fromMicrosecondsSinceEpoch(
      wallMicroseconds(year, month, day, hour, minute, second, millisecond, microsecond), true);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond) {
  const std::int64_t wall =
      wallMicroseconds(year, month, day, hour, minute, second, millisecond, microsecond);
  // The range applies to the instant after zone conversion, not to the wall reading.
  return fromMicrosecondsSinceEpoch(localWallToInstant(wall), false);
}

DateTime DateTime::systemNow() {
  using namespace std::chrono;
  return {duration_cast<microseconds>(system_clock::now().time_since_epoch()).count(), false};
}

std::optional<DateTime> DateTime::tryParse(std::string_view text) {
  return parseText(text);
}

DateTime DateTime::parse(std::string_view text) {
  if (auto value = parseText(text)) return *value;
  constexpr size_t kShown = 64;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  throw std::invalid_argument("Invalid date format: \"" + shown + "\"");
}

DateTime::Fields DateTime::fields() const {
  // With the offset added, the UTC calendar arithmetic below yields local fields. The range limit
  // leaves enough room in 64 bits for this sum.
  const std::int64_t wall = isUtc_ ? us_ : us_ + localOffsetSeconds(us_) * kUsPerSecond;
  const std::int64_t days = floorDiv(wall, kUsPerDay);
  // Never negative, thanks to the rounded-down day: for -1 microsecond, days is -1 and rest is
  // 86,399,999,999, which reads as 1969-12-31 23:59:59.999999.
  std::int64_t rest = wall - days * kUsPerDay;
  const Civil civil = civilFromDays(days);
  Fields f{};
  f.year = static_cast<int>(civil.year);
  f.month = civil.month;
  f.day = civil.day;
  f.hour = static_cast<int>(rest / kUsPerHour);
  rest %= kUsPerHour;
  f.minute = static_cast<int>(rest / kUsPerMinute);
  rest %= kUsPerMinute;
  f.second = static_cast<int>(rest / kUsPerSecond);
  f.microOfSecond = static_cast<int>(rest % kUsPerSecond);
  return f;
}

// Day 0 gives (0 + 3) mod 7 + 1 = 4, Thursday, and day -1 gives 3, Wednesday.
int DateTime::weekday() const {
  const std::int64_t wall = isUtc_ ? us_ : us_ + localOffsetSeconds(us_) * kUsPerSecond;
  // 1970-01-01 was a Thursday.
  return static_cast<int>(floorMod(floorDiv(wall, kUsPerDay) + 3, 7)) + 1;
}

std::chrono::seconds DateTime::timeZoneOffset() const {
  return std::chrono::seconds(isUtc_ ? 0 : localOffsetSeconds(us_));
}

DateTime DateTime::add(Duration duration) const {
  std::int64_t us = 0;
  // Catches 64-bit overflow first; the range itself is checked by the factory call below, which
  // also keeps the zone flag.
  if (__builtin_add_overflow(us_, duration.count(), &us))
    throw std::out_of_range("date-time out of range");
  return fromMicrosecondsSinceEpoch(us, isUtc_);
}

std::string DateTime::toIso8601String() const {
  const Fields f = fields();
  char year[16];
  if (f.year >= 0 && f.year <= 9999)
    std::snprintf(year, sizeof year, "%04d", f.year);
  else if (f.year < 0 && f.year >= -9999)
    std::snprintf(year, sizeof year, "-%04d", -f.year);
  else
    std::snprintf(year, sizeof year, "%c%06d", f.year < 0 ? '-' : '+',
                  f.year < 0 ? -f.year : f.year);
  char out[64];
  const int n = std::snprintf(out, sizeof out, "%s-%02d-%02dT%02d:%02d:%02d.%03d", year, f.month,
                              f.day, f.hour, f.minute, f.second, f.microOfSecond / 1000);
  std::string text(out, static_cast<size_t>(n));
  // The last three digits follow directly: 123456 is written as ".123" and then "456".
  if (f.microOfSecond % 1000 != 0) {
    std::snprintf(out, sizeof out, "%03d", f.microOfSecond % 1000);
    text += out;
  }
  // Local values carry no offset, so reading the text back in another time zone gives a different
  // instant.
  if (isUtc_) text += 'Z';
  return text;
}

QDateTime DateTime::toQDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(floorDiv(us_, kUsPerMs), isUtc_ ? Qt::UTC : Qt::LocalTime);
}

std::optional<DateTime> DateTime::fromQDateTime(const QDateTime& value) {
  if (!value.isValid()) return std::nullopt;
  const std::int64_t ms = value.toMSecsSinceEpoch();
  if (ms > kMaxMicroseconds / kUsPerMs || ms < -kMaxMicroseconds / kUsPerMs) return std::nullopt;
  // Any spec other than Qt::LocalTime becomes a UTC value; the instant stays the same but the
  // original offset is not kept.
  return DateTime(ms * kUsPerMs, value.timeSpec() != Qt::LocalTime);
}

}  // namespace zelmora
