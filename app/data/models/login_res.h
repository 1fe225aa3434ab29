#pragma once

// The answers of choosing a shop, switching the account, the profile and a manager's
// verification.

#include <QtCore/QString>

#include <optional>

#include "app/common/json/json_fwd.h"
#include "app/data/models/shop.h"
#include "app/data/models/user_info.h"

namespace zelmora {

struct LoginRes {
  std::optional<QString> token;
  std::optional<UserInfo> user;

  bool operator==(const LoginRes&) const = default;

  static LoginRes fromJson(const Json& json);
  Json toJson() const;
};

struct ProfileDto {
  UserInfo user;  // required: a body without a "user" object does not decode
  std::optional<QString> token;
  std::optional<Shop> shop;

  bool operator==(const ProfileDto&) const = default;

  static ProfileDto fromJson(const Json& json);
  Json toJson() const;
};

struct VerifyManagerRes {
  std::optional<QString> userId;  // the approving manager

  bool operator==(const VerifyManagerRes&) const = default;

  static VerifyManagerRes fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
