/*
 * Maps the loaded session facts to the route to open, testing them in order of precedence: a
 * missing user or shop outranks a missing shift, which outranks the kitchen-only choice.
 */
#include "app/presentation/routes/first_screen.h"

#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"

namespace zelmora {

RouteSettings chooseFirstScreen(const FirstScreenFacts& facts) {
  if (!facts.user || !facts.shop) return {RouteName::onboarding, {}};
  if (!facts.shift) return {RouteName::startShift, {}};
  if (facts.onlyViewKitchen) {
    return {facts.kdsEnabled ? RouteName::kds : RouteName::servingOrder,
            ServingOrderArgs{.isRootScreen = true}};
  }
  return {RouteName::home, HomeArgs{.isFirstOpen = true}};
}

}  // namespace zelmora
