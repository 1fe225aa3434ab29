#pragma once

#include <QtCore/QString>

#include <string_view>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// A user's role in a shop. Declaration order is the stored byte. Text the client cannot read
// becomes `unknown`, which passes no check.
enum class UserRole { admin, manager, food_runner, host, kitchen, unknown };

template <>
struct EnumWire<UserRole> {
  using enum UserRole;
  static constexpr WireEntry<UserRole> table[] = {
      {admin, "admin"}, {manager, "manager"}, {food_runner, "food_runner"},
      {host, "host"},   {kitchen, "kitchen"}, {unknown, "unknown"}};
};

// "common.roleAdmin" ... and the label in the current language ("Employee" for unknown).
std::string_view textKey(UserRole role);
QString toName(UserRole role);

}  // namespace zelmora
