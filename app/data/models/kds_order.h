#pragma once

// Open orders as the kitchen display shows them: each order with its lines, their options and
// add-ons, and the times that drive a card (creation, priority, hold); and the rules the
// display applies: a card's colour from its age, whether it is on hold, what is left to serve.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_fwd.h"
#include "app/data/models/kds_request.h"
#include "app/data/models/kds_setting.h"
#include "app/data/models/order.h"

namespace zelmora {

class Clock;

// One option group of a line or add-on.
struct KdsOrderItemOptionType {
  std::optional<QString> name;
  std::optional<std::vector<QString>> options;  // names of the chosen options

  bool operator==(const KdsOrderItemOptionType&) const = default;
  static KdsOrderItemOptionType fromJson(JsonView json);
  Json toJson() const;
};

// An add-on or combo part of a line.
struct KdsOrderLinkedProduct {
  std::optional<QString> name;
  std::optional<std::int64_t> qty;
  std::vector<KdsOrderItemOptionType> optionTypes;

  bool operator==(const KdsOrderLinkedProduct&) const = default;
  static KdsOrderLinkedProduct fromJson(JsonView json);
  Json toJson() const;
};

struct KdsOrderItem {
  std::optional<QString> id;
  std::optional<QString> productId;
  std::optional<QString> productName;
  std::optional<QString> productSizeName;
  std::optional<QString> productSizeId;
  std::int64_t qty = 0;
  std::int64_t deliveryQty = 0;  // already served
  std::optional<QString> orderId;
  std::optional<QString> note;
  std::optional<std::vector<KdsOrderItemOptionType>> optionTypes;
  std::optional<std::vector<KdsOrderLinkedProduct>> linkedProducts;
  bool isShow = true;  // shown to this kitchen

  bool operator==(const KdsOrderItem&) const = default;
  static KdsOrderItem fromJson(JsonView json);
  Json toJson() const;

  // A copy with a new served quantity.
  KdsOrderItem copyWith(std::optional<std::int64_t> deliveryQty) const;
  bool isServing() const { return deliveryQty < qty; }
};

// The colour state of a card. The display draws red and priority alike (urgent) and yellow as
// a warning; its warning filter keeps yellow, red and priority cards.
enum class KdsOrderTypeStyle { normal, yellow, red, priority };

struct KdsOrder {
  std::optional<QString> id;
  std::optional<QString> note;
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::optional<QString> status;  // as the server names it
  std::optional<QString> shopId;
  std::optional<bool> toGo;  // none counts as dine-in
  std::optional<std::int64_t> incrementId;
  std::optional<std::vector<KdsOrderItem>> orderItems;
  std::optional<DateTime> createdAt;
  std::optional<QString> shiftId;
  std::optional<OrderItemTypeEnum> orderType;  // a text other than the two fails the decode
  std::optional<DateTime> deletedAt;
  std::optional<std::int64_t> itemQuantity;
  std::optional<DateTime> priorityTime;   // set while the order is marked as priority
  std::optional<std::int64_t> position;   // place in the kitchen's manual order
  std::optional<DateTime> holdOrderTime;  // on hold until then

  bool operator==(const KdsOrder&) const = default;
  static KdsOrder fromJson(JsonView json);
  Json toJson() const;

  // None keeps the current value.
  KdsOrder copyWith(std::optional<DateTime> holdOrderTime,
                    std::optional<std::vector<KdsOrderItem>> orderItems = {},
                    std::optional<DateTime> priorityTime = {}) const;
  // A released hold: every field kept but the hold time.
  KdsOrder copyWithClearHoldOrderTime() const;

  // Priority first; then red and yellow by the age of the order against the thresholds of its
  // kind (take-away or dine-in); a threshold of 0 is off.
  KdsOrderTypeStyle checkOrderType(const KdsTransitionTimeSetting& setting,
                                   const DateTime& now) const;
  KdsOrderTypeStyle checkOrderType(const KdsTransitionTimeSetting& setting,
                                   const Clock& clock) const;
  // The hold time is set and still ahead of `now`.
  bool isHoldingOrder(const DateTime& now) const;
  bool isHoldingOrder(const Clock& clock) const;
  // Some line is not fully served (shown to this kitchen or not).
  bool isServing() const;
  // Every line is fully served; true for an order without lines.
  bool isDone() const;
  // Some line shown to this kitchen is not fully served.
  bool hasShowOrderItemAndServing() const;
  // The priority call toggles: it marks an order without a priority time and clears one that
  // has it.
  KdsPriorityRequest priorityRequest() const;
};

}  // namespace zelmora
