/*
 * Shows a day-grouped list of orders that grows by pages and turns presses, keys and wheel turns
 * into order actions. The cubit's state reaches render(), which picks the shimmer, empty or list
 * page and hands the days to the model. The model flattens them into day, order and footer rows
 * that point into the day lists, and the delegate caches one layout per order object. So a change
 * runs in order: rows move to the new days, stale layouts are dropped, then the replaced days are
 * released. Load callbacks hold guarded pointers, as the widget may go first.
 */
#include "app/presentation/features/pos_order/widgets/pos_order_management_widget.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/common/utils/background_release.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/features/pos_order/widgets/pos_order_printer.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Orders without an id share the empty string here, so a comparison by id takes them for the same
// order.
QString idOf(const PosOrder& order) {
  return order.id.value_or(QString());
}

// Whether every id of `before` appears in `after`, in the same order.
bool keepsOrder(const SharedItems<PosOrder>& before, const SharedItems<PosOrder>& after) {
  // `k` is the next listed order still to be found. With before [a, b] and after [x, a, y, b] it
  // ends at 2 and the result is true; with after [b, a] it ends at 1, so a moved or removed order
  // fails the test and setDays() resets instead of merging.
  std::size_t k = 0;
  for (const PosOrder& order : after)
    if (k < before.size() && idOf(before[k]) == idOf(order)) ++k;
  return k == before.size();
}

}  // namespace

// ---- model -------------------------------------------------------------------------------------

PosOrderListModel::PosOrderListModel(std::function<Currency()> currency, QObject* parent)
    : QAbstractListModel(parent), currency_(std::move(currency)) {}

// A flat list: a valid parent is one of the rows, and rows have no children.
int PosOrderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QString PosOrderListModel::dayTitle(const QString& key) const {
  DateFormatOptions options;
  options.currency = currency_ ? currency_() : Currency::usd;
  return DateTimeUtils::getDate(DateTimeUtils::parseDateFromString(key), options);
}

QString PosOrderListModel::footerText() const {
  switch (footer_) {
    case LoadStatus::failed:
      return kitText("common.loadFail");
    case LoadStatus::noMore:
      return kitText("common.noMoreData");
    case LoadStatus::loading:
    case LoadStatus::idle:
    case LoadStatus::canLoading:
      return kitText("common.loadMore");
  }
  return {};
}

// The display and accessible texts are the same, so a screen reader hears for a painted order row
// what the model would show as plain text.
QVariant PosOrderListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const PosOrderListRow& row = rowAt(index.row());
  switch (role) {
    case KindRole:
      return static_cast<int>(row.kind);
    case DayKeyRole:
      return row.dayKey;
    case OrderIdRole:
      return row.order ? QVariant(idOf(*row.order)) : QVariant();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      switch (row.kind) {
        case PosOrderListRow::Kind::day:
          return dayTitle(row.dayKey);
        case PosOrderListRow::Kind::footer:
          return footerText();
        case PosOrderListRow::Kind::order: {
          const PosOrderRowTexts texts =
              posOrderRowTexts(*row.order, currency_ ? currency_() : Currency::usd);
          QStringList parts{texts.number};
          if (!texts.position.isEmpty()) parts << texts.position;
          parts << texts.statusLabel << texts.amount;
          // Drops empty parts so that no stray comma is read out: number "#1024" with an empty
          // status label and amount "12" gives "#1024, 12".
          parts.removeAll(QString());
          return parts.join(u", "_s);
        }
      }
      return {};
    default:
      return {};
  }
}

// Selectable marks the order rows. The view runs with NoSelection, but its keyboard cursor uses
// this flag to tell orders from day titles and the footer.
Qt::ItemFlags PosOrderListModel::flags(const QModelIndex& index) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return Qt::NoItemFlags;
  return rowAt(index.row()).kind == PosOrderListRow::Kind::order
             ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
             : Qt::ItemIsEnabled;
}

// A linear search over the rows; an order that has left the list gives no row, which callers use
// to see whether it is still listed.
std::optional<int> PosOrderListModel::rowOf(const QString& orderId) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].order && idOf(*rows_[i].order) == orderId) return static_cast<int>(i);
  return std::nullopt;
}

// Rebuilds all rows. Their pointers are taken from `days_`, the value the model keeps, so they
// stay good as long as it is held.
void PosOrderListModel::reset(const PosOrderDays& days) {
  beginResetModel();
  // The days shown until now are freed on the worker: with thousands of orders listed, their
  // frees alone would cost a filter change several frames.
  PosOrderDays replaced = std::exchange(days_, days);
  rows_.clear();
  if (days_)
    for (const PosOrderDay& day : *days_) {
      if (!day.orders || day.orders->empty()) continue;  // an empty day draws nothing
      rows_.push_back({PosOrderListRow::Kind::day, day.key, nullptr});
      for (const PosOrder& order : *day.orders)
        rows_.push_back({PosOrderListRow::Kind::order, day.key, &order});
    }
  // The footer exists only below at least one order. Two days with 2 and 0 orders give a title,
  // two orders and the footer: 4 rows.
  if (!rows_.empty()) rows_.push_back({PosOrderListRow::Kind::footer, QString(), nullptr});
  endResetModel();
  // Must follow endResetModel(): its modelReset signal makes the delegate drop the layouts keyed
  // by the old orders' addresses, which could otherwise be reused by new orders.
  background_release::release(std::move(replaced));
}

// Applies a new set of days, keeping the rows in place when the change only adds orders or days or
// alters orders already listed. This spares the view a full reset, with its loss of the current
// row. Passing the days already held does nothing and emits nothing.
void PosOrderListModel::setDays(const PosOrderDays& days) {
  if (days == days_) return;
  static const std::vector<PosOrderDay> kNone;
  // Read in place: a copy would hold the replaced lists until the end of this call.
  const std::vector<PosOrderDay>& before = days_ ? *days_ : kNone;
  const std::vector<PosOrderDay>& after = days ? *days : kNone;
  // Same days first, in the same order, none emptied: merged in place; else a reset.
  bool merge = !before.empty() && after.size() >= before.size();
  for (std::size_t i = 0; merge && i < before.size(); ++i) {
    const auto& b = before[i];
    const auto& a = after[i];
    // The same list on both sides needs no scan. Neither list may be empty: reset() gives an empty
    // day no rows, while the row arithmetic below counts a title for each day.
    merge = b.key == a.key && b.orders && a.orders && !b.orders->empty() &&
            (b.orders == a.orders || keepsOrder(*b.orders, *a.orders));
  }
  for (std::size_t i = before.size(); merge && i < after.size(); ++i)
    merge = after[i].orders && !after[i].orders->empty();
  if (!merge) {
    reset(days);
    emit daysApplied();
    return;
  }
  // The rows point into the days replaced until they are moved over; a day's list replaced
  // is freed on the worker, as a reset's are.
  PosOrderDays replaced = std::exchange(days_, days);
  // `header` is the row of the current day's title. It advances by the new size, because
  // mergeDay() has by then inserted that day's additions: if the first day grew from 2 to 3
  // orders, the second title is at row 4.
  int header = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    // A list shared by both sets of days is kept alive by the new one, so its rows already point
    // to the right orders.
    if (before[i].orders != after[i].orders) mergeDay(header, before[i], after[i]);
    header += 1 + static_cast<int>(after[i].orders->size());
  }
  for (std::size_t i = before.size(); i < after.size(); ++i) appendDay(after[i]);
  // Emitted while `replaced` still holds the old orders: the delegate prunes their layouts now,
  // before the addresses can be freed and reused.
  emit daysApplied();
  background_release::release(std::move(replaced));
}

// Walks the old and new lists together, matching by id. It relies on keepsOrder() having passed:
// each old order is found again in sequence, so rows are inserted but never removed. With old [a,
// b], new [x, a, b] and the title at row 0, x is inserted at row 1, then a and b are matched at
// rows 2 and 3. The rows before `row` are final at each step, so the numbers collected in
// `changed` stay right through later inserts.
bool PosOrderListModel::mergeDay(int headerRow, const PosOrderDay& before,
                                 const PosOrderDay& after) {
  const auto& old = *before.orders;
  const auto& now = *after.orders;
  std::vector<int> changed;
  std::size_t k = 0;
  std::size_t j = 0;
  while (j < now.size()) {
    const int row = headerRow + 1 + static_cast<int>(j);
    if (k < old.size() && idOf(old[k]) == idOf(now[j])) {
      // An order the two lists share is unchanged without comparing its fields.
      if (&old[k] != &now[j] && !(old[k] == now[j])) changed.push_back(row);
      // Moved even when the order is equal: the new list may hold another object, and the old one
      // is released after the merge.
      rows_[static_cast<std::size_t>(row)].order = &now[j];
      ++k;
      ++j;
      continue;
    }
    // A run of new orders before the next one already listed.
    std::size_t end = j;
    while (end < now.size() && !(k < old.size() && idOf(old[k]) == idOf(now[end]))) ++end;
    const int count = static_cast<int>(end - j);
    // The count must be known before the rows go in, as the view is told of the range first. Once
    // all old orders are matched, the run reaches to the end of the new list.
    beginInsertRows({}, row, row + count - 1);
    std::vector<PosOrderListRow> added;
    for (std::size_t n = j; n < end; ++n)
      added.push_back({PosOrderListRow::Kind::order, after.key, &now[n]});
    rows_.insert(rows_.begin() + row, added.begin(), added.end());
    endInsertRows();
    j = end;
  }
  // One wide signal when more than half of the day changed, else one per row. Of 10 orders, 6
  // changed give a single range from first to last, which may take in unchanged rows; 5 changed
  // give five signals.
  if (changed.size() * 2 > now.size() && !changed.empty()) {
    emit dataChanged(index(changed.front()), index(changed.back()));
  } else {
    for (int row : changed) emit dataChanged(index(row), index(row));
  }
  return true;
}

// Adds a day below the others but above the footer, which stays the last row. With 5 rows
// including the footer, a day of 2 orders goes in at row 4 as 3 rows, and the footer moves to row
// 7. In an empty model the footer is added along with the day.
void PosOrderListModel::appendDay(const PosOrderDay& day) {
  const bool hadFooter = !rows_.empty();
  const int first = hadFooter ? static_cast<int>(rows_.size()) - 1 : 0;
  const int count = 1 + static_cast<int>(day.orders->size()) + (hadFooter ? 0 : 1);
  beginInsertRows({}, first, first + count - 1);
  std::vector<PosOrderListRow> added{{PosOrderListRow::Kind::day, day.key, nullptr}};
  for (const PosOrder& order : *day.orders)
    added.push_back({PosOrderListRow::Kind::order, day.key, &order});
  if (!hadFooter) added.push_back({PosOrderListRow::Kind::footer, QString(), nullptr});
  rows_.insert(rows_.begin() + first, added.begin(), added.end());
  endInsertRows();
}

// The status is kept even with no rows, so a footer added later shows it. Otherwise the last row
// is the footer, and it alone is repainted.
void PosOrderListModel::setFooter(LoadStatus status) {
  if (status == footer_) return;
  footer_ = status;
  if (!rows_.empty()) {
    const QModelIndex last = index(static_cast<int>(rows_.size()) - 1);
    emit dataChanged(last, last);
  }
}

// ---- delegate ----------------------------------------------------------------------------------

PosOrderListDelegate::PosOrderListDelegate(PosOrderListModel* model,
                                           std::function<PosOrderRowInputs(const PosOrder&)> inputs,
                                           QObject* parent)
    : QStyledItemDelegate(parent), model_(model), inputs_(std::move(inputs)) {
  // The cache is keyed by the address of the order. A reset drops it whole; an in-place change
  // only prunes it, so unchanged orders keep their layout.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { invalidate(); });
  connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { invalidate(); });
  connect(model_, &PosOrderListModel::daysApplied, this, [this] { prune(); });
}

// Drops the layouts made for the old width but does not tell the view: the caller must have it lay
// out its items again, as followWidth() does.
void PosOrderListDelegate::setWidth(int width) {
  if (width == width_) return;
  width_ = width;
  invalidate();
}

void PosOrderListDelegate::invalidate() {
  // Plain data: a list of thousands is freed on the worker, not in this frame.
  if (!cache_.isEmpty()) background_release::release(std::exchange(cache_, {}));
}

void PosOrderListDelegate::prune() {
  // Rows keep their geometry while their order object lives; an order that changed is a new
  // object. Entries of objects no row holds go now, before their memory can be reused.
  QSet<const PosOrder*> shown;
  shown.reserve(model_->rowCount());
  for (int row = 0; row < model_->rowCount(); ++row)
    if (const PosOrder* order = model_->rowAt(row).order) shown.insert(order);
  for (auto it = cache_.begin(); it != cache_.end();)
    it = shown.contains(it.key()) ? std::next(it) : cache_.erase(it);
}

// For order rows only, since the row's order is dereferenced. Layouts are made on first use, by
// size, paint or hit test, and shared by all three, so a press is tested against the boxes that
// were painted. The reference is good until the entry is pruned or the cache invalidated.
const PosOrderRowGeometry& PosOrderListDelegate::geometry(int row) const {
  const PosOrder* order = model_->rowAt(row).order;
  auto found = cache_.find(order);
  if (found == cache_.end()) {
    const PosOrderRowInputs inputs = inputs_ ? inputs_(*order) : PosOrderRowInputs{};
    found = cache_.insert(order, std::make_shared<PosOrderRowGeometry>(
                                     PosOrderRowGeometry::of(*order, inputs, width_)));
  }
  return **found;
}

// Titles and the footer take their design height, or the font's height plus padding where that is
// more, so that a large font is not cut off.
QSize PosOrderListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  switch (model_->rowAt(index.row()).kind) {
    case PosOrderListRow::Kind::day:
      return {width_, Scale::px(std::max(Scale::h(kDayHeight),
                                         QFontMetricsF(Theme::font(TextRole::titleSmall)).height() +
                                             Scale::h(16)))};
    case PosOrderListRow::Kind::footer:
      return {width_, Scale::px(std::max(Scale::h(kFooterHeight),
                                         QFontMetricsF(Theme::font(TextRole::bodyMedium)).height() +
                                             Scale::h(16)))};
    case PosOrderListRow::Kind::order:
      // Rounded up, as the cell has whole pixels: a layout of 64.2 gets 65 and its last line is
      // not clipped.
      return {width_, static_cast<int>(std::ceil(geometry(index.row()).height))};
  }
  return {};
}

void PosOrderListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const PosOrderListRow& row = model_->rowAt(index.row());
  painter->save();
  switch (row.kind) {
    case PosOrderListRow::Kind::day: {
      QFont f = Theme::font(TextRole::titleSmall);
      f.setBold(true);
      painter->setFont(f);
      painter->setPen(color(AppColors::text));
      painter->drawText(
          option.rect.adjusted(Scale::px(Scale::w(PosOrderRowGeometry::kMargin + 4)), 0, 0, 0),
          Qt::AlignLeft | Qt::AlignVCenter, model_->dayTitle(row.dayKey));
      break;
    }
    case PosOrderListRow::Kind::footer: {
      painter->setFont(Theme::font(TextRole::bodyMedium));
      painter->setPen(color(AppColors::secondaryText));
      painter->drawText(option.rect, Qt::AlignCenter, model_->footerText());
      break;
    }
    case PosOrderListRow::Kind::order:
      // The geometry is relative to its cell, so the cell's top left is passed as the origin.
      paintPosOrderRow(*painter, geometry(index.row()), option.rect.topLeft(),
                       option.state.testFlag(QStyle::State_HasFocus));
      break;
  }
  painter->restore();
}

// ---- view --------------------------------------------------------------------------------------

void PosOrderListView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      currentIndex().isValid() && onActivate) {
    onActivate(currentIndex());
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // Left unaccepted, so the key passes on to the parent widgets instead of being handled by the
    // list.
    event->ignore();  // the screen's back control
    return;
  }
  QListView::keyPressEvent(event);
}

// The first order at or beyond `index` in the direction of `step` (1 or -1). An invalid index
// starts at row 0; running off either end gives an invalid index.
QModelIndex PosOrderListView::nearestRow(QModelIndex index, int step) const {
  if (!model()) return {};
  const int rows = model()->rowCount();
  for (int row = index.isValid() ? index.row() : 0; row >= 0 && row < rows; row += step) {
    const QModelIndex at = model()->index(row, 0);
    if (at.flags().testFlag(Qt::ItemIsSelectable)) return at;
  }
  return {};
}

QModelIndex PosOrderListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Day titles and the footer are passed over: the cursor stops on orders only.
  const QModelIndex next = QListView::moveCursor(action, modifiers);
  // The search goes on in the direction of the key, then turns back if nothing is there. With rows
  // title, order, order, title, order, footer: Down from row 2 lands on the title at 3 and moves
  // on to 4; End lands on the footer at 5, finds nothing after it and returns to 4; Home lands on
  // 0 and goes forward to 1.
  const bool back = action == MoveUp || action == MovePrevious || action == MovePageUp ||
                    action == MoveHome || action == MoveLeft;
  QModelIndex found = nearestRow(next, back ? -1 : 1);
  if (!found.isValid()) found = nearestRow(next, back ? 1 : -1);
  return found.isValid() ? found : currentIndex();
}

void PosOrderListView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  // A press places the cursor itself; by keyboard the focus lands on the first order in view.
  if (event->reason() == Qt::MouseFocusReason) return;
  if (currentIndex().isValid() && currentIndex().flags().testFlag(Qt::ItemIsSelectable)) return;
  // The row under the top left corner may be a day title, in which case the order after it is
  // taken.
  const QModelIndex first = nearestRow(indexAt(QPoint(1, 1)), 1);
  if (first.isValid()) setCurrentIndex(first);
}

// ---- shimmer -----------------------------------------------------------------------------------

PosOrderManagementShimmer::PosOrderManagementShimmer(QWidget* parent) : QWidget(parent) {
  setObjectName(u"posOrderShimmer"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);
  // Two sections standing for days, with 2 and 4 placeholder rows, each under a short bar in place
  // of the title.
  for (int rows : {2, 4}) {
    auto* section = new QWidget;
    section->setObjectName(u"shimmerSection"_s);
    auto* inner = new QVBoxLayout(section);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(8);
    inner->addWidget(new basekit::Skeleton(20, 120, 6), 0, Qt::AlignLeft);
    for (int i = 0; i < rows; ++i) {
      auto* row = new basekit::Skeleton(PosOrderRowGeometry::kFirstLine, std::nullopt, 12);
      row->setObjectName(u"shimmerRow"_s);
      inner->addWidget(row);
    }
    column->addWidget(section);
  }
  column->addStretch(1);
}

// ---- widget ------------------------------------------------------------------------------------

PosOrderManagementWidget::PosOrderManagementWidget(PosOrderListDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), alive_(std::make_shared<bool>(true)) {
  setObjectName(u"posOrderList"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget;
  column->addWidget(stack_);

  shimmer_ = new PosOrderManagementShimmer;
  stack_->addWidget(shimmer_);

  auto* empty = new QLabel;
  empty->setObjectName(u"posOrderEmpty"_s);
  empty->setPixmap(QPixmap(assetPath(u"assets/images/empty_cart.png"_s))
                       .scaledToHeight(Scale::px(Scale::w(160)), Qt::SmoothTransformation));
  empty->setAlignment(Qt::AlignCenter);
  empty_ = empty;
  stack_->addWidget(empty_);

  model_ = new PosOrderListModel(deps_.currency, this);
  delegate_ = new PosOrderListDelegate(
      model_,
      [this](const PosOrder& order) {
        PosOrderRowInputs inputs;
        // Runs when an order has no cached layout, not at each paint. A change in the currency,
        // the session or the print state therefore shows only once the layout has been dropped.
        inputs.currency = deps_.currency ? deps_.currency() : Currency::usd;
        const PosOrderActionContext context =
            deps_.actionContext ? deps_.actionContext() : PosOrderActionContext{};
        const PosOrderActionSet set = posOrderActionSet(order, context, false);
        // A list row offers just the first row of the action set. activate() looks its button up
        // in the same row, so the two must change together.
        if (!set.rows.empty()) inputs.actions = set.rows.front();
        inputs.canChangeOwner = order.canChangeOwner(context.session);
        inputs.printHighlighted = printActionHighlighted(deps_.actions.printer.get(), idOf(order));
        return inputs;
      },
      this);

  view_ = new PosOrderListView;
  view_->setObjectName(u"posOrderRows"_s);
  view_->setModel(model_);
  view_->setItemDelegate(delegate_);
  view_->setUniformItemSizes(false);
  view_->setLayoutMode(QListView::Batched);
  view_->setBatchSize(200);
  view_->setSelectionMode(QAbstractItemView::NoSelection);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setFocusPolicy(Qt::StrongFocus);
  view_->setStyleSheet(u"QListView { background: transparent; }"_s);
  view_->setAccessibleName(kitText("common.posOrders"));
  view_->onActivate = [this](const QModelIndex& index) {
    const PosOrderListRow& row = model_->rowAt(index.row());
    if (row.order) activate(*row.order, row_control::card);
  };
  refresher_ = new PullToRefresh(
      view_, [this] { onRefresh(); }, deps_.timers);
  stack_->addWidget(refresher_);
  // The mouse, wheel and resize events of a scroll area arrive at its viewport, so eventFilter()
  // watches that and not the view.
  view_->viewport()->installEventFilter(this);
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkEnd(); });
  // The rows are laid out in scaled units: a new scale lays them out again, even at the same
  // width, or the cached boxes no longer hold their text.
  connect(&Scale::instance(), &Scale::changed, this, [this] {
    delegate_->invalidate();
    view_->doItemsLayout();
    view_->viewport()->update();
  });

  // render() is what changes the page later, so without a cubit the empty page stays.
  stack_->setCurrentWidget(empty_);
  if (deps_.cubit)
    bindState(this, *deps_.cubit, [this](const PosOrderState& state) { render(state); });
  if (deps_.actions.printer)
    if (auto failures = deps_.actions.printer->printFailures())
      bindState(this, *failures, [this](const auto&) {
        // The print highlight is part of the cached layout, so the cache must go before the
        // repaint for a new failure to show.
        delegate_->invalidate();
        view_->viewport()->update();
      });
}

PosOrderManagementWidget::~PosOrderManagementWidget() {
  *alive_ = false;
}

QString PosOrderManagementWidget::shown() const {
  if (stack_->currentWidget() == shimmer_) return u"shimmer"_s;
  if (stack_->currentWidget() == empty_) return u"empty"_s;
  return u"list"_s;
}

// Follows the cubit's state. A state with the same days and status as the last is passed over, so
// a change in its other fields alone does not get here.
void PosOrderManagementWidget::render(const PosOrderState& state) {
  if (shownDays_ == state.mapOrders && shownStatus_ == state.status) return;
  shownDays_ = state.mapOrders;
  shownStatus_ = state.status;
  if (state.status == PosOrderStatus::loading) {
    loadingMore_ = false;
    setFooter(LoadStatus::idle);
    stack_->setCurrentWidget(shimmer_);
    // The model is kept up to date behind the shimmer, so the rows are in place when the list page
    // returns.
    model_->setDays(state.mapOrders);
    return;
  }
  model_->setDays(state.mapOrders);
  // A failed load leaves the footer to its callback (failed after a next page).
  if (state.status == PosOrderStatus::success && !loadingMore_)
    setFooter(state.hasReachMax ? LoadStatus::noMore : LoadStatus::idle);
  stack_->setCurrentWidget(state.orderCount() == 0 ? empty_ : static_cast<QWidget*>(refresher_));
}

void PosOrderManagementWidget::setFooter(LoadStatus status) {
  model_->setFooter(status);
}

void PosOrderManagementWidget::resizeEvent(QResizeEvent* event) {
  ScreenBase::resizeEvent(event);
  followWidth();
}

// Called for the widget's and the viewport's resizes, as a scroll bar that appears narrows the
// viewport alone. The width before the first layout may be zero and is ignored. The new width must
// be set before the items are laid out, because their heights depend on it.
void PosOrderManagementWidget::followWidth() {
  const int width = view_->viewport()->width();
  if (width > 0 && width != delegate_->width()) {
    delegate_->setWidth(width);
    view_->doItemsLayout();
  }
}

// Starts again at the first page, without touching the pull indicator or the footer.
void PosOrderManagementWidget::reload() {
  if (!deps_.cubit) return;
  GetPosOrdersArgs args;
  args.pageIndex = 1;
  run(deps_.cubit->onGetPosOrders(deps_.shopId ? deps_.shopId() : QString(), std::move(args)),
      u"posOrder reload"_s);
}

void PosOrderManagementWidget::onRefresh() {
  if (!deps_.cubit) return;
  GetPosOrdersArgs args;
  args.pageIndex = 1;
  // The controller must be told of either outcome, or the pull indicator would stay in its
  // refreshing state. The load can outlive the widget, hence the guarded pointer.
  args.callback = [self = QPointer<PosOrderManagementWidget>(this)](std::optional<QString> error) {
    if (!self) return;
    if (error)
      self->refresher_->controller()->refreshFailed();
    else
      self->refresher_->controller()->refreshCompleted();
  };
  run(deps_.cubit->onGetPosOrders(deps_.shopId ? deps_.shopId() : QString(), std::move(args)),
      u"posOrder refresh"_s);
}

// Asks for the next page as soon as any part of the footer is in view, and only while the list
// page is shown.
void PosOrderManagementWidget::checkEnd() {
  if (model_->rowCount() == 0 || stack_->currentWidget() != refresher_) return;
  const QRect footer = view_->visualRect(model_->index(model_->rowCount() - 1));
  if (footer.isValid() && footer.intersects(view_->viewport()->rect())) loadMore();
}

void PosOrderManagementWidget::loadMore() {
  // Scrolling calls this many times while the footer is in view; `loadingMore_` lets one request
  // through until its callback has run.
  if (!deps_.cubit || loadingMore_) return;
  const PosOrderState& state = deps_.cubit->state();
  if (state.hasReachMax || state.status == PosOrderStatus::loading || state.orderCount() == 0)
    return;
  // Set before the request starts, so that a state arriving during it finds the flag and render()
  // leaves the footer alone.
  loadingMore_ = true;
  setFooter(LoadStatus::loading);
  GetPosOrdersArgs args;
  args.callback = [self = QPointer<PosOrderManagementWidget>(this)](std::optional<QString> error) {
    if (!self) return;
    self->loadingMore_ = false;
    if (error) {
      self->setFooter(LoadStatus::failed);
      return;
    }
    self->setFooter(self->deps_.cubit->hasReachMax() ? LoadStatus::noMore : LoadStatus::idle);
  };
  run(deps_.cubit->onGetPosOrders(deps_.shopId ? deps_.shopId() : QString(), std::move(args)),
      u"posOrder load more"_s);
}

// Turns raw viewport events into presses on controls, refreshes and page loads. Apart from an
// upward wheel turn at the top, events go on to the base class, so the view still scrolls and
// moves as usual.
bool PosOrderManagementWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_->viewport()) return ScreenBase::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Resize:
      followWidth();
      break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) pressAt_ = mouse->position().toPoint();
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const auto pressed = pressAt_;
      // Cleared on release of any button, so one press can never serve two releases.
      pressAt_.reset();
      if (mouse->button() != Qt::LeftButton || !pressed) break;
      const QPoint at = mouse->position().toPoint();
      // A release too far from its press is a drag, not a click. The distance is |dx| + |dy|: 3
      // across and 4 down count as 7.
      if ((at - *pressed).manhattanLength() >= PullToRefresh::kDragSlop) break;
      const QModelIndex index = view_->indexAt(at);
      if (!index.isValid()) break;
      const PosOrderListRow& row = model_->rowAt(index.row());
      if (row.kind == PosOrderListRow::Kind::footer) {
        if (model_->footer() == LoadStatus::failed) loadMore();
        break;
      }
      if (!row.order) break;
      const QRect cell = view_->visualRect(index);
      const QString control = delegate_->geometry(index.row()).controlAt(at - cell.topLeft());
      if (!control.isEmpty()) {
        // Copied because the row points into the model's days: what the action sets off may
        // replace them while it is still using the order.
        const PosOrder order = *row.order;
        view_->setCurrentIndex(index);
        activate(order, control);
      }
      break;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      QScrollBar* bar = view_->verticalScrollBar();
      const int dy = wheel->angleDelta().y();
      if (dy > 0 && bar->value() == bar->minimum()) {
        // At the top, upward turns add up until they make a pull. A usual wheel notch is 120, so
        // two notches count as 240. Any other wheel event, such as a turn down, starts the sum
        // again from 0.
        wheelPull_ += dy;
        if (wheelPull_ >= kWheelPull &&
            refresher_->controller()->status() != RefreshController::Status::refreshing) {
          wheelPull_ = 0;
          refresher_->controller()->requestRefresh();
          onRefresh();
        }
        // Consumed, since the list has nowhere further up to scroll.
        return true;
      }
      wheelPull_ = 0;
      // Pulling up at the end asks for the next page (a failed one again).
      if (dy < 0 && bar->value() == bar->maximum()) {
        // A list too short to scroll has its minimum equal to its maximum and sends no scroll
        // changes, so there the wheel is what asks for more. The failed text is cleared first;
        // loadMore() then sets the loading one if it goes ahead.
        if (model_->footer() == LoadStatus::failed) setFooter(LoadStatus::idle);
        loadMore();
      }
      break;
    }
    default:
      break;
  }
  return ScreenBase::eventFilter(watched, event);
}

// In viewport coordinates; empty when the order is not listed or lacks the control. Rounding goes
// outwards so that the whole control is covered: from 10.4 to 20.2 becomes 10 to 21.
QRect PosOrderManagementWidget::controlRect(const QString& orderId, const QString& control) const {
  const auto row = model_->rowOf(orderId);
  if (!row) return {};
  const QRect cell = view_->visualRect(model_->index(*row));
  if (!cell.isValid()) return {};
  const QRectF box = delegate_->geometry(*row).controlRect(control);
  if (box.isEmpty()) return {};
  return box.translated(cell.topLeft()).toAlignedRect();
}

// The order's id and the control's name joined by a slash, such as "A1/card" for id "A1"; empty
// over titles, the footer and the gaps around a card.
QString PosOrderManagementWidget::controlAt(QPoint at) const {
  const QModelIndex index = view_->indexAt(at);
  if (!index.isValid()) return {};
  const PosOrderListRow& row = model_->rowAt(index.row());
  if (!row.order) return {};
  const QString control =
      delegate_->geometry(index.row()).controlAt(at - view_->visualRect(index).topLeft());
  return control.isEmpty() ? QString() : idOf(*row.order) + u'/' + control;
}

// Keeps one actions object per order id and reuses it while the order is equal to the one it was
// made for. Once the order has changed a new object is made, so an action never works on outdated
// totals or status.
PosOrderActions* PosOrderManagementWidget::actionsFor(const PosOrder& order) {
  auto& held = actions_[idOf(order)];
  if (held && held->deps().order == order) return held;
  PosOrderActionsDeps deps = deps_.actions;
  deps.isDetail = false;
  deps.order = order;
  if (!deps.detail) deps.detail = deps_.detail;
  // The guard matters because the actions may report back after a dialog or request, when the list
  // may be gone.
  deps.refreshOrders = [self = QPointer<PosOrderManagementWidget>(this)](bool refresh) {
    if (self && refresh) self->reload();
  };
  held = new PosOrderActions(this, std::move(deps));
  return held;
}

// Carries out a press or the Enter key on an order. The card, owner and transactions controls are
// handled first; any other name must be one of the shortcut actions, else nothing happens.
void PosOrderManagementWidget::activate(const PosOrder& order, const QString& control) {
  if (control == row_control::card) {
    run(openDetail(order), u"posOrder detail"_s);
    return;
  }
  if (control == row_control::owner) {
    // Checked again, since the chip was laid out with the session of that time and the right may
    // have changed since.
    if (order.canChangeOwner(deps_.actionContext ? deps_.actionContext().session : OrderSession{}))
      run(openOwner(order), u"posOrder owner"_s);
    return;
  }
  if (control == row_control::transactions) {
    run(openTransactions(order), u"posOrder transactions"_s);
    return;
  }
  const auto action = row_control::action(control);
  if (!action) return;
  const PosOrderActionContext context =
      deps_.actionContext ? deps_.actionContext() : PosOrderActionContext{};
  // Worked out afresh from the present context: the painted button may come from an older cached
  // layout. A button that is now missing or disabled does nothing.
  const PosOrderActionSet set = posOrderActionSet(order, context, false);
  if (set.rows.empty()) return;
  const auto& buttons = set.rows.front();
  const auto button =
      std::find_if(buttons.begin(), buttons.end(),
                   [&](const PosOrderActionButton& b) { return b.action == *action; });
  if (button == buttons.end() || !button->enabled) return;
  QPointer<PosOrderActions> actions = actionsFor(order);
  // Read out now, because `order` is a reference that may be gone by the time addOrder() calls
  // back.
  const bool partial = order.canRefundPartial;
  QPointer<PosOrderManagementWidget> self(this);
  switch (*action) {
    case PosOrderAction::print:
      actions->addOrder([actions] {
        if (actions) actions->handlePrint();
      });
      break;
    case PosOrderAction::reject:
      actions->addOrder([actions] {
        if (actions) actions->onReject();
      });
      break;
    case PosOrderAction::confirm:
      actions->addOrder([actions] {
        if (actions) actions->onConfirm();
      });
      break;
    case PosOrderAction::pay:
      actions->addOrder([actions, self] {
        if (actions && self) self->run(actions->onPayment(true), u"posOrder pay"_s);
      });
      break;
    case PosOrderAction::refund:
      actions->addOrder([actions, self, partial] {
        if (actions && self) self->run(actions->handleRefund(partial), u"posOrder refund"_s);
      });
      break;
    case PosOrderAction::edit:
      actions->addOrder([actions, self] {
        if (actions && self) self->run(actions->handleVoidOrder(), u"posOrder edit"_s);
      });
      break;
    default:
      break;
  }
}

// Takes the order by value: the coroutine is suspended while the dialog is open, long after the
// caller's order may have been replaced. openOwner() and openTransactions() do the same.
QCoro::Task<> PosOrderManagementWidget::openDetail(PosOrder order) {
  QPointer<PosOrderManagementWidget> self(this);
  const QString id = idOf(order);
  const QString number = order.incrementId ? QString::number(*order.incrementId) : QString();
  std::optional<bool> result;
  if (deps_.openDetail) {
    auto shown = deps_.openDetail(this, number, id);
    result = co_await std::move(shown);
  } else {
    auto shown = PosOrderModal::showOrderDetailModal(this, number, id);
    result = co_await std::move(shown);
  }
  // After the wait the widget may be gone, or the order may have left the list; then there is no
  // row to bring up to date.
  if (!self || !self->model_->rowOf(id)) co_return;
  if (result == true) {
    self->reload();
    co_return;
  }
  // The dialog may close without a result although the order was altered in it. A grand total in
  // the detail state that differs from the one at opening, say 15 against 20, still reloads the
  // list.
  const auto held = self->deps_.detail ? self->deps_.detail->state().order : std::nullopt;
  if (held && held->grandTotal != order.grandTotal) self->reload();
}

QCoro::Task<> PosOrderManagementWidget::openOwner(PosOrder order) {
  QPointer<PosOrderManagementWidget> self(this);
  const QString id = idOf(order);
  std::optional<bool> result;
  if (deps_.openOwner) {
    auto shown = deps_.openOwner(this, order);
    result = co_await std::move(shown);
  } else {
    auto shown = PosOrderModal::showChangeOwnerModal(this, order);
    result = co_await std::move(shown);
  }
  // A dismissed dialog gives no value, which does not compare equal to true, so only a confirmed
  // change reloads.
  if (self && result == true && self->model_->rowOf(id)) self->reload();
}

// Only shows the transactions; nothing is reloaded when the sheet closes.
QCoro::Task<> PosOrderManagementWidget::openTransactions(PosOrder order) {
  const QString id = idOf(order);
  if (deps_.openTransactions) {
    auto shown = deps_.openTransactions(this, id, order.hasTip());
    co_await std::move(shown);
    co_return;
  }
  ListTransactionSheetDeps sheet;
  sheet.detail = deps_.detail;
  sheet.currency = deps_.currency ? std::optional<Currency>(deps_.currency()) : std::nullopt;
  auto shown = PosOrderModal::showTransactionModal(this, id, std::move(sheet));
  co_await std::move(shown);
}

}  // namespace zelmora
