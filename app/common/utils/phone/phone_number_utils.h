#pragma once

#include <QtCore/QString>
#include <optional>

namespace zelmora {

// A number split into its country and national part.
struct PhoneNumberParts {
  QString isoCode;         // alpha-2
  QString dialCode;        // with "+"
  QString nationalNumber;  // digits only, no trunk digit; may be empty

  // "" when there is no national number, else dial code and national number.
  QString e164() const;

  bool operator==(const PhoneNumberParts&) const = default;
};

// The dial code of the first country with that alpha-2 code; "+84" when none has it.
QString dialCodeFor(const QString& isoCode);

// E.164 text of what was typed for a country ("" when it holds no national digits); with no
// country, "+" and the digits.
QString joinE164(const QString& isoCode, const QString& typed);

// Splits a stored number. Numbers without "+" are older national records. A "+" number whose
// dial code no country has gives no country, the dial code "+" and every digit as national
// number, so that it joins back to itself.
PhoneNumberParts splitE164(const std::optional<QString>& text, const QString& defaultIsoCode);

// Exactly the country's national length when its format is known, else 7 to 15 digits.
bool isValidNationalNumber(const QString& isoCode, const QString& nationalDigits);

}  // namespace zelmora
