/*
 * Stacks a header, an optional printer warning and a body that shows either the menu or the gift
 * card panel. The body follows the mode in homeConfig and is rebuilt on a change, while header and
 * banner stay in place; without homeConfig it remains in cart mode.
 */
#include "app/presentation/features/main/widget/menu/home_product_info_widget_v2.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/main/widget/menu/menu_catalogue_views.h"
#include "app/presentation/features/main/widget/no_printer_connection_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

using namespace Qt::StringLiterals;

HomeProductInfoWidgetV2::HomeProductInfoWidgetV2(ProductInfoDeps deps, bool showPrinterWarning,
                                                 std::function<void()> onHideNoti, QWidget* parent)
    : CataloguePanel(parent), deps_(std::move(deps)), onHideNoti_(std::move(onHideNoti)) {
  setObjectName(u"homeProductInfoV2"_s);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#homeProductInfoV2 { background: white; }"_s);
  column_ = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  column_->setContentsMargins(pad, 0, pad, pad);
  column_->setSpacing(Scale::px(Scale::w(12)));
  header_ = new HomeProductHeader(deps_.header);
  column_->addWidget(header_);
  setShowPrinterWarning(showPrinterWarning);
  if (deps_.catalogue.homeConfig)
    bindSlice(
        this, *deps_.catalogue.homeConfig, [](const HomeConfigState& s) { return s.mode; },
        [this](HomeScreenMode mode) { showMode(mode); });
  else
    showMode(HomeScreenMode::cart);
}

void HomeProductInfoWidgetV2::setShowPrinterWarning(bool show) {
  // banner_ doubles as the record of whether the warning is shown. Repeated calls end here, so
  // there is never a second banner, nor a hide on null.
  if (show == (banner_ != nullptr)) return;
  if (!show) {
    banner_->hide();
    banner_->deleteLater();  // its close button may still be in its tap
    banner_ = nullptr;
    return;
  }
  banner_ = new NoPrinterConnectionWidget(
      [this] {
        if (onHideNoti_) onHideNoti_();
      },
      deps_.catalogue.timers);
  // Position 1 is directly below the header and above the body, even when the body was added
  // earlier.
  column_->insertWidget(1, banner_);
}

void HomeProductInfoWidgetV2::showMode(HomeScreenMode mode) {
  // deleteLater waits for the event loop, so the old body is hidden at once to keep it from
  // showing beside the new one. menu_ and giftCards_ pointed into it and are cleared too.
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  menu_ = nullptr;
  giftCards_ = nullptr;
  body_ = new QWidget;
  body_->setObjectName(u"homeProductInfoV2Body"_s);
  auto* body = new QVBoxLayout(body_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  if (mode == HomeScreenMode::gift_card) {
    giftCards_ = newGiftCardUnavailablePanel(u"giftCardList"_s);
    body->addWidget(giftCards_, 1);
  } else {
    // The column already puts its spacing above the body, so only the rest is added: unscaled, 24
    // - 12 = 12.
    body->addSpacing(Scale::px(Scale::w(24)) - column_->spacing());
    menu_ = new HomeMenuWidget(deps_.catalogue);
    body->addWidget(menu_, 1);
  }
  column_->addWidget(body_, 1);
}

}  // namespace zelmora
