/*
 * Builds a function that gathers the shop, its tax preference and the user into one session; it
 * holds both sources weakly, so keeping the function does not keep them alive.
 */
#include "app/presentation/common/order/order_session_source.h"

#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/common/user/user_cubit.h"

namespace zelmora {

std::function<OrderSession()> liveOrderSession(std::shared_ptr<DataManager> data,
                                               std::shared_ptr<UserCubit> user) {
  return [data = std::weak_ptr<DataManager>(data), user = std::weak_ptr<UserCubit>(user)] {
    OrderSession session;
    // Once the manager is gone, these fields keep their defaults.
    if (auto d = data.lock()) {
      session.shop = d->getShop();
      session.priceIncludedTaxPreference = d->getPriceIncludedTax();
    }
    if (auto u = user.lock()) {
      session.user = u->state().user;
      session.currentShop = u->state().currentShop;
    }
    return session;
  };
}

}  // namespace zelmora
