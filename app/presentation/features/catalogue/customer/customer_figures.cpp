/*
 * Fills the figures in an order that matters: the total and the visits come before the average and
 * the frequency computed from them, and the last visit before the frequency that ends at it. A
 * figure given by the statistics is not overwritten by a computed one. The fallbacks read the
 * front of the recent orders as the newest and the back as the oldest, so they rely on that
 * sorting.
 */
#include "app/presentation/features/catalogue/customer/customer_figures.h"

#include <algorithm>

#include "app/common/json/number_text.h"

namespace zelmora {

// 7 visits over 45 days are 1.5 months, so 4.7 a month; 5 visits within 10 days are held to one
// month, so 5.0. A last visit before the first date gives negative days, which the clamp lifts to
// 1.
double customerVisitFrequency(std::int64_t visits, const std::optional<DateTime>& firstDate,
                              const std::optional<DateTime>& lastVisit) {
  if (!firstDate || !lastVisit) return static_cast<double>(visits);
  const std::int64_t micros = lastVisit->difference(*firstDate).count();
  const std::int64_t days = std::clamp<std::int64_t>(micros / 86'400'000'000LL, 1, 99999);
  const double months = std::clamp(static_cast<double>(days) / 30.0, 1.0, 99999.0);
  return roundHalfAway(static_cast<double>(visits) / months, 1);
}

CustomerFigures customerFigures(const std::optional<CrmCustomerDetail>& detail,
                                const Customer& customer) {
  CustomerFigures f;
  const CrmStats stats = detail && detail->stats ? *detail->stats : CrmStats{};
  const std::vector<CrmOrderSummary> orders =
      detail ? detail->recentOrders.value_or(std::vector<CrmOrderSummary>{})
             : std::vector<CrmOrderSummary>{};

  f.totalSpent = stats.totalSpent;
  // An order without a total adds nothing to the sum but still counts as a visit below.
  if (!f.totalSpent && !orders.empty()) {
    double sum = 0;
    for (const auto& o : orders) sum += o.total.value_or(0);
    f.totalSpent = sum;
  }
  f.totalVisits = stats.orderCount;
  if (!f.totalVisits && !orders.empty()) f.totalVisits = static_cast<std::int64_t>(orders.size());
  f.averageOrder = stats.avgOrderValue;
  // Asking for at least one visit keeps the division from zero: 90000 cents over 3 visits give
  // 30000, over 0 visits no average.
  if (!f.averageOrder && f.totalVisits && *f.totalVisits >= 1 && f.totalSpent)
    f.averageOrder = *f.totalSpent / static_cast<double>(*f.totalVisits);

  f.lastVisit = stats.lastPurchaseAt;
  if (!f.lastVisit && detail) f.lastVisit = detail->profile.lastVisitAt;
  if (!f.lastVisit && !orders.empty()) f.lastVisit = orders.front().createdAt;

  if (detail && detail->loyalty.currentPoints)
    f.points = static_cast<double>(*detail->loyalty.currentPoints);
  else if (detail && detail->profile.points)
    f.points = static_cast<double>(*detail->profile.points);
  else if (customer.pointsBalance)
    f.points = static_cast<double>(*customer.pointsBalance);

  f.lowestOrder = stats.minOrderValue;
  f.highestOrder = stats.maxOrderValue;
  // Each bound is tested on its own, so statistics with only a lowest value still get the highest
  // from the orders. An order without a total is skipped, as reading it as 0 would pull the lowest
  // down.
  for (const auto& o : orders) {
    if (!o.total) continue;
    if (!stats.minOrderValue) f.lowestOrder = std::min(f.lowestOrder.value_or(*o.total), *o.total);
    if (!stats.maxOrderValue)
      f.highestOrder = std::max(f.highestOrder.value_or(*o.total), *o.total);
  }

  f.visitFrequency = stats.visitFrequency;
  if (!f.visitFrequency && f.totalVisits && *f.totalVisits >= 1) {
    const std::optional<DateTime> first =
        !orders.empty() ? orders.back().createdAt
                        : (detail ? detail->memberSince : std::optional<DateTime>());
    f.visitFrequency = customerVisitFrequency(*f.totalVisits, first, f.lastVisit);
  }
  return f;
}

QString customerBirthdayText(const std::optional<DateTime>& dob) {
  if (!dob) return QStringLiteral("--");
  auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  // The double remainder keeps a negative year within two digits: 2005 gives 05, and -5 gives 95.
  return two(dob->day()) + u'/' + two(dob->month()) + u'/' + two(((dob->year() % 100) + 100) % 100);
}

}  // namespace zelmora
