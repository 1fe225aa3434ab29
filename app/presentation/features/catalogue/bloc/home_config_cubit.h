#pragma once

// The sale screen's layout settings: the grid density (kept in the preferences), what the right
// panel of the wide layout shows, and whether the menu-based layout is configured.

#include <functional>
#include <memory>

#include "app/common/bloc/cubit.h"

namespace zelmora {

class DataManager;

enum class HomeScreenMode { cart, gift_card };

// Densest first; each carries its column count (columnCount).
enum class HomeGridCount { small, large, larger };

// small 5 columns, large 4, larger 3.
int columnCount(HomeGridCount density);

struct HomeConfigState {
  HomeGridCount gridCount = HomeGridCount::large;
  HomeScreenMode mode = HomeScreenMode::cart;
  bool isV2 = false;
  bool operator==(const HomeConfigState&) const = default;
};

class HomeConfigCubit : public Cubit<HomeConfigState> {
 public:
  // `isHomeV2`: whether the menu-based layout is configured (none: the feature configuration).
  explicit HomeConfigCubit(std::shared_ptr<DataManager> data, std::function<bool()> isHomeV2 = {});

  // Restores the stored density (4 columns when none is stored; small when no density has
  // the stored count) and the layout flag; the mode stays.
  void getFromCached();
  // Stores the density's column count without waiting for the write, and applies it.
  void setGridCount(HomeGridCount density);
  // Switches the right panel; nothing is stored, every new holder starts with the cart.
  void setMode(HomeScreenMode mode);

 private:
  std::shared_ptr<DataManager> data_;
  std::function<bool()> isHomeV2_;
};

}  // namespace zelmora
