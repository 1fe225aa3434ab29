#pragma once

// The two station operations the order print handlers queue: the customer bill and the kitchen
// ticket. The application's one prints through StationOrderPrinting with the signed-in user and
// the shop's tax flag as they are when the task runs.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/data/models/customer.h"
#include "app/data/models/order.h"
#include "app/data/models/order_print.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/printing/print_cancellation.h"
#include "app/data/printing/print_execution_result.h"
#include "app/data/printing/station_order_printing.h"

namespace zelmora {

class DataManager;
class ReceiptRepository;
class SignedInUser;

class OrderStationPrinter {
 public:
  virtual ~OrderStationPrinter() = default;
  virtual QCoro::Task<PrintExecutionResult> printOrder(POSPrinterDevice station,
                                                       PrintActionTypeEnum actionType,
                                                       bool autoPrint, bool isCashPayment,
                                                       std::optional<OrderStatusEnum> orderStatus,
                                                       CustomerReceiptImageRes receipt,
                                                       PrintCancellation cancel) = 0;
  virtual QCoro::Task<PrintExecutionResult> printOrderKitchen(POSPrinterDevice station,
                                                              OrderPrint order,
                                                              PrintActionTypeEnum actionType,
                                                              QString deviceName,
                                                              PrintCancellation cancel) = 0;
  // Whether a station has anything to do for the bill or the ticket: the handlers queue no
  // station that has not, so no card shows a print that never comes.
  virtual bool customerDue(const POSPrinterDevice& station, PrintActionTypeEnum actionType,
                           bool autoPrint, bool isCashPayment,
                           std::optional<OrderStatusEnum> orderStatus) const {
    return customerPrintDue(station, actionType, autoPrint, isCashPayment, orderStatus);
  }
  virtual bool kitchenDue(const POSPrinterDevice& station, PrintActionTypeEnum actionType,
                          const OrderPrint& order) const {
    return kitchenTicketDue(station, actionType, order);
  }
};

struct AppOrderStationPrinterDeps {
  std::shared_ptr<DataManager> data;            // the shop's tax flag
  std::shared_ptr<ReceiptRepository> receipts;  // the kitchen template; none: direct tickets
  std::shared_ptr<SignedInUser> user;           // none: no name on tickets
  StationPrinterDeps printer;                   // defaults: the application's transports
};

// The station printing of the application's deps, with the user and tax flag as they are now.
StationOrderPrinting stationOrderPrinting(const AppOrderStationPrinterDeps& deps);

class AppOrderStationPrinter final : public OrderStationPrinter {
 public:
  explicit AppOrderStationPrinter(AppOrderStationPrinterDeps deps) : deps_(std::move(deps)) {}
  QCoro::Task<PrintExecutionResult> printOrder(POSPrinterDevice station,
                                               PrintActionTypeEnum actionType, bool autoPrint,
                                               bool isCashPayment,
                                               std::optional<OrderStatusEnum> orderStatus,
                                               CustomerReceiptImageRes receipt,
                                               PrintCancellation cancel) override;
  QCoro::Task<PrintExecutionResult> printOrderKitchen(POSPrinterDevice station, OrderPrint order,
                                                      PrintActionTypeEnum actionType,
                                                      QString deviceName,
                                                      PrintCancellation cancel) override;

 private:
  StationOrderPrinting printing() const { return stationOrderPrinting(deps_); }
  AppOrderStationPrinterDeps deps_;
};

}  // namespace zelmora
