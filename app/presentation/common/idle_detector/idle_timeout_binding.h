#pragma once

// What the wrapper around the whole application does: follows the user state and applies the
// current shop's account-switch time-out to the idle detector, at once and on every change.

#include <memory>

#include "app/common/bloc/cubit.h"
#include "app/presentation/common/idle_detector/idle_detector_cubit.h"

namespace zelmora {

class UserCubit;

// Ends with the returned subscription.
[[nodiscard]] Subscription followShopIdleTimeout(UserCubit& user,
                                                 std::shared_ptr<IdleDetectorCubit> detector);

}  // namespace zelmora
