/*
 * Turns a stored number into display text, handing back the stored text unchanged whenever no
 * layout applies.
 */
#include "app/common/utils/phone/phone_number_format.h"

#include "app/common/utils/money_utils.h"
#include "app/common/utils/phone/country_phone_masks.h"
#include "app/common/utils/phone/phone_number_utils.h"

namespace zelmora {

QString formatPhoneNumber(const QString& stored) {
  if (stored.isEmpty()) return stored;

  // Older numbers without "+" get a layout only at exactly ten digits; a nine-digit one stays as
  // stored.
  if (!stored.startsWith(u'+')) {
    const QString digits = getOnlyNumbers(stored);
    if (digits.size() == 10) return applyPhoneMask(QStringLiteral("(000)-000-0000"), digits);
    return stored;
  }

  const PhoneNumberParts parts = splitE164(stored, QStringLiteral("VN"));
  // An unknown dial code splits into an empty country, which leaves nothing to format by.
  if (parts.nationalNumber.isEmpty() || parts.isoCode.isEmpty()) return stored;
  const auto format = countryPhoneFormatFor(parts.isoCode);
  const QString national =
      format ? applyPhoneMask(format->nationalMask, parts.nationalNumber) : parts.nationalNumber;
  return parts.dialCode + u' ' + national;
}

}  // namespace zelmora
