/*
 * Lets the user pick a payment method from a list in a popup, if there is more than one to pick
 * from. The list widget works on the given bloc and setting and reports a choice through
 * onSelected, which closes the popup. Escape is handled by the content widget itself through an
 * event filter on the enclosing frame, as this dialog has neither a default button nor a back
 * control.
 */
#include "app/presentation/features/payment/sheets/payment_method_dialog.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/sheets/payment_dialog_frame.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

namespace {

// A tap beside the dialog does not close it; Escape does, choosing nothing, wherever the focus
// is inside the popup (the frame holds it while no method is focused).
class MethodDialogContent : public QWidget {
 public:
  explicit MethodDialogContent(std::function<void()> onEscape) : onEscape_(std::move(onEscape)) {}

 protected:
  // The frame is looked up on show, since the content has no such ancestor while it is being
  // built. The loop ends at the first ModalFrame, and a frame already found keeps later shows from
  // searching again.
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    for (QWidget* w = parentWidget(); w && !frame_; w = w->parentWidget())
      if (auto* frame = dynamic_cast<ModalFrame*>(w)) {
        frame_ = frame;
        frameObject_ = frame;
        frame->installEventFilter(this);
      }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // frameObject_ keeps its address after the frame is gone, so the null test on frame_ has to
    // pass as well.
    if (!frame_.isNull() && watched == frameObject_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      event->accept();
      // Runs before the route is popped, while this widget and its callback still exist.
      if (onEscape_) onEscape_();
      closePaymentDialog(this);
      // Stops the key here, so the frame does not handle the same Escape again.
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  std::function<void()> onEscape_;
  QPointer<ModalFrame> frame_;
  // Its events are matched by address: a frame being destroyed still sends some.
  const QObject* frameObject_ = nullptr;
};

}  // namespace

QCoro::Task<> paymentMethodDialog(QWidget* context, std::shared_ptr<PaymentBloc> bloc,
                                  std::shared_ptr<SettingCubit> setting,
                                  std::function<void()> onEscape) {
  // With one method the size is 1 and the task ends without a popup; with two it opens. `onEscape`
  // is not called on this early end.
  if (!setting || setting->paymentMethods().size() < 2) co_return;
  auto* content = new MethodDialogContent(std::move(onEscape));
  auto* column = paymentDialogColumn(content, QStringLiteral("paymentMethodDialog"));
  PaymentMethodListOptions options;
  options.title = kitText("payment.selectPaymentMethod");
  options.shrinkWrap = true;
  options.color = color(AppColors::surface);
  options.radius = 16;
  options.itemColor = color(0xFFF4F5F5);
  QPointer<QWidget> self(content);
  // If the content is already gone, `self` is null and the close does nothing.
  options.onSelected = [self] { closePaymentDialog(self); };
  column->addWidget(
      new PaymentMethodListWidget(std::move(bloc), std::move(setting), std::move(options)));
  // No default button is given, so Return is not linked to any; the padding of 4 replaces the
  // popup's default.
  co_await showPaymentPopup(context, content, nullptr, 4);
}

}  // namespace zelmora
