/*
 * Shows the gift-card cart on the phone and takes a placed order on to payment. GCCartBloc holds
 * the data: buttons and chips send it events, and a new state comes back through render, which
 * makes the rows and the footer's content anew. A second binding follows the status alone and
 * drives the loading overlay, the toasts and the step to payment in onStatus. The screen itself
 * keeps only the expanded flag, the widgets and whether a first status has been seen. Callbacks
 * that may outlast the screen hold their own shared pointer to the cart.
 */
#include "app/presentation/features/catalogue/cart/screens/gc_cart_screen.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gc_cart_item_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kGcChipsAbove = 8;  // the chip floats this far above the footer

// Turns a design size into whole pixels at the current scale; sizes in plain numbers below, such
// as the divider's 1, are not scaled.
int gcPx(double units) {
  return Scale::px(Scale::w(units));
}

// The focusable widgets of `widget` (itself included) in focus-chain order.
std::vector<QWidget*> gcTabStopsOf(QWidget* widget) {
  std::vector<QWidget*> stops;
  // Takes only widgets that Tab can reach. Visibility is not checked, so a hidden button is listed
  // too and has its place once shown.
  if (widget->focusPolicy() & Qt::TabFocus) stops.push_back(widget);
  // Stops on leaving the subtree of `widget`, or after a full lap, as the focus chain is circular.
  for (QWidget* next = widget->nextInFocusChain(); next != widget && widget->isAncestorOf(next);
       next = next->nextInFocusChain())
    if (next->focusPolicy() & Qt::TabFocus) stops.push_back(next);
  return stops;
}

// "/payment" for the placed order, with every route above the gift-card list closed first.
void paymentOverGiftCards(QWidget* from, const PaymentArgs& args) {
  // Looked up before the pop, because `from` may be on one of the routes being closed. It is not
  // used again after this line.
  Navigator* navigator = Navigator::of(from);
  if (!navigator) return;
  navigator->popUntil(RouteName::giftCard);
  navigator->open(RouteTable::app().generateRoute(RouteSettings{RouteName::payment, args}));
}

}  // namespace

GCCartScreen::GCCartScreen(GCCartScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"gcCartScreen"_s);
  // Filled once here, so onStatus can call it without a check.
  if (!deps_.openPayment) deps_.openPayment = paymentOverGiftCards;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new MainAppBar(kitText("common.order"));
  appBar_->setObjectName(u"gcCartAppBar"_s);
  column->addWidget(appBar_);

  auto* body = new QWidget;
  body_ = body;
  // The chips are in no layout; body_'s resize and show events are what get them placed.
  body->installEventFilter(this);
  body->setObjectName(u"gcCartBody"_s);
  body->setAutoFillBackground(true);
  QPalette grey = body->palette();
  grey.setColor(QPalette::Window, color(AppColors::background));
  body->setPalette(grey);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  scroller_ = new QScrollArea;
  scroller_->setObjectName(u"gcCartScroll"_s);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setWidgetResizable(true);
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setFocusPolicy(Qt::NoFocus);
  auto* scrollBody = new QWidget;
  scrollBody->setAutoFillBackground(false);
  auto* scrollColumn = new QVBoxLayout(scrollBody);
  const int side = gcPx(16);
  scrollColumn->setContentsMargins(side, side, side, side);
  auto* card = new QWidget;
  card->setObjectName(u"gcCartCard"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(u"#gcCartCard { background: white; border-radius: %1px; }"_s.arg(gcPx(12)));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(side, side, side, side);
  cardColumn->setSpacing(gcPx(8));
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(gcPx(8));
  titleRow->addWidget(
      new SvgIcon(assetPath(u"assets/icons/ic_gift_card.svg"_s),
                  SvgIcon::Options{.width = 16, .height = 16, .tint = color(AppColors::text)}));
  cardTitle_ = new ThemedLabel(QString(), TextRole::titleMedium, color(AppColors::text));
  cardTitle_->setObjectName(u"gcCartTitle"_s);
  titleRow->addWidget(cardTitle_, 1);
  cardColumn->addLayout(titleRow);
  linesColumn_ = new QVBoxLayout;
  linesColumn_->setContentsMargins(0, 0, 0, 0);
  linesColumn_->setSpacing(gcPx(4));
  cardColumn->addLayout(linesColumn_);
  empty_ = new QLabel;
  empty_->setObjectName(u"gcCartEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  const int picture = gcPx(120);
  empty_->setPixmap(QPixmap(assetPath(u"assets/images/empty_cart.png"_s))
                        .scaled(picture, picture, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  cardColumn->addWidget(empty_);
  more_ = new ShowMoreWidget(
      [this] {
        showAll_ = !showAll_;
        // The expanded flag is not part of the cart's state, so flipping it triggers no binding
        // and the current state is drawn again by hand.
        render(deps_.gcCart->state());
      },
      false);
  more_->setObjectName(u"gcCartShowMore"_s);
  cardColumn->addWidget(more_, 0, Qt::AlignHCenter);
  gap_ = new QWidget;
  gap_->setFixedHeight(gcPx(16));
  cardColumn->addWidget(gap_);
  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  divider->setStyleSheet(u"background: #E9EAEC;"_s);
  cardColumn->addWidget(divider);
  // Takes the label pointers by reference: the call creates both widgets and stores them in the
  // members passed in.
  const auto amountRow = [&](ThemedLabel*& label, ThemedLabel*& amount, bool bold) {
    const TextRole role = bold ? TextRole::titleMedium : TextRole::bodyMedium;
    label = new ThemedLabel(QString(), role,
                            bold ? color(AppColors::text) : color(AppColors::secondaryText));
    amount = new ThemedLabel(QString(), role, color(AppColors::text));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout;
    row->addWidget(label, 1);
    row->addWidget(amount);
    cardColumn->addLayout(row);
  };
  amountRow(subTotalLabel_, subTotal_, false);
  amountRow(totalLabel_, total_, true);
  subTotal_->setObjectName(u"gcCartSubTotal"_s);
  total_->setObjectName(u"gcCartTotal"_s);
  scrollColumn->addWidget(card);
  scrollColumn->addStretch(1);
  scroller_->setWidget(scrollBody);
  bodyLayout->addWidget(scroller_);
  column->addWidget(body, 1);

  FloatButtonGroupInfoMobileWidget::Params chipParams;
  chipParams.isGiftCard = true;
  chipParams.showNote = false;
  chipParams.showInfo = false;
  // Replaces the chip's own handling of adding a customer; the picked one goes to the gift-card
  // cart through addCustomer.
  chipParams.onAddCustomer = [this]() -> QCoro::Task<> { return addCustomer(); };
  // Captures the cart and not the screen. A customer of nullopt is how the event clears the buyer.
  chipParams.onRemoveCustomer = [cart = deps_.gcCart] {
    cart->add(UpdateCustomerGCEvent{std::nullopt});
  };
  // Parented to body_ without joining its layout, so it can float over the scroll area.
  chips_ = new FloatButtonGroupInfoMobileWidget(
      {.cart = nullptr, .gcCart = deps_.gcCart, .sheets = deps_.chipSheets}, chipParams, body);
  chips_->setObjectName(u"gcCartChips"_s);
  chipsGap_ = std::make_unique<ListEndGap>();
  chipsGap_->setList(scroller_);

  footer_ = new BottomOrderInfoMobileWidgetV2({});
  footer_->setObjectName(u"gcCartFooter"_s);
  column->addWidget(footer_);

  // Comes after every widget is made, since retranslate ends in a full render that writes to the
  // rows, the totals and the footer.
  retranslate();
  bindState(this, *deps_.gcCart, [this](const GCCartState& s) { render(s); });
  // Only a change of the outcome counts, not the one the screen opened on.
  bindSlice(
      this, *deps_.gcCart, [](const GCCartState& s) { return s.status; },
      [this](GCCartStatus) {
        // exchange returns the old flag: the first call gets false, sets it to true and does
        // nothing else, and later calls get true and go on. Reopening the screen on a cart left in
        // success thus shows no toast and opens no payment.
        if (std::exchange(statusSeen_, true)) onStatus(deps_.gcCart->state());
      });
}

GCCartScreen::~GCCartScreen() = default;

void GCCartScreen::placeChips() {
  // The larger of the two heights, so the chips are never squeezed below their minimum.
  const int height = std::max(chips_->sizeHint().height(), chips_->minimumSizeHint().height());
  const int above = gcPx(kGcChipsAbove);
  // With a body 700 high, chips of 48 and a distance of 8, the top is at 700 - 48 - 8 = 644, and
  // the list's end gap becomes 48 + 8 = 56.
  chips_->setGeometry(0, body_->height() - height - above, body_->width(), height);
  chips_->raise();
  chipsGap_->setGap(height + above);
}

bool GCCartScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == body_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    placeChips();
  return ScreenBase::eventFilter(watched, event);
}

void GCCartScreen::retranslate() {
  cardTitle_->setText(kitText("common.giftCard"));
  subTotalLabel_->setText(kitText("common.subTotal"));
  totalLabel_->setText(kitText("common.totalAmount"));
  appBar_->titleLabel()->setFullText(kitText("common.order"));
  // The footer's button titles are translated while rendering, so a change of language needs a
  // whole render and not just the four labels.
  render(deps_.gcCart->state());
}

QWidget* GCCartScreen::firstFocus() {
  // The first row exists whenever the cart has a card, even when collapsed; an empty cart offers
  // no widget.
  return rows_.empty() ? nullptr : rows_.front()->tapArea();
}

QString GCCartScreen::subTotalText() const {
  return subTotal_->text();
}

QString GCCartScreen::totalText() const {
  return total_->text();
}

void GCCartScreen::render(const GCCartState& state) {
  // The list must not be null; an empty cart is an empty list.
  const std::vector<GiftCard>& items = *state.items;
  // Collapsed, 4 cards give min(4, 1) = 1 row; expanded, 4; an empty cart gives 0 either way.
  const std::size_t shown = showAll_ ? items.size() : std::min<std::size_t>(items.size(), 1);
  for (GCCartItemMobileWidget* row : rows_) {
    linesColumn_->removeWidget(row);
    row->hide();
    row->deleteLater();  // its own tap may still be running
  }
  // Only the pointers are dropped here. The widgets live until their deferred deletion, already
  // hidden and out of the layout.
  rows_.clear();
  for (std::size_t i = 0; i < shown; ++i) {
    auto* row = new GCCartItemMobileWidget(deps_.gcCart, items[i], deps_.openLine);
    linesColumn_->addWidget(row);
    rows_.push_back(row);
  }
  empty_->setVisible(items.empty());
  // Exactly one of the button and the gap is visible: the button from two cards up, the gap for
  // none or one.
  more_->setVisible(items.size() >= 2);
  more_->setExpanded(showAll_);
  gap_->setVisible(items.size() < 2);
  // Subtotal and total show the same figure; nothing is added or taken off between the two rows.
  const QString total = formatCurrency(state.total());
  subTotal_->setText(total);
  total_->setText(total);

  BottomOrderInfoMobileWidgetV2::Params footer;
  footer.orderInfo = OrderInfo{.total = state.total(), .itemCount = state.itemQuantity()};
  footer.config.hideAdvanceInfo = true;
  // The button callbacks hold the cart itself, so they do not depend on the screen's lifetime.
  std::shared_ptr<GCCartBloc> cart = deps_.gcCart;
  footer.mainButton = ButtonConfig{.title = kitText("main.placeOrder"),
                                   .onTap = [cart] { cart->add(PlaceOrderGCEvent{}); },
                                   .isDisabled = !state.validate()};
  footer.secondButton = ButtonConfig{.title = kitText("common.clearOrder"),
                                     .onTap = [cart] { cart->add(ClearGCCartEvent{}); },
                                     .isDisabled = !state.validate()};
  footer_->setParams(std::move(footer));
  // Has to be last, because the rows and the footer's parameters have just been replaced and the
  // order is built from what is there now.
  keepReadingOrder();
}

void GCCartScreen::keepReadingOrder() {
  // Rows and footer buttons made anew would be reached last: Tab follows the reading order.
  std::vector<QWidget*> stops;
  const auto add = [&stops](QWidget* widget) {
    for (QWidget* stop : gcTabStopsOf(widget)) stops.push_back(stop);
  };
  add(appBar_);
  for (GCCartItemMobileWidget* row : rows_) {
    // Only the tap area and the delete action of a row become stops, in that order.
    add(row->tapArea());
    add(row->slidable()->deleteAction());
  }
  add(more_);
  add(chips_);
  add(footer_);
  // Chains neighbours in pairs; fewer than two stops leave the order as it is.
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void GCCartScreen::onStatus(const GCCartState& state) {
  // Loading is the only status that keeps the overlay up. Each other one hides it first, so it
  // cannot stay over a toast or the payment page.
  if (state.status == GCCartStatus::loading) {
    LoadingOverlay::instance().show(window());
    return;
  }
  LoadingOverlay::instance().hide();
  if (state.status == GCCartStatus::failure) {
    ToastContainer::showError(this, kitText("common.somethingWentWrong"),
                              kitText("common.notification"));
    return;
  }
  // What remains besides loading, failure and success needs no more than the hidden overlay.
  if (state.status != GCCartStatus::success) return;
  ToastContainer::showSuccess(this, kitText("common.orderSuccess"), kitText("common.notification"));
  // Opening payment can close this screen, so the cart is held locally for the last event.
  std::shared_ptr<GCCartBloc> cart = deps_.gcCart;
  // Copied out of the state, which the clearing below is going to change.
  const std::optional<QString> orderId = state.order ? state.order->orderId : std::nullopt;
  // Without an id there is nothing to pay for by number: payment is skipped, yet the success toast
  // has been shown and the cart is still cleared.
  if (orderId && !orderId->isEmpty())
    deps_.openPayment(this, PaymentArgs{.orderId = *orderId, .isGiftCardOrder = true});
  // Sent last, after the order's id has been handed to payment. No member of the screen is touched
  // from here on.
  cart->add(ClearGCCartEvent{});
}

QCoro::Task<> GCCartScreen::addCustomer() {
  if (!deps_.chipSheets.customer) co_return;
  // Kept in the coroutine, so the result can be delivered even if the screen is gone by the time
  // the sheet closes.
  std::shared_ptr<GCCartBloc> cart = deps_.gcCart;
  // A reference into the state, used only to read the id before the coroutine suspends.
  const std::optional<Customer>& buyer = cart->state().customer;
  std::optional<QString> key = buyer ? buyer->id : std::nullopt;
  auto shown = deps_.chipSheets.customer(this, std::move(key));
  std::optional<Customer> picked = co_await std::move(shown);
  // No result leaves the current buyer as it was; removing one goes through onRemoveCustomer.
  if (picked) cart->add(UpdateCustomerGCEvent{std::move(*picked)});
}

}  // namespace zelmora
