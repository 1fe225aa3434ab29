/*
 * Asks the cashier to confirm leaving the payment, in a popup with a notice and two buttons.
 * Cancel only closes the popup; confirm closes it and then runs the caller's callback. The task
 * completes when the popup's own task does.
 */
#include "app/presentation/features/payment/dialogs/handle_navigate_payment_dialog.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/payment/dialogs/payment_dialog_frame.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/theme/kit_text.h"

namespace zelmora {

QCoro::Task<> handlePaymentNavigateBackDialog(QWidget* context, std::function<void()> onConfirm) {
  auto* content = new QWidget;
  auto* column = paymentDialogColumn(content, QStringLiteral("navigateBackDialog"));
  addNotice(column, kitText("payment.goBackPaymentConfirm"), 40);
  ConfirmationButtonGroupOptions buttons;
  buttons.cancelLabel = kitText("common.close");
  buttons.padding = QMargins();
  buttons.onCancel = [content] { closePaymentDialog(content); };
  auto* group = new ConfirmationButtonGroupWidget(
      [content, onConfirm] {
        const auto then = onConfirm;  // the dialog and this button go with the route
        closePaymentDialog(content);
        // An empty callback is allowed, and confirm then only closes the popup.
        if (then) then();
      },
      buttons);
  // The backControl mark makes Escape act as this button, so the key never confirms leaving.
  group->cancelButton()->setProperty("backControl", true);
  column->addWidget(group);
  co_await showPaymentPopup(context, content, group->confirmButton());
}

}  // namespace zelmora
