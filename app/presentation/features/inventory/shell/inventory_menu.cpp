/*
 * Turns the enum values of the inventory menu into what the section shows and opens. Two constant
 * tables hold the facts, one row per enum value, and the lookups index them by the value's number.
 * The grouping is kept apart from the tables, in lists built at first use, so an entry needs both
 * a row and a place in a group to be listed. Titles are stored as translation keys and resolved at
 * each call.
 */
#include "app/presentation/features/inventory/shell/inventory_menu.h"

#include <array>

#include "app/i18n/locale_settings.h"
#include "app/i18n/translations.h"

namespace zelmora {
namespace {

struct MenuEntryFacts {
  const char* name;
  const char* titleKey;
  const char* route;  // nullptr: none
  const char* icon;
};

// Rows stand in the order of InventoryMenu, because factsOf takes the enum's number as the index:
// audit is value 4 and finds the fifth row. A new entry must go to the same position in both
// places and raise the 12, or the entries after it show their neighbour's title, route and icon.
constexpr std::array<MenuEntryFacts, 12> kMenuEntries = {{
    {"dashboard", "inventory.invMenuDashboard", "/dashboard", "assets/icons/ic_report.svg"},
    {"ingredientStock", "inventory.invMenuInventoryStock", "/ingredientStock",
     "assets/icons/ic_inventory_stock.svg"},
    {"warningStock", "inventory.invMenuWarningMaterials", "/warningStock",
     "assets/icons/ic_inventory_warning_material.svg"},
    {"requestInbound", "inventory.invMenuRequestInbound", "/inbound",
     "assets/icons/ic_inventory_inbound.svg"},
    {"audit", "inventory.invMenuInventoryAudit", "/audit", "assets/icons/ic_inventory_audit.svg"},
    {"lostGoods", "inventory.invMenuLostGoods", "/lostGoods",
     "assets/icons/ic_inventory_lost_goods.svg"},
    {"inOutTransactions", "inventory.invMenuInOutTransactions", "/inOut",
     "assets/icons/ic_inventory_in_out.svg"},
    {"file", "inventory.invMenuFile", nullptr, "assets/icons/ic_inventory_file.svg"},
    {"vendors", "inventory.invMenuVendors", "/vendors", "assets/icons/ic_inventory_vendor.svg"},
    {"warehouses", "inventory.invMenuWarehouses", "/warehouses",
     "assets/icons/ic_inventory_warehouse.svg"},
    {"units", "inventory.invMenuUnits", "/units", "assets/icons/ic_inventory_unit.svg"},
    {"materials", "inventory.invMenuMaterials", "/materials",
     "assets/icons/ic_inventory_material.svg"},
}};

const MenuEntryFacts& factsOf(InventoryMenu entry) {
  return kMenuEntries[static_cast<std::size_t>(entry)];
}

struct MenuGroupFacts {
  const char* name;
  const char* titleKey;
};

// Same rule as above, by InventoryMenuType: management is 1 and reads the second row.
constexpr std::array<MenuGroupFacts, 3> kMenuGroups = {{
    {"report", "inventory.invMenuReports"},
    {"management", "inventory.invMenuManagement"},
    {"generalSetting", "inventory.invMenuGeneralSettings"},
}};

}  // namespace

std::optional<QString> inventoryMenuRoute(InventoryMenu entry) {
  const char* route = factsOf(entry).route;
  // The null must be caught here: as a QString it would become an empty name that looks like a
  // route.
  if (!route) return std::nullopt;
  return QString::fromLatin1(route);
}

QString inventoryMenuIcon(InventoryMenu entry) {
  return QString::fromLatin1(factsOf(entry).icon);
}

QString localizedTitle(InventoryMenu entry, const Translations& table) {
  return table[QString::fromLatin1(factsOf(entry).titleKey)].text();
}

QString title(InventoryMenu entry) {
  // The table is asked for anew at each call, so a title already put on a widget doesn't change
  // with the locale; the caller has to ask again.
  return localizedTitle(entry, t());
}

QString toString(InventoryMenu entry) {
  return QStringLiteral("InventoryMenu.") + QLatin1String(factsOf(entry).name);
}

const std::vector<InventoryMenuType>& inventoryMenuTypes() {
  static const std::vector<InventoryMenuType> groups = {
      InventoryMenuType::report, InventoryMenuType::management, InventoryMenuType::generalSetting};
  return groups;
}

const std::vector<InventoryMenu>& inventoryMenuEntries(InventoryMenuType group) {
  using enum InventoryMenu;
  // Built once and handed out by reference, so callers may keep the reference but not change the
  // order.
  static const std::vector<InventoryMenu> reports = {dashboard, ingredientStock, warningStock};
  static const std::vector<InventoryMenu> management = {requestInbound, audit, lostGoods,
                                                        inOutTransactions};
  static const std::vector<InventoryMenu> settings = {vendors, warehouses, units, materials};
  switch (group) {
    case InventoryMenuType::report:
      return reports;
    case InventoryMenuType::management:
      return management;
    // Leaves the switch for the return below, which also gives a value outside the enum a list
    // instead of running off the end.
    case InventoryMenuType::generalSetting:
      break;
  }
  return settings;
}

QString localizedTitle(InventoryMenuType group, const Translations& table) {
  return table[QString::fromLatin1(kMenuGroups[static_cast<std::size_t>(group)].titleKey)].text();
}

QString title(InventoryMenuType group) {
  return localizedTitle(group, t());
}

QString toString(InventoryMenuType group) {
  return QStringLiteral("InventoryMenuType.") +
         QLatin1String(kMenuGroups[static_cast<std::size_t>(group)].name);
}

}  // namespace zelmora
