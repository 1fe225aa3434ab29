/*
 * Derives what the serving screen shows from one immutable state: tab and type names, unserved and
 * delayed counts, and copies of the lists arranged for display. The orders, tables and items views
 * each have their own list and delayed count, and the current tab picks which one the totals read.
 * Unserved units are summed from the lists on every call, while delayed counts are stored numbers.
 * Changes go through copyWith, which leaves the original as it was.
 */
#include "app/presentation/features/serving_order/bloc/serving_order_state.h"

#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/i18n/translations.h"

namespace zelmora {
namespace {

// Lets callers loop over a list that may be null. The shared empty vector outlives the call, so
// returning a reference is valid; otherwise the reference lives only as long as the list passed
// in.
template <class T>
const std::vector<T>& entriesOf(const SharedList<T>& list) {
  static const std::vector<T> empty;
  return list ? *list : empty;
}

template <class T>
const std::vector<T>& entriesOf(const std::optional<std::vector<T>>& list) {
  static const std::vector<T> empty;
  return list ? *list : empty;
}

// Each line is clamped before it is added, so one served beyond its quantity can't hide another's
// open units: 3 ordered with 1 delivered, plus 2 ordered with 5 delivered, gives 2 + 0 = 2, not
// -1.
std::int64_t unservedOf(const std::vector<ServingOrderItem>& items) {
  std::int64_t sum = 0;
  for (const ServingOrderItem& item : items) sum += unservedQuantity(item.qty, item.deliveryQty);
  return sum;
}

// A missing number counts as 0 and so compares below any positive one. The comparison must stay
// strict, as the standard sort algorithms require.
template <class T>
bool byNumber(const T& a, const T& b) {
  return a.incrementId.value_or(0) < b.incrementId.value_or(0);
}

// Stable, so equal numbers keep the server's order.
template <class T>
void sortByNumber(std::vector<T>& list) {
  if (list.size() <= 2) return;
  std::stable_sort(list.begin(), list.end(), byNumber<T>);
}

}  // namespace

// The text is looked up on each call, not cached. The return after the switch covers a value
// outside the listed tabs.
QString toName(ServingOrderTab tab) {
  const auto& common = t().common();
  switch (tab) {
    case ServingOrderTab::orders:
      return common.byOrderTab();
    case ServingOrderTab::tables:
      return common.byTableTab();
    case ServingOrderTab::items:
      return common.byItemTab();
  }
  return {};
}

QString toName(OrderServingType type) {
  const auto& texts = t().servingOrder();
  switch (type) {
    case OrderServingType::unserved:
      return texts.unservedItems();
    case OrderServingType::delayed:
      return texts.delayedItems();
  }
  return {};
}

// A missing quantity counts as 0, and the result is never negative: 5 ordered and 2 delivered
// leave 3, while 2 ordered and 5 delivered leave 0.
std::int64_t unservedQuantity(std::optional<std::int64_t> qty,
                              std::optional<std::int64_t> deliveryQty) {
  return std::max<std::int64_t>(0, qty.value_or(0) - deliveryQty.value_or(0));
}

// A field added to the state must also be compared here, or two states that differ only in it
// would count as equal.
bool ServingOrderState::operator==(const ServingOrderState& other) const {
  return status == other.status && byTableStatus == other.byTableStatus &&
         byItemStatus == other.byItemStatus && sameItems(servingOrders, other.servingOrders) &&
         sameItems(servingOrdersByTable, other.servingOrdersByTable) &&
         sameItems(servingOrderItems, other.servingOrderItems) && currentTab == other.currentTab &&
         shopId == other.shopId && delayedItemsByOrder == other.delayedItemsByOrder &&
         delayedItemsByTable == other.delayedItemsByTable &&
         delayedItemsByItem == other.delayedItemsByItem;
}

// Unset changes keep the current value. The tests ask whether a value is present, not what it is,
// so a delayed count of 0 is applied and an empty list replaces the old one, while a null list
// leaves it in place.
ServingOrderState ServingOrderState::copyWith(Changes changes) const {
  ServingOrderState next = *this;
  if (changes.status) next.status = *changes.status;
  if (changes.byTableStatus) next.byTableStatus = *changes.byTableStatus;
  if (changes.byItemStatus) next.byItemStatus = *changes.byItemStatus;
  if (changes.servingOrders) next.servingOrders = std::move(changes.servingOrders);
  if (changes.servingOrdersByTable)
    next.servingOrdersByTable = std::move(changes.servingOrdersByTable);
  if (changes.servingOrderItems) next.servingOrderItems = std::move(changes.servingOrderItems);
  if (changes.currentTab) next.currentTab = *changes.currentTab;
  if (changes.shopId) next.shopId = *changes.shopId;
  if (changes.delayedItemsByOrder) next.delayedItemsByOrder = *changes.delayedItemsByOrder;
  if (changes.delayedItemsByTable) next.delayedItemsByTable = *changes.delayedItemsByTable;
  if (changes.delayedItemsByItem) next.delayedItemsByItem = *changes.delayedItemsByItem;
  return next;
}

std::int64_t ServingOrderState::unservedItemsByOrder() const {
  std::int64_t sum = 0;
  for (const ServingOrder& order : entriesOf(servingOrders))
    sum += unservedOf(entriesOf(order.orderItems));
  return sum;
}

// Goes one level deeper than the count by order: tables, then their orders, then the lines. A
// table without orders, or an order without lines, adds 0.
std::int64_t ServingOrderState::unservedItemsByTable() const {
  std::int64_t sum = 0;
  for (const ServingTable& table : entriesOf(servingOrdersByTable))
    for (const ServingTableOrder& order : entriesOf(table.orders))
      sum += unservedOf(entriesOf(order.items));
  return sum;
}

std::int64_t ServingOrderState::unservedItemsByItem() const {
  std::int64_t sum = 0;
  // Counts the quantities on the rows, not on the product; a row without an item is skipped before
  // its item is read.
  for (const ServingItemProduct& product : entriesOf(servingOrderItems))
    for (const ServingOrderByItems& row : entriesOf(product.orders))
      if (row.item) sum += unservedQuantity(row.item->qty, row.item->deliveryQty);
  return sum;
}

// Reads only the current tab's list, so the total is 0 while that view has no list, whatever the
// other two hold.
std::int64_t ServingOrderState::unservedItems() const {
  switch (currentTab) {
    case ServingOrderTab::orders:
      return unservedItemsByOrder();
    case ServingOrderTab::tables:
      return unservedItemsByTable();
    case ServingOrderTab::items:
      return unservedItemsByItem();
  }
  return 0;
}

std::int64_t ServingOrderState::delayedItems() const {
  switch (currentTab) {
    case ServingOrderTab::orders:
      return delayedItemsByOrder;
    case ServingOrderTab::tables:
      return delayedItemsByTable;
    case ServingOrderTab::items:
      return delayedItemsByItem;
  }
  return 0;
}

// Works on a copy, since the state's own list must stay unchanged for whoever else reads it.
std::vector<ServingOrder> ServingOrderState::sortServingOrders() const {
  std::vector<ServingOrder> sorted = entriesOf(servingOrders);
  sortByNumber(sorted);
  return sorted;
}

std::vector<ServingItemProduct> ServingOrderState::sortServingOrderItems() const {
  std::vector<ServingItemProduct> products;
  products.reserve(entriesOf(servingOrderItems).size());
  for (const ServingItemProduct& product : entriesOf(servingOrderItems)) {
    // One copy of the rows, sorted in place only when out of order.
    products.push_back(product);
    auto& rows = products.back().orders;
    // A missing row list becomes an empty one, so the dereferences below are valid and each
    // returned product has a list.
    if (!rows) rows.emplace();
    // Equal neighbours count as in order: 4, 4, 9 is left alone, while 4, none, 9 is not, because
    // the missing number compares as 0.
    if (!std::is_sorted(rows->begin(), rows->end(), byNumber<ServingOrderByItems>))
      sortByNumber(*rows);
  }
  return products;
}

}  // namespace zelmora
