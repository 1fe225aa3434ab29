/*
 * Converts the login, profile and manager verification answers between JSON and plain structs,
 * with each pair of functions using the same keys.
 */
#include "app/data/models/login_res.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

LoginRes LoginRes::fromJson(const Json& json) {
  const JsonReader r(json);
  LoginRes l;
  l.token = r.opt<QString>("token");
  l.user = r.opt<UserInfo>("user");
  return l;
}

Json LoginRes::toJson() const {
  return JsonWriter().put("token", token).put("user", user).take();
}

ProfileDto ProfileDto::fromJson(const Json& json) {
  const JsonReader r(json);
  ProfileDto p;
  // Read with require, unlike the user in LoginRes, which is optional there: code holding a
  // decoded profile can use its user without testing for it.
  p.user = r.require<UserInfo>("user");
  p.token = r.opt<QString>("token");
  p.shop = r.opt<Shop>("shop");
  return p;
}

Json ProfileDto::toJson() const {
  return JsonWriter().put("user", user).put("token", token).put("shop", shop).take();
}

VerifyManagerRes VerifyManagerRes::fromJson(const Json& json) {
  const JsonReader r(json);
  VerifyManagerRes v;
  v.userId = r.opt<QString>("userId");
  return v;
}

Json VerifyManagerRes::toJson() const {
  return JsonWriter().put("userId", userId).take();
}

}  // namespace zelmora
