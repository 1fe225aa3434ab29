#pragma once

// What the wide catalogue panel's views share: the catalogue, the layout settings, the session
// (rights and image mode), the item actions and the timers of long presses and animations.

#include <memory>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

class HomeConfigCubit;
class ProductActions;
class ProductBloc;
class UserCubit;

struct CatalogueViewDeps {
  std::shared_ptr<ProductBloc> products;
  std::shared_ptr<HomeConfigCubit> homeConfig;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<ProductActions> actions;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

}  // namespace zelmora
