#pragma once

// The material form's state holder: create and update publish their progress, delete and the
// duplicate-SKU test only answer. Every operation answers yes or no; a thrown error is logged
// with its stack and never escapes.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>

#include "app/data/datasources/remote/inventory/inventory_inputs.h"
#include "app/presentation/features/inventory/common/bloc/detail_save_cubit.h"

namespace zelmora {

class IngredientRepository;

using IngredientDetailStatus = DetailSaveStatus;
using IngredientDetailState = DetailSaveState;

class IngredientDetailCubit : public DetailSaveCubit {
 public:
  explicit IngredientDetailCubit(std::shared_ptr<IngredientRepository> repository);

  QCoro::Task<bool> createIngredient(inventory_gql::CreateIngredientRequest request);
  QCoro::Task<bool> updateIngredient(inventory_gql::UpdateIngredientRequest request);
  QCoro::Task<bool> deleteIngredient(QString id);
  // `sku` already trimmed; a failed test counts as no duplicate.
  QCoro::Task<bool> isDuplicateSku(QString sku);

 private:
  std::shared_ptr<IngredientRepository> repository_;
};

}  // namespace zelmora
