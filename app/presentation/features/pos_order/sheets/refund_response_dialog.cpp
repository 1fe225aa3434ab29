/*
 * Shows the outcome of a refund in a popup: an image and title, one line per payment, and the
 * buttons. Two values worked out from the response steer it: success selects the image and title,
 * while payments still remaining bring up the retry button. Each line is built by
 * refundResponseItem(), which reads the payment's own flag for its icon and wording. The coroutine
 * finishes when the popup has closed, and the user's choice reaches the caller through the two
 * callbacks.
 */
#include "app/presentation/features/pos_order/sheets/refund_response_dialog.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// displayName() asks for a settings source; this one has none to give, so the shop's configured
// names play no part in the labels here.
class NoRefundSettings final : public PaymentSettingsSource {
 public:
  std::optional<PaymentSetting> paymentSetting() const override { return std::nullopt; }
};

// One payment's line: a check or a red cross, the amount, the method in brackets.
QWidget* refundResponseItem(const RefundPaymentRes& entry) {
  // The look depends on isRefunded of the entry alone, not on which list of the response it came
  // from. Object names follow the same flag.
  auto* row = new QWidget;
  row->setObjectName(entry.isRefunded ? u"refundPaidRow"_s : u"refundRemainRow"_s);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Scale::px(Scale::w(8)));
  // This stretch and the equal one at the end centre the line's contents in the row.
  line->addStretch(1);
  // The icon sits in a slot of fixed size, so the text starts at the same distance from it
  // whichever icon is drawn.
  auto* slot = new QWidget;
  slot->setFixedSize(Scale::px(Scale::w(24)), Scale::px(Scale::w(24)));
  auto* slotLayout = new QHBoxLayout(slot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  SvgIcon* icon =
      entry.isRefunded
          ? new SvgIcon(u"assets/icons/ic_check.svg"_s, SvgIcon::Options{.width = 12, .height = 12})
          : new SvgIcon(
                u"assets/icons/ic_close.svg"_s,
                SvgIcon::Options{.width = 12, .height = 12, .tint = color(AppColors::error)});
  icon->setObjectName(entry.isRefunded ? u"refundPaidIcon"_s : u"refundRemainIcon"_s);
  slotLayout->addWidget(icon, 0, Qt::AlignCenter);
  line->addWidget(slot);
  // A missing amount is shown as zero.
  const QString amount = formatCurrency(entry.amount.value_or(0));
  auto* text =
      new ThemedLabel(entry.isRefunded ? t().posOrder().refundedAmount({.amount = amount})
                                       : t().posOrder().remainingAmount({.amount = amount}),
                      TextRole::bodyLarge, color(AppColors::secondaryText));
  text->setObjectName(u"refundAmountText"_s);
  line->addWidget(text);
  // The source has no state, so one shared instance serves every row.
  static const NoRefundSettings none;
  const auto method = entry.method();
  // A payment without a recognised method shows "(...)" in place of a name.
  auto* name = new ThemedLabel(u"("_s + (method ? method->displayName(none) : u"..."_s) + u")"_s,
                               TextRole::bodyLarge, color(AppColors::secondaryText));
  name->setObjectName(u"refundMethodText"_s);
  line->addWidget(name);
  line->addStretch(1);
  return row;
}

}  // namespace

// Both conditions are needed: a result of true with one payment still remaining counts as failed,
// and so does an empty remainder without a true result.
bool refundSucceeded(const RefundRes& response) {
  return response.result == true && response.remain.empty();
}

QCoro::Task<> showRefundResponseDialog(QWidget* context, std::function<void()> onConfirm,
                                       std::function<void()> onRetry, RefundRes response) {
  // The two flags are not opposites. With nothing remaining and a true result the dialog shows
  // success; with something remaining it shows failure and offers a retry; with nothing remaining
  // but no true result it shows failure with the confirm button only.
  const bool success = refundSucceeded(response);
  const bool retry = !response.remain.empty();
  auto* content = new QWidget;
  content->setObjectName(u"refundResponseDialog"_s);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(16)));
  auto* image = new QLabel;
  image->setObjectName(success ? u"congratulationsImage"_s : u"failedImage"_s);
  image->setPixmap(QPixmap(
      assetPath(success ? u"assets/images/congratulations.png"_s : u"assets/images/failed.png"_s)));
  image->setAlignment(Qt::AlignCenter);
  column->addWidget(image);
  auto* title =
      new ThemedLabel(success ? t().posOrder().refundSuccess() : t().posOrder().refundFailed(),
                      TextRole::displaySmall, color(AppColors::text));
  title->setObjectName(u"refundResponseTitle"_s);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  // Refunded payments are listed first, then the remaining ones, each in the order of the
  // response. With both lists empty the title is followed directly by the buttons.
  for (const RefundPaymentRes& paid : response.paid)
    column->addWidget(refundResponseItem(paid.copyWith()));
  for (const RefundPaymentRes& left : response.remain) column->addWidget(refundResponseItem(left));
  column->addSpacing(Scale::px(Scale::w(16)));

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(Scale::px(Scale::w(24)));
  if (retry) {
    ButtonOptions grey;
    grey.background = color(AppColors::disabled);
    // Retry runs only the callback; unlike confirm, it does not pop the dialog here.
    auto* again = new ButtonContainer(
        t().posOrder().retry(),
        [onRetry] {
          if (onRetry) onRetry();
        },
        grey);
    again->setObjectName(u"retryButton"_s);
    again->label()->setTextColor(color(AppColors::text));
    buttons->addWidget(again, 1);
  }
  QPointer<QWidget> alive(content);
  // The pop is asked for before onConfirm runs, so the callback can move on to another view. If
  // the content is already destroyed, the guarded pointer is null and the pop is skipped, but the
  // callback still runs.
  auto* confirm = new ButtonContainer(t().common().confirm(), [alive, onConfirm] {
    if (alive) Navigator::popOf(alive);
    if (onConfirm) onConfirm();
  });
  confirm->setObjectName(u"confirmButton"_s);
  buttons->addWidget(confirm, 1);
  column->addLayout(buttons);
  confirm->setDefaultFor(content);

  PopupOptions options;
  // Without a close icon or a tap outside, the user has to answer through the buttons, so closing
  // the dialog is tied to a callback.
  options.hasIconClose = false;
  options.isDismissible = false;
  co_await BasePopup::show<bool>(context, content, options);
}

}  // namespace zelmora
