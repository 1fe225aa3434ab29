#pragma once

// The menu-based catalogue panel of the wide sale screen: the header, the missing-printer
// banner while the screen asks for it, and in cart mode a gap and the level HomeMenuWidget
// chooses. Gift-card mode shows the gift-card list in its place; coming back to cart mode shows
// the level of the current selection, which lives in the catalogue holder.

#include <functional>

#include "app/presentation/features/catalogue/widgets/catalogue_panel.h"
#include "app/presentation/features/catalogue/widgets/product_info_widget.h"

class QVBoxLayout;

namespace zelmora {

class HomeMenuWidget;

class HomeProductInfoWidgetV2 : public ProductInfoPanel {
  Q_OBJECT

 public:
  HomeProductInfoWidgetV2(ProductInfoDeps deps, bool showPrinterWarning,
                          std::function<void()> onHideNoti, QWidget* parent = nullptr);

  QWidget* giftCardList() const override { return giftCards_; }
  // The level view in cart mode, else none.
  HomeMenuWidget* menu() const { return menu_; }

 private:
  void showMode(HomeScreenMode mode) override;

  QWidget* body_ = nullptr;
  HomeMenuWidget* menu_ = nullptr;
  QWidget* giftCards_ = nullptr;
};

}  // namespace zelmora
