#include "app/common/di/crm_module.h"
#include "app/common/di/service_locator.h"

namespace zelmora {

QCoro::Task<> CrmModule::provides(ServiceLocator&) {
  co_return;
}

}  // namespace zelmora
