/*
 * Answers the header lookups from Qt's interface list and from a version callback given at
 * construction. Nothing is kept between calls, so a later request sees a new address. The first
 * match in Qt's order wins.
 */
#include "app/common/network/platform_device_lookup.h"

#include <QtNetwork/QNetworkInterface>

#include <utility>

namespace zelmora {

PlatformDeviceLookup::PlatformDeviceLookup(VersionName versionName)
    : versionName_(std::move(versionName)) {}

QCoro::Task<std::optional<QString>> PlatformDeviceLookup::wifiIp() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    if (iface.type() != QNetworkInterface::Wifi) continue;
    if (!iface.flags().testFlag(QNetworkInterface::IsUp) ||
        !iface.flags().testFlag(QNetworkInterface::IsRunning))
      continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) co_return entry.ip().toString();
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> PlatformDeviceLookup::appVersion() {
  // Calling an empty std::function would throw, so a missing callback is answered as not known.
  if (!versionName_) co_return std::nullopt;
  const QString version = co_await versionName_();
  if (version.isEmpty()) co_return std::nullopt;
  co_return version;
}

}  // namespace zelmora
