/*
 * Builds the dialog for a failed payment: an image, the message and a single button below them.
 * That button is both the default button and the back control, so Return, Escape and a tap all end
 * in closePaymentDialog().
 */
#include "app/presentation/features/payment/sheets/payment_fail_dialog.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/payment/sheets/payment_dialog_frame.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

QCoro::Task<> paymentFailDialog(QWidget* context, QString message) {
  auto* content = new QWidget;
  auto* column = paymentDialogColumn(content, QStringLiteral("paymentFailDialog"));
  column->addSpacing(Scale::px(Scale::w(16)));
  auto* image = new QLabel;
  image->setObjectName(QStringLiteral("failedImage"));
  image->setPixmap(QPixmap(assetPath(QStringLiteral("assets/images/failed.png"))));
  image->setAlignment(Qt::AlignCenter);
  column->addWidget(image);
  column->addSpacing(Scale::px(Scale::w(32)));
  // An empty message falls back to the general text, so the dialog always has something to say.
  auto* text = new ThemedLabel(message.isEmpty() ? kitText("payment.paymentFail") : message,
                               TextRole::displayLarge);
  text->setObjectName(QStringLiteral("message"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  column->addSpacing(Scale::px(Scale::w(40)));

  ButtonOptions face;
  face.height = 48;
  face.background = color(AppColors::disabled);
  const bool small = kitIsSmallDevice();
  // The width is fixed at 224 only on larger screens; a small one leaves it open and lets the size
  // policy below stretch the button.
  if (!small) face.width = 224;
  const QString label = kitText("common.cancel");
  auto* cancel = new ButtonContainer(
      new ThemedLabel(label, TextRole::headlineMedium), [content] { closePaymentDialog(content); },
      face);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  // The button is built around a label widget instead of a string, so its text is set separately.
  cancel->setText(label);
  cancel->setProperty("backControl", true);
  if (small) cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Without an alignment flag the layout lets the button fill the row; with one it would keep to
  // its own size, which is wanted only for the fixed width.
  column->addWidget(cancel, 0, small ? Qt::Alignment() : Qt::AlignHCenter | Qt::AlignBottom);
  co_await showPaymentPopup(context, content, cancel);
}

}  // namespace zelmora
