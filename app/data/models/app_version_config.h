#pragma once

#include <QtCore/QString>

namespace zelmora {

// The minimum application version that the remote configuration may demand.
struct AppVersionConfig {
  QString version;
  QString updateUrl;

  bool operator==(const AppVersionConfig&) const = default;
};

}  // namespace zelmora
