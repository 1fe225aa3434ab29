#pragma once

// The shared inventory master data, one holder for the process once the section has been
// opened. Each load replaces its one list in the state current when it ends; of overlapping
// loads of one list only the most recent call's answer is kept.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_state.h"

namespace zelmora {

class InventoryRepository;
class IngredientRepository;

class InventoryCubit : public Cubit<InventoryState> {
 public:
  InventoryCubit(std::shared_ptr<InventoryRepository> inventory,
                 std::shared_ptr<IngredientRepository> ingredients);

  // Units, then warehouses, then vendors, each awaited.
  QCoro::Task<> init();
  QCoro::Task<> getAllUnits();
  QCoro::Task<> getAllWarehouses();
  QCoro::Task<> getAllVendors();
  // One page replaces the previous one with its total; `filter` none for no search.
  QCoro::Task<> getAllIngredientsPaginated(std::optional<QString> filter, int limit, int start);

  // Back to the empty state, the loads on their way dropped: the next user or shop never sees
  // these lists.
  void reset();

 private:
  template <class Fetch, class Apply>
  QCoro::Task<> load(std::uint64_t InventoryCubit::*counter, const char* what, Fetch fetch,
                     Apply apply);

  std::shared_ptr<InventoryRepository> inventory_;
  std::shared_ptr<IngredientRepository> ingredients_;
  std::uint64_t unitsLoad_ = 0;
  std::uint64_t warehousesLoad_ = 0;
  std::uint64_t vendorsLoad_ = 0;
  std::uint64_t ingredientsLoad_ = 0;
};

}  // namespace zelmora
