/*
 * Runs the material form's repository calls and turns their outcome into a yes or no. Create and
 * update go through `save`, which emits loading and then success or error around the awaited call.
 * Delete and the SKU test await the repository directly and leave the state untouched. Each
 * operation holds `keepAlive()` in its coroutine frame, since the cubit's members are needed
 * across the await.
 */
#include "app/presentation/features/inventory/blocs/ingredient_detail/ingredient_detail_cubit.h"

#include <exception>

#include "app/common/utils/logger.h"
#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// After a failure "x", a new loading state still carries "x", because no new message is given.
// `isSaved` likewise stays true once a save has succeeded, even when a later one fails.
IngredientDetailState IngredientDetailState::copyWith(
    IngredientDetailStatus nextStatus, std::optional<bool> nextIsSaved,
    std::optional<QString> nextErrorMessage) const {
  return {.status = nextStatus,
          .isSaved = nextIsSaved.value_or(isSaved),
          .errorMessage = nextErrorMessage ? std::move(nextErrorMessage) : errorMessage};
}

IngredientDetailCubit::IngredientDetailCubit(std::shared_ptr<IngredientRepository> repository)
    : Cubit(IngredientDetailState{}), repository_(std::move(repository)) {}

QCoro::Task<bool> IngredientDetailCubit::save(std::function<QCoro::Task<bool>()> call,
                                              QString where) {
  auto self = keepAlive();
  emitState(state().copyWith(IngredientDetailStatus::loading));
  std::optional<QString> thrown;
  // The call is started inside the try, so an error thrown before it returns its task is handled
  // like one thrown while waiting.
  try {
    if (co_await call()) {
      emitState(state().copyWith(IngredientDetailStatus::success, true));
      co_return true;
    }
    // The table in force when the answer comes.
    emitState(state().copyWith(IngredientDetailStatus::error, std::nullopt,
                               t().inventory().invIngredientSaveFailed()));
    co_return false;
  } catch (const std::exception& error) {
    thrown = QString::fromUtf8(error.what());
  } catch (...) {
    thrown = u"Unknown error"_s;
  }
  // Both handlers only keep the text; logging and the error state follow here once for either.
  logger().e(where, *thrown);
  emitState(state().copyWith(IngredientDetailStatus::error, std::nullopt, *thrown));
  co_return false;
}

QCoro::Task<bool> IngredientDetailCubit::createIngredient(
    inventory_gql::CreateIngredientRequest request) {
  auto self = keepAlive();
  // The request is moved into the closure, which `save` keeps in its own frame, so it lives until
  // the repository has answered.
  co_return co_await save(
      [this, request = std::move(request)]() { return repository_->createIngredient(request); },
      u"IngredientDetailCubit.createIngredient"_s);
}

QCoro::Task<bool> IngredientDetailCubit::updateIngredient(
    inventory_gql::UpdateIngredientRequest request) {
  auto self = keepAlive();
  co_return co_await save(
      [this, request = std::move(request)]() { return repository_->updateIngredient(request); },
      u"IngredientDetailCubit.updateIngredient"_s);
}

QCoro::Task<bool> IngredientDetailCubit::deleteIngredient(QString id) {
  auto self = keepAlive();
  try {
    co_return co_await repository_->deleteIngredient(std::move(id));
  } catch (const std::exception& error) {
    // A thrown error ends in the same false as a refusal; only the log tells them apart.
    logger().e(u"IngredientDetailCubit.deleteIngredient"_s, QString::fromUtf8(error.what()));
  }
  co_return false;
}

QCoro::Task<bool> IngredientDetailCubit::isDuplicateSku(QString sku) {
  auto self = keepAlive();
  try {
    co_return co_await repository_->isDuplicateSku(std::move(sku));
  } catch (const std::exception& error) {
    logger().e(u"IngredientDetailCubit.isDuplicateSku"_s, QString::fromUtf8(error.what()));
  }
  co_return false;
}

}  // namespace zelmora
