#pragma once

// The frame every payment dialog shares: a popup that a tap outside does not close, without a
// close icon, on the root navigator (the nearest one in the compact layout). Return presses
// the dialog's default button; Escape runs the button marked as its back control, if any.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QVBoxLayout;
class QWidget;

namespace zelmora {

class ButtonContainer;
class ConfirmationButtonGroupWidget;

// Opens `content` (owned from now on) and completes when it closes.
QCoro::Task<> showPaymentPopup(QWidget* context, QWidget* content, ButtonContainer* defaultButton,
                               std::optional<double> padding = std::nullopt);

// A content column without margins or spacing, named `name`.
QVBoxLayout* paymentDialogColumn(QWidget* content, const QString& name);

// The "Notification" title, then `message` centred with `messagePad` above and below, then a
// 16 gap: the head of the notice dialogs.
void addNotice(QVBoxLayout* column, const QString& message, double messagePad);

// The Cancel/Confirm pair of the notice dialogs, without outer padding; its cancel button,
// labelled `cancelLabel`, is the dialog's back control (Escape).
ConfirmationButtonGroupWidget* noticeButtons(const QString& cancelLabel,
                                             std::function<void()> onCancel,
                                             std::function<void()> onConfirm);

// Closes the route `content` was opened on (its own navigator, not the opener's).
void closePaymentDialog(QWidget* content);

}  // namespace zelmora
