#pragma once

#include <QCoro/QCoroTask>

namespace zelmora {

class ServiceLocator;

// Repositories (factories, but the receipt repository and its sync manager).
class RepositoryModule {
 public:
  QCoro::Task<> provides(ServiceLocator& locator);
};

}  // namespace zelmora
