/*
 * Builds the phone layout of the table screen and keeps it in step with the cubit's state. The
 * constructor creates the fixed widgets first and the bindings last, because the render methods
 * use those widgets without checking them. Typing, tab taps and the clear button go out through
 * `actions_`; their effects come back only as new states. The middle area switches between loading
 * cells, a picture and the grid. The clear button and the grid appear later, on demand, so the
 * keyboard focus order is set again whenever they or the tabs change.
 */
#include "app/presentation/features/table/screens/mobile_table_screen.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "app/common/utils/error_routing.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/table_card_host.h"
#include "app/presentation/widgets/order/table_card_painter.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {

namespace {

// The face colors are used as they stand. The ink and count colors are starting points that go
// through `readableOn` before they are drawn.
constexpr QRgb kPhoneSummaryFace = 0xFFF4F5F5;
constexpr QRgb kPhoneClearInk = 0xFFFB7331;
constexpr QRgb kPhoneClearFace = 0xFFFFF2EB;
constexpr QRgb kPhoneCountOn = 0xFFFB7331;
constexpr QRgb kPhoneCountOff = 0xFF7A838C;
constexpr int kShimmerRows = 4;
constexpr int kShimmerCells = 12;

// The loading cells: 4 rows scrolling sideways, sized to the area's height.
class PhoneTableShimmer final : public QScrollArea {
 public:
  PhoneTableShimmer() {
    setObjectName(u"tableListShimmer"_s);
    setFrameShape(QFrame::NoFrame);
    // With both bars off, the viewport keeps its full height, from which the cell size is worked
    // out.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    auto* inner = new QWidget;
    grid_ = new QGridLayout(inner);
    const int gap = Scale::px(Scale::w(12));
    grid_->setContentsMargins(gap, 0, gap, 0);
    grid_->setSpacing(gap);
    for (int i = 0; i < kShimmerCells; ++i) {
      auto* cell = new Skeleton(100, 87, 16);
      cell->setObjectName(u"tableItemShimmer"_s);
      cells_.push_back(cell);
      // Fills column by column: cell 5 goes to row 1, column 1. Twelve cells in four rows make
      // three columns.
      grid_->addWidget(cell, i % kShimmerRows, i / kShimmerRows);
    }
    // The scroll area takes ownership of `inner`, which has had no parent until now. Its layout is
    // already filled, as the scroll area expects.
    setWidget(inner);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    const int gap = grid_->spacing();
    // The three gaps between the rows come off first. With a viewport 436 high and a gap of 12, a
    // cell is (436 - 36) / 4 = 100 high and 100 / 1.15, rounded to 87, wide. The floor of 1 covers
    // a viewport too low for the gaps.
    const int h = std::max(1, (viewport()->height() - gap * (kShimmerRows - 1)) / kShimmerRows);
    const int w =
        std::max(1, static_cast<int>(std::lround(h / TableSimpleListMobileWidget::kCrossToMain)));
    for (QWidget* cell : cells_) cell->setFixedSize(w, h);
    // The scroll area does not resize its content by itself here, so the content must be fitted to
    // the new cells.
    widget()->adjustSize();
  }

 private:
  QGridLayout* grid_;
  std::vector<QWidget*> cells_;
};

QWidget* phoneNothingHere() {
  auto* picture = new QLabel;
  picture->setObjectName(u"nothing_here"_s);
  const int side = Scale::px(Scale::w(160));
  // The picture fits inside the square without being stretched: a 320 by 160 image in a 160 square
  // becomes 160 by 80.
  picture->setPixmap(QPixmap(assetPath(u"assets/images/nothing_here.png"_s))
                         .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  return picture;
}

// The legend spread over the width.
QWidget* phoneLegend() {
  auto* row = new QWidget;
  row->setObjectName(u"tableStatusLegend"_s);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Scale::px(Scale::w(4)));
  bool first = true;
  for (const TableLegendEntry& e : tableStatusLegend()) {
    // A stretch goes before every entry but the first, so spare width falls between entries and
    // the outer ones touch the edges.
    if (!first) line->addStretch(1);
    first = false;
    auto* icon = new SvgIcon(QString::fromLatin1(e.icon),
                             SvgIcon::Options{.width = 16, .height = 16, .tint = color(e.color)});
    icon->setObjectName(u"legendIcon"_s);
    line->addWidget(icon);
    // The icon takes the entry's color as it is, while the text color is first adjusted to read on
    // the background.
    auto* name =
        new ThemedLabel(toName(e.status), TextRole::bodyMedium,
                        color(TableCardPainter::readableOn(e.color, AppColors::background, 4.8)));
    name->setObjectName(u"legendName"_s);
    line->addWidget(name);
  }
  return row;
}

QString plainTextOf(const QWidget* label) {
  // A null pointer or another kind of widget fails the cast and gives an empty string.
  auto* themed = qobject_cast<const ThemedLabel*>(label);
  return themed ? themed->text() : QString();
}

}  // namespace

// ---- the sideways grid ----------------------------------------------------------------------

TableSimpleListMobileWidget::TableSimpleListMobileWidget(SharedList<TableInfo> tables,
                                                         std::shared_ptr<TableCardHost> host,
                                                         QWidget* parent)
    : TableCardGrid(QListView::TopToBottom, std::move(tables), std::move(host), parent) {
  // Scrolling per item would jump a whole cell at a time; per pixel lets a swipe stop anywhere.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Swiped, as on a phone: a bar would take height from the two rows.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAccessibleName(kitText("common.tableManagement"));
}

QSize TableSimpleListMobileWidget::cellForViewport() const {
  // The view wraps a column once a cell would reach the viewport's last pixel row.
  const int room = viewport()->height() - 1;
  // With a viewport 401 high, `room` is 400, so a cell is 200 high and 200 / 1.15, rounded to 174,
  // wide. Two rows then take 400 and stay clear of the last pixel row. The floor of 1 keeps the
  // size valid before the view has any height.
  const int h = std::max(1, room / kRows);
  const int w = std::max(1, static_cast<int>(std::lround(h / kCrossToMain)));
  return {w, h};
}

// ---- the screen -----------------------------------------------------------------------------

MobileTableScreen::MobileTableScreen(std::shared_ptr<KioskTableCubit> tables,
                                     std::shared_ptr<TableCubit> groups,
                                     std::shared_ptr<TableCardHost> host,
                                     MobileTableActions actions, QWidget* parent)
    : QWidget(parent),
      tables_(std::move(tables)),
      host_(std::move(host)),
      actions_(std::move(actions)) {
  setObjectName(u"mobileTableScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The slot stays in the app bar for good, so the clear button can come and go inside it without
  // the bar being rebuilt.
  clearSlot_ = new QWidget;
  clearSlot_->setObjectName(u"clearAllSlot"_s);
  auto* slotRow = new QHBoxLayout(clearSlot_);
  slotRow->setContentsMargins(0, 0, Scale::px(Scale::w(8)), 0);
  slotRow->setSpacing(0);
  appBar_ = new MainAppBar(kitText("common.tableManagement"), {.trailing = clearSlot_});
  appBar_->setObjectName(u"tableAppBar"_s);
  column->addWidget(appBar_);

  const int pad = Scale::px(Scale::w(16));
  auto* filter = new QWidget;
  filter->setObjectName(u"tableFilter"_s);
  auto* filterColumn = new QVBoxLayout(filter);
  filterColumn->setContentsMargins(pad, Scale::px(Scale::w(8)), pad, Scale::px(Scale::w(8)));
  filterColumn->setSpacing(Scale::px(Scale::w(8)));
  search_ = new QLineEdit;
  search_->setObjectName(u"tableSearch"_s);
  search_->setPlaceholderText(kitText("common.searchProductHint"));
  search_->setClearButtonEnabled(true);
  filterColumn->addWidget(search_);
  const auto& kiosk = tables_->state();
  // A tap only reports the group; the selected tab is set from the state in `renderFilter`.
  // `groups` is passed as a copy because it is needed again at the end of the constructor.
  tabs_ = new TableGroupTabWidget(
      [this](const TableGroup& group) {
        // Each action may be left unset, and calling an empty `std::function` would throw.
        if (actions_.chooseGroup) actions_.chooseGroup(group);
      },
      kiosk.tableGroup ? kiosk.tableGroup->id : std::nullopt, groups);
  tabs_->setObjectName(u"tableGroupTabs"_s);
  filterColumn->addWidget(tabs_);
  column->addWidget(filter);

  auto* area = new QWidget;
  area->setObjectName(u"tableArea"_s);
  // Starts with two pages; `renderArea` adds the grid as the third once there are tables to show.
  areaStack_ = new QStackedLayout(area);
  shimmer_ = new PhoneTableShimmer;
  nothing_ = phoneNothingHere();
  areaStack_->addWidget(shimmer_);
  areaStack_->addWidget(nothing_);
  // The stretch gives the area all the spare height, and the grid and loading cells take their
  // size from it.
  column->addWidget(area, 1);

  auto* bottom = new QWidget;
  bottom->setObjectName(u"tableBottomInfo"_s);
  auto* bottomColumn = new QVBoxLayout(bottom);
  bottomColumn->setContentsMargins(pad, Scale::px(Scale::w(8)), pad, pad);
  bottomColumn->setSpacing(Scale::px(Scale::w(8)));
  legend_ = phoneLegend();
  bottomColumn->addWidget(legend_);
  countBox_ = new RoundedFace(color(kPhoneSummaryFace), 12);
  countBox_->setObjectName(u"tableCountGroup"_s);
  auto* grid = new QGridLayout(countBox_);
  grid->setContentsMargins(Scale::px(Scale::w(12)), Scale::px(Scale::w(8)), Scale::px(Scale::w(12)),
                           Scale::px(Scale::w(8)));
  grid->setHorizontalSpacing(Scale::px(Scale::w(16)));
  grid->setVerticalSpacing(Scale::px(Scale::w(4)));
  int cell = 0;
  // `renderCounts` walks the same tabs in the same order and finds the labels by index, so both
  // lists must change together.
  for (TableTabEnum tab :
       {TableTabEnum::freeTables, TableTabEnum::occupiedTables, TableTabEnum::doneTables}) {
    auto* item = new QWidget;
    item->setObjectName(u"countItem"_s);
    auto* itemRow = new QHBoxLayout(item);
    itemRow->setContentsMargins(0, 0, 0, 0);
    itemRow->setSpacing(Scale::px(Scale::w(8)));
    auto* label = new ThemedLabel(toName(tab), TextRole::bodyMedium);
    label->setObjectName(u"countLabel"_s);
    auto* value = new ThemedLabel(u"0"_s, TextRole::titleMedium);
    value->setObjectName(u"countValue"_s);
    itemRow->addWidget(label);
    itemRow->addWidget(value);
    itemRow->addStretch(1);
    countLabels_.push_back(label);
    countValues_.push_back(value);
    // Two items to a row: free at (0, 0), occupied at (0, 1), done at (1, 0).
    grid->addWidget(item, cell / 2, cell % 2);
    ++cell;
  }
  bottomColumn->addWidget(countBox_);
  column->addWidget(bottom);

  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (actions_.search) actions_.search(text);
  });

  // Works from the whole state, since the area depends on both the status and the list.
  bindState(this, *tables_, [this](const KioskTableState& s) {
    renderFilter(s);
    renderArea(s);
  });
  // Watches the filter alone. During a first search the state's filter is still empty while the
  // field already holds text, so running this check on every state would wipe what the user is
  // typing.
  bindSlice(
      this, *tables_, [](const KioskTableState& s) { return s.filter; },
      [this](const std::optional<QString>& filter) {
        // The filter went empty (a tab was chosen) while the field still holds text.
        if ((!filter || filter->isEmpty()) && !search_->text().isEmpty()) {
          // `clear` would otherwise emit `textChanged` and send an empty search to the screen, on
          // top of the load that caused the change.
          const QSignalBlocker quiet(search_);
          search_->clear();
        }
      });
  // Groups the counts into one value with an equality, so they can be watched as a single slice.
  // `booked` is part of it although no label shows it.
  struct Counts {
    std::int64_t free, occupied, booked, done;
    bool operator==(const Counts&) const = default;
  };
  bindSlice(
      this, *tables_,
      [](const KioskTableState& s) {
        return Counts{s.freeTables, s.occupiedTables, s.bookedTables, s.doneTables};
      },
      [this](const Counts&) { renderCounts(tables_->state()); });
  // Bound apart from the counts because only the number of done tables decides whether the clear
  // button exists.
  bindSlice(
      this, *tables_, [](const KioskTableState& s) { return s.doneTables; },
      [this](std::int64_t done) { renderClearAll(done); });
  // The tabs are rebuilt when the groups change (the tab strip listens first).
  if (groups)
    bindSlice(
        this, *groups, [](const TableState& s) { return s.tableGroups.get(); },
        [this](const void*) { chainFocus(); });
}

void MobileTableScreen::renderFilter(const KioskTableState& state) {
  ++filterBuilds_;
  // Follows the group in the state, not the last tap. A search across all groups has none, so no
  // id is passed.
  tabs_->setSelectedGroupId(state.tableGroup ? state.tableGroup->id : std::nullopt);
}

void MobileTableScreen::renderArea(const KioskTableState& state) {
  // Loading is tested first, so the loading cells show even when the state already holds tables.
  if (state.status == KioskTableStatus::loading) {
    areaStack_->setCurrentWidget(shimmer_);
  } else if (state.tables->empty()) {
    // Initial and failure have no form of their own: without tables they show the picture, with
    // tables the grid.
    areaStack_->setCurrentWidget(nothing_);
  } else {
    // The grid is built once, at the first list that has tables, and afterwards only given new
    // lists. A new widget joins the end of the focus order, hence the call to `chainFocus`.
    if (!grid_) {
      grid_ = new TableSimpleListMobileWidget(state.tables, host_);
      areaStack_->addWidget(grid_);
      chainFocus();
    } else {
      grid_->setTables(state.tables);
    }
    areaStack_->setCurrentWidget(grid_);
  }
}

void MobileTableScreen::renderCounts(const KioskTableState& state) {
  ++countBuilds_;
  std::size_t i = 0;
  for (TableTabEnum tab :
       {TableTabEnum::freeTables, TableTabEnum::occupiedTables, TableTabEnum::doneTables}) {
    const std::int64_t n = state.count(tab);
    ThemedLabel* value = countValues_[i];
    value->setText(QString::number(n));
    // The design's orange and grey, deepened until they read on the box.
    value->setTextColor(color(
        TableCardPainter::readableOn(n != 0 ? kPhoneCountOn : kPhoneCountOff, kPhoneSummaryFace)));
    // The label is set again with the number, so it takes the language in use at this render.
    countLabels_[i]->setText(toName(tab));
    ++i;
  }
}

void MobileTableScreen::renderClearAll(std::int64_t doneTables) {
  // The button exists only while there are done tables. Going from 0 to 3 builds it, 3 to 5 leaves
  // it alone, and 5 to 0 removes it.
  if (doneTables > 0 && !clearAll_) {
    ButtonOptions options;
    options.background = color(kPhoneClearFace);
    options.height = 40;
    options.width = 40;
    options.radius = 8;
    options.compact = true;
    auto* icon = new SvgIcon(u"assets/icons/ic_clean.svg"_s,
                             SvgIcon::Options{.width = 20,
                                              .height = 20,
                                              .tint = color(TableCardPainter::readableOn(
                                                  kPhoneClearInk, kPhoneClearFace, 3.0))});
    clearAll_ = new ButtonContainer(
        icon,
        [this] {
          if (actions_.clearAll) actions_.clearAll();
        },
        options);
    clearAll_->setObjectName(u"clearAllTables"_s);
    clearAll_->setAccessibleName(kitText("common.clearAll"));
    clearAll_->setToolTip(kitText("common.clearAll"));
    clearSlot_->layout()->addWidget(clearAll_);
    clearAll_->show();
  } else if (doneTables <= 0 && clearAll_) {
    clearSlot_->layout()->removeWidget(clearAll_);
    // Hidden at once because `deleteLater` waits for the event loop. That delay keeps the button
    // alive if this is reached from its own click.
    clearAll_->hide();
    clearAll_->deleteLater();
    // Must be cleared, so that `chainFocus` skips the dying button and a later positive count
    // builds a new one.
    clearAll_ = nullptr;
  }
  chainFocus();
}

void MobileTableScreen::chainFocus() {
  // Collects just the widgets that exist now, in the order the Tab key should visit them; the back
  // button, clear button and grid may be absent.
  std::vector<QWidget*> chain;
  if (appBar_->backButton()) chain.push_back(appBar_->backButton());
  if (clearAll_) chain.push_back(clearAll_);
  chain.push_back(search_);
  for (QWidget* tab : tabs_->tabs()) chain.push_back(tab);
  if (grid_) chain.push_back(grid_);
  // Links neighbors from front to back: back, search, grid becomes back to search, then search to
  // grid. The pairs must be set in this order, since each call places the second widget right
  // after the first.
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

QString MobileTableScreen::areaForm() const {
  // The stack has at most three pages, so whatever is neither the loading cells nor the picture is
  // the grid.
  QWidget* now = areaStack_->currentWidget();
  if (now == shimmer_) return u"shimmer"_s;
  if (now == nothing_) return u"nothing"_s;
  return u"grid"_s;
}

QStringList MobileTableScreen::countTexts() const {
  QStringList out;
  // Labels and values are filled in pairs by the constructor, so one index serves both.
  for (std::size_t i = 0; i < countLabels_.size(); ++i)
    out << plainTextOf(countLabels_[i]) + u"="_s + plainTextOf(countValues_[i]);
  return out;
}

}  // namespace zelmora
