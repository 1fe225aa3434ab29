#pragma once

// The cook's actions on a ticket and its rows: complete the order, serve one unit, recall an
// item, select the order for the actions drawer, and print the served-items ticket a serve
// returns. A host is the widget that shows the ticket, with its busy flag; a callback that
// arrives after the host has gone only prints.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/data/models/kds_order.h"
#include "app/data/models/order_print.h"
#include "app/data/models/pos_printer_device.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"

namespace zelmora {

class KdsHistoryCompletedBloc;

class PrinterDeviceBloc;

// What the kitchen actions ask of the print holder.
class KdsTicketPrinter {
 public:
  virtual ~KdsTicketPrinter() = default;
  virtual std::vector<POSPrinterDevice> serviceReceiptDevices() const = 0;
  // Adds StartPrintServedItemEvent.
  virtual void printServedItems(ServedOrderPrint order) = 0;
  // Adds StartPrintServedItemListEvent: one served-items ticket per order.
  virtual void printServedItemList(std::vector<ServedOrderPrint> orders) {
    for (auto& order : orders) printServedItems(std::move(order));
  }
  // Adds PrintKitchenReceiptEvent for the order with the action "other".
  virtual void printKitchenTicket(const QString& orderId) = 0;
};

class PrinterDeviceBlocTicketPrinter final : public KdsTicketPrinter {
 public:
  explicit PrinterDeviceBlocTicketPrinter(std::shared_ptr<PrinterDeviceBloc> bloc)
      : bloc_(std::move(bloc)) {}
  std::vector<POSPrinterDevice> serviceReceiptDevices() const override;
  void printServedItems(ServedOrderPrint order) override;
  void printServedItemList(std::vector<ServedOrderPrint> orders) override;
  void printKitchenTicket(const QString& orderId) override;

 private:
  std::shared_ptr<PrinterDeviceBloc> bloc_;
};

// A page that has an actions drawer opens or closes it here.
class KdsActionDrawerHost {
 public:
  virtual ~KdsActionDrawerHost() = default;
  virtual void toggleActionDrawer() = 0;
};

// The widget an action runs for; gone (null) means no longer shown.
struct KdsActionHost {
  QPointer<QWidget> widget;
  std::function<void(bool)> setBusy;
};

// Whether some kitchen-ticket station is not a label printer.
bool kdsHasTicketStation(const std::shared_ptr<KdsTicketPrinter>& printer);
// Prints a served-items ticket when some kitchen-ticket station is not a label printer.
void kdsPrintServedItems(const ServedOrderPrint& order,
                         const std::shared_ptr<KdsTicketPrinter>& printer);

// "Order #12 - Completed" ("Order # - Completed" without a number).
QString kdsOrderCompletedText(const std::optional<std::int64_t>& incrementId);
// "Order #12 - Holds".
QString kdsOrderHeldText(const std::optional<std::int64_t>& incrementId);
// "Order #12 - ⚡ Priority" for an order that was not prioritised, else "Order #12 - Cancel".
QString kdsOrderPriorityText(const std::optional<std::int64_t>& incrementId, bool wasPrioritised);

class KdsOrderActionMixin {
 public:
  KdsOrderActionMixin(std::shared_ptr<KdsOrderBloc> orders,
                      std::shared_ptr<KdsTicketPrinter> printer)
      : orders_(std::move(orders)), printer_(std::move(printer)) {}

  // Serves every remaining item; nothing without an id or when nothing is left to serve.
  void onCompleteOrder(const KdsOrder& order, const KdsActionHost& host);
  // Selects the order, then asks the nearest page with a drawer to toggle it.
  void onSelectOrder(const KdsOrder& order, QWidget* from);
  static void toggleActionDrawer(QWidget* from);
  // The drawer's actions on the selected order, for `host` (gone: the answer is dropped). A
  // move or a priority change closes the drawer whatever the answer; a hold closes it only
  // once it is held.
  void onSetOrderPosition(KdsOrderPositionEnum position, QWidget* host);
  void onToggleOrderPriority(QWidget* host);
  // The phone's priority switch of one order: selects it, then toggles its priority; the toast
  // follows the order as it was tapped. No drawer is touched.
  void onToggleOrderPriorityForOrder(const KdsOrder& order, QWidget* host);
  void onPutOrderOnHoldPicker(const KdsOrder& order, QWidget* host);
  // Prints the order's kitchen ticket again on a ticket station; nothing without one.
  void onPrintOrder(const KdsOrder& order) const;
  // The held order's sheet.
  void onShowOrderOnHoldModal(const KdsOrder& order, QWidget* host);
  // The recall dialog of a completed order over `history` (none: the locator's).
  void onShowRecallClosedOrderModal(const KdsOrder& order, QWidget* host,
                                    std::shared_ptr<KdsHistoryCompletedBloc> history);
  void onPrint(const ServedOrderPrint& order) const { kdsPrintServedItems(order, printer_); }

 protected:
  std::shared_ptr<KdsOrderBloc> orders_;
  std::shared_ptr<KdsTicketPrinter> printer_;
};

class KdsOrderItemActionMixin {
 public:
  KdsOrderItemActionMixin(std::shared_ptr<KdsOrderBloc> orders,
                          std::shared_ptr<KdsTicketPrinter> printer)
      : orders_(std::move(orders)), printer_(std::move(printer)) {}

  void onServingItem(const QString& orderItemId, const KdsActionHost& host);
  void onRecallItem(const QString& orderId, const QString& orderItemId, std::int64_t qty,
                    const KdsActionHost& host);
  void onPrint(const ServedOrderPrint& order) const { kdsPrintServedItems(order, printer_); }

 protected:
  std::shared_ptr<KdsOrderBloc> orders_;
  std::shared_ptr<KdsTicketPrinter> printer_;
};

// The handler a serve or complete answers: prints a returned ticket (even after the host has
// gone), then clears busy and shows the error or the completion toast.
KdsServeCallback kdsServeCompletion(const KdsActionHost& host,
                                    std::shared_ptr<KdsTicketPrinter> printer);

}  // namespace zelmora
