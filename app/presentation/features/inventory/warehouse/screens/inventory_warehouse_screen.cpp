/*
 * Shows the warehouses page and keeps its paging, search and stock figures in step with the
 * server. A change of search, page or page size sets the members and starts a load; the load
 * writes its answer back to the members, and `render` draws the widgets from them. Since loads can
 * overlap, a counter lets just the newest one apply its result. Deleting and synchronising each
 * take a holder of their own from `makeDetail`, and coroutines check that the screen still exists
 * before they touch it after a wait.
 */
#include "app/presentation/features/inventory/warehouse/screens/inventory_warehouse_screen.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "app/data/repositories/inventory/warehouse_repository.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/warehouse/bloc/warehouse_detail_cubit.h"
#include "app/presentation/features/inventory/warehouse/widgets/warehouse_form_widget.h"
#include "app/presentation/features/inventory/warehouse/widgets/warehouse_item_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/snack_bar.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

int warehousePagePx(double width) {
  return Scale::px(Scale::w(width));
}

// The list's stand-in while a page loads: rows shaped like warehouse rows.
class WarehousePlaceholderRows : public QWidget {
 public:
  WarehousePlaceholderRows() { setObjectName(u"warehousePlaceholders"_s); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int rowHeight = warehousePagePx(76);
    const QColor bar = color(AppColors::fieldFill);
    // The same device test picks the number of rows here; the loop may stop sooner in a low
    // widget.
    const int rows = AppHandler::instance().isSmallDevice()
                         ? InventoryWarehouseScreen::kPhonePlaceholderRows
                         : InventoryWarehouseScreen::kPlaceholderRows;
    for (int i = 0; i < rows; ++i) {
      const QRect row(0, i * rowHeight, width(), rowHeight);
      // A row that starts below the bottom edge can't be seen, and neither can those after it.
      if (row.top() > height()) break;
      p.setPen(QPen(color(AppColors::disabled), 1));
      p.setBrush(color(AppColors::surface));
      // A one-pixel outline reaches one pixel past the rectangle on the right and at the bottom,
      // so the rectangle is drawn in by one to keep those lines inside the row.
      p.drawRect(row.adjusted(0, 0, -1, -1));
      p.setPen(Qt::NoPen);
      p.setBrush(bar);
      const int pad = warehousePagePx(16);
      const int side = warehousePagePx(44);
      // Centred in the row's height: unscaled, (76 - 44) / 2 leaves 16 above the square, and the
      // bars beside it start at 16 + 44 + 12 = 72.
      p.drawRoundedRect(QRect(pad, row.top() + (rowHeight - side) / 2, side, side), 8, 8);
      const int x = pad + side + warehousePagePx(12);
      p.drawRoundedRect(QRect(x, row.top() + warehousePagePx(18), width() / 3, 12), 6, 6);
      p.drawRoundedRect(QRect(x, row.top() + warehousePagePx(42), width() / 5, 10), 5, 5);
      p.drawRoundedRect(QRect(width() - pad - warehousePagePx(72), row.top() + warehousePagePx(28),
                              warehousePagePx(72), warehousePagePx(20)),
                        10, 10);
    }
  }
};

// Holder and id arrive by value and so live in the coroutine itself; the wait and the closing
// after it need nothing from the screen, which may be gone by then.
QCoro::Task<bool> deleteWarehouseOnce(std::shared_ptr<WarehouseDetailCubit> detail, QString id) {
  const bool deleted = co_await detail->deleteWarehouse(id);
  detail->close();
  co_return deleted;
}

}  // namespace

// The base is built before `deps_`, so `deps.timers` is copied out while `deps` is still whole;
// only then is it moved.
InventoryWarehouseScreen::InventoryWarehouseScreen(InventoryWarehouseScreenDeps deps,
                                                   QWidget* parent)
    : InventoryListPage({.key = u"warehouse"_s,
                         .title = t().inventory().invWarehousesTitle(),
                         .searchHint = t().inventory().invWarehousesSearchPlaceholder(),
                         .addText = [] { return t().inventory().invWarehousesAddWarehouse(); },
                         .searchTag = kSearchTag,
                         .emptyIcon = u"assets/icons/ic_inventory_warehouse.svg"_s,
                         .timers = deps.timers},
                        parent),
      deps_(std::move(deps)) {
  setObjectName(u"inventoryWarehouseScreen"_s);

  // "Sync": outlined, always available.
  auto* syncFace = new QWidget;
  auto* syncRow = new QHBoxLayout(syncFace);
  syncRow->setContentsMargins(0, 0, 0, 0);
  syncRow->setSpacing(warehousePagePx(6));
  syncRow->addWidget(new SvgIcon(u"assets/icons/ic_refresh.svg"_s,
                                 {.width = 16, .height = 16, .tint = color(AppColors::primary)}));
  syncText_ = new ThemedLabel({}, TextRole::labelLarge, color(AppColors::primary));
  syncText_->setObjectName(u"warehouseSyncText"_s);
  syncRow->addWidget(syncText_);
  sync_ =
      new ButtonContainer(syncFace, [this] { syncWarehouses(); },
                          {.height = SearchInputWidget::kHeight,
                           .background = color(AppColors::surface),
                           .decoration = BoxDecoration{.color = color(AppColors::surface),
                                                       .borderColor = color(AppColors::primary)},
                           .padding = QMargins(warehousePagePx(16), 0, warehousePagePx(16), 0)});
  sync_->setObjectName(u"warehouseSync"_s);
  // The phone has no "Sync".
  if (phoneLayout())
    sync_->hide();
  else
    addToolbarButton(sync_);

  summary_ = new QWidget;
  summary_->setObjectName(u"warehouseSummary"_s);
  // Four figures side by side; on the phone two columns of compact cards.
  auto* summaryRow = new QGridLayout(summary_);
  summaryRow->setContentsMargins(0, 0, 0, 0);
  summaryRow->setSpacing(warehousePagePx(phoneLayout() ? 8 : 12));
  const QString icons[4] = {
      u"assets/icons/ic_inventory_warehouse.svg"_s, u"assets/icons/ic_check.svg"_s,
      u"assets/icons/ic_inventory_stock.svg"_s, u"assets/icons/ic_cash.svg"_s};
  // Endings of the object names, not shown to the user, so they stay untranslated. Their order is
  // that of `icons` and `figures_`, and `retranslate` and `render` fill the figures by the same
  // index.
  const QString names[4] = {u"Total"_s, u"Active"_s, u"Stock"_s, u"Value"_s};
  for (int i = 0; i < 4; ++i) {
    auto* card =
        new RoundedFace(color(AppColors::surface), Scale::r(12), color(AppColors::disabled));
    card->setObjectName(u"warehouseSummary"_s + names[i]);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(warehousePagePx(12), warehousePagePx(10), warehousePagePx(12),
                            warehousePagePx(10));
    row->setSpacing(warehousePagePx(10));
    auto* square = new RoundedFace(color(AppColors::primaryLight), Scale::r(8));
    square->setFixedSize(warehousePagePx(36), warehousePagePx(36));
    auto* squareRow = new QHBoxLayout(square);
    squareRow->setContentsMargins(0, 0, 0, 0);
    squareRow->addWidget(
        new SvgIcon(icons[i], {.width = 18, .height = 18, .tint = color(AppColors::primary)}), 0,
        Qt::AlignCenter);
    row->addWidget(square);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    figures_[i].label = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText));
    figures_[i].label->setWordWrap(true);
    figures_[i].value = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::primary));
    figures_[i].value->setObjectName(u"warehouseSummaryValue"_s + names[i]);
    // The label's font is changed on a copy and set back, which keeps the family and size its text
    // role gave it.
    QFont bold = figures_[i].value->font();
    bold.setBold(true);
    figures_[i].value->setFont(bold);
    texts->addWidget(figures_[i].label);
    texts->addWidget(figures_[i].value);
    row->addLayout(texts, 1);
    if (phoneLayout()) {
      // Caps a wrapped label at four lines so that a long translation can't stretch the card
      // without limit.
      figures_[i].label->setMaximumHeight(4 * figures_[i].label->fontMetrics().lineSpacing());
      // Fills two columns row by row: figure 3 lands in row 1, column 1.
      summaryRow->addWidget(card, i / 2, i % 2);
    } else {
      summaryRow->addWidget(card, 0, i);
    }
  }
  body()->addWidget(summary_);

  // Every control but the bin leads to the form, so a new control needs its own branch before
  // `openForm`.
  list_ = new WarehouseListView([this](const QString& control, const WarehouseModel& warehouse) {
    if (control == WarehouseRowControl::remove) {
      deleteWarehouse(warehouse);
      return;
    }
    openForm(warehouse);
  });
  body()->addWidget(listArea(list_,
                             [this] {
                               // The pull shows page 1 again and ends once it arrived.
                               page_ = 1;
                               return load();
                             }),
                    1);
  // The placeholders, the list, the empty state and the load error take the same stretch in the
  // column; `render` decides which of them is visible.
  placeholders_ = new WarehousePlaceholderRows;
  body()->addWidget(placeholders_, 1);
  body()->addWidget(emptyState(), 1);
  body()->addWidget(loadErrorView(), 1);
  pagination_ = new PaginationWidget(
      {}, [this](int page) { onPageChanged(page); }, [this](int size) { onPageSizeChanged(size); });
  pagination_->setObjectName(u"warehousePagination"_s);
  body()->addWidget(pagination_);

  if (phoneLayout()) {
    // Page 1 of the search only: no paging bar.
    pagination_->hide();
    // A synced warehouse has no swipe; the others swipe to their delete, a fifth of the card.
    list_->setSwipeActions(
        [this](int row) {
          std::vector<RowAction> actions;
          const auto& rows = list_->rowsModel()->rows();
          // Checked against the rows held now, as the list can be unset or shorter than the row
          // asked for; no actions means no swipe.
          if (!rows || row < 0 || row >= int(rows->size())) return actions;
          // A copy, because the delete action captures it and may run after a reload has replaced
          // the list.
          const WarehouseModel warehouse = (*rows)[static_cast<std::size_t>(row)];
          if (warehouse.isSyncStatus()) return actions;
          actions.push_back({.name = u"warehouseSwipeDelete"_s,
                             .icon = u"assets/icons/ic_delete_circle.svg"_s,
                             .disabledIcon = u"assets/icons/ic_delete_circle_disabled.svg"_s,
                             .label = t().common().delete_(),
                             .run = [this, warehouse] { deleteWarehouse(warehouse); }});
          return actions;
        },
        0.2);
  } else {
    QWidget::setTabOrder(addButton(), list_);
  }
  // Must stay last: it fills the labels created empty above and ends in `render`, which uses the
  // list, the placeholders and the paging bar.
  retranslate();
}

void InventoryWarehouseScreen::retranslate() {
  InventoryListPage::retranslate();
  syncText_->setText(t().inventory().invWarehousesSync());
  figures_[0].label->setText(t().inventory().invWarehousesTitle());
  figures_[1].label->setText(t().inventory().invWarehousesStatusActive());
  figures_[2].label->setText(t().inventory().invWarehousesSummaryStock());
  figures_[3].label->setText(t().inventory().invWarehousesSummaryValue());
  // The texts of the empty state are set in `render`, so a change of language has to go through it
  // too.
  render();
}

void InventoryWarehouseScreen::loadData() {
  run(load(), u"InventoryWarehouseScreen::load"_s);
}

QCoro::Task<> InventoryWarehouseScreen::load() {
  // The screen can be destroyed during either wait below; after them no member may be read before
  // this pointer is checked.
  QPointer<InventoryWarehouseScreen> self(this);
  // Marks this load as the newest. If load 4 is still waiting when load 5 starts, load 4 finds 5
  // in the counter on its return and leaves the members alone.
  const quint64 mine = ++loadCount_;
  loading_ = true;
  render();
  // An empty search is sent as no filter. The offset below counts rows, not pages: page 3 with 10
  // a page starts at 20.
  const std::optional<QString> filter =
      search_.isEmpty() ? std::nullopt : std::optional<QString>(search_);
  // Both requests run together; the load waits for both.
  auto page = deps_.loadPage(filter, pageSize_, (page_ - 1) * pageSize_);
  // A QCoro task starts when it is called, not when it is awaited, so this request is under way
  // before the page's answer is in.
  auto values = deps_.stockValues();
  WarehouseListResult result;
  bool failed = false;
  // A failed page doesn't end the load here: the second task is still awaited, and `result` keeps
  // its initial value.
  try {
    result = co_await std::move(page);
  } catch (const std::exception&) {
    failed = true;  // logged by the repository
  }
  // Stays null when the values can't be read, which `render` takes as "unknown".
  std::shared_ptr<const WarehouseStockValues> byId;
  try {
    byId =
        std::make_shared<const WarehouseStockValues>(stockValuesById(co_await std::move(values)));
  } catch (const std::exception& error) {
    // The rows still show, without their stock.
    logger().e(u"InventoryWarehouseScreen.stockValues"_s, QString::fromUtf8(error.what()));
  }
  // Gone, or overtaken by a newer load: this answer is dropped.
  if (!self || mine != self->loadCount_) co_return;
  // The whole answer is applied after the last wait and without a break, so `render` can't meet
  // rows of one load beside the stock values of another.
  warehouses_ = std::move(result.warehouses);
  total_ = result.total;
  values_ = std::move(byId);
  loading_ = false;
  failed_ = failed;
  // The last row of the last page went: the last page that still has rows.
  if (warehouses_.empty() && page_ > 1 && total_ > 0) {
    // With 21 warehouses and 10 a page, deleting the only one on page 3 leaves 20, which is two
    // pages, so page 2 is loaded instead.
    const int last = std::max(1, PaginationWindow::pageCount(total_, pageSize_));
    // Only a lower page is tried. If the server sends no rows for a page its total says exists,
    // the load ends here rather than repeating itself.
    if (last < page_) {
      page_ = last;
      loadData();
      co_return;
    }
  }
  render();
}

void InventoryWarehouseScreen::searchSettled(const QString& typed) {
  // Lower-cased, not trimmed: the server gets spaces as typed.
  search_ = typed.toLower();
  // The old page number belongs to the old search, whose result may have been longer.
  page_ = 1;
  loadData();
}

void InventoryWarehouseScreen::onPageChanged(int page) {
  page_ = page;
  loadData();
}

void InventoryWarehouseScreen::onPageSizeChanged(int size) {
  pageSize_ = size;
  // A page number means nothing under another size: page 3 starts at row 20 with 10 a page, but at
  // row 100 with 50.
  page_ = 1;
  loadData();
}

// Draws everything from the members and changes none of them, so it can run at the start of a
// load, at its end and on a change of language.
void InventoryWarehouseScreen::render() {
  const bool empty = warehouses_.empty();
  // Given to the delegate before the repaint below, so that the rows are painted with the values
  // of the same load.
  list_->rowDelegate()->setStockValues(values_);
  // Compared before `setRows` replaces the old rows; afterwards there would be no difference left
  // to find.
  const bool newRows =
      list_->rowsModel()->rows() == nullptr || *list_->rowsModel()->rows() != warehouses_;
  list_->rowsModel()->setRows(makeSharedList(std::vector<WarehouseModel>(warehouses_)));
  // The stock values aren't part of the rows. When only they changed, the rows compare equal, so
  // the repaint is asked for here.
  list_->viewport()->update();
  // During a load `warehouses_` still holds the previous page; the placeholders stand in its place
  // until the answer is applied.
  placeholders_->setVisible(loading_);
  showList(!loading_ && !empty);
  emptyState()->setVisible(!loading_ && empty);
  summary_->setVisible(!loading_ && !empty);
  showLoadFailure(!loading_ && failed_);
  if (search_.isEmpty())
    setEmptyTexts(t().inventory().invWarehousesNoWarehousesYet(),
                  t().inventory().invWarehousesAddWarehouse());
  else
    setEmptyTexts(t().inventory().invWarehousesNoWarehousesFound(),
                  t().inventory().invWarehousesSearchPlaceholder());
  // The server's count over all pages of the current search, not the number of rows loaded.
  figures_[0].value->setText(QString::number(total_));
  // Counts the loaded page only: of 34 warehouses shown 10 a page, this figure can't exceed 10.
  figures_[1].value->setText(QString::number(countActiveWarehouses(warehouses_)));
  // Without stock values the figures are unknown, not zero.
  const WarehouseStockTotals totals = values_ ? totalStock(*values_) : WarehouseStockTotals{};
  figures_[2].value->setText(values_ ? formatCompactNumber(totals.quantity) : u"—"_s);
  figures_[3].value->setText(values_ ? formatCurrency(totals.value) : u"—"_s);
  pagination_->setParams(
      {.currentPage = page_, .totalItems = total_, .pageSize = pageSize_, .isLoading = loading_});
  // A reload that brings the same rows doesn't fade them in again, and neither does the render at
  // the start of a load.
  if (newRows && !loading_ && !empty)
    list_->fadeInRows(int(warehouses_.size()), kRowFadeMs,
                      phoneLayout() ? kPhoneRowStaggerMs : kRowStaggerMs, deps_.timers);
}

// The warehouse is held by value, as the row it came from can be replaced while the form is open.
void InventoryWarehouseScreen::openForm(std::optional<WarehouseModel> warehouse) {
  run(reloadAfterSheet(
          WarehouseFormWidget::show(this, deps_.makeDetail(), std::move(warehouse), deps_.timers)),
      u"InventoryWarehouseScreen::openForm"_s);
}

void InventoryWarehouseScreen::deleteWarehouse(const WarehouseModel& warehouse) {
  // Refused before any dialog.
  if (warehouse.isSyncStatus()) {
    SnackBar::show(this, t().inventory().invWarehousesCannotDeleteSync(), deps_.timers);
    return;
  }
  // Without an id there is nothing to name to the server, so the request ends before the
  // confirmation.
  if (!warehouse.id || warehouse.id->isEmpty()) return;
  QPointer<InventoryWarehouseScreen> self(this);
  // Copied out because `warehouse` may refer to a row that a reload replaces while the dialog is
  // open.
  const QString id = *warehouse.id;
  // The answer comes later, so the callback holds a guarded pointer instead of `this`. The holder
  // is made only once the user has confirmed; a cancelled dialog creates none.
  confirmDelete(t().inventory().invWarehousesDeleteWarehouse(),
                t().inventory().invWarehousesDeleteConfirm(), [self, id] {
                  if (!self) return;
                  self->run(self->reloadAfterDelete(
                                deleteWarehouseOnce(self->deps_.makeDetail(), id),
                                [] { return t().inventory().invWarehousesDeleteFailed(); }),
                            u"InventoryWarehouseScreen::delete"_s);
                });
}

void InventoryWarehouseScreen::syncWarehouses() {
  run(runSync(), u"InventoryWarehouseScreen::sync"_s);
}

QCoro::Task<> InventoryWarehouseScreen::runSync() {
  QPointer<InventoryWarehouseScreen> self(this);
  // Holder and timers are taken from `deps_` before the wait, since `deps_` goes with the screen.
  std::shared_ptr<WarehouseDetailCubit> detail = deps_.makeDetail();
  std::shared_ptr<TimerScheduler> timers = deps_.timers;
  const bool synced = co_await detail->syncWarehouses();
  // Closed before the check on the screen, so the holder is closed even when the page was left
  // during the synchronisation.
  detail->close();
  if (!self) co_return;
  if (!synced) {
    SnackBar::show(self, t().inventory().invWarehousesSyncFailed(), timers);
    co_return;
  }
  SnackBar::show(self, t().inventory().invWarehousesSyncSuccess(), timers);
  // Loads again with the page, size and search as they stand; a failed synchronisation leaves the
  // list as it is.
  self->loadData();
}

void registerInventoryWarehousePage(InventoryRoutes& routes) {
  routes.setPage(
      InventoryRouteName::warehouses,
      [](const InventorySection&, const RouteSettings&) -> QWidget* {
        // Looked up when the page is opened, not when the route is set, so the repositories must
        // be registered by the first opening only.
        ServiceLocator& locator = ServiceLocator::instance();
        std::shared_ptr<WarehouseRepository> warehouses = locator.get<WarehouseRepository>();
        std::shared_ptr<InvReportRepository> reports = locator.get<InvReportRepository>();
        // The functions share ownership of the repositories, which therefore last as long as the
        // screen's `deps_`. `timers` isn't set here, which means Qt timers.
        return new InventoryWarehouseScreen(
            {.loadPage =
                 [warehouses](std::optional<QString> filter, int limit, int start) {
                   return warehouses->getWarehouses(std::move(filter), limit, start);
                 },
             .stockValues = [reports] { return reports->getWarehouseStockValues(); },
             .makeDetail = [] { return ServiceLocator::instance().get<WarehouseDetailCubit>(); }});
      });
}

}  // namespace zelmora
