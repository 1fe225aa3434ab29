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
#include "printer_bridge/src/models/device_info.h"
#include "printer_bridge/src/utils/network_analyzer.h"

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
  // A printer whose buffer takes the whole job reaches the query after it only once it has
  // printed the job. The wait for that answer allows the job's bytes at this pace (a 576-dot
  // raster at about 28 mm/s, slower than any receipt printer prints), within the limit.
  static constexpr int kSlowPrintBytesPerSecond = 8 * 1024;
  static constexpr std::chrono::milliseconds kConfirmLimit{10000};
  static constexpr int kDefaultDisconnectDelayMs = 1000;

  TCPPrinterConnector();
  ~TCPPrinterConnector() override;

  // Raises PrinterConnectionError when the socket cannot be opened within the record's time-out.
  QCoro::Task<bool> connect(DeviceConnectorPtr device) override;
  // True only when the printer's end acknowledged every byte. A hang-up or reset fails this and
  // every later send of the session; a write without progress for the record's time-out
  // aborts the job.
  QCoro::Task<bool> send(QByteArray bytes, DeviceConnectorPtr device = nullptr) override;
  // False when a send failed, or when a printer that answered its status at open does not
  // confirm the job afterwards: a blocking answer, or none within `confirmWait()`.
  QCoro::Task<bool> disconnect(std::optional<int> delayMs = std::nullopt,
                               DeviceConnectorPtr device = nullptr) override;
  // Each query waits at most 2 s whatever `timeout` says. A printer silent in its first
  // session is not asked again in this process.
  QCoro::Task<PrinterStatus> checkStatus(std::chrono::milliseconds timeout) override;
  // Resets the connection; the next job on this printer starts with the stall recovery.
  void abort() override;

  // Sent after a job that stalled, before anything else: completes one raster band at 576 dots
  // so the image command the printer was left inside ends (NUL is ignored elsewhere).
  static constexpr int kStallRecoveryBytes = 1728;
  static constexpr std::chrono::milliseconds kProgressPoll{10};

  // True while the socket is open and the printer has not closed it.
  bool isConnected() const;
  // How long the check after the job waits for the printer's answer: the query wait, and the
  // time a slow printer takes to print what was sent since connect.
  std::chrono::milliseconds confirmWait() const;
  const QString& printerKey() const { return printerKey_; }

  // The Epson discovery service lives on a channel nobody serves here; without an invoker, or
  // when it fails, the answer is false.
  using EpsonChannelInvoker = std::function<QCoro::Task<bool>(QString method)>;
  static void setEpsonChannelInvoker(EpsonChannelInvoker invoker);
  static QCoro::Task<bool> startEpsonDiscoveryService();
  static QCoro::Task<bool> stopEpsonDiscoveryService();

  // The network printers: the vendor's discovery (none serves it here), then every host of the
  // station's subnets that accepted on the printing port and is not listed yet, as tcp entries on
  // port 9100. The subnets are scanned one after another. Any failure gives an empty list.
  static QCoro::Task<std::vector<DeviceInfoModel>> discoverPrinters(
      NetworkScanOptions options = {});

 private:
  QCoro::Task<std::optional<uint8_t>> queryStatus(int n,
                                                  std::chrono::milliseconds limit = kQueryTimeout);
  QCoro::Task<std::optional<PrinterStatus>> queryAsbStatus(
      std::chrono::milliseconds limit = kQueryTimeout);
  // `recheck`: the one query after the job, with the answer mode seen at open.
  QCoro::Task<PrinterStatus> checkEscPosStatus(bool recheck);
  QCoro::Task<PrinterStatus> checkLabelStatus(std::chrono::milliseconds limit = kQueryTimeout);
  // Hands `bytes` to the socket and waits until the network stack took all of them; with
  // `acknowledged`, until the printer's end acknowledged them too.
  QCoro::Task<bool> writeAll(const QByteArray& bytes, bool acknowledged = false);
  // Waits while the data moves; fails when it stops for the write time-out or the printer
  // hangs up. Sets the session's failure and error text.
  QCoro::Task<bool> waitDrained(bool acknowledged);
  // Bytes handed over but not yet acknowledged by the printer's end.
  qint64 unacknowledged() const;
  void failSession(QString error);
  // Closes with a reset, so the network stack drops what it still holds.
  void resetSocket();
  QString closedError() const;
  void releaseSocket();
  // Waits for socket activity until `done` holds or `limit` passes; true when `done` holds.
  QCoro::Task<bool> waitUntil(std::function<bool()> done, std::chrono::milliseconds limit);
  void onReadyRead();
  void closeStream();

  std::unique_ptr<detail::SocketEvents> events_;
  std::unique_ptr<QTcpSocket> socket_;
  bool streamOpen_ = false;
  std::function<void(uint8_t)> listener_;
  QString printerKey_;
  qint64 requested_ = 0;     // bytes handed to the socket since connect
  qint64 written_ = 0;       // of those, bytes the network stack has taken
  qint64 acknowledged_ = 0;  // of those, bytes the printer's end acknowledged (last seen)
  std::chrono::milliseconds writeTimeout_ = TCPPrinterDeviceConnector::kDefaultTimeout;
  std::chrono::steady_clock::time_point lastProgress_;  // of the data outstanding
  bool failed_ = false;                                 // a send failed: the job is not whole
  bool stalled_ = false;         // the job was aborted (a write time-out or a cancel)
  bool sending_ = false;         // a send is under way: its command may be half written
  bool answeredAtOpen_ = false;  // the status query was answered in this session
  bool asbOnly_ = false;         // ... by automatic status back, not DLE EOT

  // Printers that once answered a status query: their silence means not responding.
  static std::set<QString>& answeredStatus();
  // Printers silent in their first session: asked no more, judged by delivery alone.
  static std::set<QString>& withoutStatus();
  // Printers whose last job stalled mid-command.
  static std::set<QString>& stalledPrinters();
};

}  // namespace printer_bridge
