#pragma once

#include "app/common/utils/utils_context.h"
#include "app/env/env_model.h"

namespace zelmora {

class ServiceLocator;

// What the shared helpers read in the running program: the content address of the built-in
// environment, currency and language from the preferences once they are registered (through the
// storage facade, or a preferences store of their own; the built-in defaults before that), and
// the registered tracking service.
class AppUtilsContext final : public UtilsContext {
 public:
  // Neither is owned; both must outlive the context.
  AppUtilsContext(ServiceLocator& locator, const EnvModel& env);

  Currency currency() const override;
  QString languageCode() const override;
  QString resourceUrl() const override;
  // Throws when no tracking service is registered.
  void captureError(const QString& message) override;

  // Makes the one over the process locator and the built-in environment the current context.
  static AppUtilsContext& install();

 private:
  ServiceLocator& locator_;
  const EnvModel& env_;
};

}  // namespace zelmora
