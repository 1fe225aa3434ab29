#pragma once

// The eight customer-360 figures of the customer detail, without widgets: each from the
// customer's statistics when the service gives it, else from the orders shown, else from the
// sale's own customer record; none when nothing tells.

#include <QtCore/QString>

#include <cstdint>
#include <optional>

#include "app/common/json/date_time.h"
#include "app/data/models/crm_records.h"
#include "app/data/models/customer.h"

namespace zelmora {

struct CustomerFigures {
  std::optional<double> totalSpent;  // cents
  std::optional<std::int64_t> totalVisits;
  std::optional<double> averageOrder;  // cents
  std::optional<DateTime> lastVisit;
  std::optional<double> points;
  std::optional<double> lowestOrder;     // cents
  std::optional<double> highestOrder;    // cents
  std::optional<double> visitFrequency;  // visits a month, one decimal when computed
  bool operator==(const CustomerFigures&) const = default;
};

// `detail`: none when the customer-360 data is not there (no id, no holder, a failed load).
CustomerFigures customerFigures(const std::optional<CrmCustomerDetail>& detail,
                                const Customer& customer);

// Visits a month from the first date to the last visit: whole 24-hour days clamped to
// 1…99999, months = days ÷ 30 clamped to 1…99999, visits ÷ months rounded half away to one
// decimal; the visit count itself when a date is missing.
double customerVisitFrequency(std::int64_t visits, const std::optional<DateTime>& firstDate,
                              const std::optional<DateTime>& lastVisit);

// The "Birthday" profile card: the stored calendar date as dd/MM/yy, never shifted into the
// local zone (a date of birth at midnight UTC is that day everywhere); "--" for none.
QString customerBirthdayText(const std::optional<DateTime>& dob);

}  // namespace zelmora
