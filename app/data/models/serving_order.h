#pragma once

// What the serving screen lists for waiters: the open items by order, by table and by product,
// with the quantities ordered and already served. Option groups and add-ons are the kitchen's
// records (one codec for both screens).

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/kds_order.h"

namespace zelmora {

using ServingOrderItemOptionType = KdsOrderItemOptionType;
using ServingOrderLinkedProduct = KdsOrderLinkedProduct;

// A line of a ServingOrder or ServingTableOrder.
struct ServingOrderItem {
  std::optional<QString> id;
  std::optional<QString> productId;
  std::optional<QString> productName;
  std::optional<QString> productSizeName;
  std::optional<std::int64_t> qty;
  std::optional<std::int64_t> deliveryQty;
  std::optional<QString> note;
  std::optional<std::vector<ServingOrderItemOptionType>> optionTypes;
  std::optional<std::vector<ServingOrderLinkedProduct>> linkedProducts;

  bool operator==(const ServingOrderItem&) const = default;
  static ServingOrderItem fromJson(const Json& json);
  Json toJson() const;
  ServingOrderItem copyWith(std::optional<std::int64_t> deliveryQty) const;
  // Served less than ordered; an absent quantity counts as 0.
  bool isServing() const { return deliveryQty.value_or(0) < qty.value_or(0); }
};

// By-order view.
struct ServingOrder {
  std::optional<QString> id;
  std::optional<std::int64_t> incrementId;
  std::optional<std::int64_t> itemQuantity;
  std::optional<std::vector<ServingOrderItem>> orderItems;
  std::optional<DateTime> createdAt;
  std::optional<bool> toGo;
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::optional<std::int64_t> ticketNumber;  // of an order without a table
  std::optional<QString> note;

  bool operator==(const ServingOrder&) const = default;
  static ServingOrder fromJson(const Json& json);
  Json toJson() const;
  ServingOrder copyWith(std::optional<std::vector<ServingOrderItem>> orderItems) const;
  bool isServing() const;
};

struct ServingTableOrder {
  std::optional<QString> id;
  std::optional<std::int64_t> incrementId;
  std::optional<bool> toGo;
  std::optional<std::vector<ServingOrderItem>> items;

  bool operator==(const ServingTableOrder&) const = default;
  static ServingTableOrder fromJson(const Json& json);
  Json toJson() const;
  ServingTableOrder copyWith(std::optional<std::vector<ServingOrderItem>> items) const;
  bool isServing() const;
};

// By-table view.
struct ServingTable {
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::optional<DateTime> createdAt;  // of the table's first open order
  std::optional<std::int64_t> itemQuantity;
  std::optional<std::vector<ServingTableOrder>> orders;

  bool operator==(const ServingTable&) const = default;
  static ServingTable fromJson(const Json& json);
  Json toJson() const;
  ServingTable copyWith(std::optional<std::vector<ServingTableOrder>> orders,
                        std::optional<std::int64_t> itemQuantity = {}) const;
  // A table with no open order is dropped from the view.
  bool isValid() const { return orders && !orders->empty(); }
};

// The order line of a by-product row. `productId` and `productName` never travel in JSON: the
// screen sets them on rows it builds from an order, to place them under their product.
struct ServingOrderItemByItems {
  std::optional<QString> id;
  std::optional<QString> productSizeName;
  std::optional<QString> note;
  std::optional<std::int64_t> qty;
  std::optional<std::int64_t> deliveryQty;
  std::optional<std::vector<ServingOrderItemOptionType>> optionTypes;
  std::optional<std::vector<ServingOrderLinkedProduct>> linkedProducts;
  std::optional<QString> productId;    // not in JSON
  std::optional<QString> productName;  // not in JSON

  bool operator==(const ServingOrderItemByItems&) const = default;
  static ServingOrderItemByItems fromJson(const Json& json);
  Json toJson() const;
  // A new served quantity; the two screen-only fields are kept.
  ServingOrderItemByItems copyWith(std::optional<std::int64_t> deliveryQty) const;
};

// One order line of a product in the by-product view.
struct ServingOrderByItems {
  std::optional<QString> id;  // order id
  std::optional<QString> tableName;
  std::optional<std::int64_t> incrementId;
  std::optional<bool> toGo;
  std::optional<ServingOrderItemByItems> item;
  std::optional<std::int64_t> ticketNumber;

  bool operator==(const ServingOrderByItems&) const = default;
  static ServingOrderByItems fromJson(const Json& json);
  Json toJson() const;
  ServingOrderByItems copyWith(std::optional<ServingOrderItemByItems> item) const;
};

// By-product view.
struct ServingItemProduct {
  std::optional<QString> productName;
  std::optional<QString> productId;
  std::optional<std::vector<ServingOrderByItems>> orders;

  bool operator==(const ServingItemProduct&) const = default;
  static ServingItemProduct fromJson(const Json& json);
  Json toJson() const;
  ServingItemProduct copyWith(std::optional<std::vector<ServingOrderByItems>> orders) const;
  // Some row's line is not fully served; a row without a line counts as served.
  bool isServing() const;
};

// One serving view as the server answers it; T is ServingOrder, ServingTable or
// ServingItemProduct.
template <class T>
struct ServingOrderRes {
  std::optional<std::int64_t> unservedItems;
  std::optional<std::int64_t> delayedItems;
  std::optional<std::vector<T>> data;

  bool operator==(const ServingOrderRes&) const = default;

  static ServingOrderRes fromJson(const Json& json, const std::function<T(const Json&)>& element) {
    const JsonReader r(json);
    ServingOrderRes res;
    res.unservedItems = r.opt<std::int64_t>("unservedItems");
    res.delayedItems = r.opt<std::int64_t>("delayedItems");
    if (const Json* list = r.find("data")) {
      if (!list->is_array())
        throw JsonError(JsonError::Kind::type, "expected a list", std::string("data"));
      std::vector<T> items;
      items.reserve(list->size());
      for (size_t i = 0; i < list->size(); ++i) {
        try {
          items.push_back(element((*list)[i]));
        } catch (JsonError& e) {
          e.prependIndex(i);
          e.prependKey("data");
          throw;
        }
      }
      res.data = std::move(items);
    }
    return res;
  }
  static ServingOrderRes fromJson(const Json& json) {
    return fromJson(json, [](const Json& value) { return JsonCodec<T>::decode(value); });
  }
  Json toJson() const {
    return JsonWriter()
        .put("unservedItems", unservedItems)
        .put("delayedItems", delayedItems)
        .put("data", data)
        .take();
  }
};

}  // namespace zelmora
