/*
 * Takes a station's settings to an open print session and runs a job's body in it. The settings
 * are checked first, then a connector for the transport is tried with pauses between attempts, and
 * the connected printer must pass a status check and, in ESC/POS, a reset before it is handed on.
 * `print` drives the whole path: `open` wraps `connect` and the cancellation checks, the body
 * writes, and the session is disconnected, or closed on an error. Failures leave as exceptions, so
 * a caller that gets a printer or session back has one that passed these steps.
 */
#include "app/data/printing/station_printer.h"

#include <coroutine>
#include <exception>
#include <optional>
#include <random>
#include <utility>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/json/json_codec.h"
#include "app/common/utils/application_end.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/station_session.h"

namespace zelmora {

namespace {

using printer_bridge::DeviceKind;
using printer_bridge::PaperSize;
using printer_bridge::PrinterManager;
using printer_bridge::PrinterStatus;

// The generator is seeded once and kept for the whole process; results lie from 0.0 up to, but not
// including, 1.0.
double processRandom() {
  static std::mt19937_64 generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

QString orNull(const std::optional<QString>& value) {
  return value ? *value : QStringLiteral("null");
}

QString statusName(PrinterStatus status) {
  return QString::fromStdString(printer_bridge::toJson(status));
}

// These words only fill the message about a missing connector; tcp leaves the switch and gets the
// final return.
QString transportWord(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::usb:
      return QStringLiteral("spooler");
    case DeviceKind::proxy:
      return QStringLiteral("relay");
    case DeviceKind::sunmi:
      return QStringLiteral("built-in printer");
    case DeviceKind::tcp:
      break;
  }
  return QStringLiteral("network");
}

// Resumes the waiting coroutine when the scheduler's call falls due; a frame destroyed while
// waiting cancels the call, so nothing resumes it afterwards.
class ScheduledWait {
 public:
  // The delay runs from construction, not from `co_await`. If it has already passed by then, `due`
  // is set and `await_ready` lets the coroutine go on without suspending. The callback holds the
  // shared state rather than `this`, so it never touches a destroyed wait.
  ScheduledWait(TimerScheduler& timers, std::chrono::milliseconds delay)
      : state_(std::make_shared<State>()) {
    handle_ = timers.callAfter(delay, [state = state_] { state->finish(); });
  }
  // `endId` is 0 here if the coroutine never suspended or the application-end callback has already
  // run; after a normal timer call it still names a registered callback, which is removed here.
  ~ScheduledWait() {
    handle_.cancel();
    application_end::remove(std::exchange(state_->endId, 0));
  }
  ScheduledWait(const ScheduledWait&) = delete;
  ScheduledWait& operator=(const ScheduledWait&) = delete;

  bool await_ready() const noexcept { return state_->due; }
  void await_suspend(std::coroutine_handle<> waiter) {
    state_->waiter = waiter;
    // A timer still pending when the application object goes is freed with it and never
    // fires: the pause ends then instead, so the connection ends and its frame goes.
    state_->endId = application_end::add([state = state_] {
      // Cleared before `finish`, because resuming the coroutine can destroy this wait inside that
      // very call, and its destructor must not then remove the callback that is still running.
      state->endId = 0;
      state->finish();
    });
  }
  void await_resume() const noexcept {}

 private:
  struct State {
    bool due = false;
    std::coroutine_handle<> waiter;
    int endId = 0;

    void finish() {
      due = true;
      // The handle is taken out before it is resumed, so the timer and the application-end
      // callback together resume the coroutine at most once. With no waiter stored yet, only `due`
      // changes.
      if (auto waiter = std::exchange(this->waiter, {})) waiter.resume();
    }
  };
  std::shared_ptr<State> state_;
  TimerHandle handle_;
};

}  // namespace

StationPrinter::StationPrinter(POSPrinterDevice station, StationPrinterDeps deps)
    : station_(std::move(station)), deps_(std::move(deps)) {}

StationPrinter::~StationPrinter() = default;

// The return after the switch serves mm80 and also any value outside the enumerators.
PaperSize StationPrinter::paperSizeOf(DevicePaperSize size) {
  switch (size) {
    case DevicePaperSize::mm58:
      return PaperSize::mm58;
    case DevicePaperSize::mm76:
      return PaperSize::mm76;
    case DevicePaperSize::mm80:
      break;
  }
  return PaperSize::mm80;
}

printer_bridge::PrintWidth StationPrinter::printWidth() const {
  return printer_bridge::printWidthFor(paperSizeOf(station_.paperSize), station_.series());
}

void StationPrinter::log(LogLevel level, const QString& message) const {
  if (deps_.log) {
    deps_.log(level, message);
  } else {
    logger().log(level, message);
  }
}

QString StationPrinter::quotedName() const {
  return QLatin1Char('"') + station_.name.value_or(QString()) + QLatin1Char('"');
}

QString StationPrinter::endpoint() const {
  return QStringLiteral("ConnectionType.%1 / %2:%3")
      .arg(QString::fromStdString(zelmora::toJson(station_.type)), orNull(station_.ip))
      .arg(station_.port);
}

// Runs before any connection work, so a station with missing settings fails at once without
// retries, reported as one attempt. The built-in printer needs no setting. A relay needs both its
// address and a printer id: with the address set and the id absent, the message shows the address
// and "null", and the exception carries the address too.
void StationPrinter::validate() const {
  std::optional<QString> reason;
  std::optional<QString> ip;
  switch (station_.type) {
    case ConnectionType::usb:
      if (station_.connectionName.value_or(QString()).isEmpty())
        reason = QStringLiteral("Windows USB connectionName is empty for ") + quotedName();
      break;
    case ConnectionType::tcp:
    case ConnectionType::blt:
      // A Bluetooth printer is reached over the network here; its missing address is the same
      // fault.
      if (!station_.ip) reason = QStringLiteral("TCP IP is null for ") + quotedName();
      break;
    case ConnectionType::pos_proxy:
      if (!station_.ip || !station_.remotePrinterId) {
        reason = QStringLiteral("Proxy IP (%1) or remotePrinterId (%2) missing for ")
                     .arg(orNull(station_.ip), orNull(station_.remotePrinterId)) +
                 quotedName();
        ip = station_.ip;
      }
      break;
    case ConnectionType::sunmi_internal:
      break;
  }
  if (!reason) return;
  log(LogLevel::warning, QStringLiteral("[PRINTER] Connect skipped: ") + *reason);
  PrinterConnectionException::Details details;
  details.printerName = station_.name.value_or(QString());
  details.ip = ip;
  details.connectionType = station_.type;
  details.attempts = 1;
  details.causeText = reason;
  throw PrinterConnectionException(std::move(details));
}

// Relies on `validate` having run: the USB name, the network address and the relay id are then
// present, so their empty fallbacks are not reached through `connect`.
std::shared_ptr<const printer_bridge::PrinterDeviceConnector> StationPrinter::device() const {
  const QString name = station_.name.value_or(QString());
  const int port = static_cast<int>(station_.port);
  switch (station_.type) {
    case ConnectionType::usb:
      return std::make_shared<printer_bridge::USBPrinterDeviceConnector>(
          name, station_.connectionName.value_or(QString()));
    case ConnectionType::sunmi_internal:
      return std::make_shared<printer_bridge::SunmiPrinterDeviceConnector>(name);
    case ConnectionType::pos_proxy:
      return std::make_shared<printer_bridge::ProxyPrinterDeviceConnector>(
          name, station_.ip.value_or(QString()), port, station_.remotePrinterId.value_or(QString()),
          deps_.networkTimeout);
    case ConnectionType::tcp:
    case ConnectionType::blt:
      break;
  }
  return std::make_shared<printer_bridge::TCPPrinterDeviceConnector>(
      name, station_.ip.value_or(QString()), port, deps_.networkTimeout);
}

// The random number is passed to the retry policy along with the number of the attempt that just
// failed; the cast to milliseconds drops any fraction.
QCoro::Task<> StationPrinter::backOff(int attempt) {
  const double r = deps_.random ? deps_.random() : processRandom();
  const auto delay =
      std::chrono::duration_cast<std::chrono::milliseconds>(kRetry.delay(attempt, r));
  // Declared before `wait`, so it is destroyed after it: the scheduler is still held while the
  // wait cancels its call, even when the frame is dropped in mid-pause.
  const std::shared_ptr<TimerScheduler> timers = deps_.timers ? deps_.timers : qtTimerScheduler();
  ScheduledWait wait(*timers, delay);
  co_await wait;
}

// Returns a connected printer that is past the status gate and, for ESC/POS, reset. The order
// matters: width and command language are set before connecting because the status query uses the
// language.
QCoro::Task<std::unique_ptr<PrinterManager>> StationPrinter::connect() {
  validate();

  printer_bridge::CapabilityProfile profile;
  if (deps_.loadProfile) {
    profile = co_await deps_.loadProfile();
  } else {
    profile = co_await printer_bridge::CapabilityProfile::load();
  }
  auto printer = std::make_unique<PrinterManager>(paperSizeOf(station_.paperSize), profile);
  printer->setPrintWidth(printWidth());
  // A label printer gets its own language only, and is asked its status in it.
  if (station_.mode == DevicePrinterMode::label)
    printer->setCommandLanguage(printer_bridge::CommandLanguage::tsc);

  const auto device = this->device();
  const DeviceKind kind = device->kind();
  const PrinterManager::ConnectorFactory factory =
      deps_.connectors ? deps_.connectors(kind) : PrinterManager::connectorFactory(kind);

  PrinterConnectionException::Details details;
  details.printerName = station_.name.value_or(QString());
  details.ip = station_.ip;
  details.port = static_cast<int>(station_.port);
  details.connectionType = station_.type;

  if (!factory) {
    // No transport of this kind in this build (the relay client until it is installed):
    // retrying cannot help.
    const QString reason =
        QStringLiteral("No %1 connector is available for ").arg(transportWord(kind)) + quotedName();
    log(LogLevel::warning, QStringLiteral("[PRINTER] Connect skipped: ") + reason);
    details.attempts = 1;
    details.causeText = reason;
    throw PrinterConnectionException(std::move(details));
  }

  bool connected = false;
  int attempt = 1;
  std::exception_ptr lastError;
  // Each attempt gets a new connector from the factory. Were `kMaxAttempts` 3, the pauses would
  // follow attempts 1 and 2, and attempt 3 would leave the loop without one.
  for (;; ++attempt) {
    // Kept outside the handler because a coroutine may not `co_await` inside a catch block, and
    // the pause before the next attempt is awaited below.
    std::exception_ptr error;
    try {
      // The printer is initialised only once it passed the status gate.
      connected = co_await printer->connect(device, factory(), false);
    } catch (...) {
      error = std::current_exception();
    }
    if (connected) break;
    const bool last = attempt >= kMaxAttempts;
    const QString where = QStringLiteral(" (") + endpoint() + QLatin1Char(')');
    if (error) {
      // A later attempt that merely returns false does not clear this, so the final exception's
      // cause can stem from an earlier attempt.
      lastError = error;
      // The name and error text are appended after the `arg` calls, so a percent sign in them is
      // not taken for a placeholder.
      const QString line = QStringLiteral("[PRINTER] Connect attempt %1/%2 threw error for ")
                               .arg(attempt)
                               .arg(kMaxAttempts) +
                           quotedName() + where + QStringLiteral(": ") + printErrorText(error);
      if (last) {
        log(LogLevel::error, line);
      } else {
        log(LogLevel::warning, line + QStringLiteral(", retrying..."));
      }
    } else if (!last) {
      log(LogLevel::warning, QStringLiteral("[PRINTER] Connect attempt %1/%2 returned false for ")
                                     .arg(attempt)
                                     .arg(kMaxAttempts) +
                                 quotedName() + where + QStringLiteral(", retrying..."));
    }
    // A last attempt that returned false has logged nothing yet; the failure line after the loop
    // reports it.
    if (last) break;
    co_await backOff(attempt);
  }

  if (!connected) {
    // The break skips the increment, so this is the number of attempts really made.
    details.attempts = attempt;
    details.cause = lastError;
    PrinterConnectionException failure(std::move(details));
    log(LogLevel::error, QStringLiteral("[PRINTER] ERROR CONNECT: ") + failure.toString());
    throw failure;
  }

  const PrinterStatus status = co_await printer->checkStatus();
  const QString who =
      QStringLiteral(" (%1 / %2)").arg(station_.name.value_or(QString()), orNull(station_.ip));
  log(LogLevel::debug, QStringLiteral("[PRINTER] ") + statusName(status) + who);
  // A blocking status is not retried: the connection is given up and the status is thrown as its
  // own exception type.
  if (printer_bridge::isBlocking(status)) {
    log(LogLevel::error, QStringLiteral("[PRINTER] NOT READY: ") + statusName(status) + who);
    try {
      co_await printer->disconnect(0);
    } catch (...) {
      // The status is what the job reports.
    }
    throw PrinterStatusException(status);
  }
  if (status == PrinterStatus::paperNearEnd)
    log(LogLevel::warning, QStringLiteral("[PRINTER] PAPER NEAR END") + who);
  // The language test comes first, so a label printer set to TSC is never sent the reset.
  if (printer->commandLanguage() == printer_bridge::CommandLanguage::escPos &&
      !co_await printer->reset()) {
    // The job's first write: it fails as any refused write does.
    const QString reason = printer->lastError().isEmpty()
                               ? QStringLiteral("the printer did not take the data")
                               : printer->lastError();
    try {
      co_await printer->disconnect(0);
    } catch (...) {
      // The refused write is what the job reports.
    }
    throw StationWriteError(reason.toStdString());
  }
  co_return printer;
}

// Cancellation is checked on both sides of `connect`, which can last through several attempts and
// pauses. A cancel that arrives meanwhile closes the new session before it throws.
QCoro::Task<std::unique_ptr<StationSession>> StationPrinter::open(PrintCancellation cancel) {
  cancel.throwIfCancelled();
  auto printer = co_await connect();
  auto session = std::make_unique<StationSession>(std::move(printer), cancel);
  if (cancel.isCancelled()) {
    co_await session->close();
    cancel.throwIfCancelled();
  }
  co_return session;
}

// `body` is held by this coroutine's frame, so its captures live until the job ends, but the
// session it is given is destroyed on return and must not be kept.
QCoro::Task<> StationPrinter::print(SessionBody body, PrintCancellation cancel,
                                    std::optional<int> disconnectDelayMs) {
  std::unique_ptr<StationSession> session = co_await open(cancel);
  std::exception_ptr failure;
  try {
    co_await body(*session);
    // Inside the try, so a failing disconnect also ends in `close` and reaches the caller.
    co_await session->disconnect(disconnectDelayMs);
  } catch (...) {
    failure = std::current_exception();
  }
  // The close is awaited here since it cannot be awaited in the handler; the first error is
  // rethrown once it completes.
  if (failure) {
    co_await session->close();
    std::rethrow_exception(failure);
  }
}

}  // namespace zelmora
