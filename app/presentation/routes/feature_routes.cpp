/*
 * Gathers the route registrations of the separate features into one call that fills a route table.
 * registerFeatureRoutes takes the table by reference and hands the same object to one function
 * after another, keeping nothing itself. A new feature therefore needs its header included here as
 * well as its call below.
 */
#include "app/presentation/routes/routes.h"

#include "app/presentation/features/catalogue/cart/cart_routes.h"
#include "app/presentation/features/catalogue/product/product_detail_routes.h"
#include "app/presentation/features/crm/screens/crm_detail_list_screen.h"
#include "app/presentation/features/crm/screens/report_screen.h"
#include "app/presentation/features/home/home_routes.h"
#include "app/presentation/features/inventory/shell/inventory_pages.h"
#include "app/presentation/features/invoice/screens/invoice_screen.h"
#include "app/presentation/features/kds/screens/kds_home_screen.h"
#include "app/presentation/features/onboarding/onboarding_routes.h"
#include "app/presentation/features/payment/payment_routes.h"
#include "app/presentation/features/payout/screens/payout_screen.h"
#include "app/presentation/features/pos_order/pos_order_detail_routes.h"
#include "app/presentation/features/pos_order/screens/pos_order_screen.h"
#include "app/presentation/features/serving_order/screens/serving_order_screen.h"
#include "app/presentation/features/settings/setting_routes.h"
#include "app/presentation/features/shift/screens/shift_management_screen.h"
#include "app/presentation/features/shift/screens/shift_screen.h"
#include "app/presentation/features/split_order/screens/split_order_screen.h"
#include "app/presentation/features/table/screens/table_screen.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"

namespace zelmora {

// Each feature adds one line here for its screens; routes without one show the "not available
// yet" page.
void registerFeatureRoutes(RouteTable& table) {
  // The calls run in the order written and give no result to check. An exception from one would
  // leave the later ones unregistered.
  registerCartRoutes(table);
  registerCrmRoutes(table);
  registerHomeRoutes(table);
  registerInventoryRoutes(table);
  registerInvoiceRoutes(table);
  registerKdsRoutes(table);
  registerOnboardingRoutes(table);
  registerPaymentRoutes(table);
  registerPayoutRoutes(table);
  // Some related screens register separately: order detail and orders, shift management and
  // shifts, tables and table orders. Removing one of these calls does not remove its partner's, so
  // a change to such a pair has to look at both.
  registerPosOrderDetailRoutes(table);
  registerPosOrderRoutes(table);
  registerProductDetailRoutes(table);
  registerReportRoute(table);
  registerServingOrderRoutes(table);
  registerSettingRoutes(table);
  registerShiftManagementRoutes(table);
  registerShiftRoutes(table);
  registerSplitOrderRoutes(table);
  registerTableRoutes(table);
  registerTableOrderRoutes(table);
}

}  // namespace zelmora
