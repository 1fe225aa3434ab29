#pragma once

// A vendor (a supplier goods are received from).

#include <QtCore/QString>
#include <optional>

#include "app/data/models/inventory/location_model.h"

namespace zelmora {

struct VendorModel {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> code;
  std::optional<QString> phoneNumber;
  std::optional<LocationModel> location;
  std::optional<QString> deletedAt;  // ISO-8601 text

  static VendorModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const VendorModel&) const = default;
};

}  // namespace zelmora
