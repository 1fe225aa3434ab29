#pragma once

// The one client of the inventory endpoint, for the whole process: the composition root builds
// it at its first lookup and hands it in; it is never rebuilt or closed, also not at sign-out.
// The user's tenant is read per request, so it follows whoever is signed in.

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

namespace zelmora {

class GqlClient;

// The signed-in user's tenant; the composition root registers it over the user's holder.
struct InventoryTenantSource {
  std::function<std::optional<QString>()> read;
};

class InventoryGraphQLClient {
 public:
  explicit InventoryGraphQLClient(std::shared_ptr<GqlClient> client);

  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

}  // namespace zelmora
