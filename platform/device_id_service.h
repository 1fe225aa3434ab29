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
  // A stable id of this machine for this application; none when the machine has none.
  // Throws PlatformException when the platform cannot answer.
  virtual std::optional<std::string> deviceId() = 0;
  // The computer's name.
  virtual std::string computerName() = 0;
};

// Linux: an id derived from the systemd/D-Bus machine id, and the host name. The machine id
// itself must not leave the machine, so what goes out is a keyed hash of it: 32 lower-case
// hex digits, the same on every run, and useless for telling the machine id.
class PLATFORM_EXPORT LinuxDeviceIdService final : public DeviceIdService {
 public:
  explicit LinuxDeviceIdService(std::vector<std::string> idFiles = {"/etc/machine-id",
                                                                    "/var/lib/dbus/machine-id"});
  // From the first id file that exists; none when none does or when it holds only blanks.
  // A file that exists but cannot be read is a PlatformException.
  std::optional<std::string> deviceId() override;
  std::string computerName() override;

  // The application-specific id of a machine id (blanks around it ignored).
  static std::string appSpecificId(const std::string& machineId);

 private:
  std::vector<std::string> idFiles_;
};

}  // namespace platform
