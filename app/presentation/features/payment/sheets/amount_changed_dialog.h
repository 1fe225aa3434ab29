#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace zelmora {

// The order's amount changed on the server. Confirm runs `onConfirm` and leaves closing the
// dialog to it (the screen returns to its route and reloads the order).
QCoro::Task<> amountChangedDialog(QWidget* context, std::function<void()> onConfirm);

}  // namespace zelmora
