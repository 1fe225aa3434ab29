/*
 * Forwards an event to the service and lets no exception reach the caller.
 */
#include "app/common/wrappers/analytics_services/analytics_service.h"

namespace zelmora {

void track(AnalyticsService& service, const AnalyticsEvent& event) noexcept {
  try {
    service.logEvent(event);
  } catch (...) {
  }
}

}  // namespace zelmora
