#pragma once

#include <QtCore/QString>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// The minimum application version that the remote configuration may demand; both fields empty
// when the configuration cannot be read.
struct AppVersionConfig {
  QString version;
  QString updateUrl;

  bool operator==(const AppVersionConfig&) const = default;

  static AppVersionConfig fromJson(const Json& json);
  Json toJson() const;

  // Exactly three parts, each a decimal integer: only then is the installed version compared.
  bool hasComparableVersion() const;
};

}  // namespace zelmora
