#pragma once

// The openers of the order history's sheets and dialogs.

#include <QCoro/QCoroTask>

#include <functional>

#include "app/presentation/features/pos_order/widgets/refund_view.h"

class QWidget;

namespace zelmora {

class PosOrderModal {
 public:
  // The refund sheet over the root navigator of `context`, over the opener's holder (handed
  // down, not owned), on step 2 first with `isFullRefundOrder`. A tap outside or a drag closes
  // it. `refresh` runs with true only when it closed after a finished refund. While a refund
  // sheet is shown no second one opens. Completes when the sheet has closed.
  static QCoro::Task<> showRefundViewModal(QWidget* context, RefundViewDeps deps,
                                           std::function<void(bool refresh)> refresh,
                                           bool isFullRefundOrder = false);
};

}  // namespace zelmora
