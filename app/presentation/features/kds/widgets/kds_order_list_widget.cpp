/*
 * Turns the order bloc's list into what the kitchen board shows: it filters the orders, then puts
 * one of three stacked pages in front, the empty picture, a single row of tickets or a row of
 * panels by table. Changes of the configuration, the orders and the tables all lead to the same
 * rebuild, and a clock tick does so only under the warning filter. Each build remembers the list
 * it read and the places that passed, and the tick compares against these. Group panels survive a
 * rebuild as long as their key does, and their widths follow the board's.
 */
#include "app/presentation/features/kds/widgets/kds_order_list_widget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <tuple>

#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_filters.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kGroupBorder = 0xFFD3D6D9;

// A group's bordered panel.
class GroupFrame final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color(kGroupBorder), 1));
    p.setBrush(Qt::NoBrush);
    const double radius = Scale::r(12);
    // The frame is drawn half a pixel inside the widget so that its one pixel line is not clipped
    // at the edge: at a width of 100 the path runs from 0.5 to 99.5 and the stroke fills 0 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }
};

}  // namespace

// Only a record of pointers: the widgets belong to their Qt parents, so dropping a Group frees
// none of them. Deleting the panel deletes the pill and the view with it.
struct KDSOrderListWidget::Group {
  QString key;
  GroupFrame* panel = nullptr;
  ThemedLabel* pill = nullptr;
  KdsTicketListView* view = nullptr;
};

KDSOrderListWidget::KDSOrderListWidget(Deps deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      clock_(deps_.clock ? deps_.clock : &TimeService::instance()) {
  setAccessibleName(u"Kitchen board"_s);
  pages_ = new QStackedLayout(this);
  pages_->setContentsMargins(0, 0, 0, 0);

  picture_ = new QLabel(this);
  picture_->setObjectName(u"kdsBoardEmpty"_s);
  picture_->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                          .scaledToHeight(Scale::px(Scale::w(140)), Qt::SmoothTransformation));
  picture_->setAlignment(Qt::AlignCenter);
  pages_->addWidget(picture_);

  flat_ = makeView(kTicketGap, this);
  pages_->addWidget(flat_);

  groupScroll_ = new QScrollArea(this);
  groupScroll_->setFrameShape(QFrame::NoFrame);
  groupScroll_->setWidgetResizable(true);
  // The grouped page scrolls sideways only, and its panels take the height of the page.
  groupScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  groupScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  groupScroll_->viewport()->setAutoFillBackground(false);
  auto* row = new QWidget;
  row->setAutoFillBackground(false);
  groupRow_ = new QHBoxLayout(row);
  groupRow_->setContentsMargins(0, 0, 0, 0);
  groupRow_->setSpacing(kGroupGap);
  // This stretch stays the last entry of the row. Panels are inserted before it, which keeps them
  // packed to the left.
  groupRow_->addStretch(1);
  groupScroll_->setWidget(row);
  pages_->addWidget(groupScroll_);
  pages_->setCurrentWidget(flat_);

  bindState(this, *deps_.config, [this](const KdsConfigState&) { rebuild(); });
  bindSlice(
      this, *deps_.orders,
      [](const KdsOrderState& s) { return std::tuple(s.orders, s.status, s.selectedOrder); },
      [this](const auto&) { rebuild(); });
  if (deps_.tables) bindState(this, *deps_.tables, [this](const TableState&) { rebuild(); });
  // The warning filter is judged at the tick: an order that turns yellow comes in without a
  // reload. The tickets recolour on the tick by themselves.
  connect(clock_, &TimeService::currentTime, this, [this] {
    // Under the other filter values a tick changes nothing here.
    if (deps_.config->state().priorityFilter != KdsPriorityFilter::warningOnly) return;
    // Places mean something only against the list they index, so the list is compared first. If
    // places 0 and 2 passed and the order at 1 has now turned yellow, the result is 0, 1, 2 and
    // the board is rebuilt; otherwise the tick costs one filter run.
    if (source_ == deps_.orders->state().orders && passing() == places_) return;
    rebuild();
  });
}

// Defined here because destroying the groups needs the complete Group type, which the header only
// declares.
KDSOrderListWidget::~KDSOrderListWidget() = default;

// The flat row and the group rows differ in their gap alone. They share the board's clock, so the
// tickets and the warning filter follow the same ticks.
KdsTicketListView* KDSOrderListWidget::makeView(int gap, QWidget* parent) {
  KdsTicketListView::Deps view{.orders = deps_.orders,
                               .config = deps_.config,
                               .printer = deps_.printer,
                               .clock = clock_,
                               .animationMs = deps_.animationMs,
                               .ticketGap = gap,
                               .animateEntry = true};
  return new KdsTicketListView(std::move(view), parent);
}

QWidget* KDSOrderListWidget::emptyPicture() const {
  return picture_;
}

// The group accessors throw std::out_of_range for an index outside the current groups; check
// groupCount() first.
QString KDSOrderListWidget::groupHeader(int group) const {
  return groups_.at(static_cast<std::size_t>(group))->pill->text();
}

QWidget* KDSOrderListWidget::groupPanel(int group) const {
  return groups_.at(static_cast<std::size_t>(group))->panel;
}

KdsTicketListView* KDSOrderListWidget::groupView(int group) const {
  return groups_.at(static_cast<std::size_t>(group))->view;
}

// Judges the orders at the last tick rather than at the call, falling back to the current time
// before the first tick. The table state is held in a local so that the pointer passed on stays
// valid during the call; without a table cubit that pointer is null.
std::vector<std::size_t> KDSOrderListWidget::passing() const {
  const DateTime now = clock_->lastTick().value_or(clock_->now());
  std::optional<TableState> tables;
  if (deps_.tables) tables = deps_.tables->state();
  return filterKdsOrderPlaces(*deps_.orders->state().orders, deps_.config->state(),
                              tables ? &*tables : nullptr, now);
}

void KDSOrderListWidget::rebuild() {
  ++builds_;
  const KdsConfigState& config = deps_.config->state();
  const KdsOrderState& orders = deps_.orders->state();
  // The list and the places must be stored together, before any early return, or the next tick
  // would compare against an older build.
  source_ = orders.orders;
  places_ = passing();
  if (places_.size() == source_->size()) {
    shown_ = source_;  // all pass: the holder's own list, not a copy
  } else {
    std::vector<KdsOrder> kept;
    kept.reserve(places_.size());
    // The kept orders follow the sequence of the places: 0 and 2 of A, B, C give A, C.
    for (std::size_t at : places_) kept.push_back((*source_)[at]);
    shown_ = makeSharedList(std::move(kept));
  }

  // An empty list during loading goes on to the flat or grouped page, so the picture does not
  // flash up before the first orders arrive.
  if (shown_->empty() && orders.status != KdsOrderStatus::loading) {
    face_ = Face::picture;
    pages_->setCurrentWidget(picture_);
    return;
  }
  // The groups of an earlier grouped build are left alone here and can be reused when grouping is
  // switched back on. Until then groupCount() still counts them, so face() tells which page is
  // current.
  if (!config.groupByTable) {
    face_ = Face::flat;
    flat_->setOrders(shown_);
    pages_->setCurrentWidget(flat_);
    return;
  }
  face_ = Face::grouped;
  showGroups(*shown_);
  pages_->setCurrentWidget(groupScroll_);
}

void KDSOrderListWidget::showGroups(const std::vector<KdsOrder>& orders) {
  // Panels are kept by their key, so a group's tickets keep their state while others change.
  std::map<QString, std::unique_ptr<Group>> old;
  // Taking a panel out of the row layout neither deletes nor reparents it. The key is copied
  // because the map needs one of its own while the group keeps its field.
  for (auto& group : groups_) {
    groupRow_->removeWidget(group->panel);
    QString key = group->key;
    old.emplace(std::move(key), std::move(group));
  }
  groups_.clear();
  QWidget* row = groupScroll_->widget();
  for (KdsOrderGroup& next : groupKdsOrdersByTable(orders)) {
    std::unique_ptr<Group> group;
    // With panels T1 and T2 and new groups T2 and T3, the panel of T2 moves over, T3 is created,
    // and T1 stays behind in the map to be deleted below.
    if (auto it = old.find(next.key); it != old.end()) {
      group = std::move(it->second);
      old.erase(it);
    } else {
      group = std::make_unique<Group>();
      group->key = next.key;
      group->panel = new GroupFrame(row);
      auto* column = new QVBoxLayout(group->panel);
      const int pad = Scale::px(Scale::w(8));
      column->setContentsMargins(pad, pad, pad, pad);
      column->setSpacing(pad);
      group->pill =
          new ThemedLabel(QString(), TextRole::titleSmall, color(AppColors::text), group->panel);
      // The mask drops the alpha byte, as the style sheet colour is written with red, green and
      // blue only.
      group->pill->setStyleSheet(u"background:#%1; border-radius:%2px; padding:4px 12px;"_s
                                     .arg(QString::number(AppColors::fieldFill & 0xFFFFFF, 16))
                                     .arg(Scale::px(Scale::r(14))));
      column->addWidget(group->pill, 0, Qt::AlignLeft);
      group->view = makeView(kGroupTicketGap, group->panel);
      group->view->setAccessibleName(next.key);
      column->addWidget(group->view, 1);
    }
    // The header text is taken before the group's orders are moved out on the next statement.
    group->pill->setText(next.header());
    group->view->setOrders(std::make_shared<const std::vector<KdsOrder>>(std::move(next.orders)));
    // The number of groups already placed is the position of this one, so the row follows the
    // sequence of the new groups even when an old panel changes its place.
    groupRow_->insertWidget(static_cast<int>(groups_.size()), group->panel);
    group->panel->show();
    groups_.push_back(std::move(group));
  }
  for (auto& [key, group] : old) delete group->panel;
  sizeGroups();
}

void KDSOrderListWidget::sizeGroups() {
  // The board's own width: the grouped page may not have been laid out yet.
  const int room = std::max(1, width());
  // A panel is as wide as its tickets and margins, but never wider than the board: with margins of
  // 8 and a board of 800, tickets of 600 give 616, and tickets of 1000 are held at 800. The lower
  // bound of 1 for the room keeps the clamp's limits in order while the board still has no width.
  for (const auto& group : groups_) {
    const QMargins m = group->panel->layout()->contentsMargins();
    const int wanted = group->view->contentWidth() + m.left() + m.right();
    group->panel->setFixedWidth(std::clamp(wanted, 1, room));
  }
}

void KDSOrderListWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The limit on panel width is the board's own width, so the panels are measured again without a
  // rebuild.
  sizeGroups();
}

}  // namespace zelmora
