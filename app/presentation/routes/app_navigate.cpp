/*
 * Keeps one process-wide record of the root navigator, the route table and the kds switch, and
 * turns named requests into operations on that navigator. The pushing functions build a route
 * through makeRoute, then open it, replace with it or reset the stack to it. The wrappers for
 * fixed screens supply the name and the argument record. A request made before setRoot has given a
 * navigator is dropped, not queued.
 */
#include "app/presentation/routes/app_navigate.h"

#include <QtCore/QPointer>

#include "app/data/app_config/app_config.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"

namespace zelmora {

namespace {

struct Root {
  // QPointer turns null when the navigator is destroyed, but the table below is a plain pointer,
  // so its owner must keep it alive while routes are made from it.
  QPointer<Navigator> navigator;
  const RouteTable* table = nullptr;
  std::function<bool()> kds;
};

Root& root() {
  static Root value;
  return value;
}

bool kdsOn() {
  // An installed switch is asked on each call and wins over the configuration, where an absent
  // value counts as off.
  if (root().kds) return root().kds();
  return Config::kdsEnabled().value_or(false);
}

const QString& kdsOrServing() {
  return kdsOn() ? RouteName::kds : RouteName::servingOrder;
}

}  // namespace

void AppNavigate::setRoot(Navigator* navigator, const RouteTable* table) {
  root().navigator = navigator;
  root().table = table;
}

Navigator* AppNavigate::rootNavigator() {
  return root().navigator.data();
}

void AppNavigate::setKdsSwitch(std::function<bool()> kdsEnabled) {
  root().kds = std::move(kdsEnabled);
}

std::unique_ptr<Route> AppNavigate::makeRoute(const QString& name, std::any arguments) {
  // With no table set, routes come from the application's own table.
  const RouteTable& table = root().table ? *root().table : RouteTable::app();
  return table.generateRoute(RouteSettings{name, std::move(arguments)});
}

void AppNavigate::openNamed(const QString& name, std::any arguments) {
  if (auto* navigator = rootNavigator()) navigator->open(makeRoute(name, std::move(arguments)));
}

void AppNavigate::pushReplacementNamed(const QString& name, std::any arguments) {
  if (auto* navigator = rootNavigator()) navigator->replace(makeRoute(name, std::move(arguments)));
}

void AppNavigate::pushNamedAndRemoveAll(const QString& name, std::any arguments) {
  if (auto* navigator = rootNavigator()) navigator->resetTo(makeRoute(name, std::move(arguments)));
}

void AppNavigate::pop() {
  if (auto* navigator = rootNavigator()) navigator->pop();
}

void AppNavigate::popUtilHome() {
  if (auto* navigator = rootNavigator()) navigator->popUntil(RouteName::home);
}

void AppNavigate::popHome() {
  auto* navigator = rootNavigator();
  if (!navigator) return;
  // Only the top route is looked at; nothing is popped when it is already the sale screen.
  if (navigator->top() && navigator->top()->settings().name == RouteName::home) return;
  pushNamedAndRemoveAll(RouteName::home, HomeArgs{.isFirstOpen = true});
}

void AppNavigate::popOnboarding() {
  pushNamedAndRemoveAll(RouteName::onboarding);
}

void AppNavigate::popStartShift(std::optional<QString> reasonMessage) {
  pushNamedAndRemoveAll(RouteName::startShift,
                        StartShiftArgs{.isShiftClosed = true, .reasonMessage = reasonMessage});
}

void AppNavigate::popServingOrder() {
  // Both screens take the same argument type, so the name can be chosen separately from the
  // arguments.
  pushNamedAndRemoveAll(kdsOrServing(), ServingOrderArgs{.isRootScreen = true});
}

void AppNavigate::pushKds() {
  // This one lies over the current route, hence false; the variants that replace or reset pass
  // true.
  openNamed(kdsOrServing(), ServingOrderArgs{.isRootScreen = false});
}

void AppNavigate::pushReplacementKds() {
  pushReplacementNamed(kdsOrServing(), ServingOrderArgs{.isRootScreen = true});
}

}  // namespace zelmora
