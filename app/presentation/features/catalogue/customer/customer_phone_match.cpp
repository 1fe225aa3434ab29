#include "app/presentation/features/catalogue/customer/customer_phone_match.h"

#include "app/common/utils/phone/phone_number_utils.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr int kLookUpAfterDigits = 8;

QString countryOr(const QString& isoCode) {
  return isoCode.trimmed().isEmpty() ? u"VN"_s : isoCode.trimmed().toUpper();
}

// The dial code and national digits of a number; one written without "+" is read as a
// national record of the shop's country (or a Vietnamese one with its "84" or trunk "0").
PhoneNumberParts partsOf(const QString& text, const QString& isoCode) {
  return splitE164(text.trimmed(), isoCode);
}

}  // namespace

QString typedNationalDigits(const QString& typed, const QString& defaultIsoCode) {
  return partsOf(typed, countryOr(defaultIsoCode)).nationalNumber;
}

bool isWorthLookingUp(const QString& typed, const QString& defaultIsoCode) {
  return typedNationalDigits(typed, defaultIsoCode).size() > kLookUpAfterDigits;
}

bool isPhoneMatching(const QString& typed, const std::optional<QString>& stored,
                     const QString& defaultIsoCode) {
  if (!stored) return false;
  const QString a = typed.trimmed();
  const QString b = stored->trimmed();
  if (a.isEmpty() || b.isEmpty()) return false;
  if (a == b) return true;
  const QString iso = countryOr(defaultIsoCode);
  const PhoneNumberParts left = partsOf(a, iso);
  const PhoneNumberParts right = partsOf(b, iso);
  return !left.nationalNumber.isEmpty() && left.dialCode == right.dialCode &&
         left.nationalNumber == right.nationalNumber;
}

}  // namespace zelmora
