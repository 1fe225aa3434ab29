#pragma once

// The composition root of the program. Injection::inject() fills the one ServiceLocator module by
// module, in this order: ComponentsModule (the storage facade as DataManager, its token view as
// TokenStorage, over a StorageLocation), ApiModule, RepositoryModule, BlocModule (with the
// providers each presentation folder adds), CrmModule. AppStartUp (app_start_up.h) runs the
// configuration, this, and the session tokens within a bound; DataManager::init follows after the
// window, and the update check is left to the first screen. This folder is the only part of
// app/common that may include app/data, app/env or app/presentation; below it collaborators come in
// through constructors, and only screens and the root look things up.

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
