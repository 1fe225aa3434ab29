#pragma once

// The job dispatcher of the print state holder. A handler hands it the stations of a job grouped
// by physical printer and a print function per station; it queues one task per station on that
// printer's own serial queue and returns at once. Each task runs with a time limit, and its
// outcome goes to the progress cards, the order's failure records, the server's print log and
// analytics. UI thread only.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/printer/print_job_type.h"
#include "app/common/wrappers/analytics_services/analytics_event.h"
#include "app/data/models/kitchen_print_failure.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/printing/print_analytics_context.h"
#include "app/data/printing/print_cancellation.h"
#include "app/data/printing/print_execution_result.h"

namespace zelmora {

class AnalyticsService;
class DataManager;
class PrintFailureStore;
class PrintProgressSink;
class ReceiptRepository;
class TimerScheduler;

// Printer key to the stations on that printer, in first-appearance order.
using PrinterGroups = std::vector<std::pair<QString, std::vector<POSPrinterDevice>>>;

// Prints one station's part of a job. Answers printed or skipped; failing is throwing. It must
// stop sending once `cancel` is cancelled (the task's time limit passed).
using StationPrint = std::function<QCoro::Task<PrintExecutionResult>(POSPrinterDevice station,
                                                                     PrintCancellation cancel)>;

struct PrintJobOptions {
  std::optional<std::vector<QString>> itemIds;  // the order lines printed, for failure records
  std::optional<QString> orderId;               // failures are recorded and cleared only with it
  std::optional<QString> orderTag;              // shown after the job title
  std::optional<QString> shiftId;
  std::optional<QString> oldTableName;
  std::optional<QString> newTableName;
  std::optional<PrintReprintContent> reprint;  // kept with a failure, to print it again
};

struct PrintDispatcherDeps {
  std::shared_ptr<AnalyticsService> analytics;  // none: nothing tracked
  std::shared_ptr<DataManager> data;            // the progress preference
  std::shared_ptr<ReceiptRepository> receipts;  // the print log; none: nothing logged
  std::shared_ptr<PrintProgressSink> progress;  // none: no cards
  std::shared_ptr<PrintFailureStore> failures;  // none: no records
  std::shared_ptr<TimerScheduler> timers;       // the task time limit; none: Qt timers
};

class PrintDispatcher {
 public:
  explicit PrintDispatcher(PrintDispatcherDeps deps);
  ~PrintDispatcher();
  PrintDispatcher(const PrintDispatcher&) = delete;
  PrintDispatcher& operator=(const PrintDispatcher&) = delete;

  // Groups stations by printer; a station without a printer key is left out.
  static PrinterGroups buildMapDevice(const std::vector<POSPrinterDevice>& stations);

  // Queues one task per station and returns without waiting for any of them.
  void enqueue(const PrinterGroups& groups, PrintJobType jobType, StationPrint print,
               PrintAnalyticsContext context, PrintJobOptions options = {});

  // For a job its handler could not prepare: every station it would have used fails at once
  // with `error`, as a failed station task would.
  void failJob(const PrinterGroups& groups, PrintJobType jobType, std::exception_ptr error,
               PrintAnalyticsContext context, PrintJobOptions options = {});

  // Shows a "preparing" card for a customer receipt and returns its id, to dismiss it later.
  QString startPreparing(const std::optional<QString>& orderTag);
  void dismissProgress(const QString& id);
  // A failed card for a job that failed before it had stations: `prefix` and the next job id.
  void reportPreparingFailed(const QString& prefix, PrintJobType jobType, const QString& error);

  // Completes once the station prints already queued have ended and their print log records
  // have been answered, or after `limit`: for a caller about to end the session they go with.
  QCoro::Task<> printLogsSent(std::chrono::milliseconds limit);

  // The title of a job's card in the current language.
  static QString jobLabel(PrintJobType type);
  static PrintFailureCode printFailureCode(const std::exception_ptr& error);

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace zelmora
