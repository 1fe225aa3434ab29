/*
 * Answers the shared helpers by asking the locator at each call, so nothing read here is cached
 * and a later registration or changed preference shows at the next call. Currency and language try
 * the storage facade, then a separate preferences store, then a default. The content address comes
 * straight from the environment record.
 */
#include "app/common/di/app_utils_context.h"

#include "app/common/di/service_locator.h"
#include "app/common/wrappers/tracking_service/tracking_service.h"
#include "app/data/datasources/local/app_preferences.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/env/env.h"

namespace zelmora {

AppUtilsContext::AppUtilsContext(ServiceLocator& locator, const EnvModel& env)
    : locator_(locator), env_(env) {}

Currency AppUtilsContext::currency() const {
  if (locator_.isRegistered<DataManager>())
    return locator_.get<DataManager>()->preferences().getCurrency();
  if (locator_.isRegistered<AppPreferences>()) return locator_.get<AppPreferences>()->getCurrency();
  return UtilsContext::currency();
}

QString AppUtilsContext::languageCode() const {
  if (locator_.isRegistered<DataManager>())
    return locator_.get<DataManager>()->preferences().getLanguage();
  if (locator_.isRegistered<AppPreferences>()) return locator_.get<AppPreferences>()->getLanguage();
  // The environment's default language wins over the base class's answer, which is used only when
  // that default is empty.
  return env_.defaultLang.isEmpty() ? UtilsContext::languageCode() : env_.defaultLang;
}

QString AppUtilsContext::resourceUrl() const {
  return env_.resourceUrl;
}

void AppUtilsContext::captureError(const QString& message) {
  // The report completes on its own; nothing here waits for it.
  locator_.get<TrackingService>()->captureException(message);
}

AppUtilsContext& AppUtilsContext::install() {
  // Static, so the pointer given to setCurrent stays valid after the return.
  static AppUtilsContext context(ServiceLocator::instance(), builtInEnv());
  setCurrent(&context);
  return context;
}

}  // namespace zelmora
