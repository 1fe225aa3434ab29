/*
 * Lays out the levels of the menu-based catalogue: menus, a menu's categories, and products.
 * HomeMenuWidget derives a level from each product state and builds the matching view, which
 * replaces the former one. Taps and keys on tiles add events to the product bloc or call the
 * product actions; a selection comes back as a new state, which either rebuilds the level or
 * updates the views bound to it. The views paint their tiles through delegates over a shared-list
 * model, with an EntranceClock per view that repaints the viewport while tiles enter.
 */
#include "app/presentation/features/catalogue/widgets/menu/menu_catalogue_views.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/common/di/app_handler.h"
#include "app/common/utils/error_routing.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/widgets/catalogue_grid.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

using namespace Qt::StringLiterals;

namespace {

int designPx(double n) {
  return Scale::px(Scale::w(n));
}

QString menuId(const HomeMenu& m) {
  return m.id.value_or(QString());
}

QString categoryId(const Category& c) {
  return c.id.value_or(QString());
}

QVariant menuData(const HomeMenu& m, int role) {
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return m.name.value_or(QString());
  return {};
}

QVariant categoryData(const Category& c, int role) {
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return c.name.value_or(QString());
  return {};
}

// The shop's image mode for these tiles, followed while the view lives.
void followImageMode(QWidget* view, const CatalogueViewDeps& deps,
                     std::function<void(bool showImage)> apply) {
  // Without a user cubit `apply` never runs and the delegate keeps its own default.
  if (!deps.user) return;
  bindSlice(
      view, *deps.user, [](const UserState& s) { return s.isProductColorEnabled(); },
      [apply = std::move(apply)](bool colorMode) { apply(!colorMode); });
}

// Scrolls a strip to its start over `duration`, then runs `then`; at the start already, runs it
// at once. The animation goes with the strip.
TimedAnimation* scrollToStart(QAbstractScrollArea* strip, std::chrono::milliseconds duration,
                              const std::shared_ptr<TimerScheduler>& timers,
                              std::function<void()> then) {
  QScrollBar* bar = strip->horizontalScrollBar();
  const int from = bar->value();
  // Here `then` has already run when the caller gets null, so null means that no scroll is under
  // way, not that the step was skipped.
  if (from == 0) {
    if (then) then();
    return nullptr;
  }
  auto* animation = new TimedAnimation(duration, timers, strip);
  // Scales the starting offset down to zero: from 300, the halfway value 0.5 leaves the bar at
  // 150.
  QObject::connect(animation, &TimedAnimation::valueChanged, strip, [bar, from](double v) {
    bar->setValue(
        int(std::lround(from * (1 - QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(v)))));
  });
  QObject::connect(animation, &TimedAnimation::finished, strip, [animation, then] {
    // The animation is still emitting this signal, so it is deleted later and not here.
    animation->deleteLater();
    if (then) then();
  });
  animation->forward();
  return animation;
}

// The width a wrapping list lays its rows in: it keeps room for a vertical scroll bar that is
// not shown yet.
int layoutWidth(QAbstractScrollArea* view) {
  int width = view->width() - 2 * view->frameWidth();
  if (view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
    width -= view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  // A view narrower than its scroll bar would give zero or less, and the cell size is worked out
  // from this width.
  return std::max(1, width);
}

void setGridCell(TileListView* grid, MenuCatalogueDelegate* delegate, int columns, double aspect) {
  const QSize cell = cardGridCell(layoutWidth(grid), columns, delegate->gap(), aspect);
  // Resize events that leave the cell as it was stop here, which spares the view a new layout.
  if (delegate->cellSize() == cell && grid->gridSize() == cell) return;
  delegate->setCellSize(cell);
  grid->setGridSize(cell);
}

// The tile grid at the end of `column`: its viewport filtered by `owner`, repainted as pictures
// load and as the shop's image mode changes.
TileListView* addTileGrid(QWidget* owner, QVBoxLayout* column, const CatalogueViewDeps& deps,
                          const QString& name, QAbstractItemModel* model,
                          MenuCatalogueDelegate* delegate, const EntranceClock* clock,
                          std::function<void(const QModelIndex&)> onActivate) {
  delegate->setClock(clock);
  auto* grid = new TileListView(TileListView::Shape::grid);
  delegate->images().onLoaded = [grid](const QSet<QString>&) { grid->viewport()->update(); };
  grid->setObjectName(name);
  grid->setModel(model);
  grid->setItemDelegate(delegate);
  // The owner's eventFilter() sizes the cells when this viewport is resized. Its grid_ is still
  // unset until this function returns, which is one reason why it tests grid_ first.
  grid->viewport()->installEventFilter(owner);
  grid->onActivate = std::move(onActivate);
  column->addWidget(grid, 1);
  // Comes after the grid is set up, since the callback repaints its viewport.
  followImageMode(owner, deps, [delegate, grid](bool show) {
    delegate->setShowImage(show);
    grid->viewport()->update();
  });
  return grid;
}

}  // namespace

// --- the tile list ---

TileListView::TileListView(Shape shape, QWidget* parent) : QListView(parent) {
  // Both shapes flow from left to right. The grid wraps and scrolls vertically by pixels; the
  // strip stays in one row, scrolls horizontally and shows no scroll bar.
  setViewMode(QListView::ListMode);
  setFlow(QListView::LeftToRight);
  setWrapping(shape == Shape::grid);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  // Qt's selection is not used: the current index marks the keyboard's tile, and the selected look
  // comes from the delegates.
  setSelectionMode(QAbstractItemView::NoSelection);
  // Grid cells share one size, which lets Qt measure a single item. Menu chips have widths of
  // their own, so the strip must not claim this.
  setUniformItemSizes(shape == Shape::grid);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setStyleSheet(u"QListView { background: transparent; }"_s);
  if (shape == Shape::grid) {
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
}

void TileListView::activateRow(int row) {
  // A row outside the model is ignored, as is a call before the model or the handler is set.
  if (!model() || row < 0 || row >= model()->rowCount() || !onActivate) return;
  onActivate(model()->index(row, 0));
}

void TileListView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  // Focus reached by keyboard lands on a tile, so that Return acts at once.
  if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
    setCurrentIndex(model()->index(0, 0));
}

void TileListView::keyPressEvent(QKeyEvent* event) {
  const bool activate = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                        event->key() == Qt::Key_Space;
  // Without a current tile or a handler the key goes on to QListView, as do all other keys, so the
  // arrow keys keep moving the current index.
  if (activate && currentIndex().isValid() && onActivate) {
    onActivate(currentIndex());
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

// The base class is not called, so a press does not change the current index. The pressed tile is
// held as a persistent index, which follows its row when rows move and turns invalid when the row
// is removed.
void TileListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = indexAt(event->position().toPoint());
    pressAt_ = event->position().toPoint();
  }
  // A pointer tap leaves the keyboard focus where it was.
  event->accept();
}

void TileListView::mouseMoveEvent(QMouseEvent* event) {
  // The distance is horizontal plus vertical: 6 pixels right and 5 down count as 11. Once the slop
  // is reached the tap is lost for good, even if the pointer comes back to its tile.
  if (pressed_.isValid() &&
      (event->position().toPoint() - pressAt_).manhattanLength() >= PullToRefresh::kDragSlop)
    pressed_ = QPersistentModelIndex();  // a drag scrolls; it is no tap
  event->accept();
}

void TileListView::mouseReleaseEvent(QMouseEvent* event) {
  // The press is cleared before the handler runs, because the handler may change the rows or
  // replace this view. A release of another button also ends the press.
  const QPersistentModelIndex pressed = std::exchange(pressed_, QPersistentModelIndex());
  event->accept();
  if (event->button() != Qt::LeftButton || !pressed.isValid()) return;
  // Press and release must meet on the same tile; letting go over a neighbour or a gap does
  // nothing.
  if (indexAt(event->position().toPoint()) != pressed || !onActivate) return;
  onActivate(pressed);
}

// Moves the selected menu to the front and keeps the order of the rest: A, B, C with B selected
// gives B, A, C. A selected menu that is not in the list is not added, and the order stays.
std::vector<HomeMenu> sortMenus(const std::vector<HomeMenu>& menus,
                                const std::optional<HomeMenu>& selected) {
  if (!selected) return menus;
  std::vector<HomeMenu> out;
  out.reserve(menus.size());
  for (const HomeMenu& m : menus)
    if (m.id == selected->id) out.push_back(m);
  for (const HomeMenu& m : menus)
    if (m.id != selected->id) out.push_back(m);
  return out;
}

// Works like sortMenus(). Only ids are compared, so the copy from the list is used, with its
// current name and visibility, and not the one held as selected.
std::vector<Category> sortCategories(const std::vector<Category>& categories,
                                     const std::optional<Category>& selected) {
  if (!selected) return categories;
  std::vector<Category> out;
  out.reserve(categories.size());
  for (const Category& c : categories)
    if (c.id == selected->id) out.push_back(c);
  for (const Category& c : categories)
    if (c.id != selected->id) out.push_back(c);
  return out;
}

// --- the menu grid ---

int MainMenuListVerticalWidget::columns() {
  return AppHandler::instance().isSmallDevice() ? kPhoneColumns : kColumns;
}

MainMenuListVerticalWidget::MainMenuListVerticalWidget(CatalogueViewDeps deps,
                                                       SharedList<HomeMenu> menus, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      clock_(
          [this] {
            if (grid_) grid_->viewport()->update();
          },
          deps_.timers) {
  setObjectName(u"mainMenuList"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // A missing list and an empty one are treated alike: no grid or model is made, and the clock
  // never starts.
  if (!menus || menus->empty()) {
    empty_ = newEmptyProductPicture();
    column->addWidget(empty_, 1);
    return;
  }
  model_ = new MenuTileModel(menuData, menuId, this);
  delegate_ = new MenuTileDelegate(this);
  delegate_->setRows(model_);
  grid_ = addTileGrid(this, column, deps_, u"menuGrid"_s, model_, delegate_, &clock_,
                      [this](const QModelIndex& index) {
                        const HomeMenu* menu = delegate_->menuAt(index);
                        // Inert menus are stopped here, so the event is added only for one that
                        // can be opened.
                        if (!menu || isInert(*menu)) return;
                        deps_.products->add(SetMenuEvent{*menu});
                      });
  model_->setRows(menus);
  // Nine menus take their turns up to 400 ms, and with the default span of 400 ms the clock stops
  // at 800.
  clock_.start(static_cast<int>(menus->size()));
}

// Cells depend on the width, which is known only once the viewport is laid out, so they are set on
// its Resize and not in the constructor. The aspect of 1.0 makes them square.
bool MainMenuListVerticalWidget::eventFilter(QObject* watched, QEvent* event) {
  if (grid_ && watched == grid_->viewport() && event->type() == QEvent::Resize)
    setGridCell(grid_, delegate_, columns(), 1.0);
  return QWidget::eventFilter(watched, event);
}

// --- the menu strip ---

MainMenuListHorizontalWidget::MainMenuListHorizontalWidget(CatalogueViewDeps deps,
                                                           SharedList<HomeMenu> menus,
                                                           std::optional<HomeMenu> selected,
                                                           QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      selected_(std::move(selected)),
      clock_(
          [this] {
            if (strip_) strip_->viewport()->update();
          },
          deps_.timers) {
  setObjectName(u"mainMenuStrip"_s);
  // clock_ replaces a missing scheduler for itself; this one is for the scroll that onTap()
  // starts.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (!menus || menus->empty()) {
    // Without menus the strip takes no height in its parent's column.
    setFixedHeight(0);
    return;
  }
  model_ = new MenuTileModel(menuData, menuId, this);
  delegate_ = new MenuChipDelegate(this);
  delegate_->setRows(model_);
  delegate_->setClock(&clock_);
  delegate_->setSelectedId(selected_ ? selected_->id : std::nullopt);
  strip_ = new TileListView(TileListView::Shape::strip);
  strip_->setObjectName(u"menuStrip"_s);
  strip_->setModel(model_);
  strip_->setItemDelegate(delegate_);
  strip_->setFixedHeight(designPx(MenuChipDelegate::kHeight) + 2);
  strip_->onActivate = [this](const QModelIndex& index) {
    if (const HomeMenu* menu = delegate_->menuAt(index)) onTap(*menu);
  };
  column->addWidget(strip_);
  // The selected menu leads, so it is in view at offset 0 without a scroll.
  model_->setRows(makeSharedList(sortMenus(*menus, selected_)));
  clock_.start(model_->rowCount(), MenuChipDelegate::kShimmer);
}

MainMenuListHorizontalWidget::~MainMenuListHorizontalWidget() = default;

// The sum of the chip widths, from which MainProductListByCategoryWidget sizes its back chip. A
// strip without menus has no model and gives 0.
int MainMenuListHorizontalWidget::chipsWidth() const {
  if (!model_) return 0;
  int width = 0;
  for (const HomeMenu& m : *model_->rows()) width += delegate_->chipSize(m).width();
  return width;
}

// A tap on the selected chip leaves the menu. Any other tap scrolls the strip to its start first
// and adds the event only when it has arrived.
void MainMenuListHorizontalWidget::onTap(const HomeMenu& menu) {
  if (isInert(menu)) return;
  if (delegate_->isSelected(menu)) {
    deps_.products->add(SetMenuEvent{std::nullopt});
    return;
  }
  if (scroll_) return;  // one switch at a time
  // The callback gets its own copies of the bloc and the menu, so it does not read this widget.
  // The event waits for the scroll because the new menu makes HomeMenuWidget replace this strip,
  // which would cut the movement short.
  auto products = deps_.products;
  scroll_ = scrollToStart(strip_, kScrollTime, deps_.timers,
                          [products, menu] { products->add(SetMenuEvent{menu}); });
}

// --- the category grid ---

int MainCategoryListVerticalWidget::columns() {
  return AppHandler::instance().isSmallDevice() ? kPhoneColumns : kColumns;
}

MainCategoryListVerticalWidget::MainCategoryListVerticalWidget(CatalogueViewDeps deps,
                                                               SharedList<Category> categories,
                                                               std::optional<HomeMenu> selectedMenu,
                                                               SharedList<HomeMenu> menus,
                                                               QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      clock_(
          [this] {
            if (grid_) grid_->viewport()->update();
          },
          deps_.timers) {
  setObjectName(u"mainCategoryList"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(designPx(24));
  // The strip is added before the check for categories, so a menu without any still offers the way
  // to other menus above the empty picture.
  if (menus && !menus->empty()) {
    menus_ = new MainMenuListHorizontalWidget(deps_, menus, selectedMenu);
    column->addWidget(menus_);
  }
  if (!categories || categories->empty()) {
    empty_ = newEmptyProductPicture();
    column->addWidget(empty_, 1);
    return;
  }
  model_ = new CategoryTileModel(categoryData, categoryId, this);
  delegate_ = new CategoryTileDelegate(this);
  delegate_->setRows(model_);
  grid_ = addTileGrid(this, column, deps_, u"categoryGrid"_s, model_, delegate_, &clock_,
                      [this](const QModelIndex& index) {
                        const Category* category = delegate_->categoryAt(index);
                        if (!category || isInert(*category)) return;
                        deps_.products->add(SetProductCategoryEvent{*category});
                      });
  // The grid is fully wired by now, so the first rows meet a ready delegate and handler.
  model_->setRows(categories);
  // The grown tile stays grown: the clock runs until the last one has grown.
  clock_.start(model_->rowCount(), EntranceClock::kSlide + std::chrono::milliseconds(200));
}

bool MainCategoryListVerticalWidget::eventFilter(QObject* watched, QEvent* event) {
  if (grid_ && watched == grid_->viewport() && event->type() == QEvent::Resize)
    setGridCell(grid_, delegate_, columns(), 1.0);
  return QWidget::eventFilter(watched, event);
}

// --- the category strip ---

MainCategoryListHorizontalWidget::MainCategoryListHorizontalWidget(CatalogueViewDeps deps,
                                                                   QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      clock_(
          [this] {
            if (strip_) strip_->viewport()->update();
          },
          deps_.timers) {
  setObjectName(u"mainCategoryStrip"_s);
  // Needed by scrollToStart() in onTap(); clock_ was built earlier and has its own fallback.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  model_ = new CategoryTileModel(categoryData, categoryId, this);
  delegate_ = new CategoryChipDelegate(this);
  delegate_->setRows(model_);
  delegate_->setClock(&clock_);
  const int height = CategoryChipDelegate::height();
  // The cell is two heights wide plus the gap: a height of 60 and a gap of 8 give 128 by 60.
  delegate_->setCellSize(QSize(2 * height + int(std::lround(delegate_->gap())), height));
  delegate_->images().onLoaded = [this](const QSet<QString>&) { strip_->viewport()->update(); };
  strip_ = new TileListView(TileListView::Shape::strip);
  strip_->setObjectName(u"categoryStrip"_s);
  strip_->setModel(model_);
  strip_->setItemDelegate(delegate_);
  strip_->setFixedHeight(height + 2);
  strip_->onActivate = [this](const QModelIndex& index) {
    if (const Category* category = delegate_->categoryAt(index)) onTap(*category);
  };
  column->addWidget(strip_);
  followImageMode(this, deps_, [this](bool show) {
    delegate_->setShowImage(show);
    strip_->viewport()->update();
  });
  // Comes last because render() uses the model, the delegate and the strip.
  bindState(this, *deps_.products, [this](const ProductState& s) { render(s); });
}

MainCategoryListHorizontalWidget::~MainCategoryListHorizontalWidget() = default;

void MainCategoryListHorizontalWidget::render(const ProductState& state) {
  // The list is narrowed to the state's menu, so the strip changes with the menu as well as with
  // the categories themselves.
  SharedList<Category> categories =
      ProductStateExt::categoriesByMenu(state, deps_.products->priceSession());
  Shown next{categories, state.category ? state.category->id : std::nullopt,
             state.menu ? state.menu->id : std::nullopt};
  if (shown_ && sameItems(shown_->categories, next.categories) &&
      shown_->category == next.category && shown_->menu == next.menu)
    return;
  // Remembered before the views are touched, so that the next state is compared with what is
  // really shown. The selected id is part of it, since another selection changes the order as well
  // as the colours.
  shown_ = std::move(next);
  setVisible(categories && !categories->empty());
  delegate_->setSelectedId(shown_->category);
  // The model gets a sorted copy and the state's list stays as it is; a missing list becomes an
  // empty one.
  model_->setRows(makeSharedList(
      sortCategories(categories ? *categories : std::vector<Category>{}, state.category)));
  clock_.start(model_->rowCount());
  strip_->viewport()->update();
}

// Unlike a menu tap, this one adds its event at once and scrolls alongside, because the strip
// stays in place when the category changes. Once render() has moved the new category to the front,
// it is found at the start. A tap on the selected chip adds its event too, but does not scroll.
void MainCategoryListHorizontalWidget::onTap(const Category& category) {
  if (isInert(category)) return;
  if (!delegate_->isSelected(category)) {
    // A scroll from an earlier tap is given up, so that the new one starts from the current
    // offset.
    if (scroll_) scroll_->deleteLater();
    scroll_ = scrollToStart(strip_, kScrollTime, deps_.timers, {});
  }
  deps_.products->add(SetProductCategoryEvent{category});
}

// --- the product grid ---

MainProductListWidgetV2::MainProductListWidgetV2(CatalogueViewDeps deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      clock_([this] { grid_->viewport()->update(); }, deps_.timers) {
  // The clock's callback uses grid_ without a test. That holds because only render() starts the
  // clock, and build() binds it after the grid is made.
  build(false);
}

MainProductListWidgetV2::MainProductListWidgetV2(CatalogueViewDeps deps, PhoneGrid, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      clock_([this] { grid_->viewport()->update(); }, deps_.timers) {
  build(true);
}

// Both constructors end here. The order matters: model and delegate first, then the grid, then the
// tracker, empty picture and refresher that sit on it, and the state bindings last, because their
// callbacks use all of these.
void MainProductListWidgetV2::build(bool phone) {
  phone_ = phone;
  setObjectName(u"productListV2"_s);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  auto* column = new QVBoxLayout(this);
  const int pad = phone_ ? 0 : designPx(12);
  column->setContentsMargins(pad, pad, pad, pad);

  model_ = new ProductTileModel(
      [](const ProductTileRow& row, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return row.product->name.value_or(QString());
        return {};
      },
      [](const ProductTileRow& row) { return row.product->id.value_or(QString()); }, this);
  delegate_ = new ProductTileDelegateV2(this);
  delegate_->setPhone(phone_);
  delegate_->setRows(model_);
  delegate_->setClock(&clock_);
  delegate_->images().onLoaded = [this](const QSet<QString>& ids) {
    // Repaints just the tiles whose pictures arrived; ids no longer among the rows are passed
    // over.
    for (const QString& id : ids)
      if (auto row = rowOf(id)) grid_->update(model_->index(*row));
  };

  grid_ = new ProductGridView;
  grid_->setObjectName(u"productGridV2"_s);
  grid_->setModel(model_);
  grid_->setItemDelegate(delegate_);
  setUpCardGrid(grid_);
  // Keyboard gestures and the tracker's pointer gestures both end in gesture(), so one rule
  // decides for both.
  grid_->onKeyGesture = [this](const QModelIndex& index, TileGesture g) {
    gesture(index.row(), g);
  };
  // The badge area is asked from the delegate for each cell, so what can be hit stays the same as
  // what the delegate lays out.
  taps_ = std::make_unique<TileTapTracker>(
      grid_, deps_.timers, kLongPress, [this](int row, TileGesture g) { gesture(row, g); },
      [this](const QRectF& cell) { return delegate_->badgeRect(cell); });
  grid_->viewport()->installEventFilter(this);
  // The empty picture lies on the grid's viewport, so that a pull over it still retries.
  empty_ = newEmptyProductPicture(grid_->viewport());
  // Mouse events pass through to the viewport below, where the pull is recognised.
  empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
  empty_->hide();
  refresher_ = new PullToRefresh(
      grid_, [this] { onRefresh(); }, deps_.timers);
  column->addWidget(refresher_, 1);

  // The phone grid has a fixed number of columns and does not follow the home configuration.
  if (phone_) columns_ = kPhoneColumns;
  if (deps_.homeConfig && !phone_)
    bindSlice(
        this, *deps_.homeConfig, [](const HomeConfigState& s) { return s.gridCount; },
        [this](HomeGridCount density) {
          // One column more than columnCount() gives: 3 there makes 4 here. The tile shape depends
          // on the density too, so both are set before relayout() computes the cell.
          columns_ = columnCount(density) + 1;
          delegate_->setLarge(density != HomeGridCount::small);
          relayout();
          grid_->viewport()->update();
        });
  if (deps_.user)
    bindState(this, *deps_.user, [this](const UserState& s) {
      delegate_->setManager(s.user && s.user->isKioskManager());
      delegate_->setShowImage(!s.isProductColorEnabled());
      grid_->viewport()->update();
    });
  if (deps_.products)
    bindState(this, *deps_.products, [this](const ProductState& s) { render(s); });
}

MainProductListWidgetV2::~MainProductListWidgetV2() {
  // Runs while the grid still exists: child widgets go only later, in the QWidget destructor. The
  // delegate is such a child and outlives this body, so its picture callback, which captures
  // `this`, is cleared as well.
  taps_.reset();
  delegate_->images().onLoaded = nullptr;
}

void MainProductListWidgetV2::paintEvent(QPaintEvent*) {
  // The rounded panel belongs to the wide layout; on the phone the background of the parent shows.
  if (phone_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color(kMenuPanel));
  p.drawRoundedRect(QRectF(rect()), Scale::r(16), Scale::r(16));
}

bool MainProductListWidgetV2::showsEmpty() const {
  // isHidden() tells whether the picture itself was hidden. isVisible() would also be false while
  // a parent is not shown, and setEmpty() would then take a shown picture for a hidden one.
  return !empty_->isHidden();
}

void MainProductListWidgetV2::setEmpty(bool empty) {
  // Repeated states with the same result stop here, so the fade does not start again.
  if (empty == showsEmpty()) return;
  if (!empty) {
    empty_->hide();
    return;
  }
  // No layout manages the picture on the viewport, so its place is set here and kept up by
  // relayout().
  empty_->setGeometry(grid_->viewport()->rect());
  empty_->show();
  empty_->raise();
  fadeSlideIn(empty_, kEmptyFade, 0, deps_.timers);
}

// Turns a state into rows in three grades: nothing for the same products and status, no model
// change when the very same items stand in the same order, and new rows otherwise. The entrance
// runs only in the last case, and only when the ids differ.
void MainProductListWidgetV2::render(const ProductState& state) {
  const PriceSession session = deps_.products->priceSession();
  FilteredProducts products = ProductStateExt::filterProducts(state, session);
  if (products == shown_ && status_ == state.status) return;
  status_ = state.status;
  const bool failed = state.status == ProductStatus::failure;
  // While a load is under way neither test holds, so the picture is hidden and an empty grid does
  // not pass for a result.
  const bool empty =
      failed || (state.status == ProductStatus::success && (!products || products->empty()));
  setEmpty(empty);
  // The same items in the same order: nothing for the model to compare.
  if (!failed && products && model_->rows() && model_->rows()->size() == products->size() &&
      std::equal(products->begin(), products->end(), model_->rows()->begin(),
                 [](const Product& p, const ProductTileRow& row) { return &p == row.product; })) {
    // The new list is kept even so, for the comparison at the top of the next call.
    shown_ = std::move(products);
    return;
  }
  // The rows hold pointers into `products` and no copies. After a failure they stay empty, which
  // clears the old tiles from under the empty picture.
  auto rows = std::make_shared<std::vector<ProductTileRow>>();
  if (!failed && products) {
    rows->reserve(products->size());
    for (const Product& product : *products) rows->push_back(ProductTileRow{&product});
  }
  // Must be worked out before setRows() replaces the old rows, whose products shown_ still keeps
  // alive. A changed price with the same ids counts as the same grid, so the tiles do not enter
  // again.
  const bool sameIds = model_->rows() && model_->rows()->size() == rows->size() &&
                       std::equal(rows->begin(), rows->end(), model_->rows()->begin(),
                                  [](const ProductTileRow& a, const ProductTileRow& b) {
                                    return a.product->id == b.product->id;
                                  });
  // The rows point into `products`: the old list stays until the model let go of it.
  FilteredProducts previous = std::move(shown_);
  model_->setRows(std::move(rows));
  shown_ = std::move(products);
  previous.reset();
  // Other items make a new grid, which enters again; the same ones stay put.
  if (!sameIds) clock_.start(model_->rowCount());
  // Also needed when the ids are the same, since names, prices or pictures may have changed.
  grid_->viewport()->update();
}

void MainProductListWidgetV2::relayout() {
  // The phone's aspect comes first, then the one for large tiles; the small density has square
  // cells.
  const double aspect = phone_ ? kPhoneAspect : delegate_->isLarge() ? kLargeAspect : 1.0;
  const QSize cell = cardGridCell(layoutWidth(grid_), columns_, delegate_->gap(), aspect);
  // Done before the early return: a change in height alone leaves the cell as it is, but the
  // picture must still cover the viewport.
  if (!empty_->isHidden()) empty_->setGeometry(grid_->viewport()->rect());
  if (delegate_->cellSize() == cell && grid_->gridSize() == cell) return;
  delegate_->setCellSize(cell);
  grid_->setGridSize(cell);
}

// A linear search that gives the first match, or none for an id that has left the rows since its
// picture was requested.
std::optional<int> MainProductListWidgetV2::rowOf(const QString& productId) const {
  const auto& rows = model_->rows();
  if (!rows) return std::nullopt;
  for (std::size_t i = 0; i < rows->size(); ++i)
    if ((*rows)[i].product->id == productId) return static_cast<int>(i);
  return std::nullopt;
}

void MainProductListWidgetV2::onRefresh() {
  // The answer may come after this view was replaced, so the callback holds a guarded pointer,
  // which turns null with the refresher.
  QPointer<PullToRefresh> refresher = refresher_;
  GetProductsEvent event;
  event.isRefresh = true;
  event.callback = [refresher](std::optional<QString> error) {
    if (!refresher) return;
    // Both outcomes report to the controller, so the refresher hears of the end of the load
    // whether it worked or not.
    if (error)
      refresher->controller()->refreshFailed();
    else
      refresher->controller()->refreshCompleted();
  };
  deps_.products->add(std::move(event));
}

// The row is looked up when the gesture arrives, and one without a product is dropped.
// tileAction() then weighs the gesture against the product's availability and the manager flag.
void MainProductListWidgetV2::gesture(int row, TileGesture gesture) {
  const Product* product = delegate_->productAt(model_->index(row));
  if (!product || !deps_.actions) return;
  const bool unavailable = product->visibility == ItemVisibilityEnum::unavailable;
  switch (tileAction(gesture, unavailable, delegate_->manager())) {
    case TileAction::none:
      return;
    case TileAction::addProduct:
      deps_.actions->addProduct(this, *product);
      return;
    case TileAction::showInfo:
      // The result of the info dialog is not needed, so nothing waits for it.
      unawaited(deps_.actions->showProductInfo(this, *product));
      return;
  }
}

bool MainProductListWidgetV2::eventFilter(QObject* watched, QEvent* event) {
  if (watched != grid_->viewport()) return QWidget::eventFilter(watched, event);
  // The cells are brought up to date before the tracker sees the event.
  if (event->type() == QEvent::Resize) relayout();
  taps_->viewportEvent(event);
  // False lets the grid handle the same event as well; the tracker only listens in.
  return false;
}

// --- a category's items ---

MainProductListByCategoryWidget::MainProductListByCategoryWidget(CatalogueViewDeps deps,
                                                                 QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"productListByCategory"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(designPx(24));
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(designPx(32));
  // Holds the place in front of the category strip. The back chip inside it is replaced with the
  // menu, while the slot stays in the layout and is hidden when there is no menu.
  backSlot_ = new QWidget;
  backSlot_->setObjectName(u"backMenuSlot"_s);
  auto* slot = new QHBoxLayout(backSlot_);
  slot->setContentsMargins(0, 0, 0, 0);
  row->addWidget(backSlot_, 0, Qt::AlignVCenter);
  categories_ = new MainCategoryListHorizontalWidget(deps_);
  row->addWidget(categories_, 1);
  column->addLayout(row);
  products_ = new MainProductListWidgetV2(deps_);
  column->addWidget(products_, 1);
  bindState(this, *deps_.products, [this](const ProductState& s) { render(s); });
}

void MainProductListByCategoryWidget::render(const ProductState& state) {
  // Most states leave the menu alone; the chip is rebuilt only when the menu differs from the one
  // it was made for.
  if (back_ && backMenu_ == state.menu) return;
  if (!back_ && !state.menu) {
    backSlot_->hide();
    return;
  }
  if (back_) {
    // Hidden at once but deleted later, since the state may come from a tap that this chip is
    // still handling.
    back_->hide();
    back_->deleteLater();
    back_ = nullptr;
  }
  backMenu_ = state.menu;
  if (!state.menu) {
    backSlot_->hide();
    return;
  }
  // The single selected chip: its tap leaves the menu, and with it the category.
  back_ = new MainMenuListHorizontalWidget(
      deps_, makeSharedList(std::vector<HomeMenu>{*state.menu}), state.menu);
  back_->setObjectName(u"backMenu"_s);
  // The strip is held to the width of its one chip, and the categories beside it take the rest of
  // the row.
  back_->setFixedWidth(back_->chipsWidth() + 2);
  backSlot_->layout()->addWidget(back_);
  backSlot_->show();
  // Before the widget is shown this is left to showEvent(); a chip replaced while it is visible
  // gets no such event.
  if (isVisible()) fixTabOrder();
}

void MainProductListByCategoryWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  fixTabOrder();
}

void MainProductListByCategoryWidget::fixTabOrder() {
  // Tab goes from the back chip to the strip and the grid, as they are laid out; the chip is
  // made after them.
  if (!back_ || !back_->strip()) return;
  // Two links make the chain back chip, category strip, product grid. Each call places its second
  // widget after its first, so they are made from front to back.
  QWidget::setTabOrder(back_->strip(), categories_->strip());
  QWidget::setTabOrder(categories_->strip(), products_->grid());
}

// --- the level choice ---

HomeMenuLevel HomeMenuWidget::levelOf(const ProductState& state,
                                      const SharedList<Category>& categories) {
  const bool noMenus = !state.menus || state.menus->empty();
  const bool hasCategories = categories && !categories->empty();
  // The order of the tests decides. A search wins over any selection, but a filter of blanks alone
  // is no search. With menus, a selected menu without a category gives menuCategories, and adding
  // a category gives items.
  if (!state.filter.trimmed().isEmpty()) return HomeMenuLevel::searchResults;
  if (noMenus && hasCategories && !state.category) return HomeMenuLevel::categories;
  if (!noMenus && !state.menu) return HomeMenuLevel::menus;
  if (!noMenus && state.menu && !state.category) return HomeMenuLevel::menuCategories;
  if (state.category) return HomeMenuLevel::items;
  // Reached only when there are no menus, no categories and no selected category.
  return HomeMenuLevel::none;
}

HomeMenuWidget::HomeMenuWidget(CatalogueViewDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"homeMenu"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  bindState(this, *deps_.products, [this](const ProductState& s) { render(s); });
}

// Works out the level and rebuilds only when the level, or a list its grid was built from, has
// changed. Search results and items follow the state by their own bindings, so another category on
// the items level keeps the view and its scroll offset widgets.
void HomeMenuWidget::render(const ProductState& state) {
  SharedList<Category> categories =
      ProductStateExt::categoriesByMenu(state, deps_.products->priceSession());
  const HomeMenuLevel level = levelOf(state, categories);
  // The grids are built from these lists; the lists of the other levels follow the state.
  const bool listsMatter = level == HomeMenuLevel::categories || level == HomeMenuLevel::menus ||
                           level == HomeMenuLevel::menuCategories;
  const bool same = built_ && level == level_ &&
                    (!listsMatter || (sameItems(menus_, state.menus) &&
                                      sameItems(categories_, categories) && menu_ == state.menu));
  if (same) return;
  // Tells the first run from later ones, when level_ could match by chance although nothing has
  // been built.
  built_ = true;
  level_ = level;
  menus_ = state.menus;
  categories_ = categories;
  menu_ = state.menu;
  if (current_) {
    // The old view leaves the screen now and is deleted later, because one of its tiles may still
    // be in the handler that led here.
    current_->hide();
    current_->deleteLater();
    current_ = nullptr;
  }
  switch (level) {
    case HomeMenuLevel::searchResults:
      current_ = new MainProductListWidgetV2(deps_);
      break;
    case HomeMenuLevel::categories:
      // The empty menu list keeps the menu strip out of this view: this level is chosen only for a
      // shop without menus.
      current_ = new MainCategoryListVerticalWidget(deps_, categories, std::nullopt,
                                                    makeSharedList<HomeMenu>());
      break;
    case HomeMenuLevel::menus:
      current_ = new MainMenuListVerticalWidget(deps_, state.menus);
      break;
    case HomeMenuLevel::menuCategories:
      current_ = new MainCategoryListVerticalWidget(deps_, categories, state.menu, state.menus);
      break;
    case HomeMenuLevel::items:
      current_ = new MainProductListByCategoryWidget(deps_);
      break;
    case HomeMenuLevel::none:
      // Nothing is added to the column, and current_ stays null until a later state gives another
      // level.
      return;
  }
  column_->addWidget(current_, 1);
}

}  // namespace zelmora
