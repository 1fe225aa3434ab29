/*
 * Opens the refund sheet as a coroutine that stays suspended until the sheet yields its result.
 */
#include "app/presentation/features/pos_order/modal/pos_order_modal.h"

#include "app/presentation/kit/modal_frames.h"

namespace zelmora {

QCoro::Task<> PosOrderModal::showRefundViewModal(QWidget* context, RefundViewDeps deps,
                                                 std::function<void(bool refresh)> refresh,
                                                 bool isFullRefundOrder) {
  // The navigator exists while a refund sheet is up, so a second tap ends here.
  if (!context || !deps.bloc || RefundView::refundNavigator()) co_return;
  auto* view = new RefundView(std::move(deps), isFullRefundOrder);
  auto shown = BaseBottomSheet::show<bool>(context, view);
  const std::optional<bool> result = co_await std::move(shown);
  // An empty result, or false, compares unequal to true and skips the refresh.
  if (result == true && refresh) refresh(true);
}

}  // namespace zelmora
