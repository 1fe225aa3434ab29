// Registers the app-wide printer-profile holder, built at its first lookup over the storage
// facade and the settings interactor; the sale screen reaches it as its PrinterProfileCheck.

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/settings/bloc/sync_printer_profile_cubit.h"

namespace zelmora {

namespace {

void provideSyncPrinterProfile(ServiceLocator& locator) {
  ServiceLocator* l = &locator;
  l->registerLazySingleton<SyncPrinterProfileCubit>([l] {
    return std::make_shared<SyncPrinterProfileCubit>(
        SyncPrinterProfileDeps{.data = l->get<DataManager>(), .app = l->get<AppInteractor>()});
  });
  l->registerLazySingleton<PrinterProfileCheck>(
      [l]() -> std::shared_ptr<PrinterProfileCheck> { return l->get<SyncPrinterProfileCubit>(); });
}

[[maybe_unused]] const bool syncProfileRegistered =
    BlocModule::addProvider(&provideSyncPrinterProfile);

}  // namespace

}  // namespace zelmora
