/*
 * Lays out the payment's amounts as label-and-amount rows, a change box and a Confirm button, and
 * refills them from each payment state. The constructor builds the widget tree once, sets the
 * texts through retranslate and then binds render to the bloc, so the rows must exist before
 * either of them runs. Amounts go from PaymentState through OrderSummaryRows into setAmount, which
 * formats them. Confirm takes the opposite way: confirmPayment reads the state, may ask first, and
 * adds a PayEvent to the bloc. On a small device a block for the buyer is built as well, and a
 * null customer_ marks the other layout.
 */
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"

#include "app/common/di/app_handler.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "app/common/utils/money_utils.h"
#include "app/common/utils/phone/phone_number_format.h"
#include "app/common/utils/utils_context.h"
#include "app/data/models/order_summary.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Looks the colour up on every call, so render passes the rows whatever color() gives at that
// moment.
QColor textColor() {
  return color(AppColors::text);
}

}  // namespace

// Call it from the widget's own paintEvent, since Qt lets a QPainter draw on a widget only there.
// The radius is scaled here, so callers pass the unscaled design value; without a pen the fill
// alone forms the edge.
void paintRoundedPanel(QWidget* widget, QColor fill, double radius) {
  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  const double r = Scale::w(radius);
  p.drawRoundedRect(widget->rect(), r, r);
}

// The amount label starts empty and is filled through setAmount, so the first value and later ones
// are formatted alike. The stretch of 1 on the label pushes the amount to the right end.
PriceInfoWidget::PriceInfoWidget(const QString& label, double cents, QColor amountColor,
                                 QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  label_ = new ThemedLabel(label, TextRole::titleMedium, textColor());
  label_->setObjectName(QStringLiteral("label"));
  amount_ = new ThemedLabel({}, TextRole::titleMedium);
  amount_->setObjectName(QStringLiteral("amount"));
  amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(label_, 1);
  row->addWidget(amount_);
  setAmount(cents, amountColor);
}

// The colour comes with every amount because it can change with the state, as it does for the gift
// card row.
void PriceInfoWidget::setAmount(double cents, QColor amountColor) {
  amount_->setText(formatCurrency(cents));
  amount_->setTextColor(amountColor);
}

ChangeAmountWidget::ChangeAmountWidget(double cents, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, pad, pad, pad);
  label_ = new ThemedLabel(kitText("common.changeAmount"), TextRole::titleLarge, textColor());
  label_->setDesignSize(18);
  amount_ = new ThemedLabel({}, TextRole::displaySmall, color(AppColors::primary));
  amount_->setObjectName(QStringLiteral("changeAmount"));
  amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(label_, 1);
  row->addWidget(amount_);
  setAmount(cents);
}

// The NaN test has to stand beside the comparison, because NaN < 0 is false and would let NaN
// reach formatCurrency. So -350 and NaN both show as 0, while 350 stays 350.
void ChangeAmountWidget::setAmount(double cents) {
  // Too little cash gives a negative change; a bad typed amount gives NaN.
  amount_->setText(formatCurrency(std::isnan(cents) || cents < 0 ? 0 : cents));
}

void ChangeAmountWidget::paintEvent(QPaintEvent*) {
  paintRoundedPanel(this, color(AppColors::surface), 12);
}

PaymentSummaryWidget::PaymentSummaryWidget(std::shared_ptr<PaymentBloc> bloc,
                                           std::function<bool()> pricesIncludeTax, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), pricesIncludeTax_(std::move(pricesIncludeTax)) {
  setObjectName(QStringLiteral("paymentSummary"));
  // The panel's width is in design units: it follows the window when that is resized. On the
  // phone it is the summary page's body, as wide as the page.
  if (!AppHandler::instance().isSmallDevice()) {
    setFixedWidth(Scale::px(Scale::w(kWidth)));
    followScale(this, [this] { setFixedWidth(Scale::px(Scale::w(kWidth))); });
  }
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(20));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(0);
  title_ = new ThemedLabel({}, TextRole::headlineSmall, textColor());
  column->addWidget(title_);
  column->addSpacing(Scale::px(Scale::w(12)));

  auto* scroll = new TransparentScrollArea;
  auto* box = new RoundedFace(color(AppColors::fieldFill), Scale::w(12));
  box->setObjectName(QStringLiteral("amountsBox"));
  auto* rows = new QVBoxLayout(box);
  const int inner = Scale::px(Scale::w(16));
  rows->setContentsMargins(inner, inner, inner, inner);
  rows->setSpacing(Scale::px(Scale::w(12)));
  // Takes the member pointer by reference and fills it, so one call creates the row, stores it and
  // appends it to the layout; the order of the calls is the order on screen. The object name is
  // what row() searches for, and the label text stays empty until retranslate.
  auto add = [&](PriceInfoWidget*& slot, const char* name) {
    slot = new PriceInfoWidget({}, 0, textColor());
    slot->setObjectName(QString::fromLatin1(name));
    rows->addWidget(slot);
  };
  add(gross_, "grossTotal");
  add(extraFee_, "extraFee");
  add(tax_, "tax");
  add(discount_, "discount");
  add(giftCard_, "giftCard");
  add(tip_, "tip");
  add(total_, "total");
  rows->addSpacing(Scale::px(Scale::w(12)));  // 24 with the row gap
  add(cash_, "cashReceived");
  add(credit_, "creditReceived");
  add(balance_, "balanceRemaining");
  rows->addSpacing(Scale::px(Scale::w(12)));
  change_ = new ChangeAmountWidget(0);
  change_->setObjectName(QStringLiteral("change"));
  rows->addWidget(change_);
  // The grey box is as tall as its rows; below them the panel stays white.
  auto* content = new QWidget;
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(0);
  // In the other layout customer_, customerTitle_ and innerTitle_ keep their null defaults;
  // render, retranslate and contactValue test customer_ before using any of them.
  if (AppHandler::instance().isSmallDevice()) {
    // The buyer of a gift-card sale above the amounts, the summary's title scrolling with them.
    customer_ = new QWidget;
    customer_->setObjectName(QStringLiteral("customerBlock"));
    auto* block = new QVBoxLayout(customer_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    customerTitle_ = new ThemedLabel({}, TextRole::headlineSmall, textColor());
    block->addWidget(customerTitle_);
    block->addSpacing(Scale::px(Scale::w(12)));
    auto* contacts = new RoundedFace(color(AppColors::fieldFill), Scale::w(12));
    auto* contactRows = new QVBoxLayout(contacts);
    contactRows->setContentsMargins(inner, inner, inner, inner);
    contactRows->setSpacing(Scale::px(Scale::w(12)));
    // The value label carries the field's name and is found by contactValue. These three names
    // must stay the same as those used in render and retranslate, which use the result without a
    // null check.
    for (const char* name : {"name", "email", "phone"}) {
      auto* line = new QWidget;
      auto* lineRow = new QHBoxLayout(line);
      lineRow->setContentsMargins(0, 0, 0, 0);
      auto* label = new ThemedLabel({}, TextRole::bodyLarge, textColor());
      // All three lines use this same name, so a caption can only be told apart by searching
      // within its own line.
      label->setObjectName(QStringLiteral("label"));
      auto* value = new ThemedLabel({}, TextRole::titleMedium, textColor());
      value->setObjectName(QString::fromLatin1(name));
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      lineRow->addWidget(label);
      lineRow->addWidget(value, 1);
      contactRows->addWidget(line);
    }
    block->addWidget(contacts);
    block->addSpacing(Scale::px(Scale::w(20)));
    innerTitle_ = new ThemedLabel({}, TextRole::headlineSmall, textColor());
    block->addWidget(innerTitle_);
    block->addSpacing(Scale::px(Scale::w(12)));
    // Stays hidden until render meets a gift-card order.
    customer_->hide();
    contentColumn->addWidget(customer_);
  }
  contentColumn->addWidget(box);
  contentColumn->addStretch(1);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);
  column->addSpacing(Scale::px(Scale::w(12)));

  ButtonOptions face;
  face.height = 48;
  face.radius = 16;
  face.throttleTag = kThrottleTag;
  confirm_ = new ButtonContainer(
      kitText("common.confirm"), [this] { runReporting(confirmPayment(), u"pay"_s); }, face);
  confirm_->setObjectName(QStringLiteral("confirmButton"));
  column->addWidget(confirm_);
  // Dereferences the rows and, where built, the customer block, so it has to follow their
  // creation.
  retranslate();
  // Bound last, because render uses every row, the change box and confirm_ without null checks.
  bindState(this, *bloc_, [this](const PaymentState& s) { render(s); });
}

// Works on one copy of the state, so the check and the amount named in the question agree even if
// the bloc moves on meanwhile. The PayEvent carries no amounts of its own.
QCoro::Task<> PaymentSummaryWidget::confirmPayment() {
  // Held weakly, so that a question left open does not keep the bloc alive through this suspended
  // coroutine.
  const std::weak_ptr<PaymentBloc> weak = bloc_;
  const PaymentState s = bloc_->state();
  const Currency currency = UtilsContext::current().currency();
  if (s.changeNeedsConfirmation(currency)) {
    // A slip of the keys (an amount typed after the one shown) must not reach the drawer.
    bool confirmed = false;
    auto asked =
        handleConfirmDialog(this,
                            t().payment().confirmLargeChange(
                                {.change = formatCurrency(s.change(), {.currency = currency})}),
                            [&confirmed] { confirmed = true; });
    // Nothing below reads a member, so the rest does not depend on this widget still existing once
    // the dialog closes. `confirmed` turns true only through the callback; any other end of the
    // dialog leaves without paying.
    co_await std::move(asked);
    if (!confirmed) co_return;
  }
  // If the bloc went away while the question was open, no payment is started.
  if (auto b = weak.lock()) b->add(PayEvent{});
}

// Searches all descendants by object name and type, and gives null for an unknown name. "change"
// also gives null, since that box is no PriceInfoWidget.
PriceInfoWidget* PaymentSummaryWidget::row(const QString& name) const {
  return findChild<PriceInfoWidget*>(name);
}

// Searches inside the customer block only; gives null when the block was not built or has no such
// name.
ThemedLabel* PaymentSummaryWidget::contactValue(const QString& name) const {
  return customer_ ? customer_->findChild<ThemedLabel*>(name) : nullptr;
}

// Refills everything from the given state. Without an order the summary rows are default ones and
// cash and credit show 0, while tip, total, balance and change still come from the state.
void PaymentSummaryWidget::render(const PaymentState& s) {
  const QColor dark = textColor();
  const QColor green = color(AppColors::success);
  const std::optional<Order>& o = s.order;
  // The rows as the cart and the receipt lay them out, the fees on a row of their own, so that
  // the rows shown add up to the total.
  const bool included = pricesIncludeTax_ && pricesIncludeTax_();
  // The same `included` flag goes into the line amounts and the row calculation, so both treat tax
  // alike. Optional amounts missing from the order count as 0.
  const OrderSummaryRows rows =
      o ? OrderSummaryRows::of({.lines = shownLinesAmount(o->orderItems, included),
                                .subTotal = o->subTotal.value_or(0),
                                .tax = o->taxAmount.value_or(0),
                                .extraFee = o->extraFee.value_or(0),
                                .discount = o->discountAmount.value_or(0),
                                .total = o->grandTotal,
                                .pricesIncludeTax = included,
                                .currency = UtilsContext::current().currency()})
        : OrderSummaryRows{};
  // Stored before the call because retranslateTax reads it, and kept so that a later language
  // change picks the same caption.
  taxIncluded_ = rows.taxIncluded;
  retranslateTax();
  gross_->setAmount(rows.subTotal, dark);
  extraFee_->setVisible(rows.extraFee != 0);
  extraFee_->setAmount(rows.extraFee, dark);
  tax_->setAmount(rows.tax, dark);
  // Shown as a deduction: a discount of 500 cents is passed as -500.
  discount_->setAmount(-rows.discount, green);
  const double gift = s.giftCardAmount();
  // The row appears only for an amount above 0; it is green when validateGC() holds and in the
  // destructive colour otherwise.
  giftCard_->setVisible(gift > 0);
  giftCard_->setAmount(-gift, s.validateGC() ? green : color(AppColors::destructive));
  tip_->setVisible(!s.isGiftCardOrder());
  tip_->setAmount(s.totalTip(), dark);
  total_->setAmount(s.subTotalPayment(), dark);
  cash_->setAmount(o ? o->cashReceived() : 0, dark);
  credit_->setAmount(o ? o->creditReceived() : 0, dark);
  balance_->setAmount(s.total(), dark);
  change_->setAmount(s.change());
  // Either a running payment or a running discount request puts the button into its loading state.
  confirm_->setLoading(s.status == PaymentStatus::loading ||
                       s.discountStatus == PaymentDiscountStatus::loading);
  confirm_->setInactive(!s.validate());
  if (customer_) {
    // The two summary titles take turns: for a gift-card sale title_ is hidden and innerTitle_
    // shows within the block, otherwise the reverse.
    const bool buyer = s.isGiftCardOrder();
    customer_->setVisible(buyer);
    title_->setVisible(!buyer);
    const std::optional<Customer>& c = s.selectCustomer;
    // A missing customer or field writes an empty text, so the details of an earlier buyer do not
    // stay on screen.
    contactValue(QStringLiteral("name"))->setText(c ? c->name() : QString());
    contactValue(QStringLiteral("email"))->setText(c ? c->email.value_or(QString()) : QString());
    contactValue(QStringLiteral("phone"))
        ->setText(c && c->phoneNumber ? formatPhoneNumber(*c->phoneNumber) : QString());
  }
}

// Runs once from the constructor and again on each language change; it sets captions only and
// leaves the amounts to render.
void PaymentSummaryWidget::retranslate() {
  title_->setText(kitText("payment.paymentSummary"));
  if (customer_) {
    customerTitle_->setText(kitText("payment.customerInformation"));
    innerTitle_->setText(kitText("payment.paymentSummary"));
    const std::pair<const char*, const char*> labels[] = {
        {"name", "common.name"}, {"email", "common.email"}, {"phone", "common.phone"}};
    // Goes from the value label up to its line and down to the caption there, because the
    // caption's name is not unique in the block.
    for (const auto& [name, key] : labels)
      contactValue(QString::fromLatin1(name))
          ->parentWidget()
          ->findChild<ThemedLabel*>(QStringLiteral("label"))
          ->setText(kitText(key));
  }
  gross_->label()->setText(kitText("common.grossTotal"));
  extraFee_->label()->setText(kitText("common.extraFee"));
  retranslateTax();
  discount_->label()->setText(kitText("common.discount"));
  giftCard_->label()->setText(kitText("common.giftCard"));
  tip_->label()->setText(kitText("common.printerTip"));
  total_->label()->setText(kitText("common.printerTotal"));
  cash_->label()->setText(kitText("common.paymentCashReceived"));
  credit_->label()->setText(kitText("payment.paymentCreditReceived"));
  balance_->label()->setText(kitText("payment.paymentBalanceRemaining"));
}

// Kept apart from retranslate because the caption depends on the state as well as the language, so
// render needs it too.
void PaymentSummaryWidget::retranslateTax() {
  tax_->label()->setText(kitText(taxIncluded_ ? "common.taxIncluded" : "common.printerTax"));
}

// The event is passed on after the texts are set, so QWidget still does its own handling.
void PaymentSummaryWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void PaymentSummaryWidget::paintEvent(QPaintEvent*) {
  paintRoundedPanel(this, color(AppColors::surface),
                    AppHandler::instance().isSmallDevice() ? 12 : 16);
}

}  // namespace zelmora
