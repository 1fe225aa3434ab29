#pragma once

// How the customer form tells that a typed phone number is a stored one, and when it is worth
// looking the number up.

#include <QtCore/QString>

#include <optional>

namespace zelmora {

// The national digits typed, under the shop's country ("VN" when it has none): the dial code
// with its "+" is no part of them, nor the "84" or trunk "0" of a Vietnamese national record.
QString typedNationalDigits(const QString& typed, const QString& defaultIsoCode);

// A look-up starts once more than 8 national digits are typed.
bool isWorthLookingUp(const QString& typed, const QString& defaultIsoCode);

// Equal once trimmed, or the same national digits under one dial code.
bool isPhoneMatching(const QString& typed, const std::optional<QString>& stored,
                     const QString& defaultIsoCode);

}  // namespace zelmora
