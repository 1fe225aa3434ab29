#pragma once

// The device facts the request headers carry, from this machine: the IPv4 address of its
// Wi-Fi interface and the application's version name.

#include <functional>

#include "app/common/network/network_session.h"

namespace zelmora {

class PlatformDeviceLookup : public DeviceLookup {
 public:
  // The version name comes from the environment, which the composition root passes in.
  using VersionName = std::function<QCoro::Task<QString>()>;
  explicit PlatformDeviceLookup(VersionName versionName);

  // None when no Wi-Fi interface is up with an IPv4 address (a wired-only POS sends no
  // "x-device-ip", and is asked again on the next request).
  QCoro::Task<std::optional<QString>> wifiIp() override;
  QCoro::Task<std::optional<QString>> appVersion() override;

 private:
  VersionName versionName_;
};

}  // namespace zelmora
