#pragma once

// Labels of record values (table statuses, roles, cart types, currencies) are looked up by
// translation key ("common.roleAdmin") in the table in force (`t()`, app/i18n).

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <string_view>

namespace zelmora {

// The text of a translation key in the current language.
using TextLookup = std::function<QString(std::string_view key)>;

// The label text of `key` through the installed lookup (the text tables by default). A key the
// tables do not hold as a plain text shows as the key itself, like a missing translation.
QString modelText(std::string_view key);

// Replaces the lookup; an empty function restores the text tables.
void setModelTextLookup(TextLookup lookup);

}  // namespace zelmora
