#pragma once

// The one client of the inventory endpoint, for the whole process: built at its first lookup
// (ApiModule's "inventory"), never rebuilt or closed, also not at sign-out; the user's tenant
// is read per request, so it follows whoever is signed in.

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

namespace zelmora {

class GqlClient;
class ServiceLocator;

// The signed-in user's tenant; the composition root registers it over the user's holder.
struct InventoryTenantSource {
  std::function<std::optional<QString>()> read;
};

class InventoryGraphQLClient {
 public:
  static std::shared_ptr<GqlClient> client();
  static std::shared_ptr<GqlClient> client(ServiceLocator& locator);
};

}  // namespace zelmora
