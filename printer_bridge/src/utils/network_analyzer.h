// The scan of the station's subnets for hosts that accept connections on the printing port.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>
#include <chrono>
#include <functional>
#include <vector>

#include <QCoro/QCoroTask>

#include "printer_bridge/src/models/tcp_device_info.h"

namespace printer_bridge {

// How the network discovery finds its subnets and what it scans. Tests inject all of it.
struct NetworkScanOptions {
  // The station's private LAN IPv4 addresses; none: the source the application set.
  std::function<std::vector<QHostAddress>()> addresses;
  quint16 port = 9100;
  std::chrono::milliseconds timeout{1000};
  // Scans one prefix; none: NetworkAnalyzer::discover with the port and time-out above.
  std::function<QCoro::Task<std::vector<TCPPrinterInfo>>(QString prefix)> scan;
};

class NetworkAnalyzer {
 public:
  static constexpr int kHosts = 255;

  // The application hands in its one rule for the station's private LAN addresses; the package
  // does not link the application. Without a source there is no network discovery.
  using AddressSource = std::function<std::vector<QHostAddress>()>;
  static void setAddressSource(AddressSource source);
  static AddressSource addressSource();

  // The /24 around each IPv4 address (the text before its last "."), each once, in order.
  static QStringList subnetPrefixes(const std::vector<QHostAddress>& addresses);

  // Connects at once to prefix.1 ... prefix.255 on `port`, each attempt bounded by `timeout`,
  // and lists the hosts that accepted, in the order they did. A connected socket is closed at
  // once: the host gets no byte. Errors other than the expected ones (refused, time-out,
  // unreachable, denied) are counted and written as one warning line.
  static QCoro::Task<std::vector<TCPPrinterInfo>> discover(
      QString prefix, quint16 port = 9100,
      std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
};

}  // namespace printer_bridge
