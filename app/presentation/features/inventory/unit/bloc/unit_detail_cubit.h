#pragma once

// The unit form's state holder: a save (an update when the unit has an id, else a create)
// publishes its progress; delete and the duplicate-code check only answer. Every operation
// answers yes or no; a thrown error is logged with its stack and never escapes.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>

#include "app/data/models/inventory/unit_model.h"
#include "app/presentation/features/inventory/common/bloc/detail_save_cubit.h"

namespace zelmora {

class UnitRepository;

using UnitDetailStatus = DetailSaveStatus;
using UnitDetailState = DetailSaveState;

class UnitDetailCubit : public DetailSaveCubit {
 public:
  explicit UnitDetailCubit(std::shared_ptr<UnitRepository> repository);

  // An update when `unit.id` holds a non-empty text, else a create.
  QCoro::Task<bool> saveUnit(UnitModel unit);
  QCoro::Task<bool> deleteUnit(QString id);
  // `code` already trimmed; a failed check counts as no duplicate.
  QCoro::Task<bool> isDuplicateCode(QString code);

 private:
  std::shared_ptr<UnitRepository> repository_;
};

}  // namespace zelmora
