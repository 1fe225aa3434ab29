#pragma once

// Error keys print handlers hand their callers, and the notice a screen shows for each.

#include <QtCore/QString>

#include <optional>

namespace zelmora {

enum class PrinterErrorType { no_equipment_setting };

QString errorKey(PrinterErrorType type);  // "no_equipment_setting"
// The key a callback answered, when it is one of ours.
std::optional<PrinterErrorType> printerErrorTypeFromKey(const QString& key);
// The notice in the current language.
QString msg(PrinterErrorType type);

}  // namespace zelmora
