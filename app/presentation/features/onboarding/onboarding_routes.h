#pragma once

namespace zelmora {

class RouteTable;

// "/onboarding" and "/startShift" over the app-wide session holders.
void registerOnboardingRoutes(RouteTable& table);

}  // namespace zelmora
