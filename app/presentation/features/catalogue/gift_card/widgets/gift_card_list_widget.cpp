/*
 * Shows the gift-card list as a grid that can be refreshed and paged, and turns taps and keys into
 * opening a card or adding it to the cart. States of the gift-card bloc go through render into the
 * model's rows, which the delegate paints. Input takes two ways, the viewport's event filter for
 * the mouse and the grid's callbacks for keys, and both end in openCard and addCard. Refreshing
 * and paging send events to the bloc with a callback that settles the refresher's controller,
 * while the cards themselves arrive through render.
 */
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_list_widget.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QHash>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/bloc/home_config_cubit.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"
#include "app/presentation/features/catalogue/widgets/catalogue_grid.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

using namespace Qt::StringLiterals;

// Handles its keys when a card is current, and accepts them even if no callback is set, so the
// base view doesn't act on them too. Other keys, and all keys without a current card, go to the
// base view for moving around.
void GiftCardGridView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (current.isValid()) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
        if (onOpen) onOpen(current);
        event->accept();
        return;
      case Qt::Key_Plus:
      case Qt::Key_Insert:
        if (onAdd) onAdd(current);
        event->accept();
        return;
      default:
        break;
    }
  }
  QListView::keyPressEvent(event);
}

// The order matters: the bindings come last because their handlers use the grid, the delegate, the
// refresher and the stack built above them. The phone form is chosen once here and is not looked
// at again when the window's size changes.
GiftCardListWidget::GiftCardListWidget(CatalogueViewDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"giftCardList"_s);
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  phone_ = kitIsSmallDevice();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, Scale::px(Scale::w(phone_ ? 12 : 16)), 0, 0);
  stack_ = new QStackedWidget;
  column->addWidget(stack_);

  // A card listed twice (pages are not de-duplicated) keeps a row id of its own.
  model_ = new GiftCardListModel(
      [](const GiftCardRow& row, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return row.card.name.value_or(QString());
        return {};
      },
      [](const GiftCardRow& row) {
        // Two rows of a card with the id A7 become "A7#0" and "A7#1"; with the bare id the model
        // could not tell them apart.
        return row.card.id.value_or(QString()) + u'#' + QString::number(row.occurrence);
      },
      this);
  delegate_ = new GiftCardItemDelegate(model_, this);
  delegate_->setPhoneCards(phone_);
  // Repaints once pictures have arrived. The grid is created just below, so nothing may start a
  // picture load before that.
  delegate_->images().onLoaded = [this](const QSet<QString>&) { grid_->viewport()->update(); };

  grid_ = new GiftCardGridView;
  grid_->setObjectName(u"giftCardGrid"_s);
  grid_->setModel(model_);
  grid_->setItemDelegate(delegate_);
  setUpCardGrid(grid_);
  grid_->onOpen = [this](const QModelIndex& index) { openCard(index.row()); };
  grid_->onAdd = [this](const QModelIndex& index) { addCard(index.row()); };
  // A scroll area's mouse and size events go to its viewport, so a filter on the grid itself would
  // miss the taps.
  grid_->viewport()->installEventFilter(this);
  page_ = new QWidget;
  auto* pageColumn = new QVBoxLayout(page_);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  pageColumn->setSpacing(0);
  refresher_ = new PullToRefresh(
      grid_, [this] { onRefresh(); }, deps_.timers);
  // Reaching the end asks for the next page; the way back to the top after a first page asks
  // nothing, or it would replace a sort or search the user just asked for.
  refresher_->setOnLoad([this] { loadNextPage(); });
  footer_ = refresher_->loadFooter();
  footer_->setObjectName(u"giftCardFooter"_s);
  pageColumn->addWidget(refresher_, 1);
  stack_->addWidget(page_);

  empty_ = newEmptyProductPicture(nullptr, u"emptyGiftCard"_s);
  stack_->addWidget(empty_);

  if (deps_.homeConfig)
    bindSlice(
        this, *deps_.homeConfig, [](const HomeConfigState& s) { return s.gridCount; },
        [this](HomeGridCount density) {
          // On phones the column count is stored but relayout doesn't use it: the cards stay one a
          // row.
          columns_ = columnCount(density);
          relayout();
        });
  if (deps_.user)
    bindState(this, *deps_.user, [this](const UserState& s) {
      // Nobody signed in counts as not allowed to add. The repaint is needed because the setter
      // changes a flag and nothing else.
      delegate_->setCanAdd(s.user && s.user->canCreateOrder());
      grid_->viewport()->update();
    });
  else
    delegate_->setCanAdd(false);
  if (deps_.giftCards)
    bindState(this, *deps_.giftCards, [this](const GiftCardState& s) { render(s); });
}

GiftCardListWidget::~GiftCardListWidget() {
  // The delegate is a child object and is deleted after this body has run; without the reset, a
  // picture arriving in between would call into a widget that is being destroyed.
  delegate_->images().onLoaded = nullptr;
}

QWidget* GiftCardListWidget::currentPage() const {
  return stack_->currentWidget();
}

// Runs for each state and rebuilds all rows from it. The empty picture needs a success without
// cards, so an empty list that is still loading or has failed keeps the grid and its pull to
// refresh.
void GiftCardListWidget::render(const GiftCardState& state) {
  // A loading state and a first page open the list again; a first page also brings the top.
  RefreshController* paging = refresher_->controller();
  if (state.status == GiftCardStatus::loading) paging->clearAllLoaded();
  if (shownPage_ != state.page) {
    // Going from page 3 back to page 1 scrolls up; the very first state doesn't, since no page was
    // shown before it.
    const bool restart = state.page == 1 && shownPage_.has_value();
    shownPage_ = state.page;
    if (state.page == 1) paging->clearAllLoaded();
    if (restart) scrollToTop();
  }
  // Phones show no picture for an empty list: the search above it stays alone.
  stack_->setCurrentWidget(
      !phone_ && state.status == GiftCardStatus::success && state.giftCards.empty() ? empty_
                                                                                    : page_);
  auto rows = std::make_shared<std::vector<GiftCardRow>>();
  rows->reserve(state.giftCards.size());
  QHash<QString, int> seen;
  // Counts equal ids in list order: A, B, A get the occurrences 0, 0 and 1. Cards appended at the
  // end don't renumber the earlier ones, whose row ids therefore stay the same.
  for (const GiftCard& card : state.giftCards)
    rows->push_back(GiftCardRow{card, seen[card.id.value_or(QString())]++});
  model_->setRows(std::move(rows));
  grid_->viewport()->update();
}

// On a phone at a scale of 1, a viewport 360 wide gives cells of 359 x 198, which is the card's
// 190 and the gap of 8.
void GiftCardListWidget::relayout() {
  const QSize cell =
      // One a row: a cell as wide as the viewport would not wrap.
      phone_ ? QSize(std::max(1, grid_->viewport()->width() - 1),
                     Scale::px(Scale::w(GiftCardItemDelegate::kPhoneCardHeight +
                                        GiftCardItemDelegate::kPhoneGap)))
             : cardGridCell(grid_->viewport()->width(), columns_, delegate_->gap(), kCellAspect);
  // Both sizes have to match the new cell, because the delegate's and the grid's must stay equal.
  // Leaving early spares a new layout on resizes that don't change the cell.
  if (delegate_->sizeHint({}, {}) == cell && grid_->gridSize() == cell) return;
  delegate_->setCellSize(cell);
  grid_->setGridSize(cell);
}

// The result is in the viewport's coordinates and rounded outwards to whole pixels, so it covers
// the painted control in full.
QRect GiftCardListWidget::controlRect(int row, const QString& name) const {
  const QRect cell = grid_->visualRect(model_->index(row));
  return delegate_->controlRect(QRectF(cell), name).toAlignedRect();
}

// The right to add is checked here as well, because a greyed "+" is still hit by taps and the
// keyboard comes this way too.
void GiftCardListWidget::addCard(int row) {
  const GiftCard* card = delegate_->cardAt(model_->index(row));
  if (!card || !delegate_->canAdd() || !deps_.gcCart) return;
  deps_.gcCart->add(AddItemGCEvent{*card, false});
}

void GiftCardListWidget::openCard(int row) {
  const GiftCard* card = delegate_->cardAt(model_->index(row));
  if (card && deps_.openGiftCard) deps_.openGiftCard(this, *card);
}

void GiftCardListWidget::onRefresh() {
  if (!deps_.giftCards) return;
  // The load may finish after the refresher is gone, so the callback holds a guarded pointer and
  // then does nothing.
  QPointer<PullToRefresh> refresher = refresher_;
  deps_.giftCards->add(GetGiftCardsEvent{1, std::nullopt, [refresher](std::optional<QString> e) {
                                           if (!refresher) return;
                                           // A superseded refresh ends quietly: the newer load
                                           // brings the list.
                                           if (e &&
                                               *e != QString::fromUtf16(kGiftCardLoadSuperseded))
                                             refresher->controller()->refreshFailed();
                                           else
                                             refresher->controller()->refreshCompleted();
                                         }});
}

bool GiftCardListWidget::noMoreData() const {
  return refresher_->controller()->load() == RefreshController::Load::allLoaded;
}

// Goes through the refresher instead of calling loadNextPage, which settles a load on the
// refresher's controller.
void GiftCardListWidget::loadMore() {
  refresher_->loadMore();
}

// Each way out settles the load on the controller, or the footer would be left waiting. Without a
// successful, non-empty list there is nothing to continue, so the load is given up rather than
// marked as failed.
void GiftCardListWidget::loadNextPage() {
  RefreshController* paging = refresher_->controller();
  const GiftCardState* state = deps_.giftCards ? &deps_.giftCards->state() : nullptr;
  if (!state || state->status != GiftCardStatus::success || state->giftCards.empty())
    return paging->loadAbandoned();
  QPointer<GiftCardListWidget> self = this;
  deps_.giftCards->add(
      GetGiftCardsEvent{std::nullopt, std::nullopt, [self](std::optional<QString> e) {
                          if (!self) return;
                          RefreshController* paging = self->refresher_->controller();
                          // Tested before the general error: a newer load taking over is no
                          // failure to show. The end of the list is read from the bloc's state at
                          // this moment, not from the one seen when the load began.
                          if (e && *e == QString::fromUtf16(kGiftCardLoadSuperseded))
                            paging->loadAbandoned();
                          else if (e)
                            paging->loadFailed();
                          else if (self->deps_.giftCards->state().hasReachMax)
                            paging->setAllLoaded();
                          else
                            paging->loadCompleted();
                        }});
}

void GiftCardListWidget::scrollToTop() {
  QScrollBar* bar = grid_->verticalScrollBar();
  // Stops a scroll still running, so that two animations don't pull the bar to different values.
  if (scroll_) scroll_->stop();
  if (bar->value() == 0) return;
  auto* animation = new QVariantAnimation(this);
  animation->setStartValue(bar->value());
  animation->setEndValue(0);
  animation->setDuration(300);
  animation->setEasingCurve(QEasingCurve::InCubic);
  connect(animation, &QVariantAnimation::valueChanged, bar,
          [bar](const QVariant& v) { bar->setValue(v.toInt()); });
  scroll_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns false for the viewport's events, so the view still gets them for its own scrolling and
// layout.
bool GiftCardListWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != grid_->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Resize:
      relayout();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      // Presses and moves are passed in too; the code below runs when they have added up to a tap.
      const auto tap = tap_.take(event);
      if (!tap) break;
      const QPoint at = tap->releasedAt;
      const QModelIndex index = grid_->indexAt(at);
      // A press on one card released on another does nothing. Within one card the release point
      // decides: pressed on the picture and let go on the "+", it adds.
      if (!index.isValid() || grid_->indexAt(tap->pressedAt) != index) break;
      const QString hit = delegate_->hitTest(QRectF(grid_->visualRect(index)), at);
      // Set before acting, so the keyboard goes on from the tapped card; a tap in the gap around a
      // card also makes it current but opens nothing.
      grid_->setCurrentIndex(index);
      if (hit == u"add"_s)
        addCard(index.row());
      else if (hit == u"card"_s)
        openCard(index.row());
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace zelmora
