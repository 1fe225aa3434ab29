#pragma once

#include <QCoro/QCoroTask>

namespace zelmora {

class ServiceLocator;

// Interactors and state holders: app-wide ones as singletons, screen-scoped ones as factories.
class BlocModule {
 public:
  QCoro::Task<> provides(ServiceLocator& locator);
};

}  // namespace zelmora
