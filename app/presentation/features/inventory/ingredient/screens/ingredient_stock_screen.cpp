/*
 * Shows the ingredient stock report and turns what the user picks into calls on the cubit it is
 * bound to. The constructor builds the widgets and hands them callbacks that ask holder_ for a
 * filter, page, page size, unit or reload. The resulting state comes back through render, which
 * redraws the filters, summary, page stack and cards from it. The filter pair is built outside the
 * constructor: renderFilters makes it anew when its lists or choices differ. Rebuilding one
 * ingredient's report runs as a coroutine, which checks after each wait that the screen still
 * exists.
 */
#include "app/presentation/features/inventory/ingredient/screens/ingredient_stock_screen.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

#include "app/common/json/date_time.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/date_range_picker_widget.h"
#include "app/presentation/features/inventory/common/widgets/inventory_state_views.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/stock_report_parts.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_stock_cubit.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_stock_card_texts.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_stock_item_widget.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Converts to local time before taking the day, because the stored texts are in UTC: at UTC+7,
// 17:00 UTC on 30 April is already 1 May. A text that cannot be parsed gives nullopt.
std::optional<QDate> reportLocalDay(const QString& text) {
  const auto parsed = DateTime::tryParse(text.toStdString());
  if (!parsed) return std::nullopt;
  const DateTime local = parsed->toLocal();
  return QDate(local.year(), local.month(), local.day());
}

}  // namespace

// At UTC+7 a pick of 1 May alone gives 17:00:00 UTC on 30 April and 16:59:59.999 UTC on 1 May, so
// the whole local day is covered. reportLocalDay turns both texts back into 1 May.
std::vector<QString> stockReportRangeTexts(QDate from, QDate to) {
  // Days picked in reverse are put in order, so the first text is never later than the second.
  if (to < from) std::swap(from, to);
  const DateTime start = DateTime::local(from.year(), from.month(), from.day());
  const DateTime end = DateTime::local(to.year(), to.month(), to.day(), 23, 59, 59, 999);
  return {QString::fromStdString(start.toUtc().toIso8601String()),
          QString::fromStdString(end.toUtc().toIso8601String())};
}

// A label also vouches for the range: when it has a value, both texts were present and parsed.
// render relies on this before it dereferences the two days.
std::optional<QString> stockReportRangeLabel(const std::optional<std::vector<QString>>& range) {
  if (!range || range->size() != 2) return std::nullopt;
  const auto from = reportLocalDay((*range)[0]);
  const auto to = reportLocalDay((*range)[1]);
  if (!from || !to) return std::nullopt;
  return from->toString(u"dd/MM/yyyy"_s) + u" \u2013 "_s + to->toString(u"dd/MM/yyyy"_s);
}

IngredientStockScreen::IngredientStockScreen(std::shared_ptr<IngredientStockCubit> holder,
                                             QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)) {
  setObjectName(u"ingredientStockScreen"_s);
  const auto& tr = t().inventory();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new InventoryContentAppBar(tr.invReportsIngredientStockTitle()));
  auto* body = new QWidget;
  auto* inner = new QVBoxLayout(body);
  const int pad = stockPx(16);
  inner->setContentsMargins(pad, pad, pad, pad);
  inner->setSpacing(stockPx(12));
  column->addWidget(body, 1);

  dateRange_ = new DateRangePickerWidget(
      tr.invFiltersDateRange(), std::nullopt, std::nullopt,
      [this](const QDateTime& from, const QDateTime& to) {
        // Only the dates are used; the times of day that the picker passes are dropped, and
        // stockReportRangeTexts sets its own.
        runFieldTask(holder_->filterByDateRange(stockReportRangeTexts(from.date(), to.date())),
                     u"IngredientStockScreen.filterByDateRange"_s);
      });
  inner->addWidget(dateRange_);
  // Stays empty here. renderFilters inserts the dropdown pair at index 0 once there is a state to
  // build it from.
  filterRow_ = new QHBoxLayout;
  filterRow_->setSpacing(stockPx(12));
  inner->addLayout(filterRow_);

  summary_ = new QWidget;
  summary_->setObjectName(u"ingredientStockSummary"_s);
  // Without auto-fill a plain child widget does not paint its palette's Window colour, and the
  // tint set below would not show.
  summary_->setAutoFillBackground(true);
  QPalette tinted = summary_->palette();
  tinted.setColor(QPalette::Window,
                  QColor::fromRgb(stock_card_colors::tint(stock_card_colors::accent)));
  summary_->setPalette(tinted);
  auto* summaryRow = new QHBoxLayout(summary_);
  summaryRow->setContentsMargins(pad, stockPx(10), pad, stockPx(10));
  currentStock_ =
      new ThemedLabel({}, TextRole::titleSmall, QColor::fromRgba(stock_card_colors::accentText));
  currentStock_->setObjectName(u"currentStock"_s);
  finalAmount_ = new ThemedLabel({}, TextRole::titleSmall);
  finalAmount_->setObjectName(u"finalAmount"_s);
  summaryRow->addWidget(new ThemedLabel(tr.invStockCurrentStock(), TextRole::bodyMedium));
  summaryRow->addWidget(currentStock_);
  summaryRow->addStretch(1);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::VLine);
  summaryRow->addWidget(divider);
  summaryRow->addStretch(1);
  summaryRow->addWidget(new ThemedLabel(tr.invStockFinalAmount(), TextRole::bodyMedium));
  summaryRow->addWidget(finalAmount_);
  inner->addWidget(summary_);

  // The order of the addWidget calls is a contract: render casts the result of stockReportPage to
  // an index, so placeholders must stay 0, error 1, empty 2 and rows 3. A page added in between
  // would shift those after it.
  content_ = new QStackedWidget;
  content_->addWidget(stockReportPlaceholders({.tile = 40, .idLine = true, .blocks = 4}));
  errorText_ = stockReportErrorText(AppColors::error);
  retry_ = new ButtonContainer(kitText("common.retry"), [this] {
    runFieldTask(holder_->refreshData(), u"IngredientStockScreen.refreshData"_s);
  });
  retry_->setObjectName(u"retry"_s);
  content_->addWidget(inventoryCentredPage(
      u"error"_s, {inventoryErrorBadge(), new ThemedLabel(tr.error(), TextRole::titleMedium),
                   errorText_, retry_}));
  content_->addWidget(inventoryCentredPage(
      u"empty"_s, {new ThemedLabel(tr.noData(), TextRole::titleMedium),
                   new ThemedLabel(tr.invFiltersSelectDateRange(), TextRole::bodyMedium,
                                   QColor::fromRgba(AppColors::secondaryText))}));
  // The unit choice goes straight to the cubit and is not run as a task. The card gets its unit
  // back from selectedMeasureUnits in the next full render.
  cards_ = new IngredientStockItemWidget(
      [this](const QString& id, const QString& code) { holder_->updateMeasureUnit(id, code); },
      [this](const QString& id) { confirmRecreate(id); });
  // Starts with default parameters; render supplies the page, total and size from the state.
  pagination_ = new PaginationWidget(
      {},
      [this](int page) {
        runFieldTask(holder_->loadPage(page), u"IngredientStockScreen.loadPage"_s);
      },
      [this](int size) {
        runFieldTask(holder_->changePageSize(size), u"IngredientStockScreen.changePageSize"_s);
      });
  content_->addWidget(stockReportRows(cards_, pagination_));
  inner->addWidget(content_, 1);

  // Bound only after all the widgets exist, since render and renderFilters use cards_, pagination_
  // and the labels without null checks. binding_ is the last member declared, so it is destroyed
  // before holder_.
  binding_ = bindState(this, *holder_, [this](const IngredientStockState& s) { render(s); });
  afterFirstLayout(this, [this] {
    runFieldTask(holder_->loadInitialData(), u"IngredientStockScreen.loadInitialData"_s);
  });
}

// The page's object name is the answer itself, so renaming a page in the constructor changes what
// callers get.
QString IngredientStockScreen::shownContent() const {
  return content_->currentWidget()->objectName();
}

// Rebuilds the two dropdowns only when their lists or the chosen ids changed. Other state changes,
// such as a new page of rows, leave the widgets and their focus alone.
void IngredientStockScreen::renderFilters(const IngredientStockState& s) {
  const auto& tr = t().inventory();
  // The keys are a flat picture of everything the dropdowns show. Warehouse w1 chosen, no
  // ingredient chosen and one entry in each list give "w1", "-", "w1|Main", "#", "i1|Flour". As
  // the choices are included, picking an entry also leads to a rebuild.
  QStringList keys{s.selectedWarehouseId.value_or(u"-"_s), s.selectedIngredientId.value_or(u"-"_s)};
  for (const auto& w : s.warehouses)
    keys << w.id.value_or(QString()) + u'|' + w.name.value_or(QString());
  // Marks where the warehouses end, so an entry that moved from one list to the other does not
  // compare as unchanged.
  keys << u"#"_s;
  for (const auto& i : s.ingredients)
    keys << i.id.value_or(QString()) + u'|' + i.name.value_or(QString());
  // builtFilterKeys_ has no value before the first call, so the first render builds the pair even
  // when both lists are empty.
  if (builtFilterKeys_ == keys) return;
  builtFilterKeys_ = keys;
  // Read before the old pair is hidden, because hiding a widget takes the keyboard focus away from
  // it.
  const bool hadFocus[2] = {warehouse_ && warehouse_->box()->hasFocus(),
                            ingredient_ && ingredient_->box()->hasFocus()};
  // The old pair may be inside its own signal (a choice made on it): it goes later.
  if (filters_) {
    // Hidden at once so that the old and new pairs are not shown side by side until the event loop
    // deletes the old one.
    filters_->hide();
    filters_->deleteLater();
  }
  filters_ = new QWidget;
  auto* pair = new QHBoxLayout(filters_);
  pair->setContentsMargins(0, 0, 0, 0);
  pair->setSpacing(stockPx(12));
  using Filter = DropdownFilterWidget<QString>;
  // The first entry has no id, so choosing it passes nullopt to the cubit. Models without an id
  // are left out below, as they could not be told apart from this entry.
  std::vector<Filter::Item> warehouses{{std::nullopt, tr.invFiltersAllWarehouses()}};
  for (const auto& w : s.warehouses)
    if (w.id) warehouses.push_back({w.id, w.name.value_or(tr.invStockUnknown())});
  std::vector<Filter::Item> ingredients{{std::nullopt, tr.invFiltersAllIngredients()}};
  for (const auto& i : s.ingredients)
    if (i.id) ingredients.push_back({i.id, i.name.value_or(tr.invStockUnknown())});
  warehouse_ = new Filter(
      tr.invFiltersWarehouse(), tr.invFiltersAllWarehouses(), s.selectedWarehouseId, warehouses,
      [this](std::optional<QString> id) {
        runFieldTask(holder_->filterByWarehouse(std::move(id)),
                     u"IngredientStockScreen.filterByWarehouse"_s);
      },
      300, filters_);
  warehouse_->setObjectName(u"warehouseFilter"_s);
  ingredient_ = new Filter(
      tr.invFiltersIngredient(), tr.invFiltersAllIngredients(), s.selectedIngredientId, ingredients,
      [this](std::optional<QString> id) {
        runFieldTask(holder_->filterByIngredient(std::move(id)),
                     u"IngredientStockScreen.filterByIngredient"_s);
      },
      300, filters_);
  ingredient_->setObjectName(u"ingredientFilter"_s);
  pair->addWidget(warehouse_);
  pair->addWidget(ingredient_);
  pair->addStretch(1);
  // Index 0 and stretch 1 give each new pair the same place and share of the row as the one
  // before.
  filterRow_->insertWidget(0, filters_, 1);
  warehouse_->setActiveLook(s.selectedWarehouseId.has_value());
  ingredient_->setActiveLook(s.selectedIngredientId.has_value());
  // New widgets join the end of the focus chain, so the order has to be set again after each
  // rebuild: date field, warehouse, ingredient, then the cards.
  QWidget::setTabOrder(dateRange_->field(), warehouse_->box());
  QWidget::setTabOrder(warehouse_->box(), ingredient_->box());
  QWidget::setTabOrder(ingredient_->box(), cards_->view());
  // Hands the focus to the replacement box, so a keyboard user stays on the dropdown just used.
  if (hadFocus[0]) warehouse_->box()->setFocus();
  if (hadFocus[1]) ingredient_->box()->setFocus();
}

// Filters, summary and the choice of page follow each state; the cards and paging bar are skipped
// while a load runs over rows already shown.
void IngredientStockScreen::render(const IngredientStockState& s) {
  renderFilters(s);
  if (const auto label = stockReportRangeLabel(s.selectedDateRange)) {
    // Both days can be dereferenced unchecked, since the label above exists only if the range has
    // two texts that parse.
    const auto from = reportLocalDay((*s.selectedDateRange)[0]);
    const auto to = reportLocalDay((*s.selectedDateRange)[1]);
    dateRange_->setRange(QDateTime(*from, QTime(0, 0)), QDateTime(*to, QTime(0, 0)));
    // Written after setRange so that the label with the check mark is the text that remains.
    dateRange_->text()->setText(*label + u"  \u2713"_s);
  }
  dateRange_->setActiveLook(stockReportRangeLabel(s.selectedDateRange).has_value());

  const bool hasRows = !s.ingredientStocks.empty();
  summary_->setVisible(hasRows);
  if (hasRows) {
    // Adds up just the rows held in the state, and a row without an end amount counts as 0. A sum
    // of exactly 0 takes the red colour, because green needs more than 0.
    double sum = 0;
    for (const auto& row : s.ingredientStocks) sum += row.amountEnd.value_or(0);
    currentStock_->setText(QString::number(s.total));
    finalAmount_->setText(stock_card::moneyText(sum));
    finalAmount_->setTextColor(
        QColor::fromRgba(sum > 0 ? stock_card_colors::greenText : stock_card_colors::redText));
  }
  using St = IngredientStockStatus;
  content_->setCurrentIndex(static_cast<int>(stockReportPage(
      hasRows, s.status == St::initial || s.status == St::loading, s.status == St::failure)));
  errorText_->setText(s.errorMessage.value_or(QString()));

  // While a page loads the rows shown stay as they are, numbered as the page they came from,
  // and the paging bar stays on their page, inert.
  if (s.status == St::loading && cards_->model()->rowCount() > 0) {
    // Starts from the bar's present parameters, not from the state, so page, total and size stay
    // those of the visible rows and only the loading flag changes.
    PaginationParams busy = pagination_->params();
    busy.isLoading = true;
    pagination_->setParams(busy);
    return;
  }
  pagination_->setParams({.currentPage = s.currentPage,
                          .totalItems = s.total,
                          .pageSize = s.pageSize,
                          .isLoading = s.status == St::loading});
  std::vector<IngredientStockCardRow> cards;
  cards.reserve(s.ingredientStocks.size());
  for (std::size_t i = 0; i < s.ingredientStocks.size(); ++i) {
    const IngredientStockModel& row = s.ingredientStocks[i];
    // A unit chosen for an ingredient is found by its id. Ingredients with no entry get nullopt,
    // which tells the card that no choice was made.
    const auto unit = s.selectedMeasureUnits.find(row.ingredientId.value_or(QString()));
    // Numbers run on across pages: with 20 rows a page, the first row of page 3 is 0 + 2 * 20 + 1
    // = 41.
    cards.push_back({row, static_cast<int>(i) + (s.currentPage - 1) * s.pageSize + 1,
                     unit == s.selectedMeasureUnits.end() ? std::nullopt
                                                          : std::optional<QString>(unit->second)});
  }
  cards_->setRows(std::move(cards));
}

// The name looked up here serves only the question and the toasts; the cubit gets the id. If the
// row is not in the state or has no name, a general phrase stands in.
void IngredientStockScreen::confirmRecreate(const QString& ingredientId) {
  const auto& tr = t().inventory();
  QString name = tr.invStockThisIngredient();
  for (const auto& row : holder_->state().ingredientStocks) {
    if (row.ingredientId == ingredientId) {
      if (row.ingredientName) name = *row.ingredientName;
      break;
    }
  }
  // The lambda captures nothing on purpose: it is gone when confirmRecreate returns, while the
  // coroutine may still be waiting. Parameters taken by value are kept in the coroutine's own
  // frame. The QPointer turns null if the screen is destroyed meanwhile.
  auto flow = [](QPointer<IngredientStockScreen> self, QString id, QString name) -> QCoro::Task<> {
    bool confirmed = false;
    co_await handleConfirmDialog(
        self, t().inventory().invStockRecreateConfirmTitle({.ingredientName = name}),
        [&confirmed] { confirmed = true; }, {.title = kitText("common.confirm")});
    // Closing the dialog without confirming leaves the flag false and ends the flow before any
    // call is made.
    if (!self || !confirmed) co_return;
    // A shared copy keeps the cubit alive through the call even if the screen, and its holder_, go
    // away during the wait.
    auto holder = self->holder_;
    const RecreateResult result = co_await holder->recreateStockReport(id);
    if (!self) co_return;
    const auto& tr = t().inventory();
    // Only the failed outcome carries an error text, which is appended to its message; a refusal
    // shows a fixed message.
    switch (result.outcome) {
      case RecreateOutcome::accepted:
        ToastContainer::showSuccess(
            self, tr.invStockRecreateSuccessMessage({.ingredientName = name}), tr.success());
        break;
      case RecreateOutcome::refused:
        ToastContainer::showError(self, tr.invStockRecreateFailedMessage({.ingredientName = name}),
                                  kitText("common.failed"));
        break;
      case RecreateOutcome::failed:
        ToastContainer::showError(
            self,
            tr.invStockRecreateErrorMessage({.ingredientName = name}) + u": "_s + result.error,
            tr.error());
        break;
    }
  };
  runFieldTask(flow(this, ingredientId, name), u"IngredientStockScreen.recreate"_s);
}

void registerIngredientStockPage(InventoryRoutes& routes) {
  // The screen takes over this reference to the holder and shares its ownership for as long as it
  // lives.
  routes.setPage<IngredientStockCubit>(
      InventoryRouteName::ingredientStock,
      [](std::shared_ptr<IngredientStockCubit> holder, const InventorySection&,
         const RouteSettings&) -> QWidget* {
        return new IngredientStockScreen(std::move(holder));
      });
}

}  // namespace zelmora
