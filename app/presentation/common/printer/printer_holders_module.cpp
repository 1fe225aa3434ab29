// Registers the app-wide print state holder; it is built once, at its first lookup, over the
// storage facade, the settings interactor and the receipt repository.

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/presentation/common/printer/print_progress_controller.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"

namespace zelmora {

namespace {

void providePrinterHolders(ServiceLocator& locator) {
  ServiceLocator* l = &locator;
  l->registerLazySingleton<PrinterDeviceBloc>([l] {
    // The bloc keeps the failure records itself; the cards are the program's one controller.
    PrinterDeviceBlocDeps deps;
    deps.analytics = l->tryGet<AnalyticsService>();
    deps.data = l->get<DataManager>();
    deps.app = l->tryGet<AppInteractor>();
    deps.receipts = l->tryGet<ReceiptRepository>();
    deps.progress = PrintProgressController::instance();
    return std::make_shared<PrinterDeviceBloc>(std::move(deps));
  });
}

[[maybe_unused]] const bool registered = BlocModule::addProvider(&providePrinterHolders);

}  // namespace

}  // namespace zelmora
