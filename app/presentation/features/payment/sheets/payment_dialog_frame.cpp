/*
 * Provides the parts the payment dialogs are assembled from. A dialog lays out its content with
 * paymentDialogColumn(), adds its widgets, then awaits showPaymentPopup(), which ends when the
 * popup closes. closePaymentDialog() with the same content brings that end about.
 */
#include "app/presentation/features/payment/sheets/payment_dialog_frame.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

// The popup is opened before the default button is linked, because the ModalFrame is found by
// walking up the parents of `content`, which it gets only from the popup. The wait comes last, so
// the link is in place before this task suspends.
QCoro::Task<> showPaymentPopup(QWidget* context, QWidget* content, ButtonContainer* defaultButton,
                               std::optional<double> padding) {
  PopupOptions options;
  options.isDismissible = false;
  options.hasIconClose = false;
  options.useRootNavigator = !kitIsSmallDevice();
  if (padding) {
    // One scaled value serves all four sides; without `padding` the default of PopupOptions stays.
    const int pad = Scale::px(Scale::w(*padding));
    options.padding = QMargins(pad, pad, pad, pad);
  }
  // Held weakly: if either widget is gone once show() returns, the link is skipped.
  QPointer<QWidget> shown(content);
  QPointer<ButtonContainer> button(defaultButton);
  auto opened = BasePopup::show<bool>(context, content, options);
  // The push above ran at once: the frame holds the focus, so Return reaches it first.
  if (shown && button) {
    for (QWidget* w = shown->parentWidget(); w; w = w->parentWidget()) {
      if (auto* frame = dynamic_cast<ModalFrame*>(w)) {
        button->setDefaultFor(frame);
        // Only the nearest enclosing frame is linked.
        break;
      }
    }
  }
  co_await std::move(opened);
}

QVBoxLayout* paymentDialogColumn(QWidget* content, const QString& name) {
  content->setObjectName(name);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->setSizeConstraint(QLayout::SetMinimumSize);
  return column;
}

void addNotice(QVBoxLayout* column, const QString& message, double messagePad) {
  auto* title = new ThemedLabel(kitText("common.notification"), TextRole::displaySmall);
  title->setObjectName(QStringLiteral("title"));
  title->setWordWrap(true);
  column->addWidget(title);
  column->addSpacing(Scale::px(Scale::w(messagePad)));
  auto* text = new ThemedLabel(message, TextRole::titleMedium);
  text->setObjectName(QStringLiteral("message"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  column->addSpacing(Scale::px(Scale::w(messagePad)));
  // Comes on top of the gap above: with `messagePad` 20 the message has 20 above it and 20 + 16 =
  // 36 below, before scaling.
  column->addSpacing(Scale::px(Scale::w(16)));
}

// Both callbacks are wrapped, because calling an empty std::function throws; an empty one simply
// does nothing here. The wrappers do not close the dialog, so a callback that should close it has
// to call closePaymentDialog().
ConfirmationButtonGroupWidget* noticeButtons(const QString& cancelLabel,
                                             std::function<void()> onCancel,
                                             std::function<void()> onConfirm) {
  ConfirmationButtonGroupOptions buttons;
  buttons.cancelLabel = cancelLabel;
  buttons.padding = QMargins();
  buttons.onCancel = [onCancel = std::move(onCancel)] {
    if (onCancel) onCancel();
  };
  auto* group = new ConfirmationButtonGroupWidget(
      [onConfirm = std::move(onConfirm)] {
        if (onConfirm) onConfirm();
      },
      buttons);
  group->cancelButton()->setProperty("backControl", true);
  return group;
}

void closePaymentDialog(QWidget* content) {
  // Null is accepted, so callers can pass a QPointer whose widget is already gone.
  if (content) Navigator::popOf(content);
}

}  // namespace zelmora
