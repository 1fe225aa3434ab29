/*
 * Finds the machine's private IPv4 addresses and judges whether a peer's address is local.
 * Interfaces come from a replaceable process-wide source or from Qt, and are then filtered by
 * state and address range. The range tests work on the address as one 32-bit number, which
 * ipv4Of() supplies.
 */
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

// A function-local static is built on first use, so a source can be set at any time, even during
// static initialization.
std::function<std::vector<LanInterface>()>& interfaceSource() {
  static std::function<std::vector<LanInterface>()> source;
  return source;
}

}  // namespace

void setInterfaceSource(std::function<std::vector<LanInterface>()> source) {
  interfaceSource() = std::move(source);
}

bool isPrivateIpv4(const QHostAddress& address) {
  const auto v4 = ipv4Of(address);
  if (!v4) return false;
  return (*v4 >> 24) == 10 || (*v4 >> 20) == ((172u << 4) | 1u) ||
         (*v4 >> 16) == ((192u << 8) | 168u);
}

bool isLanPeer(const QHostAddress& address) {
  const auto v4 = ipv4Of(address);
  // Rebuilt from the number, so a mapped peer is tested as plain IPv4.
  if (v4) return (*v4 >> 24) == 127 || isPrivateIpv4(QHostAddress(*v4));
  return address == QHostAddress(QHostAddress::LocalHostIPv6);
}

std::vector<LanInterface> systemInterfaces() {
  // Asked anew on each call; nothing is cached, so a changed network shows up next time.
  if (interfaceSource()) return interfaceSource()();
  std::vector<LanInterface> list;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const auto flags = iface.flags();
    LanInterface lan{iface.name(),
                     flags.testFlag(QNetworkInterface::IsUp),
                     flags.testFlag(QNetworkInterface::IsRunning),
                     flags.testFlag(QNetworkInterface::IsLoopBack),
                     {}};
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
      lan.addresses.push_back(entry.ip());
    list.push_back(std::move(lan));
  }
  return list;
}

std::vector<LanAddress> privateLanAddresses(const std::vector<LanInterface>& interfaces) {
  std::vector<LanAddress> found;
  for (const LanInterface& iface : interfaces) {
    if (!iface.up || !iface.running || iface.loopback) continue;
    for (const QHostAddress& address : iface.addresses)
      if (isPrivateIpv4(address)) found.push_back({iface.name, address});
  }
  return found;
}

std::vector<LanAddress> privateLanAddresses() {
  return privateLanAddresses(systemInterfaces());
}

}  // namespace zelmora
