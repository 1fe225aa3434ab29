/*
 * Checks how the grid density and the panel mode live in HomeConfigCubit: the density is read from
 * and written to the stored preferences, while the mode begins at cart in a new holder. The
 * holders work on a temporary store, and a second holder on the same store plays the part of a
 * restart. The last test fetches the holder through the service locator to see how long it lives
 * under each layout.
 */
#include <gtest/gtest.h>

#include "app/presentation/features/catalogue/bloc/home_config_cubit.h"

#include "app/common/di/app_handler.h"
#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

// Nothing stored gives large, as 4 does; 7 gives small, as 5 does.
TEST(HomeConfigCubitTest, RestoresTheStoredDensity) {
  const struct {
    std::optional<int> stored;
    HomeGridCount restored;
  } cases[] = {
      {std::nullopt, HomeGridCount::large}, {4, HomeGridCount::large}, {5, HomeGridCount::small},
      {3, HomeGridCount::larger},           {7, HomeGridCount::small},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or(-1));
    zelmora_test::TempDataManager store;
    if (c.stored) store.data->preferences().saveHomeGridCount(*c.stored);
    // The callback's answer becomes the third field of the state: true here, false in the next
    // test.
    HomeConfigCubit cubit(store.data, [] { return true; });
    cubit.getFromCached();
    EXPECT_EQ(cubit.state(), (HomeConfigState{c.restored, HomeScreenMode::cart, true}));
  }
}

TEST(HomeConfigCubitTest, TheDensityIsStoredAndTheModeIsNot) {
  zelmora_test::TempDataManager store;
  HomeConfigCubit cubit(store.data, [] { return false; });
  cubit.getFromCached();
  cubit.setMode(HomeScreenMode::gift_card);
  cubit.setGridCount(HomeGridCount::small);
  EXPECT_EQ(store.data->preferences().getHomeGridCount(), 5);
  cubit.setMode(HomeScreenMode::cart);
  EXPECT_EQ(cubit.state().gridCount, HomeGridCount::small) << "switching panels keeps it";

  // This holder changes only its mode, so the restarted one finds density 5 and no trace of
  // gift_card.
  HomeConfigCubit next(store.data, [] { return false; });
  next.setMode(HomeScreenMode::gift_card);
  HomeConfigCubit restarted(store.data, [] { return false; });
  restarted.getFromCached();
  EXPECT_EQ(restarted.state(),
            (HomeConfigState{HomeGridCount::small, HomeScreenMode::cart, false}));
}

// The desktop makes a layout holder for each sale screen; the phone layout keeps one for the
// process, restored from the preferences when first made.
TEST(HomeConfigCubitTest, OneHolderForThePhoneLayoutAHolderPerScreenOnTheDesktop) {
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact);
    // The flag has to stand before the module registers its holders and while they are fetched.
    const AppHandler::ScopedSmallDevice flag(compact);
    zelmora_test::TempDataManager store;
    store.data->preferences().saveHomeGridCount(3);
    ServiceLocator locator;
    locator.registerSingleton<DataManager>(store.data);
    zelmora_test::runTask(BlocModule().provides(locator));
    const auto first = locator.get<HomeConfigCubit>();
    // Two fetches give the same pointer exactly when the layout is compact.
    EXPECT_EQ(locator.get<HomeConfigCubit>() == first, compact);
    if (compact) EXPECT_EQ(first->state().gridCount, HomeGridCount::larger) << "restored";
  }
}

}  // namespace
}  // namespace zelmora
