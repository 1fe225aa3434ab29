/*
 * Reads, writes and copies the three serving views (by order, by table, by product) and answers
 * whether something in them is still to be served. Updates work on copies from the inside out:
 * copyWith on a line gives it a new served quantity, and copyWith on each enclosing record then
 * takes the changed list or item. The serving state is not stored; isServing compares the
 * quantities on each call, so it follows such a copy at once.
 */
#include "app/data/models/serving_order.h"

#include <algorithm>

namespace zelmora {
namespace {

// An absent list and an empty one both answer false, so a record without lines counts as having
// nothing left to serve. The search stops at the first match.
template <class T, class Pred>
bool anyOf(const std::optional<std::vector<T>>& list, Pred pred) {
  return list && std::any_of(list->begin(), list->end(), pred);
}

bool lineServing(const ServingOrderItem& item) {
  return item.isServing();
}

}  // namespace

ServingOrderItem ServingOrderItem::fromJson(const Json& json) {
  const JsonReader r(json);
  ServingOrderItem i;
  i.id = r.opt<QString>("id");
  i.productId = r.opt<QString>("productId");
  i.productName = r.opt<QString>("productName");
  i.productSizeName = r.opt<QString>("productSizeName");
  i.qty = r.opt<std::int64_t>("qty");
  i.deliveryQty = r.opt<std::int64_t>("deliveryQty");
  i.note = r.opt<QString>("note");
  i.optionTypes = r.opt<std::vector<ServingOrderItemOptionType>>("optionTypes");
  i.linkedProducts = r.opt<std::vector<ServingOrderLinkedProduct>>("linkedProducts");
  return i;
}

Json ServingOrderItem::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("productId", productId)
      .put("productName", productName)
      .put("productSizeName", productSizeName)
      .put("qty", qty)
      .put("deliveryQty", deliveryQty)
      .put("note", note)
      .put("optionTypes", optionTypes)
      .put("linkedProducts", linkedProducts)
      .take();
}

// The argument replaces the served quantity and is not added to it: a line with 1 of 3 served
// becomes 2 of 3 with copyWith(2), and copyWith(3) ends its isServing. No upper limit is checked
// here. None keeps the old value, so pass 0 to reset a line.
ServingOrderItem ServingOrderItem::copyWith(std::optional<std::int64_t> newDeliveryQty) const {
  ServingOrderItem copy = *this;
  if (newDeliveryQty) copy.deliveryQty = newDeliveryQty;
  return copy;
}

ServingOrder ServingOrder::fromJson(const Json& json) {
  const JsonReader r(json);
  ServingOrder o;
  o.id = r.opt<QString>("id");
  o.incrementId = r.opt<std::int64_t>("incrementId");
  o.itemQuantity = r.opt<std::int64_t>("itemQuantity");
  o.orderItems = r.opt<std::vector<ServingOrderItem>>("orderItems");
  o.createdAt = r.opt<DateTime>("createdAt");
  o.toGo = r.opt<bool>("toGo");
  o.tableId = r.opt<QString>("tableId");
  o.tableName = r.opt<QString>("tableName");
  o.ticketNumber = r.opt<std::int64_t>("ticketNumber");
  o.note = r.opt<QString>("note");
  return o;
}

Json ServingOrder::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("incrementId", incrementId)
      .put("itemQuantity", itemQuantity)
      .put("orderItems", orderItems)
      .put("createdAt", createdAt)
      .put("toGo", toGo)
      .put("tableId", tableId)
      .put("tableName", tableName)
      .put("ticketNumber", ticketNumber)
      .put("note", note)
      .take();
}

ServingOrder ServingOrder::copyWith(std::optional<std::vector<ServingOrderItem>> newItems) const {
  ServingOrder copy = *this;
  // None keeps the lines, while an empty list is a given value and replaces them, after which
  // isServing is false. itemQuantity is copied unchanged and not counted again from the new lines.
  if (newItems) copy.orderItems = std::move(newItems);
  return copy;
}

bool ServingOrder::isServing() const {
  return anyOf(orderItems, lineServing);
}

ServingTableOrder ServingTableOrder::fromJson(const Json& json) {
  const JsonReader r(json);
  ServingTableOrder o;
  o.id = r.opt<QString>("id");
  o.incrementId = r.opt<std::int64_t>("incrementId");
  o.toGo = r.opt<bool>("toGo");
  // The lines are under "items" here but under "orderItems" in ServingOrder, although both hold
  // the same line type; the two records cannot be read from each other's JSON.
  o.items = r.opt<std::vector<ServingOrderItem>>("items");
  return o;
}

Json ServingTableOrder::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("incrementId", incrementId)
      .put("toGo", toGo)
      .put("items", items)
      .take();
}

ServingTableOrder ServingTableOrder::copyWith(
    std::optional<std::vector<ServingOrderItem>> newItems) const {
  ServingTableOrder copy = *this;
  if (newItems) copy.items = std::move(newItems);
  return copy;
}

bool ServingTableOrder::isServing() const {
  return anyOf(items, lineServing);
}

ServingTable ServingTable::fromJson(const Json& json) {
  const JsonReader r(json);
  ServingTable t;
  t.tableId = r.opt<QString>("tableId");
  t.tableName = r.opt<QString>("tableName");
  t.createdAt = r.opt<DateTime>("createdAt");
  t.itemQuantity = r.opt<std::int64_t>("itemQuantity");
  t.orders = r.opt<std::vector<ServingTableOrder>>("orders");
  return t;
}

Json ServingTable::toJson() const {
  return JsonWriter()
      .put("tableId", tableId)
      .put("tableName", tableName)
      .put("createdAt", createdAt)
      .put("itemQuantity", itemQuantity)
      .put("orders", orders)
      .take();
}

// The item count is not derived from the orders, so a caller that removes or adds orders must pass
// the matching count too, or the old one stays. Passing an empty order list gives a table whose
// isValid is false.
ServingTable ServingTable::copyWith(std::optional<std::vector<ServingTableOrder>> newOrders,
                                    std::optional<std::int64_t> newItemQuantity) const {
  ServingTable copy = *this;
  if (newOrders) copy.orders = std::move(newOrders);
  if (newItemQuantity) copy.itemQuantity = newItemQuantity;
  return copy;
}

// Leaves productId and productName none. Since operator== compares them, a row read here differs
// from an otherwise equal row on which the screen has set them.
ServingOrderItemByItems ServingOrderItemByItems::fromJson(const Json& json) {
  const JsonReader r(json);
  ServingOrderItemByItems i;
  i.id = r.opt<QString>("id");
  i.productSizeName = r.opt<QString>("productSizeName");
  i.note = r.opt<QString>("note");
  i.qty = r.opt<std::int64_t>("qty");
  i.deliveryQty = r.opt<std::int64_t>("deliveryQty");
  i.optionTypes = r.opt<std::vector<ServingOrderItemOptionType>>("optionTypes");
  i.linkedProducts = r.opt<std::vector<ServingOrderLinkedProduct>>("linkedProducts");
  return i;
}

Json ServingOrderItemByItems::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("productSizeName", productSizeName)
      .put("note", note)
      .put("qty", qty)
      .put("deliveryQty", deliveryQty)
      .put("optionTypes", optionTypes)
      .put("linkedProducts", linkedProducts)
      .take();
}

// Starts from a full copy because a row rebuilt through toJson and fromJson would lose the product
// it belongs to.
ServingOrderItemByItems ServingOrderItemByItems::copyWith(
    std::optional<std::int64_t> newDeliveryQty) const {
  ServingOrderItemByItems copy = *this;
  if (newDeliveryQty) copy.deliveryQty = newDeliveryQty;
  return copy;
}

ServingOrderByItems ServingOrderByItems::fromJson(const Json& json) {
  const JsonReader r(json);
  ServingOrderByItems o;
  o.id = r.opt<QString>("id");
  o.tableName = r.opt<QString>("tableName");
  o.incrementId = r.opt<std::int64_t>("incrementId");
  o.toGo = r.opt<bool>("toGo");
  o.item = r.opt<ServingOrderItemByItems>("item");
  o.ticketNumber = r.opt<std::int64_t>("ticketNumber");
  return o;
}

Json ServingOrderByItems::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("tableName", tableName)
      .put("incrementId", incrementId)
      .put("toGo", toGo)
      .put("item", item)
      .put("ticketNumber", ticketNumber)
      .take();
}

// Replaces the line as a whole. To change only the served quantity, call copyWith on the present
// item first and pass its result here; None keeps the current line.
ServingOrderByItems ServingOrderByItems::copyWith(
    std::optional<ServingOrderItemByItems> newItem) const {
  ServingOrderByItems copy = *this;
  if (newItem) copy.item = std::move(newItem);
  return copy;
}

ServingItemProduct ServingItemProduct::fromJson(const Json& json) {
  const JsonReader r(json);
  ServingItemProduct p;
  p.productName = r.opt<QString>("productName");
  p.productId = r.opt<QString>("productId");
  p.orders = r.opt<std::vector<ServingOrderByItems>>("orders");
  return p;
}

Json ServingItemProduct::toJson() const {
  return JsonWriter()
      .put("productName", productName)
      .put("productId", productId)
      .put("orders", orders)
      .take();
}

ServingItemProduct ServingItemProduct::copyWith(
    std::optional<std::vector<ServingOrderByItems>> newOrders) const {
  ServingItemProduct copy = *this;
  if (newOrders) copy.orders = std::move(newOrders);
  return copy;
}

// Applies the rule of ServingOrderItem::isServing to the by-product line, which has no such method
// of its own, so the two must be changed together. With 2 ordered and no served quantity, 0 < 2
// makes the product open; with 2 of 2 the row is done.
bool ServingItemProduct::isServing() const {
  return anyOf(orders, [](const ServingOrderByItems& row) {
    // The test for a line must come first, since the comparison reads through the optional.
    return row.item && row.item->deliveryQty.value_or(0) < row.item->qty.value_or(0);
  });
}

}  // namespace zelmora
