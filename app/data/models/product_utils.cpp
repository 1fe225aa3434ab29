/*
 * Computes time-billed amounts, finds the time-of-day price in force, picks among discounts and
 * spreads a bundle's price over its lines to get the tax. Billing splits the period at local
 * midnights, lets priced ranges claim minutes first and charges the rest at the base price. The
 * time-of-day lookup also decides whether opening hours and discounts are valid now, so these
 * checks share its handling of a missing or unknown zone. Zone errors are thrown inside and caught
 * at the public methods, which log them and return a fallback.
 */
#include "app/data/models/product_utils.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#include "app/common/json/number_text.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/logger.h"

namespace zelmora {

namespace {

constexpr qint64 kMinuteMs = 60'000;

// Throws on an unknown name so that callers need no check of their own; it must therefore run
// inside their try blocks.
QTimeZone requireZone(const QString& name) {
  const std::optional<QTimeZone> zone = DateTimeUtils::timeZone(name);
  if (!zone) throw std::runtime_error("unknown time zone " + name.toStdString());
  return *zone;
}

DateTime nowUtc(const Clock& clock) {
  return DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds(), true);
}

// Bills whole minutes only: 90 minutes at 4000 per hour give 90 / 60 * 4000 = 6000.
double perMinutePrice(const DateTime& start, const DateTime& end, double basePrice) {
  const qint64 minutes =
      std::chrono::duration_cast<std::chrono::minutes>(end.difference(start)).count();
  if (minutes < 0) return 0;
  return static_cast<double>(minutes) / 60.0 * basePrice;
}

// Turns a local time of day into an instant, so that differences between two results are real
// elapsed time even on a day when the zone's offset changes.
qint64 wallClockMs(const QDate& day, int hour, int minute, const QTimeZone& zone) {
  return QDateTime(day, QTime(hour, minute), zone).toMSecsSinceEpoch();
}

// Half-open intervals of instants (ms) already billed in one segment.
class BilledSpans {
 public:
  // Marks [from, to) billed and gives how much of it was not billed before.
  qint64 take(qint64 from, qint64 to) {
    // Callers clip a window to the segment by max and min, which can put the end before the start;
    // such a span claims nothing.
    if (to <= from) return 0;
    qint64 fresh = to - from;
    for (const auto& [a, b] : spans_) {
      const qint64 lo = std::max(a, from);
      const qint64 hi = std::min(b, to);
      // Subtracts each overlap with earlier claims. With [0, 10) taken, a claim on [5, 15) gives
      // 10 - 5 = 5, and the stored span becomes [0, 15).
      if (hi > lo) fresh -= hi - lo;
    }
    // Keep the spans disjoint so the overlap sum above stays exact.
    std::vector<std::pair<qint64, qint64>> merged;
    qint64 lo = from;
    qint64 hi = to;
    for (const auto& span : spans_) {
      // Spans that merely touch are joined as well, which keeps the list short without changing
      // any overlap.
      if (span.second < lo || span.first > hi) {
        merged.push_back(span);
      } else {
        lo = std::min(lo, span.first);
        hi = std::max(hi, span.second);
      }
    }
    merged.emplace_back(lo, hi);
    spans_ = std::move(merged);
    return fresh;
  }

 private:
  std::vector<std::pair<qint64, qint64>> spans_;
};

// The instants [from, to) of `day` that a price window covers; a window running over midnight
// covers the start of the day up to its end and its start up to the next midnight.
std::vector<std::pair<qint64, qint64>> windowSpans(const QDate& day, const ClockWindow& window,
                                                   const QTimeZone& zone) {
  const auto at = [&](int minuteOfDay) {
    return wallClockMs(day, minuteOfDay / 60, minuteOfDay % 60, zone);
  };
  // A window from 22:00 to 02:00 yields [00:00, 02:00) and [22:00, 24:00) of the same day. The
  // hours after midnight are thus billed under the weekday they fall on, not the one on which the
  // window opened.
  if (!window.crossesMidnight()) return {{at(window.fromMinute), at(window.toMinute)}};
  return {{wallClockMs(day, 0, 0, zone), at(window.toMinute)},
          {at(window.fromMinute), wallClockMs(day.addDays(1), 0, 0, zone)}};
}

double zonedBillablePrice(const DateTime& start, const DateTime& end,
                          const std::vector<ProductSettingPrice>& settingPrices, double basePrice,
                          const QString& timeZone) {
  const QTimeZone zone = requireZone(timeZone);
  const QDateTime zonedStart = DateTimeUtils::inTimeZone(start, zone);
  const QDateTime zonedEnd = DateTimeUtils::inTimeZone(end, zone);
  const int days = DateOnlyCompare::daysBetween(zonedStart, zonedEnd);
  const QDate firstDay = zonedStart.date();
  const qint64 startMs = start.microsecondsSinceEpoch() / 1000;
  const qint64 endMs = end.microsecondsSinceEpoch() / 1000;

  // Settings apply by the whole period, not by the segment.
  std::vector<const ProductSettingPrice*> applicable;
  for (const ProductSettingPrice& s : settingPrices) {
    // A setting must contain the whole period: one that ends at 12:00 is dropped entirely for a
    // period from 11:00 to 13:00, including the first hour.
    if (s.startAt && start.isBefore(DateOnlyCompare::withoutSecond(*s.startAt))) continue;
    if (s.endAt && end.isAfter(DateOnlyCompare::withoutSecond(*s.endAt))) continue;
    applicable.push_back(&s);
  }

  double total = 0;
  // Each pass bills one local date. A period from 22:00 to 01:30 gives a segment of 120 minutes
  // and one of 90, each priced by its own weekday's hours.
  for (int i = 0; i <= days; ++i) {
    const QDate day = firstDay.addDays(i);
    const qint64 begin = i == 0 ? startMs : wallClockMs(day, 0, 0, zone);
    const qint64 finish = i == days ? endMs : wallClockMs(day.addDays(1), 0, 0, zone);
    // Starts as all the minutes of the segment; ranges take their share below and what is left
    // goes to the base price.
    qint64 remaining = std::max<qint64>(0, (finish - begin) / kMinuteMs);
    // Qt numbers Monday 1 to Sunday 7; the remainder makes Sunday 0 and leaves the other days as
    // they are.
    const int weekday = day.dayOfWeek() % 7;
    // Shared by all settings and ranges of the day, so an earlier claim wins and no time is
    // charged twice where ranges overlap.
    BilledSpans billed;
    for (const ProductSettingPrice* setting : applicable) {
      const auto& hours = setting->jsonOpeningHourPrices;
      // Only the first entry of a setting that applies on this weekday is used.
      const auto hour = std::find_if(hours.begin(), hours.end(),
                                     [&](const OpeningHour& h) { return h.appliesOn(weekday); });
      if (hour == hours.end()) continue;
      for (const TimeRange& range : hour->timeRanges) {
        const std::optional<ClockWindow> window = range.window();
        // Skipped before anything is claimed, so these minutes stay open to later ranges or the
        // base price.
        if (!window || !range.price) continue;
        qint64 minutes = 0;
        for (const auto& [spanBegin, spanEnd] : windowSpans(day, *window, zone))
          minutes += billed.take(std::max(begin, spanBegin), std::min(finish, spanEnd)) / kMinuteMs;
        if (minutes < 1) continue;
        remaining -= minutes;
        total += static_cast<double>(minutes) / 60.0 * *range.price;
      }
    }
    // With a base price of 6000 and a range from 11:00 to 12:00 at 9000, a stay from 10:00 to
    // 12:00 costs 9000 for the range and 6000 for the other 60 minutes, 15000 in all.
    if (remaining >= 1) total += static_cast<double>(remaining) / 60.0 * basePrice;
  }
  return total;
}

}  // namespace

double ProductUtils::calBillablePrice(const std::optional<BillableProductMetadata>& metadata,
                                      const std::vector<ProductSettingPrice>& settingPrices,
                                      double basePrice, const std::optional<QString>& timeZone,
                                      const Clock& clock) {
  // The clock is read once, so a period with neither start nor end has equal bounds and costs 0.
  const DateTime now = nowUtc(clock);
  const DateTime start =
      DateOnlyCompare::withoutSecond(metadata && metadata->startTime ? *metadata->startTime : now);
  const DateTime end =
      DateOnlyCompare::withoutSecond(metadata && metadata->endTime ? *metadata->endTime : now);
  if (!end.isAfter(start)) return 0;
  if (!timeZone || settingPrices.empty()) return perMinutePrice(start, end, basePrice);
  try {
    return zonedBillablePrice(start, end, settingPrices, basePrice, *timeZone);
  } catch (const std::exception& e) {
    logger().e(QStringLiteral("calBillablePrice"), QString::fromUtf8(e.what()));
    // An unknown zone still bills the period, at the base price throughout.
    return perMinutePrice(start, end, basePrice);
  }
}

DynamicPrice ProductUtils::getDynamicPrice(const std::vector<OpeningHour>& openingHours,
                                           const std::optional<QString>& sizeId,
                                           const std::optional<QString>& timeZone,
                                           const Clock& clock) {
  // Without a zone or hours there is no restriction: valid, but with no price, so the caller keeps
  // its own.
  if (!timeZone || openingHours.empty()) return {true, std::nullopt, std::nullopt};
  try {
    const QTimeZone zone = requireZone(*timeZone);
    const QDateTime now = DateTimeUtils::inTimeZone(nowUtc(clock), zone);
    const int minuteOfDay = now.time().hour() * 60 + now.time().minute();
    const int weekday = now.date().dayOfWeek() % 7;
    for (const OpeningHour& hour : openingHours) {
      if (!hour.appliesOn(weekday)) continue;
      for (const TimeRange& range : hour.timeRanges) {
        // A range that does not match passes on to the next, and then to further entries for the
        // same weekday.
        if (!range.includes(minuteOfDay)) continue;
        std::optional<double> sizePrice;
        if (sizeId) {
          for (const SizePrice& size : range.sizePrices) {
            if (size.sizeId == sizeId) {
              sizePrice = size.price;
              break;
            }
          }
        }
        // A size without an entry of its own leaves sizePrice empty while the range's price is
        // still given.
        return {true, range.price, sizePrice};
      }
    }
    return {false, std::nullopt, std::nullopt};
  } catch (const std::exception& e) {
    logger().e(QStringLiteral("getDynamicPrice"), QString::fromUtf8(e.what()));
    // An unknown zone counts as outside the hours, unlike a missing one, which counts as valid.
    return {false, std::nullopt, std::nullopt};
  }
}

bool ProductUtils::validateOpeningHour(const std::vector<OpeningHour>& openingHours,
                                       const std::optional<QString>& timeZone, const Clock& clock) {
  return getDynamicPrice(openingHours, std::nullopt, timeZone, clock).valid;
}

bool ProductUtils::validateDiscount(const std::optional<DiscountModel>& discount,
                                    const std::optional<QString>& timeZone, const Clock& clock) {
  // An absent discount and one without hours both pass, so true does not mean that a discount
  // exists.
  if (!discount || discount->jsonOpeningHours.empty()) return true;
  return validateOpeningHour(discount->jsonOpeningHours, timeZone, clock);
}

std::optional<DiscountModel> ProductUtils::getValidDiscount(
    const std::vector<DiscountModel>& discounts, const std::optional<QString>& timeZone,
    const Clock& clock) {
  const DiscountModel* best = nullptr;
  for (const DiscountModel& candidate : discounts) {
    // Validity is checked before ranking, so a discount outside its hours cannot displace one in
    // force, whatever its priority.
    if (!validateDiscount(candidate, timeZone, clock)) continue;
    if (!best) {
      best = &candidate;
      continue;
    }
    const auto rank = [](const DiscountModel& d) {
      return d.priority ? static_cast<double>(*d.priority)
                        : std::numeric_limits<double>::infinity();
    };
    const double candidateRank = rank(candidate);
    const double bestRank = rank(*best);
    if (candidateRank < bestRank) {
      best = &candidate;
    } else if (candidateRank == bestRank) {
      // Two candidates without a priority also get here, since infinity equals infinity.
      const bool candidateFixed = candidate.discountAction == DiscountAction::fixed_price;
      const bool bestFixed = best->discountAction == DiscountAction::fixed_price;
      if (candidateFixed != bestFixed) {
        if (candidateFixed) best = &candidate;
      } else if (candidate.price < best->price) {
        best = &candidate;
      }
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

// Compares instead of subtracting, because infinity minus infinity is not a number; two missing
// priorities give 0. Descending order flips the sign, which puts missing priorities first.
int ProductUtils::comparePriority(std::optional<double> a, std::optional<double> b, Sort sort) {
  const double inf = std::numeric_limits<double>::infinity();
  const double x = a.value_or(inf);
  const double y = b.value_or(inf);
  const int ascending = x < y ? -1 : x > y ? 1 : 0;
  return sort == Sort::asc ? ascending : -ascending;
}

BundleAllocationResult BundleAllocationUtils::calculate(
    bool pricesIncludeTax, const std::vector<BundleAllocationLine>& lines, double bundlePrice) {
  double total = 0;
  for (const BundleAllocationLine& line : lines) total += line.price * line.qty;
  double tax = 0;
  for (const BundleAllocationLine& line : lines) {
    // The guard avoids dividing by zero when the lines are empty or all free; the tax is then 0.
    const double share = total == 0 ? 0 : line.price * line.qty / total;
    const double allocated = share * bundlePrice;
    // Lines of 6000 and 4000 in a bundle of 8000 are allocated 4800 and 3200. At 10 percent that
    // is 480 + 320 = 800 tax on top, or about 436.36 + 290.91 = 727.27 contained in the price.
    tax += pricesIncludeTax ? allocated - allocated / (1 + line.taxRate / 100)
                            : allocated * line.taxRate / 100;
  }
  // Rounded once over the sum, so fractions of single lines do not add up to a drift; the 727.27
  // above becomes 727.
  return {roundHalfAway(tax, 0)};
}

}  // namespace zelmora
