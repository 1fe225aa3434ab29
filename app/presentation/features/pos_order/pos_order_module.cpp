/*
 * Teaches the service locator how to build the history's objects, and enrols that step with
 * BlocModule through a static initialiser. The factories only capture the locator; their
 * dependencies are resolved when an object is asked for, so the repositories needn't be registered
 * before this runs.
 */
#include "app/presentation/features/pos_order/pos_order_module.h"

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/payment_repository.h"
#include "app/data/repositories/shift_repository.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/pos_order/bloc/change_owner_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"

namespace zelmora {

void providePosOrder(ServiceLocator& locator) {
  // The lambdas outlive this call and copy this pointer, so the locator must outlive the factories
  // it holds.
  ServiceLocator* l = &locator;
  l->registerFactory<PosOrderInteractor>([l] {
    return std::make_shared<PosOrderInteractorImpl>(
        l->get<OrderRepository>(), l->get<PaymentRepository>(), l->get<ShiftRepository>());
  });
  l->registerFactory<PosOrderCubit>(
      [l] { return std::make_shared<PosOrderCubit>(l->get<PosOrderInteractor>()); });
  l->registerFactory<PosOrderDetailBloc>([l] {
    PosOrderDetailDeps deps;
    deps.interactor = l->get<PosOrderInteractor>();
    deps.payment = l->get<PaymentInteractor>();
    // These three come through tryGet and may be null, unlike the interactor and payment above;
    // the detail holder must cope without them.
    deps.voidTickets = l->tryGet<PrinterDeviceBloc>();
    deps.analytics = l->tryGet<AnalyticsService>();
    deps.data = l->tryGet<DataManager>();
    return std::make_shared<PosOrderDetailBloc>(std::move(deps));
  });
  l->registerFactory<ChangeOwnerBloc>(
      [l] { return std::make_shared<ChangeOwnerBloc>(l->get<PosOrderInteractor>()); });
}

namespace {
// Its initialiser does the work; the value itself is not read. In a static library the linker
// takes this object file only if something refers to it, otherwise the registration doesn't
// happen.
[[maybe_unused]] const bool registered = BlocModule::addProvider(&providePosOrder);

}  // namespace
}  // namespace zelmora
