#pragma once

// The error keys the shift operations report, with their messages, and the tabs the shift
// screens share.

#include <QtCore/QString>

#include <optional>

namespace zelmora {

enum class ShiftErrorType { shift_not_found, shift_has_ended };

QString shiftErrorName(ShiftErrorType type);
// The message in the current language.
QString msg(ShiftErrorType type);
// The value named exactly `text`; none for any other text.
std::optional<ShiftErrorType> shiftErrorTypeByName(const QString& text);
// What a sheet shows for an operation's error text: the named value's message, else "Something
// went wrong, please try again!" (an exception's text is never shown).
QString shiftErrorMessage(const QString& text);

enum class ShiftItemType { item, topping, stock };
enum class SoldType { item, topping, stock };

// "Sold Items", "Sold Add-ons", "Stock details".
QString toName(ShiftItemType type);
QString toName(SoldType type);

}  // namespace zelmora
