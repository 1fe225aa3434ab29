/*
 * Prints labels, void tickets, table moves and served dishes on one station. Each method builds a
 * fresh StationOrderPrinting from the dependencies, awaits the matching operation and returns its
 * result unchanged. Because it is built per call, the user name and tax setting are those in force
 * when the print starts.
 */
#include "app/presentation/common/printer/follow_up_station_printer.h"

namespace zelmora {

// Each copies the deps first: the receipts repository must outlive the whole print.

QCoro::Task<PrintExecutionResult> AppFollowUpStationPrinter::printLabel(
    POSPrinterDevice station, OrderPrint order, PrintActionTypeEnum actionType,
    std::optional<PreparedKitchenPrint> prepared, bool force, PrintCancellation cancel) {
  // Declared before `print`, so it is destroyed after it. `print` holds only a raw pointer to the
  // receipts repository. Both live in the coroutine frame, so they survive suspension even if this
  // printer is destroyed meanwhile.
  const AppOrderStationPrinterDeps keep = deps_;
  const StationOrderPrinting print = stationOrderPrinting(keep);
  co_return co_await print.printLabel(std::move(station), std::move(order), actionType,
                                      std::move(prepared), force, std::move(cancel));
}

QCoro::Task<PrintExecutionResult> AppFollowUpStationPrinter::printVoidKitchenReceipt(
    POSPrinterDevice station, OrderPrint order, QString deviceName, bool isCancel,
    std::optional<PreparedKitchenPrint> prepared, PrintCancellation cancel) {
  const AppOrderStationPrinterDeps keep = deps_;
  const StationOrderPrinting print = stationOrderPrinting(keep);
  co_return co_await print.printVoidKitchenReceipt(std::move(station), std::move(order),
                                                   std::move(deviceName), isCancel,
                                                   std::move(prepared), std::move(cancel));
}

// The new table name comes before the old one, the reverse of startPrintMoveTable and
// printMoveTableTicket. Both are QString, so a swap would compile and print the move backwards.
QCoro::Task<PrintExecutionResult> AppFollowUpStationPrinter::printMoveTableReceipt(
    POSPrinterDevice station, QString deviceName, QString newTableName, QString oldTableName,
    OrderPrint order, PrintCancellation cancel) {
  const AppOrderStationPrinterDeps keep = deps_;
  const StationOrderPrinting print = stationOrderPrinting(keep);
  co_return co_await print.printMoveTableReceipt(std::move(station), std::move(deviceName),
                                                 std::move(newTableName), std::move(oldTableName),
                                                 std::move(order), std::move(cancel));
}

// Takes a ServedOrderPrint, not the OrderPrint the other three use.
QCoro::Task<PrintExecutionResult> AppFollowUpStationPrinter::printServedItem(
    POSPrinterDevice station, ServedOrderPrint order, QString deviceName,
    PrintCancellation cancel) {
  const AppOrderStationPrinterDeps keep = deps_;
  const StationOrderPrinting print = stationOrderPrinting(keep);
  co_return co_await print.printServedItem(std::move(station), std::move(order),
                                           std::move(deviceName), std::move(cancel));
}

}  // namespace zelmora
