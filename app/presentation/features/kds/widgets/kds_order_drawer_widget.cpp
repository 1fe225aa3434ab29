/*
 * Builds the drawer's fixed frame once, the close button over an empty grid, and refills the grid
 * with action tiles whenever the selected order or the right to forward it changes. The state
 * flows one way: the order bloc's state decides which tiles exist and whether they take a tap, and
 * a tap goes to the handlers of the action mixin, whose effect comes back through the same
 * binding. The grid is the only record of the tiles shown, and lookups by label read it directly.
 * Tiles are never updated in place, so a pointer to one must not be kept across a rebuild.
 */
#include "app/presentation/features/kds/widgets/kds_order_drawer_widget.h"

#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// The layers matter here: the face paints the fill and holds the icon and label, the ink button
// wraps the face and takes the tap, and the tile holds nothing but the button. The stretches at
// both ends of the row keep the icon and label centred together.
KdsDrawerActionTile::KdsDrawerActionTile(const QString& label, const QString& icon, bool enabled,
                                         std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(label), enabled_(enabled) {
  auto* face = new RoundedFace(QColor::fromRgba(kFill), Scale::r(12));
  auto* row = new QHBoxLayout(face);
  const int pad = Scale::px(Scale::w(20));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(Scale::w(12)));
  row->addStretch(1);
  row->addWidget(new SvgIcon(icon, {.width = 24, .height = 24, .tint = color(AppColors::text)}));
  auto* text = new ThemedLabel(label, TextRole::displaySmall, color(AppColors::text));
  text->setDesignSize(20);
  row->addWidget(text);
  row->addStretch(1);
  button_ = new InkwellWidget(face, std::move(onTap), {}, Scale::r(16));
  button_->setObjectName(u"kdsDrawerTile"_s);
  button_->setAccessibleName(label);
  button_->setInactive(!enabled);
  // Being inactive stops the tap; a disabled tile must also leave the focus order and look faded.
  // The effect covers the whole tile, so icon, label and fill fade together.
  if (!enabled) {
    button_->setFocusPolicy(Qt::NoFocus);
    auto* faded = new QGraphicsOpacityEffect(this);
    faded->setOpacity(0.5);
    setGraphicsEffect(faded);
  }
  auto* fill = new QHBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(button_);
}

// The share is cut to whole pixels before the comparison: a screen of 1920 gives 691.2, so 691. At
// a width of 1000 the share is 360, and the scaled least width wins if it comes to more.
int KDSOrderDrawerActionWidget::widthFor(int screenWidth) {
  return std::max(static_cast<int>(screenWidth * kWidthShare), Scale::px(Scale::w(kLeastWidth)));
}

KDSOrderDrawerActionWidget::KDSOrderDrawerActionWidget(std::shared_ptr<KdsOrderBloc> orders,
                                                       std::shared_ptr<KdsTicketPrinter> printer,
                                                       QWidget* parent)
    : ScreenBase(parent), KdsOrderActionMixin(std::move(orders), std::move(printer)) {
  setObjectName(u"kdsOrderDrawer"_s);
  // The palette's window colour shows only because the widget fills its own background.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(pal);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(24));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(24)));
  auto* top = new QHBoxLayout;
  top->addStretch(1);
  auto* cross = new RoundedFace(color(AppColors::fieldFill), 8);
  auto* crossLayout = new QHBoxLayout(cross);
  const int crossPad = Scale::px(Scale::w(10));
  crossLayout->setContentsMargins(crossPad, crossPad, crossPad, crossPad);
  crossLayout->addWidget(
      new SvgIcon(u"assets/icons/ic_kds_close.svg"_s, {.width = 24, .height = 24}));
  auto* close = new InkwellWidget(cross, [this] { toggleActionDrawer(this); });
  close->setObjectName(u"kdsOrderDrawerClose"_s);
  close->setAccessibleName(t().common().close());
  close_ = close;
  top->addWidget(close_);
  column->addLayout(top);
  // The grid has a widget of its own, so a rebuild can empty it without touching the close
  // button's row.
  tiles_ = new QWidget(this);
  grid_ = new QGridLayout(tiles_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(Scale::px(Scale::w(16)));
  column->addWidget(tiles_);
  // Takes up the spare height, so the tiles stay at the top however few there are.
  column->addStretch(1);

  // The tiles read the selected order's current copy and the board around it.
  bindSlice(
      this, *orders_,
      [](const KdsOrderState& s) { return std::pair(s.selectedOrder, s.canForwardOrder()); },
      [this](const auto&) { rebuild(); });
}

void KDSOrderDrawerActionWidget::rebuild() {
  // A tile's own tap may be what led here: tiles go once the event loop is back.
  while (QLayoutItem* item = grid_->takeAt(0)) {
    // Once taken out of the grid a tile is invisible to tile() and tileLabels(), but it lives
    // until its deferred deletion. Hiding it keeps it from showing under the new tiles meanwhile.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    // takeAt() hands the layout item to the caller, and deleting it does not delete the widget it
    // held.
    delete item;
  }
  const KdsOrderState& state = orders_->state();
  if (!state.selectedOrder) return;
  // Hold and print capture this copy and so act on the order as it was when the tiles were built.
  // The other actions pass no order to their handlers.
  const KdsOrder order = *state.selectedOrder;
  const bool prioritised = order.priorityTime.has_value();
  const bool forward = state.canForwardOrder();
  // The order of this list is the order on screen and in the tab chain. One flag enables both
  // moves, and hold is open only while the order has no priority time.
  std::vector<KdsDrawerActionTile*> tiles{
      new KdsDrawerActionTile(t().kds().kdsOrderActionForward(),
                              u"assets/icons/ic_kds_order_forward.svg"_s, forward,
                              [this] { onSetOrderPosition(KdsOrderPositionEnum::forward, this); }),
      new KdsDrawerActionTile(t().kds().kdsOrderActionToFront(),
                              u"assets/icons/ic_kds_order_to_front.svg"_s, forward,
                              [this] { onSetOrderPosition(KdsOrderPositionEnum::to_front, this); }),
      new KdsDrawerActionTile(t().kds().kdsOrderActionHold(),
                              u"assets/icons/ic_kds_order_hold.svg"_s, !prioritised,
                              [this, order] { onPutOrderOnHoldPicker(order, this); }),
      new KdsDrawerActionTile(prioritised ? t().kds().kdsOrderActionDeprioritize()
                                          : t().kds().kdsOrderActionPrioritize(),
                              u"assets/icons/ic_kds_order_prioritize.svg"_s, true,
                              [this] { onToggleOrderPriority(this); })};
  if (kdsHasTicketStation(printer_))
    tiles.push_back(new KdsDrawerActionTile(t().kds().kdsOrderActionPrint(),
                                            u"assets/icons/ic_print.svg"_s, true,
                                            [this, order] { onPrintOrder(order); }));
  // Two tiles to a row: index 3 lands in row 1, column 1, and a fifth tile, printing, stands alone
  // in row 2. Adding a tile also gives it its parent, which the tab order below needs, since both
  // widgets must be in the same window.
  for (std::size_t i = 0; i < tiles.size(); ++i)
    grid_->addWidget(tiles[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
  // Tab runs the tiles in reading order after the close button.
  QWidget* previous = close_;
  for (KdsDrawerActionTile* tile : tiles) {
    // A disabled tile takes no focus, so the chain links the enabled ones on either side of it.
    if (!tile->isActionEnabled()) continue;
    setTabOrder(previous, tile->button());
    previous = tile->button();
  }
}

// Labels are the translated texts. The priority tile changes its label with the order's state, so
// only the one that applies now can be found.
KdsDrawerActionTile* KDSOrderDrawerActionWidget::tile(const QString& label) const {
  for (int i = 0; i < grid_->count(); ++i)
    if (auto* tile = qobject_cast<KdsDrawerActionTile*>(grid_->itemAt(i)->widget());
        tile && tile->label() == label)
      return tile;
  return nullptr;
}

QStringList KDSOrderDrawerActionWidget::tileLabels() const {
  QStringList labels;
  for (int i = 0; i < grid_->count(); ++i)
    if (auto* tile = qobject_cast<KdsDrawerActionTile*>(grid_->itemAt(i)->widget()))
      labels << tile->label();
  return labels;
}

}  // namespace zelmora
