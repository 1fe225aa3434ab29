#pragma once

// The print and station events of PrinterDeviceBloc. Callbacks are answered once: no value when
// the request was queued or there was nothing to print, "no_equipment_setting" when no station
// prints that kind of bill, else the error's text.

#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/data/models/edit_order_print.h"
#include "app/data/models/order.h"
#include "app/data/models/order_print.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/printing/print_analytics_context.h"

namespace zelmora {

// The parts of a shift report that can be asked for.
enum class ShiftReceiptModeType { total, product, ingredient, managerWithdrawal, staffBank };

struct UpdateDeviceNameEvent {
  QString name;
};
struct GetAllPrinterDeviceEvent {
  Completion callback;  // may be empty
};
// Answered after the reload; "persist_failed" when the station was not stored.
struct AddNewPrinterDeviceEvent {
  POSPrinterDevice device;
  Completion callback;
};
struct DeletePrinterDeviceEvent {
  QString id;
  Completion callback;  // may be empty; "persist_failed" when the delete was not stored
};
struct TestPrinterDeviceEvent {
  POSPrinterDevice device;
  std::function<void(bool)> callback;
};
// Answers "error" when no station of the profile works here (nothing changes), "persist_failed"
// when the new list was not stored (the old one stays).
struct SyncPrinterDeviceEvent {
  std::vector<POSPrinterDevice> devices;
  Completion callback;
};
struct RequestPermissionEvent {};
struct StartPrintCustomerReceiptEvent {
  QString orderId;
  // The transaction of one split row; kept for the row's receipt, read by no handler yet.
  std::optional<QString> orderTransactionId;
  Completion callback;
  bool reprint = false;
  PrintActionTypeEnum actionType = PrintActionTypeEnum::other;
  std::optional<QString> creditTransactionId;
  bool autoPrint = false;
  OrderStatusEnum orderStatus = OrderStatusEnum::draft;
  std::optional<QString> orderTag;
  bool isCashPayment = false;
  std::optional<PrintAnalyticsContext> analyticsContext;
};
struct SendPrintCustomerTypeEvent {
  QString orderId;
  Completion callback;
};
struct StartPrintVoidOrderEvent {
  QString orderId;
};
struct StartPrintPreparedEditOrderEvent {
  std::optional<PreparedKitchenPrint> added;
  std::optional<PreparedKitchenPrint> voided;
};
struct StartPrintShiftEvent {
  Completion callback;
  std::vector<ShiftReceiptModeType> modes;
  std::optional<QString> shiftId;
};
struct StartPrintServedItemEvent {
  ServedOrderPrint order;
};
struct StartPrintServedItemListEvent {
  std::vector<ServedOrderPrint> orders;
};
struct StartOpenDrawerEvent {};
struct StartPrintCreditBillEvent {
  QString transactionId;
  Completion callback;
};
struct StartPrintCreditBillDeclineEvent {
  QString transactionId;  // the declined card transaction
  Completion callback;
};
struct StartPrintListTransactionEvent {
  std::vector<QString> transactionIds;
  std::optional<PrintAnalyticsContext> analyticsContext;
};
struct StartPrintLabelEvent {
  OrderPrint order;
  std::optional<PreparedKitchenPrint> preparedPrint;
  PrintActionTypeEnum actionType = PrintActionTypeEnum::other;
  bool force = false;  // print regardless of the station's print-when rules
  std::optional<PrintAnalyticsContext> analyticsContext;
};
struct StartPrintQRCodePaymentEvent {
  QString qrData;
  std::optional<QImage> qrImage;  // printed instead of the text when given
  Completion callback;
};
struct PrintKitchenReceiptEvent {
  QString orderId;
  PrintActionTypeEnum actionType = PrintActionTypeEnum::other;
  std::optional<PrintAnalyticsContext> analyticsContext;
  std::optional<std::vector<POSPrinterDevice>> stations;  // a subset of the kitchen stations
  std::optional<std::vector<QString>> itemIds;            // a subset of the order's lines
};
struct StartPrintListOrderEvent {
  std::vector<QString> orderIds;
};
struct StartPrintMoveTableEvent {
  QString orderId;
  QString oldTableName;
  QString newTableName;
  std::optional<OrderPrint> order;  // none: fetched by id
};
// Prints one station's failed part of an order again. Answers "no_print_failure" when the order
// has no failure of that station and "reprint_unavailable" when its job type cannot reprint.
struct ReprintFailedJobEvent {
  QString orderId;
  QString deviceId;
  Completion callback;
};
struct StartPrintWithdrawalEvent {
  double amount = 0;
  QString reason;
  QString staffName;
  bool isAuto = false;
  Completion callback;
};

}  // namespace zelmora
