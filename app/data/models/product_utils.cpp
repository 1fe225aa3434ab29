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

// What the rules read of the catalogue's opening hours and price settings. Reading goes
// through the codec kit, so a value of the wrong type throws and the rule falls back.
struct RangeView {
  std::optional<TimeOfDay> from;
  std::optional<TimeOfDay> to;
  std::optional<double> price;
  std::vector<std::pair<std::optional<QString>, std::optional<double>>> sizePrices;
};

struct HourView {
  std::optional<std::int64_t> type;
  std::vector<RangeView> ranges;
};

struct SettingView {
  std::optional<DateTime> startAt;
  std::optional<DateTime> endAt;
  std::vector<HourView> hours;
};

std::optional<TimeOfDay> readHour(const JsonReader& r, std::string_view key) {
  const std::optional<QString> text = r.opt<QString>(key);
  return text ? DateTimeUtils::stringToTimeOfDay(*text) : std::nullopt;
}

RangeView readRange(const Json& json) {
  const JsonReader r(json);
  RangeView v;
  v.from = readHour(r, "fromHour");
  v.to = readHour(r, "toHour");
  v.price = r.opt<double>("price");
  for (const Json& size : readObjectList(r, "sizePrices")) {
    const JsonReader s(size);
    v.sizePrices.emplace_back(s.opt<QString>("sizeId"), s.opt<double>("price"));
  }
  return v;
}

HourView readHourEntry(const Json& json) {
  const JsonReader r(json);
  HourView v;
  v.type = r.opt<std::int64_t>("type");
  for (const Json& range : readObjectList(r, "timeRanges")) v.ranges.push_back(readRange(range));
  return v;
}

std::vector<HourView> readHours(const std::vector<Json>& hours) {
  std::vector<HourView> out;
  out.reserve(hours.size());
  for (const Json& hour : hours) out.push_back(readHourEntry(hour));
  return out;
}

SettingView readSetting(const Json& json) {
  const JsonReader r(json);
  SettingView v;
  v.startAt = r.opt<DateTime>("startAt");
  v.endAt = r.opt<DateTime>("endAt");
  v.hours = readHours(readObjectList(r, "jsonOpeningHourPrices"));
  return v;
}

bool appliesOn(const HourView& hour, int weekday) {
  return hour.type && (*hour.type == weekday || *hour.type == 99);
}

QTimeZone requireZone(const QString& name) {
  const std::optional<QTimeZone> zone = DateTimeUtils::timeZone(name);
  if (!zone) throw std::runtime_error("unknown time zone " + name.toStdString());
  return *zone;
}

DateTime nowUtc(const Clock& clock) {
  return DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds(), true);
}

double perMinutePrice(const DateTime& start, const DateTime& end, double basePrice) {
  const qint64 minutes =
      std::chrono::duration_cast<std::chrono::minutes>(end.difference(start)).count();
  if (minutes < 0) return 0;
  return static_cast<double>(minutes) / 60.0 * basePrice;
}

qint64 wallClockMs(const QDate& day, int hour, int minute, const QTimeZone& zone) {
  return QDateTime(day, QTime(hour, minute), zone).toMSecsSinceEpoch();
}

// Half-open intervals of instants (ms) already billed in one segment.
class BilledSpans {
 public:
  // Marks [from, to) billed and gives how much of it was not billed before.
  qint64 take(qint64 from, qint64 to) {
    if (to <= from) return 0;
    qint64 fresh = to - from;
    for (const auto& [a, b] : spans_) {
      const qint64 lo = std::max(a, from);
      const qint64 hi = std::min(b, to);
      if (hi > lo) fresh -= hi - lo;
    }
    // Keep the spans disjoint so the overlap sum above stays exact.
    std::vector<std::pair<qint64, qint64>> merged;
    qint64 lo = from;
    qint64 hi = to;
    for (const auto& span : spans_) {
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

double zonedBillablePrice(const DateTime& start, const DateTime& end,
                          const std::vector<ProductSettingPriceJson>& settingPrices,
                          double basePrice, const QString& timeZone) {
  const QTimeZone zone = requireZone(timeZone);
  std::vector<SettingView> settings;
  settings.reserve(settingPrices.size());
  for (const Json& setting : settingPrices) settings.push_back(readSetting(setting));

  const QDateTime zonedStart = DateTimeUtils::inTimeZone(start, zone);
  const QDateTime zonedEnd = DateTimeUtils::inTimeZone(end, zone);
  const int days = DateOnlyCompare::daysBetween(zonedStart, zonedEnd);
  const QDate firstDay = zonedStart.date();
  const qint64 startMs = start.microsecondsSinceEpoch() / 1000;
  const qint64 endMs = end.microsecondsSinceEpoch() / 1000;

  // Settings apply by the whole period, not by the segment.
  std::vector<const SettingView*> applicable;
  for (const SettingView& s : settings) {
    if (s.startAt && start.isBefore(DateOnlyCompare::withoutSecond(*s.startAt))) continue;
    if (s.endAt && end.isAfter(DateOnlyCompare::withoutSecond(*s.endAt))) continue;
    applicable.push_back(&s);
  }

  double total = 0;
  for (int i = 0; i <= days; ++i) {
    const QDate day = firstDay.addDays(i);
    const qint64 begin = i == 0 ? startMs : wallClockMs(day, 0, 0, zone);
    const qint64 finish = i == days ? endMs : wallClockMs(day.addDays(1), 0, 0, zone);
    qint64 remaining = std::max<qint64>(0, (finish - begin) / kMinuteMs);
    const int weekday = day.dayOfWeek() % 7;
    BilledSpans billed;
    for (const SettingView* setting : applicable) {
      const auto hour = std::find_if(setting->hours.begin(), setting->hours.end(),
                                     [&](const HourView& h) { return appliesOn(h, weekday); });
      if (hour == setting->hours.end()) continue;
      for (const RangeView& range : hour->ranges) {
        if (!range.from || !range.to || !range.price) continue;
        const qint64 rangeBegin = wallClockMs(day, range.from->hour, range.from->minute, zone);
        const qint64 rangeEnd = wallClockMs(day, range.to->hour, range.to->minute, zone);
        const qint64 fresh = billed.take(std::max(begin, rangeBegin), std::min(finish, rangeEnd));
        const qint64 minutes = fresh / kMinuteMs;
        if (minutes < 1) continue;
        remaining -= minutes;
        total += static_cast<double>(minutes) / 60.0 * *range.price;
      }
    }
    if (remaining >= 1) total += static_cast<double>(remaining) / 60.0 * basePrice;
  }
  return total;
}

}  // namespace

double ProductUtils::calBillablePrice(const std::optional<BillableProductMetadata>& metadata,
                                      const std::vector<ProductSettingPriceJson>& settingPrices,
                                      double basePrice, const std::optional<QString>& timeZone,
                                      const Clock& clock) {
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
    return perMinutePrice(start, end, basePrice);
  }
}

DynamicPrice ProductUtils::getDynamicPrice(const std::vector<OpeningHourJson>& openingHours,
                                           const std::optional<QString>& sizeId,
                                           const std::optional<QString>& timeZone,
                                           const Clock& clock) {
  if (!timeZone || openingHours.empty()) return {true, std::nullopt, std::nullopt};
  try {
    const QTimeZone zone = requireZone(*timeZone);
    const QDateTime now = DateTimeUtils::inTimeZone(nowUtc(clock), zone);
    const double t = now.time().hour() + now.time().minute() / 60.0;
    const int weekday = now.date().dayOfWeek() % 7;
    for (const HourView& hour : readHours(openingHours)) {
      if (!appliesOn(hour, weekday)) continue;
      for (const RangeView& range : hour.ranges) {
        if (!range.from || !range.to) continue;
        const double from = range.from->hour + range.from->minute / 60.0;
        const double to = range.to->hour + range.to->minute / 60.0;
        if (from > t || t > to) continue;
        std::optional<double> sizePrice;
        if (sizeId) {
          for (const auto& [id, price] : range.sizePrices) {
            if (id == sizeId) {
              sizePrice = price;
              break;
            }
          }
        }
        return {true, range.price, sizePrice};
      }
    }
    return {false, std::nullopt, std::nullopt};
  } catch (const std::exception& e) {
    logger().e(QStringLiteral("getDynamicPrice"), QString::fromUtf8(e.what()));
    return {false, std::nullopt, std::nullopt};
  }
}

bool ProductUtils::validateOpeningHour(const std::vector<OpeningHourJson>& openingHours,
                                       const std::optional<QString>& timeZone, const Clock& clock) {
  return getDynamicPrice(openingHours, std::nullopt, timeZone, clock).valid;
}

bool ProductUtils::validateDiscount(const std::optional<DiscountModel>& discount,
                                    const std::optional<QString>& timeZone, const Clock& clock) {
  if (!discount || discount->jsonOpeningHours.empty()) return true;
  return validateOpeningHour(discount->jsonOpeningHours, timeZone, clock);
}

std::optional<DiscountModel> ProductUtils::getValidDiscount(
    const std::vector<DiscountModel>& discounts, const std::optional<QString>& timeZone,
    const Clock& clock) {
  const DiscountModel* best = nullptr;
  for (const DiscountModel& candidate : discounts) {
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
    const double share = total == 0 ? 0 : line.price * line.qty / total;
    const double allocated = share * bundlePrice;
    tax += pricesIncludeTax ? allocated - allocated / (1 + line.taxRate / 100)
                            : allocated * line.taxRate / 100;
  }
  return {roundHalfAway(tax, 0)};
}

}  // namespace zelmora
