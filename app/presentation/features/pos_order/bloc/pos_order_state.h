#pragma once

// The order history list: the filters in force, the orders loaded so far grouped by local day,
// and how far the pages have been read.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/bloc/shared_items.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/pos_order.h"

namespace zelmora {

enum class PosOrderStatus { initial, loading, success, failure };

// One day of the list: its key ("yyyy-MM-ddT00:00:00.000", the local midnight) and its orders,
// highest number first. Days compare by identity of their order list, so that comparing two
// states costs one pointer compare per day. The orders are shared with the lists the day was
// built from: a page that lands in a day copies pointers for the orders already listed.
struct PosOrderDay {
  QString key;
  SharedItemList<PosOrder> orders;
  bool operator==(const PosOrderDay& other) const {
    return key == other.key && orders == other.orders;
  }
};

// The days in the order they were first listed.
using PosOrderDays = SharedList<PosOrderDay>;

// The five filters of the advanced filter sheet, remembered across openings of the history.
struct PosOrderAdvancedFilters {
  std::optional<QString> tableGroupId;
  std::optional<QString> tableId;
  std::optional<std::vector<QString>> tableIds;
  std::optional<QString> employeeCreatedId;
  std::optional<QString> employeeManageId;
  bool operator==(const PosOrderAdvancedFilters&) const = default;
};

struct PosOrderState {
  static constexpr int kPageSize = 10;

  PosOrderStatus status = PosOrderStatus::initial;
  int page = 0;  // the last page loaded
  bool hasReachMax = false;
  PosOrderTypeEnum currentType = PosOrderTypeEnum::all;
  PosOrderStatusEnum currentStatus = PosOrderStatusEnum::all;
  std::optional<QString> currentDate;
  int total = 0;  // orders received so far for these filters
  PosOrderDays mapOrders = makeSharedList<PosOrderDay>();
  bool hasNewOrder = false;
  QString filter;
  std::optional<QString> tableGroupId;
  std::optional<QString> tableId;
  std::optional<std::vector<QString>> tableIds;
  std::optional<QString> employeeCreatedId;
  std::optional<QString> employeeManageId;

  // A table filter counts only while the type is not to go; the single table never counts.
  bool isAdvancedFiltered() const;
  PosOrderAdvancedFilters advancedFilters() const;
  void setAdvancedFilters(const PosOrderAdvancedFilters& filters);
  // All listed orders, day by day.
  std::size_t orderCount() const;

  bool operator==(const PosOrderState& other) const;
};

}  // namespace zelmora
