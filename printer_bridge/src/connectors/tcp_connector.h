// Raw TCP transport for network printers (ESC/POS and TSC on port 9100 by default), with the
// ESC/POS real-time status queries and automatic status back.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "printer_bridge/src/connectors/printer_connecter.h"

class QTcpSocket;

namespace printer_bridge {

namespace detail {
class SocketEvents;
}

struct PrinterStatusParser {
  static QByteArray queryCommand(int n);  // DLE EOT n
  static bool isAsbFirstByte(uint8_t b);
  // Four bytes of automatic status back; fewer give unknown.
  static PrinterStatus parseAsb(const QByteArray& bytes);
};

class TCPPrinterConnector final : public PrinterConnector {
 public:
  static constexpr int kChunkSize = 2048;
  static constexpr std::chrono::milliseconds kChunkPause{10};
  static constexpr std::chrono::milliseconds kQueryTimeout{2000};
  static constexpr int kDefaultDisconnectDelayMs = 1000;

  TCPPrinterConnector();
  ~TCPPrinterConnector() override;

  // Raises PrinterConnectionError when the socket cannot be opened within the record's time-out.
  QCoro::Task<bool> connect(DeviceConnectorPtr device) override;
  // False on any write error, and when the printer stops taking bytes for longer than the
  // record's time-out: success means every byte reached the network stack.
  QCoro::Task<bool> send(QByteArray bytes, DeviceConnectorPtr device = nullptr) override;
  QCoro::Task<bool> disconnect(std::optional<int> delayMs = std::nullopt,
                               DeviceConnectorPtr device = nullptr) override;
  // Each query waits at most 2 s whatever `timeout` says.
  QCoro::Task<PrinterStatus> checkStatus(std::chrono::milliseconds timeout) override;

  // True while the socket is open and the printer has not closed it.
  bool isConnected() const;
  const QString& printerKey() const { return printerKey_; }

  // The Epson discovery service lives on a channel nobody serves here; without an invoker, or
  // when it fails, the answer is false.
  using EpsonChannelInvoker = std::function<QCoro::Task<bool>(QString method)>;
  static void setEpsonChannelInvoker(EpsonChannelInvoker invoker);
  static QCoro::Task<bool> startEpsonDiscoveryService();
  static QCoro::Task<bool> stopEpsonDiscoveryService();

 private:
  QCoro::Task<std::optional<uint8_t>> queryStatus(int n);
  QCoro::Task<std::optional<PrinterStatus>> queryAsbStatus();
  // Hands `bytes` to the socket and waits until the network stack took all of them.
  QCoro::Task<bool> writeAll(const QByteArray& bytes, QString* error);
  // Waits until the network stack took every byte requested so far.
  QCoro::Task<bool> waitDrained(QString* error);
  // Waits for socket activity until `done` holds or `limit` passes; true when `done` holds.
  QCoro::Task<bool> waitUntil(std::function<bool()> done, std::chrono::milliseconds limit);
  void onReadyRead();
  void closeStream();

  std::unique_ptr<detail::SocketEvents> events_;
  std::unique_ptr<QTcpSocket> socket_;
  bool streamOpen_ = false;
  std::function<void(uint8_t)> listener_;
  QString printerKey_;
  qint64 requested_ = 0;  // bytes handed to the socket since connect
  qint64 written_ = 0;    // of those, bytes the network stack has taken
  std::chrono::milliseconds writeTimeout_ = TCPPrinterDeviceConnector::kDefaultTimeout;

  // Printers that once answered DLE EOT: their silence means not responding, not "no support".
  static std::set<QString>& dleEotCapable();
};

}  // namespace printer_bridge
