#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace zelmora {

// Billable time must be completed before paying. Back runs `onBack`, Confirm runs `onConfirm`;
// neither closes the dialog: the screen closes it when it leaves or once completing succeeded.
QCoro::Task<> completeBillableTimeDialog(QWidget* context, std::function<void()> onBack,
                                         std::function<void()> onConfirm);

}  // namespace zelmora
