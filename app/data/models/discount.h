#pragma once

// Price reductions: the shop's discounts, coupons presented by customers and the discounts
// attached to catalogue items, with their validity and display rules.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/utils/clock.h"
#include "app/data/models/opening_hour.h"

namespace zelmora {

enum class DiscountAction { fixed_amount, fixed_percent, fixed_price };

template <>
struct EnumWire<DiscountAction> {
  using enum DiscountAction;
  static constexpr WireEntry<DiscountAction> table[] = {{fixed_amount, "fixed_amount"},
                                                        {fixed_percent, "fixed_percent"},
                                                        {fixed_price, "fixed_price"}};
};

// Codes of the local store: 0, 2, 3 (1 is never written; any code but 2 and 3 reads as
// fixed_amount).
int storeCode(DiscountAction action);
DiscountAction discountActionFromStoreCode(int code);
// "DiscountAction.fixed_percent".
QString logText(DiscountAction action);

enum class DiscountType { cart, product, category, kiosk, coupon };

template <>
struct EnumWire<DiscountType> {
  using enum DiscountType;
  static constexpr WireEntry<DiscountType> table[] = {{cart, "cart"},
                                                      {product, "product"},
                                                      {category, "category"},
                                                      {kiosk, "kiosk"},
                                                      {coupon, "coupon"}};
};

// "DiscountType.kiosk".
QString logText(DiscountType type);

struct DiscountActionSetting {
  std::optional<double> discountValue;         // percent for fixed_percent, else cents
  std::optional<double> maximumDiscount;       // cents; carried only
  std::optional<double> minimumSpendRequired;  // cents of sub-total

  bool operator==(const DiscountActionSetting&) const = default;

  static DiscountActionSetting fromJson(JsonView json);
  Json toJson() const;
};

struct ApplyDiscountCondition {
  std::vector<QString> appliedProductIds;
  std::vector<QString> appliedCategoryIds;

  bool operator==(const ApplyDiscountCondition&) const = default;

  static ApplyDiscountCondition fromJson(JsonView json);
  Json toJson() const;
};

struct Discount {
  std::optional<QString> id;
  std::optional<std::int64_t> priority;
  std::optional<QString> name;
  std::optional<QString> reason;
  std::optional<QString> description;
  std::optional<DiscountType> discountType;
  std::optional<ApplyDiscountCondition> applyDiscountCondition;
  std::optional<DiscountAction> discountAction;
  std::optional<DiscountActionSetting> discountActionSetting;
  std::optional<DateTime> startAt;
  std::optional<DateTime> endAt;
  std::optional<bool> isCustomerDiscount;

  bool operator==(const Discount&) const = default;

  static Discount fromJson(const Json& json);
  Json toJson() const;

  // Started strictly before now and ending strictly after it (a missing bound holds), and a
  // value that cannot make a price negative: not below 0, and at most 100 for a percentage.
  bool validDate(const Clock& clock = Clock::instance()) const;
  // "10.0%" for a percentage, else the money text of the value.
  QString stringValue() const;
};

struct Coupon {
  std::optional<QString> id;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
  std::optional<DateTime> deletedAt;
  std::optional<QString> discountId;
  std::optional<QString> couponCode;
  std::int64_t timesQuantity = 0;
  std::int64_t timesUsed = 0;
  std::optional<QString> name;
  std::optional<DateTime> endAt;
  std::optional<DateTime> startAt;
  std::optional<DiscountAction> discountAction;
  double discountValue = 0;  // percent for fixed_percent, cents for fixed_amount
  std::optional<DiscountActionSetting> discountActionSetting;
  std::optional<bool> isCustomerCoupon;
  std::optional<QString> customerPhone;

  bool operator==(const Coupon&) const = default;

  // Without a top-level phone the phone comes from "metadata" ("customerPhone", else
  // "identity"."value"); without "isCustomerCoupon" the coupon is a customer's when that
  // metadata phone is not empty.
  static Coupon fromJson(JsonView json);
  Json toJson() const;

  // None keeps the current value.
  Coupon copyWith(std::optional<QString> customerPhone, std::optional<bool> isCustomerCoupon) const;

  // As Discount::validDate, with the coupon's own value.
  bool validDate(const Clock& clock = Clock::instance()) const;
  bool isCustomer() const;
  // "10.0%", the money text for fixed_amount, else the plain number.
  QString stringValue() const;
};

// A discount attached to a catalogue item or one of its sizes.
struct DiscountModel {
  std::optional<QString> id;
  double price = 0;  // the item price the discount yields, cents
  // The weekly windows in which it holds (empty: always).
  std::vector<OpeningHour> jsonOpeningHours;
  std::optional<std::int64_t> priority;  // smaller wins
  std::optional<DiscountAction> discountAction;
  std::optional<QString> reason;

  bool operator==(const DiscountModel&) const = default;

  static DiscountModel fromJson(JsonView json);
  Json toJson() const;
};

}  // namespace zelmora
