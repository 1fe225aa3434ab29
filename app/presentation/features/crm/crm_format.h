#pragma once

// The customer relationship view's text formats: pure functions of their arguments, "now" as
// the process clock gives it and the texts of the current language.

#include <QtCore/QString>

#include <optional>

#include "app/common/json/date_time.h"

namespace zelmora {

class SettingCubit;

struct CrmFormat {
  // "09:07 AM"; empty for none.
  static QString timeOfDay(const std::optional<DateTime>& value);
  // "05/03/24" in local time; "—" for none.
  static QString shortDate(const std::optional<DateTime>& value);
  // Whole local calendar days from the value to today; none for none or a later day.
  static std::optional<int> daysAgo(const std::optional<DateTime>& value);
  // The first characters of the first and last words, upper-cased; "#" for a blank name.
  static QString initials(const std::optional<QString>& name);
  // The display name of a payment method as an order or a summary names it: a configured
  // method's name, a custom method's own name, the type's name, or the text as it is.
  // `settings`: the session's settings holder, none when there is none.
  static QString paymentMethod(const std::optional<QString>& text, const SettingCubit* settings);
};

// "Today", "Yesterday", "3 days ago", "2 weeks ago" (7 to 29 days), else the short date.
QString crmRelativeDate(const std::optional<DateTime>& value);

}  // namespace zelmora
