#include "app/data/models/model_texts.h"

#include <utility>

#include "app/i18n/locale_settings.h"

namespace zelmora {
namespace {

TextLookup& installedLookup() {
  static TextLookup lookup;
  return lookup;
}

}  // namespace

QString modelText(std::string_view key) {
  if (const TextLookup& lookup = installedLookup()) return lookup(key);
  const QString flatKey = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  const TextEntry entry = t()[flatKey];
  return entry.isText() ? entry.text() : flatKey;
}

void setModelTextLookup(TextLookup lookup) {
  installedLookup() = std::move(lookup);
}

}  // namespace zelmora
