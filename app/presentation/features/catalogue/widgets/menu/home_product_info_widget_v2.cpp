/*
 * Fills the panel's column with one body at a time, a gift-card list or the menu levels, and swaps
 * it whenever showMode() is called with a mode.
 */
#include "app/presentation/features/catalogue/widgets/menu/home_product_info_widget_v2.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_list_widget.h"

#include "app/presentation/features/catalogue/widgets/menu/menu_catalogue_views.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

using namespace Qt::StringLiterals;

HomeProductInfoWidgetV2::HomeProductInfoWidgetV2(ProductInfoDeps deps, bool showPrinterWarning,
                                                 std::function<void()> onHideNoti, QWidget* parent)
    : ProductInfoPanel(std::move(deps), showPrinterWarning, std::move(onHideNoti), parent) {
  setObjectName(u"homeProductInfoV2"_s);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#homeProductInfoV2 { background: white; }"_s);
  const int pad = Scale::px(Scale::w(16));
  column_->setContentsMargins(pad, 0, pad, pad);
  // Called from this constructor because a virtual showMode() called while the base is being built
  // would not reach this class.
  followMode();
}

void HomeProductInfoWidgetV2::showMode(HomeScreenMode mode) {
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  // Both pointed into the old body; only the one built below is set again.
  menu_ = nullptr;
  giftCards_ = nullptr;
  body_ = new QWidget;
  body_->setObjectName(u"homeProductInfoV2Body"_s);
  auto* body = new QVBoxLayout(body_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  if (mode == HomeScreenMode::gift_card) {
    giftCards_ = new GiftCardListWidget(deps_.catalogue);
    body->addWidget(giftCards_, 1);
  } else {
    // The column already puts its own spacing before the body, so only the rest is added: 24
    // wanted with a spacing of 8 leaves 16.
    body->addSpacing(Scale::px(Scale::w(24)) - column_->spacing());
    menu_ = new HomeMenuWidget(deps_.catalogue);
    body->addWidget(menu_, 1);
  }
  column_->addWidget(body_, 1);
}

}  // namespace zelmora
