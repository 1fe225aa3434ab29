/*
 * Answers questions about the list state: whether the advanced filters narrow it, how many orders
 * it lists, and whether two states are equal. The five advanced filters are loose fields in the
 * state, and two methods gather them into one value and spread them out again. Equality uses that
 * gathered value too, so a filter left out of it would also drop out of the comparison.
 */
#include "app/presentation/features/pos_order/bloc/pos_order_state.h"

namespace zelmora {
namespace {

// A filter that is present but blank counts as not set.
bool nonEmpty(const std::optional<QString>& value) {
  return value && !value->isEmpty();
}

}  // namespace

// With type to_go and only tableGroupId "g1" the result is false; adding employeeCreatedId "e1"
// makes it true, because the employee filters count for every type.
bool PosOrderState::isAdvancedFiltered() const {
  const bool tables = nonEmpty(tableGroupId) || (tableIds && !tableIds->empty());
  return (currentType != PosOrderTypeEnum::to_go && tables) || nonEmpty(employeeCreatedId) ||
         nonEmpty(employeeManageId);
}

PosOrderAdvancedFilters PosOrderState::advancedFilters() const {
  // Filled by position, so the order must follow the struct's fields; swapping two of the strings
  // would still compile.
  return {tableGroupId, tableId, tableIds, employeeCreatedId, employeeManageId};
}

void PosOrderState::setAdvancedFilters(const PosOrderAdvancedFilters& filters) {
  tableGroupId = filters.tableGroupId;
  tableId = filters.tableId;
  tableIds = filters.tableIds;
  employeeCreatedId = filters.employeeCreatedId;
  employeeManageId = filters.employeeManageId;
}

std::size_t PosOrderState::orderCount() const {
  std::size_t count = 0;
  // Both the list of days and a day's own order list may be null; either adds 0.
  if (mapOrders)
    for (const PosOrderDay& day : *mapOrders) count += day.orders ? day.orders->size() : 0;
  return count;
}

bool PosOrderState::operator==(const PosOrderState& other) const {
  return status == other.status && page == other.page && hasReachMax == other.hasReachMax &&
         currentType == other.currentType && currentStatus == other.currentStatus &&
         currentDate == other.currentDate && total == other.total &&
         sameItems(mapOrders, other.mapOrders) && hasNewOrder == other.hasNewOrder &&
         filter == other.filter && advancedFilters() == other.advancedFilters();
}

}  // namespace zelmora
