#pragma once

#include "app/common/utils/validator.h"

namespace zelmora {

// Checks a phone field against the default country, resolved at each check. Messages follow
// the language of the current translations (UtilsContext).
FieldValidator phoneNumberValidator(bool allowEmpty);

}  // namespace zelmora
