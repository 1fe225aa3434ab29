/*
 * Picks phone masks by country and fits national digits into them. countryPhoneFormatFor is the
 * single lookup behind both the mask and the trunk zero, so a country it does not know gets the
 * fallback mask and keeps its digits unchanged.
 */
#include "app/common/utils/phone/country_phone_masks.h"

#include "app/common/utils/money_utils.h"

namespace zelmora {

std::optional<CountryPhoneFormat> countryPhoneFormatFor(const QString& isoCode) {
  if (isoCode == u"US") {
    return CountryPhoneFormat{QStringLiteral("(000)-000-0000"), QStringLiteral("(000)-000-0000"),
                              10, false};
  }
  if (isoCode == u"VN") {
    return CountryPhoneFormat{QStringLiteral("0000 000 000"), QStringLiteral("000 000 000"), 9,
                              true};
  }
  return std::nullopt;
}

QString phoneMaskFor(const QString& isoCode) {
  const auto format = countryPhoneFormatFor(isoCode);
  return format ? format->mask : QString::fromLatin1(kFallbackPhoneMask);
}

int maskDigitSlots(const QString& mask) {
  return static_cast<int>(mask.count(u'0'));
}

QString phoneMaskForDigits(const QString& isoCode, const QString& text) {
  const QString mask = phoneMaskFor(isoCode);
  if (getOnlyNumbers(text).size() > maskDigitSlots(mask)) {
    return QString::fromLatin1(kFallbackPhoneMask);
  }
  return mask;
}

QString stripTrunkPrefix(const QString& isoCode, const QString& digits) {
  const auto format = countryPhoneFormatFor(isoCode);
  // Only one zero is removed: "0912345678" becomes "912345678" for VN, and displayNationalFor puts
  // it back.
  if (format && format->hasTrunkPrefix && digits.startsWith(u'0')) return digits.mid(1);
  return digits;
}

QString displayNationalFor(const QString& isoCode, const QString& nationalDigits) {
  if (nationalDigits.isEmpty()) return nationalDigits;
  const auto format = countryPhoneFormatFor(isoCode);
  if (format && format->hasTrunkPrefix && !nationalDigits.startsWith(u'0')) {
    return u'0' + nationalDigits;
  }
  return nationalDigits;
}

QString applyPhoneMask(const QString& mask, const QString& digits) {
  QString out;
  qsizetype d = 0;
  // Stops with the last digit, so no separator trails: "123" in "(000)-000-0000" gives "(123".
  for (qsizetype m = 0; m < mask.size() && d < digits.size(); ++m) {
    if (mask[m] == u'0') {
      out.append(digits[d++]);
    } else {
      out.append(mask[m]);
    }
  }
  // Digits beyond the mask's slots are appended unformatted rather than lost.
  out.append(QStringView(digits).mid(d));
  return out;
}

}  // namespace zelmora
