/*
 * Hands the material form's repository calls, wrapped in closures, to the inherited save and
 * answer helpers: create and update go through save with a refusal text, delete and the SKU test
 * through answer without one. Each operation first puts keepAlive() in a local, which stays in the
 * coroutine frame until the result is back.
 */
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_detail_cubit.h"

#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Handed to save as a function, so the text is looked up only when it is called.
QString refusedText() {
  return t().inventory().invIngredientSaveFailed();
}

}  // namespace

IngredientDetailCubit::IngredientDetailCubit(std::shared_ptr<IngredientRepository> repository)
    : repository_(std::move(repository)) {}

QCoro::Task<bool> IngredientDetailCubit::createIngredient(
    inventory_gql::CreateIngredientRequest request) {
  auto self = keepAlive();
  // The closure owns the request and lives in this coroutine's frame until save finishes.
  co_return co_await save(
      [this, request = std::move(request)]() { return repository_->createIngredient(request); },
      refusedText, u"IngredientDetailCubit.createIngredient"_s);
}

QCoro::Task<bool> IngredientDetailCubit::updateIngredient(
    inventory_gql::UpdateIngredientRequest request) {
  auto self = keepAlive();
  co_return co_await save(
      [this, request = std::move(request)]() { return repository_->updateIngredient(request); },
      refusedText, u"IngredientDetailCubit.updateIngredient"_s);
}

QCoro::Task<bool> IngredientDetailCubit::deleteIngredient(QString id) {
  auto self = keepAlive();
  co_return co_await answer([this, id] { return repository_->deleteIngredient(id); },
                            u"IngredientDetailCubit.deleteIngredient"_s);
}

QCoro::Task<bool> IngredientDetailCubit::isDuplicateSku(QString sku) {
  auto self = keepAlive();
  co_return co_await answer([this, sku] { return repository_->isDuplicateSku(sku); },
                            u"IngredientDetailCubit.isDuplicateSku"_s);
}

}  // namespace zelmora
