#include "app/common/di/repository_module.h"
#include "app/common/di/service_locator.h"

namespace zelmora {

QCoro::Task<> RepositoryModule::provides(ServiceLocator&) {
  co_return;
}

}  // namespace zelmora
