/*
 * Registers the onboarding and start-shift pages. Each builder fetches its cubits from the service
 * locator when the page is opened, so they must be registered by then, and passes navigation to
 * the screen as callbacks.
 */
#include "app/presentation/features/onboarding/onboarding_routes.h"

#include "app/common/di/service_locator.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/onboarding/screens/onboarding_screen.h"
#include "app/presentation/features/onboarding/screens/start_shift_screen.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"

namespace zelmora {

namespace {

// Home and kitchen replace the start-shift page, so going back does not return to it.
StartShiftNavigation startShiftNavigation() {
  return {
      .toHome = [] { AppNavigate::pushReplacementNamed(RouteName::home, HomeArgs{true}); },
      .toKitchen = [] { AppNavigate::pushReplacementKds(); },
      .pop =
          [] {
            // False tells the screen that nothing was popped, because there is no root navigator
            // or no page to go back to.
            Navigator* navigator = AppNavigate::rootNavigator();
            if (!navigator || !navigator->canPop()) return false;
            AppNavigate::pop();
            return true;
          },
      .popOnboarding = [] { AppNavigate::popOnboarding(); },
  };
}

}  // namespace

void registerOnboardingRoutes(RouteTable& table) {
  table.setPage(RouteName::onboarding, [](const RouteSettings&) -> QWidget* {
    auto& locator = ServiceLocator::instance();
    return new OnboardingScreen(
        locator.get<UserCubit>(), locator.get<SettingCubit>(),
        {.toStartShift = [] { AppNavigate::pushReplacementNamed(RouteName::startShift); }});
  });
  table.setPage(RouteName::startShift, [](const RouteSettings& settings) -> QWidget* {
    auto& locator = ServiceLocator::instance();
    StartShiftParams params;
    // The mere presence of StartShiftArgs asks for a new shift, even with no reason given. Opened
    // without them, as from onboarding above, the page keeps the default parameters.
    if (const auto* args = routeArgument<StartShiftArgs>(settings)) {
      params.forNewShift = true;
      params.reasonMessage = args->reasonMessage;
    }
    return new StartShiftScreen(locator.get<UserCubit>(), locator.get<SettingCubit>(),
                                std::move(params), startShiftNavigation());
  });
}

}  // namespace zelmora
