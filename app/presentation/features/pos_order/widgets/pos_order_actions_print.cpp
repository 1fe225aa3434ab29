// The print operations of the order actions.

#include <QtCore/QPointer>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/features/pos_order/widgets/pos_order_printer.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/toast.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

// The order in the detail bloc's state wins because it is the one loaded last; deps_.order stands
// in until there is one. Both can be empty, so onPrint() and onPrintKitchen() check the result
// before they use it.
std::optional<PosOrder> PosOrderActions::currentOrder() const {
  if (deps_.detail && deps_.detail->state().order) return deps_.detail->state().order;
  return deps_.order;
}

// Sends the order from the deps, not currentOrder(), to the detail bloc, with the action
// travelling inside the event. Nothing happens, and the action is dropped, in detail mode or when
// the host, order or bloc is missing.
void PosOrderActions::addOrder(std::function<void()> action) {
  if (!host_ || deps_.isDetail || !deps_.order || !deps_.detail) return;
  deps_.detail->add(AddOrderDetailEvent{*deps_.order, std::move(action)});
}

void PosOrderActions::handlePrint() {
  onPrintSelection();
}

void PosOrderActions::onPrintSelection() {
  if (!host_) return;
  // With no kitchen ticket device there is nothing to choose between, so the customer receipt is
  // started without asking.
  if (!deps_.printer || deps_.printer->kitchenTicketDevices().empty()) {
    onPrint();
    return;
  }
  // The modal may call back after this object is gone; the QPointer is null by then and the choice
  // does nothing.
  QPointer<PosOrderActions> self(this);
  host_->run(PosOrderModal::showPrintReceiptTypeModal(
                 host_,
                 [self] {
                   if (self) self->onPrint();
                 },
                 [self] {
                   if (self) self->onPrintKitchen();
                 }),
             u"print type"_s);
}

void PosOrderActions::onPrint() {
  if (!host_) return;
  const std::optional<PosOrder> order = currentOrder();
  const QString orderId = order ? order->id.value_or(QString()) : QString();
  // The root navigator outlives the detail sheet the panel may sit on.
  QPointer<QWidget> toastContext = rootNavigatorOf(host_);
  // With no root navigator around the host, the toast falls back to the host itself.
  if (!toastContext) toastContext = host_.data();
  // This check comes before the printer check, so an order that can't be printed gives its message
  // even where no printer is set, while a missing printer ends the call silently.
  if (!order || !order->canPrint()) {
    ToastContainer::showError(toastContext, t().posOrder().orderCantPrint(),
                              t().common().notification());
    return;
  }
  if (!deps_.printer) return;
  std::optional<QString> tag;
  // An increment id of 27 gives the tag "#27"; without one the tag stays unset.
  if (order->incrementId) tag = u"#"_s + QString::number(*order->incrementId);
  StartPrintCustomerReceiptEvent event;
  event.orderId = orderId;
  event.callback = [toastContext](std::optional<QString> error) {
    // The callback may run late, so it holds the toast's widget weakly. An error other than
    // no_equipment_setting shows nothing here.
    if (!error || !toastContext) return;
    if (printerErrorTypeFromKey(*error) == PrinterErrorType::no_equipment_setting)
      ToastContainer::showError(toastContext, msg(PrinterErrorType::no_equipment_setting),
                                t().common().notification());
  };
  event.reprint = true;
  event.actionType = PrintActionTypeEnum::other;
  event.autoPrint = false;
  event.orderStatus = OrderStatusEnum::draft;
  event.orderTag = tag;
  event.isCashPayment = false;
  event.analyticsContext = PrintAnalyticsContext{PrintInvocation::manual, PrintIntent::reprint};
  deps_.printer->printCustomerReceipt(std::move(event));
  // In detail mode the order is fetched again once the print call returns. An empty id would name
  // no order, so it is skipped.
  if (deps_.isDetail && !orderId.isEmpty() && deps_.detail)
    deps_.detail->add(PosGetOrderEvent{orderId});
}

void PosOrderActions::onPrintKitchen() {
  if (!host_ || !deps_.printer) return;
  const std::optional<PosOrder> order = currentOrder();
  if (!order || !order->id || order->id->isEmpty()) return;
  const QString orderId = *order->id;
  std::shared_ptr<PosOrderPrinter> printer = deps_.printer;
  // The callbacks below hold the printer, the order id and a weak host instead of this object, so
  // they still work if the actions object goes before the sheet does.
  QPointer<ScreenBase> host = host_;
  auto closeSheet = [host] {
    if (!host) return;
    if (Navigator* root = rootNavigatorOf(host)) root->pop();
  };
  // Shared end of the three print choices: print all passes neither stations nor items, one device
  // passes a list of one station, and selected items pass their ids with whatever stations were
  // chosen.
  auto kitchen = [printer, orderId](std::optional<std::vector<POSPrinterDevice>> stations,
                                    std::optional<std::vector<QString>> itemIds) {
    PrintKitchenReceiptEvent event;
    event.orderId = orderId;
    event.actionType = PrintActionTypeEnum::other;
    event.stations = std::move(stations);
    event.itemIds = std::move(itemIds);
    printer->printKitchen(std::move(event));
  };
  KitchenPrintActions actions{
      .onPrintAll =
          [closeSheet, kitchen] {
            closeSheet();
            kitchen(std::nullopt, std::nullopt);
          },
      .onPrintDevice =
          [closeSheet, kitchen](const POSPrinterDevice& device) {
            closeSheet();
            kitchen(std::vector<POSPrinterDevice>{device}, std::nullopt);
          },
      .onPrintSelectedItems =
          [closeSheet, kitchen](std::vector<QString> itemIds,
                                std::optional<std::vector<POSPrinterDevice>> stations) {
            closeSheet();
            kitchen(std::move(stations), std::move(itemIds));
          },
      .onClearDeviceFailure =
          [printer, orderId](const POSPrinterDevice& device) {
            // Clearing a failure does not call closeSheet, unlike the print choices, so the sheet
            // stays for further work.
            printer->clearPrintFailure(orderId, device.id);
          },
      .onClearAllFailures = [printer, orderId] { printer->clearPrintFailure(orderId); },
  };
  // The devices and failures are read here, as the sheet opens, and handed over as they are at
  // that moment.
  host_->run(
      PosOrderModal::showKitchenPrintOptionsModal(
          host_, *order, printer->kitchenTicketDevices(), printer->getFailuresForOrder(orderId),
          std::move(actions), {.printer = printer, .interactor = deps_.interactor}),
      u"kitchen print options"_s);
}

}  // namespace zelmora
