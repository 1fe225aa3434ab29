// The presentation layer's part of the CRM module: the interactor, over a new repository each
// time (and, with the holders, what builds on it).

#include "app/common/di/crm_module.h"
#include "app/common/di/service_locator.h"
#include "app/presentation/features/crm/crm_interactor.h"

namespace zelmora {
namespace {

void provideCrmPresentation(ServiceLocator& locator) {
  locator.registerFactory<CrmInteractor>(
      [&locator] { return std::make_shared<CrmInteractorImpl>(locator.get<CrmRepository>()); });
}

[[maybe_unused]] const bool registered = CrmModule::addProvider(&provideCrmPresentation);

}  // namespace
}  // namespace zelmora
