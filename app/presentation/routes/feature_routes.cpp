#include "app/presentation/routes/routes.h"

namespace zelmora {

// Each feature adds one line here for its screens; routes without one show the "not available
// yet" page.
void registerFeatureRoutes(RouteTable& table) {
  (void)table;
}

}  // namespace zelmora
