#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelmora {

// The brand code and recent phone numbers offered on the sign-in screen.
struct UserCache {
  std::optional<QString> brandCode;
  QStringList phoneNumbers;

  bool operator==(const UserCache&) const = default;
  static UserCache fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
};

}  // namespace zelmora
