#pragma once

// The two order prints of one station: the customer bill (with the cash drawer after a cash
// payment) and the kitchen ticket. Each opens the printer once, sends every copy through that
// session and answers printed only when the printer confirmed the job. The two printer
// exceptions go to the dispatcher unchanged; any other error is logged and answers failed.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/common/utils/logger.h"
#include "app/data/models/customer.h"
#include "app/data/models/order.h"
#include "app/data/models/order_print.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/models/prepared_kitchen_print.h"
#include "app/data/printing/print_cancellation.h"
#include "app/data/printing/print_execution_result.h"
#include "app/data/printing/station_printer.h"

namespace zelmora {

class ReceiptImageRenderer;
class ReceiptRepository;
class StationSession;

// The lines a void ticket prints: those still on the order.
struct VoidPrintDelta {
  std::vector<OrderItemPrint> items;
};
VoidPrintDelta computeVoidDelta(const std::vector<OrderItemPrint>& items);

// Kitchen stations print either when the order is paid or when it is placed.
bool canPrintKitchenReceiptWhenPay(const POSPrinterDevice& station);
bool canPrintKitchenReceiptWhenPlaceOrder(const POSPrinterDevice& station);

// Whether a station's customer print has anything to do for the action: the bill, or the drawer
// after a cash payment. `orderStatus` is the order's status as the shop holds it now.
bool customerPrintDue(const POSPrinterDevice& station, PrintActionTypeEnum actionType,
                      bool autoPrint, bool isCashPayment,
                      std::optional<OrderStatusEnum> orderStatus);
// Whether a kitchen station prints a ticket of `order` for the action: one of the order's lines,
// with the categories it has now, is the station's.
bool kitchenTicketDue(const POSPrinterDevice& station, PrintActionTypeEnum actionType,
                      const OrderPrint& order);

class CashDrawerUtil {
 public:
  static QCoro::Task<> openDrawer(StationSession& session);
};

struct StationOrderPrintingDeps {
  StationPrinterDeps printer;
  ReceiptRepository* receipts = nullptr;     // the kitchen template; none: always direct
  ReceiptImageRenderer* renderer = nullptr;  // none: the process's HTML renderer
  // Fills in missing category ids from the cache; none: the order as given.
  std::function<QCoro::Task<OrderPrint>(OrderPrint)> populateCategories;
  QString userName;  // the signed-in user
  bool shopPricesIncludeTax = false;
  std::function<void(LogLevel, const QString& message)> log;  // none: the application's
};

class StationOrderPrinting {
 public:
  explicit StationOrderPrinting(StationOrderPrintingDeps deps);

  QCoro::Task<PrintExecutionResult> printOrder(POSPrinterDevice station,
                                               PrintActionTypeEnum actionType, bool autoPrint,
                                               bool isCashPayment,
                                               std::optional<OrderStatusEnum> orderStatus,
                                               CustomerReceiptImageRes receipt,
                                               PrintCancellation cancel = {}) const;

  QCoro::Task<PrintExecutionResult> printOrderKitchen(POSPrinterDevice station, OrderPrint order,
                                                      PrintActionTypeEnum actionType,
                                                      QString deviceName,
                                                      PrintCancellation cancel = {}) const;

  // The lines of a voided order or of an edit, at one kitchen station: `isCancel` for voided
  // and removed lines, off for the lines an edit added; `prepared` holds an edit's lines.
  QCoro::Task<PrintExecutionResult> printVoidKitchenReceipt(
      POSPrinterDevice station, OrderPrint order, QString deviceName, bool isCancel = false,
      std::optional<PreparedKitchenPrint> prepared = std::nullopt,
      PrintCancellation cancel = {}) const;

  // The move of an order to another table, at a kitchen station that prints table moves:
  // skipped when it does not, when no line of `order` is the station's, or without copies.
  QCoro::Task<PrintExecutionResult> printMoveTableReceipt(POSPrinterDevice station,
                                                          QString deviceName, QString newTableName,
                                                          QString oldTableName, OrderPrint order,
                                                          PrintCancellation cancel = {}) const;

  // The served lines of an order, at a station that prints served dishes.
  QCoro::Task<PrintExecutionResult> printServedItem(POSPrinterDevice station,
                                                    ServedOrderPrint order, QString deviceName,
                                                    PrintCancellation cancel = {}) const;

  // One sticker per unit of the station's lines, at a label station due for `actionType` (any
  // action with `force`); `prepared` holds an edit's lines and currency.
  QCoro::Task<PrintExecutionResult> printLabel(
      POSPrinterDevice station, OrderPrint order, PrintActionTypeEnum actionType,
      std::optional<PreparedKitchenPrint> prepared = std::nullopt, bool force = false,
      PrintCancellation cancel = {}) const;

 private:
  // Logs and answers failed for every error but the two printer exceptions.
  QCoro::Task<PrintExecutionResult> guarded(QString operation, QString stationName,
                                            QCoro::Task<PrintExecutionResult> task) const;
  QCoro::Task<PrintExecutionResult> printBillCopies(POSPrinterDevice station, std::int64_t copies,
                                                    bool openDrawer,
                                                    CustomerReceiptImageRes receipt,
                                                    PrintCancellation cancel) const;
  QCoro::Task<PrintExecutionResult> kitchenTicket(POSPrinterDevice station, OrderPrint order,
                                                  PrintActionTypeEnum actionType,
                                                  QString deviceName,
                                                  PrintCancellation cancel) const;
  QCoro::Task<PrintExecutionResult> voidTicket(POSPrinterDevice station, OrderPrint order,
                                               QString deviceName, bool isCancel,
                                               std::optional<PreparedKitchenPrint> prepared,
                                               PrintCancellation cancel) const;

  QCoro::Task<PrintExecutionResult> moveTableTicket(POSPrinterDevice station, QString deviceName,
                                                    QString newTableName, QString oldTableName,
                                                    OrderPrint order,
                                                    PrintCancellation cancel) const;
  QCoro::Task<PrintExecutionResult> servedTicket(POSPrinterDevice station, ServedOrderPrint order,
                                                 QString deviceName,
                                                 PrintCancellation cancel) const;
  QCoro::Task<PrintExecutionResult> labels(POSPrinterDevice station, OrderPrint order,
                                           PrintActionTypeEnum actionType,
                                           std::optional<PreparedKitchenPrint> prepared, bool force,
                                           PrintCancellation cancel) const;

  void log(LogLevel level, const QString& message) const;
  std::function<void(LogLevel, const QString&)> logSink() const;
  ReceiptImageRenderer& renderer() const;

  StationOrderPrintingDeps deps_;
};

}  // namespace zelmora
