/*
 * Decodes kitchen orders with their nested lines, writes them back, and derives the state of a
 * card from the stored fields. Nothing derived is stored: colour, hold and serving state are
 * worked out again on each call, from the order and the time passed in. The overloads that take a
 * Clock only turn it into a DateTime and hand over to the DateTime ones, so each rule exists once.
 * The tests over lines go through itemsOf, and the copy methods leave the order they are called on
 * unchanged.
 */
#include "app/data/models/kds_order.h"

#include <algorithm>

#include "app/common/json/json_codec.h"
#include "app/common/utils/clock.h"

namespace zelmora {
namespace {

// A missing list and an empty one look the same to the callers, which can loop without a check.
// The reference points into the order or to one shared empty list, so it must not be kept longer
// than the order.
const std::vector<KdsOrderItem>& itemsOf(const KdsOrder& order) {
  static const std::vector<KdsOrderItem> kNone;
  return order.orderItems ? *order.orderItems : kNone;
}

DateTime nowOf(const Clock& clock) {
  return DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds(), true);
}

// Whether `elapsed` microseconds reach `seconds`; wide arithmetic, so that no server value can
// overflow the comparison.
bool reached(__int128 elapsed, std::int64_t seconds) {
  // The limit counts as reached at equality: 600 seconds is reached at 600,000,000 microseconds.
  // The first test is what makes 0 mean off, since an age of 0 or more would otherwise reach a
  // limit of 0 at once.
  return seconds > 0 && elapsed >= static_cast<__int128>(seconds) * 1'000'000;
}

}  // namespace

KdsOrderItemOptionType KdsOrderItemOptionType::fromJson(JsonView json) {
  const JsonReader r(json);
  // The values are matched by position, so they must stay in the order in which the struct
  // declares its fields.
  return {r.opt<QString>("name"), r.opt<std::vector<QString>>("options")};
}

Json KdsOrderItemOptionType::toJson() const {
  return JsonWriter().put("name", name).put("options", options).take();
}

KdsOrderLinkedProduct KdsOrderLinkedProduct::fromJson(JsonView json) {
  const JsonReader r(json);
  // Matched by position as well. The option groups are a plain list here, so unlike those of a
  // KdsOrderItem they have no separate state for none.
  return {r.opt<QString>("name"), r.opt<std::int64_t>("qty"),
          r.list<KdsOrderItemOptionType>("optionTypes")};
}

Json KdsOrderLinkedProduct::toJson() const {
  return JsonWriter().put("name", name).put("qty", qty).put("optionTypes", optionTypes).take();
}

KdsOrderItem KdsOrderItem::fromJson(JsonView json) {
  const JsonReader r(json);
  KdsOrderItem i;
  i.id = r.opt<QString>("id");
  i.productId = r.opt<QString>("productId");
  i.productName = r.opt<QString>("productName");
  i.productSizeName = r.opt<QString>("productSizeName");
  i.productSizeId = r.opt<QString>("productSizeId");
  // Both quantities fall back to 0; a line left with both fallbacks counts as served, because 0 <
  // 0 is false.
  i.qty = r.get<std::int64_t>("qty", 0);
  i.deliveryQty = r.get<std::int64_t>("deliveryQty", 0);
  i.orderId = r.opt<QString>("orderId");
  i.note = r.opt<QString>("note");
  i.optionTypes = r.opt<std::vector<KdsOrderItemOptionType>>("optionTypes");
  i.linkedProducts = r.opt<std::vector<KdsOrderLinkedProduct>>("linkedProducts");
  // The fallback is true, so a line without the flag still counts in hasShowOrderItemAndServing.
  i.isShow = r.get<bool>("isShow", true);
  return i;
}

Json KdsOrderItem::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("productId", productId)
      .put("productName", productName)
      .put("productSizeName", productSizeName)
      .put("productSizeId", productSizeId)
      .put("qty", qty)
      .put("deliveryQty", deliveryQty)
      .put("orderId", orderId)
      .put("note", note)
      .put("optionTypes", optionTypes)
      .put("linkedProducts", linkedProducts)
      .put("isShow", isShow)
      .take();
}

KdsOrderItem KdsOrderItem::copyWith(std::optional<std::int64_t> newDeliveryQty) const {
  KdsOrderItem copy = *this;
  // Only none keeps the old quantity; 0 is a value and sets the line back to nothing served.
  if (newDeliveryQty) copy.deliveryQty = *newDeliveryQty;
  return copy;
}

KdsOrder KdsOrder::fromJson(JsonView json) {
  const JsonReader r(json);
  KdsOrder o;
  o.id = r.opt<QString>("id");
  o.note = r.opt<QString>("note");
  o.tableId = r.opt<QString>("tableId");
  o.tableName = r.opt<QString>("tableName");
  o.status = r.opt<QString>("status");
  o.shopId = r.opt<QString>("shopId");
  o.toGo = r.opt<bool>("toGo");
  o.incrementId = r.opt<std::int64_t>("incrementId");
  o.orderItems = r.opt<std::vector<KdsOrderItem>>("orderItems");
  o.createdAt = r.opt<DateTime>("createdAt");
  o.shiftId = r.opt<QString>("shiftId");
  // Unlike most enum fields, an unknown kind of order is not read as none.
  if (r.has("orderType")) o.orderType = r.require<OrderItemTypeEnum>("orderType");
  o.deletedAt = r.opt<DateTime>("deletedAt");
  o.itemQuantity = r.opt<std::int64_t>("itemQuantity");
  o.priorityTime = r.opt<DateTime>("priorityTime");
  o.position = r.opt<std::int64_t>("position");
  o.holdOrderTime = r.opt<DateTime>("holdOrderTime");
  return o;
}

Json KdsOrder::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("note", note)
      .put("tableId", tableId)
      .put("tableName", tableName)
      .put("status", status)
      .put("shopId", shopId)
      .put("toGo", toGo)
      .put("incrementId", incrementId)
      .put("orderItems", orderItems)
      .put("createdAt", createdAt)
      .put("shiftId", shiftId)
      .put("orderType", orderType)
      .put("deletedAt", deletedAt)
      .put("itemQuantity", itemQuantity)
      .put("priorityTime", priorityTime)
      .put("position", position)
      .put("holdOrderTime", holdOrderTime)
      .take();
}

KdsOrder KdsOrder::copyWith(std::optional<DateTime> newHoldOrderTime,
                            std::optional<std::vector<KdsOrderItem>> newOrderItems,
                            std::optional<DateTime> newPriorityTime) const {
  KdsOrder copy = *this;
  if (newHoldOrderTime) copy.holdOrderTime = newHoldOrderTime;
  // The given list replaces the old one whole; an empty list is a value too and removes all lines.
  if (newOrderItems) copy.orderItems = std::move(newOrderItems);
  if (newPriorityTime) copy.priorityTime = newPriorityTime;
  return copy;
}

// copyWith takes none to mean keep, so it cannot remove a hold time; this method can.
KdsOrder KdsOrder::copyWithClearHoldOrderTime() const {
  KdsOrder copy = *this;
  copy.holdOrderTime.reset();
  return copy;
}

KdsOrderTypeStyle KdsOrder::checkOrderType(const KdsTransitionTimeSetting& setting,
                                           const DateTime& now) const {
  // Tested before the creation time, so a priority order keeps its style even when its age is
  // unknown.
  if (priorityTime) return KdsOrderTypeStyle::priority;
  if (!createdAt) return KdsOrderTypeStyle::normal;
  // Widened before the subtraction, so that two far-apart times cannot overflow. A creation time
  // ahead of now gives a negative age, which reaches no limit and ends as normal.
  const __int128 elapsed =
      static_cast<__int128>(now.microsecondsSinceEpoch()) - createdAt->microsecondsSinceEpoch();
  const TransitionTimeValue& limits = toGo.value_or(false) ? setting.toGo : setting.dineIn;
  // Red must be tested before yellow. With limits of 300 and 600 seconds, an age of 700 reaches
  // both and has to be red, while 450 reaches only yellow. With red off (0), an old order still
  // falls through to the yellow test.
  if (reached(elapsed, limits.turnRedAfter)) return KdsOrderTypeStyle::red;
  if (reached(elapsed, limits.turnYellowAfter)) return KdsOrderTypeStyle::yellow;
  return KdsOrderTypeStyle::normal;
}

KdsOrderTypeStyle KdsOrder::checkOrderType(const KdsTransitionTimeSetting& setting,
                                           const Clock& clock) const {
  return checkOrderType(setting, nowOf(clock));
}

bool KdsOrder::isHoldingOrder(const DateTime& now) const {
  return holdOrderTime && now.isBefore(*holdOrderTime);
}

bool KdsOrder::isHoldingOrder(const Clock& clock) const {
  return isHoldingOrder(nowOf(clock));
}

bool KdsOrder::isServing() const {
  const auto& items = itemsOf(*this);
  // An order without lines gives false here and true in isDone; the two are exact opposites for
  // any list.
  return std::any_of(items.begin(), items.end(),
                     [](const KdsOrderItem& item) { return item.isServing(); });
}

bool KdsOrder::isDone() const {
  const auto& items = itemsOf(*this);
  // Serving more than ordered also counts as done: 4 of 3 passes, 2 of 3 does not.
  return std::all_of(items.begin(), items.end(),
                     [](const KdsOrderItem& item) { return item.deliveryQty >= item.qty; });
}

bool KdsOrder::hasShowOrderItemAndServing() const {
  const auto& items = itemsOf(*this);
  // Both conditions must hold for the same line. A hidden unserved line beside a shown served one
  // gives false, although isServing is true for that order.
  return std::any_of(items.begin(), items.end(),
                     [](const KdsOrderItem& item) { return item.isShow && item.isServing(); });
}

KdsPriorityRequest KdsOrder::priorityRequest() const {
  // The request carries the state wanted next, hence the negation. The id field of the request is
  // not optional, so a missing id becomes an empty text.
  return {.isPriority = !priorityTime.has_value(), .orderId = id.value_or(QString())};
}

}  // namespace zelmora
