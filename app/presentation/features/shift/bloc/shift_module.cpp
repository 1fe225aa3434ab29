// The shift screens' interactor (one for the process) and the shift screen's holder (a new one
// for each route).

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/repositories/payment_repository.h"
#include "app/data/repositories/shift_repository.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"

namespace zelmora {

namespace {

void provideShiftHolders(ServiceLocator& locator) {
  ServiceLocator* l = &locator;
  l->registerLazySingleton<ShiftInteractor>([l] {
    return std::make_shared<ShiftInteractorImpl>(l->get<ShiftRepository>(),
                                                 l->get<PaymentRepository>());
  });
  l->registerFactory<ShiftCubit>(
      [l] { return std::make_shared<ShiftCubit>(l->get<ShiftInteractor>()); });
}

[[maybe_unused]] const bool registered = BlocModule::addProvider(&provideShiftHolders);

}  // namespace

}  // namespace zelmora
