/*
 * Builds the JSON bodies for creating, changing and applying discounts. Two factories compute
 * values first: one turns a typed manual discount into a request, the other derives an item
 * discount from an old and a new price. The encoders then write the fields as they stand, so
 * amounts must already be in cents.
 */
#include "app/data/models/requests/discount_requests.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/money_utils.h"

namespace zelmora {

// A typed 15 stays 15 for a percentage, while a typed 4.50 as an amount becomes 450 cents.
double manualDiscountValue(DiscountAction action, double typed) {
  return action == DiscountAction::fixed_percent ? typed : Ex::toCent(typed);
}

Json CreateDiscountRequest::toJson() const {
  return JsonWriter()
      .put("name", name)
      .put("shopId", shopId)
      .put("value", value)
      .put("reason", reason)
      .put("discountAction", discountAction)
      .put("approvedById", approvedById)
      .take();
}

CreateDiscountRequest CreateDiscountRequest::manual(bool percent, double typed, QString reason,
                                                    QString shopId,
                                                    std::optional<QString> approvedById,
                                                    const Clock& clock) {
  CreateDiscountRequest r;
  // Dividing microseconds by 1000 gives the milliseconds in the name. The clock is a parameter, so
  // a caller can fix the time and with it the name.
  r.name = QStringLiteral("Manual_Discount_") + QString::number(clock.nowMicroseconds() / 1000);
  r.shopId = std::move(shopId);
  r.discountAction = percent ? DiscountAction::fixed_percent : DiscountAction::fixed_amount;
  // Reads the action set just above, so that assignment has to come first; the default action
  // would convert a percentage to cents.
  r.value = manualDiscountValue(r.discountAction, typed);
  r.reason = std::move(reason);
  r.approvedById = std::move(approvedById);
  return r;
}

Json UpdateDiscountRequest::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("value", value)
      .put("reason", reason)
      .put("discountAction", discountAction)
      .put("approvedById", approvedById)
      .take();
}

Json DiscountRequest::toJson() const {
  return JsonWriter()
      .put("value", value)
      .put("discountAction", discountAction)
      .put("reason", reason)
      .take();
}

DiscountRequest DiscountRequest::forNewPrice(double basePrice, double newPrice,
                                             const QString& note) {
  DiscountRequest r;
  // With a base of 1200 and a new price of 900 the value is 300 cents. The action is left at its
  // default, fixed_amount, which this difference relies on.
  r.value = basePrice - newPrice;
  const QString trimmed = note.trimmed();
  // Trimming only decides whether there is a reason; the note itself is stored as typed, with its
  // outer spaces.
  if (!trimmed.isEmpty()) r.reason = note;
  return r;
}

Json CreateDiscountItemRequest::toJson() const {
  return JsonWriter()
      .put("productId", productId)
      .put("productSizeId", productSizeId)
      .put("applyDiscountedId", applyDiscountedId)
      .put("shopId", shopId)
      .put("discount", discount)
      .put("approvedById", approvedById)
      .take();
}

Json ApplyDiscountRequest::toJson() const {
  return JsonWriter()
      .put("orderItems", orderItems)
      .put("discountIds", discountIds)
      .put("shopId", shopId)
      .put("coupon", coupon)
      .put("customerPhone", customerPhone)
      .put("customerId", customerId)
      .put("orderId", orderId)
      .take();
}

Json HandleDiscountRequest::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("discountIds", discountIds)
      .put("coupon", coupon)
      .take();
}

// The two optional ids are written differently: discountId uses put, so its key goes out even
// without a value, while approvedById is dropped when missing.
Json ApplyItemDiscountQtyRequest::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("orderItemId", orderItemId)
      .put("discountId", discountId)
      .put("discountQty", discountQty)
      .put("reason", reason)
      .putIfPresent("approvedById", approvedById)
      .take();
}

Json CreateProductRequest::toJson() const {
  return JsonWriter().put("name", name).put("price", price).take();
}

}  // namespace zelmora
