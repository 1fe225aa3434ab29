#pragma once

// Asks whether a paid order should be refunded. A tap outside does not close it; "Back" closes
// it, "Refund" closes it and then calls `onRefund` once. Completes when it has closed.

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace zelmora {

QCoro::Task<> handleRefundDialog(QWidget* context, std::function<void()> onRefund);

}  // namespace zelmora
