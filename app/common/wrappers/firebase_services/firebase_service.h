#pragma once

#include <QCoro/QCoroTask>

#include "app/data/models/app_version_config.h"

namespace zelmora {

// Start-up of the hosted analytics/configuration SDK.
class FirebaseService {
 public:
  virtual ~FirebaseService() = default;
  virtual QCoro::Task<> init() = 0;
};

// The SDK does nothing on the desktop: init completes at once.
class FirebaseServiceWindowsImpl final : public FirebaseService {
 public:
  QCoro::Task<> init() override { co_return; }
};

// The minimum-version lookup of the hosted remote configuration.
class FirebaseRemoteConfigInteractor {
 public:
  virtual ~FirebaseRemoteConfigInteractor() = default;
  virtual QCoro::Task<AppVersionConfig> getMinimumVersion() = 0;
};

// No remote configuration on the desktop: always the record with empty fields.
class FirebaseRemoteConfigWindowsImpl final : public FirebaseRemoteConfigInteractor {
 public:
  QCoro::Task<AppVersionConfig> getMinimumVersion() override { co_return AppVersionConfig{}; }
};

}  // namespace zelmora
