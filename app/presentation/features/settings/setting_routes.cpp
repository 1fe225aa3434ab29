/*
 * Registers the builder of the settings page, which copies the route's arguments when they have
 * the right type, keeps the defaults when there are none, and returns null for any other type.
 */
#include "app/presentation/features/settings/setting_routes.h"

#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"

namespace zelmora {

void registerSettingRoutes(RouteTable& table, std::function<SettingScreenDeps()> deps) {
  table.setPage(RouteName::setting, [deps = std::move(deps)](const RouteSettings& s) -> QWidget* {
    SettingScreenArgs args;
    if (s.arguments.has_value()) {
      const auto* given = routeArgument<SettingScreenArgs>(s);
      if (!given) return nullptr;
      args = *given;
    }
    return new SettingScreen(deps(), args);
  });
}

}  // namespace zelmora
