#pragma once

// The rules that pick and group the kitchen tickets, shared by the ticket board, the filter
// dialog and the active-filter bar. Nothing here sorts: orders keep their order.

#include <QtCore/QString>

#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/models/kds_order.h"
#include "app/presentation/features/kds/bloc/kds_config_state.h"

namespace zelmora {

struct TableState;

// The orders that pass the quick filters of `config`, in turn: service type, priority (the
// warning filter judged by the transition times at `now`), table group (by `tables`; skipped
// when `tables` is null, the table state being unreadable) and table.
std::vector<KdsOrder> filterKdsOrders(const std::vector<KdsOrder>& orders,
                                      const KdsConfigState& config, const TableState* tables,
                                      const DateTime& now);
// The same as the places in `orders` of the orders kept, in order; nothing is copied.
std::vector<std::size_t> filterKdsOrderPlaces(const std::vector<KdsOrder>& orders,
                                              const KdsConfigState& config,
                                              const TableState* tables, const DateTime& now);

// Fixed texts in every language.
inline constexpr const char* kKdsToGoGroupKey = "Giao đi";
inline constexpr const char* kKdsOtherGroupKey = "Khác";

struct KdsOrderGroup {
  QString key;  // "Giao đi", the table name, or "Khác"
  std::vector<KdsOrder> orders;

  bool operator==(const KdsOrderGroup&) const = default;
  // The key and the number of orders: "T1 (2 đơn)".
  QString header() const;
};

// One group per key, where its first order stands; orders keep their order inside.
std::vector<KdsOrderGroup> groupKdsOrdersByTable(const std::vector<KdsOrder>& orders);

struct KdsTableChoices {
  bool hasToGo = false;         // some order is to go
  std::vector<QString> tables;  // non-empty table names of the others, first seen first

  bool operator==(const KdsTableChoices&) const = default;
};
KdsTableChoices kdsTableChoices(const std::vector<KdsOrder>& orders);

}  // namespace zelmora
