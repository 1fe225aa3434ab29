#pragma once

// The openers of the order history's sheets and dialogs, over the root navigator. Each
// completes when its sheet has closed.

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

#include "app/presentation/features/pos_order/widgets/kitchen_print_options_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/refund_view.h"

class QWidget;

namespace zelmora {

class PosOrderModal {
 public:
  PosOrderModal() = delete;

  // "Print": the customer receipt or the kitchen ticket. A tile closes the sheet, then runs.
  static QCoro::Task<> showPrintReceiptTypeModal(QWidget* context,
                                                 std::function<void()> onCustomerReceipt,
                                                 std::function<void()> onKitchenTicket);

  // "Kitchen ticket": reprint by station or by item, and clear the recorded failures.
  static QCoro::Task<> showKitchenPrintOptionsModal(QWidget* context, PosOrder order,
                                                    std::vector<POSPrinterDevice> devices,
                                                    std::vector<KitchenPrintFailure> failures,
                                                    KitchenPrintActions actions,
                                                    KitchenPrintOptionsBottomSheet::Deps deps);

  // The refund sheet over the root navigator of `context`, over the opener's holder (handed
  // down, not owned), on step 2 first with `isFullRefundOrder`. A tap outside or a drag closes
  // it. `refresh` runs with true only when it closed after a finished refund. While a refund
  // sheet is shown no second one opens. Completes when the sheet has closed.
  static QCoro::Task<> showRefundViewModal(QWidget* context, RefundViewDeps deps,
                                           std::function<void(bool refresh)> refresh,
                                           bool isFullRefundOrder = false);
};

}  // namespace zelmora
