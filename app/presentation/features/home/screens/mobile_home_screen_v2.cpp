/*
 * Lays the screen out as one column of app bar, search box, level host and bottom bar, then wraps
 * it for keyboard hiding and, where there is a drawer, for the side menu. The search header and
 * the level content share one ProductBloc, so what the header does there can reach the levels
 * without a direct link between the two. Cart and user states both lead to renderCartBar, which
 * sets the floating bar and the gap under the levels together. The Tab order is chained by hand
 * and rebuilt each time the content reports a new level.
 */
#include "app/presentation/features/home/screens/mobile_home_screen_v2.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/utils/keyed_timers.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/mobile_cart_switcher_bottom_sheet.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/widgets/menu/mobile_menu_views.h"
#include "app/presentation/features/catalogue/widgets/mobile_search_headers.h"
#include "app/presentation/features/catalogue/widgets/no_printer_connection_widget.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/home/widgets/home_mobile_bars_v2.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/cart_info_floating_action_widget.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

MobileHomeScreenV2::MobileHomeScreenV2(MobileHomeDeps deps, bool isChooseProduct,
                                       bool showPrinterWarning, std::function<void()> onHideNoti,
                                       QWidget* parent)
    : CataloguePanel(parent),
      deps_(std::move(deps)),
      isChooseProduct_(isChooseProduct),
      onHideNoti_(std::move(onHideNoti)) {
  setObjectName(u"mobileHomeScreenV2"_s);
  // The scheduler is settled before the debouncer, which is built on it; the content, the cart bar
  // and the printer banner then receive the same one.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  if (!deps_.debouncer) deps_.debouncer = std::make_shared<KeyedDebouncer>(deps_.timers);

  auto* page = new QWidget;
  page->setObjectName(u"mobileHomePageV2"_s);
  page->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the white on the page itself; a bare background rule would also apply to
  // the widgets inside it.
  page->setStyleSheet(u"#mobileHomePageV2 { background: white; }"_s);
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // Exactly one of chooseBar_ and appBar_ is made and the other stays null. changeEvent and
  // setShowPrinterWarning test these pointers instead of the mode.
  if (isChooseProduct_) {
    chooseBar_ = new MainAppBar(kitText("main.chooseProduct"));
    chooseBar_->setObjectName(u"chooseProductAppBar"_s);
    column_->addWidget(chooseBar_);
  } else {
    appBar_ = new HomeMobileAppBarV2(
        {.user = deps_.user, .routeName = RouteName::home, .openQuickSale = deps_.openQuickSale});
    column_->addWidget(appBar_);
  }

  header_ = new MenuAppBarHeaderWidget(deps_.products, deps_.debouncer);
  auto* headerBox = new QWidget;
  headerBox->setObjectName(u"mobileMenuSearchBox"_s);
  auto* headerLayout = new QVBoxLayout(headerBox);
  // One side margin serves both the search box and the level host, so their edges line up.
  const int side = Scale::px(16_w);
  headerLayout->setContentsMargins(side, Scale::px(8_w), side, Scale::px(12_w));
  headerLayout->addWidget(header_);
  column_->addWidget(headerBox);

  // The cart bar lies over the bottom edge of the levels' host, above the bottom bar.
  auto* host = new QWidget;
  host->setObjectName(u"mobileMenuLevelHost"_s);
  levelBox_ = new QVBoxLayout(host);
  levelBox_->setContentsMargins(side, 0, side, Scale::px(Scale::w(kBottomGap)));
  content_ = new MobileHomeContentWidget({.catalogue = {.products = deps_.products,
                                                        .homeConfig = nullptr,
                                                        .user = deps_.user,
                                                        .actions = deps_.actions,
                                                        .timers = deps_.timers,
                                                        .giftCards = nullptr,
                                                        .gcCart = nullptr,
                                                        .openGiftCard = {}},
                                          .cart = deps_.cart,
                                          .showAddedItems = deps_.showAddedItems,
                                          .openDetail = deps_.openDetail});
  levelBox_->addWidget(content_, 1);
  column_->addWidget(host, 1);

  cartButton_ = new CartInfoFloatingActionWidget(
      deps_.cart,
      [this] {
        // This screen's mode travels on to the cart in CartArgs. With no openCart set, the
        // callback does nothing.
        if (deps_.openCart) deps_.openCart(CartArgs{false, isChooseProduct_});
      },
      [this] {
        runReporting(MobileCartSwitcherBottomSheet::show(this, deps_.cart),
                     u"MobileHomeScreenV2.cartSwitcher"_s);
      });
  cartBar_ = new FloatingBarFrame(cartButton_, host, nullptr, deps_.timers);
  cartBar_->setObjectName(u"mobileCartBar"_s);

  bottomBar_ = new BottomNavigationBarWidget({.notifications = deps_.notifications,
                                              .openOrders = deps_.openOrders,
                                              .openTables = deps_.openTables});
  column_->addWidget(bottomBar_);

  auto* hider = new AutoHideKeyboard(page);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The drawer is tested before it is called, as calling an empty std::function throws. Without
  // the side menu scaffold_ stays null, and the page goes into the outer layout directly.
  if (!isChooseProduct_ && deps_.drawer) {
    scaffold_ = new SideMenuScaffold(hider, deps_.drawer());
    outer->addWidget(scaffold_);
  } else {
    outer->addWidget(hider);
  }

  // fixTabOrder follows header_, content_, cartButton_ and bottomBar_, so it can run only once all
  // four exist. The direct call covers a level that is already there, the callback the later ones.
  content_->onLevelChanged = [this] { fixTabOrder(); };
  fixTabOrder();

  // Either state can change the answer, so both run the same full render. The cart is required
  // here, while the user may be absent, in which case the bar is kept hidden.
  bindState(this, *deps_.cart, [this](const CartState&) { renderCartBar(); });
  if (deps_.user) bindState(this, *deps_.user, [this](const UserState&) { renderCartBar(); });
  // In choose-product mode the warning asked for by the caller is dropped at this point. The app
  // bar already holds the column's first place, so a banner put second lands right below it.
  setShowPrinterWarning(showPrinterWarning && !isChooseProduct_);
}

MobileHomeScreenV2::~MobileHomeScreenV2() = default;

// Each setTabOrder call places its second widget right after its first, so the calls must follow
// the reading order from start to end. `previous` carries the tail of the chain; with no current
// level the search input leads straight to the cart button.
void MobileHomeScreenV2::fixTabOrder() {
  // Reading order: the search, the level's strips and grid, the cart bar, the bottom bar (a
  // level made later would otherwise come last).
  QWidget* previous = header_->search()->input();
  if (QWidget* level = content_->current()) {
    // The menu strip, the category strip, then the grid, whatever order they were made in.
    QList<QAbstractItemView*> views = level->findChildren<QAbstractItemView*>();
    auto rank = [](const QAbstractItemView* v) {
      if (v->objectName() == u"menuStrip"_s) return 0;
      if (v->objectName() == u"categoryStrip"_s) return 1;
      return 2;
    };
    // Views found as grid, categoryStrip, menuStrip rank 2, 1, 0 and come out as menuStrip,
    // categoryStrip, grid. The stable sort leaves views of equal rank in the order findChildren
    // gave them.
    std::stable_sort(
        views.begin(), views.end(),
        [&](const QAbstractItemView* a, const QAbstractItemView* b) { return rank(a) < rank(b); });
    for (QAbstractItemView* view : views) {
      QWidget::setTabOrder(previous, view);
      previous = view;
    }
  }
  // The cart button is linked whether or not its bar shows now, so renderCartBar never has to
  // touch the Tab order.
  QWidget::setTabOrder(previous, cartButton_->button()->tapArea());
  QWidget::setTabOrder(cartButton_->button()->tapArea(), bottomBar_->ordersButton()->tapArea());
  QWidget::setTabOrder(bottomBar_->ordersButton()->tapArea(),
                       bottomBar_->onlineOrdersButton()->tapArea());
  QWidget::setTabOrder(bottomBar_->onlineOrdersButton()->tapArea(),
                       bottomBar_->tablesButton()->tapArea());
}

// Read back from the layout, so it is the scaled pixel value last applied, not the unscaled
// constant.
int MobileHomeScreenV2::contentBottomGap() const {
  return levelBox_->contentsMargins().bottom();
}

// Bar and gap change in one step, so the end of a level can be scrolled clear of the bar. For a
// user who may create orders, one line in the active cart gives a gap of 120 units; emptying the
// cart brings it back to 12.
void MobileHomeScreenV2::renderCartBar() {
  const bool canCreate =
      deps_.user && deps_.user->state().user && deps_.user->state().user->canCreateOrder();
  const bool shown = canCreate && !deps_.cart->state().activeCart().items->empty();
  cartBar_->setShown(shown);
  // Only the bottom is replaced; the side margins set in the constructor must survive.
  QMargins margins = levelBox_->contentsMargins();
  margins.setBottom(Scale::px(Scale::w(shown ? kCartBarGap : kBottomGap)));
  levelBox_->setContentsMargins(margins);
}

// banner_ is both passed in and reassigned, because the helper may make the notice or take it
// away; keeping the old pointer would leave it dangling. The close callback only informs
// onHideNoti_, if there is one.
void MobileHomeScreenV2::setShowPrinterWarning(bool show) {
  banner_ = setPhonePrinterBanner(
      column_, banner_, show,
      [this] {
        if (onHideNoti_) onHideNoti_();
      },
      deps_.timers, appBar_ ? appBar_->quickSaleButton()->tapArea() : nullptr);
}

void MobileHomeScreenV2::changeEvent(QEvent* event) {
  CataloguePanel::changeEvent(event);
  // The title is a string fetched once at construction, so a language change has to fetch it
  // again.
  if (event->type() == QEvent::LanguageChange && chooseBar_)
    chooseBar_->titleLabel()->setFullText(kitText("main.chooseProduct"));
}

void MobileHomeScreenV2::showEvent(QShowEvent* event) {
  CataloguePanel::showEvent(event);
  // Show events come again whenever the screen returns from being hidden; later ones must not pull
  // the focus from where the user left it.
  if (firstShown_) return;
  firstShown_ = true;
  // The keyboard starts on the level's grid.
  for (auto* view : content_->findChildren<QAbstractItemView*>()) {
    // The strips are told apart by the same object names as in fixTabOrder. The first other view
    // takes the focus; if there is none, the focus stays as it is, and later shows do not try
    // again.
    if (view->objectName() == u"menuStrip"_s || view->objectName() == u"categoryStrip"_s) continue;
    view->setFocus(Qt::OtherFocusReason);
    return;
  }
}

}  // namespace zelmora
