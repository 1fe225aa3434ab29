/*
 * Loads the card totals of the stored terminal and divides the tip total among the employees. A
 * load replaces the whole state, while the other events publish a copy in which only the shares or
 * the distribution switch differ. Typed shares are limited by calculateRemainTip, which reads the
 * current state, so each edit changes what the other rows may take. typedTip applies the same
 * limit to a row's text, and getDistributionsData turns the state into the data for the batch
 * close.
 */
#include "app/presentation/features/shift/bloc/close_batch_bloc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/features/shift/shift_requests.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// Only the shares and the switch can change this way. The totals, the time and the terminal stay
// as the load set them.
CloseBatchState CloseBatchState::copyWith(const Changes& c) const {
  CloseBatchState next = *this;
  if (c.employees) next.employees = *c.employees;
  if (c.tipDistribution) next.tipDistribution = *c.tipDistribution;
  return next;
}

double CloseBatchState::totalTipDistribute() const {
  // Switching distribution off does not clear the shares, so switching it on again brings them
  // back.
  if (!tipDistribution) return 0;
  double sum = 0;
  for (const auto& employee : employees) sum += employee.tipAmount.value_or(0);
  return sum;
}

std::vector<ShiftEmployee> equallySplitTip(std::vector<ShiftEmployee> employees, double tipTotal) {
  // Written as a negated comparison so that a NaN total also leaves the list alone.
  if (!(tipTotal > 0) || employees.empty()) return employees;
  const std::int64_t total = std::llround(tipTotal);
  const auto n = static_cast<std::int64_t>(employees.size());
  // 100 over 3 gives a share of 33 and a remainder of 1, so the last employee gets 34. 200 over 3
  // gives 67 and a remainder of -1, so the last gets 66.
  const std::int64_t share = std::llround(static_cast<double>(total) / static_cast<double>(n));
  const std::int64_t remainder = total - share * n;
  // 6 over 8 rounds 0.75 up to a share of 1 with a remainder of -2. The last employee would get
  // -1, so that case goes to the split below.
  if (share + remainder >= 0) {
    for (auto& employee : employees) employee = employee.copyWith(static_cast<double>(share));
    employees.back() = employees.back().copyWith(static_cast<double>(share + remainder));
    return employees;
  }
  // The rounded-up mean would leave the last one owing: spread the odd cents at the end instead.
  const std::int64_t base = total / n;
  // For 6 over 8 the base is 0 and 6 cents are odd, so the employees at index 2 to 7 get 1 cent
  // each and the first two get 0.
  const std::int64_t odd = total - base * n;
  for (std::int64_t i = 0; i < n; ++i)
    employees[i] = employees[i].copyWith(static_cast<double>(base + (i >= n - odd ? 1 : 0)));
  return employees;
}

CloseBatchBloc::CloseBatchBloc(std::shared_ptr<DataManager> data,
                               std::shared_ptr<ShiftInteractor> interactor)
    : Bloc(CloseBatchState{}), data_(std::move(data)), interactor_(std::move(interactor)) {
  on(&CloseBatchBloc::onLoad);
  on(&CloseBatchBloc::onToggle);
  on(&CloseBatchBloc::onEmployeeTip);
  on(&CloseBatchBloc::onEqually);
}

// The employee's own share is not subtracted, so it can be typed again up to the same limit. With
// a tip total of 1000 and others holding 500 and 300, the answer is 200 whatever this employee has
// now.
double CloseBatchBloc::calculateRemainTip(const QString& employeeId) const {
  const CloseBatchState& s = state();
  double others = 0;
  for (const auto& employee : s.employees)
    if (employee.id.value_or(QString()) != employeeId) others += employee.tipAmount.value_or(0);
  return std::max(0.0, s.tipTotal - others);
}

DistributionData CloseBatchBloc::getDistributionsData() const {
  const CloseBatchState& s = state();
  DistributionData result{.timeCloseBatch = s.timeCloseBatch,
                          .deviceSerialNumber = s.deviceSerialNumber};
  // With distribution on, each employee gets an entry, even one whose tip is 0 or absent, and an
  // empty employee list gives an empty list of shares.
  if (s.tipDistribution) {
    std::vector<TipDistributionRequest> shares;
    shares.reserve(s.employees.size());
    for (const auto& employee : s.employees)
      shares.push_back({.employeeId = employee.id.value_or(QString()), .tip = employee.tipAmount});
    result.tipDistributions = std::move(shares);
  }
  return result;
}

QCoro::Task<> CloseBatchBloc::onLoad(const GetCloseBatchDataEvent&, Emitter<CloseBatchState> out) {
  // A fresh state rather than a copy, so the shares and the switch of an earlier load are gone at
  // once.
  out(CloseBatchState{.status = CloseBatchStatus::loading});
  // The local copy keeps the interactor alive while the coroutine waits.
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const std::optional<QString> terminal =
        data_ ? data_->preferences().getTerminal() : std::nullopt;
    const auto answer = co_await interactor->getCloseBatchData(terminal);
    // The emitter may be finished by the time the answer arrives, and then nothing more is
    // published.
    if (out.isDone()) co_return;
    // An answer without data counts as a failure but, unlike an exception, is not logged.
    if (!answer.data) {
      out(CloseBatchState{.status = CloseBatchStatus::failure});
      co_return;
    }
    const CloseBatchData& data = *answer.data;
    const double tipTotal = data.tipTotal.value_or(0);
    // The shares are split already while the switch is still off, so totalTipDistribute gives 0
    // until it is turned on. The terminal kept here is the one the totals were asked for.
    out(CloseBatchState{.status = CloseBatchStatus::success,
                        .timeCloseBatch = DateTimeUtils::now().toUtc(),
                        .transactionTotalAmount = data.transactionTotalAmount.value_or(0),
                        .tipTotal = tipTotal,
                        .tipDistribution = false,
                        .employees = equallySplitTip(data.employees, tipTotal),
                        .deviceSerialNumber = terminal});
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  logger().e(u"CloseBatchBloc.getCloseBatchData: "_s + ErrorHandlerMixin::failureText(failure),
             std::nullopt, ErrorHandlerMixin::failureStack(failure));
  if (!out.isDone()) out(CloseBatchState{.status = CloseBatchStatus::failure});
}

QCoro::Task<> CloseBatchBloc::onToggle(const UpdateTipDistributeEvent&,
                                       Emitter<CloseBatchState> out) {
  out(state().copyWith({.tipDistribution = !state().tipDistribution}));
  co_return;
}

QCoro::Task<> CloseBatchBloc::onEmployeeTip(const UpdateEmployeeTipEvent& event,
                                            Emitter<CloseBatchState> out) {
  // Never below 0 either: a negative share would go to the server.
  const double tip = std::isfinite(event.tip) ? std::max(0.0, event.tip) : 0.0;
  // With a tip total of 1000 and 700 held by the others, a typed 500 is stored as 300.
  const double capped = std::min(tip, calculateRemainTip(event.employeeId));
  std::vector<ShiftEmployee> employees = state().employees;
  for (auto& employee : employees)
    if (employee.id.value_or(QString()) == event.employeeId) employee = employee.copyWith(capped);
  out(state().copyWith({.employees = std::move(employees)}));
  co_return;
}

// Overwrites the shares typed by hand. The switch is neither read nor changed.
QCoro::Task<> CloseBatchBloc::onEqually(const EquallySplitTipEvent&, Emitter<CloseBatchState> out) {
  out(state().copyWith({.employees = equallySplitTip(state().employees, state().tipTotal)}));
  co_return;
}

TypedTip typedTip(const CloseBatchBloc& bloc, const QString& employeeId, const QString& text,
                  Currency currency) {
  const double typed = typedMoneyCents(text, currency);
  const double remain = bloc.calculateRemainTip(employeeId);
  // A text within the limit, or exactly at it, gives no shown text, so the entry keeps what was
  // typed.
  if (typed <= remain) return {.cents = typed};
  // With 300 cents left, a text worth 500 gives 300 cents and the text for 300. Only the shown
  // text is rounded for the currency, not the cents.
  return {.cents = remain,
          .shownText =
              formatInputCurrency(roundWithCurrency(convertDollar(remain), currency), currency)};
}

}  // namespace zelmora
