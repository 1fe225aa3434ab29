// The confirm, reject, deduct, pay, cancel, edit and split flows of the order actions.

#include <QtCore/QPointer>

#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/payment/payment_error_type.h"
#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_error_type.h"
#include "app/presentation/features/pos_order/widgets/pos_order_action_set.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/features/pos_order/widgets/pos_order_printer.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/widgets/sheets/table_order_modal.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

namespace {

// The holder's stale-order answer reads as its message; anything else is shown as it came.
QString flowErrorText(const QString& error) {
  if (posOrderErrorTypeFromKey(error) == PosOrderErrorType::order_changed)
    return msg(PosOrderErrorType::order_changed);
  return error;
}

}  // namespace

// Static, so a callback can call it before it knows whether the panel still exists.
void PosOrderActions::dropOverlay() {
  LoadingOverlay::instance().hide();
}

// Null once the host is gone. Callers keep the result in a QPointer when they use it after a
// refresh, because the refresh may destroy the widget.
QWidget* PosOrderActions::toastContext() const {
  if (!host_) return nullptr;
  if (QWidget* root = rootNavigatorOf(host_)) return root;
  return host_.data();
}

// Without a host or a refresh function this does nothing, so the flows call it without checking
// either.
void PosOrderActions::refresh(bool refresh) {
  if (host_ && deps_.refreshOrders) deps_.refreshOrders(refresh);
}

bool PosOrderActions::isZuzu() const {
  return deps_.setting && deps_.setting->state().isZuzu;
}

// Reads the order from the holder at the moment of the call, so it has to run before anything that
// may change or close the detail.
void PosOrderActions::printConfirmReceipt() {
  if (!deps_.printer || !deps_.detail) return;
  const std::optional<PosOrder>& order = deps_.detail->state().order;
  StartPrintCustomerReceiptEvent event;
  // With no order in the holder the event is still sent, with an empty id, the draft status and no
  // tag. An order whose incrementId is 42 gets the tag "#42".
  event.orderId = order ? order->id.value_or(QString()) : QString();
  event.reprint = false;
  event.actionType = PrintActionTypeEnum::confirm;
  event.autoPrint = false;
  event.orderStatus = order && order->status ? *order->status : OrderStatusEnum::draft;
  if (order && order->incrementId) event.orderTag = u"#"_s + QString::number(*order->incrementId);
  event.isCashPayment = false;
  deps_.printer->printCustomerReceipt(std::move(event));
}

// `success` is a function pointer and not a text, so the message is looked up when the answer
// arrives. It limits callers to lambdas that capture nothing.
std::function<void(std::optional<QString>)> PosOrderActions::plainAnswer(QString (*success)(),
                                                                         bool printReceipt) {
  QPointer<PosOrderActions> self(this);
  return [self, success, printReceipt](std::optional<QString> error) {
    // The overlay goes first, before the early return, or it would stay over the window when the
    // panel is gone by the time the holder answers.
    dropOverlay();
    if (!self || !self->host_) return;
    QPointer<QWidget> toasts = self->toastContext();
    if (error) {
      ToastContainer::showError(toasts, flowErrorText(*error), t().common().notification());
      return;
    }
    // The order matters: the receipt needs the panel and the held order, the refresh may end both,
    // and the toast comes last on a context that is tested again after the refresh.
    if (printReceipt) self->printConfirmReceipt();
    self->refresh(true);
    if (toasts) ToastContainer::showSuccess(toasts, success(), t().common().notification());
  };
}

void PosOrderActions::onConfirm() {
  if (!host_ || !deps_.detail) return;
  host_->showLoading();
  ConfirmOrderEvent event;
  event.isZuzu = isZuzu();
  // True prints the confirmation receipt on success; the deduct below passes false and prints
  // none.
  event.callback = plainAnswer([] { return t().posOrder().confirmOrderSuccess(); }, true);
  deps_.detail->add(std::move(event));
}

void PosOrderActions::onReject() {
  if (!host_ || !deps_.detail) return;
  const std::optional<PosOrder>& order = deps_.detail->state().order;
  // An order with paid transactions goes straight to the refund prompt: no reject request is sent
  // and no overlay is raised.
  if (order && !order->paidTransactions().empty()) {
    host_->run(onConfirmRefund(), u"refund prompt"_s);
    return;
  }
  host_->showLoading();
  QPointer<PosOrderActions> self(this);
  RejectOrderEvent event;
  event.isZuzu = isZuzu();
  event.callback = [self](std::optional<QString> error) {
    dropOverlay();
    if (!self || !self->host_) return;
    QPointer<QWidget> toasts = self->toastContext();
    if (!error) {
      // `toasts` was taken before the refresh and is tested after it, since the refresh may close
      // the sheet it belongs to.
      self->refresh(true);
      if (toasts)
        ToastContainer::showSuccess(toasts, t().posOrder().rejectOrderSuccess(),
                                    t().common().notification());
      return;
    }
    const std::optional<PosOrderErrorType> type = posOrderErrorTypeFromKey(*error);
    // The held order may show no payment while the answer still asks for a refund first, so this
    // leads to the same prompt as the check before the request.
    if (type == PosOrderErrorType::you_need_refund_before_reject) {
      self->host_->run(self->onConfirmRefund(), u"refund prompt"_s);
    } else if (type == PosOrderErrorType::order_changed) {
      ToastContainer::showError(toasts, msg(*type), t().common().notification());
    } else {
      // Other errors are shown as the general network message, not as the key that came back.
      ToastContainer::showError(toasts, t().common().networkFailed(), t().common().notification());
    }
  };
  deps_.detail->add(std::move(event));
}

void PosOrderActions::onPaymentDeduct() {
  if (!host_ || !deps_.detail) return;
  host_->showLoading();
  DeductOrderEvent event;
  event.isZuzu = isZuzu();
  event.callback = plainAnswer([] { return t().posOrder().deductOrderSuccess(); }, false);
  deps_.detail->add(std::move(event));
}

QCoro::Task<> PosOrderActions::onPayment(bool fromShortcut) {
  if (!host_ || !deps_.detail) co_return;
  // A copy, not a reference: the holder's state can change while the chosen path runs.
  const std::optional<PosOrder> order = deps_.detail->state().order;
  const bool cashOnly = deps_.setting && deps_.setting->state().isCashOnly();
  switch (
      posOrderPayPath(order, deps_.detail->isPaymentDeduct(), isZuzu(), fromShortcut, cashOnly)) {
    case PosOrderPayPath::none:
      co_return;
    case PosOrderPayPath::deduct:
      onPaymentDeduct();
      co_return;
    case PosOrderPayPath::quickPay:
      onQuickPay(order->id.value_or(QString()));
      co_return;
    case PosOrderPayPath::paymentScreen:
      break;
  }
  QPointer<PosOrderActions> self(this);
  const bool paid = co_await openPayment();
  // Passes the screen's result on: a payment screen closed without paying refreshes with false,
  // which does not ask for the detail to close or the list to reload.
  if (self) self->refresh(paid);
}

QCoro::Task<bool> PosOrderActions::openPayment() {
  if (!deps_.detail || !deps_.detail->state().order) co_return false;
  // The reference is used only to build the arguments before the wait; the holder may replace its
  // order while the payment screen is open.
  const PosOrder& order = *deps_.detail->state().order;
  PaymentArgs args{order.id.value_or(QString()),
                   order.orderItemType == OrderItemTypeEnum::gift_card};
  const std::optional<bool> result =
      co_await AppNavigate::pushNamed<bool>(RouteName::payment, std::move(args));
  // Closing without a result counts as unpaid: none and false both give false.
  co_return result == true;
}

QCoro::Task<> PosOrderActions::onMovePayment() {
  if (!deps_.detail || !deps_.detail->state().order) co_return;
  QPointer<PosOrderActions> self(this);
  co_await openPayment();
  // Refreshes with true whatever the payment screen returned, unlike onPayment, which passes the
  // result on.
  if (self) self->refresh(true);
}

void PosOrderActions::onQuickPay(const QString& orderId) {
  if (orderId.isEmpty() || !host_ || !deps_.detail) return;
  QPointer<PosOrderActions> self(this);
  QuickPayEvent event;
  // The way out for an order that cannot be paid at once: the holder calls this and the payment
  // screen opens instead. It is guarded because it has no overlay to drop, whereas the callback
  // below has to run in any case.
  event.onMovePayment = host_->guarded([self] {
    if (self && self->host_) self->host_->run(self->onMovePayment(), u"payment"_s);
  });
  event.callback = [self, orderId](std::optional<QString> error) {
    dropOverlay();
    if (!self || !self->host_) return;
    QPointer<QWidget> toasts = self->toastContext();
    // The refresh runs for failures as well as successes, before the result is looked at. It may
    // close the detail, so `toasts` and `self` are both tested again after it.
    self->refresh(true);
    if (!toasts) return;
    if (!error) {
      // The id captured at the start is used, because the holder may hold another order after the
      // refresh.
      if (self) self->printPayReceipt(orderId);
      ToastContainer::showSuccess(toasts, t().common().paymentSuccess(),
                                  t().common().notification());
      return;
    }
    // The key is tried as a payment error first, then as a stale order; a text that is neither is
    // shown as it came.
    const std::optional<PaymentErrorType> type = paymentErrorTypeFromKey(*error);
    ToastContainer::showError(toasts, type ? msg(*type) : flowErrorText(*error),
                              t().common().notification());
  };
  // The payment runs without the overlay: it is raised and dropped around the request.
  host_->showLoading();
  deps_.detail->add(std::move(event));
  if (host_) host_->hideLoading();
}

void PosOrderActions::printPayReceipt(const QString& orderId) {
  if (!deps_.printer) return;
  QPointer<QWidget> toasts = toastContext();
  StartPrintCustomerReceiptEvent event;
  event.orderId = orderId;
  // Captures only the toast context, so a late printer answer does not need the panel. Only the
  // missing equipment setting is told to the user; other print errors pass without a toast, as the
  // payment itself has gone through.
  event.callback = [toasts](std::optional<QString> error) {
    if (!error || !toasts) return;
    if (printerErrorTypeFromKey(*error) == PrinterErrorType::no_equipment_setting)
      ToastContainer::showError(toasts, msg(PrinterErrorType::no_equipment_setting),
                                t().common().notification());
  };
  event.reprint = false;
  event.actionType = PrintActionTypeEnum::pay;
  event.autoPrint = true;
  event.orderStatus = OrderStatusEnum::draft;
  // The tag comes from the holder while the id comes from the caller; with no held order or no
  // number the receipt goes out without a tag.
  if (deps_.detail && deps_.detail->state().order && deps_.detail->state().order->incrementId)
    event.orderTag = u"#"_s + QString::number(*deps_.detail->state().order->incrementId);
  event.isCashPayment = false;
  deps_.printer->printCustomerReceipt(std::move(event));
}

QCoro::Task<> PosOrderActions::handlePermissionCancel() {
  if (!host_ || !deps_.detail || !deps_.user) co_return;
  const std::optional<PosOrder>& order = deps_.detail->state().order;
  // The reference into the holder's state is not used after this check, which matters because the
  // manager's check below suspends.
  if (!order || order->isPaid()) co_return;
  QPointer<PosOrderActions> self(this);
  std::optional<QString> approvedById;
  // A user who passes goes on with no approver set; otherwise the manager's id is required, and an
  // empty one ends the cancellation before a reason is asked.
  if (!userPasses(deps_.user->state().user, &UserInfo::canByPassPIN)) {
    if (!deps_.pinPrompt) co_return;
    std::shared_ptr<ManagerPinPrompt> prompt = deps_.pinPrompt;
    const QString manager = co_await prompt->verifyManager(false);
    if (!self || !self->host_ || manager.isEmpty()) co_return;
    approvedById = manager;
  }
  co_await onInputReason(std::move(approvedById));
}

QCoro::Task<> PosOrderActions::onInputReason(std::optional<QString> approvedById) {
  if (!host_) co_return;
  QPointer<PosOrderActions> self(this);
  // The injected question returns the reason and is awaited here, with none meaning dismissed. The
  // built-in sheet reports a reason through its callback instead, so dismissing it simply never
  // reaches onCancel.
  if (deps_.askCancelReason) {
    auto asked = deps_.askCancelReason(host_);
    const std::optional<QString> reason = co_await std::move(asked);
    if (self && self->host_ && reason) self->onCancel(*reason, std::move(approvedById));
    co_return;
  }
  // The approver is copied into the lambda, as the sheet calls it while this coroutine is
  // suspended.
  auto shown = TableOrderModal::showReasonModal(host_, [self, approvedById](const QString& reason) {
    if (self && self->host_) self->onCancel(reason, approvedById);
  });
  co_await std::move(shown);
}

void PosOrderActions::onCancel(const QString& reason, std::optional<QString> approvedById) {
  if (!host_ || !deps_.detail) return;
  host_->showLoading();
  QPointer<PosOrderActions> self(this);
  CancelEvent event;
  event.approvedById = std::move(approvedById);
  event.reason = reason;
  // Left unguarded so that the overlay is dropped even after the screen has closed.
  event.callback = [self](std::optional<QString> error) {
    dropOverlay();
    if (!self || !self->host_) return;
    QPointer<QWidget> toasts = self->toastContext();
    if (error) {
      const std::optional<PosOrderErrorType> type = posOrderErrorTypeFromKey(*error);
      // Three outcomes: a stale order gets its message with the notification title, another known
      // key its own message, and an unknown key the general cancel failure text.
      if (type == PosOrderErrorType::order_changed)
        ToastContainer::showError(toasts, msg(*type), t().common().notification());
      else
        ToastContainer::showError(toasts, type ? msg(*type) : t().common().cancelOrderFail());
      return;
    }
    self->refresh(true);
    if (toasts) ToastContainer::showSuccess(toasts, t().common().cancelOrderSuccess());
  };
  deps_.detail->add(std::move(event));
}

QCoro::Task<> PosOrderActions::handleVoidOrder() {
  if (!host_) co_return;
  if (!deps_.user || !deps_.pinPrompt || !deps_.orderEdit) {
    // Never a silent tap: the editor is not there to open the order in.
    logger().e(u"Edit order: no order editor or manager check on this screen"_s);
    ToastContainer::showError(toastContext(), t().common().networkFailed(),
                              t().common().notification());
    co_return;
  }
  // Takes the holder's order, or the panel's own when the holder has none, so Edit can also work
  // from a row whose order is not loaded.
  const std::optional<PosOrder> order = currentOrder();
  if (!order || order->id.value_or(QString()).isEmpty()) co_return;
  QPointer<PosOrderActions> self(this);
  std::shared_ptr<UserCubit> user = deps_.user;
  std::shared_ptr<ManagerPinPrompt> prompt = deps_.pinPrompt;
  auto asked = user->requireOrderEditPermission(*prompt);
  const std::optional<QString> approver = co_await std::move(asked);
  // None is a refusal and stops here; an empty text is an approval by the user's own right and
  // goes on.
  if (!self || !self->host_ || !approver) co_return;
  // The user's own right carries no approver.
  std::optional<QString> approvedById;
  if (!approver->isEmpty()) approvedById = *approver;
  // The approval is added before onVoidOrder adds the load event to the same holder, so it is
  // queued ahead of the order it belongs to.
  deps_.orderEdit->add(UpdateApprovedEvent{std::move(approvedById)});
  onVoidOrder();
}

// Asks for no permission itself; handleVoidOrder does that first. The order is looked up again
// because the holder may have changed during the manager's check.
void PosOrderActions::onVoidOrder() {
  const std::optional<PosOrder> order = currentOrder();
  const QString orderId = order ? order->id.value_or(QString()) : QString();
  if (orderId.isEmpty() || !host_ || !deps_.orderEdit) return;
  host_->showLoading();
  QPointer<PosOrderActions> self(this);
  AddOrderWithIdEvent event;
  event.orderId = orderId;
  event.callback = [self](std::optional<QString> error) {
    dropOverlay();
    if (!self || !self->host_) return;
    if (!error) {
      // A small device has its own edit screen, and the panel stays to refresh after a save.
      // Elsewhere the app goes back to the home screen.
      if (kitIsSmallDevice()) {
        self->host_->run(self->editOnPhone(), u"posOrder.editOnPhone"_s);
        return;
      }
      // The sale screen's cart panel edits the order the edit holder now holds.
      AppNavigate::popUtilHome();
      return;
    }
    // Known edit errors show their own message, others the general network one; the user stays on
    // this screen either way.
    const std::optional<OrderEditTypeError> type = orderEditTypeErrorFromKey(*error);
    ToastContainer::showError(self->toastContext(),
                              type ? msg(*type) : t().common().networkFailed(),
                              t().common().notification());
  };
  deps_.orderEdit->add(std::move(event));
}

QCoro::Task<> PosOrderActions::editOnPhone() {
  QPointer<PosOrderActions> self(this);
  const std::optional<bool> saved = co_await AppNavigate::pushNamed<bool>(RouteName::editOrder);
  // Leaving the editor without saving returns none or false, and then nothing is reloaded.
  if (saved == true && self) self->refresh(true);
}

QCoro::Task<> PosOrderActions::onSplitOrder() {
  if (!host_ || !deps_.orderEdit) co_return;
  const std::optional<PosOrder> order = currentOrder();
  const QString orderId = order ? order->id.value_or(QString()) : QString();
  QPointer<PosOrderActions> self(this);
  // Keeps the edit holder alive while the order is read, even if the panel and its deps are
  // destroyed meanwhile.
  std::shared_ptr<OrderBloc> orderEdit = deps_.orderEdit;
  host_->showLoading();
  std::optional<Order> full;
  // A failed read is logged and leaves `full` empty, so an exception and an order that was not
  // found end in the same toast below.
  try {
    auto read = orderEdit->getOrder(orderId);
    full = co_await std::move(read);
  } catch (const std::exception& e) {
    logger().e(u"Split order: "_s + QString::fromUtf8(e.what()));
  }
  // Placed after the try block so that the overlay is dropped on success and failure alike, and
  // before the check that may return.
  dropOverlay();
  if (!self || !self->host_) co_return;
  if (!full) {
    ToastContainer::showError(self->toastContext(), t().common().orderNotFound());
    co_return;
  }
  SplitOrderArgs args{std::move(*full)};
  const std::optional<bool> split =
      co_await AppNavigate::pushNamed<bool>(RouteName::splitOrder, std::move(args));
  // Only a true result counts as a split; going back changes nothing and shows no toast.
  if (split != true || !self || !self->host_) co_return;
  // Taken before the pop or the refresh, since either may end the panel and toastContext needs its
  // host.
  QPointer<QWidget> toasts = self->toastContext();
  if (self->deps_.isDetail) {
    // Closes the detail with a result that reloads the history.
    if (Navigator* root = rootNavigatorOf(self->host_)) root->pop(true);
  } else {
    self->refresh(true);
  }
  if (toasts)
    ToastContainer::showSuccess(toasts, t().common().splitOrderSuccess(),
                                t().common().notification());
}

}  // namespace zelmora
