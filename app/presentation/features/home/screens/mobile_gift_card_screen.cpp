/*
 * Stacks the phone app bar, the gift-card search and the card list in one page, and floats the
 * cart bar over the list. The search header and the list work on the same GiftCardBloc, so a
 * search in one shows in the other. Cart and user changes both lead to renderCartBar, which alone
 * decides whether the bar shows. The first showEvent sets the focus and asks for the cards once
 * the layout is done.
 */
#include "app/presentation/features/home/screens/mobile_gift_card_screen.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/keyed_timers.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_list_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_search_header.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/gc_cart_floating_action_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

MobileGiftCardScreen::MobileGiftCardScreen(MobileGiftCardDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"mobileGiftCardScreen"_s);
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  // A plain child QWidget paints no background by itself; the fill uses the palette's Window
  // colour, set to white below.
  setAutoFillBackground(true);
  QPalette face = palette();
  face.setColor(QPalette::Window, Qt::white);
  setPalette(face);

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new HomeMobileAppBar(
      {.user = deps_.user, .notifications = deps_.notifications, .routeName = RouteName::giftCard});
  column->addWidget(appBar_);

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  const int side = Scale::px(Scale::w(16));
  bodyColumn->setContentsMargins(side, Scale::px(Scale::w(12)), side, 0);
  bodyColumn->setSpacing(0);
  // The debouncer is new for this header but runs on the screen's scheduler, so one set of timers
  // drives header, list and cart bar.
  header_ =
      new GiftCardSearchHeader(deps_.giftCards, std::make_shared<KeyedDebouncer>(deps_.timers));
  bodyColumn->addWidget(header_);
  CatalogueViewDeps listDeps;
  listDeps.user = deps_.user;
  listDeps.timers = deps_.timers;
  listDeps.giftCards = deps_.giftCards;
  listDeps.gcCart = deps_.gcCart;
  listDeps.openGiftCard = deps_.openGiftCard;
  list_ = new GiftCardListWidget(std::move(listDeps));
  bodyColumn->addWidget(list_, 1);
  column->addWidget(body, 1);

  cartButton_ = new GCCartFloatingActionWidget(deps_.gcCart, [this] {
    if (deps_.openCart) deps_.openCart();
  });
  cartBar_ = new FloatingBarFrame(cartButton_, body, list_->grid(), deps_.timers);
  cartBar_->setObjectName(u"giftCardCartBar"_s);

  auto* hider = new AutoHideKeyboard(page);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (deps_.drawer) {
    scaffold_ = new SideMenuScaffold(hider, deps_.drawer());
    outer->addWidget(scaffold_);
  } else {
    outer->addWidget(hider);
  }
  // setTabOrder links only widgets of the same window, so this comes after the parts have been put
  // together.
  QWidget::setTabOrder(header_->input(), list_->grid());
  QWidget::setTabOrder(list_->grid(), cartButton_->button()->tapArea());

  bindState(this, *deps_.gcCart, [this](const GCCartState&) { renderCartBar(); });
  // Bound as well as the cart, because a change of the create right alone must show or hide the
  // bar.
  if (deps_.user) bindState(this, *deps_.user, [this](const UserState&) { renderCartBar(); });
}

MobileGiftCardScreen::~MobileGiftCardScreen() = default;

void MobileGiftCardScreen::renderCartBar() {
  // Without a user cubit or a signed-in user this is false, so the bar stays hidden even over a
  // valid cart. gcCart, in contrast, must be set.
  const bool canCreate =
      deps_.user && deps_.user->state().user && deps_.user->state().user->canCreateOrder();
  cartBar_->setShown(canCreate && deps_.gcCart->state().validate());
}

void MobileGiftCardScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // exchange returns the old flag and sets it: false on the first show, which goes on, and true on
  // later ones, which return. Otherwise each return to the page would load the list again and move
  // the focus.
  if (std::exchange(firstShown_, true)) return;
  list_->grid()->setFocus(Qt::OtherFocusReason);
  QPointer<MobileGiftCardScreen> self = this;
  // The route's list is new: the first load brings page 1.
  afterFirstLayout(this, [self] {
    if (self && self->deps_.giftCards)
      self->deps_.giftCards->add(GetGiftCardsEvent{std::nullopt, std::nullopt, nullptr});
  });
}

}  // namespace zelmora
