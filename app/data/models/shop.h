#pragma once

// The shop the device works for, with its order settings and display switches.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/order_type_config.h"
#include "app/data/models/user_role.h"

namespace zelmora {

struct LayoutSetting {
  bool expandAddOnModifier = true;

  bool operator==(const LayoutSetting&) const = default;

  static LayoutSetting fromJson(const Json& json);
  Json toJson() const;
};

struct ShopSetting {
  bool isCountGuest = false;
  bool hasTicketNumber = false;
  OrderTypeConfig orderType;
  bool payNow = false;
  bool isAlcoholDistribution = false;
  std::vector<std::optional<QString>> ipWhitelist;
  bool isCheckIpWhitelist = false;
  LayoutSetting layout;
  bool getOrderByEmployee = false;  // staff act only on orders they created
  bool isSeatingNumber = false;
  bool isAutoGenerateTicketNumber = false;
  std::optional<double> accountSwitchTimeout;  // seconds

  bool operator==(const ShopSetting&) const = default;

  static ShopSetting fromJson(const Json& json);
  Json toJson() const;

  // A copy with the allow-list and its switch replaced together; every other field is kept.
  ShopSetting copyWithIpWhitelist(std::vector<std::optional<QString>> ipWhitelist,
                                  bool isCheckIpWhitelist) const;

  // The idle time-out before the account-switch prompt, only when it is above 0.
  std::optional<double> effectiveAccountSwitchTimeout() const;
};

struct ShopVisibilitySetting {
  bool showLooseItems = false;
  bool enableHandedView = false;
  bool enableSortView = true;
  bool allowViewResizing = true;
  bool showImages = false;  // false: product tiles are coloured tiles

  bool operator==(const ShopVisibilitySetting&) const = default;

  static ShopVisibilitySetting fromJson(const Json& json);
  Json toJson() const;
};

struct Shop {
  std::optional<QString> shopId;
  std::optional<QString> shopName;
  std::optional<QString> address;
  std::optional<QString> phone;
  std::optional<QString> taxCode;
  std::optional<QString> staticQrLink;
  double tax = 0;  // percent
  bool isPriceIncludedTax = false;
  UserRole role = UserRole::unknown;  // the signed-in user's role here
  ShopSetting setting;
  std::optional<QString> timeZone;  // IANA name
  ShopVisibilitySetting visibilitySetting;
  std::optional<QString> passwordWifi;

  bool operator==(const Shop&) const = default;

  static Shop fromJson(const Json& json);
  Json toJson() const;

  // A copy with the setting replaced; every other field is kept.
  Shop copyWithSetting(ShopSetting setting) const;
};

}  // namespace zelmora
