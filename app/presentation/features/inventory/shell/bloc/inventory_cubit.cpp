/*
 * Loads the inventory lists from two repositories and publishes them as successive states. Each
 * public getter passes a fetch and a function building the state change to load, which awaits the
 * answer, turns a failure into an empty list and emits a copy of the current state. Every list has
 * its own counter, so loads of different lists never cancel each other, while a newer load of the
 * same list, or a reset, outdates the older one.
 */
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"

#include <exception>

#include "app/common/utils/logger.h"
#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/data/repositories/inventory/inventory_repository.h"

namespace zelmora {

InventoryState InventoryState::copyWith(InventoryStateChange change) const {
  InventoryState next = *this;
  // The test is on the optional, not on its content, so a false flag or a total of 0 is still
  // applied. The change is taken by value, which lets the lists be moved out.
  if (change.ingredients) next.ingredients = std::move(*change.ingredients);
  if (change.ingredientsTotal) next.ingredientsTotal = *change.ingredientsTotal;
  if (change.ingredientsFailed) next.ingredientsFailed = *change.ingredientsFailed;
  if (change.units) next.units = std::move(*change.units);
  if (change.unitsFailed) next.unitsFailed = *change.unitsFailed;
  if (change.vendors) next.vendors = std::move(*change.vendors);
  if (change.vendorsFailed) next.vendorsFailed = *change.vendorsFailed;
  if (change.warehouses) next.warehouses = std::move(*change.warehouses);
  return next;
}

bool InventoryState::operator==(const InventoryState& other) const {
  return sameItems(warehouses, other.warehouses) && sameItems(units, other.units) &&
         sameItems(vendors, other.vendors) && sameItems(ingredients, other.ingredients) &&
         ingredientsTotal == other.ingredientsTotal &&
         ingredientsFailed == other.ingredientsFailed && unitsFailed == other.unitsFailed &&
         vendorsFailed == other.vendorsFailed;
}

InventoryCubit::InventoryCubit(std::shared_ptr<InventoryRepository> inventory,
                               std::shared_ptr<IngredientRepository> ingredients)
    : Cubit(InventoryState{}),
      inventory_(std::move(inventory)),
      ingredients_(std::move(ingredients)) {}

// `fetch` answers the loaded value, `apply(value)` the change it makes, `apply(none)` the
// change of a failure. An answer is dropped when a later call of the same list (or a reset)
// started meanwhile, or when the holder has closed.
template <class Fetch, class Apply>
QCoro::Task<> InventoryCubit::load(std::uint64_t InventoryCubit::*counter, const char* what,
                                   Fetch fetch, Apply apply) {
  // Held in the coroutine frame across the await, since members are read again after it.
  auto self = keepAlive();
  // With the counter at 4, a first call takes 5 and a second 6. When the first ends, 5 no longer
  // equals 6 and its answer is dropped, whichever finishes first.
  const std::uint64_t call = ++(this->*counter);
  using Value = typename decltype(fetch())::value_type;
  std::optional<Value> value;
  QString failure;
  try {
    // An exception from the fetch leaves the value empty and is not passed on, so whoever awaits
    // the load sees it end normally.
    value = co_await fetch();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  } catch (...) {
    failure = QStringLiteral("unknown error");
  }
  // Checked after the await and before logging, so an outdated load's failure is neither logged
  // nor shown.
  if (call != this->*counter || isClosed()) co_return;
  if (!value) logger().e(QStringLiteral("InventoryCubit.%1: %2").arg(QLatin1String(what), failure));
  // The state is read only now: a copy taken before the await would undo what other loads emitted
  // meanwhile.
  emitState(state().copyWith(apply(std::move(value))));
}

QCoro::Task<> InventoryCubit::init() {
  auto self = keepAlive();
  // A failed fetch ends inside load, so the remaining lists are still requested.
  co_await getAllUnits();
  co_await getAllWarehouses();
  co_await getAllVendors();
}

QCoro::Task<> InventoryCubit::getAllUnits() {
  // The lambda's copy of the pointer lives in load's frame and keeps the repository alive until
  // the request ends.
  auto repository = inventory_;
  return load(
      &InventoryCubit::unitsLoad_, "getAllUnits",
      [repository] { return repository->getAllUnits(); },
      [](std::optional<std::vector<UnitModel>> list) {
        // Recorded before value_or hides the difference between a failed read and a shop without
        // units.
        const bool failed = !list.has_value();
        return InventoryStateChange{
            .units = makeSharedList(list.value_or(std::vector<UnitModel>{})),
            .unitsFailed = failed};
      });
}

QCoro::Task<> InventoryCubit::getAllWarehouses() {
  auto repository = inventory_;
  return load(
      &InventoryCubit::warehousesLoad_, "getAllWarehouses",
      [repository] { return repository->getAllWarehouses(); },
      [](std::optional<std::vector<WarehouseModel>> list) {
        // Warehouses have no failure flag in the state, so a failed read gives just the empty
        // list.
        return InventoryStateChange{
            .warehouses = makeSharedList(list.value_or(std::vector<WarehouseModel>{}))};
      });
}

QCoro::Task<> InventoryCubit::getAllVendors() {
  auto repository = inventory_;
  return load(
      &InventoryCubit::vendorsLoad_, "getAllVendors",
      [repository] { return repository->getAllVendors(); },
      [](std::optional<std::vector<VendorModel>> list) {
        const bool failed = !list.has_value();
        return InventoryStateChange{
            .vendors = makeSharedList(list.value_or(std::vector<VendorModel>{})),
            .vendorsFailed = failed};
      });
}

QCoro::Task<> InventoryCubit::getAllIngredientsPaginated(std::optional<QString> filter, int limit,
                                                         int start) {
  auto repository = ingredients_;
  // All pages and filters share one counter: asking for start 20 while start 0 is loading drops
  // the answer for start 0.
  return load(
      &InventoryCubit::ingredientsLoad_, "getAllIngredientsPaginated",
      [repository, filter = std::move(filter), limit, start] {
        return repository->getIngredients(limit, start, filter);
      },
      [](std::optional<IngredientListModel> page) {
        const bool failed = !page.has_value();
        IngredientListModel shown = page.value_or(IngredientListModel{});
        return InventoryStateChange{.ingredients = makeSharedList(std::move(shown.data)),
                                    .ingredientsTotal = shown.total,
                                    .ingredientsFailed = failed};
      });
}

void InventoryCubit::reset() {
  // Raising the counters makes every running load find a mismatch when it ends. This comes before
  // the emit so that a load started in response to the empty state gets a current number and is
  // kept.
  ++unitsLoad_;
  ++warehousesLoad_;
  ++vendorsLoad_;
  ++ingredientsLoad_;
  emitState(InventoryState{});
}

}  // namespace zelmora
