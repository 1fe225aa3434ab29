#include "platform/device_id_service.h"

#include <QtCore/QFile>
#include <QtCore/QSysInfo>

namespace platform {

DeviceIdService::~DeviceIdService() = default;

LinuxDeviceIdService::LinuxDeviceIdService(std::vector<std::string> idFiles)
    : idFiles_(std::move(idFiles)) {}

std::optional<std::string> LinuxDeviceIdService::deviceId() {
  for (const std::string& path : idFiles_) {
    QFile file(QString::fromStdString(path));
    if (!file.exists()) continue;
    if (!file.open(QIODevice::ReadOnly))
      throw PlatformException("UNAVAILABLE",
                              "cannot read " + path + ": " + file.errorString().toStdString());
    return file.readAll().toStdString();
  }
  return std::nullopt;
}

std::string LinuxDeviceIdService::computerName() {
  return QSysInfo::machineHostName().toStdString();
}

}  // namespace platform
