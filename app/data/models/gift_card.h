#pragma once

// Gift cards: the products the shop sells, the sold cards a customer pays with, and one
// card's share of a payment.

#include <QtCore/QString>

#include <cstdint>
#include <optional>

#include "app/common/json/json_codec.h"
#include "app/common/utils/clock.h"

namespace zelmora {

// The unit of a validity period.
enum class PeriodTimeType { months, years };

template <>
struct EnumWire<PeriodTimeType> {
  using enum PeriodTimeType;
  static constexpr WireEntry<PeriodTimeType> table[] = {{months, "months"}, {years, "years"}};
};

struct GiftCard {
  std::optional<QString> id;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
  std::optional<DateTime> deletedAt;
  std::optional<QString> name;
  std::optional<QString> image;
  double balance = 0;                       // value loaded on the card, cents
  double price = 0;                         // selling price, cents
  std::optional<std::int64_t> expiredDate;  // length of the validity period
  std::optional<PeriodTimeType> periodTimeType;
  std::optional<QString> description;
  // The gift-card cart's line: not part of the JSON form.
  std::optional<QString> uuid;
  int quantity = 1;

  bool operator==(const GiftCard&) const = default;

  static GiftCard fromJson(const Json& json);
  Json toJson() const;

  // None keeps the current value.
  GiftCard copyWith(std::optional<int> quantity, std::optional<QString> uuid) const;
  // The product alone (quantity 1, no line id): two lines hold the same product exactly when
  // these copies are equal.
  GiftCard copyWithoutQuantity() const;

  // The expiry of a card of this product sold now, in local time: now plus the period in
  // calendar months, a day past the target month's end becoming its last day. None without
  // a positive period or a unit, or when the date would leave the representable range.
  std::optional<DateTime> expired(const Clock& clock = Clock::instance()) const;
};

// One card's share of a payment.
struct GiftCardGroup {
  std::optional<double> balance;  // paid from the card, cents
  std::optional<QString> giftCardCodeId;

  bool operator==(const GiftCardGroup&) const = default;

  static GiftCardGroup fromJson(JsonView json);
  Json toJson() const;
};

// A sold card.
struct GiftCardCode {
  std::optional<QString> id;
  std::optional<DateTime> createdAt;
  std::optional<QString> moduleType;
  std::optional<QString> tenantId;
  std::optional<QString> orderId;
  std::optional<QString> giftCardId;
  double balance = 0;
  double remainingBalance = 0;
  bool isDisable = false;
  std::optional<DateTime> expiredTime;
  std::optional<QString> customerId;
  std::optional<QString> customerName;
  std::optional<QString> guestEmail;
  std::optional<QString> redeemBy;
  std::optional<GiftCard> giftCard;
  // The part of remainingBalance applied to the payment being prepared; not in the JSON form.
  double usedAmount = 0;

  bool operator==(const GiftCardCode&) const = default;

  static GiftCardCode fromJson(const Json& json);
  Json toJson() const;

  GiftCardCode copyWith(double usedAmount) const;
  // The card's share of the payment; none unless usedAmount is positive.
  std::optional<GiftCardGroup> paymentGroup() const;
};

// Calendar months added to a date-time, keeping the time of day and the day of the month
// except past the target month's end (31 January + 1 = last day of February). Throws
// std::out_of_range beyond the representable range.
DateTime addCalendarMonths(const DateTime& value, std::int64_t months);

}  // namespace zelmora
