/*
 * Gives the small sale and display enums their label keys, labels, icon paths and log texts, and
 * reads an orientation back from its name. Labels take two steps, from value to key and from key
 * to text through modelText. The log texts share one helper that joins type and value name.
 */
#include "app/data/models/cart_type.h"

#include "app/common/json/json_codec.h"
#include "app/data/models/model_texts.h"

namespace zelmora {
namespace {

// The view need not end in a null character, so its size is passed along.
QString joined(const char* type, std::string_view value) {
  return QString::fromLatin1(type) + u'.' +
         QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace

std::string_view textKey(CartType type) {
  return type == CartType::dineIn ? "common.dineIn" : "common.toGo";
}
QString toName(CartType type) {
  return modelText(textKey(type));
}

std::string_view textKey(OrderDiscountTypeEnum type) {
  return type == OrderDiscountTypeEnum::discount ? "common.discount" : "common.coupon";
}
QString toName(OrderDiscountTypeEnum type) {
  return modelText(textKey(type));
}

std::string_view valueName(AppOrientation orientation) {
  switch (orientation) {
    case AppOrientation::automatic:
      return "auto";
    case AppOrientation::portrait:
      return "portrait";
    case AppOrientation::landscape:
      return "landscape";
  }
  return "auto";
}

// Compares against valueName, so writing and reading share one spelling, and case matters:
// "Portrait" gives automatic. A new orientation must join this list too, or its stored name reads
// back as automatic.
AppOrientation appOrientationFromName(std::string_view text) {
  for (AppOrientation o :
       {AppOrientation::automatic, AppOrientation::portrait, AppOrientation::landscape})
    if (valueName(o) == text) return o;
  return AppOrientation::automatic;
}

Sort toggled(Sort sort) {
  return sort == Sort::asc ? Sort::desc : Sort::asc;
}

QString iconPath(Sort sort) {
  return sort == Sort::asc ? QStringLiteral("assets/icons/ic_sort_asc.svg")
                           : QStringLiteral("assets/icons/ic_sort_desc.svg");
}

// The name is spelled out because the wire text differs: "dine_in" there, "dineIn" in the log.
QString logText(CartType type) {
  return joined("CartType", type == CartType::dineIn ? "dineIn" : "toGo");
}
QString logText(ChannelEnum channel) {
  return joined("ChannelEnum", zelmora::toJson(channel));
}
QString logText(CountryEnum country) {
  return joined("CountryEnum", zelmora::toJson(country));
}
QString logText(OrderDiscountTypeEnum type) {
  return joined("OrderDiscountTypeEnum",
                type == OrderDiscountTypeEnum::discount ? "discount" : "coupon");
}
// Uses the stored name, so automatic is logged as "AppOrientation.auto".
QString logText(AppOrientation orientation) {
  return joined("AppOrientation", valueName(orientation));
}
QString logText(WithdrawalType type) {
  return joined("WithdrawalType",
                type == WithdrawalType::managerWithdrawal ? "managerWithdrawal" : "purchasePayout");
}
QString logText(Sort sort) {
  return joined("Sort", sort == Sort::asc ? "asc" : "desc");
}

}  // namespace zelmora
