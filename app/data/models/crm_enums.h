#pragma once

// The enumerations of the customer relationship view. Each renders for the log as its name, a
// dot and the value ("CrmTier.gold"). Only the tier travels; the orders of CrmDetailSection (the
// detail's section loads) and of CrmDetailListKind (favourites first) are part of the contract.

#include <QtCore/QString>

#include "app/common/json/json_fwd.h"

namespace zelmora {

enum class CrmTier { silver, gold, platinum, vip };

template <>
struct EnumWire<CrmTier> {
  using enum CrmTier;
  static constexpr WireEntry<CrmTier> table[] = {
      {silver, "silver"}, {gold, "gold"}, {platinum, "platinum"}, {vip, "vip"}};
};

// "Silver", "Gold", "Platinum", "VIP".
QString crmTierLabel(CrmTier tier);

enum class CrmCustomerFilter { all };
enum class CrmCustomerSort { recent, spend, points, name };
enum class CrmListStatus { initial, loading, success, failure };
enum class CrmLoadStatus { initial, loading, success, failure };
enum class CrmDetailSection { loyalty, stats, favorites, orders, notes };
enum class CrmDetailListKind { favorites, orders };
enum class CrmDetailListStatus { initial, loading, loaded, failure };
enum class CrmFormStatus { idle };

// Every value of CrmDetailSection, in its order.
inline constexpr CrmDetailSection kCrmDetailSections[] = {
    CrmDetailSection::loyalty, CrmDetailSection::stats, CrmDetailSection::favorites,
    CrmDetailSection::orders, CrmDetailSection::notes};

QString logText(CrmTier value);
QString logText(CrmCustomerFilter value);
QString logText(CrmCustomerSort value);
QString logText(CrmListStatus value);
QString logText(CrmLoadStatus value);
QString logText(CrmDetailSection value);
QString logText(CrmDetailListKind value);
QString logText(CrmDetailListStatus value);
QString logText(CrmFormStatus value);

}  // namespace zelmora
