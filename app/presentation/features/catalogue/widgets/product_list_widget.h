#pragma once

// The product grid of the wide catalogue panel: one model row per item of filterProducts, tiles
// painted by ProductTileDelegate in the density's column count, inside a pull-down refresher.
// A failed load leaves the area empty but keeps the refresher, so a pull retries; a load that
// succeeded without items shows the empty-catalogue picture.
//
// Gestures on a tile: a tap adds the item (or opens its detail), a 500 ms press opens the
// detail, and a manager's tap on the visibility badge opens the detail without adding. An
// unavailable item ignores a cashier. By keyboard: arrows move, Return or Space taps, the menu
// key (or Shift+Return) is the long press.

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"
#include "app/presentation/features/catalogue/product/bloc/product_status.h"
#include "app/presentation/features/catalogue/widgets/catalogue_view_deps.h"
#include "app/presentation/features/catalogue/widgets/product_tile_delegate.h"

class QStackedWidget;

namespace zelmora {

class PullToRefresh;

enum class TileGesture { tap, longPress, badgeTap };
enum class TileAction { none, addProduct, showInfo };
// What a gesture on a tile does for the item's visibility and the user's rights.
TileAction tileAction(TileGesture gesture, bool unavailable, bool manager);

// Tells a tap, a long press and a tap on the badge of a grid's tile apart, and drops a press
// that turns into a drag (it scrolls or pulls).
class TileTapTracker {
 public:
  using Gesture = std::function<void(int row, TileGesture gesture)>;
  using BadgeRect = std::function<std::optional<QRectF>(const QRectF& cell)>;

  TileTapTracker(QAbstractItemView* grid, std::shared_ptr<TimerScheduler> timers,
                 std::chrono::milliseconds longPress, Gesture gesture, BadgeRect badgeRect);
  ~TileTapTracker();
  TileTapTracker(const TileTapTracker&) = delete;
  TileTapTracker& operator=(const TileTapTracker&) = delete;

  // An event of the grid's viewport; it goes on to the view.
  void viewportEvent(QEvent* event);

 private:
  void press(QPoint at);
  void release(QPoint at);

  QAbstractItemView* grid_;
  std::shared_ptr<TimerScheduler> timers_;
  std::chrono::milliseconds longPressTime_;
  Gesture gesture_;
  BadgeRect badgeRect_;
  // The press that may become a tap or a long press.
  QPersistentModelIndex pressed_;
  QPoint pressAt_;
  bool longPressed_ = false;
  TimerHandle longPress_;
};

class ProductGridView : public QListView {
  Q_OBJECT

 public:
  using QListView::QListView;
  std::function<void(const QModelIndex&, TileGesture)> onKeyGesture;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class ProductListWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kTileAspect = 0.76;  // width to height
  static constexpr std::chrono::milliseconds kLongPress{500};

  explicit ProductListWidget(CatalogueViewDeps deps, QWidget* parent = nullptr);
  ~ProductListWidget() override;

  ProductGridView* grid() const { return grid_; }
  ProductTileModel* model() const { return model_; }
  ProductTileDelegate* delegate() const { return delegate_; }
  PullToRefresh* refresher() const { return refresher_; }
  QWidget* emptyPicture() const { return empty_; }
  // The grid (with its refresher) or the empty picture, whichever shows.
  QWidget* currentPage() const;
  int columns() const { return columns_; }
  // The row of a product id, none when it is not in the grid.
  std::optional<int> rowOf(const QString& productId) const;
  // Runs a gesture on a row as the pointer or keys would.
  void gesture(int row, TileGesture gesture);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render(const ProductState& state);
  void relayout();
  void onRefresh();
  void repaintProducts(const QSet<QString>& ids);

  CatalogueViewDeps deps_;
  QStackedWidget* stack_;
  ProductGridView* grid_;
  ProductTileModel* model_;
  ProductTileDelegate* delegate_;
  PullToRefresh* refresher_;
  QWidget* empty_;
  FilteredProducts shown_;
  std::optional<ProductStatus> status_;
  mutable QHash<QString, int> rowsById_;
  mutable bool rowsByIdStale_ = true;
  int columns_ = 4;
  std::unique_ptr<TileTapTracker> taps_;
};

}  // namespace zelmora
