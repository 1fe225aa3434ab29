#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace zelmora {

class ServiceLocator;

// Repositories, as factories: every lookup makes a new one over the API singletons and the
// storage facade (they keep no state of their own). The receipt repository and its template
// sync manager are singletons.
class RepositoryModule {
 public:
  // The customer repository follows the remote switch "crm", read each time one is made.
  RepositoryModule();
  explicit RepositoryModule(std::function<bool()> crmEnabled)
      : crmEnabled_(std::move(crmEnabled)) {}

  QCoro::Task<> provides(ServiceLocator& locator);

 private:
  std::function<bool()> crmEnabled_;
};

}  // namespace zelmora
