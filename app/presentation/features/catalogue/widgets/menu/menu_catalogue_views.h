#pragma once

// The menu-based wide catalogue: the levels HomeMenuWidget chooses from the catalogue state
// (the menu grid, a menu's categories under the menu strip, a category's items under the back
// chip and the category strip, the search results) and the lists they are made of. Every list
// is a model painted by its delegate; taps and Return or Space on a tile act, non-visible menus
// and unavailable categories are inert, and the entrance of each list runs on one clock.

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/presentation/features/catalogue/bloc/home_config_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"
#include "app/presentation/features/catalogue/product/bloc/product_status.h"
#include "app/presentation/features/catalogue/widgets/catalogue_view_deps.h"
#include "app/presentation/features/catalogue/widgets/menu/entrance_clock.h"
#include "app/presentation/features/catalogue/widgets/menu/menu_tile_delegates.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"

class QLabel;
class QVBoxLayout;

namespace zelmora {

class PullToRefresh;
class TimedAnimation;

// A list of painted tiles: a wrapping grid or a one-row strip. A tap (release on the pressed
// tile without a drag) and Return, Enter or Space on the current tile call onActivate.
class TileListView : public QListView {
  Q_OBJECT

 public:
  enum class Shape { grid, strip };
  explicit TileListView(Shape shape, QWidget* parent = nullptr);
  std::function<void(const QModelIndex&)> onActivate;
  // Runs onActivate for a row as a tap would.
  void activateRow(int row);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPersistentModelIndex pressed_;
  QPoint pressAt_;
};

// The selected menu first, then the others, each group in list order.
std::vector<HomeMenu> sortMenus(const std::vector<HomeMenu>& menus,
                                const std::optional<HomeMenu>& selected);
// The selected category first, then the others in list order.
std::vector<Category> sortCategories(const std::vector<Category>& categories,
                                     const std::optional<Category>& selected);

// Five columns of menu tiles (two on a phone); a tap selects the menu.
class MainMenuListVerticalWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 5;
  static constexpr int kPhoneColumns = 2;
  static int columns();
  MainMenuListVerticalWidget(CatalogueViewDeps deps, SharedList<HomeMenu> menus,
                             QWidget* parent = nullptr);
  TileListView* grid() const { return grid_; }
  MenuTileModel* model() const { return model_; }
  MenuTileDelegate* delegate() const { return delegate_; }
  const EntranceClock& clock() const { return clock_; }
  QLabel* emptyPicture() const { return empty_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CatalogueViewDeps deps_;
  TileListView* grid_ = nullptr;
  MenuTileModel* model_ = nullptr;
  MenuTileDelegate* delegate_ = nullptr;
  QLabel* empty_ = nullptr;
  EntranceClock clock_;
};

// The menu strip: the selected menu first, marked; a tap on another chip scrolls the strip to
// its start in 300 ms and then selects that menu; on the selected chip it leaves the menu.
class MainMenuListHorizontalWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kScrollTime{300};
  MainMenuListHorizontalWidget(CatalogueViewDeps deps, SharedList<HomeMenu> menus,
                               std::optional<HomeMenu> selected, QWidget* parent = nullptr);
  ~MainMenuListHorizontalWidget() override;
  TileListView* strip() const { return strip_; }
  MenuTileModel* model() const { return model_; }
  MenuChipDelegate* delegate() const { return delegate_; }
  const EntranceClock& clock() const { return clock_; }
  // The width the chips take side by side.
  int chipsWidth() const;

 private:
  void onTap(const HomeMenu& menu);

  CatalogueViewDeps deps_;
  std::optional<HomeMenu> selected_;
  TileListView* strip_ = nullptr;
  MenuTileModel* model_ = nullptr;
  MenuChipDelegate* delegate_ = nullptr;
  EntranceClock clock_;
  QPointer<TimedAnimation> scroll_;
};

// Five columns of category tiles (two on a phone) under the menu strip (when the shop has
// menus); a tap selects the category.
class MainCategoryListVerticalWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 5;
  static constexpr int kPhoneColumns = 2;
  static int columns();
  MainCategoryListVerticalWidget(CatalogueViewDeps deps, SharedList<Category> categories,
                                 std::optional<HomeMenu> selectedMenu, SharedList<HomeMenu> menus,
                                 QWidget* parent = nullptr);
  MainMenuListHorizontalWidget* menuStrip() const { return menus_; }
  TileListView* grid() const { return grid_; }
  CategoryTileModel* model() const { return model_; }
  CategoryTileDelegate* delegate() const { return delegate_; }
  const EntranceClock& clock() const { return clock_; }
  QLabel* emptyPicture() const { return empty_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CatalogueViewDeps deps_;
  MainMenuListHorizontalWidget* menus_ = nullptr;
  TileListView* grid_ = nullptr;
  CategoryTileModel* model_ = nullptr;
  CategoryTileDelegate* delegate_ = nullptr;
  QLabel* empty_ = nullptr;
  EntranceClock clock_;
};

// The category strip of the item view: the selected category first; a tap on another chip
// scrolls the strip to its start, and every tap selects (or, on the selected one, deselects).
class MainCategoryListHorizontalWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kScrollTime{300};
  explicit MainCategoryListHorizontalWidget(CatalogueViewDeps deps, QWidget* parent = nullptr);
  ~MainCategoryListHorizontalWidget() override;
  TileListView* strip() const { return strip_; }
  CategoryTileModel* model() const { return model_; }
  CategoryChipDelegate* delegate() const { return delegate_; }
  const EntranceClock& clock() const { return clock_; }

 private:
  void render(const ProductState& state);
  void onTap(const Category& category);

  CatalogueViewDeps deps_;
  TileListView* strip_ = nullptr;
  CategoryTileModel* model_ = nullptr;
  CategoryChipDelegate* delegate_ = nullptr;
  EntranceClock clock_;
  QPointer<TimedAnimation> scroll_;
  // What the strip shows: the list, the selected category's and menu's ids.
  struct Shown {
    SharedList<Category> categories;
    std::optional<QString> category;
    std::optional<QString> menu;
  };
  std::optional<Shown> shown_;
};

// The product grid of the menu-based layout (search results and a category's items) on a
// light-orange panel: the density's column count plus one, cells 1.43 wide to 1 high unless
// the density is small (square). A failed load or a load without items shows the empty
// picture inside the refresher, so a pull retries. Gestures as on the classic grid: a tap adds
// (or, for a manager on an unavailable item, opens the detail), a long press and the manager's
// badge open the detail.
class MainProductListWidgetV2 : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kLargeAspect = 1.43;  // width to height
  static constexpr std::chrono::milliseconds kLongPress{500};
  static constexpr std::chrono::milliseconds kEmptyFade{500};

  static constexpr double kPhoneAspect = 2.0;
  static constexpr int kPhoneColumns = 2;

  explicit MainProductListWidgetV2(CatalogueViewDeps deps, QWidget* parent = nullptr);
  ~MainProductListWidgetV2() override;

  ProductGridView* grid() const { return grid_; }
  ProductTileModel* model() const { return model_; }
  ProductTileDelegateV2* delegate() const { return delegate_; }
  PullToRefresh* refresher() const { return refresher_; }
  QLabel* emptyPicture() const { return empty_; }
  bool showsEmpty() const;
  const EntranceClock& clock() const { return clock_; }
  int columns() const { return columns_; }
  std::optional<int> rowOf(const QString& productId) const;
  virtual void gesture(int row, TileGesture gesture);

 protected:
  // The phone's grid: two columns of tiles twice as wide as high, on the page itself.
  struct PhoneGrid {};
  MainProductListWidgetV2(CatalogueViewDeps deps, PhoneGrid, QWidget* parent = nullptr);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  const CatalogueViewDeps& deps() const { return deps_; }

 private:
  void build(bool phone);
  void render(const ProductState& state);
  void relayout();
  void onRefresh();
  void setEmpty(bool empty);

  CatalogueViewDeps deps_;
  ProductGridView* grid_;
  ProductTileModel* model_;
  ProductTileDelegateV2* delegate_;
  PullToRefresh* refresher_;
  QLabel* empty_;
  EntranceClock clock_;
  FilteredProducts shown_;
  std::optional<ProductStatus> status_;
  int columns_ = 5;
  bool phone_ = false;
  std::unique_ptr<TileTapTracker> taps_;
};

// A category's items: the selected menu as a back chip (a tap leaves the menu and the
// category), the category strip beside it, and the product grid under them.
class MainProductListByCategoryWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MainProductListByCategoryWidget(CatalogueViewDeps deps, QWidget* parent = nullptr);
  // The back chip; none without a selected menu.
  MainMenuListHorizontalWidget* backMenu() const { return back_; }
  MainCategoryListHorizontalWidget* categoryStrip() const { return categories_; }
  MainProductListWidgetV2* productList() const { return products_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render(const ProductState& state);
  void fixTabOrder();

  CatalogueViewDeps deps_;
  QWidget* backSlot_ = nullptr;
  MainMenuListHorizontalWidget* back_ = nullptr;
  std::optional<HomeMenu> backMenu_;
  MainCategoryListHorizontalWidget* categories_ = nullptr;
  MainProductListWidgetV2* products_ = nullptr;
};

enum class HomeMenuLevel { searchResults, categories, menus, menuCategories, items, none };

// The level choice of the menu-based layout, the first that matches: a search text; no menus
// with categories and none selected; menus without a selected one; a selected menu without a
// selected category; a selected category; else nothing.
class HomeMenuWidget : public QWidget {
  Q_OBJECT

 public:
  static HomeMenuLevel levelOf(const ProductState& state, const SharedList<Category>& categories);

  explicit HomeMenuWidget(CatalogueViewDeps deps, QWidget* parent = nullptr);
  HomeMenuLevel level() const { return level_; }
  // The shown level's view; none for nothing.
  QWidget* current() const { return current_; }

 private:
  void render(const ProductState& state);

  CatalogueViewDeps deps_;
  QVBoxLayout* column_;
  QWidget* current_ = nullptr;
  HomeMenuLevel level_ = HomeMenuLevel::none;
  // What the shown view was built from.
  SharedList<HomeMenu> menus_;
  SharedList<Category> categories_;
  std::optional<HomeMenu> menu_;
  bool built_ = false;
};

}  // namespace zelmora
