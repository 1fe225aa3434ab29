// A printer on another station of the shop, reached through that station's LAN print relay. The
// session's bytes are collected and delivered at disconnect as one signed HTTP request; the job
// id travels with it, so a retried delivery prints once. Requests are signed with the current
// shop's key (relay_signature::currentShopKey); without one the relay refuses them.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "printer_bridge/src/connectors/printer_connecter.h"

class QTcpSocket;

namespace printer_bridge {

// The relayed job was not printed; `status` says why ("http 503", "network error: ...", a status
// name the relay gave).
class ProxyFlushException : public std::runtime_error {
 public:
  explicit ProxyFlushException(QString status);
  const QString& status() const { return status_; }

 private:
  QString status_;
};

// The relay reached its printer, which was not ready.
class ProxyPrinterStatusException : public std::runtime_error {
 public:
  explicit ProxyPrinterStatusException(PrinterStatus status);
  PrinterStatus status() const { return status_; }

 private:
  PrinterStatus status_;
};

namespace ProxyPrintProtocol {
// The status whose name is `name`; unknown when absent or no status has it.
PrinterStatus statusFromWire(const std::optional<QString>& name);
}  // namespace ProxyPrintProtocol

class ProxyPrinterConnector final : public PrinterConnector {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{5000};
  static constexpr std::chrono::milliseconds kHealthStep{5000};
  static constexpr std::chrono::milliseconds kPrintResponse{30000};
  static constexpr std::chrono::milliseconds kPrintBody{30000};

  ProxyPrinterConnector();
  ~ProxyPrinterConnector() override;

  QCoro::Task<bool> connect(DeviceConnectorPtr device) override;
  QCoro::Task<bool> send(QByteArray bytes, DeviceConnectorPtr device = nullptr) override;
  // Delivers the job; raises ProxyFlushException, ProxyPrinterStatusException or the error the
  // status hook builds for the relay's status.
  QCoro::Task<bool> disconnect(std::optional<int> delayMs = std::nullopt,
                               DeviceConnectorPtr device = nullptr) override;
  // unknown at once: the relay checks its printer before it writes.
  QCoro::Task<PrinterStatus> checkStatus(std::chrono::milliseconds timeout) override;
  void abort() override;

  // Microseconds since the epoch, "-", a process-wide counter, "-", six random hex digits.
  static QString newJobId();
  const QString& jobId() const { return jobId_; }

 private:
  QCoro::Task<> flush(QByteArray body, QString jobId);

  std::shared_ptr<const ProxyPrinterDeviceConnector> device_;
  QByteArray buffer_;
  QString jobId_;
  std::shared_ptr<bool> aborted_;
  std::shared_ptr<QTcpSocket*> active_;  // the exchange in flight, for abort
};

}  // namespace printer_bridge
