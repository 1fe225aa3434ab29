/*
 * Builds the phone's menu-based catalogue from widgets that follow the state of the ProductBloc.
 * MobileHomeContentWidget turns each state into a HomeMenuLevel and replaces its one child when
 * the level, or the lists that level shows, have changed. The items level stays in place and
 * rebuilds just its menu strip. Escape goes the other way: it adds an event to the bloc, and the
 * screen changes only when a new state arrives. Product gestures end in the add action or in the
 * callbacks of MobileMenuViewDeps.
 */
#include "app/presentation/features/catalogue/widgets/menu/mobile_menu_views.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

using namespace Qt::StringLiterals;

namespace {

int phoneGap(double n) {
  return Scale::px(Scale::w(n));
}

ThemedLabel* levelTitle(const char* key, const QString& name) {
  // Made without a parent; the layout it is added to gives it one and with it an owner.
  auto* title = new ThemedLabel(kitText(key), TextRole::titleLarge);
  title->setObjectName(name);
  QFont font = title->font();
  font.setBold(true);
  title->setFont(font);
  return title;
}

}  // namespace

// --- the product grid ---

MobileProductGridWidget::MobileProductGridWidget(MobileMenuViewDeps deps, QWidget* parent)
    : MainProductListWidgetV2(deps.catalogue, PhoneGrid{}, parent), phone_(std::move(deps)) {
  // Base classes are set up before members, so deps.catalogue is read before deps is moved into
  // phone_.
  setObjectName(u"mobileProductGridV2"_s);
}

void MobileProductGridWidget::gesture(int row, TileGesture gesture) {
  const Product* shown = delegate()->productAt(model()->index(row));
  // Unavailable products ignore every gesture, as do rows that no longer exist.
  if (!shown || shown->visibility == ItemVisibilityEnum::unavailable) return;
  // A copy, because the callbacks below could lead to new rows while `shown` still points at the
  // old one.
  const Product item = *shown;
  // Without a cart nothing counts as added, so choose() goes to the detail view.
  const bool inCart = phone_.cart && inCartCount(phone_.cart->state().activeCart(),
                                                 item.id.value_or(QString())) > 0;
  // Only a tap can add directly. Any other gesture, and a tap on an item that is not a base
  // product, goes through choose(). A tapped base product is added even when the cart already
  // holds it.
  if (gesture != TileGesture::tap) {
    choose(item, inCart);
    return;
  }
  if (!ProductExt::isBaseProduct(item)) {
    choose(item, inCart);
    return;
  }
  if (deps().actions) deps().actions->addProduct(this, item);
}

void MobileProductGridWidget::choose(const Product& item, bool inCart) {
  if (inCart) {
    // An item in the cart never falls through to openDetail, even when this callback is not set.
    if (phone_.showAddedItems) phone_.showAddedItems(this, item);
  } else if (phone_.openDetail) {
    phone_.openDetail(item);
  }
}

// --- the breadcrumb ---

BreadcrumbWidget::BreadcrumbWidget(std::shared_ptr<ProductBloc> products, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"menuBreadcrumb"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  label_ = new ThemedLabel(QString(), TextRole::titleLarge);
  label_->setObjectName(u"menuBreadcrumbText"_s);
  column->addWidget(label_);
  bindState(this, *products, [this](const ProductState& s) { label_->setText(textOf(s)); });
}

QString BreadcrumbWidget::textOf(const ProductState& state) {
  QString text;
  // A menu "Drinks" with the category "Juice" gives "Drinks / Juice"; a category without a menu
  // gives its name alone.
  if (state.menu) text = state.menu->name.value_or(QString()) + u" / "_s;
  if (state.category) text += state.category->name.value_or(QString());
  return text;
}

QString BreadcrumbWidget::text() const {
  return label_->text();
}

// --- level 1 ---

MobileMenuListVerticalWidget::MobileMenuListVerticalWidget(CatalogueViewDeps deps,
                                                           SharedList<HomeMenu> menus,
                                                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"mobileMenuList"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(phoneGap(12));
  // The list is tested before the next step moves it away. Without menus the title is left out and
  // the grid stands alone.
  if (menus && !menus->empty()) column->addWidget(levelTitle("main.menuTitle", u"menusTitle"_s));
  grid_ = new MainMenuListVerticalWidget(std::move(deps), std::move(menus));
  column->addWidget(grid_, 1);
}

// --- level 2 ---

MobileCategoryListVerticalWidget::MobileCategoryListVerticalWidget(
    CatalogueViewDeps deps, SharedList<Category> categories, std::optional<HomeMenu> selectedMenu,
    SharedList<HomeMenu> menus, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"mobileCategoryList"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(phoneGap(24));
  if (menus && !menus->empty()) {
    // deps is copied here because the grid below still needs it and takes it by move.
    strip_ = new MobileMenuListHorizontalWidget(deps, menus, std::move(selectedMenu));
    column->addWidget(strip_);
  }
  column->addWidget(levelTitle("main.categoriesTitle", u"categoriesTitle"_s));
  // The grid gets no selected menu and an empty menu list, since the strip above shows the menus.
  grid_ = new MainCategoryListVerticalWidget(std::move(deps), std::move(categories), std::nullopt,
                                             makeSharedList<HomeMenu>());
  column->addWidget(grid_, 1);
  // The strip exists only when there are menus, so it is tested before its view is asked for.
  if (strip_ && strip_->strip() && grid_->grid())
    QWidget::setTabOrder(strip_->strip(), grid_->grid());
}

// --- level 3 ---

MobileProductListByCategoryWidget::MobileProductListByCategoryWidget(MobileMenuViewDeps deps,
                                                                     QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"mobileProductListByCategory"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(phoneGap(12));
  // An inner layout that holds the place above the categories. A rebuilt strip goes back there;
  // added to the column itself it would land below the products.
  menuSlot_ = new QVBoxLayout;
  menuSlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(menuSlot_);
  categories_ = new MobileCategoryListHorizontalWidget(deps_.catalogue);
  column->addWidget(categories_);
  breadcrumb_ = new BreadcrumbWidget(deps_.catalogue.products);
  column->addWidget(breadcrumb_);
  products_ = new MobileProductGridWidget(deps_);
  column->addWidget(products_, 1);
  // Bound last because render() uses the strips and the grid made above.
  bindState(this, *deps_.catalogue.products, [this](const ProductState& s) { render(s); });
}

void MobileProductListByCategoryWidget::render(const ProductState& state) {
  // built_ lets the first pass through even when the state has no menus and so equals the empty
  // fields. A change of category alone leaves the strip as it is.
  if (built_ && sameItems(shownMenus_, state.menus) && shownMenu_ == state.menu) return;
  built_ = true;
  shownMenus_ = state.menus;
  shownMenu_ = state.menu;
  if (menus_) {
    // Hidden at once because deleteLater() waits for the event loop. Deletion is put off since the
    // new state may come from a click inside this very strip, whose code would still be running.
    menus_->hide();
    menus_->deleteLater();
    menus_ = nullptr;
  }
  if (state.menus && !state.menus->empty()) {
    menus_ = new MobileMenuListHorizontalWidget(deps_.catalogue, state.menus, state.menu);
    menuSlot_->addWidget(menus_);
    if (menus_->strip()) QWidget::setTabOrder(menus_->strip(), categories_->strip());
  }
  // A new strip would otherwise come last in the focus chain. Together the two calls give the
  // order menus, categories, products.
  QWidget::setTabOrder(categories_->strip(), products_->grid());
}

// --- the level choice ---

MobileHomeContentWidget::MobileHomeContentWidget(MobileMenuViewDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"mobileHomeContent"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  bindState(this, *deps_.catalogue.products, [this](const ProductState& s) { render(s); });
}

void MobileHomeContentWidget::render(const ProductState& state) {
  const CatalogueViewDeps& catalogue = deps_.catalogue;
  SharedList<Category> categories =
      ProductStateExt::categoriesByMenu(state, catalogue.products->priceSession());
  const HomeMenuLevel level = HomeMenuWidget::levelOf(state, categories);
  // Just these three levels are built from the lists. The others get only deps_, so new lists
  // alone do not replace them and their position is kept.
  const bool listsMatter = level == HomeMenuLevel::categories || level == HomeMenuLevel::menus ||
                           level == HomeMenuLevel::menuCategories;
  // With the items level shown, a state with another menu still counts as the same here; with the
  // menus level shown, a changed menu list does not.
  const bool same = built_ && level == level_ &&
                    (!listsMatter || (sameItems(menus_, state.menus) &&
                                      sameItems(categories_, categories) && menu_ == state.menu));
  if (same) return;
  // Stored before the switch, so that the early return for an empty level also leaves the right
  // values to compare the next state with.
  built_ = true;
  level_ = level;
  menus_ = state.menus;
  categories_ = categories;
  menu_ = state.menu;
  // The keyboard stays in the area when one level replaces another.
  const bool hadFocus = current_ && current_->isAncestorOf(QApplication::focusWidget());
  // hadFocus is read before this point because hiding the old level takes the focus away from it.
  if (current_) {
    current_->hide();
    current_->deleteLater();
    current_ = nullptr;
  }
  switch (level) {
    case HomeMenuLevel::searchResults:
      current_ = new MobileProductGridWidget(deps_);
      break;
    case HomeMenuLevel::categories:
      current_ = new MobileCategoryListVerticalWidget(catalogue, categories, std::nullopt,
                                                      makeSharedList<HomeMenu>());
      break;
    case HomeMenuLevel::menus:
      current_ = new MobileMenuListVerticalWidget(catalogue, state.menus);
      break;
    case HomeMenuLevel::menuCategories:
      current_ =
          new MobileCategoryListVerticalWidget(catalogue, categories, state.menu, state.menus);
      break;
    case HomeMenuLevel::items:
      current_ = new MobileProductListByCategoryWidget(deps_);
      break;
    // The area stays empty, and the steps below, which need current_, are skipped.
    case HomeMenuLevel::none:
      return;
  }
  column_->addWidget(current_, 1);
  if (onLevelChanged) onLevelChanged();
  if (hadFocus) {
    // A hidden widget cannot take the focus yet, and a child just added to a layout may not be
    // shown until later.
    current_->show();
    // The level's main grid takes the keyboard.
    QWidget* target = nullptr;
    // The strips are left out by object name, so those names must stay in step with the widgets
    // that set them. If several other views match, the last one wins.
    for (auto* view : current_->findChildren<QAbstractItemView*>())
      if (view->objectName() != u"menuStrip"_s && view->objectName() != u"categoryStrip"_s)
        target = view;
    if (target) target->setFocus(Qt::OtherFocusReason);
  }
}

void MobileHomeContentWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    const ProductState& state = deps_.catalogue.products->state();
    // Escape is handled at two levels only: items with a category chosen, and the categories of a
    // menu, where the menu is cleared. The first sends the current category in its event.
    if (level_ == HomeMenuLevel::items && state.category) {
      deps_.catalogue.products->add(SetProductCategoryEvent{*state.category});
      event->accept();
      return;
    }
    if (level_ == HomeMenuLevel::menuCategories) {
      deps_.catalogue.products->add(SetMenuEvent{std::nullopt});
      event->accept();
      return;
    }
  }
  // Other keys, and Escape at the other levels, go to the base class, which lets them pass on to
  // the parent widget.
  QWidget::keyPressEvent(event);
}

}  // namespace zelmora
