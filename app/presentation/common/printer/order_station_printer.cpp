/*
 * Builds the printing object from the application's dependencies and prints bills and kitchen
 * tickets through it. stationOrderPrinting is also what the follow-up tickets use, so a setting
 * added there reaches them too.
 */
#include "app/presentation/common/printer/order_station_printer.h"

#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/data/repositories/signed_in_user.h"

namespace zelmora {

// The result borrows the receipts repository as a raw pointer, so the caller must keep a copy of
// `app` alive for as long as it prints.
StationOrderPrinting stationOrderPrinting(const AppOrderStationPrinterDeps& app) {
  StationOrderPrintingDeps deps;
  deps.printer = app.printer;
  deps.receipts = app.receipts.get();
  // A missing user and a user without a name both end as an empty name.
  if (app.user) deps.userName = app.user->name().value_or(QString());
  // Without a data manager the field keeps its own default.
  if (app.data) deps.shopPricesIncludeTax = app.data->getPriceIncludedTax();
  return StationOrderPrinting(std::move(deps));
}

QCoro::Task<PrintExecutionResult> AppOrderStationPrinter::printOrder(
    POSPrinterDevice station, PrintActionTypeEnum actionType, bool autoPrint, bool isCashPayment,
    std::optional<OrderStatusEnum> orderStatus, CustomerReceiptImageRes receipt,
    PrintCancellation cancel) {
  // The receipts repository is kept alive by the copy of the deps for the whole print.
  const AppOrderStationPrinterDeps keep = deps_;
  const StationOrderPrinting print = printing();
  co_return co_await print.printOrder(std::move(station), actionType, autoPrint, isCashPayment,
                                      orderStatus, std::move(receipt), std::move(cancel));
}

QCoro::Task<PrintExecutionResult> AppOrderStationPrinter::printOrderKitchen(
    POSPrinterDevice station, OrderPrint order, PrintActionTypeEnum actionType, QString deviceName,
    PrintCancellation cancel) {
  // Declared ahead of `print` so that it is released last.
  const AppOrderStationPrinterDeps keep = deps_;
  const StationOrderPrinting print = printing();
  co_return co_await print.printOrderKitchen(std::move(station), std::move(order), actionType,
                                             std::move(deviceName), std::move(cancel));
}

}  // namespace zelmora
