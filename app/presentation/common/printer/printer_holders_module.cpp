// Registers the app-wide print state holder; it is built once, at its first lookup, over the
// storage facade, the settings interactor, the receipt repository and the station printing.

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/data/repositories/signed_in_user.h"
#include "app/presentation/common/printer/follow_up_station_printer.h"
#include "app/presentation/common/printer/order_station_printer.h"
#include "app/presentation/common/printer/print_progress_controller.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/small_ticket_printer.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"

namespace zelmora {

namespace {

// The user holder's user for the tickets composed below the presentation layer; asked at each
// print, so a holder registered later still counts.
class UserCubitName final : public SignedInUser {
 public:
  explicit UserCubitName(ServiceLocator* locator) : locator_(locator) {}
  std::optional<QString> name() const override {
    const auto cubit = locator_->tryGet<UserCubit>();
    if (!cubit) return std::nullopt;
    const auto& user = cubit->state().user;
    return user ? user->name() : QString();
  }

 private:
  ServiceLocator* locator_;
};

void providePrinterHolders(ServiceLocator& locator) {
  ServiceLocator* l = &locator;
  l->registerSingleton<SignedInUser>(std::make_shared<UserCubitName>(l));
  l->registerLazySingleton<PrinterDeviceBloc>([l] {
    // The bloc keeps the failure records itself; the cards are the program's one controller.
    PrinterDeviceBlocDeps deps;
    deps.analytics = l->tryGet<AnalyticsService>();
    deps.data = l->get<DataManager>();
    deps.app = l->tryGet<AppInteractor>();
    deps.receipts = l->tryGet<ReceiptRepository>();
    deps.progress = PrintProgressController::instance();
    deps.user = l->get<SignedInUser>();
    const AppOrderStationPrinterDeps stations{
        .data = deps.data, .receipts = deps.receipts, .user = deps.user, .printer = {}};
    deps.orders = std::make_shared<AppOrderStationPrinter>(stations);
    deps.followUps = std::make_shared<AppFollowUpStationPrinter>(stations);
    deps.tickets = std::make_shared<AppSmallTicketPrinter>();
    return std::make_shared<PrinterDeviceBloc>(std::move(deps));
  });
}

[[maybe_unused]] const bool registered = BlocModule::addProvider(&providePrinterHolders);

}  // namespace

}  // namespace zelmora
