#include "app/common/utils/phone/phone_number_utils.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <utility>

#include "app/common/utils/money_utils.h"
#include "app/common/utils/phone/country_codes.h"
#include "app/common/utils/phone/country_phone_masks.h"

namespace zelmora {

namespace {

// The distinct dial codes, longest first, so "+1684" wins over "+1".
const QStringList& dialCodesLongestFirst() {
  static const QStringList codes = [] {
    QStringList list;
    for (const CountryCode& country : countryCodes()) {
      const QString dial = QString::fromLatin1(country.dialCode);
      if (!list.contains(dial)) list.append(dial);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return list;
  }();
  return codes;
}

// The main country of a dial code that several rows share; the first row with it in the
// table's order is often a territory (+44 would be Guernsey, +7 Kazakhstan).
constexpr std::pair<const char*, const char*> kMainCountryOfDial[] = {
    {"+1", "US"},   {"+7", "RU"},   {"+39", "IT"},  {"+44", "GB"},  {"+47", "NO"},  {"+61", "AU"},
    {"+212", "MA"}, {"+262", "RE"}, {"+290", "SH"}, {"+358", "FI"}, {"+590", "GP"}, {"+599", "CW"},
};

QString isoCodeForDial(const QString& dialCode) {
  for (const auto& [dial, iso] : kMainCountryOfDial) {
    if (dialCode == QLatin1String(dial)) return QString::fromLatin1(iso);
  }
  for (const CountryCode& country : countryCodes()) {
    if (dialCode == QLatin1String(country.dialCode)) return QString::fromLatin1(country.code);
  }
  return QStringLiteral("VN");
}

PhoneNumberParts partsFor(const QString& isoCode, const QString& national) {
  return PhoneNumberParts{isoCode, dialCodeFor(isoCode), national};
}

}  // namespace

QString PhoneNumberParts::e164() const {
  if (nationalNumber.isEmpty()) return QString();
  return dialCode + nationalNumber;
}

QString dialCodeFor(const QString& isoCode) {
  for (const CountryCode& country : countryCodes()) {
    if (isoCode == QLatin1String(country.code)) return QString::fromLatin1(country.dialCode);
  }
  return QStringLiteral("+84");
}

QString joinE164(const QString& isoCode, const QString& typed) {
  const QString national = stripTrunkPrefix(isoCode, getOnlyNumbers(typed));
  if (national.isEmpty()) return QString();
  // No country: the digits carry their own dial code (a number split from an unknown one).
  if (isoCode.isEmpty()) return u'+' + national;
  return dialCodeFor(isoCode) + national;
}

PhoneNumberParts splitE164(const std::optional<QString>& text, const QString& defaultIsoCode) {
  const QString trimmed = text.value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return partsFor(defaultIsoCode, QString());

  if (!trimmed.startsWith(u'+')) {
    const QString digits = getOnlyNumbers(trimmed);
    const QString vn = QStringLiteral("VN");
    if (digits.size() == 11 && digits.startsWith(u"84")) return partsFor(vn, digits.mid(2));
    if (digits.size() == 10 && digits.startsWith(u'0')) return partsFor(vn, digits.mid(1));
    if (digits.size() == 9) return partsFor(vn, digits);
    if (digits.size() == 10) return partsFor(QStringLiteral("US"), digits);
    return partsFor(defaultIsoCode, digits);
  }

  for (const QString& dial : dialCodesLongestFirst()) {
    if (trimmed.startsWith(dial)) {
      return PhoneNumberParts{isoCodeForDial(dial), dial, getOnlyNumbers(trimmed.mid(dial.size()))};
    }
  }
  // A dial code we do not know: the number keeps its own, with no country to format it by.
  return PhoneNumberParts{QString(), QStringLiteral("+"), getOnlyNumbers(trimmed)};
}

bool isValidNationalNumber(const QString& isoCode, const QString& nationalDigits) {
  const qsizetype length = nationalDigits.size();
  if (const auto format = countryPhoneFormatFor(isoCode)) return length == format->nationalLength;
  return length >= 7 && length <= 15;
}

}  // namespace zelmora
