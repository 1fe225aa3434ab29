#pragma once

// The inventory section's menu: its entries with their titles, routes and icons, and the three
// groups it shows them in.

#include <QtCore/QString>
#include <optional>
#include <vector>

namespace zelmora {

class Translations;

enum class InventoryMenu {
  dashboard,
  ingredientStock,
  warningStock,
  requestInbound,
  audit,
  lostGoods,
  inOutTransactions,
  file,  // no route and no group: never shown
  vendors,
  warehouses,
  units,
  materials,
};

enum class InventoryMenuType { report, management, generalSetting };

// The route an entry opens; none for the file entry.
std::optional<QString> inventoryMenuRoute(InventoryMenu entry);
QString inventoryMenuIcon(InventoryMenu entry);
QString localizedTitle(InventoryMenu entry, const Translations& table);
// In the locale in force.
QString title(InventoryMenu entry);
// "InventoryMenu.units"
QString toString(InventoryMenu entry);

// The groups in the order shown, and each group's entries in order.
const std::vector<InventoryMenuType>& inventoryMenuTypes();
const std::vector<InventoryMenu>& inventoryMenuEntries(InventoryMenuType group);
QString localizedTitle(InventoryMenuType group, const Translations& table);
QString title(InventoryMenuType group);
QString toString(InventoryMenuType group);

}  // namespace zelmora
