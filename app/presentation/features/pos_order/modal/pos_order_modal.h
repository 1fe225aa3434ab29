#pragma once

// The sheets and dialogs of the order history, opened over the root navigator. Each operation
// gives its sheet's title and size and completes when the sheet closes.

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

#include "app/presentation/features/pos_order/widgets/kitchen_print_options_bottom_sheet.h"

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
};

}  // namespace zelmora
