#pragma once

// What the country picker lists for a search: favourites first, then the rest of the table,
// each narrowed to the countries whose code, dial code, own name or English name contains the
// search text, with letter case and diacritics ignored ("viet" finds "Việt Nam", "korea"
// finds "대한민국", "855" finds Cambodia).

#include <QtCore/QString>
#include <vector>

#include "app/common/utils/phone/country_codes.h"

namespace zelmora {

struct CountryListing {
  std::vector<const CountryCode*> favourites;
  std::vector<const CountryCode*> countries;
  bool isEmpty() const { return favourites.empty() && countries.empty(); }
};

// Lower case without diacritics ("Đà Nẵng" -> "da nang").
QString foldForSearch(const QString& text);

CountryListing searchCountries(const QString& query,
                               const std::vector<QString>& favouriteCodes = {QStringLiteral("VN"),
                                                                             QStringLiteral("US")});

}  // namespace zelmora
