/*
 * Keeps the lists, filters and picks of lost goods as state snapshots: a change copies the current
 * state through copyWith and emits the copy. The coroutines await a repository and, on a standard
 * exception, log it and go on with a fallback such as an empty list, none or false. Page loads are
 * numbered through load_, so an answer overtaken by a newer load does not touch the state. Picks
 * live in selectedIngredientQuantities; createLostReports walks a copy of them and takes out the
 * ones that were reported. Reading a warehouse's stock empties the picks, so it has to come before
 * picking.
 */
#include "app/presentation/features/inventory/lost_goods/bloc/lost_goods_cubit.h"

#include <algorithm>
#include <exception>

#include "app/common/utils/logger.h"
#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/data/repositories/inventory/movement_repositories.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Rethrowing is how the type behind an exception_ptr is found again: a standard exception gives
// its what() read as UTF-8, anything else falls through to the fixed text. The pointer must not be
// null, which the caller checks first.
QString lostGoodsError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return u"Unknown error"_s;
}

}  // namespace

LostGoodsState LostGoodsState::copyWith(const LostGoodsStateChange& change) const {
  LostGoodsState next = *this;
  if (change.lostReportsList) next.lostReportsList = *change.lostReportsList;
  if (change.total) next.total = *change.total;
  if (change.pageIndex) next.pageIndex = *change.pageIndex;
  // The filters and the warehouses are optionals inside optionals. One dereference takes off the
  // outer layer, which says "replace", and leaves the inner one, which may be none and so clears
  // the value.
  if (change.filterString) next.filterString = *change.filterString;
  if (change.warehouseIdFilter) next.warehouseIdFilter = *change.warehouseIdFilter;
  if (change.warehouses) next.warehouses = *change.warehouses;
  if (change.ingredientQuantities) next.ingredientQuantities = *change.ingredientQuantities;
  if (change.selectedIngredientQuantities)
    next.selectedIngredientQuantities = *change.selectedIngredientQuantities;
  if (change.hasReachMax) next.hasReachMax = *change.hasReachMax;
  if (change.loadFailed) next.loadFailed = *change.loadFailed;
  return next;
}

bool LostGoodsState::operator==(const LostGoodsState& other) const {
  // Both sides must agree on having a list before either is dereferenced; after that test, a value
  // on this side means a value on the other too.
  const bool sameWarehouses = warehouses.has_value() == other.warehouses.has_value() &&
                              (!warehouses || sameItems(*warehouses, *other.warehouses));
  return sameItems(lostReportsList, other.lostReportsList) && total == other.total &&
         pageSize == other.pageSize && pageIndex == other.pageIndex &&
         filterString == other.filterString && warehouseIdFilter == other.warehouseIdFilter &&
         sameWarehouses && sameItems(ingredientQuantities, other.ingredientQuantities) &&
         sameItems(selectedIngredientQuantities, other.selectedIngredientQuantities) &&
         hasReachMax == other.hasReachMax && loadFailed == other.loadFailed;
}

LostGoodsCubit::LostGoodsCubit(std::shared_ptr<AuditDetailRepository> auditDetail,
                               std::shared_ptr<InventoryRepository> inventory,
                               std::shared_ptr<LostGoodsRepository> lostGoods)
    : Cubit(LostGoodsState{}),
      auditDetail_(std::move(auditDetail)),
      inventory_(std::move(inventory)),
      lostGoods_(std::move(lostGoods)) {}

QCoro::Task<> LostGoodsCubit::fetchLostReports(std::optional<int> page,
                                               FilterFn<QString> filterStringFn,
                                               FilterFn<QString> warehouseIdFn, Callback callback) {
  auto self = keepAlive();
  // Taken before the wait and compared after it. If loads 1 and 2 overlap, load 1 finds load_ at 2
  // and drops its page, whichever answer comes first.
  const std::uint64_t call = ++load_;
  // The first load has to name page 1: a fresh state already has pageIndex 1, so a call without a
  // page would ask for page 2. A page of 0 or less becomes 1.
  const int wanted = std::max(1, page.value_or(state().pageIndex + 1));
  const std::optional<QString> filter = filterStringFn ? filterStringFn() : state().filterString;
  const std::optional<QString> warehouseId =
      warehouseIdFn ? warehouseIdFn() : state().warehouseIdFilter;
  auto repository = lostGoods_;
  std::exception_ptr failure;
  try {
    // The repository takes an offset, not a page: page 3 with 10 rows a page gives 3 * 10 - 10 =
    // 20 rows to skip.
    LostReportListResult answer = co_await repository->getLostReports(
        filter, LostGoodsState::kPageSize, u"createdAt:desc"_s,
        wanted * LostGoodsState::kPageSize - LostGoodsState::kPageSize, warehouseId);
    // A newer load started meanwhile: its page is the one shown.
    if (call == load_) {
      std::vector<LostReportModel> rows;
      // Later pages are added behind the rows already in the state, while page 1 starts from an
      // empty vector and so replaces the list.
      if (wanted != 1)
        rows.assign(state().lostReportsList->begin(), state().lostReportsList->end());
      rows.insert(rows.end(), std::make_move_iterator(answer.reports.begin()),
                  std::make_move_iterator(answer.reports.end()));
      // The page, its filters and the end mark are stored in one step, so the next call without a
      // page continues the same search. Even a filter of none fills the outer optional here and
      // overwrites the stored one.
      emitState(state().copyWith({.lostReportsList = makeSharedList(std::move(rows)),
                                  .total = answer.total,
                                  .pageIndex = wanted,
                                  .filterString = filter,
                                  .warehouseIdFilter = warehouseId,
                                  .hasReachMax = answer.hasReachedMax,
                                  .loadFailed = false}));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const QString text = lostGoodsError(failure);
    logger().e(u"LostGoodsCubit.fetchLostReports"_s, text);
    // A failed later page leaves the rows and pageIndex alone, so the next load without a page
    // asks for the same one again. The cubit may have been closed during the wait, hence the test
    // before emitting.
    if (call == load_ && wanted == 1 && !isClosed())
      emitState(state().copyWith({.loadFailed = true}));
    if (callback) callback(text);
    co_return;
  }
  // Also reached by an overtaken load whose page was dropped: its caller still learns that the
  // request ended without an error.
  if (callback) callback(std::nullopt);
}

QCoro::Task<> LostGoodsCubit::onGetWarehouseList() {
  auto self = keepAlive();
  auto repository = inventory_;
  std::vector<WarehouseModel> warehouses;
  try {
    warehouses = co_await repository->getAllWarehouses();
  } catch (const std::exception& error) {
    logger().e(u"LostGoodsCubit.onGetWarehouseList"_s, QString::fromUtf8(error.what()));
  }
  // After a failed read this emits a list that is present but empty, which differs from the none
  // of a state still waiting for its warehouses.
  emitState(state().copyWith(
      {.warehouses = std::optional<SharedList<WarehouseModel>>(makeSharedList(warehouses))}));
}

QCoro::Task<std::vector<IngredientQuantityModel>>
LostGoodsCubit::getIngredientQuantityByWarehouseId(QString warehouseId) {
  auto self = keepAlive();
  auto repository = auditDetail_;
  std::vector<IngredientQuantityModel> stock;
  try {
    stock = co_await repository->getIngredientQuantityByWarehouseId(std::move(warehouseId));
  } catch (const std::exception& error) {
    logger().e(u"LostGoodsCubit.getIngredientQuantityByWarehouseId"_s,
               QString::fromUtf8(error.what()));
    stock.clear();
  }
  // Stock and picks change in one emit, so no listener sees the new warehouse's stock beside picks
  // made from the former one.
  emitState(state().copyWith(
      {.ingredientQuantities = makeSharedList(stock),
       .selectedIngredientQuantities = makeSharedList<IngredientItemModifierDataProps>()}));
  co_return stock;
}

QCoro::Task<std::optional<TransactionModel>> LostGoodsCubit::getLostTransactionById(QString id) {
  auto self = keepAlive();
  auto repository = lostGoods_;
  try {
    // Awaited inside the try on purpose: returning the task's result from outside would let its
    // exception pass the handler.
    co_return co_await repository->getLostReportById(std::move(id));
  } catch (const std::exception& error) {
    logger().e(u"LostGoodsCubit.getLostTransactionById"_s, QString::fromUtf8(error.what()));
  }
  co_return std::nullopt;
}

QCoro::Task<bool> LostGoodsCubit::onCreateLostReport(QString ingredientId, QString measureUnitCode,
                                                     QString warehouseId, double quantity,
                                                     double ratio, QString status) {
  auto self = keepAlive();
  auto repository = lostGoods_;
  LostReportModel report;
  report.ingredientId = std::move(ingredientId);
  report.warehouseId = std::move(warehouseId);
  report.qtyLost = quantity;
  report.measureUnitCode = std::move(measureUnitCode);
  report.ratio = ratio;
  report.status = std::move(status);
  try {
    co_return co_await repository->createLostReport(std::move(report));
  } catch (const std::exception& error) {
    logger().e(u"LostGoodsCubit.onCreateLostReport"_s, QString::fromUtf8(error.what()));
  }
  co_return false;
}

// With measures g at ratio 1 and kg at ratio 1000, a pick in kg gives 1000 and a pick in a unit
// not listed gives 1.
double lostPickRatio(const IngredientItemModifierDataProps& pick) {
  for (const IngredientRecipeMeasureDetailModel& measure : pick.recipeMeasures)
    if (measure.measureUnitCode == pick.measureUnitCode) return measure.ratio.value_or(1);
  return 1;
}

QCoro::Task<LostReportsOutcome> LostGoodsCubit::createLostReports(
    std::optional<QString> warehouseId) {
  auto self = keepAlive();
  // A copy, because the loop below removes picks from the state while it is still walking them.
  const std::vector<IngredientItemModifierDataProps> picks(
      state().selectedIngredientQuantities->begin(), state().selectedIngredientQuantities->end());
  // Checked in full before the first request, so one pick without a quantity stops them all. The
  // test for no picks is needed because all_of is true for an empty range.
  const bool valid = warehouseId && !warehouseId->isEmpty() && !picks.empty() &&
                     std::all_of(picks.begin(), picks.end(),
                                 [](const auto& pick) { return pick.actualQty.value_or(0) > 0; });
  if (!valid) co_return LostReportsOutcome::invalid;
  bool all = true;
  for (const IngredientItemModifierDataProps& pick : picks) {
    const bool made =
        co_await onCreateLostReport(pick.ingredientId, pick.measureUnitCode, *warehouseId,
                                    *pick.actualQty, lostPickRatio(pick), u"lost"_s);
    if (isClosed()) co_return made&& all ? LostReportsOutcome::created : LostReportsOutcome::failed;
    if (made)
      removeSelectedIngredientQuantity(pick.ingredientId);
    else
      all = false;
  }
  co_return all ? LostReportsOutcome::created : LostReportsOutcome::failed;
}

// Appends without looking for an earlier pick of the same material. The update and remove methods
// go by ingredientId and so reach all picks that share one.
void LostGoodsCubit::addSelectedIngredientQuantity(const IngredientQuantityModel& stock) {
  std::vector<IngredientItemModifierDataProps> picks(state().selectedIngredientQuantities->begin(),
                                                     state().selectedIngredientQuantities->end());
  picks.push_back(IngredientQuantityExtension::toIngredientItemModifierDataProps(
      stock, stock.measureUnitCode.value_or(QString())));
  emitState(state().copyWith({.selectedIngredientQuantities = makeSharedList(std::move(picks))}));
}

void LostGoodsCubit::updateSelectedIngredientQuantity(const IngredientItemModifierDataProps& pick) {
  const auto& now = *state().selectedIngredientQuantities;
  std::vector<IngredientItemModifierDataProps> picks(now.begin(), now.end());
  bool found = false;
  for (auto& p : picks) {
    if (p.ingredientId != pick.ingredientId) continue;
    p = pick;
    found = true;
  }
  // An id that is not picked emits nothing, so listeners are not woken for a change that did not
  // happen.
  if (!found) return;
  emitState(state().copyWith({.selectedIngredientQuantities = makeSharedList(std::move(picks))}));
}

void LostGoodsCubit::removeSelectedIngredientQuantity(const QString& ingredientId) {
  std::vector<IngredientItemModifierDataProps> picks;
  for (const auto& p : *state().selectedIngredientQuantities)
    if (p.ingredientId != ingredientId) picks.push_back(p);
  emitState(state().copyWith({.selectedIngredientQuantities = makeSharedList(std::move(picks))}));
}

void LostGoodsCubit::clearSelectedIngredientQuantities() {
  emitState(state().copyWith(
      {.selectedIngredientQuantities = makeSharedList<IngredientItemModifierDataProps>()}));
}

}  // namespace zelmora
