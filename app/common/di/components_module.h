#pragma once

#include <QCoro/QCoroTask>

namespace zelmora {

class ServiceLocator;

// Storage facade, window handler and the platform services.
class ComponentsModule {
 public:
  QCoro::Task<> provides(ServiceLocator& locator);
};

}  // namespace zelmora
