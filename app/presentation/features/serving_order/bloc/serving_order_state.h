#pragma once

// What the serving screen shows: the three views of the lines still to carry to the guests (by
// order, by table, by product), each with its load status and the server's delayed count of
// its last good load, the tab on screen and the shop of the last load.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/serving_order.h"

namespace zelmora {

enum class ServingOrderStatus { initial, loading, success, failure };
// The position of a value is its tab index (0, 1, 2).
enum class ServingOrderTab { orders, tables, items };
enum class OrderServingType { unserved, delayed };

// The labels in the current language; empty for any other value.
QString toName(ServingOrderTab tab);
QString toName(OrderServingType type);

// What is left to serve of a line: qty less deliveryQty when positive, absent numbers 0.
std::int64_t unservedQuantity(std::optional<std::int64_t> qty,
                              std::optional<std::int64_t> deliveryQty);

struct ServingOrderState {
  ServingOrderStatus status = ServingOrderStatus::initial;
  ServingOrderStatus byTableStatus = ServingOrderStatus::initial;
  ServingOrderStatus byItemStatus = ServingOrderStatus::initial;
  SharedList<ServingOrder> servingOrders = makeSharedList<ServingOrder>();
  SharedList<ServingTable> servingOrdersByTable = makeSharedList<ServingTable>();
  SharedList<ServingItemProduct> servingOrderItems = makeSharedList<ServingItemProduct>();
  ServingOrderTab currentTab = ServingOrderTab::orders;
  QString shopId;
  // The server's delayed units of each view's last successful load.
  std::int64_t delayedItemsByOrder = 0;
  std::int64_t delayedItemsByTable = 0;
  std::int64_t delayedItemsByItem = 0;

  bool operator==(const ServingOrderState& other) const;

  // Fields left none keep their value.
  struct Changes {
    std::optional<ServingOrderStatus> status;
    std::optional<ServingOrderStatus> byTableStatus;
    std::optional<ServingOrderStatus> byItemStatus;
    SharedList<ServingOrder> servingOrders;
    SharedList<ServingTable> servingOrdersByTable;
    SharedList<ServingItemProduct> servingOrderItems;
    std::optional<ServingOrderTab> currentTab;
    std::optional<QString> shopId;
    std::optional<std::int64_t> delayedItemsByOrder;
    std::optional<std::int64_t> delayedItemsByTable;
    std::optional<std::int64_t> delayedItemsByItem;
  };
  ServingOrderState copyWith(Changes changes) const;

  std::int64_t unservedItemsByOrder() const;
  std::int64_t unservedItemsByTable() const;
  std::int64_t unservedItemsByItem() const;
  // Of the current tab.
  std::int64_t unservedItems() const;
  // The server's count for the current tab.
  std::int64_t delayedItems() const;

  // Display order: by ascending order number (absent 0) once there are more than two, else
  // the server's. Copies: the state's lists stay as emitted.
  std::vector<ServingOrder> sortServingOrders() const;
  // Each product's rows in display order, by the same rule; products keep the server's order.
  std::vector<ServingItemProduct> sortServingOrderItems() const;
};

}  // namespace zelmora
