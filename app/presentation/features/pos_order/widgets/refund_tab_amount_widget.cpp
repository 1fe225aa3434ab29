/*
 * Edits the refund amount and synchronises it both ways with the shared bloc. Typing goes from the
 * masked controller through onUpdateRefundAmount, which caps the amount and adds an event; a
 * changed amount in the state comes back through showCents. lastText_ and showing_ tell a user's
 * edit from caret moves and from text the widget wrote itself, which keeps the two directions from
 * feeding each other.
 */
#include "app/presentation/features/pos_order/widgets/refund_tab_amount_widget.h"

#include <QtWidgets/QVBoxLayout>

#include "app/basekit/masked_text_controller.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/whole_cents.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// Serves both the reporting of an edit and the comparison with the state, so the two convert text
// in the same way.
std::int64_t typedCents(const QString& text, Currency currency) {
  const QString cleaned = cleanTextInputCurrency(text, currency);
  const auto units = tryParseDouble(cleaned.toStdString());
  return wholeCents(Ex::toCent(units.value_or(0)));
}

RefundTabAmountWidget::RefundTabAmountWidget(std::shared_ptr<PosOrderDetailBloc> bloc,
                                             Currency currency, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), currency_(currency) {
  setObjectName(u"refundAmountEditor"_s);
  const bool dong = currency_ == Currency::vnd;
  controller_ = new MoneyMaskedTextController(dong ? 0 : 2, dong ? u"."_s : u","_s, 0, this);
  // Taken before the handler is connected, so the controller's initial text does not count as an
  // edit.
  lastText_ = controller_->text();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(12)));
  auto* suffix =
      new ThemedLabel(dong ? u"đ"_s : u"$"_s, TextRole::titleMedium, color(AppColors::text));
  suffix->setObjectName(u"refundAmountSuffix"_s);
  field_ = new CustomTextFormField({.controller = controller_,
                                    .hintText = t().common().refundInputAmountHint(),
                                    .suffix = suffix});
  field_->setObjectName(u"refundAmount"_s);
  if (field_->input()) field_->input()->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(field_);
  total_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText));
  total_->setObjectName(u"refundableTotal"_s);
  total_->setAlignment(Qt::AlignCenter);
  column->addWidget(total_);
  auto* note = new ThemedLabel(t().posOrder().refundAmountDescription(), TextRole::bodyMedium,
                               color(AppColors::secondaryText));
  note->setObjectName(u"refundAmountNote"_s);
  note->setAlignment(Qt::AlignCenter);
  note->setWordWrap(true);
  column->addWidget(note);
  column->addStretch(1);

  // The caret moves report too: only a new text is an edit.
  connect(controller_, &TextController::changed, this, [this] {
    if (controller_->text() == lastText_) return;
    // Updated before the report, so that a nested notification with the same text returns early.
    lastText_ = controller_->text();
    if (!showing_) onUpdateRefundAmount(lastText_);
  });

  // Holds the last amount seen from the bloc. It starts empty, so the first state is always
  // compared with the field; later states with an unchanged amount refresh only the total line.
  auto previous = std::make_shared<std::optional<std::int64_t>>();
  bindState(this, *bloc_, [this, previous](const PosOrderDetailState& s) {
    total_->setText(t().posOrder().refundableTotalAmount(
        {.value = formatCurrency(double(s.maxRefundAmount), {.currency = currency_})}));
    if (*previous == s.refundAmount) return;
    *previous = s.refundAmount;
    // A field that already stands for 1234 cents is left alone when the state says 1234, which
    // preserves the caret and the text as typed.
    if (typedCents(controller_->text(), currency_) != s.refundAmount) showCents(s.refundAmount);
  });
}

void RefundTabAmountWidget::showCents(std::int64_t cents) {
  showing_ = true;
  controller_->updateValue(convertDollar(double(cents)));
  // Recording the new text keeps a later caret move from passing as an edit.
  lastText_ = controller_->text();
  showing_ = false;
}

void RefundTabAmountWidget::onUpdateRefundAmount(const QString& text) {
  // The text may be a reference to lastText_, which showCents overwrites, so it has to be
  // converted first and not read afterwards.
  std::int64_t cents = typedCents(text, currency_);
  const std::int64_t most = bloc_->state().maxRefundAmount;
  // With 5000 cents left, an entry of 7500 is rewritten in the field as 5000, and the event
  // carries 5000 too.
  if (cents > most) {
    cents = most;
    showCents(cents);
  }
  bloc_->add(UpdateRefundAmountEvent{cents});
}

}  // namespace zelmora
