/*
 * Derives what the phone list shows from the orders, the settings and a given time, and keeps no
 * state of its own. The list passes through the board's quick filters, is counted, then narrowed
 * by the phone filter and sorted. For a card, the shown lines feed the progress figures, and these
 * pick the colours; the age is computed once and then put into words by two different texts.
 * Missing optional fields have a fallback throughout.
 */
#include "app/presentation/features/kds/bloc/kds_mobile_rules.h"

#include <algorithm>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/bloc/kds_order_filters.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// An order without the flag counts as dine-in.
bool mobileToGo(const KdsOrder& order) {
  return order.toGo.value_or(false);
}

}  // namespace

QString kdsMobileSortName(KdsMobileSortType sort) {
  switch (sort) {
    case KdsMobileSortType::fastest:
      return t().kds().kdsMobileSortFastest();
    case KdsMobileSortType::oldest:
      return t().kds().kdsMobileSortOldest();
    case KdsMobileSortType::newest:
      return t().kds().kdsMobileSortNewest();
  }
  return {};
}

KdsMobileOrderList kdsMobileOrderList(const std::vector<KdsOrder>& orders,
                                      const KdsConfigState& config, const TableState* tables,
                                      const DateTime& now, KdsMobileFilterType filter,
                                      KdsMobileSortType sort, int holds, int history) {
  KdsMobileOrderList out;
  std::vector<KdsOrder> kept = filterKdsOrders(orders, config, tables, now);
  // Counted before the phone filter, so the chips keep their numbers whichever of them is
  // selected.
  out.counts.all = static_cast<int>(kept.size());
  out.counts.toGo = static_cast<int>(std::count_if(kept.begin(), kept.end(), mobileToGo));
  out.counts.dineIn = out.counts.all - out.counts.toGo;
  out.counts.holds = holds;
  out.counts.history = history;
  // `all` and `hold` remove nothing here.
  if (filter == KdsMobileFilterType::dineIn || filter == KdsMobileFilterType::takeaway) {
    const bool toGo = filter == KdsMobileFilterType::takeaway;
    std::erase_if(kept, [toGo](const KdsOrder& o) { return mobileToGo(o) != toGo; });
  }
  // An order without a creation time ranks as the newest of those created up to now: first under
  // "newest", last under "oldest".
  const auto created = [&now](const KdsOrder& o) {
    return o.createdAt.value_or(now).microsecondsSinceEpoch();
  };
  // The stable sort stops cards with equal times from changing places between rebuilds. Every
  // other sort value takes the second branch.
  if (sort == KdsMobileSortType::oldest)
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const KdsOrder& a, const KdsOrder& b) { return created(a) < created(b); });
  else
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const KdsOrder& a, const KdsOrder& b) { return created(a) > created(b); });
  out.orders = std::move(kept);
  return out;
}

std::vector<KdsOrderItem> kdsMobileShownLines(const KdsOrder& order) {
  std::vector<KdsOrderItem> lines;
  if (!order.orderItems) return lines;
  for (const KdsOrderItem& item : *order.orderItems)
    if (item.isShow) lines.push_back(item);
  return lines;
}

// Two lines, 3 served of 2 and 0 of 1, give total 3 and served 2, so progress is 0.667 and percent
// 66. Surplus units on one line cannot make up for another.
KdsMobileProgress kdsMobileProgress(const std::vector<KdsOrderItem>& lines) {
  KdsMobileProgress p;
  for (const KdsOrderItem& line : lines) {
    p.total += line.qty;
    // The inner max keeps the upper limit at 0 or more; std::clamp is undefined when its limits
    // are reversed.
    p.served += std::clamp<std::int64_t>(line.deliveryQty, 0, std::max<std::int64_t>(line.qty, 0));
  }
  // Skips the division when there are no units. The outer clamp matters when a negative quantity
  // lowers the total below the served units: lines of 2 and -1 can give 2 served of 1.
  if (p.total >= 1)
    p.progress = std::clamp(static_cast<double>(p.served) / static_cast<double>(p.total), 0.0, 1.0);
  // Cut off, not rounded, so 199 of 200 reads 99 and not 100.
  p.percent = static_cast<int>(p.progress * 100);
  return p;
}

std::int64_t kdsMobileTotalQty(const KdsOrder& order) {
  std::int64_t total = 0;
  if (order.orderItems)
    for (const KdsOrderItem& item : *order.orderItems) total += item.qty;
  return total;
}

KdsMobileAge kdsMobileAge(const KdsOrder& order, const DateTime& now) {
  const DateTime base = order.createdAt ? order.createdAt->toUtc() : now;
  const std::int64_t us = now.microsecondsSinceEpoch() - base.microsecondsSinceEpoch();
  constexpr std::int64_t kMinute = 60'000'000;
  // Truncated toward zero: an order from the future is 0 old.
  const std::int64_t minutes = us / kMinute;
  // Clamped before narrowing to int. After 17 hours the minutes stop at 999 while the hours read
  // 17.
  return {static_cast<int>(std::clamp<std::int64_t>(minutes, 0, 999)), us / (60 * kMinute)};
}

QString kdsMobileAgePillText(const KdsMobileAge& age) {
  return QString::number(age.minutes) + u" phút"_s;
}

QString kdsMobileRelativeAgeText(const KdsMobileAge& age) {
  // Negative hours from an order dated in the future also land here and read as 0 minutes.
  if (age.hours <= 0) return t().kds().kdsMobileTimeAgoMinutes({.minutes = age.minutes});
  return t().kds().kdsMobileTimeAgoHours({.hours = age.hours});
}

QString kdsMobileCreatedText(const KdsOrder& order) {
  if (!order.createdAt) return {};
  DateFormatOptions options;
  options.format = u"hh:mm a"_s;
  return DateTimeUtils::getDate(order.createdAt->toLocal(), options);
}

// The number wins over the id. An empty table name is treated like a missing one, so no loose
// separator appears.
QString kdsMobileTitleText(const KdsOrder& order) {
  QString title = u"#"_s;
  if (order.incrementId)
    title += QString::number(*order.incrementId);
  else if (order.id)
    title += *order.id;
  const QString table = order.tableName.value_or(QString());
  if (!table.isEmpty()) title += u" • "_s + table;
  return title;
}

KdsMobileProgressLook kdsMobileProgressLook(double progress) {
  // The design's green, orange and grey, deepened so that the texts read at 4.5:1 on white.
  if (progress >= 0.7) return {0xFF2F7D08, 0xFF48C70C};
  if (progress > 0) return {0xFFB8470E, 0xFFFB7331};
  return {0xFF5F6870, 0xFFD3D6D9};
}

// 1 served of 2 serves one more; 2 of 2 recalls the line. A line of quantity 0 counts as fully
// served. Without a line id nothing can be addressed, and a recall needs the order's id as well.
KdsMobileLineAction kdsMobileLineAction(const KdsOrder& order, const KdsOrderItem& line) {
  if (!line.id) return KdsMobileLineAction::none;
  if (line.deliveryQty < line.qty) return KdsMobileLineAction::serveOne;
  return order.id ? KdsMobileLineAction::recallAll : KdsMobileLineAction::none;
}

}  // namespace zelmora
