#pragma once

// The LAN print relay of a sharing station: a small HTTP/1.1 server that lists the printers this
// station shares, reports their status and writes raw jobs to them for the other stations of the
// shop. It binds one private LAN address (never every address), serves only LAN peers, and
// takes only requests signed with the shop's key. Relayed writes and probes go through the
// printer's own serial queue, so they never interleave with this station's jobs on one printer.
// UI thread only.

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/lan_addresses.h"
#include "app/common/utils/logger.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/printer_proxy/proxy_job_writer.h"

namespace zelmora {

enum class ProxyPrintServerStatus { stopped, running, error };

// Why the last start ended at error: no address of this station to bind (none private, several
// and none chosen, or the chosen one is not this station's any more), or binding failed on the
// port (in use, most often).
enum class ProxyPrintServerFailure { none, noAddress, port };

struct ProxyPrintServerDeps {
  std::function<QCoro::Task<std::vector<POSPrinterDevice>>()> loadPrinters;
  std::function<bool()> readEnabled;
  std::function<void(bool)> writeEnabled;
  // The chosen LAN address ("proxyPrintServerAddress"); none: the only private one there is.
  std::function<std::optional<QString>()> readAddress;
  // The station ids this station shares ("proxyPrintSharedPrinterIds").
  std::function<QStringList()> readSharedIds;
  // The current shop's relay key; none: relay_signature::currentShopKey. Without a key no
  // request but the health check is served.
  std::function<std::optional<QByteArray>()> shopKey;
  quint16 port = 19100;
  // None: the interfaces of this machine.
  std::function<std::vector<LanAddress>()> lanAddresses;
  // None: loopback and private IPv4 peers.
  std::function<bool(const QHostAddress&)> peerAllowed;
  ProxyJobWriter writer;
  // None: the application's logger.
  std::function<void(LogLevel, const QString&)> log;
};

class ProxyPrintServer {
 public:
  static constexpr quint16 kDefaultPort = 19100;
  static constexpr qsizetype kBodyLimit = 26214400;
  static constexpr qsizetype kHeaderLimit = 16 * 1024;
  // Connections served at once; later peers wait in the backlog until one ends.
  static constexpr int kMaxConnections = 16;
  static constexpr int kMaxJobsPerPrinter = 10;
  static constexpr std::chrono::milliseconds kIdleLimit{10000};
  static constexpr std::chrono::milliseconds kJobLimit{60000};
  static constexpr std::chrono::seconds kPrintedJobMemory{600};

  explicit ProxyPrintServer(ProxyPrintServerDeps deps);
  ~ProxyPrintServer();
  ProxyPrintServer(const ProxyPrintServer&) = delete;
  ProxyPrintServer& operator=(const ProxyPrintServer&) = delete;

  // Binds when enabled and not bound yet; a failure leaves the status at error.
  void start();
  // Closes the server and every open connection at once.
  void stop();
  void setEnabled(bool enabled);

  ProxyPrintServerStatus status() const;
  // Set while the status is error, before its listeners hear of it.
  ProxyPrintServerFailure failure() const;
  // Called on every status change; the id is for removeStatusListener.
  int addStatusListener(std::function<void(ProxyPrintServerStatus)> listener);
  void removeStatusListener(int id);

  // The address and port bound while running.
  std::optional<QHostAddress> boundAddress() const;
  quint16 port() const;

  // For tests: the job limit, shorter than a minute.
  void setJobLimit(std::chrono::milliseconds limit);

  // The server's state, shared with the requests still being answered.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zelmora
