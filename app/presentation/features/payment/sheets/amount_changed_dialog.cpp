/*
 * Builds the popup that tells the user the order's amount has changed, with Confirm as its only
 * button. It marks no back control and does not pop its own route, so closing is left to the code
 * behind `onConfirm`.
 */
#include "app/presentation/features/payment/sheets/amount_changed_dialog.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/payment/sheets/payment_dialog_frame.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/kit_text.h"

namespace zelmora {

QCoro::Task<> amountChangedDialog(QWidget* context, std::function<void()> onConfirm) {
  auto* content = new QWidget;
  auto* column = paymentDialogColumn(content, QStringLiteral("amountChangedDialog"));
  addNotice(column, kitText("common.amountHasChanged"), kitIsSmallDevice() ? 20 : 40);
  ButtonOptions face;
  face.height = 48;
  face.radius = 12;
  auto* confirm = new ButtonContainer(
      kitText("common.confirm"),
      [onConfirm] {
        if (onConfirm) onConfirm();
      },
      face);
  confirm->setObjectName(QStringLiteral("confirmButton"));
  confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  column->addWidget(confirm);
  // Confirm is also the default button, so Return runs the same callback as a tap.
  co_await showPaymentPopup(context, content, confirm);
}

}  // namespace zelmora
