/*
 * Stacks the header, the optional banner and a body in one column. The base panel owns the first
 * two and passes each home mode to showMode, where the subclass replaces the body. Banner and body
 * are made on demand and dropped with deleteLater, and the pointers to them change at once, so the
 * accessors do not return a widget that is on its way out.
 */
#include "app/presentation/features/catalogue/widgets/product_info_widget.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_list_widget.h"

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/bloc/home_config_cubit.h"
#include "app/presentation/features/catalogue/widgets/category_list_widget.h"
#include "app/presentation/features/catalogue/widgets/no_printer_connection_widget.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

using namespace Qt::StringLiterals;

ProductInfoPanel::ProductInfoPanel(ProductInfoDeps deps, bool showPrinterWarning,
                                   std::function<void()> onHideNoti, QWidget* parent)
    : CataloguePanel(parent), deps_(std::move(deps)), onHideNoti_(std::move(onHideNoti)) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(Scale::px(Scale::w(12)));
  header_ = new HomeProductHeader(deps_.header);
  column_->addWidget(header_);
  // The column holds just the header here, so a banner made now already precedes the body in
  // creation order and the Tab loop has nothing to move.
  setShowPrinterWarning(showPrinterWarning);
}

// Binding only the mode keeps other changes of the home configuration from rebuilding the body.
// Without a configuration the panel stays in cart mode.
void ProductInfoPanel::followMode() {
  if (deps_.catalogue.homeConfig)
    bindSlice(
        this, *deps_.catalogue.homeConfig, [](const HomeConfigState& s) { return s.mode; },
        [this](HomeScreenMode mode) { showMode(mode); });
  else
    showMode(HomeScreenMode::cart);
}

void ProductInfoPanel::setShowPrinterWarning(bool show) {
  // Asking for the state already shown does nothing, so there is never a second banner and
  // `banner_` is not null when hiding.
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
  column_->insertWidget(1, banner_);
  // Made after the catalogue, it would come last in the Tab order, after the cart; Tab reaches
  // it where it shows, between the header and the catalogue.
  for (int i = 2; i < column_->count(); ++i) {
    // Looks for the first widget under the banner that holds a Tab stop; items without one are
    // skipped.
    QWidget* below = column_->itemAt(i)->widget();
    QWidget* next = below ? firstTabStopIn(below) : nullptr;
    if (!next) continue;
    // Tab order moves only between widgets that take the focus.
    QWidget* after = next->previousInFocusChain();
    // Walks back from that stop to the nearest focusable widget outside the banner. The chain is a
    // ring, so coming round to `next` means there is no such widget.
    while (after != next && (after->focusPolicy() == Qt::NoFocus || banner_->isAncestorOf(after)))
      after = after->previousInFocusChain();
    if (after == next) break;
    // Each stop is linked behind the one before: with header H, banner stops C and S, and grid G,
    // the order becomes H, C, S, G.
    for (QWidget* stop : banner_->findChildren<QWidget*>()) {
      if (stop->focusPolicy() == Qt::NoFocus) continue;
      QWidget::setTabOrder(after, stop);
      after = stop;
    }
    break;
  }
}

ProductInfoWidget::ProductInfoWidget(ProductInfoDeps deps, bool showPrinterWarning,
                                     std::function<void()> onHideNoti, QWidget* parent)
    : ProductInfoPanel(std::move(deps), showPrinterWarning, std::move(onHideNoti), parent) {
  setObjectName(u"productInfo"_s);
  followMode();
}

void ProductInfoWidget::showMode(HomeScreenMode mode) {
  // deleteLater waits for the event loop, so the old body is hidden first; otherwise both would
  // share the column until then.
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  // These pointed into the old body; the ones the new mode does not fill stay null.
  products_ = nullptr;
  categories_ = nullptr;
  giftCards_ = nullptr;
  body_ = new QWidget;
  body_->setObjectName(u"productInfoBody"_s);
  auto* body = new QVBoxLayout(body_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(Scale::px(Scale::w(12)));
  if (mode == HomeScreenMode::gift_card) {
    giftCards_ = new GiftCardListWidget(deps_.catalogue);
    body->addWidget(giftCards_, 1);
  } else {
    products_ = new ProductListWidget(deps_.catalogue);
    body->addWidget(products_, 1);
    categories_ = new CategoryListWidget(deps_.catalogue, deps_.openCategorySheet);
    body->addWidget(categories_);
  }
  column_->addWidget(body_, 1);
}

}  // namespace zelmora
