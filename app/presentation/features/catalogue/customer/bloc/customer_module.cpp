#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_interactor.h"

namespace zelmora {
namespace {

// One interactor for the process (its attribute caches are shared); a fresh list holder for
// each route or sheet that asks, closed with it.
void provideCustomerHolders(ServiceLocator& locator) {
  ServiceLocator* l = &locator;
  l->registerLazySingleton<CustomerInteractor>(
      [l] { return std::make_shared<CustomerInteractorImpl>(l->get<CustomerRepository>()); });
  l->registerFactory<CustomerBloc>([l] {
    auto data = l->get<DataManager>();
    return std::make_shared<CustomerBloc>(l->get<CustomerInteractor>(),
                                          [data] { return data->getShop(); });
  });
}

[[maybe_unused]] const bool registered = BlocModule::addProvider(&provideCustomerHolders);

}  // namespace
}  // namespace zelmora
