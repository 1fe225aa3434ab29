#pragma once

#include <QCoro/QCoroTask>

#include "app/common/di/components_module.h"

namespace zelmora {

class ServiceLocator;

// The order matters: a singleton is built at its registration and looks up its dependencies
// then, so they must be registered earlier in the same or an earlier module.
class Injection {
 public:
  // Fills the locator: ComponentsModule, ApiModule, RepositoryModule, BlocModule, then
  // CrmModule, each awaited before the next. A failure propagates to the caller.
  static QCoro::Task<> inject();
  // `storage`: where the facade keeps the device's files and whether it may use the keyring;
  // `settings`: what the program was started with.
  static QCoro::Task<> inject(ServiceLocator& locator, StorageLocation storage = {},
                              ProgramSettings settings = {});
};

}  // namespace zelmora
