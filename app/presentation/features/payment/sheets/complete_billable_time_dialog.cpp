/*
 * Builds the notice that billable time has to be completed first, with a back and a confirm
 * button. Both callbacks go to noticeButtons() unchanged and nothing here pops the route, so
 * closing stays with the caller.
 */
#include "app/presentation/features/payment/sheets/complete_billable_time_dialog.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/payment/sheets/payment_dialog_frame.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/kit_text.h"

namespace zelmora {

QCoro::Task<> completeBillableTimeDialog(QWidget* context, std::function<void()> onBack,
                                         std::function<void()> onConfirm) {
  auto* content = new QWidget;
  auto* column = paymentDialogColumn(content, QStringLiteral("completeBillableDialog"));
  addNotice(column, kitText("payment.completeBillableDesc"), kitIsSmallDevice() ? 20 : 40);
  auto* group = noticeButtons(kitText("common.back"), std::move(onBack), std::move(onConfirm));
  column->addWidget(group);
  // Return presses Confirm; Escape goes to the back button that noticeButtons() marked.
  co_await showPaymentPopup(context, content, group->confirmButton());
}

}  // namespace zelmora
