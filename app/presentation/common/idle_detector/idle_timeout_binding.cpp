/*
 * Feeds the shop's time-out from the user state into one follower, first from the present state,
 * then from each state the cubit reports.
 */
#include "app/presentation/common/idle_detector/idle_timeout_binding.h"

#include "app/presentation/common/user/user_cubit.h"

namespace zelmora {

namespace {
std::optional<double> shopTimeout(const UserState& state) {
  if (!state.currentShop) return std::nullopt;
  return state.currentShop->setting.accountSwitchTimeout;
}
}  // namespace

Subscription followShopIdleTimeout(UserCubit& user, std::shared_ptr<IdleDetectorCubit> detector) {
  auto follower = std::make_shared<IdleTimeoutFollower>(std::move(detector));
  follower->apply(shopTimeout(user.state()));
  // The callback co-owns the follower, which remembers the last applied value.
  return user.listen([follower](const UserState& state) { follower->apply(shopTimeout(state)); });
}

}  // namespace zelmora
