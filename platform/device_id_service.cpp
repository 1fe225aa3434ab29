#include "platform/device_id_service.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QSysInfo>

namespace platform {

namespace {

// This application's key for deriving its own id from the machine id. Not a secret: it only
// keeps our id apart from other applications' ids of the same machine.
constexpr char kAppKey[] = "\xe3\x9f\x96\x15\x39\x54\x09\x03\x20\xfe\x5c\xbf\x10\x1c\x14\xcb";

}  // namespace

DeviceIdService::~DeviceIdService() = default;

LinuxDeviceIdService::LinuxDeviceIdService(std::vector<std::string> idFiles)
    : idFiles_(std::move(idFiles)) {}

std::string LinuxDeviceIdService::appSpecificId(const std::string& machineId) {
  const QByteArray key(kAppKey, sizeof(kAppKey) - 1);
  QByteArray id = QMessageAuthenticationCode::hash(QByteArray::fromStdString(machineId).trimmed(),
                                                   key, QCryptographicHash::Sha256)
                      .left(16);
  // Marked as a random (version 4) UUID, as app-specific machine ids are.
  id[6] = static_cast<char>((id[6] & 0x0F) | 0x40);
  id[8] = static_cast<char>((id[8] & 0x3F) | 0x80);
  return id.toHex().toStdString();
}

std::optional<std::string> LinuxDeviceIdService::deviceId() {
  for (const std::string& path : idFiles_) {
    QFile file(QString::fromStdString(path));
    if (!file.exists()) continue;
    if (!file.open(QIODevice::ReadOnly))
      throw PlatformException("UNAVAILABLE",
                              "cannot read " + path + ": " + file.errorString().toStdString());
    const QByteArray machineId = file.readAll().trimmed();
    // A blank id would hash to the same value on every machine.
    if (machineId.isEmpty()) return std::nullopt;
    return appSpecificId(machineId.toStdString());
  }
  return std::nullopt;
}

std::string LinuxDeviceIdService::computerName() {
  return QSysInfo::machineHostName().toStdString();
}

}  // namespace platform
