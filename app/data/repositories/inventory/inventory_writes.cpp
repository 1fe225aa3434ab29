/*
 * Reads the yes or no out of a mutation's answer and converts a record's optional location, level
 * by level, into the address input of a write.
 */
#include "app/data/repositories/inventory/inventory_writes.h"

#include <nlohmann/json.hpp>

namespace zelmora::inventory_writes {
namespace {

std::optional<inventory_gql::CreateLocationData> place(
    const std::optional<LocationDataModel>& level) {
  if (!level) return std::nullopt;
  // Absent and empty text count alike, so a level with value "" and no name is dropped just as one
  // with both fields absent.
  const bool noValue = !level->value || level->value->isEmpty();
  const bool noName = !level->name || level->name->isEmpty();
  if (noValue && noName) return std::nullopt;
  return inventory_gql::CreateLocationData{.value = level->value.value_or(QString()),
                                           .name = level->name};
}

}  // namespace

bool answered(const inventory_gql::GqlOperationResult& result, const char* rootField) {
  if (result.hasException()) return false;
  const auto& data = result.parsedData();
  if (!data) return false;
  const Json& flag = (*data)[rootField];
  // The type is tested first because get<bool>() throws on anything else; a null or text flag
  // reads as false.
  return flag.is_boolean() && flag.get<bool>();
}

inventory_gql::CreateLocationDto locationInput(const std::optional<LocationModel>& location) {
  // Taking a pointer to member lets one lambda serve all five levels; without a location it yields
  // nullopt.
  const auto level = [&](auto member) {
    return location ? place((*location).*member) : std::nullopt;
  };
  inventory_gql::CreateLocationDto input{
      .country = level(&LocationModel::country)
                     .value_or(inventory_gql::CreateLocationData{.value = QString()}),
      .state = level(&LocationModel::state),
      .city = level(&LocationModel::city),
      .district = level(&LocationModel::district),
      .ward = level(&LocationModel::ward),
      .address = location ? location->address : std::nullopt,
      .postalCode = location ? location->postalCode : std::nullopt};
  return input;
}

}  // namespace zelmora::inventory_writes
