#pragma once

// The warehouse form's and page's state holder: a save (an update when the warehouse has an id,
// else a create) publishes its progress; a delete and the synchronisation only answer. Every
// operation answers yes or no; a thrown error is logged with its stack and never escapes.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>

#include "app/data/models/inventory/warehouse_model.h"
#include "app/presentation/features/inventory/common/bloc/detail_save_cubit.h"

namespace zelmora {

class WarehouseRepository;

using WarehouseDetailStatus = DetailSaveStatus;
using WarehouseDetailState = DetailSaveState;

class WarehouseDetailCubit : public DetailSaveCubit {
 public:
  explicit WarehouseDetailCubit(std::shared_ptr<WarehouseRepository> repository);

  // An update when `warehouse.id` holds a non-empty text, else a create.
  QCoro::Task<bool> saveWarehouse(WarehouseModel warehouse);
  QCoro::Task<bool> deleteWarehouse(QString id);
  QCoro::Task<bool> syncWarehouses();

 private:
  std::shared_ptr<WarehouseRepository> repository_;
};

}  // namespace zelmora
