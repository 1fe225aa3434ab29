#include "app/data/datasources/remote/inventory/inventory_graphql_client.h"

#include "app/common/di/api_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/remote/inventory/gql_client.h"

namespace zelmora {

std::shared_ptr<GqlClient> InventoryGraphQLClient::client() {
  return client(ServiceLocator::instance());
}

std::shared_ptr<GqlClient> InventoryGraphQLClient::client(ServiceLocator& locator) {
  return locator.get<GqlClient>(QString::fromLatin1(ApiModule::kInventoryClient));
}

}  // namespace zelmora
