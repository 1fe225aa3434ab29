/*
 * Groups a customer's orders under date captions and works out what share of all purchases a
 * favourite product has. One pass over the orders adds a header whenever the caption differs from
 * the last one, while undated orders are set aside and appended at the end. The sum of the counts
 * can serve as the total that a single count is measured against.
 */
#include "app/presentation/features/crm/widgets/crm_order_entries.h"

#include "app/common/json/number_text.h"
#include "app/common/utils/clock.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/crm/crm_format.h"

namespace zelmora {

std::vector<CrmOrderListEntry> buildCrmOrderEntries(const std::vector<CrmOrderSummary>& orders) {
  std::vector<CrmOrderListEntry> entries;
  if (orders.size() < 3) {
    for (const auto& order : orders) entries.emplace_back(CrmOrderRowEntry{order, false});
    return entries;
  }
  const DateTime now =
      DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds()).toLocal();
  // Pointers are enough here: `orders` outlives the call, and each row entry copies its order.
  std::vector<const CrmOrderSummary*> undated;
  // Empty at first, so the first dated order is sure to get a header.
  std::optional<QString> previous;
  for (const auto& order : orders) {
    if (!order.createdAt) {
      undated.push_back(&order);
      continue;
    }
    const DateTime at = order.createdAt->toLocal();
    const std::optional<int> days = CrmFormat::daysAgo(order.createdAt);
    QString caption;
    bool hideDate = false;
    if (days == 0) {
      caption = t().crm().dateToday();
      hideDate = true;
    } else if (days == 1) {
      caption = t().crm().dateYesterday();
      hideDate = true;
    } else if (days && *days <= 6) {
      caption = t().crm().dateThisWeek();
    } else if (at.year() == now.year() && at.month() == now.month()) {
      caption = t().crm().dateThisMonth();
    } else {
      // An order from March 2023 gives "03/2023", the month padded to two digits.
      caption = QStringLiteral("%1/%2").arg(at.month(), 2, 10, QLatin1Char('0')).arg(at.year());
    }
    if (caption != previous) {
      entries.emplace_back(CrmOrderHeaderEntry{caption});
      previous = caption;
    }
    entries.emplace_back(CrmOrderRowEntry{order, hideDate});
  }
  if (!undated.empty()) {
    entries.emplace_back(CrmOrderHeaderEntry{t().crm().dateOlder()});
    for (const CrmOrderSummary* order : undated)
      entries.emplace_back(CrmOrderRowEntry{*order, false});
  }
  return entries;
}

int crmPurchaseShare(std::optional<std::int64_t> count, std::int64_t totalPurchases) {
  if (totalPurchases <= 0) return 0;
  // One purchase of eight is 12.5, which becomes 13.
  const double exact =
      static_cast<double>(count.value_or(0)) * 100.0 / static_cast<double>(totalPurchases);
  return static_cast<int>(roundHalfAway(exact, 0));
}

std::int64_t crmTotalPurchases(const std::vector<CrmFavoriteProduct>& favorites) {
  std::int64_t total = 0;
  for (const auto& favorite : favorites) total += favorite.purchaseCount.value_or(0);
  return total;
}

}  // namespace zelmora
