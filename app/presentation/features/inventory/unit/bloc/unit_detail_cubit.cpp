/*
 * Runs the unit form's writes and its code check as coroutines over the repository. A save goes
 * through the base's save() with a failure text, while delete and the code check go through
 * answer(). Each operation holds the result of keepAlive() until it ends and takes its arguments
 * by value, so they outlast the call that started it.
 */
#include "app/presentation/features/inventory/unit/bloc/unit_detail_cubit.h"

#include "app/data/repositories/inventory/unit_repository.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

UnitDetailCubit::UnitDetailCubit(std::shared_ptr<UnitRepository> repository)
    : repository_(std::move(repository)) {}

QCoro::Task<bool> UnitDetailCubit::saveUnit(UnitModel unit) {
  auto self = keepAlive();
  // Worked out before the lambda moves `unit` away, as both the repository call and the operation
  // name need it. An id of "" creates.
  const bool update = unit.id && !unit.id->isEmpty();
  co_return co_await save(
      [this, update, unit = std::move(unit)]() {
        return update ? repository_->updateUnit(unit) : repository_->createUnit(unit);
      },
      [] { return t().inventory().invUnitSaveFailed(); },
      update ? u"UnitDetailCubit.updateUnit"_s : u"UnitDetailCubit.createUnit"_s);
}

QCoro::Task<bool> UnitDetailCubit::deleteUnit(QString id) {
  auto self = keepAlive();
  co_return co_await answer([this, id] { return repository_->deleteUnit(id); },
                            u"UnitDetailCubit.deleteUnit"_s);
}

QCoro::Task<bool> UnitDetailCubit::isDuplicateCode(QString code) {
  auto self = keepAlive();
  co_return co_await answer([this, code] { return repository_->isDuplicateCode(code); },
                            u"UnitDetailCubit.isDuplicateCode"_s);
}

}  // namespace zelmora
