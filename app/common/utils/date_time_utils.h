#pragma once

#include <QtCore/QString>
#include <optional>

#include "app/common/json/date_time.h"

class QDateTime;
class QTimeZone;

namespace zelmora {

enum class Currency;

// An hour (0-23) and a minute (0-59).
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  bool operator==(const TimeOfDay&) const = default;
};

// Options of DateTimeUtils::getDate. Without a format the pattern follows the currency:
// day first for vnd, month first for usd.
struct DateFormatOptions {
  std::optional<Currency> currency;  // none: the stored shop currency
  std::optional<QString> format;     // pattern such as "dd/MM/yyyy HH:mm"; wins over currency
  bool isShowHhMM = false;
};

// Date and time handling shared by screens and price rules. "Now" is the process clock
// (Clock::instance()); local means the process's time zone.
class DateTimeUtils {
 public:
  // Once at start-up: registers the Vietnamese relative-time texts and checks that the
  // time-zone database can be read.
  static void init();

  // The clock's current instant as a local value.
  static DateTime now();

  // Converted to local time and laid out with the format, else the currency's pattern.
  static QString getDate(const DateTime& value, const DateFormatOptions& options = {});
  // Parses an ISO text and formats its date. Throws std::invalid_argument when it does not parse.
  static QString date(const QString& isoText, const std::optional<QString>& format = std::nullopt);

  // Local 00:00:00.000 and 23:59:59.000 of the value's local date (of today when none).
  static DateTime startOfDay(const std::optional<DateTime>& value = std::nullopt);
  static DateTime endOfDay(const std::optional<DateTime>& value = std::nullopt);

  static bool isDate(const QString& text);
  // The parsed instant as a local value; now when the text does not parse.
  static DateTime parseDateFromString(const QString& text);
  // The parsed instant minus now (negative in the past). Throws std::invalid_argument.
  static DateTime::Duration getDuration(const QString& isoText);

  // "hh:mm:ss" of |b - a|, hours not wrapped at 24.
  static QString formatTimeDifference(const DateTime& a, const DateTime& b);
  // "hh:mm:ss" of a duration, hours not wrapped at 24.
  static QString formatDuration(DateTime::Duration duration);

  // "5 minutes ago" / "5 phút trước" in the stored UI language. Throws std::invalid_argument.
  static QString timeAgo(const QString& isoText);
  // The same phrase for a given language and instant ("vi" needs init(); others use English).
  static QString timeAgo(const DateTime& time, const QString& languageCode);

  // "HH:mm" (one or two digits each); none when it cannot be read or is out of range.
  static std::optional<TimeOfDay> stringToTimeOfDay(const QString& text);

  // A zone of the IANA database by name ("Asia/Ho_Chi_Minh"); none when unknown.
  static std::optional<QTimeZone> timeZone(const QString& ianaName);
  // The instant as a date-time in the zone (milliseconds).
  static QDateTime inTimeZone(const DateTime& value, const QTimeZone& zone);

  // Lays a date-time out in its own zone with a date pattern: y, M (MMM/MMMM English names),
  // d, E (weekday names), H, h, k, K, m, s, S (fraction), a (AM/PM), 'quoted text'.
  static QString formatPattern(const DateTime& value, const QString& pattern);
};

// Date helpers of the price rules.
struct DateOnlyCompare {
  // Seconds and smaller units set to zero, in the value's own zone, flag kept.
  static DateTime withoutSecond(const DateTime& value);
  // Sunday 0, Monday 1 ... Saturday 6, in the value's own zone.
  static int dayOfWeek(const DateTime& value);
  static int dayOfWeek(const QDateTime& value);
  // Calendar days between the dates of two date-times, each in its own zone: the whole hours
  // between their midnights over 24, rounded, without sign (a daylight-saving day counts as one).
  static int daysBetween(const QDateTime& a, const QDateTime& b);
  static int daysBetween(const DateTime& a, const DateTime& b);
};

}  // namespace zelmora
