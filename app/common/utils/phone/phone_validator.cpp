/*
 * Builds a field check that returns none for acceptable input and a message in the current
 * language otherwise. Language and default country are read inside the returned function, so a
 * validator built once follows later changes to either.
 */
#include "app/common/utils/phone/phone_validator.h"

#include "app/common/utils/phone/default_country_resolver.h"
#include "app/common/utils/phone/phone_number_utils.h"
#include "app/common/utils/utils_context.h"

namespace zelmora {

FieldValidator phoneNumberValidator(bool allowEmpty) {
  return [allowEmpty](const std::optional<QString>& value) -> std::optional<QString> {
    const bool english = UtilsContext::current().isEnglish();
    const QString text = value.value_or(QString()).trimmed();
    // Handled before splitting, because empty text would split into an empty national number and
    // get the wrong message; blanks alone count as empty.
    if (text.isEmpty()) {
      if (allowEmpty) return std::nullopt;
      return english ? QStringLiteral("Not be empty") : QStringLiteral("Không để trống");
    }
    const PhoneNumberParts parts = splitE164(text, resolveDefaultIsoCode());
    if (isValidNationalNumber(parts.isoCode, parts.nationalNumber)) return std::nullopt;
    return english ? QStringLiteral("Please enter a valid phone number")
                   : QStringLiteral("Vui lòng nhập số điện thoại hợp lệ");
  };
}

}  // namespace zelmora
