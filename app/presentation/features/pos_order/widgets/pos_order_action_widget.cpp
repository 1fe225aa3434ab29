/*
 * Draws the action buttons of the order a bloc holds and starts the matching operation on a tap.
 * States from the bloc, the user and the settings all lead to render, which computes a fresh
 * button set and compares it with what was last drawn; only a difference, or a forced call,
 * reaches rebuild. Each button made there reports to trigger, which passes the action on to
 * PosOrderActions. set_, printed_ and canRefundPartial_ describe the panel on screen and are
 * stored together before rebuilding, because rebuild reads the set and a later refund tap reads
 * the flag.
 */
#include "app/presentation/features/pos_order/widgets/pos_order_action_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/features/pos_order/widgets/print_controls.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

namespace {

// Both measures are unscaled units and pass through Scale where they are used.
constexpr double kGap = 12;
constexpr double kReasonHeight = 120;

// The face of each action: the main ones in the brand colour, the ones that undo in the
// destructive colour, the side ones in blue. All carry white text (4.5:1 on each).
QColor faceOf(PosOrderAction action) {
  switch (action) {
    case PosOrderAction::reject:
    case PosOrderAction::cancel:
    case PosOrderAction::refund:
      return color(AppColors::destructive);
    case PosOrderAction::splitOrder:
    case PosOrderAction::edit:
    case PosOrderAction::changePayment:
      return color(AppColors::info);
    // Confirm and pay end here. Print has a button class of its own, so makeButton does not ask
    // for its colour.
    default:
      return color(AppColors::primary);
  }
}

// The print control carries its icon everywhere but in the open-order panel.
bool printIconFor(const PosOrder& order) {
  return order.status != OrderStatusEnum::confirm && order.status != OrderStatusEnum::processing;
}

}  // namespace

// The names are lookup keys as well: makeButton sets them and button() searches by them, so each
// action needs a different one.
QString PosOrderActionWidget::buttonName(PosOrderAction action) {
  switch (action) {
    case PosOrderAction::print:
      return u"printButton"_s;
    case PosOrderAction::reject:
      return u"rejectButton"_s;
    case PosOrderAction::confirm:
      return u"confirmButton"_s;
    case PosOrderAction::pay:
      return u"payButton"_s;
    case PosOrderAction::splitOrder:
      return u"splitOrderButton"_s;
    case PosOrderAction::edit:
      return u"editButton"_s;
    case PosOrderAction::cancel:
      return u"cancelOrderButton"_s;
    case PosOrderAction::refund:
      return u"refundButton"_s;
    case PosOrderAction::changePayment:
      return u"changePaymentButton"_s;
  }
  return {};
}

PosOrderActionWidget::PosOrderActionWidget(std::shared_ptr<PosOrderDetailBloc> bloc,
                                           PosOrderActions* actions, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), actions_(actions), column_(new QVBoxLayout(this)) {
  setObjectName(u"posOrderActions"_s);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // Starts hidden; rebuild shows the panel once it has something to draw.
  setVisible(false);
  if (bloc_) bindState(this, *bloc_, [this](const PosOrderDetailState&) { render(); });
  if (actions_) {
    // The rights and the shop's flags decide buttons too.
    if (const auto& user = actions_->deps().user)
      bindState(this, *user, [this](const UserState&) { render(); });
    if (const auto& setting = actions_->deps().setting)
      bindState(this, *setting, [this](const SettingState&) { render(); });
  }
  // The first draw is forced so that it does not depend on how the result compares with the
  // fields' initial values.
  render(true);
}

// Searches only the current content. Buttons of a replaced panel that still wait for deletion are
// therefore not found.
ButtonContainer* PosOrderActionWidget::button(PosOrderAction action) const {
  return content_ ? content_->findChild<ButtonContainer*>(buttonName(action)) : nullptr;
}

void PosOrderActionWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Forced because the comparison can miss a new language: the print button's label is empty in
  // the set, so a panel with print alone compares equal before and after the switch.
  if (event->type() == QEvent::LanguageChange) render(true);
}

void PosOrderActionWidget::render(bool force) {
  const std::optional<PosOrder> order = bloc_ ? bloc_->state().order : std::nullopt;
  PosOrderActionContext context;
  if (actions_) {
    if (const auto& user = actions_->deps().user) {
      const UserState& signedIn = user->state();
      context.session.user = signedIn.user;
      context.session.currentShop = signedIn.currentShop;
      // Without an open shift the check-in stays unset, which rules out changing the payment of a
      // completed order.
      if (signedIn.currentShift) context.shiftCheckIn = signedIn.currentShift->checkInTime;
    }
    if (const auto& setting = actions_->deps().setting) context.isZuzu = setting->state().isZuzu;
  }
  PosOrderActionSet next = posOrderActionSet(order, context, true);
  // The print count and the partial-refund flag are not part of the set, so they are compared on
  // their own. A count going from 1 to 2 redraws the print button although the set is equal.
  // Without an order, -1 and true match the fields' initial values.
  const std::int64_t printed = order ? order->numberOfPrinted : -1;
  const bool partial = order ? order->canRefundPartial : true;
  if (!force && next == set_ && printed == printed_ && partial == canRefundPartial_) return;
  // Must be stored before rebuild, which draws from set_ and not from an argument.
  set_ = std::move(next);
  printed_ = printed;
  canRefundPartial_ = partial;
  rebuild(order);
}

void PosOrderActionWidget::rebuild(const std::optional<PosOrder>& order) {
  if (content_) {
    // A button may be the one whose tap got us here: it goes once its handler returned.
    content_->hide();
    // Detaching takes the old buttons out of the layout and the panel's child tree at once, while
    // their deletion waits for the event loop.
    content_->setParent(nullptr);
    content_->deleteLater();
    content_ = nullptr;
    // The reason label lives inside the old content, so its pointer has to be cleared along with
    // it or cancelReason() would return a deleted widget.
    reason_ = nullptr;
  }
  // An order can be held and still offer nothing, such as a refunded one that cannot be printed;
  // the panel then takes no space either.
  if (!order || set_.empty()) {
    setVisible(false);
    return;
  }
  using namespace units;
  content_ = new QWidget(this);
  auto* rows = new QVBoxLayout(content_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(Scale::px(Scale::w(kGap)));
  const bool printIcon = printIconFor(*order);
  for (const std::vector<PosOrderActionButton>& specs : set_.rows) {
    auto* row = new QHBoxLayout;
    row->setSpacing(Scale::px(Scale::w(kGap)));
    // Equal stretch shares the row evenly if the labels fit: three buttons in 312 units, less two
    // gaps of 12, get 96 each.
    for (const PosOrderActionButton& spec : specs)
      row->addWidget(makeButton(spec, *order, printIcon), 1);
    rows->addLayout(row);
  }
  if (set_.cancelReason) {
    auto* box = new RoundedFace(color(AppColors::surface), 8, color(AppColors::outline), content_);
    box->setObjectName(u"cancelReasonBox"_s);
    // The height is fixed whatever the text's length. Of its 120 units the padding of 12 above and
    // below leaves 96 for the scrolling text.
    box->setFixedHeight(Scale::px(Scale::w(kReasonHeight)));
    auto* inside = new QVBoxLayout(box);
    const int pad = Scale::px(Scale::w(kGap));
    inside->setContentsMargins(pad, pad, pad, pad);
    // A long reason scrolls inside the box; the text wraps to the box's width.
    auto* scrolled = new QWidget;
    auto* text = new QVBoxLayout(scrolled);
    text->setContentsMargins(0, 0, 0, 0);
    reason_ = new ThemedLabel(*set_.cancelReason, TextRole::bodyMedium);
    reason_->setObjectName(u"cancelReason"_s);
    reason_->setWordWrap(true);
    reason_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->addWidget(reason_);
    // The stretch takes up spare height, so a short reason stays at the top.
    text->addStretch(1);
    inside->addWidget(new TransparentScrollArea(scrolled, box));
    rows->addWidget(box);
  }
  column_->addWidget(content_);
  content_->show();  // a child added to a shown panel stays hidden otherwise
  setVisible(true);
}

// The print button is built from the order's print count and the icon choice and ignores the
// spec's label and enabled flag. The other buttons are drawn from their spec.
ButtonContainer* PosOrderActionWidget::makeButton(const PosOrderActionButton& spec,
                                                  const PosOrder& order, bool printIcon) {
  const PosOrderAction action = spec.action;
  // Only the action is captured, not the order or the spec, so the handler holds no reference to
  // data that a later render replaces.
  auto tap = [this, action] { trigger(action); };
  ButtonContainer* button = nullptr;
  if (action == PosOrderAction::print) {
    button = new PrintReceiptButton(std::move(tap), order.numberOfPrinted, printIcon);
  } else {
    ButtonOptions options;
    options.background = faceOf(action);
    options.disabled = !spec.enabled;
    button = new ButtonContainer(spec.label, std::move(tap), options);
    button->setText(spec.label);
    if (!spec.enabled) button->setDisabledReason(spec.disabledReason);
  }
  button->setObjectName(buttonName(action));
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

void PosOrderActionWidget::trigger(PosOrderAction action) {
  // actions_ is a QPointer and turns null when its object is destroyed; a tap after that does
  // nothing.
  PosOrderActions* actions = actions_;
  if (!actions) return;
  ScreenBase* host = actions->host();
  // Print, reject and confirm are called directly and work without a host. The rest return
  // something the host screen has to run, under a short name for the operation, so without a host
  // these taps are ignored.
  switch (action) {
    case PosOrderAction::print:
      actions->handlePrint();
      return;
    case PosOrderAction::reject:
      actions->onReject();
      return;
    case PosOrderAction::confirm:
      actions->onConfirm();
      return;
    case PosOrderAction::pay:
      if (host) host->run(actions->onPayment(), u"pay"_s);
      return;
    case PosOrderAction::cancel:
      if (host) host->run(actions->handlePermissionCancel(), u"cancel order"_s);
      return;
    case PosOrderAction::refund:
      // Passes the flag stored by the last render, so the refund follows the order state the panel
      // was last compared with.
      if (host) host->run(actions->handleRefund(canRefundPartial_), u"refund"_s);
      return;
    case PosOrderAction::splitOrder:
      if (host) host->run(actions->onSplitOrder(), u"split order"_s);
      return;
    case PosOrderAction::edit:
      // Edit starts handleVoidOrder; cancelling the order goes through handlePermissionCancel
      // instead.
      if (host) host->run(actions->handleVoidOrder(), u"edit order"_s);
      return;
    case PosOrderAction::changePayment:
      if (host) host->run(actions->handleChangePayment(), u"change payment"_s);
      return;
  }
}

}  // namespace zelmora
