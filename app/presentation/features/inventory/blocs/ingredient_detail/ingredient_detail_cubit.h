#pragma once

// The material form's state holder: create and update publish their progress, delete and the
// duplicate-SKU test only answer. Every operation answers yes or no; a thrown error is logged
// with its stack and never escapes.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/data/datasources/remote/inventory/inventory_inputs.h"

namespace zelmora {

class IngredientRepository;

enum class IngredientDetailStatus { initial, loading, success, error };

struct IngredientDetailState {
  IngredientDetailStatus status = IngredientDetailStatus::initial;
  bool isSaved = false;
  // Sticky: the text of the last failure stays until another failure replaces it.
  std::optional<QString> errorMessage;
  bool operator==(const IngredientDetailState&) const = default;

  // The status is always given; the others keep their values when not given.
  IngredientDetailState copyWith(IngredientDetailStatus nextStatus,
                                 std::optional<bool> nextIsSaved = std::nullopt,
                                 std::optional<QString> nextErrorMessage = std::nullopt) const;
};

class IngredientDetailCubit : public Cubit<IngredientDetailState> {
 public:
  explicit IngredientDetailCubit(std::shared_ptr<IngredientRepository> repository);

  QCoro::Task<bool> createIngredient(inventory_gql::CreateIngredientRequest request);
  QCoro::Task<bool> updateIngredient(inventory_gql::UpdateIngredientRequest request);
  QCoro::Task<bool> deleteIngredient(QString id);
  // `sku` already trimmed; a failed test counts as no duplicate.
  QCoro::Task<bool> isDuplicateSku(QString sku);

 private:
  QCoro::Task<bool> save(std::function<QCoro::Task<bool>()> call, QString where);

  std::shared_ptr<IngredientRepository> repository_;
};

}  // namespace zelmora
