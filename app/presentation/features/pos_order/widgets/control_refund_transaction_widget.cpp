/*
 * Shows how a refund is divided over the order's payments and lets the user type each part or send
 * it all in cash. The bloc's state is the single source: typing or toggling sends an event, and
 * the new state comes back through render, which updates the cards, the rows and the cash line. A
 * row corrects an excessive entry before sending it, and writes its own field under a flag so that
 * the write is not taken for typing. Cards, labels and rows are parallel lists in the order of the
 * valid payments.
 */
#include "app/presentation/features/pos_order/widgets/control_refund_transaction_widget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/basekit/masked_text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_amount_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using TransactionExt = PosOrderDetailStateExt;

// A light grey card with rounded corners.
class RefundCard : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(AppColors::fieldFill));
    p.drawRoundedRect(QRectF(rect()), Scale::r(12), Scale::r(12));
  }
};

QHBoxLayout* cardRow(QWidget* card) {
  auto* row = new QHBoxLayout(card);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(Scale::w(12)));
  return row;
}

// Installs a margin-free column on the host; the gap is in design units and scaled here.
QVBoxLayout* stack(QWidget* host, double gap) {
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(gap)));
  return column;
}

// Sums what the other payments already take, leaving out the one with this id. With parts a =
// 2000, b = 1500 and c = 500, asking for b gives 2500.
std::int64_t othersPart(const PosOrderDetailState& s, const QString& id) {
  std::int64_t sum = 0;
  for (const RefundPayment& p : s.refundTransactions)
    if (p.id() != id) sum += p.refundAmount;
  return sum;
}

}  // namespace

// A payment without a method gives an empty name. Without settings the lookup still runs, against
// a source that has no setting for any method, so displayName needs no null case.
QString refundPaymentName(const RefundPayment& payment, const PaymentSettingsSource* settings) {
  const auto method = payment.transaction.method();
  if (!method) return {};
  struct NoSettings final : PaymentSettingsSource {
    std::optional<PaymentSetting> paymentSetting() const override { return std::nullopt; }
  };
  // Static, so the one stateless instance serves all calls.
  static const NoSettings none;
  return method->displayName(settings ? *settings : none);
}

// ---- one typed part ----------------------------------------------------------------------------

RefundTransactionRow::RefundTransactionRow(const RefundTransactionDeps& deps,
                                           const RefundPayment& payment, QWidget* parent)
    : QWidget(parent), deps_(deps), payment_(payment) {
  // Dong are typed without decimals and with a dot as separator, other currencies with two
  // decimals and a comma.
  const bool dong = deps_.currency == Currency::vnd;
  controller_ = new MoneyMaskedTextController(dong ? 0 : 2, dong ? u"."_s : u","_s,
                                              convertDollar(double(payment.refundAmount)), this);
  // Remembered so that a change signal which leaves the text as it was can be told from real
  // typing.
  lastText_ = controller_->text();
  auto* column = stack(this, 8);
  name_ = new ThemedLabel(refundPaymentName(payment, deps_.settings), TextRole::titleMedium,
                          color(AppColors::text));
  column->addWidget(name_);
  auto* suffix =
      new ThemedLabel(dong ? u"đ"_s : u"$"_s, TextRole::titleMedium, color(AppColors::text));
  field_ =
      new CustomTextFormField({.controller = controller_,
                               .hintText = t().common().refundInputAmountHint(),
                               .suffix = suffix,
                               .border = InputBorder{color(AppColors::outline), 1, 8},
                               .enabledBorder = InputBorder{color(AppColors::outline), 1, 8},
                               .errorBorder = InputBorder{color(AppColors::error), 2, 8},
                               .focusedBorder = InputBorder{color(AppColors::primary), 2, 8},
                               .focusedErrorBorder = InputBorder{color(AppColors::error), 2, 8},
                               .validator = [this](const QString&) -> std::optional<QString> {
                                 // An empty string marks the field as wrong without a message of
                                 // its own; the limit line below turns red and explains it.
                                 return error_ ? std::optional(QString()) : std::nullopt;
                               }});
  field_->setObjectName(u"refundPart_"_s + payment.id());
  if (field_->input()) field_->input()->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(field_);
  max_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText));
  max_->setObjectName(u"refundPartMax_"_s + payment.id());
  max_->setAlignment(Qt::AlignCenter);
  max_->setWordWrap(true);
  column->addWidget(max_);
  // Two filters stand before the bloc: an unchanged text is dropped, and a text written by
  // showCents is recorded but not sent. Without the second, each state shown would send an event
  // back.
  connect(controller_, &TextController::changed, this, [this] {
    if (controller_->text() == lastText_) return;
    lastText_ = controller_->text();
    if (!showing_) onUpdateTransaction(lastText_);
  });
  // Comes last because follow writes to the field, the name and the limit line created above.
  follow(payment, deps_.bloc->state());
}

// Brings the row in line with the state: error flag, name, limit line, then the text. It runs
// after each state, including those caused by typing in this very row, so it must not disturb an
// entry that already matches.
void RefundTransactionRow::follow(const RefundPayment& payment, const PosOrderDetailState& s) {
  payment_ = payment;
  const bool tip = TransactionExt::hasRefundTip(s);
  const std::int64_t shownMax = TransactionExt::transactionCap(s, payment);
  const std::int64_t floor = TransactionExt::transactionFloor(s, payment);
  // The part must lie between floor and cap, both included. With a floor of 500 and a cap of 4000,
  // 500 and 4000 pass while 499 and 4001 are errors.
  error_ = payment.refundAmount > shownMax || payment.refundAmount < floor;
  const QString name = refundPaymentName(payment, deps_.settings);
  name_->setText(name);
  QString line = t().posOrder().refundMaxAvailable(
      {.value = formatCurrency(double(shownMax), {.currency = deps_.currency}), .method = name});
  // The tip minimum is added only when the refund includes tips and this payment carries one.
  if (tip && payment.tip > 0)
    line += u" ("_s +
            t().posOrder().minTipRefundValue(
                {.value = formatCurrency(double(payment.tip), {.currency = deps_.currency})}) +
            u")"_s;
  max_->setText(line);
  max_->setTextColor(color(error_ ? AppColors::error : AppColors::secondaryText));
  // The validator reads error_, so it has to run after the flag is set for the border to match.
  field_->validate();
  // The amounts are compared, not the texts, so a field that already means the right sum keeps its
  // text and cursor.
  if (typedCents(controller_->text(), deps_.currency) != payment.refundAmount)
    showCents(payment.refundAmount);
}

// Writes an amount without it counting as typing: the flag silences the change handler during the
// update, and lastText_ is refreshed so that a later signal with the same text is ignored too.
void RefundTransactionRow::showCents(std::int64_t cents) {
  showing_ = true;
  controller_->updateValue(convertDollar(double(cents)));
  lastText_ = controller_->text();
  showing_ = false;
}

// Turns typed text into this payment's part, limits it and sends it to the bloc.
void RefundTransactionRow::onUpdateTransaction(const QString& text) {
  const PosOrderDetailState& s = deps_.bloc->state();
  // Parsed first because the text passed in is a reference to lastText_, which showCents may
  // overwrite further down.
  std::int64_t cents = typedCents(text, deps_.currency);
  // The payment's full amount is open to refund when tips are included or the refund goes by
  // amount; otherwise its tip is held back.
  const bool whole = TransactionExt::hasRefundTip(s) || s.refundType == RefundTypeEnum::amount;
  const std::int64_t base = whole ? payment_.amount : payment_.amount - payment_.tip;
  // What the other parts leave of the total, never below zero. Say the payment is 5000 with a tip
  // of 500 held back, the total 6000 and the others take 2000: base is 4500, rest 4000, so the cap
  // is 4000.
  const std::int64_t rest = std::max<std::int64_t>(
      0, TransactionExt::currentRefundAmount(s) - othersPart(s, payment_.id()));
  const std::int64_t cap = std::min(base, rest);
  // With that cap, a typed 4500 becomes 4000 in the field at once, and 4000 is also what is sent.
  if (cents > cap) {
    cents = cap;
    showCents(cap);
  }
  // A copy is changed, so payment_ keeps the state's value until follow brings the new one.
  RefundPayment part = payment_;
  part.refundAmount = cents;
  deps_.bloc->add(UpdateRefundTransactionEvent{part});
}

// ---- the block
// -----------------------------------------------------------------------------------

ControlRefundTransactionWidget::ControlRefundTransactionWidget(RefundTransactionDeps deps,
                                                               QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"refundTransactions"_s);
  auto* column = stack(this, 16);
  list_ = new QWidget;
  list_->setObjectName(u"refundPaymentList"_s);
  auto* lists = stack(list_, 0);
  // Two views of the same payments share the list; render shows one and hides the other.
  fixed_ = new QWidget;
  stack(fixed_, 16);
  typed_ = new QWidget;
  stack(typed_, 16);
  lists->addWidget(fixed_);
  lists->addWidget(typed_);
  column->addWidget(list_);

  divider_ = new QWidget;
  divider_->setObjectName(u"refundOr"_s);
  auto* line = new QHBoxLayout(divider_);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Scale::px(Scale::w(16)));
  auto rule = [] {
    auto* r = new QWidget;
    r->setFixedHeight(1);
    // A plain QWidget paints its palette's window colour only with auto fill on; without it the
    // line would be invisible.
    r->setAutoFillBackground(true);
    QPalette palette = r->palette();
    palette.setColor(QPalette::Window, color(AppColors::outline));
    r->setPalette(palette);
    return r;
  };
  line->addWidget(rule(), 1);
  line->addWidget(
      new ThemedLabel(t().posOrder().or_(), TextRole::titleSmall, color(AppColors::secondaryText)));
  line->addWidget(rule(), 1);
  column->addWidget(divider_);

  auto* card = new RefundCard;
  auto* row = cardRow(card);
  // The box reports its new value, while a tap on the rest of the row sends the opposite of the
  // value shown; both end in the same event.
  cashCheck_ = new CheckBoxWidget(false, [this](bool value) { onToggleRefundAllCash(value); });
  row->addWidget(cashCheck_);
  row->addWidget(new ThemedLabel(t().posOrder().refundAllByCash(), TextRole::titleMedium,
                                 color(AppColors::text)),
                 1);
  cashAmount_ = new ThemedLabel({}, TextRole::titleLarge, color(AppColors::primary));
  cashAmount_->setObjectName(u"refundCashAmount"_s);
  row->addWidget(cashAmount_);
  cashRow_ = new InkwellWidget(card, [this] { onToggleRefundAllCash(!cashCheck_->value()); });
  cashRow_->setObjectName(u"refundAllCash"_s);
  cashRow_->setCursor(Qt::PointingHandCursor);
  column->addWidget(cashRow_);
  column->addStretch(1);

  // Bound last, since render touches the widgets built above.
  bindState(this, *deps_.bloc, [this](const PosOrderDetailState& s) { render(s); });
}

void ControlRefundTransactionWidget::render(const PosOrderDetailState& s) {
  const bool cashOn = TransactionExt::isAcceptCash(s);
  const bool showList = !s.isOnlyAcceptCash;
  // Nothing is left to divide with a single payment or a full refund, so the read-only cards
  // replace the typed rows.
  const bool fixed = TransactionExt::isSingleTransaction(s) || TransactionExt::isRefundAll(s);
  const std::int64_t total = TransactionExt::currentRefundAmount(s);
  const std::vector<RefundPayment> valid = TransactionExt::validTransactions(s);

  // Cards and rows are remade only when the payments themselves change; a row keeps its text.
  const bool samePayments =
      rows_.size() == valid.size() &&
      std::equal(valid.begin(), valid.end(), fixedCards_.begin(), fixedCards_.end(),
                 [](const RefundPayment& p, QWidget* card) {
                   // Payments are matched by id and position through the card's object name, so a
                   // new refund amount alone does not rebuild anything and typing keeps its focus.
                   return card->objectName() == u"refundPaymentCard_"_s + p.id();
                 });
  if (!samePayments) {
    // Deleting a widget also takes it out of its layout. The four lists are emptied together, as
    // the loop below uses one index for all of them.
    for (QWidget* w : fixedCards_) delete w;
    for (QWidget* w : rows_) delete w;
    fixedCards_.clear();
    fixedNames_.clear();
    fixedAmounts_.clear();
    rows_.clear();
    for (const RefundPayment& p : valid) {
      auto* card = new RefundCard;
      card->setObjectName(u"refundPaymentCard_"_s + p.id());
      auto* row = cardRow(card);
      auto* name = new ThemedLabel(refundPaymentName(p, deps_.settings), TextRole::titleMedium,
                                   color(AppColors::text));
      row->addWidget(name, 1);
      auto* amount = new ThemedLabel({}, TextRole::titleLarge, color(AppColors::primary));
      row->addWidget(amount);
      fixed_->layout()->addWidget(card);
      fixedCards_.push_back(card);
      fixedNames_.push_back(name);
      fixedAmounts_.push_back(amount);
      // A typed row is made even when the cards are the visible view, so switching between the two
      // needs no rebuild.
      auto* typed = new RefundTransactionRow(deps_, p);
      typed_->layout()->addWidget(typed);
      rows_.push_back(typed);
    }
  }
  for (size_t i = 0; i < valid.size(); ++i) {
    // A card shows no more than the refund itself: a payment of 5000 with a total of 3000 reads
    // 3000, one of 2000 reads 2000.
    fixedAmounts_[i]->setText(
        formatCurrency(double(std::min(valid[i].amount, total)), {.currency = deps_.currency}));
    rows_[i]->follow(valid[i], s);
  }
  fixed_->setVisible(fixed);
  typed_->setVisible(!fixed);
  list_->setVisible(showList);
  // While the cash row holds the refund the payments are shown dimmed and take no input.
  list_->setEnabled(!cashOn);
  // The effect is created once and then reused; the widget owns it after setGraphicsEffect.
  auto* dim = qobject_cast<QGraphicsOpacityEffect*>(list_->graphicsEffect());
  if (!dim) {
    dim = new QGraphicsOpacityEffect(list_);
    list_->setGraphicsEffect(dim);
  }
  dim->setOpacity(cashOn ? 0.5 : 1);
  const bool cashOffered = TransactionExt::canRefundAllCash(s);
  // The "or" line makes sense only between two choices, so it needs both the list and the cash
  // row.
  divider_->setVisible(showList && cashOffered);
  cashRow_->setVisible(cashOffered);
  // The box follows the state, so a toggle that the bloc does not accept is undone by the next
  // render.
  cashCheck_->setValue(cashOn);
  cashAmount_->setText(formatCurrency(double(total), {.currency = deps_.currency}));
}

void ControlRefundTransactionWidget::onToggleRefundAllCash(bool isAcceptCash) {
  deps_.bloc->add(ToggleRefundCashEvent{isAcceptCash});
}

}  // namespace zelmora
