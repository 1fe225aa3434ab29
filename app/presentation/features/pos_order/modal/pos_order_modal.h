#pragma once

// The openers of the order history's sheets and dialogs, on the root navigator.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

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

  // "Transactions" of the order over the screen's own order-detail holder (`deps.detail`).
  // Without payment settings or currency given, the settings holder's are used.
  static QCoro::Task<> showTransactionModal(QWidget* context, QString orderId,
                                            ListTransactionSheetDeps deps);
  // "Change owner" of `order`; true after a transfer, none otherwise. Without `bloc` a new
  // one comes from the service locator; the holder is closed with the sheet.
  static QCoro::Task<std::optional<bool>> showChangeOwnerModal(
      QWidget* context, PosOrder order, std::shared_ptr<ChangeOwnerBloc> bloc = nullptr);
  // The advanced filter sheet; returns when it closes.
  static QCoro::Task<> showAdvancedFilterModal(QWidget* context, PosOrderViews views);
  // The refund sheet over the root navigator of `context`, over the opener's holder (handed
  // down, not owned), on step 2 first with `isFullRefundOrder`. A tap outside or a drag closes
  // it. `refresh` runs with true only when it closed after a finished refund. While a refund
  // sheet is shown no second one opens. Completes when the sheet has closed.
  static QCoro::Task<> showRefundViewModal(QWidget* context, RefundViewDeps deps,
                                           std::function<void(bool refresh)> refresh,
                                           bool isFullRefundOrder = false);
};

}  // namespace zelmora
