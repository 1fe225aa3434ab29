/*
 * Keeps a process-wide list of registration callbacks and runs them against the locator in the
 * order they were added.
 */
#include "app/common/di/bloc_module.h"

#include <vector>

#include "app/common/di/service_locator.h"

namespace zelmora {

namespace {
std::vector<BlocModule::Provider>& providers() {
  // Built at first use, so registrars in other translation units may run earlier.
  static std::vector<BlocModule::Provider> list;
  return list;
}
}  // namespace

bool BlocModule::addProvider(Provider provider) {
  providers().push_back(std::move(provider));
  return true;
}

QCoro::Task<> BlocModule::provides(ServiceLocator& locator) {
  for (const auto& provide : providers()) provide(locator);
  co_return;
}

}  // namespace zelmora
