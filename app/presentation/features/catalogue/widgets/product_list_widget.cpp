/*
 * Shows the filtered products as a grid of cards, or a picture when a successful load leaves none.
 * Product state flows through render into the model as rows that point into the list held by
 * `shown_`, so that list must outlive them. Mouse events on the viewport pass through
 * TileTapTracker and keys through ProductGridView; both end in gesture, where tileAction picks the
 * outcome. Column count and viewport width together set the cell size in relayout.
 */
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/common/utils/error_routing.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/bloc/home_config_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/widgets/catalogue_grid.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

using namespace Qt::StringLiterals;

// The order of the tests matters. For an unavailable item, a manager's tap passes the first test,
// misses the second and ends at showInfo, while anyone else stops at the first. A long press on an
// available item opens the detail for every user.
TileAction tileAction(TileGesture gesture, bool unavailable, bool manager) {
  if (unavailable && !manager) return TileAction::none;
  if (gesture == TileGesture::tap && !unavailable) return TileAction::addProduct;
  // A long press, a badge tap (only managers see the badge) and a manager's tap on an
  // unavailable item open the detail.
  if (gesture == TileGesture::badgeTap && !manager) return TileAction::none;
  return TileAction::showInfo;
}

TileTapTracker::TileTapTracker(QAbstractItemView* grid, std::shared_ptr<TimerScheduler> timers,
                               std::chrono::milliseconds longPress, Gesture gesture,
                               BadgeRect badgeRect)
    : grid_(grid),
      timers_(std::move(timers)),
      longPressTime_(longPress),
      gesture_(std::move(gesture)),
      badgeRect_(std::move(badgeRect)) {}

TileTapTracker::~TileTapTracker() {
  // The pending callback captures `this`, so it must not outlive the tracker.
  longPress_.cancel();
}

void TileTapTracker::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) press(mouse->position().toPoint());
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The distance is the sum of both axes: 3 px across and 4 px down count as 7.
      if (pressed_.isValid() &&
          (mouse->position().toPoint() - pressAt_).manhattanLength() >= PullToRefresh::kDragSlop) {
        // A drag scrolls or pulls; it is no tap.
        pressed_ = QPersistentModelIndex();
        // Without this, a finger held still after a short drag would still open the detail.
        longPress_.cancel();
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) release(mouse->position().toPoint());
      break;
    }
    default:
      break;
  }
}

void TileTapTracker::press(QPoint at) {
  longPress_.cancel();
  longPressed_ = false;
  pressAt_ = at;
  // A persistent index follows its item when rows move and turns invalid when the model is reset,
  // so a refresh during the press cannot hit another product.
  pressed_ = grid_->indexAt(at);
  if (!pressed_.isValid()) return;
  longPress_ = timers_->callAfter(longPressTime_, [this] {
    if (!pressed_.isValid()) return;
    // Set before the gesture runs, so the release that follows is not taken for a tap as well.
    longPressed_ = true;
    gesture_(pressed_.row(), TileGesture::longPress);
  });
}

// A tap needs press and release on the same tile with no long press or drag between. Taking
// `pressed_` out leaves nothing for a stray second release.
void TileTapTracker::release(QPoint at) {
  longPress_.cancel();
  const QPersistentModelIndex pressed = std::exchange(pressed_, QPersistentModelIndex());
  if (longPressed_ || !pressed.isValid() || grid_->indexAt(at) != pressed) return;
  // The badge area is worked out from the tile's visual rectangle, which is in viewport
  // coordinates like `at`.
  const std::optional<QRectF> badge = badgeRect_(QRectF(grid_->visualRect(pressed)));
  gesture_(pressed.row(), badge && badge->contains(at) ? TileGesture::badgeTap : TileGesture::tap);
}

// Menu, or Shift with an activating key, stands for the long press. With no current tile or no
// handler, the key goes to the list view's own handling.
void ProductGridView::keyPressEvent(QKeyEvent* event) {
  const bool activate = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                        event->key() == Qt::Key_Space;
  if ((activate || event->key() == Qt::Key_Menu) && currentIndex().isValid() && onKeyGesture) {
    const bool longPress = event->key() == Qt::Key_Menu || (event->modifiers() & Qt::ShiftModifier);
    onKeyGesture(currentIndex(), longPress ? TileGesture::longPress : TileGesture::tap);
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

ProductListWidget::ProductListWidget(CatalogueViewDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"productList"_s);
  // Filled in before the tap tracker and the refresher are made, as both are given this scheduler.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget;
  column->addWidget(stack_);

  model_ = new ProductTileModel(
      [](const ProductTileRow& row, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return row.product->name.value_or(QString());
        return {};
      },
      [](const ProductTileRow& row) { return row.product->id.value_or(QString()); }, this);
  delegate_ = new ProductTileDelegate(this);
  delegate_->setRows(model_);
  delegate_->images().onLoaded = [this](const QSet<QString>& ids) { repaintProducts(ids); };

  grid_ = new ProductGridView;
  grid_->setObjectName(u"productGrid"_s);
  grid_->setModel(model_);
  grid_->setItemDelegate(delegate_);
  setUpCardGrid(grid_);
  grid_->setMouseTracking(false);
  grid_->onKeyGesture = [this](const QModelIndex& index, TileGesture g) {
    gesture(index.row(), g);
  };
  taps_ = std::make_unique<TileTapTracker>(
      grid_, deps_.timers, kLongPress, [this](int row, TileGesture g) { gesture(row, g); },
      [this](const QRectF& cell) { return delegate_->badgeRect(cell); });
  // A scroll area receives its mouse events on the viewport, so the filter sits there and not on
  // the grid.
  grid_->viewport()->installEventFilter(this);

  refresher_ = new PullToRefresh(
      grid_, [this] { onRefresh(); }, deps_.timers);
  stack_->addWidget(refresher_);

  empty_ = newEmptyProductPicture();
  stack_->addWidget(empty_);

  if (deps_.homeConfig)
    bindSlice(
        this, *deps_.homeConfig, [](const HomeConfigState& s) { return s.gridCount; },
        [this](HomeGridCount density) {
          // The column count and the card size must be set before relayout, which derives the cell
          // from them.
          columns_ = columnCount(density);
          delegate_->setLarger(density == HomeGridCount::larger);
          relayout();
        });
  if (deps_.user)
    bindState(this, *deps_.user, [this](const UserState& s) {
      delegate_->setManager(s.user && s.user->isKioskManager());
      delegate_->setColorMode(s.isProductColorEnabled());
      // Rights and colours belong to the delegate and not to the rows, so a repaint is enough.
      grid_->viewport()->update();
    });
  if (deps_.products)
    bindState(this, *deps_.products, [this](const ProductState& s) { render(s); });
}

// The child widgets and the delegate are destroyed later, by the QWidget base. Stopping the tap
// timer and the image callback first keeps either from calling into a half-destroyed list.
ProductListWidget::~ProductListWidget() {
  taps_.reset();
  delegate_->images().onLoaded = nullptr;
}

QWidget* ProductListWidget::currentPage() const {
  return stack_->currentWidget();
}

void ProductListWidget::render(const ProductState& state) {
  const PriceSession session = deps_.products->priceSession();
  FilteredProducts products = ProductStateExt::filterProducts(state, session);
  // Passed on before the early return, so the delegate gets the current session even when the list
  // is unchanged.
  delegate_->setSession(session);
  // The same derived list in the same status: nothing to do.
  if (products == shown_ && status_ == state.status) return;
  status_ = state.status;
  // Only a successful load with no items shows the picture. Loading and failure keep the grid
  // page, where a pull can still refresh.
  if (state.status == ProductStatus::success && products && products->empty()) {
    stack_->setCurrentWidget(empty_);
  } else {
    stack_->setCurrentWidget(refresher_);
  }
  // A failure empties the grid even if the state still carries products, so the shortcut below
  // must not apply to it.
  const bool failed = state.status == ProductStatus::failure;
  // A list derived again with the same items in the same order (a keystroke in the category
  // search, a re-emit) points at the same records: nothing for the model to compare.
  if (!failed && products && model_->rows() && model_->rows()->size() == products->size() &&
      std::equal(products->begin(), products->end(), model_->rows()->begin(),
                 [](const Product& p, const ProductTileRow& row) { return &p == row.product; })) {
    // The rows stay as they are, and so does the index by id; only the list that is held changes.
    shown_ = std::move(products);
    return;
  }
  auto rows = std::make_shared<std::vector<ProductTileRow>>();
  if (!failed && products) {
    rows->reserve(products->size());
    for (const Product& product : *products) rows->push_back(ProductTileRow{&product});
  }
  // The rows point into `products`: the old list stays until the model let go of it.
  FilteredProducts previous = std::move(shown_);
  model_->setRows(std::move(rows));
  shown_ = std::move(products);
  previous.reset();
  // Row numbers may have shifted; the index is rebuilt at the next lookup.
  rowsByIdStale_ = true;
  grid_->viewport()->update();
}

void ProductListWidget::relayout() {
  // Every card sits in its cell with half a gap around it: equal gaps between rows and
  // between columns.
  const QSize cell =
      cardGridCell(grid_->viewport()->width(), columns_, delegate_->gap(), kTileAspect);
  // Setting the grid size lays the view out again, which can toggle the scroll bar and resize the
  // viewport, leading back here. Stopping on an equal cell ends that circle.
  if (delegate_->sizeHint({}, {}) == cell && grid_->gridSize() == cell) return;
  delegate_->setCellSize(cell);
  grid_->setGridSize(cell);
}

// Builds the index once after the rows change and reuses it, so a batch of loaded images does not
// search the whole list for each id. Products a, b and c give a=0, b=1, c=2.
std::optional<int> ProductListWidget::rowOf(const QString& productId) const {
  if (rowsByIdStale_) {
    rowsById_.clear();
    const auto& rows = model_->rows();
    if (rows)
      for (std::size_t i = 0; i < rows->size(); ++i)
        rowsById_.insert((*rows)[i].product->id.value_or(QString()), static_cast<int>(i));
    rowsByIdStale_ = false;
  }
  auto found = rowsById_.constFind(productId);
  if (found == rowsById_.constEnd()) return std::nullopt;
  return found.value();
}

void ProductListWidget::repaintProducts(const QSet<QString>& ids) {
  for (const QString& id : ids) {
    // An image may arrive for a product no longer listed; it has no row and is skipped.
    if (auto row = rowOf(id)) grid_->update(model_->index(*row));
  }
}

// The callback only ends the pull indicator; the products themselves arrive through the state
// binding. The refresher is held weakly because the answer can come after a mode change has
// deleted this list.
void ProductListWidget::onRefresh() {
  QPointer<PullToRefresh> refresher = refresher_;
  GetProductsEvent event;
  event.isRefresh = true;
  event.callback = [refresher](std::optional<QString> error) {
    if (!refresher) return;
    if (error)
      refresher->controller()->refreshFailed();
    else
      refresher->controller()->refreshCompleted();
  };
  deps_.products->add(std::move(event));
}

void ProductListWidget::gesture(int row, TileGesture gesture) {
  const QModelIndex index = model_->index(row);
  const Product* product = delegate_->productAt(index);
  // A row that no longer has a product, or a list without actions, ignores the gesture.
  if (!product || !deps_.actions) return;
  const bool unavailable = product->visibility == ItemVisibilityEnum::unavailable;
  switch (tileAction(gesture, unavailable, delegate_->manager())) {
    case TileAction::none:
      return;
    case TileAction::addProduct:
      deps_.actions->addProduct(this, *product);
      return;
    case TileAction::showInfo:
      // The record can be replaced while the detail is open; showProductInfo works on its own
      // copy.
      unawaited(deps_.actions->showProductInfo(this, *product));
      return;
  }
}

bool ProductListWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != grid_->viewport()) return QWidget::eventFilter(watched, event);
  // The viewport narrows when the scroll bar comes, without the view resizing.
  if (event->type() == QEvent::Resize) relayout();
  taps_->viewportEvent(event);
  // Returning false lets the view handle the event too, so scrolling, focus and selection keep
  // working.
  return false;
}

}  // namespace zelmora
