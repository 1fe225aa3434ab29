#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/platform_exception.h"

namespace platform {

// The device's identity as the platform knows it.
class PLATFORM_EXPORT DeviceIdService {
 public:
  virtual ~DeviceIdService();
  // A stable id of this machine, as stored (not trimmed); none when the machine has none.
  // Throws PlatformException when the platform cannot answer.
  virtual std::optional<std::string> deviceId() = 0;
  // The computer's name.
  virtual std::string computerName() = 0;
};

// Linux: the systemd/D-Bus machine id and the host name.
class PLATFORM_EXPORT LinuxDeviceIdService final : public DeviceIdService {
 public:
  explicit LinuxDeviceIdService(std::vector<std::string> idFiles = {"/etc/machine-id",
                                                                    "/var/lib/dbus/machine-id"});
  // The first id file that exists; none when none does. A file that exists but cannot be
  // read is a PlatformException.
  std::optional<std::string> deviceId() override;
  std::string computerName() override;

 private:
  std::vector<std::string> idFiles_;
};

}  // namespace platform
