/*
 * Loads the warning stock report and publishes it as successive states. Each filter or paging
 * method first writes its choice into the state, then starts a load that reads its query from
 * there, so that order matters. Rows and summary are requested separately, each under its own
 * counter, and an answer whose number is no longer the latest is dropped. Nothing is published
 * after the cubit is closed.
 */
#include "app/presentation/features/inventory/warning_stock/bloc/warning_stock_cubit.h"

#include <exception>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/repositories/inventory/inv_report_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Prefers the report error's own message; other exceptions give their what() text, read as UTF-8.
QString warningFailureText(const std::exception& error) {
  if (const auto* report = dynamic_cast<const InventoryReportError*>(&error))
    return report->message();
  return QString::fromUtf8(error.what());
}

// Tells "leave it" from "clear it", which a plain optional cannot: an unset function keeps the old
// value, while a function returning none clears it.
template <class T>
std::optional<T> takeWarningNullable(const std::function<std::optional<T>()>& make,
                                     const std::optional<T>& old) {
  return make ? make() : old;
}

}  // namespace

bool WarningStockState::operator==(const WarningStockState&) const = default;

// Builds the next state field by field, so a new state field must be added here or it falls back
// to its default on every change. For example, {.currentPage = 3} on a state with page size 20
// gives page 3, still with size 20. `c` is taken by value so that its lists can be moved out.
WarningStockState WarningStockState::copyWith(WarningStockChanges c,
                                              const WarningStockNullables& n) const {
  WarningStockState next;
  next.status = c.status.value_or(status);
  next.warningStocks = c.warningStocks ? std::move(*c.warningStocks) : warningStocks;
  // Tests the outer optional only: a given inner none replaces the summary.
  next.summaryData = c.summaryData ? *c.summaryData : summaryData;
  next.total = c.total.value_or(total);
  next.currentPage = c.currentPage.value_or(currentPage);
  next.pageSize = c.pageSize.value_or(pageSize);
  next.errorMessage = takeWarningNullable(n.errorMessage, errorMessage);
  next.selectedWarehouseId = takeWarningNullable(n.selectedWarehouseId, selectedWarehouseId);
  next.selectedMeasureUnits =
      c.selectedMeasureUnits ? std::move(*c.selectedMeasureUnits) : selectedMeasureUnits;
  next.warehouses = c.warehouses ? std::move(*c.warehouses) : warehouses;
  next.selectedStatuses = c.selectedStatuses ? std::move(*c.selectedStatuses) : selectedStatuses;
  next.ingredientNameFilter = takeWarningNullable(n.ingredientNameFilter, ingredientNameFilter);
  return next;
}

std::map<QString, QString> defaultWarningStockUnits(const std::vector<WarningStockModel>& rows) {
  std::map<QString, QString> units;
  for (const WarningStockModel& row : rows) {
    // The test for an empty object must come before begin().key() below, which needs a first
    // entry.
    if (!row.ingredientId || !row.measureUnits || !row.measureUnits->is_object() ||
        row.measureUnits->empty())
      continue;
    // Assignment overwrites: two rows of one material whose first units are "g" and then "kg"
    // leave "kg".
    units[*row.ingredientId] = QString::fromStdString(row.measureUnits->begin().key());
  }
  return units;
}

WarningStockCubit::WarningStockCubit(std::shared_ptr<InvReportRepository> repository)
    : Cubit(WarningStockState{}), repository_(std::move(repository)) {}

QCoro::Task<> WarningStockCubit::loadInitialData() {
  auto self = keepAlive();
  // Started together; each publishes its own answer.
  QCoro::Task<> warehouses = loadWarehouses();
  // QCoro tasks start when called, so all three requests are under way before the first co_await;
  // the waits below only collect their ends.
  QCoro::Task<> page = getWarningStock();
  QCoro::Task<> summary = getSummaryData();
  co_await warehouses;
  co_await page;
  co_await summary;
}

// The one path for loading rows: publishes loading, asks for the page, then publishes success or
// failure unless a newer load has started.
QCoro::Task<> WarningStockCubit::load(int page) {
  auto self = keepAlive();
  // If load 1 is still waiting when load 2 starts, the counter is 2, so the answer to load 1 is
  // dropped, be it rows or an error.
  const std::uint64_t serial = ++loadSerial_;
  // The requested page is shown at once and stays in the state even if the load fails.
  emitState(state().copyWith({.status = WarningStockStatus::loading, .currentPage = page}));
  // A reference to the current state, so everything needed from it is read before the wait.
  const WarningStockState& s = state();
  WarningStockQuery query{.warehouseId = s.selectedWarehouseId,
                          .status = s.selectedStatuses,
                          .ingredientName = s.ingredientNameFilter};
  const int limit = s.pageSize;
  std::optional<QString> failure;
  WarningStockListModel answer;
  try {
    // The second argument is the number of rows to skip: page 3 with 20 per page asks for 20 rows
    // after the first 40.
    answer = co_await repository_->getWarningStock(limit, (page - 1) * limit, std::move(query));
  } catch (const std::exception& error) {
    // Only noted here, so that a failure passes the same test for a newer load as an answer does.
    failure = warningFailureText(error);
  } catch (...) {
    failure = u"Unknown error"_s;
  }
  // A later load owns the page now.
  if (isClosed() || serial != loadSerial_) co_return;
  if (failure) {
    logger().e(u"WarningStockCubit.load"_s, *failure);
    // Rows, total and units stay as they were, so the state still holds the last loaded rows
    // beside the error.
    emitState(state().copyWith({.status = WarningStockStatus::failure},
                               {.errorMessage = [&] { return failure; }}));
    co_return;
  }
  // Must run before the rows are moved into the state below.
  auto units = defaultWarningStockUnits(answer.data);
  emitState(state().copyWith({.status = WarningStockStatus::success,
                              .warningStocks = std::move(answer.data),
                              .total = answer.total,
                              .currentPage = page},
                             {.errorMessage = [] { return std::optional<QString>(); }}));
  // Replaces the whole map, so a unit picked through updateMeasureUnit() lasts only until the next
  // successful load.
  emitState(state().copyWith({.selectedMeasureUnits = std::move(units)}));
}

QCoro::Task<> WarningStockCubit::reloadWithSummary() {
  auto self = keepAlive();
  QCoro::Task<> page = load(1);
  QCoro::Task<> summary = getSummaryData();
  co_await page;
  co_await summary;
}

// Not a coroutine itself: it passes on the task of load(), which takes its own keepAlive().
QCoro::Task<> WarningStockCubit::getWarningStock() {
  return load(1);
}

QCoro::Task<> WarningStockCubit::loadPage(int page) {
  auto self = keepAlive();
  // Only the lower end is checked; a page past the last one is still requested.
  if (page < 1) co_return;
  co_await load(page);
}

QCoro::Task<> WarningStockCubit::changePageSize(int pageSize) {
  auto self = keepAlive();
  // The new size has to be in the state before the reload, since load() takes the limit from
  // there.
  emitState(state().copyWith({.currentPage = 1, .pageSize = pageSize}));
  co_await reloadWithSummary();
}

QCoro::Task<> WarningStockCubit::refreshData() {
  return reloadWithSummary();
}

// Reloads the counts too, because the summary request depends on the warehouse. The name and
// status filters are not part of that request, so their methods reload only the rows.
QCoro::Task<> WarningStockCubit::filterByWarehouse(std::optional<QString> warehouseId) {
  auto self = keepAlive();
  emitState(
      state().copyWith({.currentPage = 1}, {.selectedWarehouseId = [&] { return warehouseId; }}));
  co_await reloadWithSummary();
}

QCoro::Task<> WarningStockCubit::filterByIngredientName(std::optional<QString> name) {
  auto self = keepAlive();
  std::optional<QString> trimmed;
  // " salt " becomes "salt"; blank text becomes none and so removes the filter.
  if (name && !name->trimmed().isEmpty()) trimmed = name->trimmed();
  emitState(
      state().copyWith({.currentPage = 1}, {.ingredientNameFilter = [&] { return trimmed; }}));
  co_await load(1);
}

QCoro::Task<> WarningStockCubit::filterByStatuses(std::vector<WarningStockStatusEnum> statuses) {
  auto self = keepAlive();
  emitState(state().copyWith({.currentPage = 1, .selectedStatuses = std::move(statuses)}));
  co_await load(1);
}

void WarningStockCubit::updateMeasureUnit(const QString& ingredientId, const QString& unitCode) {
  // Edits a copy and publishes it, so the change goes out as a new state; no request is made.
  auto units = state().selectedMeasureUnits;
  units[ingredientId] = unitCode;
  emitState(state().copyWith({.selectedMeasureUnits = std::move(units)}));
}

QCoro::Task<> WarningStockCubit::getSummaryData() {
  auto self = keepAlive();
  const std::uint64_t serial = ++summarySerial_;
  std::optional<WarningStockSummaryModel> summary;
  try {
    summary = co_await repository_->getSummaryWarningStock(state().selectedWarehouseId);
  } catch (const std::exception& error) {
    // Not known: zeros would read as "nothing out of stock".
    logger().w(u"WarningStockCubit.getSummaryData"_s, warningFailureText(error));
  }
  if (isClosed() || serial != summarySerial_) co_return;
  // Published after a failure as well: the outer optional is then given with none inside, which
  // clears an older summary instead of keeping it.
  emitState(state().copyWith({.summaryData = summary}));
}

QCoro::Task<> WarningStockCubit::loadWarehouses() {
  auto self = keepAlive();
  std::vector<WarehouseModel> list;
  try {
    list = co_await repository_->getWarehousesInStockReport();
  } catch (const std::exception& error) {
    logger().w(u"WarningStockCubit.loadWarehouses"_s, warningFailureText(error));
  }
  if (isClosed()) co_return;
  // After a failure the list is empty and still published, replacing any earlier one.
  emitState(state().copyWith({.warehouses = std::move(list)}));
}

}  // namespace zelmora
