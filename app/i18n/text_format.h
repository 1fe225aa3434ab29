#pragma once

// Building an entry's text from its arguments, shared by the typed members and the flat lookup.

#include <QtCore/QString>

#include "app/i18n/app_locale.h"
#include "app/i18n/text_arg.h"

namespace zelmora::i18n_detail {

struct KeyInfo;
struct EntryTexts;

// `args` holds one value per parameter of the key, in the key's parameter order.
QString formatEntry(const KeyInfo& key, const EntryTexts& texts, AppLocale locale,
                    const TextArg* const* args);

}  // namespace zelmora::i18n_detail
