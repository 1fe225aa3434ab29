#pragma once

#include <QCoro/QCoroTask>

#include "app/env/env_model.h"

namespace zelmora {

class ServiceLocator;

// The HTTP clients "pos" and "crm", one singleton per REST API class, and the inventory
// endpoint's client (InventoryGraphQLClient).
//
// The clients read tokens and the device id through the TokenStorage that the storage facade
// registers in ComponentsModule; they are built at their first lookup, so a build without that
// registration fails there, by name, instead of sending unsigned requests. The SessionSignals
// registered here are what the sign-in state connects to for logout and shift renewal.
class ApiModule {
 public:
  static constexpr const char* kPosClient = "pos";
  static constexpr const char* kCrmClient = "crm";

  // The clients' base URLs come from the environment in force (`Config::env`), or from `env`.
  ApiModule();
  explicit ApiModule(EnvModel env) : env_(std::move(env)) {}

  QCoro::Task<> provides(ServiceLocator& locator);

 private:
  EnvModel env_;
};

}  // namespace zelmora
