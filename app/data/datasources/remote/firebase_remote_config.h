#pragma once

// The remote configuration yields a record, so it sits with the data sources.

#include <QCoro/QCoroTask>

#include "app/data/models/app_version_config.h"

namespace zelmora {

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
