#pragma once

// What the phone kitchen list shows, without widgets: the open orders after the quick filters,
// the phone's own filter and sort, the counts of its chips, and the figures of one order card
// (its age, its serving progress).

#include <QtCore/QString>

#include <cstdint>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/models/kds_order.h"
#include "app/presentation/features/kds/bloc/kds_config_state.h"

namespace zelmora {

struct TableState;

// `hold` only answers whether the "Holds" chip is selected: nothing sets it.
enum class KdsMobileFilterType { all, dineIn, takeaway, hold };
enum class KdsMobileSortType { fastest, oldest, newest };

// "Fastest", "Oldest", "Newest" in the current language.
QString kdsMobileSortName(KdsMobileSortType sort);

struct KdsMobileChipCounts {
  int all = 0;     // after the quick filters
  int dineIn = 0;  // of those, not to go
  int toGo = 0;
  int holds = 0;    // every held order, unfiltered
  int history = 0;  // the completed orders
  bool operator==(const KdsMobileChipCounts&) const = default;
};

struct KdsMobileOrderList {
  std::vector<KdsOrder> orders;
  KdsMobileChipCounts counts;
};

// The quick filters of `config` (the board's rules, judged at `now`), the counts, then the
// phone filter and the sort by creation time; an order without one counts as created `now`.
// "Fastest" sorts as "Newest". Equal times keep their order.
KdsMobileOrderList kdsMobileOrderList(const std::vector<KdsOrder>& orders,
                                      const KdsConfigState& config, const TableState* tables,
                                      const DateTime& now, KdsMobileFilterType filter,
                                      KdsMobileSortType sort, int holds, int history);

// The figures of one order card over its shown lines (`isShow`).
struct KdsMobileProgress {
  std::int64_t total = 0;   // units
  std::int64_t served = 0;  // each line's served units, at most its quantity
  double progress = 0;      // 0..1; 0 below one unit
  int percent = 0;          // truncated
  bool operator==(const KdsMobileProgress&) const = default;
};
std::vector<KdsOrderItem> kdsMobileShownLines(const KdsOrder& order);
KdsMobileProgress kdsMobileProgress(const std::vector<KdsOrderItem>& lines);
// Every unit of the order, shown or not.
std::int64_t kdsMobileTotalQty(const KdsOrder& order);

// The age at `now`; an order without a creation time is 0 old.
struct KdsMobileAge {
  int minutes = 0;         // whole minutes, 0..999
  std::int64_t hours = 0;  // whole hours, not clamped
};
KdsMobileAge kdsMobileAge(const KdsOrder& order, const DateTime& now);
// "45 phút" in every language.
QString kdsMobileAgePillText(const KdsMobileAge& age);
// "45m ago" under an hour, else "3h ago".
QString kdsMobileRelativeAgeText(const KdsMobileAge& age);
// "hh:mm a" in local time; empty without a creation time.
QString kdsMobileCreatedText(const KdsOrder& order);
// "#12 • T5", "#<id>" without a number, "#" with neither.
QString kdsMobileTitleText(const KdsOrder& order);

// The colours of the progress texts and bar: green from 0.7, orange above 0, else grey.
struct KdsMobileProgressLook {
  QRgb text;
  QRgb bar;
};
KdsMobileProgressLook kdsMobileProgressLook(double progress);

// What a tap on a card's line does.
enum class KdsMobileLineAction { none, serveOne, recallAll };
KdsMobileLineAction kdsMobileLineAction(const KdsOrder& order, const KdsOrderItem& line);

}  // namespace zelmora
