// The customer detail's eight figures from the statistics, the orders shown or the sale's own
// record, and the visit frequency, as tables.
#include <gtest/gtest.h>

#include "app/presentation/features/catalogue/customer/customer_figures.h"
#include "app/presentation/features/crm/crm_format.h"
#include "tests/support/scoped_time_zone.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

CrmOrderSummary placed(std::optional<double> total, std::optional<DateTime> at) {
  return CrmOrderSummary{.createdAt = at, .total = total};
}

TEST(CustomerFigures, VisitFrequency) {
  const DateTime day = DateTime::utc(2026, 4, 1, 9, 0);
  struct Case {
    const char* name;
    std::int64_t visits;
    std::optional<DateTime> first, last;
    double expected;
  };
  for (const Case& c : {
           Case{"45 days, 2 visits", 2, day, day.add(std::chrono::hours(24 * 45)), 1.3},
           Case{"the same day clamps to a month", 2, day, day.add(std::chrono::hours(5)), 2.0},
           Case{"a fraction of a day is dropped", 3, day, day.add(std::chrono::hours(24 * 60 + 20)),
                1.5},
           Case{"no first date", 4, std::nullopt, day, 4.0},
           Case{"no last visit", 4, day, std::nullopt, 4.0},
       })
    EXPECT_DOUBLE_EQ(customerVisitFrequency(c.visits, c.first, c.last), c.expected) << c.name;
}

TEST(CustomerFigures, EachFigureFromItsFirstSource) {
  Customer local;
  local.pointsBalance = 120;
  const DateTime recent = DateTime::utc(2026, 5, 18, 10, 0);
  const DateTime oldest = DateTime::utc(2026, 4, 3, 10, 0);

  // Without customer-360 data only the points are known.
  EXPECT_EQ(customerFigures(std::nullopt, local), CustomerFigures{.points = 120});

  // From the orders shown: sum with a missing total as 0, count, average, first order's date,
  // extremes among the totals given, frequency from the oldest to the last visit.
  CrmCustomerDetail fromOrders;
  fromOrders.recentOrders = std::vector<CrmOrderSummary>{
      placed(4500, recent), placed(std::nullopt, std::nullopt), placed(1500, oldest)};
  const CustomerFigures computed = customerFigures(fromOrders, local);
  EXPECT_EQ(computed.totalSpent, 6000);
  EXPECT_EQ(computed.totalVisits, 3);
  EXPECT_EQ(computed.averageOrder, 2000);
  EXPECT_EQ(computed.lastVisit, recent);
  EXPECT_EQ(computed.lowestOrder, 1500);
  EXPECT_EQ(computed.highestOrder, 4500);
  EXPECT_EQ(computed.points, 120);
  EXPECT_EQ(computed.visitFrequency, 2.0);  // 45 days: 3 ÷ 1.5

  // The statistics and the loyalty record win wherever they speak.
  CrmCustomerDetail fromStats = fromOrders;
  fromStats.stats = CrmStats{.totalSpent = 99000,
                             .orderCount = 12,
                             .avgOrderValue = 8250,
                             .lastPurchaseAt = oldest,
                             .minOrderValue = 100,
                             .maxOrderValue = 20000,
                             .visitFrequency = 3.5};
  fromStats.loyalty.currentPoints = 850;
  EXPECT_EQ(customerFigures(fromStats, local), (CustomerFigures{.totalSpent = 99000,
                                                                .totalVisits = 12,
                                                                .averageOrder = 8250,
                                                                .lastVisit = oldest,
                                                                .points = 850,
                                                                .lowestOrder = 100,
                                                                .highestOrder = 20000,
                                                                .visitFrequency = 3.5}));

  // The profile's last visit and points come second; member-since is the first date without
  // orders.
  CrmCustomerDetail profileOnly;
  profileOnly.profile.lastVisitAt = recent;
  profileOnly.profile.points = 40;
  profileOnly.memberSince = recent.add(std::chrono::hours(-24 * 90));
  profileOnly.stats = CrmStats{.orderCount = 6};
  const CustomerFigures profiled = customerFigures(profileOnly, local);
  EXPECT_EQ(profiled.lastVisit, recent);
  EXPECT_EQ(profiled.points, 40);
  EXPECT_EQ(profiled.visitFrequency, 2.0);  // 6 visits over 3 months
  EXPECT_FALSE(profiled.totalSpent);
  EXPECT_FALSE(profiled.averageOrder);
}

// West of Greenwich the relationship view's short date of a midnight-UTC birth date is the day
// before; the birthday card keeps the stored day.
TEST(CustomerFigures, TheBirthdayCardWritesTheStoredDay) {
  zelmora_test::ScopedTimeZone west{"PST8PDT"};
  const DateTime dob = DateTime::utc(1994, 1, 1);
  EXPECT_EQ(CrmFormat::shortDate(dob), u"31/12/93"_s);
  EXPECT_EQ(customerBirthdayText(dob), u"01/01/94"_s);
  EXPECT_EQ(customerBirthdayText(std::nullopt), u"--"_s);
}

}  // namespace
}  // namespace zelmora
