/*
 * Loads the stock report page by page and publishes each step as a new state copied from the last.
 * The criteria live in the state: a filter method writes its criterion there first, then load
 * reads the criteria back to build the query. Page loads share a serial number, which lets an
 * answer that has been overtaken be dropped. The filter lists load on their own, and a rebuild of
 * one material's report reloads the first page once it is accepted.
 */
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_stock_cubit.h"

#include <exception>

#include "app/common/json/date_time.h"
#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/repositories/inventory/inv_report_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The report's own error type carries its message; any other exception gives its what() text, read
// as UTF-8.
QString stockFailureText(const std::exception& error) {
  if (const auto* report = dynamic_cast<const InventoryReportError*>(&error))
    return report->message();
  return QString::fromUtf8(error.what());
}

// Tells "leave alone" from "clear": an empty function keeps the old value, while a function that
// returns nullopt clears the field.
template <class T>
std::optional<T> takeNullable(const std::function<std::optional<T>()>& make,
                              const std::optional<T>& old) {
  return make ? make() : old;
}

}  // namespace

bool IngredientStockState::operator==(const IngredientStockState&) const = default;

// Takes the changes by value so that new lists are moved into the next state; fields without a
// change are copied from this one.
IngredientStockState IngredientStockState::copyWith(IngredientStockChanges c,
                                                    const IngredientStockNullables& n) const {
  IngredientStockState next;
  next.status = c.status.value_or(status);
  next.ingredientStocks = c.ingredientStocks ? std::move(*c.ingredientStocks) : ingredientStocks;
  next.total = c.total.value_or(total);
  next.currentPage = c.currentPage.value_or(currentPage);
  next.pageSize = c.pageSize.value_or(pageSize);
  next.errorMessage = takeNullable(n.errorMessage, errorMessage);
  next.selectedWarehouseId = takeNullable(n.selectedWarehouseId, selectedWarehouseId);
  next.selectedIngredientId = takeNullable(n.selectedIngredientId, selectedIngredientId);
  next.selectedDateRange = takeNullable(n.selectedDateRange, selectedDateRange);
  next.selectedWarehouseType = takeNullable(n.selectedWarehouseType, selectedWarehouseType);
  next.selectedMeasureUnits =
      c.selectedMeasureUnits ? std::move(*c.selectedMeasureUnits) : selectedMeasureUnits;
  next.warehouses = c.warehouses ? std::move(*c.warehouses) : warehouses;
  next.ingredients = c.ingredients ? std::move(*c.ingredients) : ingredients;
  return next;
}

std::map<QString, QString> defaultMeasureUnits(const std::vector<IngredientStockModel>& rows) {
  std::map<QString, QString> units;
  for (const IngredientStockModel& row : rows) {
    // Both optionals and the emptiness must be checked before the id is dereferenced and entry 0
    // is read.
    if (!row.ingredientId || !row.measureUnits || row.measureUnits->empty()) continue;
    // When two rows share an ingredient id, the later row's first unit wins.
    units[*row.ingredientId] = QString::fromUtf8(row.measureUnits->entry(0).key);
  }
  return units;
}

std::vector<QString> defaultStockReportPeriod(const Clock& clock) {
  // One clock reading serves both ends, so they lie exactly one week apart.
  const std::int64_t now = clock.nowMicroseconds();
  // 604,800 seconds times 1,000,000 is 604,800,000,000 microseconds, beyond 32 bits, hence the LL.
  constexpr std::int64_t kWeek = 604'800LL * 1'000'000;
  return {
      QString::fromStdString(DateTime::fromMicrosecondsSinceEpoch(now - kWeek).toIso8601String()),
      QString::fromStdString(DateTime::fromMicrosecondsSinceEpoch(now).toIso8601String())};
}

// The clock is kept by reference and must outlive the cubit.
IngredientStockCubit::IngredientStockCubit(std::shared_ptr<InvReportRepository> repository,
                                           const Clock& clock)
    : Cubit(IngredientStockState{}), repository_(std::move(repository)), clock_(clock) {}

QCoro::Task<> IngredientStockCubit::loadInitialData() {
  auto self = keepAlive();
  const std::vector<QString> period = defaultStockReportPeriod(clock_);
  // The period must be in the state before the page load starts, because load takes its date range
  // from there.
  emitState(state().copyWith(
      {}, {.selectedDateRange = [period] { return std::optional<std::vector<QString>>(period); }}));
  // Started together; each publishes its own answer.
  QCoro::Task<> warehouses = loadWarehouses();
  QCoro::Task<> ingredients = loadIngredients();
  QCoro::Task<> page = getIngredientStock();
  co_await warehouses;
  co_await ingredients;
  co_await page;
}

QCoro::Task<> IngredientStockCubit::load(int page) {
  auto self = keepAlive();
  // Taking a new number makes every load still waiting for its answer outdated.
  const std::uint64_t serial = ++loadSerial_;
  // Only the status and page change here; the earlier rows stay in the state while the new ones
  // are awaited.
  emitState(state().copyWith({.status = IngredientStockStatus::loading, .currentPage = page}));
  const IngredientStockState& s = state();
  // The criteria are copied before the first suspension, so a filter changed during the request
  // does not alter this query.
  IngredientStockQuery query{.warehouseId = s.selectedWarehouseId,
                             .ingredientId = s.selectedIngredientId,
                             .dateRange = s.selectedDateRange,
                             .isActive = true};
  const int limit = s.pageSize;
  std::optional<QString> failure;
  IngredientStockListModel answer;
  try {
    // The second argument is the row offset: page 3 with 20 rows a page skips (3 - 1) * 20 = 40
    // rows.
    answer = co_await repository_->getIngredientStock(limit, (page - 1) * limit, std::move(query));
  } catch (const std::exception& error) {
    failure = stockFailureText(error);
  } catch (...) {
    failure = u"Unknown error"_s;
  }
  // A later load owns the page now.
  if (isClosed() || serial != loadSerial_) co_return;
  // Handled after the serial check, so an outdated load's failure is neither logged nor shown.
  if (failure) {
    logger().e(u"IngredientStockCubit.load"_s, *failure);
    emitState(state().copyWith({.status = IngredientStockStatus::failure},
                               {.errorMessage = [&] { return failure; }}));
    co_return;
  }
  // The rows and their units in one state: the cards are built once per answer.
  auto units = defaultMeasureUnits(answer.data);
  // Success also clears an earlier error text and replaces the units chosen by hand with each
  // row's default.
  emitState(state().copyWith({.status = IngredientStockStatus::success,
                              .ingredientStocks = std::move(answer.data),
                              .total = answer.total,
                              .currentPage = page,
                              .selectedMeasureUnits = std::move(units)},
                             {.errorMessage = [] { return std::optional<QString>(); }}));
}

QCoro::Task<> IngredientStockCubit::getIngredientStock() {
  return load(1);
}

QCoro::Task<> IngredientStockCubit::loadPage(int page) {
  auto self = keepAlive();
  // A page below 1 would give a negative offset, so it is ignored without a state change.
  if (page < 1) co_return;
  co_await load(page);
}

QCoro::Task<> IngredientStockCubit::changePageSize(int pageSize) {
  auto self = keepAlive();
  // Back to page 1, since a page number means other rows at another size: page 3 starts after 40
  // rows at 20 a page, but after 100 at 50.
  emitState(state().copyWith({.currentPage = 1, .pageSize = pageSize}));
  co_await load(1);
}

// Passing nullopt removes the criterion, as the function given to copyWith then returns an empty
// value.
QCoro::Task<> IngredientStockCubit::filterByWarehouse(std::optional<QString> warehouseId) {
  auto self = keepAlive();
  emitState(
      state().copyWith({.currentPage = 1}, {.selectedWarehouseId = [&] { return warehouseId; }}));
  co_await load(1);
}

QCoro::Task<> IngredientStockCubit::filterByIngredient(std::optional<QString> ingredientId) {
  auto self = keepAlive();
  emitState(
      state().copyWith({.currentPage = 1}, {.selectedIngredientId = [&] { return ingredientId; }}));
  co_await load(1);
}

// The type is stored and page 1 reloaded, but load does not put it into the query.
QCoro::Task<> IngredientStockCubit::filterByWarehouseType(std::optional<WarehouseTypesEnum> type) {
  auto self = keepAlive();
  emitState(state().copyWith({.currentPage = 1}, {.selectedWarehouseType = [&] { return type; }}));
  co_await load(1);
}

QCoro::Task<> IngredientStockCubit::filterByDateRange(std::vector<QString> dateRange) {
  auto self = keepAlive();
  emitState(state().copyWith({.currentPage = 1}, {.selectedDateRange = [&] {
                               return std::optional<std::vector<QString>>(dateRange);
                             }}));
  co_await load(1);
}

// Returns to page 1, whichever page is shown.
QCoro::Task<> IngredientStockCubit::refreshData() {
  return load(1);
}

// Changes only the unit a row is read in, without a request; the choice lasts until the next
// successful load.
void IngredientStockCubit::updateMeasureUnit(const QString& ingredientId, const QString& unitCode) {
  auto units = state().selectedMeasureUnits;
  units[ingredientId] = unitCode;
  emitState(state().copyWith({.selectedMeasureUnits = std::move(units)}));
}

QCoro::Task<RecreateResult> IngredientStockCubit::recreateStockReport(QString ingredientId) {
  auto self = keepAlive();
  RecreateResult result;
  try {
    // A false answer leaves by the default result: refused, with no error text, no log entry and
    // no reload.
    if (!co_await repository_->updateRecreateStockReport(std::move(ingredientId))) co_return result;
  } catch (const std::exception& error) {
    result = {RecreateOutcome::failed, stockFailureText(error)};
  } catch (...) {
    result = {RecreateOutcome::failed, u"Unknown error"_s};
  }
  if (result.outcome == RecreateOutcome::failed) {
    logger().e(u"IngredientStockCubit.recreateStockReport"_s, result.error);
    co_return result;
  }
  // The rebuild stays accepted whether or not the reload succeeds; a failed reload request shows
  // in the state instead.
  if (!isClosed()) co_await load(1);
  co_return RecreateResult{RecreateOutcome::accepted, {}};
}

QCoro::Task<> IngredientStockCubit::loadWarehouses() {
  auto self = keepAlive();
  std::vector<WarehouseModel> list;
  try {
    list = co_await repository_->getWarehousesInStockReport();
  } catch (const std::exception& error) {
    logger().w(u"IngredientStockCubit.loadWarehouses"_s, stockFailureText(error));
  }
  // After a caught failure the list is still empty and is published as such; the error goes to the
  // log, not to errorMessage.
  emitState(state().copyWith({.warehouses = std::move(list)}));
}

QCoro::Task<> IngredientStockCubit::loadIngredients() {
  auto self = keepAlive();
  std::vector<IngredientModel> list;
  try {
    list = co_await repository_->getIngredientsInStockReport();
  } catch (const std::exception& error) {
    logger().w(u"IngredientStockCubit.loadIngredients"_s, stockFailureText(error));
  }
  // Touches only the ingredient list, so it can land before or after the page and the warehouses.
  emitState(state().copyWith({.ingredients = std::move(list)}));
}

}  // namespace zelmora
