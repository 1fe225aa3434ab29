/*
 * Sends prepared bytes to a station printer, or asks for its status, and reports the outcome as a
 * value. Both coroutines first open a session, where the kind of exception decides the answer, and
 * then use it, where any exception leads to close() and a failure answer.
 */
#include "app/data/printer_proxy/proxy_job_writer.h"

#include <exception>
#include <memory>

#include "app/common/utils/logger.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/station_session.h"

namespace zelmora {

namespace {

const QString kReady = QStringLiteral("ready");
const QString kConnectFailed = QStringLiteral("connectFailed");

QString statusName(printer_bridge::PrinterStatus status) {
  return QString::fromStdString(printer_bridge::toJson(status));
}

}  // namespace

ProxyJobWriter::ProxyJobWriter(StationPrinterDeps deps) : deps_(std::move(deps)) {
  // Replaces whatever network timeout the caller put into the deps.
  deps_.networkTimeout = kConnectTimeout;
}

// printer and bytes are taken by value so that they live in the coroutine across suspensions.
// deps_ is read after them too, so the writer must outlive the task. Exceptions from opening other
// than the four caught here pass on to the awaiting caller.
QCoro::Task<ProxyWriteResult> ProxyJobWriter::write(POSPrinterDevice printer, QByteArray bytes,
                                                    PrintCancellation cancel) const {
  std::unique_ptr<StationSession> session;
  try {
    StationPrinter station(printer, deps_);
    session = co_await station.open(cancel);
  } catch (const PrinterStatusException& notReady) {
    co_return ProxyWriteResult{false, statusName(notReady.status())};
  } catch (const PrinterConnectionException&) {
    co_return ProxyWriteResult{false, kConnectFailed};
  } catch (const StationWriteError&) {
    co_return ProxyWriteResult{false, kConnectFailed};
  } catch (const PrintTimeoutError&) {
    co_return ProxyWriteResult{false, kConnectFailed};
  }
  // Stored for later because C++ does not allow co_await inside a catch handler, and close() has
  // to be awaited.
  std::exception_ptr failure;
  try {
    co_await session->send(bytes);
    // A throw here also reports connectFailed, although send() had already finished.
    co_await session->disconnect();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return ProxyWriteResult{true, kReady};
  const QString line = QStringLiteral("[PROXY-PRINT] write failed on \"%1\": ")
                           .arg(printer.name.value_or(QString())) +
                       printErrorText(failure);
  if (deps_.log) {
    deps_.log(LogLevel::error, line);
  } else {
    logger().e(line);
  }
  co_await session->close();
  co_return ProxyWriteResult{false, kConnectFailed};
}

QCoro::Task<printer_bridge::PrinterStatus> ProxyJobWriter::probeStatus(
    POSPrinterDevice printer) const {
  std::unique_ptr<StationSession> session;
  try {
    StationPrinter station(printer, deps_);
    session = co_await station.open();
  } catch (const PrinterStatusException& notReady) {
    co_return notReady.status();
  } catch (const PrinterConnectionException&) {
    co_return printer_bridge::PrinterStatus::offline;
  } catch (...) {
    // Unlike write(), the probe turns any remaining exception from opening into an answer.
    co_return printer_bridge::PrinterStatus::unknown;
  }
  printer_bridge::PrinterStatus status = printer_bridge::PrinterStatus::unknown;
  bool failed = false;
  try {
    status = co_await session->printer().checkStatus();
    co_await session->disconnect();
  } catch (...) {
    failed = true;
  }
  // If disconnect() throws after a good checkStatus(), the status just read is dropped and
  // `unknown` is returned.
  if (failed) {
    co_await session->close();
    co_return printer_bridge::PrinterStatus::unknown;
  }
  co_return status;
}

}  // namespace zelmora
