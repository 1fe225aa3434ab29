// The presentation layer's part of the CRM module: the interactor, over a new repository each
// time, then the four state holders, each over an interactor of its own.

#include "app/common/di/crm_module.h"
#include "app/common/di/service_locator.h"
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/bloc/crm_customer_form_cubit.h"
#include "app/presentation/features/crm/bloc/crm_customer_list_bloc.h"
#include "app/presentation/features/crm/bloc/crm_detail_list_cubit.h"
#include "app/presentation/features/crm/crm_interactor.h"

namespace zelmora {
namespace {

void provideCrmPresentation(ServiceLocator& locator) {
  locator.registerFactory<CrmInteractor>(
      [&locator] { return std::make_shared<CrmInteractorImpl>(locator.get<CrmRepository>()); });
  locator.registerFactory<CrmCustomerListBloc>(
      [&locator] { return std::make_shared<CrmCustomerListBloc>(locator.get<CrmInteractor>()); });
  locator.registerFactory<CrmCustomerDetailBloc>(
      [&locator] { return std::make_shared<CrmCustomerDetailBloc>(locator.get<CrmInteractor>()); });
  locator.registerFactory<CrmDetailListCubit>(
      [&locator] { return std::make_shared<CrmDetailListCubit>(locator.get<CrmInteractor>()); });
  locator.registerFactory<CrmCustomerFormCubit>(
      [] { return std::make_shared<CrmCustomerFormCubit>(); });
}

[[maybe_unused]] const bool registered = CrmModule::addProvider(&provideCrmPresentation);

}  // namespace
}  // namespace zelmora
