#pragma once

// Selling hours and time-of-day prices: OpeningHour (a weekday or every day with its windows),
// TimeRange (a window with its prices), SizePrice and ProductSettingPrice (a dated setting).

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"

namespace zelmora {

struct SizePrice {
  std::optional<QString> sizeId;  // the ProductSize.id it prices
  std::optional<double> price;
  std::optional<QString> sizeName;

  bool operator==(const SizePrice&) const = default;
  static SizePrice fromJson(JsonView json);
  Json toJson() const;
};

// A window of the clock in minutes after midnight, both ends included. A start after the end
// runs over midnight.
struct ClockWindow {
  int fromMinute = 0;
  int toMinute = 0;

  bool operator==(const ClockWindow&) const = default;
  bool crossesMidnight() const { return fromMinute > toMinute; }
  // `minuteOfDay` 0..1439.
  bool includes(int minuteOfDay) const;
};

// Minutes after midnight of an "HH:mm" text on a 24-hour clock; none for anything else.
std::optional<int> parseClockMinute(const std::optional<QString>& text);

struct TimeRange {
  std::optional<QString> id;
  std::optional<QString> fromHour;  // "HH:mm", shop time
  std::optional<QString> toHour;
  std::optional<double> price;  // the item's price in the window
  std::vector<SizePrice> sizePrices;

  bool operator==(const TimeRange&) const = default;
  static TimeRange fromJson(JsonView json);
  Json toJson() const;

  // The window, or none when either bound is missing or does not read as "HH:mm": such a
  // range matches no time at all (it is never taken as open all day).
  std::optional<ClockWindow> window() const;
  bool includes(int minuteOfDay) const;
};

struct OpeningHour {
  static constexpr std::int64_t kEveryDay = 99;

  std::optional<std::int64_t> type;  // 0 Sunday .. 6 Saturday, 99 every day
  std::optional<QString> name;
  std::vector<TimeRange> timeRanges;

  bool operator==(const OpeningHour&) const = default;
  static OpeningHour fromJson(JsonView json);
  Json toJson() const;

  // `weekday` 0 Sunday .. 6 Saturday.
  bool appliesOn(int weekday) const;
  // Applies on `weekday` and one of its windows includes the minute.
  bool isOpenAt(int weekday, int minuteOfDay) const;
};

struct ProductSettingPrice {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<DateTime> startAt;  // none: no lower bound
  std::optional<DateTime> endAt;    // none: no upper bound
  std::vector<OpeningHour> jsonOpeningHourPrices;

  bool operator==(const ProductSettingPrice&) const = default;
  static ProductSettingPrice fromJson(JsonView json);
  Json toJson() const;

  // Both bounds included.
  bool appliesAt(const DateTime& moment) const;
};

}  // namespace zelmora
