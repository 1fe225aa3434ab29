#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace zelmora {

class ServiceLocator;

// Interactors and state holders: app-wide ones as singletons, screen-scoped ones as factories.
// The holders live in the presentation layer, which adds its registrations here when it is
// part of the program (a program built on the core layer alone registers none).
class BlocModule {
 public:
  using Provider = std::function<void(ServiceLocator&)>;

  QCoro::Task<> provides(ServiceLocator& locator);

  // Returns true so that a registrar can run at static initialisation.
  static bool addProvider(Provider provider);
};

}  // namespace zelmora
