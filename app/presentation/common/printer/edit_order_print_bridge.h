#pragma once

// Hands the tickets of a saved order edit to the print state holder, looked up at each save so
// that a holder built later still prints.

#include <functional>
#include <memory>

#include "app/presentation/common/order/order_bloc.h"

namespace zelmora {

class PrinterDeviceBloc;
class PrintProgressSink;

class PrinterEditOrderBridge final : public EditOrderPrinter {
 public:
  PrinterEditOrderBridge(std::function<std::shared_ptr<PrinterDeviceBloc>()> printer,
                         std::shared_ptr<PrintProgressSink> progress)
      : printer_(std::move(printer)), progress_(std::move(progress)) {}

  void startPrintPreparedEditOrder(std::optional<PreparedKitchenPrint> added,
                                   std::optional<PreparedKitchenPrint> voided) override;
  void startPrintMoveTable(QString orderId, QString oldTableName, QString newTableName,
                           Order moved) override;
  void reportFailedJob(EditOrderFailedPrint job) override;

 private:
  std::function<std::shared_ptr<PrinterDeviceBloc>()> printer_;
  std::shared_ptr<PrintProgressSink> progress_;
};

}  // namespace zelmora
