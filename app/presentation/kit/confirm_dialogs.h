#pragma once

// The standard confirmation popups and the Confirm/Cancel pair that they and many other
// popups and sheets end with.

#include <QCoro/QCoroTask>
#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

namespace zelmora {

class ButtonContainer;

struct ConfirmationButtonGroupOptions {
  std::function<void()> onCancel;       // none: closes the current route with no result
  std::optional<QString> confirmLabel;  // none: "common.confirm"
  std::optional<QString> cancelLabel;   // none: "common.cancel"
  bool confirmDisabled = false;
  bool confirmLoading = false;
  bool showCancel = true;
  // The confirm button in the destructive red.
  bool destructive = false;
  std::optional<Qt::Orientation> axis;  // none: vertical on small devices, else horizontal
  std::optional<QMargins> padding;      // none: 16.w on all sides
};

class ConfirmationButtonGroupWidget : public QWidget {
  Q_OBJECT

 public:
  using Options = ConfirmationButtonGroupOptions;

  ConfirmationButtonGroupWidget(std::function<void()> onConfirm, Options options = {},
                                QWidget* parent = nullptr);

  ButtonContainer* confirmButton() const { return confirm_; }
  ButtonContainer* cancelButton() const { return cancel_; }
  Qt::Orientation axis() const { return axis_; }

 private:
  ButtonContainer* confirm_;
  ButtonContainer* cancel_ = nullptr;
  Qt::Orientation axis_;
};

struct ConfirmDialogOptions {
  // The Confirm button leaves the popup open; onConfirm closes it.
  bool isOverrideConfirm = false;
  std::optional<QString> title;         // none: "common.notification"
  std::optional<QString> confirmLabel;  // none: "common.confirm"
  std::optional<QString> cancelLabel;   // none: "common.back"
  // A red delete icon before the title and the confirm button in red.
  bool destructive = false;
  // An outside tap closes the popup as the cancel button does.
  bool dismissible = false;
};

// Asks to confirm `message`. Completes when the popup closes; onConfirm runs only on Confirm
// (after the popup closed, unless isOverrideConfirm).
QCoro::Task<> handleConfirmDialog(QWidget* context, QString message,
                                  std::function<void()> onConfirm,
                                  ConfirmDialogOptions options = {});

// Reports that a table was booked or an order confirmed or rejected; the button closes the
// popup, then runs onConfirm.
QCoro::Task<> showConfirmResponseDialog(QWidget* context, std::function<void()> onConfirm,
                                        QString message);

}  // namespace zelmora
