/*
 * Tells the service locator how to build the product detail holder and hands that provider to
 * BlocModule.
 */
#include "app/presentation/features/catalogue/product/bloc/product_detail_module.h"

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/common/cart/cart_sources.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_interactor.h"

namespace zelmora {

void provideProductDetail(ServiceLocator& locator) {
  // The factory keeps this pointer and uses it at each creation, so the locator must outlive it.
  ServiceLocator* l = &locator;
  l->registerFactory<ProductDetailBloc>([l] {
    return std::make_shared<ProductDetailBloc>(
        std::make_shared<DataManagerCartSettings>(l->get<DataManager>()),
        l->get<ProductInteractor>());
  });
}

namespace {
// The variable exists only for its initializer, which adds the provider during static
// initialization.
[[maybe_unused]] const bool registered = BlocModule::addProvider(&provideProductDetail);
}  // namespace

}  // namespace zelmora
