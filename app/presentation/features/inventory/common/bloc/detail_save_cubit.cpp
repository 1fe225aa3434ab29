/*
 * Wraps a repository call, handed in as a function, in one of two ways: `save` emits loading and
 * then success or error, while `answer` returns the result and touches no state.
 */
#include "app/presentation/features/inventory/common/bloc/detail_save_cubit.h"

#include <exception>

#include "app/common/utils/logger.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

DetailSaveState DetailSaveState::copyWith(DetailSaveStatus nextStatus,
                                          std::optional<bool> nextIsSaved,
                                          std::optional<QString> nextErrorMessage) const {
  return {.status = nextStatus,
          .isSaved = nextIsSaved.value_or(isSaved),
          .errorMessage = nextErrorMessage ? std::move(nextErrorMessage) : errorMessage};
}

// A false answer shows the text from `refused`, a thrown error its own text. `refused` runs inside
// the try, so an error it throws is reported as well.
QCoro::Task<bool> DetailSaveCubit::save(std::function<QCoro::Task<bool>()> call,
                                        std::function<QString()> refused, QString where) {
  auto self = keepAlive();
  emitState(state().copyWith(DetailSaveStatus::loading));
  std::optional<QString> thrown;
  try {
    if (co_await call()) {
      emitState(state().copyWith(DetailSaveStatus::success, true));
      co_return true;
    }
    emitState(state().copyWith(DetailSaveStatus::error, std::nullopt, refused()));
    co_return false;
  } catch (const std::exception& error) {
    thrown = QString::fromUtf8(error.what());
  } catch (...) {
    thrown = u"Unknown error"_s;
  }
  logger().e(where, *thrown);
  emitState(state().copyWith(DetailSaveStatus::error, std::nullopt, *thrown));
  co_return false;
}

// Static, so nothing here keeps a cubit alive: `call` itself must hold whatever it uses after its
// first suspension.
QCoro::Task<bool> DetailSaveCubit::answer(std::function<QCoro::Task<bool>()> call, QString where) {
  try {
    co_return co_await call();
  } catch (const std::exception& error) {
    logger().e(where, QString::fromUtf8(error.what()));
  } catch (...) {
    logger().e(where, u"Unknown error"_s);
  }
  co_return false;
}

}  // namespace zelmora
