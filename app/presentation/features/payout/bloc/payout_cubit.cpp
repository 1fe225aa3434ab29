/*
 * Fetches the payout account and publishes each stage through copyWith, so loading and failure
 * states still carry the last account.
 */
#include "app/presentation/features/payout/bloc/payout_cubit.h"

#include "app/presentation/common/setting/setting_cubit.h"

namespace zelmora {

PayoutState PayoutState::copyWith(PayoutStatus next, std::optional<UserPayout> account) const {
  PayoutState out = *this;
  out.status = next;
  // Passing nothing cannot clear an account, it just keeps the old one.
  if (account) out.payout = std::move(account);
  return out;
}

PayoutCubit::PayoutCubit(std::shared_ptr<AppInteractor> app)
    : Cubit(PayoutState{}), app_(std::move(app)) {}

QCoro::Task<> PayoutCubit::getPayout() {
  // Holds the cubit through the co_await, since the screen may release it before the answer comes.
  auto self = keepAlive();
  emitState(state().copyWith(PayoutStatus::loading));
  try {
    const BaseResponse<UserPayout> answer = co_await app_->getUserPayouts();
    if (answer.data) {
      emitState(state().copyWith(PayoutStatus::success, *answer.data));
    } else {
      emitState(state().copyWith(PayoutStatus::failure));
    }
  } catch (const std::exception&) {
    emitState(state().copyWith(PayoutStatus::failure));
  }
}

}  // namespace zelmora
