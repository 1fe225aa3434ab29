/*
 * Shows a payment's QR code with a scan prompt, a check button, and Print and Cancel below. The
 * dialog function moves its arguments into the view, which passes the check callback and timers on
 * to the check button and gives the other two callbacks to the tinted buttons. A tap on the check
 * button goes to its countdown object, which also supplies the button's label and is handed the
 * button once that is built. Cancel closes the popup before it runs the caller's callback, so that
 * callback must not count on the view still being there.
 */
#include "app/presentation/features/payment/sheets/payment_qr_code_dialog.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/payment/sheets/payment_dialog_frame.h"
#include "app/presentation/features/payment/widgets/qrcode_payment_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

constexpr double kButtonHeight = 48;
// The design's light tint with its orange-red label (#EE6227), deepened to reach 4.5:1.
constexpr QRgb kCancelFace = 0xFFFDEFE9;
constexpr QRgb kCancelText = 0xFFA63D09;

// Starts from the compact width on a small device and from the normal one elsewhere, then scales
// it to pixels: gap(64, 32) scales 32 on a small device and 64 otherwise.
int gap(double normal, double compact) {
  return Scale::px(Scale::w(kitIsSmallDevice() ? compact : normal));
}

ButtonContainer* tintedButton(const QString& label, QRgb face, QRgb text, const char* name,
                              std::function<void()> onTap) {
  ButtonOptions options;
  options.height = kButtonHeight;
  options.background = color(face);
  auto* button = new ButtonContainer(new ThemedLabel(label, TextRole::headlineMedium, color(text)),
                                     std::move(onTap), options);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(label);
  // Free to grow sideways, so two of these with equal stretch share a row, while the height stays
  // at the size hint.
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

}  // namespace

CheckPaymentButton::CheckPaymentButton(PaymentCheck onCheck, std::shared_ptr<TimerScheduler> timers,
                                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("checkPayment"));
  // Must exist before the button, which shows the countdown's label and forwards its taps to it.
  countdown_ = new CheckCountdown(std::move(onCheck), std::move(timers), this);
  ButtonOptions options;
  options.height = kButtonHeight;
  // The button is created disabled and nothing in this class enables it; that is left to the
  // countdown once drive() has the button.
  options.disabled = true;
  button_ = new ButtonContainer(
      countdown_->label(), [this] { countdown_->press(); }, options);
  button_->setObjectName(QStringLiteral("checkButton"));
  button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(button_);
  countdown_->drive(button_);
}

PaymentQRCodeWidget::PaymentQRCodeWidget(std::optional<QString> imageUrl,
                                         std::function<void()> onCancel, PaymentCheck onCheck,
                                         std::function<void()> onPrint, std::optional<QString> link,
                                         std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent) {
  auto* column = paymentDialogColumn(this, QStringLiteral("paymentQRCode"));
  column->addSpacing(gap(64, 32));
  code_ = new QRCodePaymentWidget(std::move(link), std::move(imageUrl));
  column->addWidget(code_, 0, Qt::AlignHCenter);
  column->addSpacing(gap(64, 32));
  auto* description =
      new ThemedLabel(kitText("common.paymentQRDescription"), TextRole::titleMedium);
  description->setObjectName(QStringLiteral("description"));
  description->setAlignment(Qt::AlignCenter);
  description->setWordWrap(true);
  column->addWidget(description);
  column->addSpacing(gap(64, 32));
  check_ = new CheckPaymentButton(std::move(onCheck), std::move(timers));
  column->addWidget(check_);
  column->addSpacing(gap(32, 16));

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(gap(32, 16));
  print_ = tintedButton(kitText("payment.paymentPrintQR"), AppColors::disabled, AppColors::text,
                        "printButton", [onPrint = std::move(onPrint)] {
                          // Printing is optional: with an empty callback the tap does nothing.
                          if (onPrint) onPrint();
                        });
  cancel_ = tintedButton(kitText("common.cancel"), kCancelFace, kCancelText, "cancelButton",
                         [this, onCancel = std::move(onCancel)] {
                           const auto then = onCancel;  // the view goes with its route
                           // Closing may destroy this view and the handler with its captures, so
                           // after this call use the local copy, not `this` or onCancel.
                           closePaymentDialog(this);
                           if (then) then();
                         });
  cancel_->setProperty("backControl", true);
  row->addWidget(print_, 1);
  row->addWidget(cancel_, 1);
  column->addLayout(row);
}

QCoro::Task<> showPaymentQRCodeDialog(QWidget* context, std::optional<QString> imageUrl,
                                      std::function<void()> onCancel, PaymentCheck onCheck,
                                      std::function<void()> onPrint, std::optional<QString> link,
                                      std::shared_ptr<TimerScheduler> timers) {
  // Everything but the context is taken by value and moved on, so the suspended coroutine holds no
  // reference to the caller's temporaries.
  auto* view = new PaymentQRCodeWidget(std::move(imageUrl), std::move(onCancel), std::move(onCheck),
                                       std::move(onPrint), std::move(link), std::move(timers));
  co_await showPaymentPopup(context, view, view->checkButton()->button());
}

}  // namespace zelmora
