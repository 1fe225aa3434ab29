/*
 * Holds the sale screen's layout state and translates between a grid density and the column count
 * kept in the preferences; each change copies the current state, alters its fields and emits it.
 */
#include "app/presentation/features/catalogue/bloc/home_config_cubit.h"

#include "app/data/app_config/app_config.h"
#include "app/data/datasources/local/data_manager.h"

namespace zelmora {

int columnCount(HomeGridCount density) {
  switch (density) {
    case HomeGridCount::small:
      return 5;
    case HomeGridCount::large:
      return 4;
    case HomeGridCount::larger:
      return 3;
  }
  // Reached only by a value outside the enum; it gets the same 4 columns as large.
  return 4;
}

HomeConfigCubit::HomeConfigCubit(std::shared_ptr<DataManager> data, std::function<bool()> isHomeV2)
    : Cubit(HomeConfigState{}),
      data_(std::move(data)),
      isHomeV2_(isHomeV2 ? std::move(isHomeV2) : std::function<bool()>(&Config::isHomeV2)) {}

void HomeConfigCubit::getFromCached() {
  // The stored number is matched against columnCount(): 3 gives larger, while 7 matches none and
  // leaves small.
  const int stored = data_->preferences().getHomeGridCount();
  HomeGridCount density = HomeGridCount::small;
  for (const auto candidate : {HomeGridCount::small, HomeGridCount::large, HomeGridCount::larger})
    if (columnCount(candidate) == stored) {
      density = candidate;
      break;
    }
  HomeConfigState next = state();
  next.gridCount = density;
  next.isV2 = isHomeV2_();
  emitState(next);
}

void HomeConfigCubit::setGridCount(HomeGridCount density) {
  // Saves the column count, not the enum value, because getFromCached() looks it up by count.
  data_->preferences().saveHomeGridCount(columnCount(density));
  HomeConfigState next = state();
  next.gridCount = density;
  emitState(next);
}

void HomeConfigCubit::setMode(HomeScreenMode mode) {
  HomeConfigState next = state();
  next.mode = mode;
  emitState(next);
}

}  // namespace zelmora
