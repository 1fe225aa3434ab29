#pragma once

#include <QCoro/QCoroTask>

namespace zelmora {

class ServiceLocator;

// The customer-relationship API classes, repository, interactor and state holders.
class CrmModule {
 public:
  QCoro::Task<> provides(ServiceLocator& locator);
};

}  // namespace zelmora
