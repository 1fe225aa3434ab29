/*
 * Picks the default phone country from a stored choice supplied by a replaceable reader and from
 * the system locale. Both candidates pass the same check against the country table, so an unknown
 * stored code falls through to the platform's instead of being returned. The reader sits in one
 * process-wide slot and is called afresh on each resolve, so a newly set one takes effect at the
 * next call.
 */
#include "app/common/utils/phone/default_country_resolver.h"

#include <QtCore/QLocale>

#include "app/common/utils/phone/country_codes.h"

namespace zelmora {

namespace {

DefaultPhoneCountryReader& reader() {
  static DefaultPhoneCountryReader instance;
  return instance;
}

std::optional<QString> knownCode(const std::optional<QString>& code) {
  if (!code) return std::nullopt;
  // A stored " us " is matched, and returned, as "US".
  const QString normalized = code->trimmed().toUpper();
  if (normalized.isEmpty()) return std::nullopt;
  for (const CountryCode& country : countryCodes()) {
    if (normalized == QLatin1String(country.code)) return normalized;
  }
  return std::nullopt;
}

}  // namespace

void setDefaultPhoneCountryReader(DefaultPhoneCountryReader newReader) {
  reader() = std::move(newReader);
}

std::optional<QString> platformCountryCode() {
  const QLocale::Territory territory = QLocale::system().territory();
  if (territory == QLocale::AnyTerritory) return std::nullopt;
  const QString code = QLocale::territoryToCode(territory);
  if (code.isEmpty()) return std::nullopt;
  return code;
}

QString resolveDefaultIsoCodeFromInputs(const std::optional<QString>& platformCode,
                                        const std::optional<QString>& storedCode) {
  if (auto stored = knownCode(storedCode)) return *stored;
  if (auto platform = knownCode(platformCode)) return *platform;
  return QStringLiteral("VN");
}

QString resolveDefaultIsoCode() {
  std::optional<QString> stored;
  // Calling an empty std::function throws, so without a reader the stored code simply stays none.
  if (reader()) stored = reader()();
  return resolveDefaultIsoCodeFromInputs(platformCountryCode(), stored);
}

}  // namespace zelmora
