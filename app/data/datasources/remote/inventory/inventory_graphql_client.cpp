/*
 * Stores the shared client by moving the pointer in, leaving its reference count unchanged.
 */
#include "app/data/datasources/remote/inventory/inventory_graphql_client.h"

#include "app/data/datasources/remote/inventory/gql_client.h"

namespace zelmora {

InventoryGraphQLClient::InventoryGraphQLClient(std::shared_ptr<GqlClient> client)
    : client_(std::move(client)) {}

}  // namespace zelmora
