/*
 * Shows one order's splits as a column of panels and turns taps and the Space key into calls on
 * the shared cubit. Data flows one way: a tap changes the cubit's state, the bound callback passes
 * that state to the list, and the list renders its panels again, so panels hold no split data
 * beyond their current rows. The order is loaded into the cubit only after the first layout. Each
 * render ends with a signal that makes the screen rebuild its Tab order.
 */
#include "app/presentation/features/split_order/screens/mobile_split_order_screen.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/table_card_painter.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kPhoneOrange = 0xFFFB7331;
// The phone's label and icon of "Save change" while it is off.
constexpr QRgb kPhoneOffInk = 0xFF7A838C;

// Converts a design size to pixels with the same formula as su() in the desktop source. The two
// must stay equal, because the list height is computed here while the row height comes from the
// delegate there.
int pu(double n) {
  return Scale::px(Scale::w(n));
}

QColor phoneReadable(QRgb ink, QRgb face) {
  return QColor::fromRgba(TableCardPainter::readableOn(ink, face));
}

}  // namespace

// ---- panel ----------------------------------------------------------------------------------

SplitOrderItemMobileWidget::SplitOrderItemMobileWidget(MobileSplitOrderScreen* screen,
                                                       QString splitOrderId, QWidget* parent)
    : QWidget(parent), screen_(screen), id_(std::move(splitOrderId)) {
  // The widgets come from the builder shared with the desktop panel; the true asks for the phone
  // layout. The screen is held by a QPointer, so a tap after the screen has gone does nothing.
  const SplitPanelParts parts = buildSplitPanel(this, u"splitOrderItemMobile"_s, true, [this] {
    if (screen_) screen_->cubit()->deleteSplitOrder(id_);
  });
  title_ = parts.title;
  trash_ = parts.trash;
  body_ = parts.body;
  list_ = parts.list;
  model_ = parts.model;
  empty_ = parts.empty;
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The highlight is a child of the body but belongs to no layout, so its geometry has to be set
  // by hand, in render() and on each resize of the body.
  highlight_ = new SplitOrderHighlight(screen ? screen->timers() : qtTimerScheduler(), body_);
  highlight_->setLook(false);
  highlight_->setOnTap([this] {
    if (screen_) screen_->cubit()->onMovedOrderItems(id_);
  });
  // Installed last, because eventFilter() uses body_, list_ and highlight_ and they are all set by
  // now.
  watchSplitPanel(parts, this);
}

// Refreshes the panel from the whole state. The index is the panel's place in the list, and the
// title counts from one, so index 0 reads as number 1. An id the state no longer holds gives no
// rows and shows the empty text.
void SplitOrderItemMobileWidget::render(const SplitOrderState& state, int index) {
  index_ = index;
  title_->setText(t().tableOrder().splitOrderNumber({.numberOrder = QString::number(index + 1)}));
  highlight_->setAccessibleName(title_->text());
  trash_->setVisible(splitOrderDeletable(state, index, id_));
  auto rows = std::make_shared<std::vector<SplitUnitRow>>();
  if (screen_)
    *rows = splitUnitRows(
        state, *screen_->cubit(), id_, index == 0,
        [this](const OrderItem& unit) { return screen_->priceOf(unit); }, false);
  const int count = static_cast<int>(rows->size());
  model_->setRows(std::move(rows));
  // The list does not scroll, so it must be exactly as tall as its rows. Three units make it three
  // row heights; a smaller value would cut off the last card.
  list_->setFixedHeight(count * pu(SplitProductItemDelegate::kPhoneRowHeight));
  list_->setVisible(count > 0);
  empty_->setVisible(count == 0);
  const bool takes = selectionElsewhere(state, id_);
  // Geometry and stacking are set only when the highlight appears; while it stays up, the resize
  // branch of eventFilter() keeps it on the body.
  if (takes != highlight_->isVisible()) {
    highlight_->setVisible(takes);
    if (takes) {
      highlight_->setGeometry(body_->rect());
      highlight_->raise();
    }
  }
}

// Gives an empty rectangle when there are no rows yet or no unit has this id.
QRect SplitOrderItemMobileWidget::unitRect(const QString& splitId) const {
  if (!model_->rows()) return {};
  for (std::size_t i = 0; i < model_->rows()->size(); ++i)
    if ((*model_->rows())[i].splitId == splitId)
      return list_->visualRect(model_->index(static_cast<int>(i)));
  return {};
}

// Mouse and keyboard both come through here, so a disabled unit can be picked by neither.
void SplitOrderItemMobileWidget::select(const SplitUnitRow& row) {
  if (row.enabled && screen_) screen_->cubit()->onSelectOrderItem(row.splitId, id_);
}

// Sees the events of the body, the list and the list's viewport before they do. Returning true
// keeps an event from its target, so the view never starts its own handling of the left button.
bool SplitOrderItemMobileWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == body_ && event->type() == QEvent::Resize) {
    highlight_->setGeometry(body_->rect());
    return false;
  }
  if (watched == list_->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        // The list has no selection or drag of its own.
        return true;
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return true;
        const QModelIndex at = list_->indexAt(mouse->position().toPoint());
        if (at.isValid() && model_->rows())
          select((*model_->rows())[static_cast<std::size_t>(at.row())]);
        return true;
      }
      default:
        return false;
    }
  }
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    const QModelIndex current = list_->currentIndex();
    if (current.isValid() && model_->rows())
      select((*model_->rows())[static_cast<std::size_t>(current.row())]);
    return true;
  }
  // On first focus the current row becomes row 0; without a current row, Space would have nothing
  // to pick.
  if (watched == list_ && event->type() == QEvent::FocusIn && !list_->currentIndex().isValid() &&
      model_->rowCount() > 0)
    list_->setCurrentIndex(model_->index(0));
  return QWidget::eventFilter(watched, event);
}

// While the highlight covers the units the list is left out, so Tab reaches the highlight in its
// place. isVisibleTo() asks about visibility relative to the panel, so the answer does not depend
// on the panel itself being on screen.
std::vector<QWidget*> SplitOrderItemMobileWidget::tabStops() const {
  std::vector<QWidget*> stops;
  auto* self = const_cast<SplitOrderItemMobileWidget*>(this);
  if (list_->isVisibleTo(self) && !highlight_->isVisibleTo(self)) stops.push_back(list_);
  if (highlight_->isVisibleTo(self)) stops.push_back(highlight_);
  if (trash_->isVisibleTo(self)) stops.push_back(trash_);
  return stops;
}

// ---- list -----------------------------------------------------------------------------------

SplitOrderListMobileWidget::SplitOrderListMobileWidget(MobileSplitOrderScreen* screen,
                                                       QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"splitOrderListMobile"_s);
  column_ = new QVBoxLayout(this);
  const int pad = pu(16);
  column_->setContentsMargins(pad, pad, pad, pad);
  column_->setSpacing(pu(12));
  add_ = addSplitOrderControl([this] {
    if (screen_) screen_->cubit()->addSplitOrder();
  });
  add_->setFixedHeight(pu(56));
  column_->addWidget(add_);
  // The stretch takes the spare height, so a short list stays at the top.
  column_->addStretch(1);
}

SplitOrderItemMobileWidget* SplitOrderListMobileWidget::panel(const QString& splitOrderId) const {
  for (auto* p : panels_)
    if (p->splitOrderId() == splitOrderId) return p;
  return nullptr;
}

// Matches panels to splits by id: known ones are reused, new ones created, and those without a
// split removed. Reuse keeps a panel's focus and current row across state changes.
void SplitOrderListMobileWidget::render(const SplitOrderState& state) {
  std::vector<SplitOrderItemMobileWidget*> next;
  for (const SplitOrder& split : state.splitOrders) {
    SplitOrderItemMobileWidget* kept = panel(split.id);
    if (!kept) kept = new SplitOrderItemMobileWidget(screen_, split.id, this);
    next.push_back(kept);
  }
  for (auto* old : panels_)
    if (std::find(next.begin(), next.end(), old) == next.end()) {
      column_->removeWidget(old);
      old->hide();
      // Deletion waits for the event loop, since this render may be running inside a tap on the
      // old panel's own trash button.
      old->deleteLater();
    }
  panels_ = std::move(next);
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    // Taking each panel out and inserting it at its index puts the column in state order. With two
    // panels they end at 0 and 1, and the add row follows at 2.
    column_->removeWidget(panels_[i]);
    column_->insertWidget(static_cast<int>(i), panels_[i]);
    panels_[i]->render(state, static_cast<int>(i));
    panels_[i]->show();
  }
  // Sent after each render, even with the same panels, because trash buttons and highlights that
  // come or go change the Tab stops.
  emit panelsChanged();
}

// ---- screen ---------------------------------------------------------------------------------

MobileSplitOrderScreen::MobileSplitOrderScreen(Order order, SplitOrderScreenDeps deps,
                                               QWidget* parent)
    : ScreenBase(parent),
      order_(std::move(order)),
      deps_(std::move(deps)),
      timers_(deps_.timers ? deps_.timers : qtTimerScheduler()) {
  setObjectName(u"mobileSplitOrderScreen"_s);
  setFirstFocusWinsOnFirstShow(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  count_ = new ThemedLabel({}, TextRole::titleSmall, phoneReadable(kPhoneOrange, 0xFFFFFFFF));
  count_->setObjectName(u"splitOrderCount"_s);
  appBar_ = new MainAppBar(t().common().splitOrder(),
                           {.onBack = [this] { Navigator::popOf(this); }, .trailing = count_});
  appBar_->setObjectName(u"splitOrderAppBar"_s);
  column->addWidget(appBar_);
  list_ = new SplitOrderListMobileWidget(this);
  scroll_ = new TransparentScrollArea(list_);
  scroll_->setObjectName(u"splitOrderScroll"_s);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The list follows the viewport's width, while its height comes from the panels and may exceed
  // the viewport.
  scroll_->setWidgetResizable(true);
  column->addWidget(scroll_, 1);
  auto* foot = new QVBoxLayout;
  const int pad = pu(16);
  foot->setContentsMargins(pad, pu(8), pad, pad);
  save_ = new ButtonSaveChangeWidget([this] { onConfirmSplit(); }, kPhoneOffInk);
  foot->addWidget(save_);
  column->addLayout(foot);

  connect(list_, &SplitOrderListMobileWidget::panelsChanged, this, [this] { chainFocus(); });
  if (deps_.split) {
    bindState(this, *deps_.split, [this](const SplitOrderState& s) {
      count_->setText(t().tableOrder().totalSplitOrdersCount(
          {.count = static_cast<std::int64_t>(s.splitOrders.size())}));
      save_->setOn(deps_.split->isUpdate());
      list_->render(s);
    });
    afterFirstLayout(this, [this] {
      deps_.split->initSplitOrder(order_);
      // The panels exist only now: the first one's units take the focus from the back arrow.
      QWidget* focused = QApplication::focusWidget();
      if ((!focused || focused == backButton()) && firstFocus() != backButton())
        firstFocus()->setFocus(Qt::TabFocusReason);
    });
  }
}

MobileSplitOrderScreen::~MobileSplitOrderScreen() = default;

QWidget* MobileSplitOrderScreen::backButton() const {
  return appBar_->backButton();
}

void MobileSplitOrderScreen::onConfirmSplit() {
  confirmSplitOrder(this, deps_.split);
}

// An empty first panel hides its list, and then the back button is the answer. The focus step
// after loading relies on this to tell whether there is a better target.
QWidget* MobileSplitOrderScreen::firstFocus() {
  if (!list_->panels().empty() && list_->panels().front()->list()->isVisibleTo(this))
    return list_->panels().front()->list();
  return backButton();
}

// setTabOrder() links two widgets at a time, so the chain is linked pair by pair: back, the
// panels' stops, the add row, then the save button.
void MobileSplitOrderScreen::chainFocus() {
  std::vector<QWidget*> chain{backButton()};
  for (auto* panel : list_->panels())
    for (QWidget* stop : panel->tabStops()) chain.push_back(stop);
  chain.push_back(list_->addControl());
  chain.push_back(save_);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace zelmora
