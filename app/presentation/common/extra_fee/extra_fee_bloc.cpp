/*
 * Loads the list of extra fees and toggles fee ids in a selection, emitting a new ExtraFeeState
 * for each change. The selection, toGo and orderContext come from the constructor's options, and
 * the list arrives later through onGetExtraFees. onToggleExtraFee reads that list to find out
 * whether a fee is required, so its check depends on a load having succeeded first.
 */
#include "app/presentation/common/extra_fee/extra_fee_bloc.h"

#include <algorithm>

#include "app/common/utils/logger.h"
#include "app/presentation/common/extra_fee/extra_fee_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QString logText(ExtraFeeStatus status) {
  switch (status) {
    case ExtraFeeStatus::loading:
      return u"ExtraFeeStatus.loading"_s;
    case ExtraFeeStatus::success:
      return u"ExtraFeeStatus.success"_s;
    case ExtraFeeStatus::failure:
      return u"ExtraFeeStatus.failure"_s;
    case ExtraFeeStatus::initial:
      break;
  }
  return u"ExtraFeeStatus.initial"_s;
}

bool ExtraFeeState::operator==(const ExtraFeeState& other) const {
  return status == other.status && selectedExtraFees == other.selectedExtraFees &&
         toGo == other.toGo && orderContext == other.orderContext &&
         sameItems(extraFees, other.extraFees);
}

namespace {

// Builds the starting state in a free function because the Bloc base needs it before the members
// of ExtraFeeBloc exist.
ExtraFeeState initialState(ExtraFeeBloc::Options options) {
  ExtraFeeState state;
  state.selectedExtraFees = std::move(options.selectedExtraFees);
  state.toGo = options.toGo;
  state.orderContext = std::move(options.orderContext);
  return state;
}

}  // namespace

ExtraFeeBloc::ExtraFeeBloc(std::shared_ptr<ExtraFeeInteractor> interactor, Options options,
                           std::shared_ptr<TimerScheduler> timers)
    : Bloc<ExtraFeeState>(initialState(std::move(options)), std::move(timers)),
      interactor_(std::move(interactor)) {
  on(&ExtraFeeBloc::onGetExtraFees);
  on(&ExtraFeeBloc::onToggleExtraFee);
}

QCoro::Task<> ExtraFeeBloc::onGetExtraFees(const GetExtraFeesEvent&, Emitter<ExtraFeeState> out) {
  ExtraFeeState loading = state();
  loading.status = ExtraFeeStatus::loading;
  out(loading);
  const auto interactor = interactor_;
  std::optional<BaseListResponse<ExtraFee>> response;
  try {
    response = co_await interactor->getExtraFees();
  } catch (const std::exception& e) {
    logger().e(u"Loading extra fees failed"_s, QString::fromUtf8(e.what()));
    if (out.isDone()) co_return;
    // Taken from the current state, not from the copy made before the wait, so fees toggled during
    // the load stay toggled. The earlier fee list is kept too.
    ExtraFeeState failed = state();
    failed.status = ExtraFeeStatus::failure;
    out(failed);
    co_return;
  }
  if (out.isDone()) co_return;
  ExtraFeeState loaded = state();
  // An answer without data becomes an empty list and still counts as a success.
  loaded.extraFees = makeSharedList(response->data.value_or(std::vector<ExtraFee>{}));
  loaded.status = ExtraFeeStatus::success;
  out(loaded);
}

QCoro::Task<> ExtraFeeBloc::onToggleExtraFee(const ToggleExtraFeeEvent& event,
                                             Emitter<ExtraFeeState> out) {
  const ExtraFeeState& current = state();
  const auto& fees = *current.extraFees;
  const auto fee =
      std::find_if(fees.begin(), fees.end(), [&](const ExtraFee& f) { return f.id == event.id; });
  // Stays false for an id that is not in the list, for instance before the fees are loaded, so
  // such an id can still be toggled.
  bool required = false;
  if (fee != fees.end()) {
    try {
      required = fee->isRequired(current.toGo, current.orderContext);
    } catch (const std::exception& e) {
      // A fee whose rule cannot be read is not forced on the order.
      logger().e(u"Checking whether an extra fee is required failed"_s,
                 QString::fromUtf8(e.what()));
    }
  }
  // Blocks both directions: a required fee can be neither ticked nor unticked here.
  if (required) co_return;
  ExtraFeeState next = current;
  auto& selected = next.selectedExtraFees;
  // With a and b selected, toggling a leaves b; toggling a again gives b, a, since a newly ticked
  // id goes to the end.
  if (const auto at = std::find(selected.begin(), selected.end(), event.id); at != selected.end())
    selected.erase(at);
  else
    selected.push_back(event.id);
  out(next);
}

}  // namespace zelmora
