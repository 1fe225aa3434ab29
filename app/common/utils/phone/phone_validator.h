#pragma once

#include <QtCore/QString>
#include <functional>
#include <optional>

namespace zelmora {

// A form-field validator: none for valid input, else the message to show.
using PhoneFieldValidator = std::function<std::optional<QString>(const std::optional<QString>&)>;

// Checks a phone field against the default country (resolved at each check).
// Messages are English for "en", Vietnamese otherwise.
PhoneFieldValidator phoneNumberValidator(const QString& languageCode, bool allowEmpty);

}  // namespace zelmora
