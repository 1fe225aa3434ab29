#pragma once

// Version records of the update check.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "app/common/json/json_fwd.h"
#include "app/data/models/app_version_config.h"

namespace zelmora {

// A dotted version number. Written to JSON only.
struct AppVersion {
  QString version;
  int buildNumber = 0;

  bool operator==(const AppVersion&) const = default;

  Json toJson() const;

  QStringList splitVersion() const;
  // True when this version is below `preferred`. Both must have exactly three parts, else false;
  // a part that is not a decimal integer counts as 0.
  bool compareToPreferred(const AppVersion& preferred) const;
};

// The outcome of an update check. Written to JSON only.
struct AppUpdateStatus {
  bool isRequiredUpdate = false;
  bool isUpdateAvailable = false;
  bool canPerformImmediateUpdate = false;
  QString updateUrl;

  bool operator==(const AppUpdateStatus&) const = default;

  Json toJson() const;

  // A copy with the three update fields set; `isRequiredUpdate` is kept.
  AppUpdateStatus copyWith(bool canPerformImmediateUpdate, bool isUpdateAvailable,
                           QString updateUrl) const;

  // The minimum-version check: compares `installed` with the configuration's version only when
  // that has three integer parts; the address is the configuration's either way.
  static AppUpdateStatus fromMinimumVersion(const AppVersion& installed,
                                            const AppVersionConfig& config);
};

}  // namespace zelmora
