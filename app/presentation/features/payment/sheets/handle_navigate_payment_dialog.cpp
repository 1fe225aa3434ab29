/*
 * Asks whether to leave the payment, using the shared notice head and button pair. Both buttons
 * pop the dialog's route through `content`; Confirm then goes on to the caller's callback.
 */
#include "app/presentation/features/payment/sheets/handle_navigate_payment_dialog.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/payment/sheets/payment_dialog_frame.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/theme/kit_text.h"

namespace zelmora {

QCoro::Task<> handlePaymentNavigateBackDialog(QWidget* context, std::function<void()> onConfirm) {
  auto* content = new QWidget;
  auto* column = paymentDialogColumn(content, QStringLiteral("navigateBackDialog"));
  addNotice(column, kitText("payment.goBackPaymentConfirm"), 40);
  auto* group = noticeButtons(
      kitText("common.close"), [content] { closePaymentDialog(content); },
      [content, onConfirm] {
        const auto then = onConfirm;  // the dialog and this button go with the route
        closePaymentDialog(content);
        // Runs after the pop call, so navigation done by the callback comes after the dialog's own
        // closing.
        if (then) then();
      });
  column->addWidget(group);
  co_await showPaymentPopup(context, content, group->confirmButton());
}

}  // namespace zelmora
