#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace zelmora {

// "Want to cancel a payment?": Close only closes; Confirm closes, then runs `onConfirm`.
QCoro::Task<> handlePaymentNavigateBackDialog(QWidget* context, std::function<void()> onConfirm);

}  // namespace zelmora
