/*
 * Makes SplitPaymentBloc available through the service locator. A namespace-scope constant hands
 * the provider to BlocModule during static initialisation, and once the provider runs, each
 * factory call looks the dependencies up afresh and builds a new bloc.
 */
#include "app/presentation/features/payment/bloc/split_payment_module.h"

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"

namespace zelmora {

void provideSplitPayment(ServiceLocator& locator) {
  // The factory keeps this pointer, so the locator must outlive the registration.
  ServiceLocator* l = &locator;
  l->registerFactory<SplitPaymentBloc>([l] {
    return std::make_shared<SplitPaymentBloc>(l->get<PaymentInteractor>(),
                                              l->tryGet<AnalyticsService>(), l->get<SettingCubit>(),
                                              l->get<PaymentTerminalCubit>());
  });
}

namespace {
[[maybe_unused]] const bool registered = BlocModule::addProvider(&provideSplitPayment);
}  // namespace

}  // namespace zelmora
