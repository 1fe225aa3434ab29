#pragma once

// The built-in environment record, the build flavour and the constants derived from it.
// Nothing here is read from a file, the command line or the registry; only the end-to-end
// test's own record takes the sample shop's port from its environment.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include "app/data/models/device_information.h"
#include "app/env/env_model.h"

namespace platform {
class DeviceIdService;
}

namespace zelmora {

// The one environment record of this build. Other code reads it through the configuration.
const EnvModel& builtInEnv();

// The build flavour: which environment and which project this build is.
struct Env {
  QString environment;
  QString projectName;
  // What the connectivity check reaches: the shop's own server as "host:port" (the local
  // flavour's sample shop is "127.0.0.1:<port>"), so that the banner shows exactly when the
  // server the program talks to cannot be reached.
  QString connectivityHost;

  static const Env& instance();
};

bool isProd();
bool isDev();
// This build takes the desktop (Windows) branches everywhere.
inline constexpr bool isWindow = true;

struct Project {
  // Extra-fee tax is computed per item in this flavour.
  static bool isItemBasedExtraFeeTax();
};

// The device's name and id, trimmed. A platform error of the id service gives both empty;
// any other failure is logged and gives both empty too. Never fails.
QCoro::Task<DeviceInformation> getDeviceInfo(platform::DeviceIdService& service);
// The same through this machine's id service.
QCoro::Task<DeviceInformation> getDeviceInfo();

// "<version>.<build number>" of this build, for example "1.4.2.57".
QCoro::Task<QString> getVersionName();
QString versionName(const QString& version, const QString& buildNumber);

}  // namespace zelmora
