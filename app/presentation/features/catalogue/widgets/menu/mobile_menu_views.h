#pragma once

// The phone's menu-based catalogue: the three levels as full-area views (the menu grid, a
// menu's categories under the menu strip, a category's items under both strips and the
// breadcrumb) and the search results, chosen as on the wide layout. The lists are the wide
// ones, which lay out two columns while the phone flag is set; only the product grid acts
// differently: a tap runs the phone's add steps and a long press chooses the item.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/features/catalogue/widgets/menu/menu_catalogue_views.h"

class QLabel;
class QVBoxLayout;

namespace zelmora {

class CartBloc;
class ThemedLabel;

using MobileMenuListHorizontalWidget = MainMenuListHorizontalWidget;
using MobileCategoryListHorizontalWidget = MainCategoryListHorizontalWidget;

struct MobileMenuViewDeps {
  CatalogueViewDeps catalogue;
  std::shared_ptr<CartBloc> cart;
  // The added-items sheet of an item already in the cart.
  std::function<void(QWidget* context, const Product& item)> showAddedItems;
  std::function<void(const Product& item)> openDetail;  // "/product"
};

// The level-3 grid: two columns of tiles twice as wide as high, no price. A tap adds a simple
// item at once and chooses any other; a long press chooses: the added-items sheet when the item
// is in the active cart, else its detail. Unavailable items ignore both.
class MobileProductGridWidget : public MainProductListWidgetV2 {
  Q_OBJECT

 public:
  explicit MobileProductGridWidget(MobileMenuViewDeps deps, QWidget* parent = nullptr);
  void gesture(int row, TileGesture gesture) override;

 private:
  void choose(const Product& item, bool inCart);

  MobileMenuViewDeps phone_;
};

// "Menu / Category" of the current selection.
class BreadcrumbWidget : public QWidget {
  Q_OBJECT

 public:
  explicit BreadcrumbWidget(std::shared_ptr<ProductBloc> products, QWidget* parent = nullptr);
  static QString textOf(const ProductState& state);
  QString text() const;

 private:
  ThemedLabel* label_;
};

// Level 1: "Menus" over the two-column menu grid.
class MobileMenuListVerticalWidget : public QWidget {
  Q_OBJECT

 public:
  MobileMenuListVerticalWidget(CatalogueViewDeps deps, SharedList<HomeMenu> menus,
                               QWidget* parent = nullptr);
  MainMenuListVerticalWidget* grid() const { return grid_; }

 private:
  MainMenuListVerticalWidget* grid_;
};

// Level 2: the menu strip (when the shop has menus), "Categories" and the category grid.
class MobileCategoryListVerticalWidget : public QWidget {
  Q_OBJECT

 public:
  MobileCategoryListVerticalWidget(CatalogueViewDeps deps, SharedList<Category> categories,
                                   std::optional<HomeMenu> selectedMenu, SharedList<HomeMenu> menus,
                                   QWidget* parent = nullptr);
  MobileMenuListHorizontalWidget* menuStrip() const { return strip_; }
  MainCategoryListVerticalWidget* grid() const { return grid_; }

 private:
  MobileMenuListHorizontalWidget* strip_ = nullptr;
  MainCategoryListVerticalWidget* grid_;
};

// Level 3: the menu strip (when the shop has menus), the category strip, the breadcrumb and
// the product grid.
class MobileProductListByCategoryWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MobileProductListByCategoryWidget(MobileMenuViewDeps deps, QWidget* parent = nullptr);
  MobileMenuListHorizontalWidget* menuStrip() const { return menus_; }
  MobileCategoryListHorizontalWidget* categoryStrip() const { return categories_; }
  BreadcrumbWidget* breadcrumb() const { return breadcrumb_; }
  MobileProductGridWidget* productList() const { return products_; }

 private:
  void render(const ProductState& state);

  MobileMenuViewDeps deps_;
  QVBoxLayout* menuSlot_;
  MobileMenuListHorizontalWidget* menus_ = nullptr;
  SharedList<HomeMenu> shownMenus_;
  std::optional<HomeMenu> shownMenu_;
  bool built_ = false;
  MobileCategoryListHorizontalWidget* categories_;
  BreadcrumbWidget* breadcrumb_;
  MobileProductGridWidget* products_;
};

// The level the catalogue state chooses (HomeMenuWidget::levelOf). Escape goes back one level:
// from a category's items to the category grid, from a menu's categories to the menu grid.
class MobileHomeContentWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MobileHomeContentWidget(MobileMenuViewDeps deps, QWidget* parent = nullptr);
  HomeMenuLevel level() const { return level_; }
  QWidget* current() const { return current_; }
  // Runs after each new level (the screen puts it back in its reading order).
  std::function<void()> onLevelChanged;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render(const ProductState& state);

  MobileMenuViewDeps deps_;
  QVBoxLayout* column_;
  QWidget* current_ = nullptr;
  HomeMenuLevel level_ = HomeMenuLevel::none;
  SharedList<HomeMenu> menus_;
  SharedList<Category> categories_;
  std::optional<HomeMenu> menu_;
  bool built_ = false;
};

}  // namespace zelmora
