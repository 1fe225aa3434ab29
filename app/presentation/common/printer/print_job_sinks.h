#pragma once

// Where the dispatcher sends what it learns about a job: progress cards and the failure
// records of an order. The display and the records implement these.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/printer/print_job_type.h"
#include "app/data/models/kitchen_print_failure.h"
#include "app/data/models/pos_printer_device.h"

namespace zelmora {

enum class PrintDeviceStatus { preparing, printing, success, failed };

// One card: a job, a station or a receipt being prepared.
struct PrintDeviceProgress {
  QString id;  // job id, task id or preparing id
  QString title;
  PrintJobType jobType = PrintJobType::customer;
  PrintDeviceStatus status = PrintDeviceStatus::printing;
  std::optional<QString> error;
  std::optional<QString> ip;
  std::optional<QString> orderTag;

  bool operator==(const PrintDeviceProgress&) const = default;
};

class PrintProgressSink {
 public:
  virtual ~PrintProgressSink() = default;
  // Adds or updates the card of `report.id`.
  virtual void report(const PrintDeviceProgress& report) = 0;
  virtual void dismiss(const QString& id) = 0;
};

class PrintFailureStore {
 public:
  virtual ~PrintFailureStore() = default;
  // The station's last failure for the order; `itemIds` none: every line of the station.
  // `reprint`: what the job needs to print again that the server does not keep.
  virtual void recordPrintFailure(const POSPrinterDevice& station, const QString& error,
                                  const std::optional<std::vector<QString>>& itemIds,
                                  const QString& orderId, PrintJobType printType,
                                  const std::optional<PrintReprintContent>& reprint) = 0;
  // One station's failure of the order, or all of them without `deviceId`.
  virtual void clearPrintFailure(const QString& orderId,
                                 const std::optional<QString>& deviceId = std::nullopt) = 0;
};

}  // namespace zelmora
