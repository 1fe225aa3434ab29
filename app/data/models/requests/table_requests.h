#pragma once

// Bodies that merge, move and split table orders and change an order's guest count.

#include <QtCore/QString>

#include <cstdint>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/order_item.h"

namespace zelmora {

struct SplitOrder;

struct MergeTableRequest {
  QString oldTableId;
  QString newTableId;

  Json toJson() const;
};

struct MergeOrderRequest {
  QString fromOrderId;  // the order that disappears
  QString toOrderId;

  Json toJson() const;
};

struct MoveOrderRequest {
  QString orderId;
  QString oldTableId;
  QString newTableId;

  Json toJson() const;
};

struct UpdatePaxOrderRequest {
  QString orderId;
  std::int64_t pax = 1;

  Json toJson() const;
};

struct SplitOrderItemRequest {
  QString orderItemId;
  std::int64_t qty = 0;
  std::int64_t deliveryQty = 0;

  bool operator==(const SplitOrderItemRequest&) const = default;
  Json toJson() const;

  // The line's id (empty without one), its quantity and delivered quantity (0 when unset).
  static SplitOrderItemRequest fromItem(const OrderItem& item);
};

struct SplitOrderListItemRequest {
  std::vector<SplitOrderItemRequest> items;

  bool operator==(const SplitOrderListItemRequest&) const = default;
  Json toJson() const;
};

struct SplitOrderRequest {
  QString orderId;  // the order being split
  std::vector<SplitOrderListItemRequest> splitOrders;

  Json toJson() const;

  // The split screen's groups as new orders: the first group stays on the order and is not
  // sent, and later groups without lines are dropped; the rest keep the screen's order.
  static SplitOrderRequest fromGroups(const QString& orderId,
                                      const std::vector<SplitOrder>& groups);
};

}  // namespace zelmora
