/*
 * Defines the port for follow-up tickets and the implementation the application uses. A caller
 * picks the station, hands over the order data by value and awaits a PrintExecutionResult. The
 * implementation keeps only its dependencies and builds the printing object anew for each call, so
 * separate prints share no printing object.
 */
#pragma once

// The station operations of the tickets that follow an order's first kitchen ticket: labels,
// void and edit tickets, table moves and served dishes. The application's one prints through
// StationOrderPrinting, as the bill and kitchen operations do.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

#include "app/data/models/order_print.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/models/prepared_kitchen_print.h"
#include "app/data/printing/print_cancellation.h"
#include "app/data/printing/print_execution_result.h"
#include "app/presentation/common/printer/order_station_printer.h"

namespace zelmora {

// Arguments are passed by value so that a coroutine implementation owns them for the whole print,
// however long the caller's copies last. Each operation takes a PrintCancellation, which is handed
// down to the printing code.
class FollowUpStationPrinter {
 public:
  virtual ~FollowUpStationPrinter() = default;
  // `prepared` is optional: without it, the order itself is the only content passed on.
  virtual QCoro::Task<PrintExecutionResult> printLabel(POSPrinterDevice station, OrderPrint order,
                                                       PrintActionTypeEnum actionType,
                                                       std::optional<PreparedKitchenPrint> prepared,
                                                       bool force, PrintCancellation cancel) = 0;
  // `isCancel` and `prepared` travel together to the same printing operation, so one method serves
  // both variants of the ticket.
  virtual QCoro::Task<PrintExecutionResult> printVoidKitchenReceipt(
      POSPrinterDevice station, OrderPrint order, QString deviceName, bool isCancel,
      std::optional<PreparedKitchenPrint> prepared, PrintCancellation cancel) = 0;
  // Three QString arguments stand in a row: device, new table, old table. The compiler cannot
  // catch a mix-up.
  virtual QCoro::Task<PrintExecutionResult> printMoveTableReceipt(
      POSPrinterDevice station, QString deviceName, QString newTableName, QString oldTableName,
      OrderPrint order, PrintCancellation cancel) = 0;
  virtual QCoro::Task<PrintExecutionResult> printServedItem(POSPrinterDevice station,
                                                            ServedOrderPrint order,
                                                            QString deviceName,
                                                            PrintCancellation cancel) = 0;
};

// Holds no per-print state, so overlapping calls do not disturb each other here.
class AppFollowUpStationPrinter final : public FollowUpStationPrinter {
 public:
  explicit AppFollowUpStationPrinter(AppOrderStationPrinterDeps deps) : deps_(std::move(deps)) {}
  QCoro::Task<PrintExecutionResult> printLabel(POSPrinterDevice station, OrderPrint order,
                                               PrintActionTypeEnum actionType,
                                               std::optional<PreparedKitchenPrint> prepared,
                                               bool force, PrintCancellation cancel) override;
  QCoro::Task<PrintExecutionResult> printVoidKitchenReceipt(
      POSPrinterDevice station, OrderPrint order, QString deviceName, bool isCancel,
      std::optional<PreparedKitchenPrint> prepared, PrintCancellation cancel) override;
  QCoro::Task<PrintExecutionResult> printMoveTableReceipt(POSPrinterDevice station,
                                                          QString deviceName, QString newTableName,
                                                          QString oldTableName, OrderPrint order,
                                                          PrintCancellation cancel) override;
  QCoro::Task<PrintExecutionResult> printServedItem(POSPrinterDevice station,
                                                    ServedOrderPrint order, QString deviceName,
                                                    PrintCancellation cancel) override;

 private:
  // Copied into each running print, so destroying this object does not take the repositories away
  // from a print under way.
  AppOrderStationPrinterDeps deps_;
};

}  // namespace zelmora
