#pragma once

#include <QCoro/QCoroTask>

namespace zelmora {

class ServiceLocator;

// The HTTP clients "pos" and "crm" and one singleton per REST API class.
class ApiModule {
 public:
  QCoro::Task<> provides(ServiceLocator& locator);
};

}  // namespace zelmora
