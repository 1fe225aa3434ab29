/*
 * Runs the five registration modules one after another on one locator, so a later module can rely
 * on what an earlier one registered.
 */
#include "app/common/di/injection.h"

#include "app/common/di/api_module.h"
#include "app/common/di/bloc_module.h"
#include "app/common/di/components_module.h"
#include "app/common/di/crm_module.h"
#include "app/common/di/repository_module.h"
#include "app/common/di/service_locator.h"

namespace zelmora {

QCoro::Task<> Injection::inject() {
  auto injecting = inject(ServiceLocator::instance(), StorageLocation{});
  co_await std::move(injecting);
}

QCoro::Task<> Injection::inject(ServiceLocator& locator, StorageLocation storage,
                                ProgramSettings settings) {
  // The temporary module lives until the whole co_await expression ends, so its members remain
  // usable while its coroutine is suspended.
  co_await ComponentsModule(std::move(storage), settings).provides(locator);
  co_await ApiModule().provides(locator);
  co_await RepositoryModule().provides(locator);
  co_await BlocModule().provides(locator);
  co_await CrmModule().provides(locator);
}

}  // namespace zelmora
