/*
 * Converts gift cards, sold cards and payment shares between their structs and JSON, and works out
 * when a card sold now would expire. Decoding goes through JsonReader and encoding through a
 * chained JsonWriter, with the same keys on both sides. Cart and payment state (quantity, uuid,
 * usedAmount) stays out of the JSON and is changed through the copy methods, which leave the
 * original untouched. A sold card becomes a share of a payment in two steps: copyWith sets the
 * used amount, then paymentGroup turns it into a GiftCardGroup.
 */
#include "app/data/models/gift_card.h"

#include <limits>
#include <stdexcept>

namespace zelmora {

DateTime addCalendarMonths(const DateTime& value, std::int64_t months) {
  // Years beyond +-300,000 are outside the DateTime range anyway; this keeps the sums exact.
  constexpr std::int64_t kLimit = 12 * 300'000;
  // Must run before the sum below: an unchecked 64-bit offset could overflow it, and the year is
  // later narrowed to int.
  if (months > kLimit || months < -kLimit) throw std::out_of_range("month offset out of range");
  // Months are counted from January of year 0, so a year change needs no special case. 31 January
  // 2024 plus 1 gives 2024 * 12 + 0 + 1 = 24289, which splits into year 2024 and month 2.
  const std::int64_t index = std::int64_t{value.year()} * 12 + (value.month() - 1) + months;
  // Integer division truncates toward zero, so negative indexes are shifted to round down. Index
  // -1 gives (-1 - 11) / 12 = -1 and month -1 + 12 + 1 = 12, December of year -1; plain division
  // would give year 0 and month 0.
  const std::int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
  const int month = static_cast<int>(index - year * 12) + 1;
  const int y = static_cast<int>(year);
  // Day 0 of the next month is the last day of this one.
  const int lastDay = DateTime::utc(y, month + 1, 0).day();
  // For 31 January 2024 plus 1 month, lastDay is 29 and the day becomes 29; a 15th stays the 15th.
  const int day = std::min(value.day(), lastDay);
  const int ms = value.millisecond();
  const int us = value.microsecond();
  // The result keeps the kind of the input, UTC or local, with the same clock fields.
  return value.isUtc()
             ? DateTime::utc(y, month, day, value.hour(), value.minute(), value.second(), ms, us)
             : DateTime::local(y, month, day, value.hour(), value.minute(), value.second(), ms, us);
}

// Leaves quantity at 1 and uuid unset, since neither is read: a cart line sent through toJson and
// back loses both.
GiftCard GiftCard::fromJson(const Json& json) {
  const JsonReader r(json);
  GiftCard g;
  g.id = r.opt<QString>("id");
  g.createdAt = r.opt<DateTime>("createdAt");
  g.updatedAt = r.opt<DateTime>("updatedAt");
  g.deletedAt = r.opt<DateTime>("deletedAt");
  g.name = r.opt<QString>("name");
  g.image = r.opt<QString>("image");
  // A missing amount falls back to 0, while the optional fields around it can stay none.
  g.balance = r.get<double>("balance", 0.0);
  g.price = r.get<double>("price", 0.0);
  g.expiredDate = r.opt<std::int64_t>("expiredDate");
  g.periodTimeType = r.opt<PeriodTimeType>("periodTimeType");
  g.description = r.opt<QString>("description");
  return g;
}

Json GiftCard::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("createdAt", createdAt)
      .put("updatedAt", updatedAt)
      .put("deletedAt", deletedAt)
      .put("name", name)
      .put("image", image)
      .put("balance", balance)
      .put("price", price)
      .put("expiredDate", expiredDate)
      .put("periodTimeType", periodTimeType)
      .put("description", description)
      .take();
}

// An absent argument means "keep", so this cannot clear uuid; copyWithoutQuantity does that.
GiftCard GiftCard::copyWith(std::optional<int> newQuantity, std::optional<QString> newUuid) const {
  GiftCard copy = *this;
  if (newQuantity) copy.quantity = *newQuantity;
  if (newUuid) copy.uuid = std::move(newUuid);
  return copy;
}

// Sets both cart fields to fixed values so that the defaulted operator==, which compares every
// field, is left to decide on the product fields.
GiftCard GiftCard::copyWithoutQuantity() const {
  GiftCard copy = *this;
  copy.quantity = 1;
  copy.uuid.reset();
  return copy;
}

std::optional<DateTime> GiftCard::expired(const Clock& clock) const {
  const std::int64_t n = expiredDate.value_or(0);
  // A missing period counts as 0 and ends here together with zero and negative ones.
  if (n <= 0 || !periodTimeType) return std::nullopt;
  // Checked before the multiplication by 12, because signed overflow is undefined behaviour and
  // could not be caught afterwards.
  if (periodTimeType == PeriodTimeType::years && n > std::numeric_limits<std::int64_t>::max() / 12)
    return std::nullopt;
  // Both units are reduced to months: 2 years become 24, 6 months stay 6.
  const std::int64_t months = periodTimeType == PeriodTimeType::years ? 12 * n : n;
  try {
    const DateTime now = DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds(), false);
    return addCalendarMonths(now, months);
  } catch (const std::out_of_range&) {
    // Reached for instance when a period in months passes the overflow check but exceeds the limit
    // in addCalendarMonths.
    return std::nullopt;
  }
}

// Both fields are optional, so a missing balance stays none instead of turning into 0 as it does
// in GiftCard and GiftCardCode.
GiftCardGroup GiftCardGroup::fromJson(JsonView json) {
  const JsonReader r(json);
  GiftCardGroup g;
  g.balance = r.opt<double>("balance");
  g.giftCardCodeId = r.opt<QString>("giftCardCodeId");
  return g;
}

Json GiftCardGroup::toJson() const {
  return JsonWriter().put("balance", balance).put("giftCardCodeId", giftCardCodeId).take();
}

// usedAmount is not read and stays 0, so a freshly decoded card yields no paymentGroup until
// copyWith sets an amount.
GiftCardCode GiftCardCode::fromJson(const Json& json) {
  const JsonReader r(json);
  GiftCardCode c;
  c.id = r.opt<QString>("id");
  c.createdAt = r.opt<DateTime>("createdAt");
  c.moduleType = r.opt<QString>("moduleType");
  c.tenantId = r.opt<QString>("tenantId");
  c.orderId = r.opt<QString>("orderId");
  c.giftCardId = r.opt<QString>("giftCardId");
  c.balance = r.get<double>("balance", 0.0);
  c.remainingBalance = r.get<double>("remainingBalance", 0.0);
  c.isDisable = r.get<bool>("isDisable", false);
  c.expiredTime = r.opt<DateTime>("expiredTime");
  c.customerId = r.opt<QString>("customerId");
  c.customerName = r.opt<QString>("customerName");
  c.guestEmail = r.opt<QString>("guestEmail");
  c.redeemBy = r.opt<QString>("redeemBy");
  c.giftCard = r.opt<GiftCard>("giftCard");
  return c;
}

Json GiftCardCode::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("createdAt", createdAt)
      .put("moduleType", moduleType)
      .put("tenantId", tenantId)
      .put("orderId", orderId)
      .put("giftCardId", giftCardId)
      .put("balance", balance)
      .put("remainingBalance", remainingBalance)
      .put("isDisable", isDisable)
      .put("expiredTime", expiredTime)
      .put("customerId", customerId)
      .put("customerName", customerName)
      .put("guestEmail", guestEmail)
      .put("redeemBy", redeemBy)
      .put("giftCard", giftCard)
      .take();
}

// Stores the amount as given and leaves remainingBalance unchanged; a zero or negative amount
// makes paymentGroup return none.
GiftCardCode GiftCardCode::copyWith(double newUsedAmount) const {
  GiftCardCode copy = *this;
  copy.usedAmount = newUsedAmount;
  return copy;
}

std::optional<GiftCardGroup> GiftCardCode::paymentGroup() const {
  // Written as a negated comparison so that NaN is turned away too. An amount of 500 passes and
  // gives a group with balance 500 and this card's id.
  if (!(usedAmount > 0)) return std::nullopt;
  return GiftCardGroup{usedAmount, id};
}

}  // namespace zelmora
