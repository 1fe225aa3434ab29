/*
 * Defines the catalogue refresh schedule and how a cron-style schedule is matched and written as
 * text.
 */
#include "app/common/constants/app_constants.h"

#include <QtCore/QStringList>

#include "app/common/json/date_time.h"

namespace zelmora {

const CronSchedule AppConstants::refreshProductSchedule{
    .minutes = std::set<int>{0, 1, 15, 16, 30, 31, 45, 46}};

bool CronSchedule::matches(const DateTime& moment) const {
  // An unset field accepts any value, whereas a set that is present but empty accepts none.
  const auto ok = [](const std::optional<std::set<int>>& field, int value) {
    return !field || field->contains(value);
  };
  // The fields are joined by AND, so days and weekdays must both hold when both are set.
  return ok(minutes, moment.minute()) && ok(hours, moment.hour()) && ok(days, moment.day()) &&
         ok(months, moment.month()) && ok(weekdays, moment.weekday() % 7);
}

QString CronSchedule::toCronString() const {
  const auto field = [](const std::optional<std::set<int>>& values) {
    if (!values) return QStringLiteral("*");
    QStringList parts;
    // std::set iterates in ascending order, so equal schedules give equal texts.
    for (int v : *values) parts << QString::number(v);
    return parts.join(QLatin1Char(','));
  };
  return QStringList{field(minutes), field(hours), field(days), field(months), field(weekdays)}
      .join(QLatin1Char(' '));
}

}  // namespace zelmora
