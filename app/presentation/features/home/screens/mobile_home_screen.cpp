/*
 * Builds the phone sale screen, or its choose-product form, as one column of app bar, optional
 * printer banner and product list, with the cart bar floating over the list. Cart and user changes
 * run through renderCartBar. The banner comes and goes through setPhonePrinterBanner, which relies
 * on the app bar being first in the column. Taps on categories, cart or the banner's close button
 * go out through callbacks, so the owner decides what opens.
 */
#include "app/presentation/features/home/screens/mobile_home_screen.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/keyed_timers.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/mobile_cart_switcher_bottom_sheet.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/catalogue/widgets/mobile_search_headers.h"
#include "app/presentation/features/catalogue/widgets/no_printer_connection_widget.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/pinned_header_list.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/cart_info_floating_action_widget.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

constexpr double kHeaderRowHeight = 48;  // .w, the search and category row
constexpr double kHeaderGap = 8;         // .w, above and below it

}  // namespace

MobileHomeScreen::MobileHomeScreen(MobileHomeDeps deps, bool isChooseProduct,
                                   bool showPrinterWarning, std::function<void()> onHideNoti,
                                   QWidget* parent)
    : CataloguePanel(parent),
      deps_(std::move(deps)),
      isChooseProduct_(isChooseProduct),
      onHideNoti_(std::move(onHideNoti)) {
  setObjectName(u"mobileHomeScreen"_s);
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  if (!deps_.debouncer) deps_.debouncer = std::make_shared<KeyedDebouncer>(deps_.timers);

  auto* page = new QWidget;
  page->setObjectName(u"mobileHomePage"_s);
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // One of the two bars is made and the other pointer stays null; later code tests the pointer
  // instead of the mode.
  if (isChooseProduct_) {
    chooseBar_ = new MainAppBar(kitText("main.chooseProduct"));
    chooseBar_->setObjectName(u"chooseProductAppBar"_s);
    column_->addWidget(chooseBar_);
  } else {
    appBar_ = new HomeMobileAppBar({.user = deps_.user,
                                    .notifications = deps_.notifications,
                                    .routeName = RouteName::home,
                                    .openQuickSale = deps_.openQuickSale,
                                    .openOrders = deps_.openOrders,
                                    .openTables = deps_.openTables});
    column_->addWidget(appBar_);
  }

  // The header's clear callback is its own search's: the category sheet empties it first.
  QPointer<MobileHomeScreen> self(this);
  header_ = new HomeAppBarHeaderWidget(
      deps_.products, deps_.debouncer,
      [self](SharedList<Category> categories, std::optional<Category> current) {
        if (!self || !self->deps_.openCategories) return;
        // header_ is read when the sheet opens, not captured outside, since it gets its value only
        // after the constructor call above returns. The QPointer covers a sheet that outlives the
        // header.
        QPointer<HomeAppBarHeaderWidget> header = self->header_;
        self->deps_.openCategories(
            self,
            [header] {
              if (header) header->search()->clear();
            },
            std::move(categories), std::move(current));
      });
  auto* headerBox = new QWidget;
  headerBox->setObjectName(u"mobileSearchHeaderBox"_s);
  auto* headerLayout = new QVBoxLayout(headerBox);
  const int side = Scale::px(16_w);
  const int gap = Scale::px(Scale::w(kHeaderGap));
  headerLayout->setContentsMargins(side, gap, side, gap);
  headerLayout->addWidget(header_);
  // Must equal the box's row plus its margins, so it reuses the same pixel `gap`: with a row of 48
  // and a gap of 8 pixels, 48 + 2 * 8 = 64.
  const int headerHeight = Scale::px(Scale::w(kHeaderRowHeight)) + 2 * gap;

  list_ = new MobileProductListWidget({.products = deps_.products,
                                       .cart = deps_.cart,
                                       .user = deps_.user,
                                       .actions = deps_.actions,
                                       .showAddedItems = deps_.showAddedItems,
                                       .openDetail = deps_.openDetail,
                                       .timers = deps_.timers},
                                      headerBox, headerHeight);
  column_->addWidget(list_, 1);

  cartButton_ = new CartInfoFloatingActionWidget(
      deps_.cart,
      [this] {
        if (deps_.openCart) deps_.openCart(CartArgs{false, isChooseProduct_});
      },
      [this] {
        runReporting(MobileCartSwitcherBottomSheet::show(this, deps_.cart),
                     u"MobileHomeScreen.cartSwitcher"_s);
      });
  cartBar_ = new FloatingBarFrame(cartButton_, list_, list_->view(), deps_.timers);
  cartBar_->setObjectName(u"mobileCartBar"_s);

  auto* hider = new AutoHideKeyboard(page);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (!isChooseProduct_ && deps_.drawer) {
    scaffold_ = new SideMenuScaffold(hider, deps_.drawer());
    outer->addWidget(scaffold_);
  } else {
    outer->addWidget(hider);
  }

  // Reading order: the app bar, the header, the rows, the cart bar (the list takes the header
  // in after its rows).
  QWidget::setTabOrder(header_->search()->input(), list_->view());
  QWidget::setTabOrder(list_->view(), cartButton_->button()->tapArea());

  bindState(this, *deps_.cart, [this](const CartState&) { renderCartBar(); });
  if (deps_.user) bindState(this, *deps_.user, [this](const UserState&) { renderCartBar(); });
  // Comes last because the banner goes in below the app bar and takes its tab place from appBar_,
  // both made above. Choose-product mode starts without it.
  setShowPrinterWarning(showPrinterWarning && !isChooseProduct_);
}

MobileHomeScreen::~MobileHomeScreen() = default;

void MobileHomeScreen::renderCartBar() {
  const bool canCreate =
      deps_.user && deps_.user->state().user && deps_.user->state().user->canCreateOrder();
  // Only the active cart counts: if it is empty, the bar hides even when another cart holds lines.
  const bool hasLines = !deps_.cart->state().activeCart().items->empty();
  cartBar_->setShown(canCreate && hasLines);
}

// Brings the column to the wanted state and returns the banner now in it, or null. The caller must
// keep the result, as the next call compares against it: null with show true builds one, the same
// banner with show true comes back untouched, and show false removes it and gives null.
NoPrinterConnectionWidget* setPhonePrinterBanner(QVBoxLayout* column,
                                                 NoPrinterConnectionWidget* banner, bool show,
                                                 std::function<void()> onHide,
                                                 std::shared_ptr<TimerScheduler> timers,
                                                 QWidget* tabAfter) {
  if (show == (banner != nullptr)) return banner;
  if (!show) {
    // The box goes, not just the banner, so that the gap above it goes too.
    QWidget* box = banner->parentWidget();
    box->hide();
    box->deleteLater();  // its close button may still be in its tap
    return nullptr;
  }
  // The phone placement: 8 units above the banner.
  auto* box = new QWidget;
  box->setObjectName(u"mobilePrinterBannerBox"_s);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, Scale::px(8_w), 0, 0);
  banner = new NoPrinterConnectionWidget(std::move(onHide), std::move(timers));
  layout->addWidget(banner);
  // Index 1 is the place right under the app bar at index 0; the list moves down to 2. The
  // insertion also puts the banner in the window of `tabAfter`, which setTabOrder needs.
  column->insertWidget(1, box);
  // Tab reaches the banner where it shows: after the app bar, before the search.
  if (tabAfter) {
    QWidget* previous = tabAfter;
    // Chains the stops one after another: for `tabAfter` T and stops A and B it links T to A, then
    // A to B. Children without focus are no tab stops and are skipped.
    for (QWidget* stop : banner->findChildren<QWidget*>()) {
      if (stop->focusPolicy() == Qt::NoFocus) continue;
      QWidget::setTabOrder(previous, stop);
      previous = stop;
    }
  }
  return banner;
}

// Closing the banner does not remove it here but calls onHideNoti_. With HomeScreen's callback
// that leads to setPrinterWarning(false), which calls this method again with false, and then the
// box is taken out.
void MobileHomeScreen::setShowPrinterWarning(bool show) {
  banner_ = setPhonePrinterBanner(
      column_, banner_, show,
      [this] {
        if (onHideNoti_) onHideNoti_();
      },
      deps_.timers, appBar_ ? appBar_->tablesButton()->tapArea() : nullptr);
}

void MobileHomeScreen::changeEvent(QEvent* event) {
  CataloguePanel::changeEvent(event);
  // The choose-product title was set as plain text in the constructor, so a language change has to
  // fetch it again.
  if (event->type() == QEvent::LanguageChange && chooseBar_)
    chooseBar_->titleLabel()->setFullText(kitText("main.chooseProduct"));
}

void MobileHomeScreen::showEvent(QShowEvent* event) {
  CataloguePanel::showEvent(event);
  // A widget can be shown many times; after the first, the focus stays where the user left it.
  if (firstShown_) return;
  firstShown_ = true;
  // The list first: the keyboard starts on the rows.
  list_->view()->setFocus(Qt::OtherFocusReason);
}

}  // namespace zelmora
