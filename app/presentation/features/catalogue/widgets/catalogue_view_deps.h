#pragma once

// What the wide catalogue panel's views share: the catalogue, the layout settings, the session
// (rights and image mode), the item actions and the timers of long presses and animations.

#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"

class QWidget;

namespace zelmora {

class GCCartBloc;
struct GiftCard;
class GiftCardBloc;
class HomeConfigCubit;
class ProductActions;
class ProductBloc;
class UserCubit;

struct CatalogueViewDeps {
  std::shared_ptr<ProductBloc> products;
  std::shared_ptr<HomeConfigCubit> homeConfig;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<ProductActions> actions;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  // The route's gift-card list and the app-wide gift-card cart (gift-card mode).
  std::shared_ptr<GiftCardBloc> giftCards;
  std::shared_ptr<GCCartBloc> gcCart;
  // Opens a card's sheet for adding (MainModal::showGiftCardModal); none: nothing opens.
  std::function<void(QWidget* context, const GiftCard& card)> openGiftCard;
};

}  // namespace zelmora
