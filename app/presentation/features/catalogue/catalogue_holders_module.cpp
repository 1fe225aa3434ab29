#include "app/common/di/app_handler.h"
#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/category_repository.h"
#include "app/data/repositories/gift_card_repository.h"
#include "app/data/repositories/product_repository.h"
#include "app/presentation/common/cart/cart_sources.h"
#include "app/presentation/features/catalogue/bloc/home_config_cubit.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_interactor.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_interactor.h"

namespace zelmora {

namespace {

// The catalogue holder and its interactor, one of each for the process; the cart follows the
// catalogue through the feed. The layout settings are made anew for each sale screen on the
// desktop; the phone layout keeps one for the process, restored when first made.
void provideCatalogueHolders(ServiceLocator& locator) {
  ServiceLocator* l = &locator;
  l->registerLazySingleton<ProductInteractor>([l] {
    return std::make_shared<ProductInteractorImpl>(l->get<ProductRepository>(),
                                                   l->get<CategoryRepository>());
  });
  l->registerLazySingleton<ProductBloc>([l] {
    return std::make_shared<ProductBloc>(l->get<DataManager>(), l->get<ProductInteractor>());
  });
  l->registerLazySingleton<CatalogueFeed>(
      [l] { return std::make_shared<ProductCatalogueFeed>(l->get<ProductBloc>()); });
  if (AppHandler::instance().isSmallDevice()) {
    l->registerLazySingleton<HomeConfigCubit>([l] {
      auto config = std::make_shared<HomeConfigCubit>(l->get<DataManager>());
      config->getFromCached();
      return config;
    });
  } else {
    l->registerFactory<HomeConfigCubit>(
        [l] { return std::make_shared<HomeConfigCubit>(l->get<DataManager>()); });
  }
  // One gift-card list per route that shows gift cards, closed with it.
  l->registerLazySingleton<GiftCardInteractor>(
      [l] { return std::make_shared<GiftCardInteractorImpl>(l->get<GiftCardRepository>()); });
  l->registerFactory<GiftCardBloc>(
      [l] { return std::make_shared<GiftCardBloc>(l->get<GiftCardInteractor>()); });
}

[[maybe_unused]] const bool registered = BlocModule::addProvider(&provideCatalogueHolders);

}  // namespace

}  // namespace zelmora
