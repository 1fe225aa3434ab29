/*
 * Decides which widget a route name of the section gets and wraps it in a Route for the navigator.
 * A request passes through InventorySection to generateRoute, whose route calls buildPage when its
 * page is wanted. There the name and its argument are checked before the registered builder runs,
 * and each refusal ends in an error page rather than null.
 */
#include "app/presentation/features/inventory/shell/inventory_routes.h"

#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/inventory/shell/inventory_menu.h"
#include "app/presentation/features/inventory/shell/screens/inventory_home_screen.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/routes/routes.h"

namespace zelmora {
namespace {

// The argument a name demands, if any: only an object of exactly that type will do.
bool argumentFits(const RouteSettings& settings) {
  namespace n = InventoryRouteName;
  const QString& name = settings.name;
  if (name == n::auditDetail) return routeArgument<InventoryAuditDetailArgs>(settings);
  if (name == n::auditModify) return routeArgument<InventoryAuditModifyArgs>(settings);
  if (name == n::inboundDetail) return routeArgument<RequestInboundDetailArgs>(settings);
  if (name == n::inboundModify) return routeArgument<RequestInboundModifyArgs>(settings);
  // The other names demand nothing, so an argument sent along is passed on to the builder
  // unchecked.
  return true;
}

// A page not built yet: the section's header (so the menu can still be opened) over the page
// that names the route.
QWidget* standInPage(const QString& name) {
  // A page without a menu entry keeps its route as the title: "/units" gets the title of the units
  // entry, "/audit/detail" stays as it is.
  QString title = name;
  for (const InventoryMenuType group : inventoryMenuTypes())
    for (const InventoryMenu entry : inventoryMenuEntries(group))
      if (inventoryMenuRoute(entry) == name) title = zelmora::title(entry);
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("inventoryStandIn"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new InventoryContentAppBar(title));
  column->addWidget(new NotAvailableScreen(name), 1);
  return page;
}

}  // namespace

const QStringList& InventoryRoutes::names() {
  namespace n = InventoryRouteName;
  static const QStringList all = {
      n::home,        n::dashboard, n::audit,           n::auditDetail,
      n::auditModify, n::inbound,   n::inboundDetail,   n::inboundModify,
      n::lostGoods,   n::inOut,     n::ingredientStock, n::warningStock,
      n::units,       n::vendors,   n::warehouses,      n::materials};
  return all;
}

bool InventoryRoutes::setPage(const QString& name, InventoryPageBuilder builder) {
  // Home is refused although it is in names(): buildPage answers it before it looks at pages_, so
  // a builder set for it would never run.
  if (!names().contains(name) || name == InventoryRouteName::home) return false;
  pages_[name] = std::move(builder);
  return true;
}

QWidget* InventoryRoutes::buildPage(const RouteSettings& settings, Navigator* navigator) const {
  // "/" is the phone layout's menu page; the desktop layout has none.
  if (settings.name == InventoryRouteName::home)
    return AppHandler::instance().isSmallDevice()
               ? static_cast<QWidget*>(new InventoryHomeScreen(InventorySection{navigator, this}))
               : new ErrorScreen;
  // Checked before the lookup, so builders can rely on an argument of the right type, and a wrong
  // one gives the error page even where no builder is set.
  if (!names().contains(settings.name) || !argumentFits(settings)) return new ErrorScreen;
  const auto page = pages_.find(settings.name);
  if (page == pages_.end()) return standInPage(settings.name);
  QWidget* built = page->second(InventorySection{navigator, this}, settings);
  return built ? built : new ErrorScreen;
}

std::unique_ptr<Route> InventoryRoutes::generateRoute(const RouteSettings& settings,
                                                      Navigator* navigator) const {
  // The page isn't built yet. The lambda copies the settings but holds the table and the navigator
  // by pointer, so both must outlive the route.
  return std::make_unique<Route>(
      settings, [this, settings, navigator] { return buildPage(settings, navigator); });
}

void InventorySection::open(RouteSettings settings) const {
  // The route is made with the navigator it is opened on, so the new page's own moves stay in the
  // same section.
  if (navigator && routes) navigator->open(routes->generateRoute(settings, navigator));
}

void InventorySection::resetTo(RouteSettings settings) const {
  if (navigator && routes) navigator->resetTo(routes->generateRoute(settings, navigator));
}

}  // namespace zelmora
