#include "app/presentation/features/kds/kds_module.h"

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/repositories/kds_repository.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"

namespace zelmora {

void provideKds(ServiceLocator& locator) {
  ServiceLocator* l = &locator;
  l->registerFactory<KdsOrderBloc>(
      [l] { return std::make_shared<KdsOrderBloc>(l->get<KdsRepository>()); });
}

namespace {
[[maybe_unused]] const bool kdsRegistered = BlocModule::addProvider(&provideKds);

}  // namespace
}  // namespace zelmora
