/*
 * Turns what staff do to an order or one of its lines into events for `orders_`, and the answers
 * into toasts, printed tickets and drawer toggles. Each handler checks its preconditions, marks
 * the host busy where it offers that, and adds the event with a callback. The callbacks can run
 * after the screen has gone, so they test the host widget before touching any interface. Serving a
 * line and completing an order share `kdsServeCompletion`; printing goes through the
 * `KdsTicketPrinter` interface, whose implementation here forwards to the printer bloc.
 */
#include "app/presentation/features/kds/widgets/kds_order_actions.h"

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/kds/widgets/kds_hold_dialogs.h"
#include "app/presentation/features/kds/widgets/kds_recall_dialog.h"
#include "app/presentation/kit/toast.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

std::vector<POSPrinterDevice> PrinterDeviceBlocTicketPrinter::serviceReceiptDevices() const {
  return bloc_->serviceReceiptDevices();
}

// Only adds an event to the bloc; nothing comes back to the caller about whether the print worked.
void PrinterDeviceBlocTicketPrinter::printServedItems(ServedOrderPrint order) {
  bloc_->add(StartPrintServedItemEvent{std::move(order)});
}

void PrinterDeviceBlocTicketPrinter::printServedItemList(std::vector<ServedOrderPrint> orders) {
  bloc_->add(StartPrintServedItemListEvent{std::move(orders)});
}

void PrinterDeviceBlocTicketPrinter::printKitchenTicket(const QString& orderId) {
  bloc_->add(
      PrintKitchenReceiptEvent{.orderId = orderId, .actionType = PrintActionTypeEnum::other});
}

// True if at least one service receipt device is not in label mode. No printer, an empty list or
// label devices alone give false; one label device and one other give true.
bool kdsHasTicketStation(const std::shared_ptr<KdsTicketPrinter>& printer) {
  if (!printer) return false;
  const auto stations = printer->serviceReceiptDevices();
  return std::any_of(stations.begin(), stations.end(),
                     [](const auto& d) { return d.mode != DevicePrinterMode::label; });
}

void kdsPrintServedItems(const ServedOrderPrint& order,
                         const std::shared_ptr<KdsTicketPrinter>& printer) {
  if (kdsHasTicketStation(printer)) printer->printServedItems(order);
}

// Number 42 gives "#42" inside the translated order text. Without a number the "#" stands alone,
// and the message is still shown.
QString kdsOrderCompletedText(const std::optional<std::int64_t>& incrementId) {
  const QString number = u'#' + (incrementId ? QString::number(*incrementId) : QString());
  return t().kds().kdsOrderOrderId({.orderId = number}) + u" - "_s + t().common().completed();
}

QString kdsOrderHeldText(const std::optional<std::int64_t>& incrementId) {
  const QString number = u'#' + (incrementId ? QString::number(*incrementId) : QString());
  return t().kds().kdsOrderOrderId({.orderId = number}) + u" - "_s + t().kds().kdsMenuHold();
}

// `wasPrioritised` is the state before the change: an order that had priority has just lost it, so
// the text says cancelled.
QString kdsOrderPriorityText(const std::optional<std::int64_t>& incrementId, bool wasPrioritised) {
  const QString number = u'#' + (incrementId ? QString::number(*incrementId) : QString());
  return t().kds().kdsOrderOrderId({.orderId = number}) + u" - "_s +
         (wasPrioritised ? t().common().cancel() : t().kds().kdsPriorityFilterPriority());
}

// The callback holds its own copies of the host and the printer pointer, so it doesn't depend on
// the mixin that created it.
KdsServeCallback kdsServeCompletion(const KdsActionHost& host,
                                    std::shared_ptr<KdsTicketPrinter> printer) {
  return [host, printer = std::move(printer)](const KdsServeOutcome& outcome) {
    // Printing comes before the widget check on purpose of order: a served ticket is still printed
    // when the screen was closed while the answer was on its way.
    if (outcome.order) kdsPrintServedItems(*outcome.order, printer);
    if (!host.widget) return;
    // Cleared before the error check, so a failed serve also frees the controls.
    if (host.setBusy) host.setBusy(false);
    if (outcome.error) {
      ToastContainer::showError(host.widget, kdsOrderErrorMessage(*outcome.error));
      return;
    }
    // A missing `isDone` counts as not done, so serving one line of several prints without
    // announcing a completed order.
    if (outcome.order && outcome.isDone.value_or(false))
      ToastContainer::showSuccess(host.widget, kdsOrderCompletedText(outcome.order->incrementId));
  };
}

// All checks come before `setBusy(true)`, because only the callback clears it; returning after
// that point would leave the host busy. Orders that are not being served are ignored.
void KdsOrderActionMixin::onCompleteOrder(const KdsOrder& order, const KdsActionHost& host) {
  if (!host.widget || !order.id || !orders_) return;
  if (!order.isServing()) return;
  if (host.setBusy) host.setBusy(true);
  orders_->add(KdsCompleteOrderEvent{order, kdsServeCompletion(host, printer_)});
}

// The selection is added before the drawer is toggled, so the event for the order the drawer is to
// act on is already on its way.
void KdsOrderActionMixin::onSelectOrder(const KdsOrder& order, QWidget* from) {
  if (!orders_) return;
  orders_->add(KdsOrderSelectOrder{order});
  toggleActionDrawer(from);
}

// Climbs from the widget itself through its parents and stops at the first drawer host, so nested
// hosts don't both react. A null widget or no host does nothing.
void KdsOrderActionMixin::toggleActionDrawer(QWidget* from) {
  for (QWidget* w = from; w; w = w->parentWidget()) {
    if (auto* page = dynamic_cast<KdsActionDrawerHost*>(w)) {
      page->toggleActionDrawer();
      return;
    }
  }
}

namespace {

// The answer of a move or a priority change: the generic toast on a failure, then the drawer
// closes either way.
Completion drawerActionDone(QWidget* host) {
  // The `QPointer` turns null when the widget is destroyed, which makes a late answer harmless.
  return [host = QPointer<QWidget>(host)](std::optional<QString> error) {
    if (!host) return;
    if (error) ToastContainer::showError(host, t().common().networkFailed());
    KdsOrderActionMixin::toggleActionDrawer(host);
  };
}

}  // namespace

// The event names no order, and neither does the one in `onToggleOrderPriority`; the order has to
// be selected beforehand, as `onSelectOrder` does.
void KdsOrderActionMixin::onSetOrderPosition(KdsOrderPositionEnum position, QWidget* host) {
  if (!host || !orders_) return;
  orders_->add(KdsPositionOrderEvent{position, drawerActionDone(host)});
}

void KdsOrderActionMixin::onToggleOrderPriority(QWidget* host) {
  if (!host || !orders_) return;
  orders_->add(KdsSetPriorityEvent{drawerActionDone(host)});
}

// For a card's own button, with no drawer open: it selects the order first, since the priority
// event names none, and the answer shows a toast without toggling the drawer.
void KdsOrderActionMixin::onToggleOrderPriorityForOrder(const KdsOrder& order, QWidget* host) {
  if (!host || !order.id || !orders_) return;
  orders_->add(KdsOrderSelectOrder{order});
  // Read now from the order as it was pressed, because the toast appears after the change and must
  // say which way it went.
  const bool was = order.priorityTime.has_value();
  orders_->add(
      KdsSetPriorityEvent{[guard = QPointer<QWidget>(host), incrementId = order.incrementId,
                           was](std::optional<QString> error) {
        if (!guard) return;
        if (error) {
          ToastContainer::showError(guard, t().common().networkFailed());
          return;
        }
        ToastContainer::showSuccess(guard, kdsOrderPriorityText(incrementId, was));
      }});
}

void KdsOrderActionMixin::onPutOrderOnHoldPicker(const KdsOrder& order, QWidget* host) {
  if (!host || !order.id || !orders_) return;
  // The dialog stays open after this call returns, so the lambdas hold copies of the id, the order
  // and the orders pointer, and a guarded host. They use nothing of the mixin itself.
  const QString id = *order.id;
  auto orders = orders_;
  QPointer<QWidget> guard(host);
  unawaited(KdsModal::showHoldOrderConfigModal(host, [orders, id, order, guard](DateTime until) {
    orders->add(
        KdsHoldOrderEvent{id, until, order, [guard, order](std::optional<QString> error) {
                            if (!guard) return;
                            if (error) {
                              ToastContainer::showError(guard, t().common().networkFailed());
                              return;
                            }
                            ToastContainer::showSuccess(guard, kdsOrderHeldText(order.incrementId));
                            // Toggled only on success; after a failure the drawer is left as it
                            // is, unlike in `drawerActionDone`.
                            toggleActionDrawer(guard);
                          }});
  }));
}

void KdsOrderActionMixin::onPrintOrder(const KdsOrder& order) const {
  // The station check also covers a null printer, so the call below can use `printer_` directly.
  if (!order.id || !kdsHasTicketStation(printer_)) return;
  printer_->printKitchenTicket(*order.id);
}

void KdsOrderActionMixin::onShowOrderOnHoldModal(const KdsOrder& order, QWidget* host) {
  if (!host || !orders_) return;
  unawaited(KdsModal::showOrderOnHoldModal(host, orders_, order));
}

void KdsOrderActionMixin::onShowRecallClosedOrderModal(
    const KdsOrder& order, QWidget* host, std::shared_ptr<KdsHistoryCompletedBloc> history) {
  if (!host) return;
  unawaited(KdsModal::showRecallClosedOrderModal(host, order, std::move(history), orders_));
}

// Busy from here until `kdsServeCompletion` clears it, which also prints the served line and
// announces the order if this was its last one.
void KdsOrderItemActionMixin::onServingItem(const QString& orderItemId, const KdsActionHost& host) {
  if (!orders_) return;
  if (host.setBusy) host.setBusy(true);
  orders_->add(KdsServedItemOrderEvent{orderItemId, kdsServeCompletion(host, printer_)});
}

void KdsOrderItemActionMixin::onRecallItem(const QString& orderId, const QString& orderItemId,
                                           std::int64_t qty, const KdsActionHost& host) {
  if (!orders_) return;
  if (host.setBusy) host.setBusy(true);
  // A successful recall shows no toast; the host just stops being busy. Nothing is printed on this
  // path.
  orders_->add(KdsRecallItemOrderEvent{
      orderId, orderItemId, qty, [host](std::optional<QString> error) {
        if (!host.widget) return;
        if (host.setBusy) host.setBusy(false);
        if (error) ToastContainer::showError(host.widget, kdsOrderErrorMessage(*error));
      }});
}

}  // namespace zelmora
