/*
 * Draws the warning stock report and turns what the user does into calls on the cubit. Data runs
 * in a circle: a control calls holder_, the new state comes back through binding_ to render(), and
 * render() hands it to the warehouse dropdown, the filters, the counters, the cards and the paging
 * bar. The filter widget reports a tapped chip or a typed name through callbacks; after
 * construction its statuses_ changes only in update(), so the chips show the holder's choice and
 * not the click. render() must build the dropdown before it chains the tab order, which uses it.
 */
#include "app/presentation/features/inventory/warning_stock/screens/warning_stock_screen.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <algorithm>

#include "app/common/bloc/timer_scheduler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/inventory_state_views.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/stock_report_parts.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/features/inventory/warning_stock/bloc/warning_stock_cubit.h"
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_item_widget.h"
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_summary_widget.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/theme/warning_stock_colors.h"
#include "app/presentation/widgets/order/flow_layout.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The order matters: paintChips() takes chip i for kOffered[i - 1], with "All" at index 0. The
// unknown status gets no chip.
constexpr WarningStockStatusEnum kOffered[] = {WarningStockStatusEnum::inStock,
                                               WarningStockStatusEnum::warningStock,
                                               WarningStockStatusEnum::outOfStock};

// HexRgb leaves the alpha out, so the result is an opaque "#rrggbb" for the style sheets.
QString hexOf(QRgb rgb) {
  return QColor::fromRgba(rgb).name(QColor::HexRgb);
}

// The colour's own alpha is ignored and replaced by the percentage: 8 gives an alpha of 0.08, 40
// gives 0.4.
QString tintOf(QRgb rgb, int percent) {
  const QColor c = QColor::fromRgba(rgb);
  return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(percent / 100.0);
}

}  // namespace

// ---- filters ------------------------------------------------------------------------------------

WarningStockFilterWidget::WarningStockFilterWidget(std::vector<WarningStockStatusEnum> statuses,
                                                   std::optional<QString> name,
                                                   OnStatuses onStatuses, OnName onName,
                                                   std::chrono::milliseconds wait,
                                                   std::shared_ptr<TimerScheduler> timers,
                                                   QWidget* parent)
    : QWidget(parent),
      statuses_(std::move(statuses)),
      onStatuses_(std::move(onStatuses)),
      onName_(std::move(onName)),
      wait_(wait),
      debouncer_(std::move(timers)) {
  setObjectName(u"warningStockFilters"_s);
  const auto& tr = t().inventory();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(stockPx(8));
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(stockPx(8));
  // Filled before the change handler is connected below, so the starting name is not reported back
  // as typed.
  name_.setText(name.value_or(QString()));
  search_ = new SearchInputWidget(tr.invWarningStockSearchPlaceholder(), &name_);
  search_->setObjectName(u"warningStockName"_s);
  nameRow->addWidget(search_, 1);
  ButtonOptions round;
  round.width = round.height = 40;
  round.radius = 20;
  round.background = QColor::fromRgba(AppColors::secondaryText);
  clear_ = new ButtonContainer(
      u"\u2715"_s,
      [this] {
        // A typed name may still be waiting for its timer; left running, it would report after the
        // clear. filling_ keeps the setText() below from starting a new wait, and the empty name
        // is then reported at once.
        debouncer_.cancel(kNameTag);
        filling_ = true;
        name_.setText(QString());
        filling_ = false;
        clear_->setVisible(false);
        if (onName_) onName_(std::nullopt);
      },
      round);
  clear_->setObjectName(u"warningStockNameClear"_s);
  nameRow->addWidget(clear_);
  column->addLayout(nameRow);
  // Only once it has a parent: shown before, it would open as a window of its own.
  clear_->setVisible(!name_.text().isEmpty());
  // `last` lives in the connection and holds the text seen before. It is brought up to date even
  // while filling_ is set, so a later caret move after a filled-in text is still told apart from a
  // real change.
  connect(&name_, &TextController::changed, this,
          [this, last = std::make_shared<QString>(name_.text())] {
            if (name_.text() == *last) return;  // the caret alone
            *last = name_.text();
            clear_->setVisible(!name_.text().isEmpty());
            if (filling_) return;
            // The text is read when the timer fires, not when it is set, so the latest typing
            // counts. Blanks alone count as no name: "  rice " is reported as "rice", "   " as
            // none.
            debouncer_.debounce(kNameTag, wait_, [this] {
              const QString trimmed = name_.text().trimmed();
              if (onName_)
                onName_(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
            });
          });

  column->addWidget(new ThemedLabel(tr.invWarningStockFilterStatus(), TextRole::labelLarge,
                                    QColor::fromRgba(WarningStockColors::accent.text)));
  auto* chipsFace = new QWidget;
  // The chips wrap where the row is narrow (a phone's): squeezed in one row they overlapped.
  auto* chipsRow = new FlowLayout(chipsFace, stockPx(8));
  chipsRow->setContentsMargins(0, 0, 0, 0);
  // Chips enter chips_ in the order they are added, and paintChips() and the tab order rely on
  // that order.
  const auto addChip = [&](const QString& label, const QString& name, std::function<void()> tap) {
    auto* chip = new QPushButton(label);
    chip->setObjectName(name);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFocusPolicy(Qt::StrongFocus);
    connect(chip, &QPushButton::clicked, this, std::move(tap));
    chipsRow->addWidget(chip);
    chips_.push_back(chip);
  };
  addChip(tr.invWarningStockFilterAll(), u"warningChip_all"_s, [this] {
    // Chosen or not: every status again.
    if (onStatuses_) onStatuses_({});
    // A click has already flipped the checkable button by itself. Painting again puts it back to
    // what statuses_ says, so tapping "All" while it is chosen leaves it checked.
    paintChips();
  });
  for (WarningStockStatusEnum status : kOffered) {
    addChip(displayTitle(status),
            u"warningChip_"_s + QString::fromLatin1(warningStockStatusValue(status)),
            [this, status] {
              // Works on a copy, since statuses_ waits for the holder's answer in update(). A new
              // status goes to the end and a chosen one is taken out: with {outOfStock}, tapping
              // inStock reports {outOfStock, inStock}, and tapping outOfStock reports an empty
              // list, which means all.
              std::vector<WarningStockStatusEnum> next = statuses_;
              const auto found = std::find(next.begin(), next.end(), status);
              if (found == next.end())
                next.push_back(status);
              else
                next.erase(std::remove(next.begin(), next.end(), status), next.end());
              if (onStatuses_) onStatuses_(std::move(next));
              paintChips();
            });
  }
  column->addWidget(chipsFace);
  // Done after chipsFace has joined the column, because setTabOrder() needs both widgets in the
  // same window. Writing i + 1 < size() keeps the unsigned count from wrapping when there are no
  // chips.
  for (std::size_t i = 0; i + 1 < chips_.size(); ++i) setTabOrder(chips_[i], chips_[i + 1]);
  setTabOrder(search_->field()->input(), clear_);
  setTabOrder(clear_, chips_.front());
  paintChips();
}

// Takes the holder's values without calling onStatuses_ or onName_, so a render cannot set off
// another filter request.
void WarningStockFilterWidget::update(const std::vector<WarningStockStatusEnum>& statuses,
                                      const std::optional<QString>& name) {
  statuses_ = statuses;
  const QString shown = name.value_or(QString());
  // While a typed name is still waiting, the field is ahead of the holder and must not be
  // overwritten: a state that arrives for another reason would otherwise wipe out what the user is
  // typing.
  if (shown != name_.text() && !debouncer_.isPending(kNameTag)) {
    filling_ = true;
    name_.setText(shown);
    filling_ = false;
    // A caret move that makes name_ signal does no harm though filling_ is already off: the
    // handler sees the same text as `last` and returns.
    search_->field()->input()->setCursorPosition(static_cast<int>(shown.size()));
  }
  paintChips();
}

// Rebuilds check mark, label and style of the chips from statuses_ alone, so it can be called at
// any time and as often as needed.
void WarningStockFilterWidget::paintChips() {
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    const bool all = i == 0;
    const WarningStockColors::Look look =
        all ? WarningStockColors::accent : WarningStockColors::of(kOffered[i - 1]);
    // "All" is not a status of its own: it is chosen exactly when the list is empty. For i = 2 the
    // chip stands for kOffered[1], warningStock, and is chosen when the list contains it.
    const bool chosen =
        all ? statuses_.empty()
            : std::find(statuses_.begin(), statuses_.end(), kOffered[i - 1]) != statuses_.end();
    QPushButton* chip = chips_[i];
    // setChecked() does not emit clicked(), so painting never runs a chip's tap handler.
    chip->setChecked(chosen);
    // The label starts again from the plain title on each call; adding the tick to the chip's
    // current text would pile up ticks.
    QString label =
        all ? t().inventory().invWarningStockFilterAll() : displayTitle(kOffered[i - 1]);
    chip->setText(chosen ? u"\u2713 "_s + label : label);
    // A chosen chip is filled with the deepened hue so that its white label reads.
    chip->setStyleSheet(
        chosen ? u"QPushButton { background: %1; color: white; border: 1px solid %1;"
                 " border-radius: 16px; padding: 0 14px; margin: 0; min-height: 30px; font-weight: "
                 "600; }"
                 "QPushButton:focus { border: 2px solid #22313F; }"_s.arg(hexOf(look.text))
               : u"QPushButton { background: %1; color: %2; border: 1px solid %3;"
                 " border-radius: 16px; padding: 0 14px; margin: 0; min-height: 30px; font-weight: "
                 "600; }"
                 "QPushButton:focus { border: 2px solid #22313F; }"_s.arg(
                     tintOf(look.hue, 8), hexOf(look.text), tintOf(look.hue, 40)));
  }
}

// ---- screen -------------------------------------------------------------------------------------

WarningStockScreen::WarningStockScreen(std::shared_ptr<WarningStockCubit> holder,
                                       std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)) {
  setObjectName(u"warningStockScreen"_s);
  const auto& tr = t().inventory();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new InventoryContentAppBar(tr.invReportsWarningStockTitle()));
  auto* body = new QWidget;
  auto* inner = new QVBoxLayout(body);
  const int pad = stockPx(16);
  inner->setContentsMargins(pad, pad, pad, pad);
  inner->setSpacing(stockPx(12));
  column->addWidget(new AutoHideKeyboard(body), 1);

  auto* panel = new QWidget;
  panel->setObjectName(u"warningStockFilterPanel"_s);
  panel->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the white ground and the round corners on the panel itself. A rule
  // without a selector would pass down to the widgets inside it.
  panel->setStyleSheet(
      u"QWidget#warningStockFilterPanel { background: white;"
      " border-radius: 12px; }"_s);
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(pad, stockPx(12), pad, stockPx(12));
  panelColumn->setSpacing(stockPx(8));
  // Stays empty until renderWarehouses() fills it. The slot keeps the dropdown's place above the
  // filters each time the dropdown is replaced.
  warehouseSlot_ = new QVBoxLayout;
  warehouseSlot_->setContentsMargins(0, 0, 0, 0);
  panelColumn->addLayout(warehouseSlot_);
  const WarningStockState& s = holder_->state();
  // Starts from the holder's present filters, so a holder that already carries a name or statuses
  // shows them from the start.
  filters_ = new WarningStockFilterWidget(
      s.selectedStatuses, s.ingredientNameFilter,
      [this](std::vector<WarningStockStatusEnum> statuses) {
        runFieldTask(holder_->filterByStatuses(std::move(statuses)),
                     u"WarningStockScreen.filterByStatuses"_s);
      },
      [this](std::optional<QString> name) {
        runFieldTask(holder_->filterByIngredientName(std::move(name)),
                     u"WarningStockScreen.filterByIngredientName"_s);
      },
      kNameWait, timers ? timers : qtTimerScheduler());
  panelColumn->addWidget(filters_);
  inner->addWidget(panel);

  summary_ = new WarningStockSummaryWidget;
  inner->addWidget(summary_);

  // render() turns the result of stockReportPage() straight into an index, so the pages must be
  // added in the order of its values: placeholders, error, empty, rows.
  content_ = new QStackedWidget;
  content_->addWidget(stockReportPlaceholders({.tile = 36, .idLine = false, .blocks = 3}));
  errorText_ = stockReportErrorText(AppColors::secondaryText);
  // Retry asks for a refresh and changes nothing on the page itself; the error page gives way when
  // render() receives another status.
  retry_ = new ButtonContainer(u"\u21BB "_s + kitText("common.retry"), [this] {
    runFieldTask(holder_->refreshData(), u"WarningStockScreen.refreshData"_s);
  });
  retry_->setObjectName(u"retry"_s);
  content_->addWidget(inventoryCentredPage(
      u"error"_s, {inventoryErrorBadge(), new ThemedLabel(tr.error(), TextRole::titleMedium),
                   errorText_, retry_}));
  content_->addWidget(inventoryCentredPage(
      u"empty"_s, {new ThemedLabel(u"\u25A3"_s, TextRole::displaySmall,
                                   QColor::fromRgba(WarningStockColors::accent.text)),
                   new ThemedLabel(tr.noData(), TextRole::titleMedium),
                   new ThemedLabel(tr.invWarningStockSearchPlaceholder(), TextRole::bodyMedium,
                                   QColor::fromRgba(AppColors::secondaryText))}));
  cards_ = new WarningStockItemWidget(
      [this](const QString& id, const QString& code) { holder_->updateMeasureUnit(id, code); });
  // The page size here is only a start value; setParams() in render() replaces it with the
  // holder's.
  pagination_ = new PaginationWidget(
      {.pageSize = 20},
      [this](int page) { runFieldTask(holder_->loadPage(page), u"WarningStockScreen.loadPage"_s); },
      [this](int size) {
        runFieldTask(holder_->changePageSize(size), u"WarningStockScreen.changePageSize"_s);
      });
  content_->addWidget(stockReportRows(cards_, pagination_));
  // The list takes the height the filters leave, however little (a small phone's): its tallest
  // page must not squeeze the filters and cut their chips.
  content_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  inner->addWidget(content_, 1);

  // Bound after the widgets that render() writes to have been made. binding_ is also the last
  // member declared, so it is destroyed before holder_ and the other members.
  binding_ = bindState(this, *holder_, [this](const WarningStockState& st) { render(st); });
  // Asked for after the binding is in place, so the states that the load brings about find
  // render() connected.
  afterFirstLayout(this, [this] {
    runFieldTask(holder_->loadInitialData(), u"WarningStockScreen.loadInitialData"_s);
  });
}

// Gives the object name of the page on top, so the names set on the pages are part of what callers
// depend on.
QString WarningStockScreen::shownContent() const {
  return content_->currentWidget()->objectName();
}

// Replaces the dropdown only when its choice or its entries have changed. Other renders, such as a
// new page of cards, leave it alone, so it keeps its focus and an open list.
void WarningStockScreen::renderWarehouses(const WarningStockState& s) {
  const auto& tr = t().inventory();
  // The keys are a fingerprint of what the dropdown shows: with w2 chosen among w1 "North" and w2
  // "South" they are "w2", "w1|North", "w2|South". builtWarehouseKeys_ is unset at first, so the
  // first render builds a dropdown even when there are no warehouses.
  QStringList keys{s.selectedWarehouseId.value_or(u"-"_s)};
  for (const auto& w : s.warehouses)
    keys << w.id.value_or(QString()) + u'|' + w.name.value_or(QString());
  if (builtWarehouseKeys_ == keys) return;
  builtWarehouseKeys_ = keys;
  // Read before hide(), because Qt moves the focus away from a widget that is hidden.
  const bool hadFocus = warehouse_ && warehouse_->box()->hasFocus();
  // The old one may be inside its own signal (a choice made on it): it goes later.
  if (warehouse_) {
    // Until its deletion the old dropdown is still in the slot; hidden, it takes no room beside
    // the new one.
    warehouse_->hide();
    warehouse_->deleteLater();
  }
  using Filter = DropdownFilterWidget<QString>;
  // The entry without an id comes first and stands for all warehouses; choosing it passes an empty
  // optional to filterByWarehouse().
  std::vector<Filter::Item> items{{std::nullopt, tr.invFiltersAllWarehouses()}};
  // A warehouse without an id cannot be filtered by, so it is left out; one without a name is
  // listed under the "unknown" text.
  for (const auto& w : s.warehouses)
    if (w.id) items.push_back({w.id, w.name.value_or(tr.invStockUnknown())});
  warehouse_ = new Filter(
      tr.invFiltersWarehouse(), tr.invFiltersAllWarehouses(), s.selectedWarehouseId, items,
      [this](std::optional<QString> id) {
        runFieldTask(holder_->filterByWarehouse(std::move(id)),
                     u"WarningStockScreen.filterByWarehouse"_s);
      },
      150);
  warehouse_->setObjectName(u"warehouseFilter"_s);
  warehouse_->box()->setObjectName(u"warningStockWarehouse"_s);
  // Full width: the box follows the panel instead of its fixed design width.
  warehouse_->box()->setMinimumWidth(0);
  warehouse_->box()->setMaximumWidth(QWIDGETSIZE_MAX);
  warehouse_->box()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  warehouseSlot_->addWidget(warehouse_);
  const QRgb accent = WarningStockColors::accent.text;
  // Marks the dropdown while a warehouse filter is active. There is no style to take back when the
  // filter goes, because a changed choice builds a new box.
  if (s.selectedWarehouseId)
    warehouse_->box()->setStyleSheet(
        u"QComboBox { border: 2px solid %1; border-radius: 6px; padding: 0 8px; background: %2; }"_s
            .arg(hexOf(accent), tintOf(WarningStockColors::accent.hue, 8)));
  // Comes after the new box has been placed in the slot, so that keyboard users carry on where
  // they were.
  if (hadFocus) warehouse_->box()->setFocus();
}

// Redraws the whole screen from one state. renderWarehouses() goes first because chainTabOrder()
// at the end uses warehouse_ without a null check.
void WarningStockScreen::render(const WarningStockState& s) {
  renderWarehouses(s);
  filters_->update(s.selectedStatuses, s.ingredientNameFilter);
  summary_->setSummary(s.summaryData);
  const bool hasRows = !s.warningStocks.empty();
  using St = WarningStockStatus;
  // `initial` counts as loading here, so the time before the first load is not taken for an empty
  // report.
  content_->setCurrentIndex(static_cast<int>(stockReportPage(
      hasRows, s.status == St::initial || s.status == St::loading, s.status == St::failure)));
  errorText_->setText(s.errorMessage.value_or(QString()));

  std::vector<WarningStockCardRow> cards;
  cards.reserve(s.warningStocks.size());
  for (std::size_t i = 0; i < s.warningStocks.size(); ++i) {
    const WarningStockModel& row = s.warningStocks[i];
    // Unit choices are kept by ingredient id, so rows of the same ingredient share one choice. No
    // entry leaves the unit to the card's own default.
    const auto unit = s.selectedMeasureUnits.find(row.ingredientId.value_or(QString()));
    // Numbers run on across pages, with pages counted from 1: on page 3 with 20 rows a page, the
    // first card gets 0 + 2 * 20 + 1 = 41.
    cards.push_back({row, static_cast<int>(i) + (s.currentPage - 1) * s.pageSize + 1,
                     unit == s.selectedMeasureUnits.end() ? std::nullopt
                                                          : std::optional<QString>(unit->second)});
  }
  cards_->setRows(std::move(cards));
  // Unlike the page choice above, only `loading` counts here, not `initial`.
  pagination_->setParams({.currentPage = s.currentPage,
                          .totalItems = s.total,
                          .pageSize = s.pageSize,
                          .isLoading = s.status == St::loading});
  // Needed after each render, as the dropdown may be a new widget that is not yet in the chain.
  chainTabOrder();
}

// Must run after renderWarehouses() has built warehouse_. It sets the chain anew across the
// separate parts, including the order that the filter widget set inside itself.
void WarningStockScreen::chainTabOrder() {
  std::vector<QWidget*> order{warehouse_->box(), filters_->nameField()->field()->input(),
                              filters_->clearButton()};
  for (QPushButton* chip : filters_->chips()) order.push_back(chip);
  order.push_back(cards_->view());
  // The paging bar after the cards, as it reads (its size box came first, right after the bar).
  for (QWidget* stop : pagination_->tabStops()) order.push_back(stop);
  for (std::size_t i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

// The section and the route settings are not used: what the page starts with comes from the
// holder's state alone.
void registerWarningStockPage(InventoryRoutes& routes) {
  routes.setPage<WarningStockCubit>(
      InventoryRouteName::warningStock,
      [](std::shared_ptr<WarningStockCubit> holder, const InventorySection&,
         const RouteSettings&) -> QWidget* { return new WarningStockScreen(std::move(holder)); });
}

}  // namespace zelmora
