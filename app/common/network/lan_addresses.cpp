#include "app/common/network/lan_addresses.h"

#include <QtNetwork/QNetworkInterface>

#include <optional>

namespace zelmora {

namespace {

std::optional<quint32> ipv4Of(const QHostAddress& address) {
  bool ok = false;
  const quint32 v4 = address.toIPv4Address(&ok);
  if (!ok) return std::nullopt;
  return v4;
}

}  // namespace

bool isPrivateIpv4(const QHostAddress& address) {
  const auto v4 = ipv4Of(address);
  if (!v4) return false;
  return (*v4 >> 24) == 10 || (*v4 >> 20) == ((172u << 4) | 1u) ||
         (*v4 >> 16) == ((192u << 8) | 168u);
}

bool isLanPeer(const QHostAddress& address) {
  const auto v4 = ipv4Of(address);
  if (v4) return (*v4 >> 24) == 127 || isPrivateIpv4(QHostAddress(*v4));
  return address == QHostAddress(QHostAddress::LocalHostIPv6);
}

std::vector<LanAddress> privateLanAddresses() {
  std::vector<LanAddress> found;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const auto flags = iface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
      if (isPrivateIpv4(entry.ip())) found.push_back({iface.name(), entry.ip()});
  }
  return found;
}

}  // namespace zelmora
