#pragma once

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// What the sign-in screen remembers: the brand code and recent phone numbers.
struct UserCache {
  std::optional<QString> brandCode;
  std::vector<QString> phoneNumbers;

  bool operator==(const UserCache&) const = default;

  static UserCache fromJson(const Json& json);
  Json toJson() const;

  // A new record from exactly these two values; nothing of this one is kept (no brand code given
  // means none).
  UserCache copyWith(std::optional<QString> brandCode, std::vector<QString> phoneNumbers) const;
};

}  // namespace zelmora
