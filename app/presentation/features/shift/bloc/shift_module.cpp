// The shift screens' interactor (one for the process) and the holders of the shift screen, of
// shift management, of its cash count, of the close-batch sheet and of both histories (a new
// one for each route or sheet).

#include "app/presentation/features/shift/bloc/shift_module.h"

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/payment_repository.h"
#include "app/data/repositories/shift_repository.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/shift/bloc/cash_count_cubit.h"
#include "app/presentation/features/shift/bloc/close_batch_bloc.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_history_bloc.h"
#include "app/presentation/features/shift/bloc/shift_history_cubit.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/sheets/print_shift_dialog.h"

namespace zelmora {

void provideShiftHolders(ServiceLocator& locator) {
  ServiceLocator* l = &locator;
  l->registerLazySingleton<ShiftInteractor>([l] {
    return std::make_shared<ShiftInteractorImpl>(l->get<ShiftRepository>(),
                                                 l->get<PaymentRepository>());
  });
  // The stored payment terminal of a batch close comes from the data manager.
  l->registerFactory<ShiftCubit>([l] {
    return std::make_shared<ShiftCubit>(l->get<ShiftInteractor>(), l->tryGet<DataManager>());
  });
  l->registerFactory<ShiftManagementCubit>([l] {
    return std::make_shared<ShiftManagementCubit>(l->get<ShiftInteractor>(),
                                                  l->tryGet<DataManager>());
  });
  l->registerFactory<CloseBatchBloc>([l] {
    return std::make_shared<CloseBatchBloc>(l->tryGet<DataManager>(), l->get<ShiftInteractor>());
  });
  l->registerFactory<ShiftHistoryBloc>(
      [l] { return std::make_shared<ShiftHistoryBloc>(l->get<ShiftInteractor>()); });
  // The end-of-shift log out of the sale screens opens the shift print dialog.
  l->registerLazySingleton<ShiftReportPrint>(
      [] { return std::make_shared<ShiftReportPrintDialog>(); });
  l->registerFactory<ShiftHistoryCubit>(
      [l] { return std::make_shared<ShiftHistoryCubit>(l->get<ShiftInteractor>()); });
  // The count's notes are the shop currency's.
  l->registerFactory<CashCountCubit>([l] {
    const auto setting = l->tryGet<SettingCubit>();
    return std::make_shared<CashCountCubit>(setting ? setting->state().currency : Currency::usd);
  });
}

namespace {

[[maybe_unused]] const bool registered = BlocModule::addProvider(&provideShiftHolders);

}  // namespace

}  // namespace zelmora
