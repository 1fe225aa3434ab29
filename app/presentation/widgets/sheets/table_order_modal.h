#pragma once

// The sheets the table screens and the order history share.

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <functional>

#include "app/presentation/widgets/order/table_confirm_action_widget.h"

class QWidget;

namespace zelmora {

class TableOrderModal {
 public:
  // The sheet "Reason" over the root navigator of `context`, asking for the reason of a
  // cancellation (ReasonCancelWidget); a confirmed reason goes to `onReason` and the sheet
  // closes. Completes when the sheet has closed.
  static QCoro::Task<> showReasonModal(QWidget* context,
                                       std::function<void(const QString&)> onReason);
  // The confirmation card of a table action over the open picker; completes when it closed.
  static QCoro::Task<> showTableConfirmActionModal(QWidget* context,
                                                   TableConfirmActionWidget::Params params);
  // The confirmation of merging order `sourceNumber` into `targetNumber`
  // (MergeOrderConfirmWidget), in a popup only its buttons close; completes when it closed.
  static QCoro::Task<> showConfirmMergeOrderModal(QWidget* context, QString targetNumber,
                                                  QString sourceNumber,
                                                  std::function<void()> onConfirm);
};

}  // namespace zelmora
