#pragma once

#include <QtCore/QString>

#include <optional>
#include <set>

namespace zelmora {

class DateTime;

// A cron-style schedule: a moment matches when each restricted field holds its value. Fields
// left none match everything.
struct CronSchedule {
  std::optional<std::set<int>> minutes;
  std::optional<std::set<int>> hours;
  std::optional<std::set<int>> days;      // of the month, 1-31
  std::optional<std::set<int>> months;    // 1-12
  std::optional<std::set<int>> weekdays;  // 0 (Sunday) - 6
  bool operator==(const CronSchedule&) const = default;

  // Checked on the moment's own fields (local time for local values).
  bool matches(const DateTime& moment) const;
  // Five-field cron text, such as "0,1,15,16,30,31,45,46 * * * *".
  QString toCronString() const;
};

struct AppConstants {
  // Catalogue refresh: minutes 0, 1, 15, 16, 30, 31, 45 and 46 of every hour.
  static const CronSchedule refreshProductSchedule;

  // Shared sizes in design units, scaled by the screen-size adapter where they are used.
  static constexpr double kButtonHight = 54;
  static constexpr double kMobileButtonHight = 44;
  static constexpr double kIconButtonSize = 48;
  static constexpr double kIconButtonSmallSize = 40;
  static constexpr double kStandardBorderRadius = 12;
  static constexpr double kDefaultPadding = 16;
  // The cart panel beside the catalogue.
  static constexpr double withRightSide = 440;
};

}  // namespace zelmora
