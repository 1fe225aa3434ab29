/*
 * Reports the route names of a nested navigator to an analytics service: a push or replace sends
 * the new route's name, a pop the name of the route it uncovers. Exceptions from the service end
 * here, so navigation goes on without the report.
 */
#include "app/presentation/kit/analytics_navigator_observers.h"

#include "app/common/wrappers/analytics_services/analytics_service.h"

namespace zelmora {
namespace {

class ScopedAnalyticsObserver final : public RouteObserver {
 public:
  explicit ScopedAnalyticsObserver(std::shared_ptr<AnalyticsRouteObserver> to)
      : to_(std::move(to)) {}
  void didPush(const Route& route, const Route*) override { show(&route); }
  void didPop(const Route&, const Route* previous) override { show(previous); }
  void didReplace(const Route& route, const Route*) override { show(&route); }

 private:
  // Analytics never disturbs navigation.
  void show(const Route* route) {
    // A pop that uncovers nothing passes null, and then there is no name to send.
    if (!route) return;
    try {
      to_->didShow(route->settings().name);
    } catch (...) {
    }
  }
  std::shared_ptr<AnalyticsRouteObserver> to_;
};

}  // namespace

std::vector<std::shared_ptr<RouteObserver>> analyticsNavigatorObservers(
    const std::shared_ptr<AnalyticsService>& service, const QString& scope) {
  std::vector<std::shared_ptr<RouteObserver>> observers;
  if (!service) return observers;
  std::shared_ptr<AnalyticsRouteObserver> observer;
  // A throw here leaves `observer` null, so the list comes back empty, just as it does for a null
  // service.
  try {
    observer = service->observer(scope);
  } catch (...) {
  }
  if (observer) observers.push_back(std::make_shared<ScopedAnalyticsObserver>(std::move(observer)));
  return observers;
}

}  // namespace zelmora
