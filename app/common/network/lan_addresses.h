#pragma once

// The station's own LAN: the private IPv4 addresses of its interfaces that are up, and whether a
// peer's address lies in a private range. The LAN print relay binds to one such address and
// serves only such peers; the printer scan walks the same list.

#include <QtCore/QString>
#include <QtNetwork/QHostAddress>
#include <functional>
#include <vector>

namespace zelmora {

struct LanAddress {
  QString interfaceName;
  QHostAddress address;
};

// 10/8, 172.16/12 or 192.168/16.
bool isPrivateIpv4(const QHostAddress& address);

// A peer the relay may serve: loopback or a private IPv4 address; an IPv4-mapped IPv6 peer is
// judged by its IPv4 address.
bool isLanPeer(const QHostAddress& address);

// An interface as the system reports it; tests make their own.
struct LanInterface {
  QString name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  std::vector<QHostAddress> addresses;
};

// The system's interfaces, or those of the source set last (tests stand in for the machine's
// network with it; an empty source goes back to the system's).
std::vector<LanInterface> systemInterfaces();
void setInterfaceSource(std::function<std::vector<LanInterface>()> source);

// The private IPv4 addresses of the interfaces that are up, running and not loopback, in the
// given order; by default the system's interfaces.
std::vector<LanAddress> privateLanAddresses(const std::vector<LanInterface>& interfaces);
std::vector<LanAddress> privateLanAddresses();

}  // namespace zelmora
