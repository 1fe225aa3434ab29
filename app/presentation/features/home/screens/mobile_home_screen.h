#pragma once

// The phone sale screen of the category-based layout, on "/home" (inside HomeScreen, which keeps
// the start-up checks) and on "/chooseProduct" (choose-product mode: "Choose product" with a
// back arrow, no side menu, no printer notice). Above the list the app bar (HomeMobileAppBar
// with the side menu, or the plain bar in choose-product mode) and the printer banner; the
// product rows (mobile_product_list.h) under the pinned search and category header; the floating
// cart bar over the rows' bottom edge while the active cart has lines and the user may create
// orders, opening "/cart".

#include <functional>
#include <memory>

#include "app/common/bloc/shared_list.h"
#include "app/common/bloc/timer_scheduler.h"
#include "app/data/models/category.h"
#include "app/data/models/product.h"
#include "app/presentation/features/catalogue/widgets/catalogue_panel.h"

class QVBoxLayout;

namespace zelmora {

class CartBloc;
class CartInfoFloatingActionWidget;
class FloatingBarFrame;
class HomeAppBarHeaderWidget;
class HomeMobileAppBar;
class KeyedDebouncer;
class MainAppBar;
class MobileProductListWidget;
class NotificationCubit;
class ProductActions;
class ProductBloc;
class SideMenuScaffold;
class UserCubit;
struct CartArgs;

struct MobileHomeDeps {
  std::shared_ptr<ProductBloc> products;
  std::shared_ptr<CartBloc> cart;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<NotificationCubit> notifications;
  std::shared_ptr<ProductActions> actions;  // the straight add of a simple item
  std::function<void(QWidget* context)> openQuickSale;
  // The phone category sheet with the header's clear callback.
  std::function<void(QWidget* context, std::function<void()> onClear,
                     SharedList<Category> categories, std::optional<Category> current)>
      openCategories;
  std::function<void(QWidget* context, const Product& item)> showAddedItems;
  std::function<void(const Product& item)> openDetail;  // "/product"
  std::function<void(const CartArgs& args)> openCart;   // "/cart"
  // The shortcuts of the app bar; none: HomeActions.
  std::function<void(bool isOnlineOrder)> openOrders;
  std::function<void()> openTables;
  std::function<QWidget*()> drawer;           // the side menu; none: no menu
  std::shared_ptr<TimerScheduler> timers;     // none: Qt timers
  std::shared_ptr<KeyedDebouncer> debouncer;  // none: one of the screen's own
};

class NoPrinterConnectionWidget;

// The phone sale screens' printer notice, 8 units below the app bar at `column`'s second place:
// shown (made, with `onHide` on its close and reached by Tab after `tabAfter`) or taken away.
// Answers the notice now shown, none once taken away.
NoPrinterConnectionWidget* setPhonePrinterBanner(QVBoxLayout* column,
                                                 NoPrinterConnectionWidget* banner, bool show,
                                                 std::function<void()> onHide,
                                                 std::shared_ptr<TimerScheduler> timers,
                                                 QWidget* tabAfter);

class MobileHomeScreen : public CataloguePanel {
  Q_OBJECT

 public:
  MobileHomeScreen(MobileHomeDeps deps, bool isChooseProduct, bool showPrinterWarning,
                   std::function<void()> onHideNoti = {}, QWidget* parent = nullptr);
  ~MobileHomeScreen() override;

  bool isChooseProduct() const { return isChooseProduct_; }
  void setShowPrinterWarning(bool show) override;
  HomeProductHeader* header() const override { return nullptr; }
  NoPrinterConnectionWidget* banner() const override { return banner_; }
  QWidget* giftCardList() const override { return nullptr; }

  HomeMobileAppBar* appBar() const { return appBar_; }
  MainAppBar* chooseProductBar() const { return chooseBar_; }
  SideMenuScaffold* scaffold() const { return scaffold_; }
  HomeAppBarHeaderWidget* searchHeader() const { return header_; }
  MobileProductListWidget* productList() const { return list_; }
  FloatingBarFrame* cartBar() const { return cartBar_; }
  CartInfoFloatingActionWidget* cartButton() const { return cartButton_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void renderCartBar();

  MobileHomeDeps deps_;
  bool isChooseProduct_;
  std::function<void()> onHideNoti_;
  QVBoxLayout* column_;
  HomeMobileAppBar* appBar_ = nullptr;
  MainAppBar* chooseBar_ = nullptr;
  SideMenuScaffold* scaffold_ = nullptr;
  NoPrinterConnectionWidget* banner_ = nullptr;
  HomeAppBarHeaderWidget* header_;
  MobileProductListWidget* list_;
  FloatingBarFrame* cartBar_;
  CartInfoFloatingActionWidget* cartButton_;
  bool firstShown_ = false;
};

}  // namespace zelmora
