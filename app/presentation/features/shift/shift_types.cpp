/*
 * Maps the shift error values to and from their text keys and picks the translated message or tab
 * title for a value. A key that comes back as plain text is compared with the names the forward
 * mapping gives, so both directions stay in step.
 */
#include "app/presentation/features/shift/shift_types.h"

#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QString shiftErrorName(ShiftErrorType type) {
  switch (type) {
    case ShiftErrorType::shift_not_found:
      return u"shift_not_found"_s;
    case ShiftErrorType::shift_has_ended:
      return u"shift_has_ended"_s;
  }
  return {};
}

QString msg(ShiftErrorType type) {
  const auto& common = t().common();
  switch (type) {
    case ShiftErrorType::shift_not_found:
      return common.shiftNotFound();
    case ShiftErrorType::shift_has_ended:
      return common.shiftHasEnded();
  }
  return common.networkFailed();
}

std::optional<ShiftErrorType> shiftErrorTypeByName(const QString& text) {
  // A new enum value has to be added to this list as well as to the switches above, or its text
  // ends in the general network message.
  for (ShiftErrorType type : {ShiftErrorType::shift_not_found, ShiftErrorType::shift_has_ended})
    if (text == shiftErrorName(type)) return type;
  return std::nullopt;
}

QString shiftErrorMessage(const QString& text) {
  const auto type = shiftErrorTypeByName(text);
  return type ? msg(*type) : t().common().networkFailed();
}

QString toName(ShiftItemType type) {
  const auto& common = t().common();
  switch (type) {
    case ShiftItemType::item:
      return common.soldItemTab();
    case ShiftItemType::topping:
      return common.soldToppingTab();
    case ShiftItemType::stock:
      return common.stockDetailsTab();
  }
  return {};
}

// Goes through the other overload, so both enums show the same titles.
QString toName(SoldType type) {
  switch (type) {
    case SoldType::item:
      return toName(ShiftItemType::item);
    case SoldType::topping:
      return toName(ShiftItemType::topping);
    case SoldType::stock:
      return toName(ShiftItemType::stock);
  }
  return {};
}

}  // namespace zelmora
