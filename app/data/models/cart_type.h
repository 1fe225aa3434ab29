#pragma once

// CartType and the other small sale and display enums: ChannelEnum, CountryEnum,
// OrderDiscountTypeEnum, AppOrientation, WithdrawalType, Sort.

#include <QtCore/QString>

#include <string_view>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// The order type of a cart or order. Declaration order is the stored byte.
enum class CartType { dineIn, toGo };

template <>
struct EnumWire<CartType> {
  using enum CartType;
  static constexpr WireEntry<CartType> table[] = {{dineIn, "dine_in"}, {toGo, "to_go"}};
};

// Sales channel of a catalogue priority or change.
enum class ChannelEnum { pos, web };

template <>
struct EnumWire<ChannelEnum> {
  using enum ChannelEnum;
  static constexpr WireEntry<ChannelEnum> table[] = {{pos, "pos"}, {web, "web"}};
};

// Country code carried with a printed order.
enum class CountryEnum { VN, US };

template <>
struct EnumWire<CountryEnum> {
  using enum CountryEnum;
  static constexpr WireEntry<CountryEnum> table[] = {{VN, "VN"}, {US, "US"}};
};

// The active tab of the discount picker; screen only, no wire form.
enum class OrderDiscountTypeEnum { discount, coupon };

// Screen orientation chosen on the device; stored by value name.
enum class AppOrientation {
  automatic,
  portrait,
  landscape
};  // named "auto", "portrait", "landscape"

// Kind of a cash withdrawal from the till ("type" of a withdrawal body).
enum class WithdrawalType { managerWithdrawal, purchasePayout };

template <>
struct EnumWire<WithdrawalType> {
  using enum WithdrawalType;
  static constexpr WireEntry<WithdrawalType> table[] = {{managerWithdrawal, "manager_withdrawal"},
                                                        {purchasePayout, "purchase_payout"}};
};

// Sort direction of the catalogue, gift-card and customer lists; lists start ascending.
enum class Sort { asc, desc };

// Label keys and labels in the current language.
std::string_view textKey(CartType type);
QString toName(CartType type);
std::string_view textKey(OrderDiscountTypeEnum type);
QString toName(OrderDiscountTypeEnum type);

// "auto", "portrait", "landscape".
std::string_view valueName(AppOrientation orientation);
// The value whose name is exactly `text`; anything else, the empty text included, is auto.
AppOrientation appOrientationFromName(std::string_view text);

// The other direction, for the sort button.
Sort toggled(Sort sort);
// "assets/icons/ic_sort_asc.svg" or "assets/icons/ic_sort_desc.svg".
QString iconPath(Sort sort);

// Log form: "CartType.dineIn".
QString logText(CartType type);
QString logText(ChannelEnum channel);
QString logText(CountryEnum country);
QString logText(OrderDiscountTypeEnum type);
QString logText(AppOrientation orientation);
QString logText(WithdrawalType type);
QString logText(Sort sort);

}  // namespace zelmora
