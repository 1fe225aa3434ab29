/*
 * Narrows the kitchen orders by the quick filters and groups them by table. The filter steps work
 * on places, meaning indexes into the caller's list, so orders are copied only when
 * filterKdsOrders builds its result. Each step gets the places the one before kept, so the filters
 * combine as "and" and the original order survives. The functions hold no state, and the grouping
 * and the table choices take whichever list they are given.
 */
#include "app/presentation/features/kds/bloc/kds_order_filters.h"

#include <algorithm>
#include <set>

#include "app/presentation/common/table/table_cubit.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// An order whose flag is missing counts as not to go, so the dine-in filter keeps it.
bool isToGo(const KdsOrder& order) {
  return order.toGo == true;
}

using Places = std::vector<std::size_t>;

template <class Keep>
Places keepIf(const std::vector<KdsOrder>& orders, const Places& places, Keep keep) {
  Places kept;
  kept.reserve(places.size());
  for (std::size_t at : places)
    if (keep(orders[at])) kept.push_back(at);
  return kept;
}

// An id match anywhere in the list wins over a name match, hence two passes. The pointer aims into
// `groups` and is good only while that vector stays unchanged.
const TableGroup* findGroup(const std::vector<TableGroup>& groups, const QString& value) {
  for (const TableGroup& group : groups)
    if (group.id == value) return &group;
  for (const TableGroup& group : groups)
    if (group.name == value) return &group;
  return nullptr;
}

Places byTableGroup(const std::vector<KdsOrder>& orders, const Places& places, const QString& value,
                    const TableState& tables) {
  const TableGroup* group = tables.tableGroups ? findGroup(*tables.tableGroups, value) : nullptr;
  // With no matching group, or one without an id, the value itself is tried as the map key.
  const QString groupId = group && group->id ? *group->id : value;
  // If the map is absent or has no entry for the group, both sets stay empty and no order passes.
  std::set<QString> names;
  std::set<QString> ids;
  if (tables.tableGroupMap) {
    for (const auto& [id, list] : *tables.tableGroupMap) {
      if (id != groupId) continue;
      for (const TableInfo& table : list) {
        // Blank names and ids are left out, or orders with a blank table would match.
        if (table.name && !table.name->isEmpty()) names.insert(*table.name);
        if (table.id && !table.id->isEmpty()) ids.insert(*table.id);
      }
      break;
    }
  }
  // A to-go order is refused even when it carries a table of the group; for the others either the
  // name or the id is enough.
  return keepIf(orders, places, [&](const KdsOrder& order) {
    if (isToGo(order)) return false;
    return (order.tableName && names.count(*order.tableName)) ||
           (order.tableId && ids.count(*order.tableId));
  });
}

}  // namespace

std::vector<std::size_t> filterKdsOrderPlaces(const std::vector<KdsOrder>& orders,
                                              const KdsConfigState& config,
                                              const TableState* tables, const DateTime& now) {
  // Starts with every place: three orders give 0, 1, 2, and dropping the middle one leaves 0, 2.
  Places result(orders.size());
  for (std::size_t i = 0; i < orders.size(); ++i) result[i] = i;
  switch (config.serviceTypeFilter) {
    case KdsServiceTypeFilter::dineIn:
      result = keepIf(orders, result, [](const KdsOrder& o) { return !isToGo(o); });
      break;
    case KdsServiceTypeFilter::toGo:
      result = keepIf(orders, result, isToGo);
      break;
    case KdsServiceTypeFilter::all:
      break;
  }
  switch (config.priorityFilter) {
    case KdsPriorityFilter::priorityOnly:
      result = keepIf(orders, result, [](const KdsOrder& o) { return o.priorityTime.has_value(); });
      break;
    case KdsPriorityFilter::warningOnly:
      result = keepIf(orders, result, [&](const KdsOrder& o) {
        return o.checkOrderType(config.transitionTimes, now) != KdsOrderTypeStyle::normal;
      });
      break;
    case KdsPriorityFilter::all:
      break;
  }
  if (config.selectedTableGroupFilter && tables)
    result = byTableGroup(orders, result, *config.selectedTableGroupFilter, *tables);
  if (const auto& table = config.selectedTableFilter) {
    // The to-go choice shares this field with table names, so it is told apart first. Together
    // with the dine-in filter it leaves nothing.
    if (*table == QLatin1StringView(kKdsToGoTableFilter))
      result = keepIf(orders, result, isToGo);
    else
      result = keepIf(orders, result, [&](const KdsOrder& o) { return o.tableName == *table; });
  }
  return result;
}

std::vector<KdsOrder> filterKdsOrders(const std::vector<KdsOrder>& orders,
                                      const KdsConfigState& config, const TableState* tables,
                                      const DateTime& now) {
  std::vector<KdsOrder> kept;
  for (std::size_t at : filterKdsOrderPlaces(orders, config, tables, now))
    kept.push_back(orders[at]);
  return kept;
}

QString KdsOrderGroup::header() const {
  return key + u" ("_s + QString::number(orders.size()) + u" đơn)"_s;
}

// To go is tested before the table name, so a to-go order naming T1 still lands in the to-go
// group. Orders at T1, T2, T1 give T1 with two orders, then T2 with one.
std::vector<KdsOrderGroup> groupKdsOrdersByTable(const std::vector<KdsOrder>& orders) {
  std::vector<KdsOrderGroup> groups;
  for (const KdsOrder& order : orders) {
    QString key;
    if (isToGo(order))
      key = QString::fromUtf8(kKdsToGoGroupKey);
    else if (order.tableName && !order.tableName->isEmpty())
      key = *order.tableName;
    else
      key = QString::fromUtf8(kKdsOtherGroupKey);
    // A linear search over a vector, not a map, keeps the groups in first-seen order.
    const auto at = std::find_if(groups.begin(), groups.end(),
                                 [&](const KdsOrderGroup& g) { return g.key == key; });
    if (at == groups.end())
      groups.push_back({key, {order}});
    else
      at->orders.push_back(order);
  }
  return groups;
}

KdsTableChoices kdsTableChoices(const std::vector<KdsOrder>& orders) {
  KdsTableChoices choices;
  for (const KdsOrder& order : orders) {
    if (isToGo(order)) {
      choices.hasToGo = true;
      // Skipped before its table name is read, so a table seen only on to-go orders is not
      // offered.
      continue;
    }
    const QString name = order.tableName.value_or(QString());
    if (!name.isEmpty() &&
        std::find(choices.tables.begin(), choices.tables.end(), name) == choices.tables.end())
      choices.tables.push_back(name);
  }
  return choices;
}

}  // namespace zelmora
