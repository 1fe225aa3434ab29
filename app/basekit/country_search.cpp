/*
 * Filters the country table by a search text. Both the query and the table's texts go through the
 * same folding, so they compare without regard to case or diacritics, and a country is kept when
 * one of its fields contains the query.
 */
#include "app/basekit/country_search.h"

#include <algorithm>

namespace zelmora {

QString foldForSearch(const QString& text) {
  // Decomposition splits "ệ" into "e" and two combining marks, which the loop then drops.
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(decomposed.size());
  for (QChar c : decomposed) {
    if (c.category() == QChar::Mark_NonSpacing) continue;
    // The Vietnamese d with stroke has no decomposition.
    if (c == QChar(0x0111) || c == QChar(0x0110)) c = QLatin1Char('d');
    out += c.toLower();
  }
  return out;
}

CountryListing searchCountries(const QString& query, const std::vector<QString>& favouriteCodes) {
  const QString needle = foldForSearch(query.trimmed());
  const auto matches = [&](const CountryCode& c) {
    // A blank query lists the whole table.
    if (needle.isEmpty()) return true;
    return foldForSearch(QString::fromUtf8(c.code)).contains(needle) ||
           QString::fromUtf8(c.dialCode).contains(needle) ||
           foldForSearch(QString::fromUtf8(c.name)).contains(needle) ||
           foldForSearch(QString::fromUtf8(c.englishName)).contains(needle);
  };
  CountryListing out;
  for (const QString& code : favouriteCodes) {
    const auto table = countryCodes();
    const auto it = std::find_if(table.begin(), table.end(), [&](const CountryCode& c) {
      return QString::fromUtf8(c.code) == code;
    });
    // Favourites keep the caller's order; a code that is not in the table is skipped.
    if (it != table.end() && matches(*it)) out.favourites.push_back(&*it);
  }
  for (const CountryCode& c : countryCodes())
    if (matches(c)) out.countries.push_back(&c);
  return out;
}

}  // namespace zelmora
