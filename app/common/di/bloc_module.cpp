#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"

namespace zelmora {

QCoro::Task<> BlocModule::provides(ServiceLocator&) {
  co_return;
}

}  // namespace zelmora
