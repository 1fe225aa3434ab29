// Registers the table screens' holders: a new one for every route that asks.

#include "app/presentation/features/table/table_module.h"

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/table_repository.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/table/table_order_interactor.h"
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"

namespace zelmora {

// Each factory keeps a raw pointer to the locator and looks up its dependencies when it runs, not
// here, so the locator must outlive the factories, while the repositories may be registered later.
void provideTableHolders(ServiceLocator& locator) {
  ServiceLocator* l = &locator;
  l->registerFactory<KioskTableCubit>([l] {
    // The shop is read again at each call of the getter. With no DataManager to be had, the getter
    // answers nullopt.
    auto data = l->tryGet<DataManager>();
    return std::make_shared<KioskTableCubit>(
        l->get<TableInteractor>(),
        [data]() -> std::optional<Shop> { return data ? data->getShop() : std::nullopt; });
  });
  l->registerFactory<TableOrderInteractor>([l] {
    return std::make_shared<TableOrderInteractorImpl>(l->get<OrderRepository>(),
                                                      l->get<TableRepository>());
  });
  l->registerFactory<TableOrderCubit>([l] {
    // The printer is optional: given a null one, the cubit still moves orders but prints no
    // ticket.
    return std::make_shared<TableOrderCubit>(l->get<TableOrderInteractor>(),
                                             l->tryGet<PrinterDeviceBloc>());
  });
  l->registerFactory<SplitOrderCubit>(
      [l] { return std::make_shared<SplitOrderCubit>(l->get<TableOrderInteractor>()); });
}

namespace {
// The initializer does the registering, during static initialization; the value itself is not read
// here.
[[maybe_unused]] const bool registered = BlocModule::addProvider(&provideTableHolders);
}  // namespace

}  // namespace zelmora
