#pragma once

// A point in time with microsecond precision and a UTC/local flag, as the server's texts carry
// it. A value is the instant (microseconds since 1970-01-01T00:00:00Z) plus whether it is shown
// in UTC or in the device's local zone; fields (year() ... microsecond()) are read in that zone.
//
// Texts (tryParse / parse):
//   date        [+-]yyyy[yy] "-"? MM "-"? dd
//   time        ("T" | " ") HH (":"? mm (":"? ss ([.,] fraction)?)?)?
//   zone        " "? ("Z" | "z" | [+-] HH (":"? mm)?)
// A text with a zone gives a UTC value, one without a local value. Fractions longer than six
// digits are cut to microseconds. Impossible fields (month 13, 30 February, 24:00, minute 60)
// and instants beyond +-100,000,000 days from the epoch are rejected.
//
// Writing (toIso8601String): "yyyy-MM-ddTHH:mm:ss.mmm", three more digits when the
// microseconds are not zero, "Z" for UTC values: 2024-03-01T00:00:00.000Z,
// 2024-03-01T07:30:05.123456 (local). Years outside 0..9999 are written with a sign and six
// digits (+275760, -000001).
//
// Equality compares the instant and the flag; isBefore/isAfter/compareTo compare instants only.
// Local conversions use the process's time zone (TZ). QDateTime is for display only.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class QDateTime;

namespace zelmora {

class DateTime {
 public:
  using Duration = std::chrono::microseconds;
  // The largest distance from the epoch in either direction: 100,000,000 days.
  static constexpr std::int64_t kMaxMicroseconds = 8'640'000'000'000'000'000;

  // The epoch, in UTC.
  DateTime() = default;

  // Throws std::out_of_range beyond kMaxMicroseconds.
  static DateTime fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc = false);
  static DateTime fromMillisecondsSinceEpoch(std::int64_t milliseconds, bool isUtc = false);

  // Fields out of their range carry over (month 13 is January of the next year, day 0 the last
  // day of the previous month, hour 25 the next day). Throws std::out_of_range beyond the range.
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                      int second = 0, int millisecond = 0, int microsecond = 0);
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);

  // The system clock, as a local value. App code reads "now" through its injectable clock.
  static DateTime systemNow();

  static std::optional<DateTime> tryParse(std::string_view text);
  // Throws std::invalid_argument naming the text.
  static DateTime parse(std::string_view text);

  std::string toIso8601String() const;

  std::int64_t microsecondsSinceEpoch() const { return us_; }
  // Truncated towards zero, like the stored form of dates expects.
  std::int64_t millisecondsSinceEpoch() const { return us_ / 1000; }
  bool isUtc() const { return isUtc_; }

  DateTime toUtc() const { return {us_, true}; }
  DateTime toLocal() const { return {us_, false}; }

  // Fields in the value's own zone. weekday(): Monday 1 ... Sunday 7.
  int year() const { return fields().year; }
  int month() const { return fields().month; }
  int day() const { return fields().day; }
  int hour() const { return fields().hour; }
  int minute() const { return fields().minute; }
  int second() const { return fields().second; }
  int millisecond() const { return fields().microOfSecond / 1000; }
  int microsecond() const { return fields().microOfSecond % 1000; }
  int weekday() const;
  // Offset of the value's zone from UTC at this instant (0 for UTC values).
  std::chrono::seconds timeZoneOffset() const;

  // Throw std::out_of_range when the result leaves the range.
  DateTime add(Duration duration) const;
  DateTime subtract(Duration duration) const { return add(-duration); }
  Duration difference(const DateTime& other) const { return Duration(us_ - other.us_); }

  bool isBefore(const DateTime& other) const { return us_ < other.us_; }
  bool isAfter(const DateTime& other) const { return us_ > other.us_; }
  bool isAtSameMomentAs(const DateTime& other) const { return us_ == other.us_; }
  int compareTo(const DateTime& other) const {
    return us_ < other.us_ ? -1 : us_ > other.us_ ? 1 : 0;
  }
  bool operator==(const DateTime&) const = default;

  // The same instant as a QDateTime in UTC or local time (milliseconds; for display).
  QDateTime toQDateTime() const;
  // An invalid QDateTime gives none; Qt::UTC and offset zones give UTC values.
  static std::optional<DateTime> fromQDateTime(const QDateTime& value);

 private:
  struct Fields {
    int year, month, day, hour, minute, second, microOfSecond;
  };
  DateTime(std::int64_t us, bool isUtc) : us_(us), isUtc_(isUtc) {}
  Fields fields() const;

  std::int64_t us_ = 0;
  bool isUtc_ = true;
};

}  // namespace zelmora
