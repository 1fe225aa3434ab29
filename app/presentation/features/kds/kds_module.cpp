/*
 * Tells the service locator how to make the kitchen holders. Repository and preferences are looked
 * up inside the lambdas, so when one of them runs rather than during registration. The lambdas
 * keep the locator's address, so it must outlive them.
 */
#include "app/presentation/features/kds/kds_module.h"

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/data/repositories/kds_repository.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_history_completed_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"

namespace zelmora {

void provideKds(ServiceLocator& locator) {
  ServiceLocator* l = &locator;
  l->registerFactory<KdsOrderBloc>(
      [l] { return std::make_shared<KdsOrderBloc>(l->get<KdsRepository>()); });
  l->registerFactory<KdsHistoryCompletedBloc>(
      [l] { return std::make_shared<KdsHistoryCompletedBloc>(l->get<KdsRepository>()); });
  l->registerLazySingleton<KdsConfigCubit>([l] {
    return std::make_shared<KdsConfigCubit>(l->get<KdsRepository>(),
                                            l->tryGet<SharedPreferences>());
  });
}

namespace {
// The constant exists only for its initializer, which makes the call during static initialization;
// nothing reads the value.
[[maybe_unused]] const bool kdsRegistered = BlocModule::addProvider(&provideKds);

}  // namespace
}  // namespace zelmora
