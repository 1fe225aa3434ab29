#include "app/common/di/api_module.h"
#include "app/common/di/service_locator.h"

namespace zelmora {

QCoro::Task<> ApiModule::provides(ServiceLocator&) {
  co_return;
}

}  // namespace zelmora
