/*
 * Keeps three things in step: the field's value as a joined international number, the selected
 * country and the masked national text in the controller. Typing flows from the controller through
 * joinE164() into didChange(); a value set from outside flows back through syncControllerFrom()
 * and rewriteTo(). The rewriting_ flag and the comparisons of joined numbers keep the two
 * directions from triggering each other.
 */
#include "app/basekit/phone_field_state.h"

#include "app/common/utils/money_utils.h"
#include "app/common/utils/phone/country_phone_masks.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/common/utils/phone/phone_number_utils.h"

namespace zelmora {

PhoneNumberFieldState::PhoneNumberFieldState(const QString& name,
                                             std::optional<QString> initialValue,
                                             Validator validator, OnChanged onChanged,
                                             std::optional<QString> defaultIsoCode, QObject* parent)
    : FormFieldState(name, initialValue, std::move(validator), AutovalidateMode::onUserInteraction,
                     std::move(onChanged), parent),
      defaultIsoCode_(std::move(defaultIsoCode)),
      controller_(QString()) {
  const PhoneNumberParts parts = splitE164(initialValue, defaultIso());
  isoCode_ = parts.isoCode;
  const QString display = displayNationalFor(isoCode_, parts.nationalNumber);
  // The mask is chosen from the digits as well as the country, so the display text has to be
  // worked out first.
  controller_.updateMask(phoneMaskForDigits(isoCode_, display));
  controller_.updateText(display);
  // Connected after the first fill, so showing the initial value does not count as a user's
  // change.
  connect(&controller_, &TextController::changed, this, [this] {
    if (rewriting_) return;
    const QString value = joinE164(isoCode_, controller_.text());
    // A caret move, or an edit that leaves the same number, is no change of the value.
    if (value == this->value().value_or(QString())) return;
    didChange(value);
  });
}

QString PhoneNumberFieldState::defaultIso() const {
  return defaultIsoCode_.value_or(resolveDefaultIsoCode());
}

void PhoneNumberFieldState::didChange(const std::optional<QString>& value) {
  // The value is stored and announced before the controller is updated, so a listener called from
  // here can still find the old text in it.
  FormFieldState::didChange(value);
  syncControllerFrom(value);
}

void PhoneNumberFieldState::reset() {
  FormFieldState::reset();
  syncControllerFrom(value());
}

void PhoneNumberFieldState::syncControllerFrom(const std::optional<QString>& value) {
  const QString wanted = value.value_or(QString());
  // After typing, the controller already stands for this value, so returning here leaves the
  // user's text and caret alone. It also keeps the chosen country instead of deriving it again
  // from the number.
  if (joinE164(isoCode_, controller_.text()) == wanted) return;
  const PhoneNumberParts parts = splitE164(wanted, defaultIso());
  rewriteTo(parts.isoCode, parts.nationalNumber);
}

void PhoneNumberFieldState::onCountryChanged(const QString& isoCode) {
  if (isoCode.isEmpty() || isoCode == isoCode_) return;
  // Needs the old country for its trunk prefix, so it must come before rewriteTo() replaces
  // isoCode_.
  const QString digits = stripTrunkPrefix(isoCode_, getOnlyNumbers(controller_.text()));
  rewriteTo(isoCode, digits);
  // Joins the text the controller now holds, not `digits`, so the value matches what is shown
  // under the new mask. rewriteTo() silenced the controller's signal, so the change is reported
  // here.
  didChange(joinE164(isoCode, controller_.text()));
}

void PhoneNumberFieldState::rewriteTo(const QString& isoCode, const QString& nationalDigits) {
  // Clears the flag on leaving the function, after both controller updates below; without it, the
  // half-finished text between them would be reported as a typed value.
  struct Flag {
    bool& flag;
    explicit Flag(bool& f) : flag(f) { flag = true; }
    ~Flag() { flag = false; }
  } guard(rewriting_);
  const QString display = displayNationalFor(isoCode, nationalDigits);
  if (isoCode != isoCode_) {
    // Set before the signal, so listeners read the new country; the controller still has the old
    // text at that moment.
    isoCode_ = isoCode;
    emit isoCodeChanged();
  }
  // The mask goes in before the text, so that the new number is not cut to the former country's
  // pattern.
  controller_.updateMask(phoneMaskForDigits(isoCode, display));
  controller_.setText(display);
}

}  // namespace zelmora
