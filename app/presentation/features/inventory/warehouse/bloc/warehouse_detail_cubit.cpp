/*
 * Passes warehouse saves, deletes and the synchronisation on to the repository through the base's
 * `save` and `answer`. Each method is a coroutine that first takes a hold on the cubit, since its
 * owner may let go while the request is still running and the lambdas use `this`.
 */
#include "app/presentation/features/inventory/warehouse/bloc/warehouse_detail_cubit.h"

#include "app/data/repositories/inventory/warehouse_repository.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

WarehouseDetailCubit::WarehouseDetailCubit(std::shared_ptr<WarehouseRepository> repository)
    : repository_(std::move(repository)) {}

QCoro::Task<bool> WarehouseDetailCubit::saveWarehouse(WarehouseModel warehouse) {
  auto self = keepAlive();
  // Decided before the lambda below takes the warehouse over by move; an id of "" counts as none
  // and creates.
  const bool update = warehouse.id && !warehouse.id->isEmpty();
  co_return co_await save(
      [this, update, warehouse = std::move(warehouse)]() {
        return update ? repository_->updateWarehouse(warehouse)
                      : repository_->createWarehouse(warehouse);
      },
      [] { return t().inventory().invWarehousesSaveFailed(); },
      update ? u"WarehouseDetailCubit.updateWarehouse"_s
             : u"WarehouseDetailCubit.createWarehouse"_s);
}

QCoro::Task<bool> WarehouseDetailCubit::deleteWarehouse(QString id) {
  auto self = keepAlive();
  co_return co_await answer([this, id] { return repository_->deleteWarehouse(id); },
                            u"WarehouseDetailCubit.deleteWarehouse"_s);
}

QCoro::Task<bool> WarehouseDetailCubit::syncWarehouses() {
  auto self = keepAlive();
  co_return co_await answer([this] { return repository_->syncWarehouses(); },
                            u"WarehouseDetailCubit.syncWarehouses"_s);
}

}  // namespace zelmora
