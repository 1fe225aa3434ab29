#pragma once

// The openers of the order history's sheets and dialogs, over the root navigator. Each
// completes when its sheet has closed.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/presentation/features/pos_order/widgets/kitchen_print_options_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/list_transaction_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/refund_view.h"

class QWidget;

namespace zelmora {

class ChangeOwnerBloc;
struct PosOrder;
struct PosOrderViews;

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

  // "Transactions" of the order over the screen's own order-detail holder (`deps.detail`).
  // Without payment settings or currency given, the settings holder's are used.
  static QCoro::Task<> showTransactionModal(QWidget* context, QString orderId,
                                            ListTransactionSheetDeps deps);
  // "Change owner" of `order`; true after a transfer, none otherwise. Without `bloc` a new
  // one comes from the service locator; the holder is closed with the sheet.
  static QCoro::Task<std::optional<bool>> showChangeOwnerModal(
      QWidget* context, PosOrder order, std::shared_ptr<ChangeOwnerBloc> bloc = nullptr);
  // The advanced filter sheet.
  static QCoro::Task<> showAdvancedFilterModal(QWidget* context, PosOrderViews views);

  // The order detail sheet over the root navigator of `context`, over the order history's
  // holder found around `context` (PosOrderDetailScope): handed down, neither made nor closed
  // here. Completes when it closed, with the value that closed it: true after an action that
  // changed the order, none after its close control or a tap outside. Nothing opens outside a
  // scope or while a detail sheet is shown.
  static QCoro::Task<std::optional<bool>> showOrderDetailModal(QWidget* context,
                                                               QString orderNumber,
                                                               QString orderId);

  // The refund sheet over the root navigator of `context`, over the opener's holder (handed
  // down, not owned), on step 2 first with `isFullRefundOrder`. A tap outside or a drag closes
  // it. `refresh` runs with true only when it closed after a finished refund. While a refund
  // sheet is shown no second one opens.
  static QCoro::Task<> showRefundViewModal(QWidget* context, RefundViewDeps deps,
                                           std::function<void(bool refresh)> refresh,
                                           bool isFullRefundOrder = false);
};

}  // namespace zelmora
