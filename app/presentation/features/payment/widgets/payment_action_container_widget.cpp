/*
 * Lays out the working area of the payment screen: a side column with the extra actions and the
 * payment methods, and beside it the input for the amount received. Both container widgets bind to
 * the same payment bloc and redraw from its state; a tap on an action row runs the callback that
 * was passed in. The amount input is tied to the order's unpaid amount and is replaced when that
 * changes, while for a gift-card order a buyer form takes the place of the action list.
 */
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/widgets/gc_payment_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

namespace {

// Share of the window's width given to the side column: a window 1,200 wide gives 264.
constexpr double kSideFraction = 0.22;

QColor rowColor(bool highlight) {
  return color(highlight ? AppColors::destructive : AppColors::text);
}

}  // namespace

// Acts as a button built from a plain widget, so it asks for focus itself: the strong policy lets
// both Tab and a click focus it, which keyPressEvent needs to receive Return or Space.
ActionButtonWidget::ActionButtonWidget(const QString& label, const QString& icon,
                                       std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(Scale::w(8)));
  icon_ = new SvgIcon(assetPath(icon), SvgIcon::Options{.tint = rowColor(false)});
  label_ = new ElidedLabel(label, TextRole::titleMedium, rowColor(false));
  label_->setObjectName(QStringLiteral("label"));
  arrow_ = new SvgIcon(assetPath(QStringLiteral("assets/icons/ic_arrow_right.svg")),
                       SvgIcon::Options{.width = 20, .height = 20, .tint = rowColor(false)});
  row->addWidget(icon_);
  row->addWidget(label_, 1);
  row->addWidget(arrow_);
}

// Called for each payment state, so an unchanged value returns early without tinting the icons
// again.
void ActionButtonWidget::setHighlight(bool highlight) {
  if (highlight == highlight_) return;
  highlight_ = highlight;
  const QColor c = rowColor(highlight);
  label_->setTextColor(c);
  icon_->setTint(c);
  arrow_->setTint(c);
}

void ActionButtonWidget::paintEvent(QPaintEvent*) {
  paintRoundedPanel(this, color(AppColors::fieldFill), 12);
}

// The tap counts on release and only inside the row, so pressing and then dragging off cancels it.
void ActionButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void ActionButtonWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Space) {
    if (onTap_) onTap_();
    return;
  }
  // Other keys go to the base class, which leaves them unaccepted so that a parent can handle
  // them.
  QWidget::keyPressEvent(event);
}

PaymentActionListWidget::PaymentActionListWidget(std::shared_ptr<PaymentBloc> bloc,
                                                 PaymentActions actions, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("paymentActionList"));
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(pad);
  // An empty action makes no row and leaves its slot as it was, which is why render tests each
  // slot before using it. The calls below set the order of the rows on screen.
  auto add = [&](ActionButtonWidget*& slot, std::function<void()> action, const char* name,
                 const char* key, const char* icon) {
    if (!action) return;
    slot = new ActionButtonWidget(kitText(key), QString::fromLatin1(icon), std::move(action));
    slot->setObjectName(QString::fromLatin1(name));
    column->addWidget(slot);
  };
  add(giftCard_, std::move(actions.giftCard), "giftCard", "common.giftCard",
      "assets/icons/ic_gift_card.svg");
  add(discount_, std::move(actions.discount), "discount", "common.discount",
      "assets/icons/ic_discount_fill.svg");
  add(extraFee_, std::move(actions.extraFee), "extraFee", "common.extraFee",
      "assets/icons/ic_extra_fee.svg");
  add(split_, std::move(actions.splitPayment), "splitPayment", "payment.splitPayment",
      "assets/icons/split_money.svg");
  bindState(this, *bloc, [this](const PaymentState& s) { render(s); });
}

// Finds a row by the object name given in the constructor, such as "giftCard" or "splitPayment";
// the result is null if that action was not supplied.
ActionButtonWidget* PaymentActionListWidget::row(const QString& name) const {
  return findChild<ActionButtonWidget*>(name);
}

void PaymentActionListWidget::render(const PaymentState& s) {
  if (giftCard_) giftCard_->setHighlight(!s.validateGC());
  // Discounts and fees change the price: only before anything of the order is paid.
  const bool unpaid = !(s.order && s.order->isPaid());
  if (discount_) discount_->setVisible(unpaid);
  if (extraFee_) extraFee_->setVisible(unpaid);
  // If no action was supplied there are no rows, and the list hides itself instead of painting an
  // empty panel.
  const bool shown = giftCard_ || discount_ || extraFee_ || split_;
  // Before it has a parent, showing the list would open it as a window of its own.
  if (!shown || parentWidget()) setVisible(shown);
}

void PaymentActionListWidget::paintEvent(QPaintEvent*) {
  paintRoundedPanel(this, color(AppColors::surface), 16);
}

PaymentActionContainerWidget::PaymentActionContainerWidget(std::shared_ptr<PaymentBloc> bloc,
                                                           std::shared_ptr<SettingCubit> setting,
                                                           PaymentActions actions,
                                                           std::shared_ptr<TimerScheduler> timers,
                                                           QWidget* parent)
    : QWidget(parent),
      bloc_(std::move(bloc)),
      setting_(std::move(setting)),
      timers_(std::move(timers)) {
  setObjectName(QStringLiteral("paymentActionContainer"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(16)));
  side_ = new QWidget;
  auto* column = new QVBoxLayout(side_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(16)));
  // Uses the member, since the bloc parameter was already moved into it and is now null.
  actions_ = new PaymentActionListWidget(bloc_, std::move(actions));
  column->addWidget(actions_);
  methods_ = new PaymentMethodListWidget(bloc_, setting_);
  column->addWidget(methods_, 1);
  row->addWidget(side_, 0, Qt::AlignTop);
  inputHost_ = new QWidget;
  auto* inputColumn = new QVBoxLayout(inputHost_);
  inputColumn->setContentsMargins(0, 0, 0, 0);
  row->addWidget(inputHost_, 1);
  // Bound after the layouts are built, because render inserts widgets into side_ and inputHost_.
  bindState(this, *bloc_, [this](const PaymentState& s) { render(s); });
}

void PaymentActionContainerWidget::render(const PaymentState& s) {
  // The buyer panel of a gift-card order takes the action list's place.
  if (s.isGiftCardOrder()) {
    // The list may show itself again in its own render, so it is hidden on each state and not just
    // when the buyer form is made.
    actions_->hide();
    if (!buyer_) {
      // Made with the loaded order: the form starts from its buyer.
      buyer_ = new GCPaymentInfoWidget(bloc_, timers_);
      // The cast relies on side_ having been given a QVBoxLayout in the constructor. Index 0 puts
      // the form above the payment methods, and as it is made only once, later states do not
      // replace it.
      static_cast<QVBoxLayout*>(side_->layout())->insertWidget(0, buyer_);
      buyer_->show();
    }
  }
  if (!s.order) return;
  const double unpaid = s.order->unpaidAmount();
  // The input starts at the unpaid amount: made anew when a reload changed it.
  if (inputStart_ && *inputStart_ == unpaid) return;
  inputStart_ = unpaid;
  // Deleting the old widget also takes it out of the layout, so only one input is there at a time.
  delete input_;
  input_ = new PaymentInputWidget(convertDollar(unpaid), bloc_, setting_, timers_);
  inputHost_->layout()->addWidget(input_);
  input_->show();
  focusReceived();
}

// The call is queued, so it runs after the current event, when the new input has been laid out and
// shown. The input may be replaced before then; the guarded pointer is then null and nothing is
// focused.
void PaymentActionContainerWidget::focusReceived() {
  // The cash handed over is typed at once, without a click; a field being typed in keeps it.
  QMetaObject::invokeMethod(
      this,
      [input = QPointer<PaymentInputWidget>(input_)] {
        if (!input || !input->isVisible() || !input->receivedField()->isVisible()) return;
        const auto* line = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
        // Only an editable line edit keeps the focus; a read-only one gives it up.
        if (line && !line->isReadOnly()) return;
        input->receivedField()->input()->setFocus(Qt::OtherFocusReason);
      },
      Qt::QueuedConnection);
}

void PaymentActionContainerWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Measured against the window and not this widget, so the column keeps its share of the whole
  // screen whatever space the container gets.
  if (QWidget* w = window()) side_->setFixedWidth(static_cast<int>(w->width() * kSideFraction));
}

}  // namespace zelmora
