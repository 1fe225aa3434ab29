#pragma once

#include <QtCore/QString>
#include <optional>

namespace zelmora {

// Layout and rules of a country whose numbering we know. In masks "0" is a digit slot.
struct CountryPhoneFormat {
  QString mask;          // input mask, trunk digit included
  QString nationalMask;  // national number without trunk digit, shown after the dial code
  int nationalLength = 0;
  bool hasTrunkPrefix = false;

  bool operator==(const CountryPhoneFormat&) const = default;
};

// Fifteen digit slots: every country without a format, and numbers longer than their mask.
inline constexpr char kFallbackPhoneMask[] = "000000000000000";

std::optional<CountryPhoneFormat> countryPhoneFormatFor(const QString& isoCode);

QString phoneMaskFor(const QString& isoCode);
int maskDigitSlots(const QString& mask);
QString phoneMaskForDigits(const QString& isoCode, const QString& text);
QString stripTrunkPrefix(const QString& isoCode, const QString& digits);
QString displayNationalFor(const QString& isoCode, const QString& nationalDigits);

// Lays digits out on a mask. Stops when either runs out, so no mask characters trail the
// last digit; digits beyond the mask are appended as they are.
QString applyPhoneMask(const QString& mask, const QString& digits);

}  // namespace zelmora
