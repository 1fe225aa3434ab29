/*
 * Loads the shifts of one chosen day. The day is published together with the loading status before
 * the interactor is asked, and success or failure follows. Requests run under a restartable
 * policy, so choosing another day ends the earlier run, and the checks of the emitter after the
 * wait keep that run from publishing.
 */
#include "app/presentation/features/shift/bloc/shift_history_bloc.h"

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/logger.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace shift {

// An absent field keeps its value, so the earlier day's shifts stay in the state while the next
// day loads.
ShiftHistoryState ShiftHistoryState::copyWith(const Changes& c) const {
  ShiftHistoryState next = *this;
  if (c.status) next.status = *c.status;
  if (c.date) next.date = c.date;
  if (c.shifts) next.shifts = *c.shifts;
  return next;
}

}  // namespace shift

using shift::ShiftHistoryStatus;

ShiftHistoryBloc::ShiftHistoryBloc(std::shared_ptr<ShiftInteractor> interactor)
    : Bloc(shift::ShiftHistoryState{}), interactor_(std::move(interactor)) {
  // The latest day wins: a superseded run can no longer publish.
  on(&ShiftHistoryBloc::onGet, EventPolicy::restartable());
}

QCoro::Task<> ShiftHistoryBloc::onGet(const shift::GetShiftHistory& event,
                                      Emitter<shift::ShiftHistoryState> out) {
  // Cut to the start of the day, so two times on the same day ask for the same history.
  const DateTime day = DateTimeUtils::startOfDay(event.date);
  out(state().copyWith({.status = ShiftHistoryStatus::loading, .date = day}));
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    auto answer = co_await interactor->getHistoryShift(day);
    if (out.isDone()) co_return;
    // An answer without data is a success with no shifts, not a failure. The date was set with the
    // loading status and is kept.
    out(state().copyWith({.status = ShiftHistoryStatus::success,
                          .shifts = answer.data.value_or(std::vector<Shift>{})}));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  logger().e(u"ShiftHistoryBloc.getHistoryShift: "_s + ErrorHandlerMixin::failureText(failure),
             std::nullopt, ErrorHandlerMixin::failureStack(failure));
  // The error is logged even when the run was superseded, but only a current run publishes the
  // failure. The shifts held before stay.
  if (!out.isDone()) out(state().copyWith({.status = ShiftHistoryStatus::failure}));
}

}  // namespace zelmora
