/*
 * Builds the table management page in a phone or a desktop form, along with the painted card grid
 * and the route that creates the page. Searches, group choices and help requests go to the table
 * cubit, and on the desktop slices of its state come back through bindSlice to redraw the header,
 * the area, the search text and the selected tab. The desktop area is a stack showing a shimmer, a
 * placeholder, a grid or a plan. Grid, plan, counts and the clear button come and go with the
 * state, so the tab order is chained again after each render. Loading starts after the first
 * layout.
 */
#include "app/presentation/features/table/screens/table_screen.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/json/date_time.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/error_routing.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/features/table/screens/mobile_table_screen.h"
#include "app/presentation/features/table/table_card_host_impl.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/holder_closer.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/table_card_host.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"
#include "app/presentation/widgets/order/table_visualize_widget.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {

namespace {

constexpr QRgb kLegendBar = 0xFFF4F5F5;
constexpr QRgb kClearInk = 0xFFFB7331;
constexpr QRgb kClearFace = 0xFFFFF2EB;
// Keys of the waiting searches in debounce_. onGetTables cancels by the same two tags, so a search
// scheduled under another tag would escape that cancel.
const QString kFilterTag = u"table_mgm_filter"_s;
const QString kPhoneFilterTag = u"table_search"_s;

// Reads the app's Clock, so the layout time and the cached minute in paint come from one source.
DateTime nowTime() {
  return DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds());
}

// Returns the bar without a parent. buildDesktop puts it over the area, outside any layout, so its
// own row layout must give it a usable size hint.
QWidget* makeLegend() {
  auto* bar = new RoundedFace(color(kLegendBar), 12);
  bar->setObjectName(u"tableStatusLegend"_s);
  auto* row = new QHBoxLayout(bar);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, Scale::px(Scale::w(10)), pad, Scale::px(Scale::w(10)));
  row->setSpacing(Scale::px(Scale::w(8)));
  bool first = true;
  for (const TableLegendEntry& e : tableStatusLegend()) {
    // This comes on top of the row's spacing, so two entries stand further apart than an icon and
    // its own name.
    if (!first) row->addSpacing(Scale::px(Scale::w(16)));
    first = false;
    auto* icon = new SvgIcon(QString::fromLatin1(e.icon),
                             SvgIcon::Options{.width = 20, .height = 20, .tint = color(e.color)});
    icon->setObjectName(u"legendIcon"_s);
    row->addWidget(icon);
    // The status colours are deepened until the name reads on the bar.
    auto* name = new ThemedLabel(toName(e.status), TextRole::bodyMedium,
                                 color(TableCardPainter::readableOn(e.color, kLegendBar)));
    name->setObjectName(u"legendName"_s);
    row->addWidget(name);
  }
  auto* shadow = new QGraphicsDropShadowEffect(bar);
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 2);
  shadow->setColor(QColor(0, 0, 0, 40));
  bar->setGraphicsEffect(shadow);
  return bar;
}

QWidget* makeShimmer() {
  auto* box = new QWidget;
  box->setObjectName(u"tableListShimmer"_s);
  auto* grid = new QGridLayout(box);
  const int gap = Scale::px(Scale::w(16));
  grid->setContentsMargins(gap, gap, gap, gap);
  grid->setSpacing(gap);
  // Ten cells in six columns fill row 0 and the first four places of row 1.
  for (int i = 0; i < 10; ++i) {
    auto* cell = new Skeleton(160, 160, 16);
    cell->setObjectName(u"tableItemShimmer"_s);
    // Cell 7, for example, lands in row 7 / 6 = 1 and column 7 % 6 = 1. Sharing kColumns keeps the
    // placeholders in as many columns as the real grid.
    grid->addWidget(cell, i / TableSimpleListWidget::kColumns, i % TableSimpleListWidget::kColumns);
  }
  // Row 2 holds no cell, so giving it the stretch pushes both filled rows to the top instead of
  // spreading them over the height.
  grid->setRowStretch(2, 1);
  return box;
}

QWidget* makeNothingHere() {
  auto* picture = new QLabel;
  picture->setObjectName(u"nothing_here"_s);
  const int side = Scale::px(Scale::w(200));
  picture->setPixmap(QPixmap(assetPath(u"assets/images/nothing_here.png"_s))
                         .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  return picture;
}

}  // namespace

// The vector is built on the first call and lives until the program ends, so callers may keep the
// reference. Its order is the order shown on screen.
const std::vector<TableLegendEntry>& tableStatusLegend() {
  static const std::vector<TableLegendEntry> legend{
      {TableStatusEnum::occupied, "assets/icons/table_status_occupied.svg", 0xFFFB7331},
      {TableStatusEnum::done, "assets/icons/table_status_done.svg", 0xFF48C70C},
      {TableStatusEnum::needHelp, "assets/icons/table_status_help.svg", 0xFFEE6227},
      {TableStatusEnum::printed, "assets/icons/ic_print.svg", 0xFFFFC226},
  };
  return legend;
}

// ---- the grid -------------------------------------------------------------------------------

TableCardDelegate::TableCardDelegate(const TableGridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// Gives one size for all indexes, as setUniformItemSizes requires. It stays 160 by 160 until the
// grid's first resize sets the real cell.
QSize TableCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return cell_;
}

// Looks up a kept layout by table id and recomputes it only when stale, so scrolling and focus
// changes mostly just draw. Tables without an id share the empty key, and comparing the whole
// table keeps one from being drawn with another's layout.
void TableCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const auto& rows = model_->rows();
  // The list may be unset, and an index may lie outside it. Such a cell is left blank.
  if (!rows || index.row() < 0 || index.row() >= static_cast<int>(rows->size())) return;
  const TableInfo& table = (*rows)[static_cast<std::size_t>(index.row())];
  // The gap is taken off each side of the cell, so neighbouring cards stand two gaps apart.
  const int gap = Scale::px(Scale::w(8));
  const QRectF rect = QRectF(option.rect).adjusted(gap, gap, -gap, -gap);
  const DateTime at = nowTime();
  // Whole minutes by integer division: 150'000'000 microseconds give 2, and so does every moment
  // until 180'000'000. Paints within one minute can therefore share a layout.
  const qint64 minute = at.microsecondsSinceEpoch() / 60'000'000;
  const QString id = table.id.value_or(QString());
  auto it = kept_.find(id);
  // The minute counts as a reason to lay out again because the layout is computed for the time
  // `at`, even when the table and size are unchanged.
  if (it == kept_.end() || !(it->second.table == table) || it->second.size != rect.size() ||
      it->second.minute != minute) {
    Kept k{table, rect.size(), minute,
           // Both grids draw the card with every option off.
           TableCardPainter::layout(table, {}, rect.size(), at)};
    it = kept_.insert_or_assign(id, std::move(k)).first;
  }
  // The view hands the same painter to the next item, so the pen, brush and render hint set here
  // must be undone before returning.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  TableCardPainter::paint(*painter, rect, it->second.layout);
  // The focus ring is drawn 3 pixels outside the card, in the margin that the gap left free.
  if (option.state & QStyle::State_HasFocus) {
    QPen pen(color(AppColors::primary), 2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect.adjusted(-3, -3, 3, 3), 18, 18);
  }
  painter->restore();
}

TableCardGrid::TableCardGrid(QListView::Flow flow, SharedList<TableInfo> tables,
                             std::shared_ptr<TableCardHost> host, QWidget* parent)
    : QListView(parent), host_(std::move(host)) {
  setObjectName(u"tableGrid"_s);
  // The first function answers the model's roles and the second gives the id by which it tells
  // rows apart.
  model_ = new TableGridModel(
      [](const TableInfo& t, int role) -> QVariant {
        // The card is only painted, so the accessible role is what gives assistive tools a name
        // for it.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return t.name.value_or(QString());
        return {};
      },
      [](const TableInfo& t) { return t.id.value_or(QString()); }, this);
  delegate_ = new TableCardDelegate(model_, this);
  setModel(model_);
  setItemDelegate(delegate_);
  setViewMode(QListView::IconMode);
  // Static keeps cards from being dragged about, which icon mode would otherwise allow, and Adjust
  // lays them out again when the view is resized.
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setFlow(flow);
  setWrapping(true);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  model_->setRows(std::move(tables));
  connect(this, &QListView::clicked, this, [this](const QModelIndex& i) { open(i); });
  minute_.setInterval(60s);
  // Item views draw in their viewport, so the update goes there and not to the view itself. The
  // repaint makes the delegate notice the new minute and lay the visible cards out again.
  connect(&minute_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
  minute_.start();
}

void TableCardGrid::setTables(SharedList<TableInfo> tables) {
  model_->setRows(std::move(tables));
}

// The delegate and the grid must get the same cell size, and both before the base handler, which
// lays the items out. cellForViewport is pure virtual here and cannot be called from this class's
// constructor, so the sizing is done on resize.
void TableCardGrid::resizeEvent(QResizeEvent* event) {
  const QSize cell = cellForViewport();
  delegate_->setCellSize(cell);
  setGridSize(cell);
  QListView::resizeEvent(event);
}

void TableCardGrid::keyPressEvent(QKeyEvent* event) {
  // Without a current card the key goes on to QListView like all others.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      currentIndex().isValid()) {
    open(currentIndex());
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

// Clicks and the Return key both end here. The row is checked against the current list, and the
// host's task runs on without being waited for.
void TableCardGrid::open(const QModelIndex& index) {
  const auto& rows = model_->rows();
  if (!host_ || !rows || !index.isValid() || index.row() >= static_cast<int>(rows->size())) return;
  unawaited(host_->open((*rows)[static_cast<std::size_t>(index.row())]));
}

TableSimpleListWidget::TableSimpleListWidget(SharedList<TableInfo> tables,
                                             std::shared_ptr<TableCardHost> host, int bottomStrip,
                                             QWidget* parent)
    : TableCardGrid(QListView::LeftToRight, std::move(tables), std::move(host), parent) {
  // A row is as tall as a sixth of the width, so scrolling by whole items would jump far.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMouseTracking(false);
  // The legend lies over this strip, never over a card.
  setViewportMargins(0, 0, 0, bottomStrip);
}

// A viewport 700 wide gives 700 / 6 = 116, and six cells take 696 of it, so rounding down keeps
// the sixth card from wrapping. The lower limit of 1 keeps the cell from being empty while the
// viewport is narrower than six pixels.
QSize TableSimpleListWidget::cellForViewport() const {
  const int side = std::max(1, viewport()->width() / kColumns);
  return {side, side};
}

// ---- the screen -----------------------------------------------------------------------------

TableScreen::TableScreen(TableScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), debounce_(deps_.timers) {
  setObjectName(u"tableScreen"_s);
  // Must come before either layout is built, since both pass deps_.host on to their cards.
  if (!deps_.host) deps_.host = std::make_shared<KioskTableCardHost>(deps_.tables, deps_.shopId);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The form is chosen once, at construction. In the phone form the desktop pointers such as
  // search_, legend_ and area_ stay null, which the shared methods check.
  if (AppHandler::instance().isSmallDevice()) {
    MobileTableActions actions;
    actions.search = [this](const QString& text) {
      // The text is captured by value because the call runs later, after a pause in typing. A
      // search passes no group and a group choice passes an empty text, so one request never
      // carries both.
      debounce_.debounce(kPhoneFilterTag, 500ms, [this, text] { onGetTables(text, std::nullopt); });
    };
    actions.chooseGroup = [this](const TableGroup& group) { onGetTables(QString(), group); };
    actions.clearAll = [this] { onClearTable(); };
    mobile_ = new MobileTableScreen(deps_.tables, deps_.groups, deps_.host, std::move(actions));
    column->addWidget(mobile_, 1);
  } else {
    buildDesktop(column);
  }
  listenAndLoad();
}

// Creates the widgets first and binds the state last, because the bound callbacks use header_,
// search_, tabs_ and the area stack.
void TableScreen::buildDesktop(QVBoxLayout* column) {
  header_ = new QWidget;
  header_->setObjectName(u"tableHeader"_s);
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->setSpacing(Scale::px(Scale::w(16)));
  // The stretch takes index 0 of the row and pushes the rest to the right. renderHeader relies on
  // it when it inserts the counts at index 1.
  headerRow->addStretch(1);
  auto* appBar = new TabletAppBar(kitText("common.tableManagement"), {.trailing = header_});
  appBar->setObjectName(u"tableAppBar"_s);
  column->addWidget(appBar);

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  const int pad = Scale::px(Scale::w(16));
  bodyColumn->setContentsMargins(pad, pad, pad, 0);
  bodyColumn->setSpacing(Scale::px(Scale::w(12)));
  auto* filterRow = new QHBoxLayout;
  filterRow->setSpacing(Scale::px(Scale::w(16)));
  search_ = new QLineEdit;
  search_->setObjectName(u"tableSearch"_s);
  search_->setPlaceholderText(kitText("common.searchProductHint"));
  search_->setClearButtonEnabled(true);
  filterRow->addWidget(search_, 1);
  const auto& kiosk = deps_.tables->state();
  tabs_ =
      new TableGroupTabWidget([this](const TableGroup& group) { onGetTables(QString(), group); },
                              kiosk.tableGroup ? kiosk.tableGroup->id : std::nullopt, deps_.groups);
  tabs_->setObjectName(u"tableGroupTabs"_s);
  filterRow->addWidget(tabs_, 0);
  bodyColumn->addLayout(filterRow);

  area_ = new QWidget;
  area_->setObjectName(u"tableArea"_s);
  areaStack_ = new QStackedLayout(area_);
  shimmer_ = makeShimmer();
  nothing_ = makeNothingHere();
  areaStack_->addWidget(shimmer_);
  areaStack_->addWidget(nothing_);
  bodyColumn->addWidget(area_, 1);
  column->addWidget(body, 1);

  // The legend is a child of area_ but not a page of the stack, so it stays visible whichever page
  // is shown. placeLegend has to position it.
  legend_ = makeLegend();
  legend_->setParent(area_);
  legend_->raise();

  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Clearing or editing the field restarts nothing at once: the request goes out after a second,
    // without the blanks around the text.
    debounce_.debounce(kFilterTag, 1s, [this, text] { onGetTables(text.trimmed(), std::nullopt); });
  });

  // The defaulted comparison lets bindSlice tell whether a count has changed, so other state
  // changes leave the header alone.
  struct Counts {
    std::int64_t free, occupied, booked, done;
    bool operator==(const Counts&) const = default;
  };
  bindSlice(
      this, *deps_.tables,
      [](const KioskTableState& s) {
        return Counts{s.freeTables, s.occupiedTables, s.bookedTables, s.doneTables};
      },
      [this](const Counts&) { renderHeader(deps_.tables->state()); });
  // The list is compared by address and never read through this pointer. That is cheap, and a new
  // list redraws the area even if its content is equal, but changing a list in place would go
  // unnoticed.
  struct AreaKey {
    KioskTableStatus status;
    std::optional<TableGroup> group;
    const void* list;
    bool operator==(const AreaKey&) const = default;
  };
  bindSlice(
      this, *deps_.tables,
      [](const KioskTableState& s) {
        return AreaKey{s.status, s.tableGroup, s.tables.get()};
      },
      [this](const AreaKey&) { renderArea(deps_.tables->state()); });
  bindSlice(
      this, *deps_.tables, [](const KioskTableState& s) { return s.filter; },
      [this](const std::optional<QString>& f) { onFilterChanged(f); });
  bindSlice(
      this, *deps_.tables,
      [](const KioskTableState& s) {
        return s.tableGroup ? s.tableGroup->id : std::optional<QString>();
      },
      [this](const std::optional<QString>& id) { tabs_->setSelectedGroupId(id); });

  // The tabs are rebuilt when the groups change (the tab strip listens first).
  if (deps_.groups)
    bindSlice(
        this, *deps_.groups, [](const TableState& s) { return s.tableGroups.get(); },
        [this](const void*) { chainFocus(); });
}

void TableScreen::listenAndLoad() {
  // Everything below waits for the first layout, including the binding to help requests.
  afterFirstLayout(this, [this] {
    if (deps_.notifications) {
      deps_.notifications->resetTable();
      const auto onHelp = [this] {
        // resetTable below may itself cause a state change that calls this again. This check ends
        // that second call.
        if (!deps_.notifications->state().needHelp) return;
        // This refers into the cubit's state, so it has to be used before resetTable can replace
        // that state.
        const auto& table = deps_.notifications->state().table;
        // A request without a table or a table id is passed on as an empty string.
        deps_.tables->helpTable(table && table->tableId ? *table->tableId : QString());
        deps_.notifications->resetTable();
      };
      // The phone answers every state that asks for help, the tablet each change to asking.
      if (mobile_)
        bindState(this, *deps_.notifications, [onHelp](const NotificationState&) { onHelp(); });
      else
        bindSlice(
            this, *deps_.notifications, [](const NotificationState& s) { return s.needHelp; },
            [onHelp](bool) { onHelp(); });
    }
    // The first load has no search text and asks for the first group, or for none when there are
    // no groups.
    unawaited(deps_.tables->getTables(QString(), deps_.shopId ? deps_.shopId() : QString(),
                                      firstGroup()));
  });
}

// Waiting searches capture this screen, so they are cancelled before its members go away.
TableScreen::~TableScreen() {
  debounce_.cancelAll();
}

const KioskTableState& TableScreen::tablesState() const {
  return deps_.tables->state();
}

// Returns a copy, so the result stays valid when the groups change later. The list pointer in the
// state must be set, since it is read without a check.
std::optional<TableGroup> TableScreen::firstGroup() const {
  if (!deps_.groups) return std::nullopt;
  const auto& groups = *deps_.groups->state().tableGroups;
  return groups.empty() ? std::nullopt : std::optional<TableGroup>(groups.front());
}

void TableScreen::onGetTables(const QString& text, std::optional<TableGroup> group) {
  // A tab chosen while a search waits wins over it.
  if (group) {
    // Otherwise a search typed just before the tap would fire up to a second later and replace the
    // chosen group's tables.
    debounce_.cancel(kFilterTag);
    debounce_.cancel(kPhoneFilterTag);
  }
  // The shop id is read at each call, so a load after a change of shop uses the new one.
  unawaited(
      deps_.tables->getTables(text, deps_.shopId ? deps_.shopId() : QString(), std::move(group)));
}

// Only empties the field when the state's filter has become empty, as after choosing a tab. A
// filter with text is not written back, so typing is not disturbed.
void TableScreen::onFilterChanged(const std::optional<QString>& filter) {
  if (!search_) return;
  if ((!filter || filter->isEmpty()) && !search_->text().isEmpty()) {
    // Clearing would emit textChanged and schedule a search with no text and no group, which would
    // undo the tab choice a second later.
    const QSignalBlocker quiet(search_);
    search_->clear();
  }
}

// Replaces the counts on every call but keeps the clear button while it is still needed. Going
// from 0 to 2 done tables creates the button, 2 to 1 leaves it, and 1 to 0 removes it.
void TableScreen::renderHeader(const KioskTableState& state) {
  ++headerBuilds_;
  auto* row = static_cast<QHBoxLayout*>(header_->layout());
  if (counts_) {
    row->removeWidget(counts_);
    counts_->deleteLater();
  }
  std::vector<CountItem> items;
  for (TableTabEnum tab :
       {TableTabEnum::freeTables, TableTabEnum::occupiedTables, TableTabEnum::doneTables})
    items.push_back({toName(tab), static_cast<int>(state.count(tab))});
  counts_ = new CountListWidget(std::move(items));
  counts_->setObjectName(u"tableCounts"_s);
  // Index 1 is right after the stretch, so the new counts stay to the left of a button that
  // already exists.
  row->insertWidget(1, counts_);
  if (state.doneTables > 0 && !clearAll_) {
    auto* face = new QWidget;
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, 0, 0, 0);
    faceRow->setSpacing(Scale::px(Scale::w(8)));
    faceRow->addWidget(
        new SvgIcon(u"assets/icons/ic_clean.svg"_s,
                    SvgIcon::Options{.width = 20, .height = 20, .tint = color(kClearInk)}));
    auto* label = new ThemedLabel(kitText("common.clearAll"), TextRole::labelLarge,
                                  color(TableCardPainter::readableOn(kClearInk, kClearFace)));
    faceRow->addWidget(label);
    ButtonOptions options;
    options.background = color(kClearFace);
    options.height = 44;
    options.padding = QMargins(Scale::px(Scale::w(16)), 0, Scale::px(Scale::w(16)), 0);
    clearAll_ = new ButtonContainer(
        face, [this] { onClearTable(); }, options);
    clearAll_->setObjectName(u"clearAllTables"_s);
    clearAll_->setAccessibleName(kitText("common.clearAll"));
    row->addWidget(clearAll_);
  } else if (state.doneTables <= 0 && clearAll_) {
    row->removeWidget(clearAll_);
    // deleteLater acts only when control returns to the event loop, so the button is hidden at
    // once. The pointer is cleared so that chainFocus skips it and a later done table creates a
    // new one.
    clearAll_->hide();
    clearAll_->deleteLater();
    clearAll_ = nullptr;
  }
  chainFocus();
}

// Links each widget to the next: a search field, two tabs and a grid make three setTabOrder calls.
// The chain is rebuilt whole because the optional widgets may have been replaced since the last
// call.
void TableScreen::chainFocus() {
  std::vector<QWidget*> chain{search_};
  for (QWidget* tab : tabs_->tabs()) chain.push_back(tab);
  if (plan_) chain.push_back(plan_);
  if (grid_) chain.push_back(grid_);
  if (clearAll_) chain.push_back(clearAll_);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

// Serves both layouts. The callback hides the loading state on either outcome, and an empty error
// means success. The error's own text is not shown, only a fixed message.
void TableScreen::onClearTable() {
  showLoading();
  run(deps_.tables->clearAllTable(guarded([this](std::optional<QString> error) {
    hideLoading();
    if (!error)
      ToastContainer::showSuccess(this, kitText("table.clearTableSuccess"),
                                  kitText("common.notification"));
    else
      ToastContainer::showError(this, kitText("table.clearTableFailed"),
                                kitText("common.notification"));
  })),
      u"clearAllTable"_s);
}

// Picks the first form that fits. Grid and plan replace each other, while the shimmer and the
// placeholder only cover them, so a grid is reused when tables come back.
void TableScreen::renderArea(const KioskTableState& state) {
  ++areaBuilds_;
  // Takes the member pointer by reference so that it can be set to null, and works for both the
  // grid and the plan type.
  const auto dropLater = [this](auto*& view) {
    if (!view) return;
    areaStack_->removeWidget(view);
    view->hide();
    view->deleteLater();
    view = nullptr;
  };
  // The shimmer shows only while there is nothing to display. A reload with tables present keeps
  // them on screen.
  if (state.status == KioskTableStatus::loading && state.tables->empty()) {
    areaStack_->setCurrentWidget(shimmer_);
  } else if (state.tables->empty()) {
    areaStack_->setCurrentWidget(nothing_);
  } else if (state.tableGroup && state.tableGroup->isVisualize) {
    dropLater(grid_);
    if (!plan_) {
      plan_ = new TableVisualizeWidget(state.tables, deps_.host);
      plan_->setObjectName(u"tablePlan"_s);
      areaStack_->addWidget(plan_);
    } else {
      plan_->setTables(state.tables);
    }
    areaStack_->setCurrentWidget(plan_);
  } else {
    dropLater(plan_);
    if (!grid_) {
      // The strip is the legend's height plus 24, so a legend of 40 leaves 64 free below the last
      // row.
      grid_ = new TableSimpleListWidget(state.tables, deps_.host,
                                        legend_ ? legend_->sizeHint().height() + 24 : 80);
      areaStack_->addWidget(grid_);
    } else {
      grid_->setTables(state.tables);
    }
    areaStack_->setCurrentWidget(grid_);
  }
  chainFocus();
  if (legend_) {
    // The shown page and the legend are siblings, and switching pages can put the page on top, so
    // the legend is raised again each time.
    legend_->raise();
    placeLegend();
  }
}

QString TableScreen::areaForm() const {
  if (mobile_) return mobile_->areaForm();
  QWidget* now = areaStack_->currentWidget();
  if (now == shimmer_) return u"shimmer"_s;
  if (now == nothing_) return u"nothing"_s;
  if (plan_ && now == plan_) return u"plan"_s;
  return u"grid"_s;
}

// Centres the legend near the bottom edge. In an area of 900 by 600, a legend of 500 by 50 with a
// scaled margin of 12 goes to x = 200 and y = 538. In a very low area y stops at 0.
void TableScreen::placeLegend() {
  if (!legend_ || !area_) return;
  const QSize size = legend_->sizeHint();
  const int x = (area_->width() - size.width()) / 2;
  const int y = area_->height() - size.height() - Scale::px(Scale::w(12));
  legend_->setGeometry(x, std::max(0, y), size.width(), size.height());
}

void TableScreen::resizeEvent(QResizeEvent* event) {
  ScreenBase::resizeEvent(event);
  // No layout moves the legend, so each resize has to. In the phone form this returns at once.
  placeLegend();
}

QWidget* TableScreen::firstFocus() {
  return mobile_ ? mobile_->searchField() : search_;
}

void TableScreen::keyPressEvent(QKeyEvent* event) {
  // Escape goes through the app bar's own back action, so key and button behave alike.
  if (event->key() == Qt::Key_Escape) {
    if (mobile_)
      mobile_->appBar()->back();
    else if (auto* bar = findChild<TabletAppBar*>())
      bar->back();
    event->accept();
    return;
  }
  ScreenBase::keyPressEvent(event);
}

void registerTableRoutes(RouteTable& table) {
  table.setPage(RouteName::table, [](const RouteSettings&) -> QWidget* {
    ServiceLocator& l = ServiceLocator::instance();
    auto kiosk = l.tryGet<KioskTableCubit>();
    // Without a table cubit there is nothing to show, and the route gives no page.
    if (!kiosk) return nullptr;
    auto groups = l.tryGet<TableCubit>();
    if (groups) {
      // Seeding comes before the page is built, because the tabs take their selected group from
      // this state at construction.
      KioskTableSeed seed = kioskTableSeed(groups->state());
      kiosk->init(std::move(seed.tableGroup), std::move(seed.tables),
                  std::move(seed.tableGroupMap));
    }
    TableScreenDeps deps;
    deps.tables = kiosk;
    deps.groups = groups;
    deps.notifications = l.tryGet<NotificationCubit>();
    if (auto user = l.tryGet<UserCubit>())
      deps.shopId = [weak = std::weak_ptr<UserCubit>(user)]() -> QString {
        // The weak pointer keeps the screen and its card host from prolonging the user cubit's
        // life. Once it is gone, or no shop is chosen, the id is empty.
        auto u = weak.lock();
        return u && u->state().currentShop ? u->state().currentShop->shopId.value_or(QString())
                                           : QString();
      };
    auto* page = new TableScreen(std::move(deps));
    // The screen already holds its own share of the cubit through deps, so this one can be moved
    // away.
    closeWithPage(std::move(kiosk), page);
    return page;
  });
}

}  // namespace zelmora
