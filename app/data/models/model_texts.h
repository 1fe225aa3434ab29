#pragma once

// Labels of record values (table statuses, roles, cart types, currencies) are looked up by
// translation key ("common.roleAdmin"). Until the translation tables install their own lookup,
// the built-in one answers the English or Vietnamese text of these keys, by the language of the
// utilities' context.

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <string_view>

namespace zelmora {

// The text of a translation key in the current language.
using TextLookup = std::function<QString(std::string_view key)>;

// The label text of `key` through the installed lookup (the built-in one by default).
QString modelText(std::string_view key);

// Replaces the lookup; an empty function restores the built-in one.
void setModelTextLookup(TextLookup lookup);

// The built-in texts of the record labels; none for a key they do not hold.
std::optional<QString> builtInModelText(std::string_view key, bool english);

}  // namespace zelmora
