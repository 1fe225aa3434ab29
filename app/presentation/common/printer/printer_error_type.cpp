/*
 * Turns the printer error kind into a callback key or a localised notice, and a key back into the
 * kind; other keys give no value.
 */
#include "app/presentation/common/printer/printer_error_type.h"

#include "app/i18n/locale_settings.h"

namespace zelmora {

QString errorKey(PrinterErrorType) {
  return QStringLiteral("no_equipment_setting");
}

std::optional<PrinterErrorType> printerErrorTypeFromKey(const QString& key) {
  if (key == errorKey(PrinterErrorType::no_equipment_setting))
    return PrinterErrorType::no_equipment_setting;
  return std::nullopt;
}

QString msg(PrinterErrorType) {
  return t().common().noEquipmentSetting();
}

}  // namespace zelmora
