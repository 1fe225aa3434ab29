/*
 * Maps a role to its text key and, through modelText(), to the label.
 */
#include "app/data/models/user_role.h"

#include "app/common/json/json_codec.h"
#include "app/data/models/model_texts.h"

namespace zelmora {

std::string_view textKey(UserRole role) {
  switch (role) {
    case UserRole::admin:
      return "common.roleAdmin";
    case UserRole::manager:
      return "common.roleManager";
    case UserRole::food_runner:
      return "common.roleFoodRunner";
    case UserRole::host:
      return "common.roleHost";
    case UserRole::kitchen:
      return "common.roleKitchen";
    case UserRole::unknown:
      return "common.roleUnknown";
  }
  // A value outside the enumerators ends up here and gets the same key as `unknown`, so the
  // function returns a key for any input.
  return "common.roleUnknown";
}

QString toName(UserRole role) {
  return modelText(textKey(role));
}

}  // namespace zelmora
