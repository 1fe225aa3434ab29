#pragma once

// The layout of the generated text data (texts_data.cpp, made from app/i18n/texts/*.json).
// Keys are numbered in the order of the English table; both locales hold every key.

#include <span>

#include "app/i18n/app_locale.h"

namespace zelmora::i18n_detail {

enum class EntryKind { text, params, plural, context };

struct KeyInfo {
  const char16_t* flatKey;
  EntryKind kind;
  const char16_t* const* params;  // in the order the file gives them
  int paramCount;
};

// text and params: forms[0] is the text (with "{name}" placeholders); plural: zero, one and other,
// null where the locale has no such form; context: one text per StatusContext value.
struct EntryTexts {
  const char16_t* forms[3];
};

struct LocaleTexts {
  AppLocale locale;
  std::span<const EntryTexts> entries;  // by key number
  std::span<const int> order;           // key numbers in this table's own order
};

std::span<const KeyInfo> keyInfos();
const LocaleTexts& englishTexts();
const LocaleTexts& vietnameseTexts();

}  // namespace zelmora::i18n_detail
