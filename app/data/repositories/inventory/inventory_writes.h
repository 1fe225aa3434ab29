#pragma once

// What the inventory writes share: the answer's Boolean, and the address input built from a
// record's location (one conversion for warehouses and vendors).

#include <optional>

#include "app/data/datasources/remote/inventory/gql_operation.h"
#include "app/data/datasources/remote/inventory/inventory_inputs.h"
#include "app/data/models/inventory/location_model.h"

namespace zelmora::inventory_writes {

// The write's Boolean as the server answered it: false for a failure, an answer without data,
// or false itself. Throws GqlParseError for an answer that does not fit.
bool answered(const inventory_gql::GqlOperationResult& result, const char* rootField);

// Country always sent (its value "" when none); a level with neither value nor name left out,
// one with a name only sent with the value ""; address and postal code when present; nothing
// trimmed.
inventory_gql::CreateLocationDto locationInput(const std::optional<LocationModel>& location);

}  // namespace zelmora::inventory_writes
