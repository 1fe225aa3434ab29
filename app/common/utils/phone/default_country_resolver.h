#pragma once

#include <QtCore/QString>
#include <functional>
#include <optional>

namespace zelmora {

// Reads the shop's chosen default phone country from storage. Until storage is wired in
// (and in tests that do not set one) there is none.
using DefaultPhoneCountryReader = std::function<std::optional<QString>()>;
void setDefaultPhoneCountryReader(DefaultPhoneCountryReader reader);

// The country of the platform's current locale, none when the locale names none.
std::optional<QString> platformCountryCode();

// The stored code, else the platform's, whichever is a known country first; else "VN".
QString resolveDefaultIsoCodeFromInputs(const std::optional<QString>& platformCode,
                                        const std::optional<QString>& storedCode);
QString resolveDefaultIsoCode();

}  // namespace zelmora
