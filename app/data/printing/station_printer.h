#pragma once

// Opens the printer of one station for a print operation: checks that the record says enough to
// reach it, builds the session for its paper and model, connects through the transport of its
// connection type with two retries, and refuses a printer that answers but is not ready. Each
// operation owns what it opened and disconnects it, also on its error path.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/utils/logger.h"
#include "app/common/utils/retry_options.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/printing/print_cancellation.h"
#include "printer_bridge/printer_manager/printer_manager.h"

namespace zelmora {

class StationSession;
class TimerScheduler;

struct StationPrinterDeps {
  // None: the capability file delivered with the application.
  std::function<QCoro::Task<printer_bridge::CapabilityProfile>()> loadProfile;
  // The transport maker of a kind; none: what the application registered at start.
  std::function<printer_bridge::PrinterManager::ConnectorFactory(printer_bridge::DeviceKind)>
      connectors;
  // Uniform in [0, 1), for the back-off jitter; none: a generator of the process.
  std::function<double()> random;
  std::shared_ptr<TimerScheduler> timers;  // the back-off waits; none: Qt timers
  // None: the application's logger.
  std::function<void(LogLevel, const QString& message)> log;
  // Connect time-out of network and relayed printers; also the bound on a printer that stops
  // taking bytes.
  std::chrono::milliseconds networkTimeout{5000};
};

class StationPrinter {
 public:
  static constexpr int kMaxAttempts = 3;
  static constexpr RetryOptions kRetry = kPrinterRetryOptions;

  explicit StationPrinter(POSPrinterDevice station, StationPrinterDeps deps = {});
  ~StationPrinter();

  const POSPrinterDevice& station() const { return station_; }

  static printer_bridge::PaperSize paperSizeOf(DevicePaperSize size);
  // Raster width and columns of the station's printer: by paper, narrower for 180-dpi models.
  printer_bridge::PrintWidth printWidth() const;

  // A connected, initialised printer, or PrinterConnectionException / PrinterStatusException;
  // StationWriteError when the initialise command is refused after the gate; any other error on
  // the way (the capability profile) goes on unchanged.
  QCoro::Task<std::unique_ptr<printer_bridge::PrinterManager>> connect();

  // connect, as the session every composer writes through.
  QCoro::Task<std::unique_ptr<StationSession>> open(PrintCancellation cancel = {});

  // One operation: open, run `body`, disconnect. On any error the printer is closed and the error
  // goes on; the operation is printed only when every write and the delivery were confirmed.
  // `disconnectDelayMs`: how long the transport waits before it closes (label printers).
  using SessionBody = std::function<QCoro::Task<>(StationSession&)>;
  QCoro::Task<> print(SessionBody body, PrintCancellation cancel = {},
                      std::optional<int> disconnectDelayMs = std::nullopt);

 private:
  void log(LogLevel level, const QString& message) const;
  // The "[PRINTER]" names of the station in log lines.
  QString quotedName() const;
  QString endpoint() const;
  // Fails a record that cannot reach a printer, before anything is opened.
  void validate() const;
  std::shared_ptr<const printer_bridge::PrinterDeviceConnector> device() const;
  QCoro::Task<> backOff(int attempt);

  POSPrinterDevice station_;
  StationPrinterDeps deps_;
};

}  // namespace zelmora
