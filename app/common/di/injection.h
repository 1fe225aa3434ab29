#pragma once

#include <QCoro/QCoroTask>

namespace zelmora {

class ServiceLocator;

// The order matters: a singleton is built at its registration and looks up its dependencies
// then, so they must be registered earlier in the same or an earlier module.
class Injection {
 public:
  // Fills the locator: ComponentsModule, ApiModule, RepositoryModule, BlocModule, then
  // CrmModule, each awaited before the next. A failure propagates to the caller.
  static QCoro::Task<> inject();
  static QCoro::Task<> inject(ServiceLocator& locator);
};

}  // namespace zelmora
