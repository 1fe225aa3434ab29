#pragma once

// An address as the inventory endpoint gives it: up to five administrative levels, each a
// name and the value that identifies it, a street address and a postal code.

#include <QtCore/QString>
#include <optional>

#include "app/common/json/json_fwd.h"

namespace zelmora {

struct LocationDataModel {
  std::optional<QString> name;
  std::optional<QString> value;

  static LocationDataModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const LocationDataModel&) const = default;
};

struct LocationModel {
  std::optional<LocationDataModel> country;
  std::optional<LocationDataModel> state;
  std::optional<LocationDataModel> city;
  std::optional<LocationDataModel> district;
  std::optional<LocationDataModel> ward;
  std::optional<QString> address;
  std::optional<QString> postalCode;

  static LocationModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const LocationModel&) const = default;

  // The address, then the names of ward, district, city, state and country that are present
  // and not empty, joined by ", "; "" when there is nothing.
  QString displayAddress() const;
};

}  // namespace zelmora
