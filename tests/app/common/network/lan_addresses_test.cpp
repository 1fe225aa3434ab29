// The station's private LAN addresses, the one rule the print relay and printer discovery share,
// and the subnets discovery derives from them.
#include "app/common/network/lan_addresses.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "printer_bridge/src/utils/network_analyzer.h"

namespace zelmora {
namespace {

QHostAddress ipOf(const char* text) {
  return QHostAddress(QString::fromLatin1(text));
}

// The defaults describe a live interface, so a row spells out flags only when one of them should
// rule the interface out.
LanInterface lanInterface(const char* name, std::vector<const char*> addresses, bool up = true,
                          bool running = true, bool loopback = false) {
  LanInterface iface{QString::fromLatin1(name), up, running, loopback, {}};
  for (const char* a : addresses) iface.addresses.push_back(ipOf(a));
  return iface;
}

TEST(LanAddressesTest, OnlyPrivateIpv4OfLiveInterfacesAndEachSubnetOnce) {
  // The expected prefixes are listed apart from the addresses because several addresses can share
  // one subnet.
  struct Case {
    const char* what;
    std::vector<LanInterface> interfaces;
    std::vector<const char*> addresses;
    std::vector<const char*> prefixes;
  };
  auto texts = [](const std::vector<const char*>& list) {
    QStringList out;
    for (const char* t : list) out.append(QString::fromLatin1(t));
    return out;
  };
  const std::vector<Case> cases = {
      {"up and running", {lanInterface("eth0", {"192.168.1.20"})}, {"192.168.1.20"}, {"192.168.1"}},
      {"down", {lanInterface("eth0", {"192.168.1.20"}, false, false)}, {}, {}},
      {"up without a link", {lanInterface("eth0", {"192.168.1.20"}, true, false)}, {}, {}},
      {"loopback", {lanInterface("lo", {"127.0.0.1"}, true, true, true)}, {}, {}},
      {"public", {lanInterface("eth0", {"8.8.8.8"})}, {}, {}},
      {"outside 172.16/12", {lanInterface("eth0", {"172.32.0.1"})}, {}, {}},
      {"edges of the private ranges",
       {lanInterface("eth0", {"172.31.255.254", "10.255.0.1", "192.168.0.1"})},
       {"172.31.255.254", "10.255.0.1", "192.168.0.1"},
       {"172.31.255", "10.255.0", "192.168.0"}},
      {"IPv6 only", {lanInterface("wlan0", {"fe80::1", "fd00::5"})}, {}, {}},
      {"two interfaces on one /24",
       {lanInterface("eth0", {"192.168.1.20"}), lanInterface("wlan0", {"192.168.1.44"})},
       {"192.168.1.20", "192.168.1.44"},
       {"192.168.1"}},
      {"three private interfaces",
       {lanInterface("eth0", {"10.0.0.4"}), lanInterface("eth1", {"172.16.5.1", "fe80::2"}),
        lanInterface("wlan0", {"192.168.8.100"}), lanInterface("tun0", {"100.64.0.1"})},
       {"10.0.0.4", "172.16.5.1", "192.168.8.100"},
       {"10.0.0", "172.16.5", "192.168.8"}},
  };
  for (const Case& c : cases) {
    // The addresses found here, not the expected ones, go on to the subnet step, so both halves
    // are checked as a chain.
    const std::vector<LanAddress> found = privateLanAddresses(c.interfaces);
    QStringList addresses;
    std::vector<QHostAddress> hosts;
    for (const LanAddress& lan : found) {
      addresses.append(lan.address.toString());
      hosts.push_back(lan.address);
    }
    // The lists are compared in order, so addresses must come out in the order of the interfaces
    // and their entries.
    EXPECT_EQ(addresses, texts(c.addresses)) << c.what;
    EXPECT_EQ(printer_bridge::NetworkAnalyzer::subnetPrefixes(hosts), texts(c.prefixes)) << c.what;
  }
}

// This machine's own list, read but never scanned: whatever it holds obeys the rule.
TEST(LanAddressesTest, TheMachinesAddressesObeyTheRule) {
  const std::vector<LanInterface> interfaces = systemInterfaces();
  // On a machine without a private address the loop has no rounds and the test passes.
  for (const LanAddress& lan : privateLanAddresses()) {
    EXPECT_TRUE(isPrivateIpv4(lan.address)) << lan.address.toString().toStdString();
    // A LanAddress carries only the interface name, so its flags are looked up in the full list by
    // that name.
    const auto iface =
        std::find_if(interfaces.begin(), interfaces.end(),
                     [&lan](const LanInterface& i) { return i.name == lan.interfaceName; });
    // Must stop on a missing name, since the next check dereferences the iterator.
    ASSERT_NE(iface, interfaces.end());
    EXPECT_TRUE(iface->up && iface->running && !iface->loopback) << iface->name.toStdString();
  }
}

}  // namespace
}  // namespace zelmora
