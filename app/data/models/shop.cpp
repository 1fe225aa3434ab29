/*
 * Reads and writes the shop as JSON, together with its nested order settings, layout and display
 * switches. Shop::fromJson asks the reader for a ShopSetting and a ShopVisibilitySetting, and
 * ShopSetting in turn for its layout, with a default-built object as the fallback for each.
 * Changes are made on copies: a new allow-list goes through ShopSetting::copyWithIpWhitelist, and
 * its result through Shop::copyWithSetting, which leaves the original shop as it was.
 */
#include "app/data/models/shop.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

LayoutSetting LayoutSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  LayoutSetting l;
  // This fallback repeats the member's initialiser in the header. Keep the two equal, or a
  // default-built layout and one read without the key would differ.
  l.expandAddOnModifier = r.get<bool>("expandAddOnModifier", true);
  return l;
}

Json LayoutSetting::toJson() const {
  return JsonWriter().put("expandAddOnModifier", expandAddOnModifier).take();
}

ShopSetting ShopSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  ShopSetting s;
  s.isCountGuest = r.get<bool>("isCountGuest", false);
  s.hasTicketNumber = r.get<bool>("hasTicketNumber", false);
  s.orderType = r.get<OrderTypeConfig>("orderType", {});
  s.payNow = r.get<bool>("payNow", false);
  s.isAlcoholDistribution = r.get<bool>("isAlcoholDistribution", false);
  // The element type is itself optional, so an entry can be none and has to be tested before its
  // text is used. The switch that follows is independent: a filled list can sit beside a switch
  // that is off.
  s.ipWhitelist = r.list<std::optional<QString>>("ipWhitelist");
  s.isCheckIpWhitelist = r.get<bool>("isCheckIpWhitelist", false);
  s.layout = r.get<LayoutSetting>("layout", {});
  s.getOrderByEmployee = r.get<bool>("getOrderByEmployee", false);
  s.isSeatingNumber = r.get<bool>("isSeatingNumber", false);
  s.isAutoGenerateTicketNumber = r.get<bool>("isAutoGenerateTicketNumber", false);
  // Kept exactly as read, even when 0 or negative, so that toJson writes the same value back. Code
  // that wants a usable time-out goes through effectiveAccountSwitchTimeout.
  s.accountSwitchTimeout = r.opt<double>("accountSwitchTimeout");
  return s;
}

Json ShopSetting::toJson() const {
  return JsonWriter()
      .put("isCountGuest", isCountGuest)
      .put("hasTicketNumber", hasTicketNumber)
      .put("orderType", orderType)
      .put("payNow", payNow)
      .put("isAlcoholDistribution", isAlcoholDistribution)
      .put("ipWhitelist", ipWhitelist)
      .put("isCheckIpWhitelist", isCheckIpWhitelist)
      .put("layout", layout)
      .put("getOrderByEmployee", getOrderByEmployee)
      .put("isSeatingNumber", isSeatingNumber)
      .put("isAutoGenerateTicketNumber", isAutoGenerateTicketNumber)
      .put("accountSwitchTimeout", accountSwitchTimeout)
      .take();
}

ShopSetting ShopSetting::copyWithIpWhitelist(std::vector<std::optional<QString>> ipWhitelist,
                                             bool isCheckIpWhitelist) const {
  ShopSetting copy = *this;
  // The parameters hide the members of the same name, so the plain names mean the new values and
  // the members are reached through copy. The list is taken by value and moved, which spares a
  // second copy.
  copy.ipWhitelist = std::move(ipWhitelist);
  copy.isCheckIpWhitelist = isCheckIpWhitelist;
  return copy;
}

// A stored 30 comes back as 30, while 0, a negative number and an unset value all give none.
// Callers therefore have one test to make and never receive a time-out that would expire at once.
std::optional<double> ShopSetting::effectiveAccountSwitchTimeout() const {
  if (accountSwitchTimeout && *accountSwitchTimeout > 0) return accountSwitchTimeout;
  return std::nullopt;
}

ShopVisibilitySetting ShopVisibilitySetting::fromJson(const Json& json) {
  const JsonReader r(json);
  ShopVisibilitySetting v;
  v.showLooseItems = r.get<bool>("showLooseItems", false);
  v.enableHandedView = r.get<bool>("enableHandedView", false);
  // Sorting and resizing fall back to true, the other switches to false, in line with the header's
  // initialisers.
  v.enableSortView = r.get<bool>("enableSortView", true);
  v.allowViewResizing = r.get<bool>("allowViewResizing", true);
  v.showImages = r.get<bool>("showImages", false);
  return v;
}

Json ShopVisibilitySetting::toJson() const {
  return JsonWriter()
      .put("showLooseItems", showLooseItems)
      .put("enableHandedView", enableHandedView)
      .put("enableSortView", enableSortView)
      .put("allowViewResizing", allowViewResizing)
      .put("showImages", showImages)
      .take();
}

Shop Shop::fromJson(const Json& json) {
  const JsonReader r(json);
  Shop s;
  s.shopId = r.opt<QString>("shopId");
  s.shopName = r.opt<QString>("shopName");
  s.address = r.opt<QString>("address");
  s.phone = r.opt<QString>("phone");
  s.taxCode = r.opt<QString>("taxCode");
  s.staticQrLink = r.opt<QString>("staticQrLink");
  s.tax = r.get<double>("tax", 0.0);
  s.isPriceIncludedTax = r.get<bool>("isPriceIncludedTax", false);
  // Without a role in the data the shop gets UserRole::unknown, so code that decides by role must
  // handle that value too.
  s.role = r.get<UserRole>("role", UserRole::unknown);
  s.setting = r.get<ShopSetting>("setting", {});
  s.timeZone = r.opt<QString>("timeZone");
  s.visibilitySetting = r.get<ShopVisibilitySetting>("visibilitySetting", {});
  s.passwordWifi = r.opt<QString>("passwordWifi");
  return s;
}

Json Shop::toJson() const {
  return JsonWriter()
      .put("shopId", shopId)
      .put("shopName", shopName)
      .put("address", address)
      .put("phone", phone)
      .put("taxCode", taxCode)
      .put("staticQrLink", staticQrLink)
      .put("tax", tax)
      .put("isPriceIncludedTax", isPriceIncludedTax)
      .put("role", role)
      .put("setting", setting)
      .put("visibilitySetting", visibilitySetting)
      .put("timeZone", timeZone)
      .put("passwordWifi", passwordWifi)
      .take();
}

Shop Shop::copyWithSetting(ShopSetting setting) const {
  Shop copy = *this;
  copy.setting = std::move(setting);
  return copy;
}

}  // namespace zelmora
