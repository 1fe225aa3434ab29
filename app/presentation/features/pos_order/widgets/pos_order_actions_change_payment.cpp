// The change of payment method of the order actions.

#include <QtCore/QPointer>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_error_type.h"
#include "app/presentation/features/pos_order/sheets/change_payment_method_dialog.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/toast.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

QCoro::Task<> PosOrderActions::handleChangePayment() {
  if (!host_ || !deps_.pinPrompt) co_return;
  QPointer<PosOrderActions> self(this);
  // Changing how a finished order was paid always takes a manager: no right skips the check.
  std::shared_ptr<ManagerPinPrompt> prompt = deps_.pinPrompt;
  // An empty id counts as no approval and ends the flow before the dialog opens.
  const QString manager = co_await prompt->verifyManager(false);
  if (!self || !self->host_ || manager.isEmpty()) co_return;
  // Awaited rather than handed to host_->run: the dialog method takes the id by reference, and
  // `manager` lives in this frame until the dialog is done.
  co_await self->showChangePaymentMethodDialog(manager);
}

QCoro::Task<> PosOrderActions::showChangePaymentMethodDialog(const QString& approvedById) {
  if (!host_) co_return;
  std::vector<OrderTransaction> payments;
  if (deps_.detail && deps_.detail->state().order) {
    for (const OrderTransaction& paid : deps_.detail->state().order->paidTransactions()) {
      // A transaction without a type counts as a payment. Of three, id "a" with no type, a payment
      // with an empty id and id "b" of another type, only "a" reaches the dialog.
      const bool isPayment =
          !paid.transactionType || *paid.transactionType == TransactionTypeEnum::payment;
      if (paid.id && !paid.id->isEmpty() && isPayment) payments.push_back(paid);
    }
  }
  std::vector<PaymentMethodModel> methods;
  // Without a payment setting the list stays empty and the dialog still opens.
  if (deps_.setting && deps_.setting->state().paymentSetting)
    methods = deps_.setting->state().paymentSetting->methods;
  QPointer<PosOrderActions> self(this);
  co_await ChangePaymentMethodDialog::show(
      host_, std::move(methods),
      [self, approvedById](std::vector<TransactionPaymentMethodChange> changes) {
        // The lambda holds its own copy of the approver's id, so it does not depend on the
        // reference parameter.
        if (self) self->onChangePayment(std::move(changes), approvedById);
      },
      std::move(payments));
}

void PosOrderActions::onChangePayment(std::vector<TransactionPaymentMethodChange> changes,
                                      const QString& approvedById) {
  if (!host_ || !deps_.detail) return;
  host_->showLoading();
  QPointer<PosOrderActions> self(this);
  ChangePaymentMethodEvent event;
  event.changes = std::move(changes);
  event.approvedById = approvedById;
  // Not wrapped in host_->guarded, unlike the refund setup: the overlay has to be dropped even
  // when the panel or its screen is already gone.
  event.callback = [self](std::optional<QString> error) {
    dropOverlay();
    if (!self || !self->host_) return;
    QPointer<QWidget> toasts = self->toastContext();
    if (error) {
      if (posOrderErrorTypeFromKey(*error) == PosOrderErrorType::order_changed)
        ToastContainer::showError(toasts, msg(PosOrderErrorType::order_changed),
                                  t().common().notification());
      else
        ToastContainer::showError(toasts, *error);
      return;
    }
    // The toast and the row's re-read come before refresh(true), which may close the detail and
    // take the panel with it. The order id is read from the holder for the same reason, while the
    // panel is still there to reach it.
    if (toasts) ToastContainer::showSuccess(toasts, t().posOrder().changePaymentMethodSuccess());
    const QString orderId = self->deps_.detail->state().orderId();
    if (!orderId.isEmpty() && self->deps_.orders)
      self->host_->run(self->deps_.orders->onRefreshOrder(orderId), u"order row refresh"_s);
    self->refresh(true);
  };
  deps_.detail->add(std::move(event));
}

}  // namespace zelmora
