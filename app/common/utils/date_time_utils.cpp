/*
 * Turns instants into display texts, reads them back from text and does calendar arithmetic on
 * them. getDate picks a pattern from the options or the currency, formatPattern walks that
 * pattern, and patternField writes each run of letters. The current time is read through now(), so
 * a clock set with Clock::setInstance also moves the day bounds, the relative texts and the
 * parsing fallback. The relative-time phrases sit in a static table that starts with English
 * alone; init adds Vietnamese and has to run before texts in that language are wanted.
 */
#include "app/common/utils/date_time_utils.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "app/common/utils/clock.h"
#include "app/common/utils/currency.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/utils_context.h"

namespace zelmora {

namespace {

using std::chrono::duration_cast;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Phrases of the relative-time texts of one language.
struct RelativeTimeTexts {
  const char* lessThanOneMinute;
  const char* aboutAMinute;
  const char* minutes;  // after the count
  const char* aboutAnHour;
  const char* hours;
  const char* aDay;
  const char* days;
  const char* aboutAMonth;
  const char* months;
  const char* aboutAYear;
  const char* years;
  const char* suffixAgo;
};

constexpr RelativeTimeTexts kEnglish{"a moment", "a minute",     "minutes", "about an hour",
                                     "hours",    "a day",        "days",    "about a month",
                                     "months",   "about a year", "years",   "ago"};

constexpr RelativeTimeTexts kVietnamese{"một phút", "khoảng một phút", "phút", "khoảng 1 tiếng",
                                        "tiếng",    "một ngày",        "ngày", "khoảng 1 tháng",
                                        "tháng",    "khoảng 1 năm",    "năm",  "trước"};

std::map<QString, const RelativeTimeTexts*>& relativeTimeLocales() {
  static std::map<QString, const RelativeTimeTexts*> locales{{QStringLiteral("en"), &kEnglish}};
  return locales;
}

// An unknown language code gets the English phrases, and so does "vi" until init has run.
const RelativeTimeTexts& relativeTimeTextsFor(const QString& languageCode) {
  const auto& locales = relativeTimeLocales();
  const auto it = locales.find(languageCode);
  return it == locales.end() ? kEnglish : *it->second;
}

// Pads to at least `width` and never cuts: 7 at width 2 gives "07", 123 stays "123". Zeros would
// go in front of a minus sign, so the year field pads the magnitude and adds the sign itself.
QString padded(std::int64_t value, int width) {
  return QString::number(value).rightJustified(width, u'0');
}

DateTime parseOrThrow(const QString& text) {
  return DateTime::parse(text.toStdString());
}

const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
const char* const kWeekdayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                     "Friday", "Saturday", "Sunday"};

// Four or more letters give the full name, fewer its first three characters: "MMM" gives "Sep",
// "MMMM" gives "September" and a single "E" gives "Mon".
QString nameOf(const char* name, int count) {
  const QString full = QString::fromLatin1(name);
  return count >= 4 ? full : full.left(3);
}

// One field of a date pattern: `letter` repeated `count` times.
QString patternField(const DateTime& value, QChar letter, int count) {
  switch (letter.unicode()) {
    case 'y': {
      const int year = value.year();
      // Exactly two letters keep the last two digits, so 2024 gives "24"; a single "y" gives
      // "2024".
      if (count == 2) return padded(std::abs(year) % 100, 2);
      return (year < 0 ? QStringLiteral("-") : QString()) + padded(std::abs(year), count);
    }
    case 'M':
    case 'L':
      if (count >= 3) return nameOf(kMonthNames[value.month() - 1], count);
      return padded(value.month(), count);
    case 'd':
      return padded(value.day(), count);
    case 'E':
      return nameOf(kWeekdayNames[value.weekday() - 1], count);
    case 'H':
      return padded(value.hour(), count);
    // The four hour letters differ in range: at midnight "H" gives 0, "h" 12, "k" 24 and "K" 0,
    // while at 13:00 they give 13, 1, 13 and 1.
    case 'h':
      return padded(value.hour() % 12 == 0 ? 12 : value.hour() % 12, count);
    case 'k':
      return padded(value.hour() == 0 ? 24 : value.hour(), count);
    case 'K':
      return padded(value.hour() % 12, count);
    case 'm':
      return padded(value.minute(), count);
    case 's':
      return padded(value.second(), count);
    case 'S': {
      // The six-digit fraction is cut, not rounded: 45 ms and 678 µs make "045678", so "SSS" gives
      // "045". Longer runs gain zeros on the right.
      const QString fraction = padded(value.millisecond() * 1000 + value.microsecond(), 6);
      return count <= 6 ? fraction.left(count) : fraction.leftJustified(count, u'0');
    }
    case 'a':
      return value.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    default:
      return QString(count, letter);
  }
}

// Keep this list in step with the cases of patternField: a letter missing here is copied out as
// plain text and never reaches its case.
bool isPatternLetter(QChar c) {
  return QStringView(u"yMLdEHhkKmsSa").contains(c);
}

// Midnight of a date-time's own calendar date, in its own zone.
QDateTime midnightOf(const QDateTime& value) {
  // startOfDay returns the first moment of the date that exists in the zone, so a day whose
  // midnight is skipped by a clock change still has a start.
  switch (value.timeSpec()) {
    case Qt::UTC:
      return value.date().startOfDay(Qt::UTC);
    case Qt::OffsetFromUTC:
      return value.date().startOfDay(Qt::OffsetFromUTC, value.offsetFromUtc());
    case Qt::TimeZone:
      return value.date().startOfDay(value.timeZone());
    case Qt::LocalTime:
    default:
      return value.date().startOfDay(Qt::LocalTime);
  }
}

}  // namespace

void DateTimeUtils::init() {
  relativeTimeLocales()[QStringLiteral("vi")] = &kVietnamese;
  // Zones come from the system's tzdata; without it shop zones cannot be found.
  if (!QTimeZone::isTimeZoneIdAvailable(QByteArrayLiteral("Asia/Ho_Chi_Minh"))) {
    logger().w(QStringLiteral("[DateTimeUtils] The time-zone database is not available"));
  }
}

DateTime DateTimeUtils::now() {
  return DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds(), false);
}

// An explicit format wins over both the currency and isShowHhMM; without one, the options'
// currency goes before the context's. With the time shown, 5 March 2024 14:07 reads "14:07,
// 05/03/2024" for vnd and "03/05/2024, 14:07" otherwise.
QString DateTimeUtils::getDate(const DateTime& value, const DateFormatOptions& options) {
  QString pattern;
  if (options.format) {
    pattern = *options.format;
  } else {
    const Currency currency =
        options.currency ? *options.currency : UtilsContext::current().currency();
    if (currency == Currency::vnd) {
      pattern =
          options.isShowHhMM ? QStringLiteral("HH:mm, dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy");
    } else {
      pattern =
          options.isShowHhMM ? QStringLiteral("MM/dd/yyyy, HH:mm") : QStringLiteral("MM/dd/yyyy");
    }
  }
  // The conversion to local time has to happen here, since formatPattern prints the fields of the
  // value as it gets them.
  return formatPattern(value.toLocal(), pattern);
}

QString DateTimeUtils::date(const QString& isoText, const std::optional<QString>& format) {
  return getDate(parseOrThrow(isoText), DateFormatOptions{.format = format});
}

DateTime DateTimeUtils::startOfDay(const std::optional<DateTime>& value) {
  // The clock is read once, so year, month and day belong to the same instant even when midnight
  // passes meanwhile.
  const DateTime local = value ? value->toLocal() : now();
  return DateTime::local(local.year(), local.month(), local.day());
}

DateTime DateTimeUtils::endOfDay(const std::optional<DateTime>& value) {
  const DateTime local = value ? value->toLocal() : now();
  // The bound is the whole second 23:59:59, so an instant half a second later already lies past
  // it.
  return DateTime::local(local.year(), local.month(), local.day(), 23, 59, 59);
}

bool DateTimeUtils::isDate(const QString& text) {
  return DateTime::tryParse(text.toStdString()).has_value();
}

// Unreadable text yields the current time instead of an error; a caller that must tell the two
// apart asks isDate first.
DateTime DateTimeUtils::parseDateFromString(const QString& text) {
  const auto parsed = DateTime::tryParse(text.toStdString());
  return parsed ? parsed->toLocal() : now();
}

DateTime::Duration DateTimeUtils::getDuration(const QString& isoText) {
  return parseOrThrow(isoText).difference(now());
}

// The order of the arguments does not matter, as the sign is dropped. Hours do not wrap into days:
// 26 h 5 min 9 s gives "26:05:09".
QString DateTimeUtils::formatTimeDifference(const DateTime& a, const DateTime& b) {
  const microseconds d = b.toLocal().difference(a.toLocal());
  const microseconds magnitude = d < microseconds::zero() ? -d : d;
  return padded(duration_cast<hours>(magnitude).count(), 2) + u':' +
         padded(duration_cast<minutes>(magnitude).count() % 60, 2) + u':' +
         padded(duration_cast<seconds>(magnitude).count() % 60, 2);
}

// Each unit is counted over the whole duration, then the larger unit is taken off: 3725 s has h =
// 1, m = 62 and s = 3725, which gives "01:02:05".
QString DateTimeUtils::formatDuration(DateTime::Duration duration) {
  const std::int64_t h = duration_cast<hours>(duration).count();
  const std::int64_t m = duration_cast<minutes>(duration).count();
  const std::int64_t s = duration_cast<seconds>(duration).count();
  return padded(h, 2) + u':' + padded(m - 60 * h, 2) + u':' + padded(s - 60 * m, 2);
}

QString DateTimeUtils::timeAgo(const QString& isoText) {
  return timeAgo(parseOrThrow(isoText), UtilsContext::current().languageCode());
}

QString DateTimeUtils::timeAgo(const DateTime& time, const QString& languageCode) {
  const RelativeTimeTexts& texts = relativeTimeTextsFor(languageCode);
  const double elapsed =
      static_cast<double>(now().millisecondsSinceEpoch() - time.millisecondsSinceEpoch()) / 1000;
  const double m = elapsed / 60;
  const double h = m / 60;
  const double d = h / 24;
  // Halves round away from zero, so 150 s, or 2.5 minutes, reads "3 minutes".
  const auto count = [](double value, const char* unit) {
    return QString::number(static_cast<std::int64_t>(std::round(value))) + u' ' +
           QString::fromUtf8(unit);
  };

  QString phrase;
  // The limits rise from branch to branch, and each test relies on the earlier ones having failed,
  // so their order matters. 80 s reads "a minute ago", while 100 s is 1.67 minutes and reads "2
  // minutes ago". A time still to come has a negative elapsed value and ends in this first branch.
  if (elapsed < 45) {
    phrase = QString::fromUtf8(texts.lessThanOneMinute);
  } else if (elapsed < 90) {
    phrase = QString::fromUtf8(texts.aboutAMinute);
  } else if (m < 45) {
    phrase = count(m, texts.minutes);
  } else if (m < 90) {
    phrase = QString::fromUtf8(texts.aboutAnHour);
  } else if (h < 24) {
    phrase = count(h, texts.hours);
  } else if (h < 48) {
    phrase = QString::fromUtf8(texts.aDay);
  } else if (d < 30) {
    phrase = count(d, texts.days);
  } else if (d < 60) {
    phrase = QString::fromUtf8(texts.aboutAMonth);
  } else if (d < 365) {
    // Months count as 30 days and years as 365: 100 days is 3.33 and reads "3 months ago", 1000
    // days is 2.74 and reads "3 years ago".
    phrase = count(d / 30, texts.months);
  } else if (d / 365 < 2) {
    phrase = QString::fromUtf8(texts.aboutAYear);
  } else {
    phrase = count(d / 365, texts.years);
  }
  return phrase + u' ' + QString::fromUtf8(texts.suffixAgo);
}

std::optional<TimeOfDay> DateTimeUtils::stringToTimeOfDay(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2}):([0-9]{1,2})$"));
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int hour = match.captured(1).toInt();
  const int minute = match.captured(2).toInt();
  // The pattern admits one or two ASCII digits per part, so toInt cannot fail and only the range
  // is left to test: "9:5" passes as hour 9, minute 5, but "24:00" gives none.
  if (hour > 23 || minute > 59) return std::nullopt;
  return TimeOfDay{hour, minute};
}

std::optional<QTimeZone> DateTimeUtils::timeZone(const QString& ianaName) {
  const QByteArray id = ianaName.toUtf8();
  // An unknown name ends here as none, before a zone is built from it.
  if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(id)) return std::nullopt;
  QTimeZone zone(id);
  if (!zone.isValid()) return std::nullopt;
  return zone;
}

// The instant stays the same and only its wall clock changes: 17:30 UTC in a zone seven hours
// ahead reads 00:30 on the next day.
QDateTime DateTimeUtils::inTimeZone(const DateTime& value, const QTimeZone& zone) {
  return value.toQDateTime().toTimeZone(zone);
}

QString DateTimeUtils::formatPattern(const DateTime& value, const QString& pattern) {
  QString out;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    if (c == u'\'') {
      if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {  // '' is a quote
        out.append(u'\'');
        i += 2;
        continue;
      }
      // Inside quotes letters are plain text and a doubled quote stands for one: "d 'of' MMMM"
      // gives "5 of March". If the closing quote is missing, the rest of the pattern is copied and
      // the outer loop ends.
      qsizetype j = i + 1;
      for (; j < pattern.size(); ++j) {
        if (pattern[j] != u'\'') {
          out.append(pattern[j]);
        } else if (j + 1 < pattern.size() && pattern[j + 1] == u'\'') {
          out.append(u'\'');
          ++j;
        } else {
          break;
        }
      }
      i = j + 1;
      continue;
    }
    if (!isPatternLetter(c)) {
      out.append(c);
      ++i;
      continue;
    }
    // A run of one letter forms one field, so fields need no separator: "yyyyMMdd" splits into
    // three and gives "20240305".
    qsizetype j = i;
    while (j < pattern.size() && pattern[j] == c) ++j;
    out.append(patternField(value, c, static_cast<int>(j - i)));
    i = j;
  }
  return out;
}

DateTime DateOnlyCompare::withoutSecond(const DateTime& value) {
  // Back to the start of the wall-clock minute; the zone's offset does not change within it.
  const std::int64_t intoMinute =
      std::int64_t{value.second()} * 1'000'000 + value.millisecond() * 1000 + value.microsecond();
  return value.subtract(microseconds(intoMinute));
}

// Monday to Saturday stay 1 to 6 and Sunday turns from 7 into 0, the numbering
// CronScheduler::nextRun tests weekdays with.
int DateOnlyCompare::dayOfWeek(const DateTime& value) {
  return value.weekday() % 7;
}

int DateOnlyCompare::dayOfWeek(const QDateTime& value) {
  return value.date().dayOfWeek() % 7;
}

// Counts calendar days, not elapsed time: 23:59 and 00:01 of the next day are one day apart, in
// either order. Each date's midnight is taken in its own zone.
int DateOnlyCompare::daysBetween(const QDateTime& a, const QDateTime& b) {
  const qint64 ms = midnightOf(a).msecsTo(midnightOf(b));
  const qint64 wholeHours = ms / 3'600'000;
  // Rounding absorbs clock changes: a day of 23 hours is 0.96 and one of 25 hours is 1.04, and
  // both count as 1.
  return static_cast<int>(std::abs(std::round(static_cast<double>(wholeHours) / 24)));
}

int DateOnlyCompare::daysBetween(const DateTime& a, const DateTime& b) {
  return daysBetween(a.toQDateTime(), b.toQDateTime());
}

}  // namespace zelmora
