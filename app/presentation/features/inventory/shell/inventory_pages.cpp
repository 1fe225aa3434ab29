/*
 * Fills the section's route table with its pages and hangs the section itself on the application's
 * table. Each page's own module supplies a register function, which is handed the same
 * InventoryRoutes. The filled table is then shared with the builder of the section's root screen,
 * which passes it on to every opening.
 */
#include "app/presentation/features/inventory/shell/inventory_pages.h"

#include <memory>

#include "app/presentation/features/inventory/audit/screens/inventory_audit_detail_screen.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_modify_screen.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_screen.h"
#include "app/presentation/features/inventory/dashboard/screens/inventory_dashboard_screen.h"
#include "app/presentation/features/inventory/in_out/screens/in_out_screen.h"
#include "app/presentation/features/inventory/inbound/screens/inventory_inbound_screen.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_detail_screen.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_modify_screen.h"
#include "app/presentation/features/inventory/ingredient/screens/ingredient_stock_screen.h"
#include "app/presentation/features/inventory/ingredient/screens/inventory_ingredient_screen.h"
#include "app/presentation/features/inventory/lost_goods/screens/inventory_lost_goods_screen.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/features/inventory/unit/screens/inventory_unit_screen.h"
#include "app/presentation/features/inventory/vendor/screens/inventory_vendor_screen.h"
#include "app/presentation/features/inventory/warehouse/screens/inventory_warehouse_screen.h"
#include "app/presentation/features/inventory/warning_stock/screens/warning_stock_screen.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"

namespace zelmora {

void registerInventoryPages(InventoryRoutes& routes) {
  registerInventoryDashboardPage(routes);
  registerAuditListPage(routes);
  registerAuditDetailPage(routes);
  registerAuditModifyPage(routes);
  registerInboundPages(routes);
  registerInboundDetailPage(routes);
  registerInboundModifyPage(routes);
  registerLostGoodsPage(routes);
  registerInOutPage(routes);
  registerIngredientStockPage(routes);
  registerWarningStockPage(routes);
  registerInventoryUnitPage(routes);
  registerInventoryVendorPage(routes);
  registerInventoryWarehousePage(routes);
  registerInventoryIngredientPage(routes);
}

void registerInventoryRoutes(RouteTable& table) {
  // Kept by the entry that opens the section; the application's table lives for the process.
  auto routes = std::make_shared<InventoryRoutes>();
  registerInventoryPages(*routes);
  // The lambda holds the shared pointer, while the root screen gets only a raw one. The table
  // therefore lives as long as this entry does, and replacing the entry while a section is open
  // could leave that section's routes pointing at a table that is gone.
  table.setPage(RouteName::inventory, [routes](const RouteSettings&) -> QWidget* {
    return new InventoryRootScreen({.routes = routes.get()});
  });
}

}  // namespace zelmora
