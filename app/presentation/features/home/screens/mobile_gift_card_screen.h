#pragma once

// "/giftCard" on phones: the sale screen's phone app bar and side menu over the shop's gift
// cards, one phone card a row under the search (the gift-card list's phone form), with the
// floating gift-card cart bar over the list's bottom edge while the gift-card cart has lines and
// the user may create orders. The route's own GiftCardBloc is loaded after the first layout and
// closed with the route.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/data/models/gift_card.h"

namespace zelmora {

class FloatingBarFrame;
class GCCartBloc;
class GCCartFloatingActionWidget;
class GiftCardBloc;
class GiftCardListWidget;
class GiftCardSearchHeader;
class HomeMobileAppBar;
class KeyedDebouncer;
class NotificationCubit;
class SideMenuScaffold;
class UserCubit;

struct MobileGiftCardDeps {
  std::shared_ptr<GiftCardBloc> giftCards;  // the route's own
  std::shared_ptr<GCCartBloc> gcCart;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<NotificationCubit> notifications;
  std::function<QWidget*()> drawer;  // the side menu; none: no menu
  // A card's phone detail for adding.
  std::function<void(QWidget* context, const GiftCard& card)> openGiftCard;
  std::function<void()> openCart;  // "/cart" in its gift-card form
  std::shared_ptr<TimerScheduler> timers;
};

class MobileGiftCardScreen : public QWidget {
  Q_OBJECT

 public:
  explicit MobileGiftCardScreen(MobileGiftCardDeps deps, QWidget* parent = nullptr);
  ~MobileGiftCardScreen() override;

  HomeMobileAppBar* appBar() const { return appBar_; }
  SideMenuScaffold* scaffold() const { return scaffold_; }
  GiftCardSearchHeader* searchHeader() const { return header_; }
  GiftCardListWidget* list() const { return list_; }
  FloatingBarFrame* cartBar() const { return cartBar_; }
  GCCartFloatingActionWidget* cartButton() const { return cartButton_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void renderCartBar();

  MobileGiftCardDeps deps_;
  HomeMobileAppBar* appBar_;
  SideMenuScaffold* scaffold_ = nullptr;
  GiftCardSearchHeader* header_;
  GiftCardListWidget* list_;
  FloatingBarFrame* cartBar_;
  GCCartFloatingActionWidget* cartButton_;
  bool firstShown_ = false;
};

}  // namespace zelmora
