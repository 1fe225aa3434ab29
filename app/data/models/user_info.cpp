/*
 * Reads and writes the employee record and answers what that employee may do. The role and the
 * rights decoded by fromJson() feed hasRight() and isKioskManager(), on which the header's
 * can...() checks are built.
 */
#include "app/data/models/user_info.h"

#include "app/common/json/json_codec.h"

#include <algorithm>

namespace zelmora {

UserInfo UserInfo::fromJson(const Json& json) {
  const JsonReader r(json);
  UserInfo u;
  u.id = r.opt<QString>("id");
  u.firstname = r.opt<QString>("firstname");
  u.lastname = r.opt<QString>("lastname");
  u.phoneNumber = r.opt<QString>("phoneNumber");
  u.tenantId = r.opt<QString>("tenantId");
  u.shopId = r.opt<QString>("shopId");
  // An entry without a value becomes `unknown` instead of being dropped, which keeps the list's
  // length. onlyViewKitchen() depends on that: kiosk_kitchen plus one unreadable right counts as
  // two rights and is not kitchen-only.
  for (const auto& right : r.list<std::optional<UserPermissionEnum>>("rights"))
    u.rights.push_back(right.value_or(UserPermissionEnum::unknown));
  u.role = r.get<UserRole>("role", UserRole::unknown);
  return u;
}

Json UserInfo::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("firstname", firstname)
      .put("lastname", lastname)
      .put("phoneNumber", phoneNumber)
      .put("tenantId", tenantId)
      .put("shopId", shopId)
      .put("rights", rights)
      .put("role", role)
      .take();
}

bool UserInfo::hasRight(UserPermissionEnum right) const {
  // `unknown` stands for rights the client cannot read; it never grants anything.
  if (right == UserPermissionEnum::unknown) return false;
  return std::find(rights.begin(), rights.end(), right) != rights.end();
}

bool UserInfo::isKioskManager() const {
  return role == UserRole::manager || role == UserRole::admin ||
         hasRight(UserPermissionEnum::kiosk_manager);
}

bool UserInfo::onlyViewKitchen() const {
  using enum UserPermissionEnum;
  // The role is not consulted, and a list holding kiosk_kitchen twice does not match.
  if (rights.size() == 1) return rights[0] == kiosk_kitchen;
  if (rights.size() == 2)
    return (rights[0] == kiosk_kitchen && rights[1] == kiosk_hardware_setting) ||
           (rights[0] == kiosk_hardware_setting && rights[1] == kiosk_kitchen);
  return false;
}

bool UserInfo::isCreator(const std::optional<QString>& createdBy) const {
  // Without this guard two empty ids would compare equal.
  if (!id || id->isEmpty() || !createdBy || createdBy->isEmpty()) return false;
  return *id == *createdBy;
}

QString UserInfo::name() const {
  const QString full =
      (firstname.value_or(QString()) + u' ' + lastname.value_or(QString())).trimmed();
  // With both names absent the joined text is a single space, which trims to empty and leads to
  // the phone number.
  if (!full.isEmpty()) return full;
  return phoneNumber.value_or(QString()).trimmed();
}

}  // namespace zelmora
