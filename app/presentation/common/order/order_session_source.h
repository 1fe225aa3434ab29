#pragma once

// What the order rules read of the session, read afresh at each call from the stored shop and
// the signed-in user; either may be missing (a plain session part then).

#include <functional>
#include <memory>

#include "app/data/models/order_session.h"

namespace zelmora {

class DataManager;
class UserCubit;

std::function<OrderSession()> liveOrderSession(std::shared_ptr<DataManager> data,
                                               std::shared_ptr<UserCubit> user);

}  // namespace zelmora
