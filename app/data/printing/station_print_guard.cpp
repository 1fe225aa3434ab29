/*
 * Awaits one station print operation and sorts its errors: printer status, printer connection and
 * unavailable-renderer exceptions leave unchanged, while any other error becomes one log entry and
 * a failed result.
 */
#include "app/data/printing/station_print_guard.h"

#include <exception>

#include "app/data/printing/printer_exceptions.h"

namespace zelmora {

QCoro::Task<PrintExecutionResult> guardStationPrint(
    QString operation, QString stationName, QCoro::Task<PrintExecutionResult> task,
    std::function<void(LogLevel, const QString& message)> log) {
  std::exception_ptr failure;
  try {
    co_return co_await std::move(task);
  } catch (const PrinterStatusException&) {
    throw;
  } catch (const PrinterConnectionException&) {
    throw;
  } catch (const ReceiptRendererUnavailable&) {
    // The job fails with its reason, not as a bare failed answer.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // `log` is called without a check, so callers must pass a function that holds a target.
  log(LogLevel::error, QStringLiteral("[%1] failed on \"%2\": ").arg(operation, stationName) +
                           printErrorText(failure));
  co_return PrintExecutionResult::failedResult();
}

}  // namespace zelmora
