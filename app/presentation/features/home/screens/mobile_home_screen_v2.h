#pragma once

// The phone sale screen of the menu-based layout, on "/home" (inside HomeScreen) and on
// "/chooseProduct" (choose-product mode: "Choose product" with a back arrow, no side menu, no
// printer notice). Under the app bar and the printer banner: the search header, then the level
// MobileHomeContentWidget chooses from the catalogue, the floating cart bar over its bottom
// while the active cart has lines and the user may create orders, and the bottom bar of
// shortcuts under everything. It takes the classic screen's MobileHomeDeps.

#include <functional>

#include "app/presentation/features/catalogue/widgets/catalogue_panel.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"

class QVBoxLayout;

namespace zelmora {

class BottomNavigationBarWidget;
class HomeMobileAppBarV2;
class MenuAppBarHeaderWidget;
class MobileHomeContentWidget;

class MobileHomeScreenV2 : public CataloguePanel {
  Q_OBJECT

 public:
  static constexpr int kCartBarGap = 120;  // .w, under the levels while the cart bar shows
  static constexpr int kBottomGap = 12;    // .w, otherwise

  MobileHomeScreenV2(MobileHomeDeps deps, bool isChooseProduct, bool showPrinterWarning,
                     std::function<void()> onHideNoti = {}, QWidget* parent = nullptr);
  ~MobileHomeScreenV2() override;

  bool isChooseProduct() const { return isChooseProduct_; }
  void setShowPrinterWarning(bool show) override;
  HomeProductHeader* header() const override { return nullptr; }
  NoPrinterConnectionWidget* banner() const override { return banner_; }
  QWidget* giftCardList() const override { return nullptr; }

  HomeMobileAppBarV2* appBar() const { return appBar_; }
  MainAppBar* chooseProductBar() const { return chooseBar_; }
  SideMenuScaffold* scaffold() const { return scaffold_; }
  MenuAppBarHeaderWidget* searchHeader() const { return header_; }
  MobileHomeContentWidget* content() const { return content_; }
  FloatingBarFrame* cartBar() const { return cartBar_; }
  CartInfoFloatingActionWidget* cartButton() const { return cartButton_; }
  BottomNavigationBarWidget* bottomBar() const { return bottomBar_; }
  // The gap kept under the levels now.
  int contentBottomGap() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void renderCartBar();
  void fixTabOrder();

  MobileHomeDeps deps_;
  bool isChooseProduct_;
  std::function<void()> onHideNoti_;
  QVBoxLayout* column_;
  HomeMobileAppBarV2* appBar_ = nullptr;
  MainAppBar* chooseBar_ = nullptr;
  SideMenuScaffold* scaffold_ = nullptr;
  NoPrinterConnectionWidget* banner_ = nullptr;
  MenuAppBarHeaderWidget* header_;
  QVBoxLayout* levelBox_;
  MobileHomeContentWidget* content_;
  FloatingBarFrame* cartBar_;
  CartInfoFloatingActionWidget* cartButton_;
  BottomNavigationBarWidget* bottomBar_;
  bool firstShown_ = false;
};

}  // namespace zelmora
