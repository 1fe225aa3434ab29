/*
 * Registers the serving holder and its interactor with the service locator: the interactor is
 * built on first use and then shared, while each request for a holder makes a new one.
 */
#include "app/presentation/features/serving_order/serving_order_module.h"

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/serving_order_repository.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/bloc/serving_order_interactor.h"

namespace zelmora {

void provideServingOrder(ServiceLocator& locator) {
  // The lambdas keep this pointer and run later, so the locator must outlive them.
  ServiceLocator* l = &locator;
  l->registerLazySingleton<ServingOrderInteractor>([l] {
    return std::make_shared<ServingOrderInteractorImpl>(l->get<ServingOrderRepository>(),
                                                        l->get<OrderRepository>());
  });
  l->registerFactory<ServingOrderBloc>(
      [l] { return std::make_shared<ServingOrderBloc>(l->get<ServingOrderInteractor>()); });
}

namespace {
// Exists for its initializer, which adds the provider during static initialization.
[[maybe_unused]] const bool servingOrderRegistered = BlocModule::addProvider(&provideServingOrder);

}  // namespace
}  // namespace zelmora
