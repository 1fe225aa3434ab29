/*
 * Loads the clock-in and clock-out records of a range of days, then the report of one of them,
 * publishing each step as a new state. selectDateRange puts the range in the state,
 * getClockInOutHistory reads it back from there and chains into selectHistoryReport for the chosen
 * record. Two counters number the list loads and the report loads; after its wait, a load compares
 * its own number with the counter before it touches the state.
 */
#include "app/presentation/features/shift/bloc/shift_history_cubit.h"

#include <algorithm>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/logger.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace shift_management {

// The optional fields can be set here but not emptied, since an empty change means no change;
// emptying them takes clearSelectedSummary or a reset on a copy of the state.
ShiftHistoryState ShiftHistoryState::copyWith(const Changes& c) const {
  ShiftHistoryState next = *this;
  if (c.history) next.history = *c.history;
  if (c.status) next.status = *c.status;
  if (c.selectedHistoryId) next.selectedHistoryId = c.selectedHistoryId;
  if (c.summaryStatus) next.summaryStatus = *c.summaryStatus;
  if (c.summary) next.summary = c.summary;
  if (c.startDate) next.startDate = c.startDate;
  if (c.endDate) next.endDate = c.endDate;
  return next;
}

// The selection and the summary are not named, so they fall back to their empty defaults.
ShiftHistoryState ShiftHistoryState::clearSelectedSummary() const {
  return {.history = history,
          .status = ShiftHistoryStatus::loading,
          .summaryStatus = ShiftSummaryHistoryStatus::initial,
          .startDate = startDate,
          .endDate = endDate};
}

}  // namespace shift_management

using shift_management::ShiftHistoryState;
using shift_management::ShiftSummaryHistoryStatus;

ShiftHistoryCubit::ShiftHistoryCubit(std::shared_ptr<ShiftInteractor> interactor)
    : Cubit(ShiftHistoryState{}), interactor_(std::move(interactor)) {}

QCoro::Task<> ShiftHistoryCubit::getClockInOutHistory() {
  auto self = keepAlive();
  const std::uint64_t load = ++listLoad_;
  ++reportLoad_;  // the selection is cleared: a report on its way is no longer wanted
  // Read before the emission below, which empties the selection in the state.
  const std::optional<QString> remembered = state().selectedHistoryId;
  const DateTime start = DateTimeUtils::startOfDay(state().startDate);
  const DateTime end = DateTimeUtils::endOfDay(state().endDate);
  emitState(state().clearSelectedSummary());
  auto interactor = interactor_;
  std::exception_ptr failure;
  std::vector<ShiftClockInOutHistory> list;
  try {
    auto answer = co_await interactor->getClockInOutHistory(start, end);
    list = answer.data.value_or(std::vector<ShiftClockInOutHistory>{});
  } catch (...) {
    failure = std::current_exception();
  }
  // If load 1 is still waiting when load 2 starts, listLoad_ is 2 and the answer to load 1 stops
  // here. The check comes before the failure branch, so an outdated error is dropped too.
  if (load != listLoad_ || isClosed()) co_return;
  if (failure) {
    logger().e(u"ShiftHistoryCubit.getClockInOutHistory: "_s + failureText(failure), std::nullopt,
               failureStack(failure));
    emitState(ShiftHistoryState{.status = shift_management::ShiftHistoryStatus::error});
    co_return;
  }
  std::optional<QString> selected;
  if (!list.empty()) {
    // With records A, B, C, a remembered B stays selected, while a remembered X gives way to A. An
    // empty list selects nothing and loads no report.
    const bool stillListed =
        remembered && std::any_of(list.begin(), list.end(),
                                  [&](const auto& record) { return record.id == remembered; });
    selected = stillListed ? remembered : list.front().id;
  }
  ShiftHistoryState next = state();
  next.history = std::move(list);
  next.selectedHistoryId = selected;
  next.status = shift_management::ShiftHistoryStatus::loaded;
  next.startDate = start;
  next.endDate = end;
  emitState(std::move(next));
  if (selected) co_await selectHistoryReport(*selected);
}

QCoro::Task<> ShiftHistoryCubit::selectHistoryReport(QString id) {
  auto self = keepAlive();
  const std::uint64_t load = ++reportLoad_;
  emitState(state().copyWith(
      {.selectedHistoryId = id, .summaryStatus = ShiftSummaryHistoryStatus::loading}));
  auto interactor = interactor_;
  std::exception_ptr failure;
  std::optional<ShiftClockInOutDetail> report;
  try {
    auto answer = co_await interactor->getClockInOutDetail(id);
    report = std::move(answer.data);
  } catch (...) {
    failure = std::current_exception();
  }
  // Another record was selected (or the list reloaded) meanwhile.
  if (load != reportLoad_ || isClosed()) co_return;
  if (failure) {
    handleError(failure, failureStack(failure));
    // Built on the current state, so the list and the range survive a failed report.
    ShiftHistoryState next = state();
    next.summaryStatus = ShiftSummaryHistoryStatus::error;
    next.selectedHistoryId.reset();
    next.summary.reset();
    emitState(std::move(next));
    co_return;
  }
  emitState(
      state().copyWith({.summaryStatus = ShiftSummaryHistoryStatus::loaded, .summary = report}));
}

QCoro::Task<> ShiftHistoryCubit::selectDateRange(std::vector<DateTime> dates) {
  auto self = keepAlive();
  if (dates.empty()) co_return;
  // Emitted before the reload, which takes its range from the state. The dates are used by
  // position, not sorted; a single date becomes both ends.
  emitState(state().copyWith({.startDate = dates.front(), .endDate = dates.back()}));
  co_await getClockInOutHistory();
}

}  // namespace zelmora
