/*
 * Shows the reason sheet, the table action card and the merge popup as coroutines that finish once
 * the awaited helper does. Whatever the awaited call returns is dropped, so the reason and the
 * merge confirmation reach the caller through the callbacks passed in.
 */
#include "app/presentation/widgets/sheets/table_order_modal.h"

#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/merge_order_confirm_widget.h"
#include "app/presentation/widgets/sheets/reason_cancel_widget.h"

namespace zelmora {

QCoro::Task<> TableOrderModal::showReasonModal(QWidget* context,
                                               std::function<void(const QString&)> onReason) {
  SheetOptions options;
  options.title = kitText("common.reason");
  if (kitIsSmallDevice()) {
    // Between half and most of the screen on a phone.
    const double height = context && context->window() ? context->window()->height() : 0;
    // In a window 800 high the sheet stays between 400 and 680. Off small devices no limits are
    // set here and the options keep their defaults.
    BoxConstraints limits;
    limits.minHeight = height * 0.5;
    limits.maxHeight = height * 0.85;
    options.boxConstraints = limits;
  }
  // The callback is moved into the widget, so onReason must not be used after this line.
  auto shown = BaseBottomSheet::show<bool>(context, new ReasonCancelWidget(std::move(onReason)),
                                           std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> TableOrderModal::showTableConfirmActionModal(
    QWidget* context, TableConfirmActionWidget::Params params) {
  auto shown = TableConfirmActionWidget::showTableConfirmActionModal(context, std::move(params));
  co_await std::move(shown);
}

QCoro::Task<> TableOrderModal::showConfirmMergeOrderModal(QWidget* context, QString targetNumber,
                                                          QString sourceNumber,
                                                          std::function<void()> onConfirm) {
  PopupOptions options;
  // Set before the popup is shown, so that the question stays up until the body itself closes it.
  options.isDismissible = false;
  options.isExtendHorizontal = kitIsSmallDevice();
  auto* body = new MergeOrderConfirmWidget(targetNumber, sourceNumber, std::move(onConfirm));
  co_await BasePopup::show<bool>(context, body, options);
}

}  // namespace zelmora
