#pragma once

// What a refund did, per payment: the refunded parts with a check, the parts still to refund
// with a red cross. A tap outside does not close it and it has no close icon: "Confirm" closes
// it and then runs `onConfirm`; "Re-try", offered while something remains, runs `onRetry` and
// leaves the closing to it.

#include <QCoro/QCoroTask>

#include <functional>

#include "app/data/models/responses/refund_responses.h"

class QWidget;

namespace zelmora {

// True when the refund went through whole: accepted and nothing left.
bool refundSucceeded(const RefundRes& response);

QCoro::Task<> showRefundResponseDialog(QWidget* context, std::function<void()> onConfirm,
                                       std::function<void()> onRetry, RefundRes response);

}  // namespace zelmora
