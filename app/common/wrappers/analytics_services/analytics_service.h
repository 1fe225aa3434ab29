#pragma once

#include <QtCore/QString>
#include <memory>

#include "app/common/wrappers/analytics_services/analytics_event.h"

namespace zelmora {

// Receives screen changes of one named scope for an analytics back end.
class AnalyticsRouteObserver {
 public:
  virtual ~AnalyticsRouteObserver() = default;
  virtual void didShow(const QString& routeName) = 0;
};

// Where analytics events go.
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void logEvent(const AnalyticsEvent& event) = 0;
  // An observer for the screens of `scope`, or none.
  virtual std::shared_ptr<AnalyticsRouteObserver> observer(const QString& scope) = 0;
};

// No analytics back end is registered: events are accepted and discarded.
class NoopAnalyticsService final : public AnalyticsService {
 public:
  void logEvent(const AnalyticsEvent&) override {}
  std::shared_ptr<AnalyticsRouteObserver> observer(const QString&) override { return nullptr; }
};

// Hands the event over and swallows whatever the service throws: analytics never disturbs
// the caller.
void track(AnalyticsService& service, const AnalyticsEvent& event) noexcept;

}  // namespace zelmora
