/*
 * Reads and writes discounts, coupons and item discounts as JSON, and decides whether one holds
 * now and how its value is shown. The fromJson methods do not judge the values they read;
 * validDate does so later, through the shared helpers saneValue and withinDates, so discounts and
 * coupons follow the same rules. The same number means a percentage or money depending on
 * discountAction, so both checks and texts look at the action first. A coupon also settles its
 * customer phone and customer flag while being read, and isCustomer relies on that result.
 */
#include "app/data/models/discount.h"

#include <cmath>

#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/raw_json_fields.h"

namespace zelmora {
namespace {

bool withinDates(const std::optional<DateTime>& startAt, const std::optional<DateTime>& endAt,
                 const Clock& clock) {
  // The time is read once so both bounds are compared with the same instant. Both are exclusive:
  // with bounds 100 and 200, the times 101 to 199 pass, while 100 and 200 do not.
  const std::int64_t now = clock.nowMicroseconds();
  const bool started = !startAt || startAt->microsecondsSinceEpoch() < now;
  const bool notEnded = !endAt || endAt->microsecondsSinceEpoch() > now;
  return started && notEnded;
}

// A value the cart can apply without a negative price or more than the whole amount off.
bool saneValue(double value, const std::optional<DiscountAction>& action) {
  // The finite test is needed because NaN < 0 is false, so NaN would otherwise pass for an amount.
  if (!std::isfinite(value) || value < 0) return false;
  // Only percentages have an upper limit: 100 passes and 100.5 fails. A missing action differs
  // from fixed_percent, so it gets no limit either.
  return action != DiscountAction::fixed_percent || value <= 100;
}

QString decimalText(double value) {
  return QString::fromStdString(formatDouble(value));
}

}  // namespace

// The codes differ from the enumerator values: fixed_percent is 1 in the enum but 2 in the store,
// so a cast cannot replace this switch. Stored data depends on these numbers.
int storeCode(DiscountAction action) {
  switch (action) {
    case DiscountAction::fixed_percent:
      return 2;
    case DiscountAction::fixed_price:
      return 3;
    // Leaves the switch for the shared return of 0. A new enumerator would land there too and read
    // back as fixed_amount unless it gets its own case here and in discountActionFromStoreCode.
    case DiscountAction::fixed_amount:
      break;
  }
  return 0;
}

DiscountAction discountActionFromStoreCode(int code) {
  if (code == 2) return DiscountAction::fixed_percent;
  if (code == 3) return DiscountAction::fixed_price;
  return DiscountAction::fixed_amount;
}

// Can use the wire text because it equals the enumerator name for this enum; a wire name that
// differed would show up in the logs.
QString logText(DiscountAction action) {
  return QStringLiteral("DiscountAction.") + QString::fromStdString(toJson(action));
}

QString logText(DiscountType type) {
  return QStringLiteral("DiscountType.") + QString::fromStdString(toJson(type));
}

// A missing number stays none here; Discount::validDate and Discount::stringValue are what turn a
// missing discountValue into 0.
DiscountActionSetting DiscountActionSetting::fromJson(JsonView json) {
  const JsonReader r(json);
  DiscountActionSetting s;
  s.discountValue = r.opt<double>("discountValue");
  s.maximumDiscount = r.opt<double>("maximumDiscount");
  s.minimumSpendRequired = r.opt<double>("minimumSpendRequired");
  return s;
}

Json DiscountActionSetting::toJson() const {
  return JsonWriter()
      .put("discountValue", discountValue)
      .put("maximumDiscount", maximumDiscount)
      .put("minimumSpendRequired", minimumSpendRequired)
      .take();
}

ApplyDiscountCondition ApplyDiscountCondition::fromJson(JsonView json) {
  const JsonReader r(json);
  ApplyDiscountCondition c;
  c.appliedProductIds = r.list<QString>("appliedProductIds");
  c.appliedCategoryIds = r.list<QString>("appliedCategoryIds");
  return c;
}

Json ApplyDiscountCondition::toJson() const {
  return JsonWriter()
      .put("appliedProductIds", appliedProductIds)
      .put("appliedCategoryIds", appliedCategoryIds)
      .take();
}

Discount Discount::fromJson(const Json& json) {
  const JsonReader r(json);
  Discount d;
  d.id = r.opt<QString>("id");
  d.priority = r.opt<std::int64_t>("priority");
  d.name = r.opt<QString>("name");
  d.reason = r.opt<QString>("reason");
  d.description = r.opt<QString>("description");
  d.discountType = r.opt<DiscountType>("discountType");
  d.applyDiscountCondition = r.opt<ApplyDiscountCondition>("applyDiscountCondition");
  d.discountAction = r.opt<DiscountAction>("discountAction");
  d.discountActionSetting = r.opt<DiscountActionSetting>("discountActionSetting");
  d.startAt = r.opt<DateTime>("startAt");
  d.endAt = r.opt<DateTime>("endAt");
  d.isCustomerDiscount = r.opt<bool>("isCustomerDiscount");
  return d;
}

Json Discount::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("priority", priority)
      .put("name", name)
      .put("reason", reason)
      .put("description", description)
      .put("discountType", discountType)
      .put("applyDiscountCondition", applyDiscountCondition)
      .put("discountAction", discountAction)
      .put("discountActionSetting", discountActionSetting)
      .put("startAt", startAt)
      .put("endAt", endAt)
      .put("isCustomerDiscount", isCustomerDiscount)
      .take();
}

// A missing setting and a missing value both count as 0, which passes the value check, so the
// dates alone then decide. The value is checked first, and the clock is read only if it passes.
bool Discount::validDate(const Clock& clock) const {
  const double value =
      discountActionSetting ? discountActionSetting->discountValue.value_or(0.0) : 0.0;
  return saneValue(value, discountAction) && withinDates(startAt, endAt, clock);
}

// Every action but fixed_percent, and also a missing one, is shown as money. Coupon::stringValue
// differs here for fixed_price.
QString Discount::stringValue() const {
  const double value =
      discountActionSetting ? discountActionSetting->discountValue.value_or(0.0) : 0.0;
  if (discountAction == DiscountAction::fixed_percent) return decimalText(value) + QLatin1Char('%');
  return formatCurrency(value);
}

Coupon Coupon::fromJson(JsonView json) {
  const JsonReader r(json);
  Coupon c;
  c.id = r.opt<QString>("id");
  c.createdAt = r.opt<DateTime>("createdAt");
  c.updatedAt = r.opt<DateTime>("updatedAt");
  c.deletedAt = r.opt<DateTime>("deletedAt");
  c.discountId = r.opt<QString>("discountId");
  c.couponCode = r.opt<QString>("couponCode");
  c.timesQuantity = r.get<std::int64_t>("timesQuantity", 0);
  c.timesUsed = r.get<std::int64_t>("timesUsed", 0);
  c.name = r.opt<QString>("name");
  c.endAt = r.opt<DateTime>("endAt");
  c.startAt = r.opt<DateTime>("startAt");
  c.discountAction = r.opt<DiscountAction>("discountAction");
  c.discountValue = r.get<double>("discountValue", 0.0);
  c.discountActionSetting = r.opt<DiscountActionSetting>("discountActionSetting");
  // Flag and phone go into locals first, because their final values also depend on what "metadata"
  // holds.
  const std::optional<bool> isCustomerCoupon = r.opt<bool>("isCustomerCoupon");
  const std::optional<QString> customerPhone = r.opt<QString>("customerPhone");

  std::optional<QString> metadataPhone;
  if (const std::optional<Json> metadata = raw_json::object(r, "metadata")) {
    try {
      const JsonReader m(*metadata);
      metadataPhone = m.opt<QString>("customerPhone");
      // The fallback asks whether the phone is present, not whether it has text: an empty
      // "customerPhone" in the metadata keeps "identity" from being read.
      if (!metadataPhone) {
        if (const std::optional<Json> identity = raw_json::object(m, "identity")) {
          try {
            metadataPhone = JsonReader(*identity).opt<QString>("value");
          } catch (JsonError& e) {
            // Keys are added from the inside out: "identity" here, then "metadata" in the outer
            // handler, so the error path reads in document order.
            e.prependKey("identity");
            throw;
          }
        }
      }
    } catch (JsonError& e) {
      e.prependKey("metadata");
      throw;
    }
  }
  // A top-level phone wins whenever it is set, even if empty.
  c.customerPhone = customerPhone ? customerPhone : metadataPhone;
  // Looks at the metadata phone alone. A coupon with only a top-level phone and no explicit flag
  // becomes false. The field is set after every successful read, so isCustomer then returns it
  // directly.
  c.isCustomerCoupon =
      isCustomerCoupon ? *isCustomerCoupon : (metadataPhone && !metadataPhone->isEmpty());
  return c;
}

// Writes the settled phone and flag at the top level and no "metadata", so they no longer depend
// on it when read back.
Json Coupon::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("createdAt", createdAt)
      .put("updatedAt", updatedAt)
      .put("deletedAt", deletedAt)
      .put("discountId", discountId)
      .put("couponCode", couponCode)
      .put("timesQuantity", timesQuantity)
      .put("timesUsed", timesUsed)
      .put("name", name)
      .put("endAt", endAt)
      .put("startAt", startAt)
      .put("discountAction", discountAction)
      .put("discountValue", discountValue)
      .put("discountActionSetting", discountActionSetting)
      .put("isCustomerCoupon", isCustomerCoupon)
      .put("customerPhone", customerPhone)
      .take();
}

// A new phone does not recompute the flag: a coupon read as false stays so unless the flag is
// passed as well. Passing false is a change; only none keeps the old flag.
Coupon Coupon::copyWith(std::optional<QString> newCustomerPhone,
                        std::optional<bool> newIsCustomerCoupon) const {
  Coupon copy = *this;
  if (newCustomerPhone) copy.customerPhone = std::move(newCustomerPhone);
  if (newIsCustomerCoupon) copy.isCustomerCoupon = newIsCustomerCoupon;
  return copy;
}

// Judges the coupon's own discountValue, not discountActionSetting. Usage counts and deletedAt
// play no part, so a caller that cares must check them itself.
bool Coupon::validDate(const Clock& clock) const {
  return saneValue(discountValue, discountAction) && withinDates(startAt, endAt, clock);
}

bool Coupon::isCustomer() const {
  if (isCustomerCoupon) return *isCustomerCoupon;
  // Reached only for coupons whose flag was left none, such as ones built in code instead of read
  // by fromJson.
  return customerPhone && !customerPhone->isEmpty();
}

QString Coupon::stringValue() const {
  if (discountAction == DiscountAction::fixed_percent)
    return decimalText(discountValue) + QLatin1Char('%');
  if (discountAction == DiscountAction::fixed_amount) return formatCurrency(discountValue);
  // Covers fixed_price and a missing action, which get the bare number without currency
  // formatting.
  return decimalText(discountValue);
}

// Carries the price and weekly windows as given; whether a window holds now is not decided here.
DiscountModel DiscountModel::fromJson(JsonView json) {
  const JsonReader r(json);
  DiscountModel d;
  d.id = r.opt<QString>("id");
  d.price = r.get<double>("price", 0.0);
  d.jsonOpeningHours = r.list<OpeningHour>("jsonOpeningHours");
  d.priority = r.opt<std::int64_t>("priority");
  d.discountAction = r.opt<DiscountAction>("discountAction");
  d.reason = r.opt<QString>("reason");
  return d;
}

Json DiscountModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("price", price)
      .put("jsonOpeningHours", jsonOpeningHours)
      .put("priority", priority)
      .put("discountAction", discountAction)
      .put("reason", reason)
      .take();
}

}  // namespace zelmora
