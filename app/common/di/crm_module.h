#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace zelmora {

class ServiceLocator;

// The customer-relationship API classes, data source, repository, interactor and state
// holders, registered whatever the feature switch says. The interactor and the holders live in
// the presentation layer, which adds them through addProvider; they run after the module's own.
class CrmModule {
 public:
  using Provider = std::function<void(ServiceLocator&)>;

  QCoro::Task<> provides(ServiceLocator& locator);

  // Returns true so that a registrar can run at static initialisation.
  static bool addProvider(Provider provider);
};

}  // namespace zelmora
