/*
 * Two navigator observers that react to routes of the page kind: one writes page changes to a log,
 * the other runs a callback when the home screen is covered, popped or replaced. The home observer
 * picks the route to test for each event, and resetVoidOrder checks its name.
 */
#include "app/presentation/routes/route_observers.h"

#include "app/presentation/routes/route_names.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

bool isPage(const Route* route) {
  return route && route->kind() == Route::Kind::page;
}

}  // namespace

void RouteLogObserver::write(const QString& line) const {
  if (log_) {
    log_(line);
  } else {
    logger().i(line);
  }
}

void RouteLogObserver::didPush(const Route& route, const Route*) {
  if (!isPage(&route)) return;
  write(u"[ROUTE OBSERVER] didPush screenName "_s + route.settings().name);
}

void RouteLogObserver::didPop(const Route& route, const Route* previous) {
  // Popping with no page beneath logs nothing, as the second line needs that page's name.
  if (!isPage(&route) || !isPage(previous)) return;
  write(u"[ROUTE OBSERVER] didPop screenName "_s + route.settings().name);
  write(u"[ROUTE OBSERVER] didPop previousRoute "_s + previous->settings().name);
}

void RouteLogObserver::didReplace(const Route& route, const Route*) {
  if (!isPage(&route)) return;
  write(u"[ROUTE OBSERVER] didReplace new screenName "_s + route.settings().name);
}

void HomeRouteObserver::resetVoidOrder(const Route* route) const {
  if (!route || route->settings().name != RouteName::home) return;
  if (resetVoidOrder_) resetVoidOrder_();
}

void HomeRouteObserver::didPush(const Route& route, const Route* previous) {
  if (!isPage(&route)) return;
  // Pushing "/payment" over "/home" runs the callback; pushing "/home" over "/payment" does not.
  resetVoidOrder(isPage(previous) ? previous : nullptr);
}

void HomeRouteObserver::didPop(const Route& route, const Route* previous) {
  // The route that leaves is tested, so returning from "/payment" to "/home" does not run the
  // callback.
  if (isPage(&route) && isPage(previous)) resetVoidOrder(&route);
}

void HomeRouteObserver::didReplace(const Route& route, const Route* old) {
  if (!isPage(&route)) return;
  resetVoidOrder(isPage(old) ? old : nullptr);
}

}  // namespace zelmora
