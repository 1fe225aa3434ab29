// Station management of the print state holder: add or update, delete, test and replace the
// stored stations, and the USB access request.

#include <QtCore/QElapsedTimer>

#include <exception>
#include <stdexcept>

#include "app/common/queue/queue_manager.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/printing/print_queues.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/small_ticket_printer.h"

namespace zelmora {

namespace {

const QString kPersistFailed = QStringLiteral("persist_failed");

// Only a present station in label mode counts as label. A missing one, such as a deleted id that
// the state did not hold, is reported as receipt.
PrinterMode stationMode(const std::optional<POSPrinterDevice>& station) {
  return station && station->mode == DevicePrinterMode::label ? PrinterMode::label
                                                              : PrinterMode::receipt;
}

// Sends one analytics event for a station change, whether or not it was stored. The failure code
// goes along only when `stored` is false, and a missing station gives the transport as unknown.
void trackConfigChanged(const PrinterDeviceBloc& bloc,
                        const std::optional<POSPrinterDevice>& station,
                        PrinterConfigOperation operation, bool stored) {
  const auto& analytics = bloc.deps().analytics;
  if (!analytics) return;
  const PrintTransport transport =
      station ? analyticsTransport(station->type) : PrintTransport::unknown;
  track(*analytics,
        AnalyticsEvent::printerConfigChanged(
            operation, stored ? AnalyticsOutcome::success : AnalyticsOutcome::failure, transport,
            stationMode(station),
            stored ? std::nullopt : std::optional(PrinterConfigFailureCode::persist_failed)));
}

// Throws instead of returning null, so callers use the result unchecked. The returned shared
// pointer keeps the store alive while a caller is suspended in a co_await.
std::shared_ptr<DataManager> requireStore(const PrinterDeviceBloc& bloc) {
  if (!bloc.deps().data) throw std::runtime_error("no storage");
  return bloc.deps().data;
}

// Reloads the stations, then answers `failure` when the write failed, else the reload's answer.
void reloadAnswering(PrinterDeviceBloc& bloc, bool stored, Completion callback) {
  // The reload runs later as an event of its own, so the write's result and the callback travel
  // inside its answer. It is requested after a failed write too, but then the reload's own answer
  // is dropped.
  bloc.add(GetAllPrinterDeviceEvent{
      [stored, callback = std::move(callback)](std::optional<QString> reloaded) {
        if (!callback) return;
        callback(stored ? std::move(reloaded) : std::optional(kPersistFailed));
      }});
}

// Adds or updates a station; the id decides which of the two is reported. The unnamed pointer and
// the event are taken by value so that both stay in the coroutine's frame across the co_awaits.
QCoro::Task<> addStation(PrinterDeviceBloc& bloc, std::shared_ptr<const void>,
                         AddNewPrinterDeviceEvent request) {
  auto data = requireStore(bloc);
  // Read before the write: afterwards the id would be found in either case, and a new station
  // would be reported as an update.
  const std::vector<POSPrinterDevice> stored = co_await data->getPrinters();
  const bool known = std::any_of(stored.begin(), stored.end(), [&](const POSPrinterDevice& d) {
    return d.id == request.device.id;
  });
  const bool written = co_await data->updatePrinter(request.device);
  trackConfigChanged(bloc, request.device,
                     known ? PrinterConfigOperation::update : PrinterConfigOperation::create,
                     written);
  reloadAnswering(bloc, written, std::move(request.callback));
}

QCoro::Task<> deleteStation(PrinterDeviceBloc& bloc, std::shared_ptr<const void>,
                            DeletePrinterDeviceEvent request) {
  // Copied out before the delete, because the analytics event needs the type and mode of a station
  // that the reload may no longer show. It stays empty when the id is not in the state.
  std::optional<POSPrinterDevice> station;
  if (const auto& devices = bloc.state().devices) {
    const auto found = std::find_if(devices->begin(), devices->end(),
                                    [&](const POSPrinterDevice& d) { return d.id == request.id; });
    if (found != devices->end()) station = *found;
  }
  // Stays false when the storage is missing, the delete throws or it answers false, so these cases
  // share one path: a failure event, a reload and "persist_failed".
  bool deleted = false;
  try {
    auto data = requireStore(bloc);
    deleted = co_await data->deletePrinter(request.id);
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("Failed to delete the printer station"),
               QString::fromUtf8(error.what()));
  }
  trackConfigChanged(bloc, station, PrinterConfigOperation::delete_, deleted);
  reloadAnswering(bloc, deleted, std::move(request.callback));
}

QCoro::Task<> syncStations(PrinterDeviceBloc& bloc, std::shared_ptr<const void>,
                           SyncPrinterDeviceEvent request) {
  const Completion callback = request.callback;
  try {
    std::vector<POSPrinterDevice> usable;
    // Stations without isSupportDevice are left out of the new list. A profile of three stations
    // with two supported ones stores two.
    std::copy_if(request.devices.begin(), request.devices.end(), std::back_inserter(usable),
                 [](const POSPrinterDevice& d) { return d.isSupportDevice; });
    // Nothing usable from the profile: the stations in use stay.
    if (usable.empty()) {
      if (callback) callback(QStringLiteral("error"));
      co_return;
    }
    auto data = requireStore(bloc);
    // Hands over the whole new list in one write. An exception here skips the reload and answers
    // at once with the error's text, while a plain false goes through the reload.
    const bool saved = co_await data->savePrinters(std::move(usable));
    reloadAnswering(bloc, saved, callback);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to replace the printer stations"), text);
    if (callback) callback(text);
  }
}

// The server's record of a test page that could not print.
void logFailedTest(const PrinterDeviceBloc& bloc, const POSPrinterDevice& station,
                   const std::exception_ptr& error, qint64 totalMs) {
  auto receipts = bloc.deps().receipts;
  if (!receipts) return;
  // The record needs a readable reason, so a text that is blank after trimming is replaced by a
  // fixed one.
  QString text = printErrorText(error).trimmed();
  if (text.isEmpty()) text = QStringLiteral("Test print failed");
  const bool timedOut = isTimeoutError(error);
  Json fields = Json::object();
  fields["isTimeout"] = timedOut;
  // A timeout gets its own code before the general classification is asked, so the two fields
  // about timeouts agree.
  fields["errorCode"] = timedOut
                            ? std::string("tcp_timeout")
                            : analyticsName(PrintDispatcher::printFailureCode(error)).toStdString();
  fields["connectionType"] = toJson(station.type);
  fields["paperSize"] = toJson(station.paperSize);
  fields["printerMode"] = toJson(station.mode);
  fields["totalMs"] = totalMs;
  fields["port"] = station.port;
  PrintLogRequest record;
  record.printType = QStringLiteral("test");
  record.printerName = station.name.value_or(QString());
  record.printerIp = station.ip;
  record.status = QStringLiteral("failed");
  record.error = text;
  record.metaData = std::move(fields);
  // Never awaited: the test's answer does not wait for the log.
  unawaited([](std::shared_ptr<ReceiptRepository> to, PrintLogRequest sent) -> QCoro::Task<> {
    // The lambda captures nothing: parameters are moved into the coroutine's frame, while captures
    // would die with the temporary lambda. Nobody awaits this task, so a failed send is caught and
    // logged here.
    try {
      co_await to->logPrint(std::move(sent));
    } catch (const std::exception& failed) {
      logger().e(QStringLiteral("Failed to send print log to server"),
                 QString::fromUtf8(failed.what()));
    }
  }(receipts, std::move(record)));
}

QCoro::Task<> testStation(PrinterDeviceBloc& bloc, std::shared_ptr<const void>,
                          TestPrinterDeviceEvent request) {
  // Started before the page is queued, so the reported time includes waiting behind other jobs of
  // the same printer.
  QElapsedTimer stopwatch;
  stopwatch.start();
  // The station comes from the request and not from the state, so it can be tested before it is
  // stored.
  const POSPrinterDevice station = request.device;
  std::optional<PrintFailureCode> failure;
  try {
    auto tickets = bloc.deps().tickets;
    if (!tickets) throw std::runtime_error("no station printing");
    // The id names the printer's queue. Without one there is nothing to queue on, and the throw
    // ends in the handler below as a failed test.
    const std::optional<QString> key = station.primaryId();
    if (!key) throw std::runtime_error("the station has no printer address");
    // On the printer's own queue, so a test page never interleaves with a ticket.
    const PrintExecutionResult result = co_await QueueManager::instance().add(
        printerQueueName(*key), [tickets, station]() -> QCoro::Task<PrintExecutionResult> {
          return tickets->printTest(station, {});
        });
    // A result without success but also without an exception counts as failed, yet sends no server
    // record; that is written only for a thrown error.
    if (!result.success) failure = PrintFailureCode::print_failed;
  } catch (...) {
    // Held as a pointer because the handler takes exceptions of any type, and the text, the
    // failure code and the server record are all derived from it.
    const std::exception_ptr error = std::current_exception();
    logger().e(QStringLiteral("Test print failed"), printErrorText(error));
    failure = PrintDispatcher::printFailureCode(error);
    logFailedTest(bloc, station, error, stopwatch.elapsed());
  }
  // `failure` is empty exactly when the page printed, so this one value gives the outcome, the
  // code and the callback's answer.
  if (const auto& analytics = bloc.deps().analytics) {
    track(*analytics, AnalyticsEvent::printerTestFinished(
                          failure ? AnalyticsOutcome::failure : AnalyticsOutcome::success,
                          analyticsTransport(station.type), stationMode(station),
                          stopwatch.elapsed(), failure));
  }
  if (request.callback) request.callback(!failure);
}

// Asks for access to one USB station after another; a station needs both its vendor and product id
// to be asked for. Each request has its own try, so a refused one does not stop the rest.
QCoro::Task<> requestAccess(PrinterDeviceBloc& bloc, std::shared_ptr<const void>) {
  auto tickets = bloc.deps().tickets;
  if (!tickets) co_return;
  // The loop runs over a copy made by enableDevices(), so a state change during a co_await does
  // not disturb it.
  for (const POSPrinterDevice& station : bloc.enableDevices()) {
    if (station.type != ConnectionType::usb || !station.vendorId || !station.productId) continue;
    try {
      co_await tickets->requestPermission(station);
    } catch (const std::exception& error) {
      logger().e(QStringLiteral("Printer access request failed"), QString::fromUtf8(error.what()));
    }
  }
}

}  // namespace

// A station counts as enabled when it has at least one bill type. A state without a list gives an
// empty result, and the returned copies can be kept across a suspension.
std::vector<POSPrinterDevice> PrinterDeviceBloc::enableDevices() const {
  std::vector<POSPrinterDevice> chosen;
  if (!state().devices) return chosen;
  std::copy_if(state().devices->begin(), state().devices->end(), std::back_inserter(chosen),
               [](const POSPrinterDevice& d) { return !d.billTypes.empty(); });
  return chosen;
}

// None of these handlers emits a state: after a write they add a GetAllPrinterDeviceEvent and
// leave the state to it. Adds are taken one at a time, so the list that one add reads is not
// changed by another add before its write.
void PrinterDeviceBloc::registerStationManagement() {
  using Out = Emitter<PrinterDeviceState>;
  on<AddNewPrinterDeviceEvent>(
      [this](const AddNewPrinterDeviceEvent& e, Out) { return addStation(*this, keepAlive(), e); },
      EventPolicy::sequential());
  on<DeletePrinterDeviceEvent>([this](const DeletePrinterDeviceEvent& e,
                                      Out) { return deleteStation(*this, keepAlive(), e); },
                               EventPolicy::sequential());
  on<TestPrinterDeviceEvent>(
      [this](const TestPrinterDeviceEvent& e, Out) { return testStation(*this, keepAlive(), e); });
  on<SyncPrinterDeviceEvent>(
      [this](const SyncPrinterDeviceEvent& e, Out) { return syncStations(*this, keepAlive(), e); });
  on<RequestPermissionEvent>(
      [this](const RequestPermissionEvent&, Out) { return requestAccess(*this, keepAlive()); });
}

}  // namespace zelmora
