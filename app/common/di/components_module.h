#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include "app/common/di/program_settings.h"
#include "app/data/datasources/local/safe_shared_preferences.h"

namespace zelmora {

class ServiceLocator;

// Where the device's files live and whether the session tokens may rest in the system keyring.
// Tests give a temporary folder and no keyring, so they touch neither this user's files nor the
// keyring.
struct StorageLocation {
  QString rootFolder;            // empty: this user's application support folder
  bool useSystemKeyring = true;  // false: the owner-only token file beside the preferences

  PreferencesFiles preferences() const;
  // Empty: the box store's own default, the application support folder.
  QString boxDirectory() const;
};

// Storage facade, window handler and the platform services.
//
// The facade is registered as `DataManager`; its token view `DataManagerTokenStorage` is
// registered under that type and as the pipeline's `TokenStorage`. The view starts empty: the
// start-up sequence loads it before the first request.
class ComponentsModule {
 public:
  explicit ComponentsModule(StorageLocation storage = {}, ProgramSettings settings = {})
      : storage_(std::move(storage)), settings_(settings) {}

  QCoro::Task<> provides(ServiceLocator& locator);

 private:
  StorageLocation storage_;
  ProgramSettings settings_;
};

}  // namespace zelmora
