/*
 * Supplies the refund label and title, and leaves the asking, the closing and the call of onRefund
 * to handleConfirmDialog, whose end it awaits.
 */
#include "app/presentation/widgets/dialogs/refund_prompt_dialog.h"

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/confirm_dialogs.h"

namespace zelmora {

QCoro::Task<> handleRefundDialog(QWidget* context, std::function<void()> onRefund) {
  ConfirmDialogOptions options;
  options.confirmLabel = t().common().refund();
  co_await handleConfirmDialog(context, t().tableOrder().confirmRefundTitle(), std::move(onRefund),
                               options);
}

}  // namespace zelmora
