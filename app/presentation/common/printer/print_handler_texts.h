#pragma once

#include <QtCore/QString>

#include "app/common/network/base_response.h"
#include "app/data/models/pos_printer_device.h"

namespace zelmora {

// The first text of a failure envelope's errors, else `fallback`.
template <class R>
QString responseError(const R& response, const QString& fallback) {
  if (response.errors) {
    const Json& errors = *response.errors;
    if (errors.is_string()) return QString::fromStdString(errors.get<std::string>());
    if (errors.is_array() && !errors.empty() && errors.front().is_string())
      return QString::fromStdString(errors.front().get<std::string>());
  }
  return fallback;
}

// Why one station's operation failed: which operation, which station and where it is.
inline QString stationFailure(const QString& operation, const POSPrinterDevice& station,
                              const QString& nameFallback) {
  const QString name = station.name && !station.name->isEmpty() ? *station.name : nameFallback;
  return operation + QStringLiteral(" failed for \"") + name + QStringLiteral("\" (") +
         QString::fromStdString(toJson(station.type)) + QStringLiteral(" / ") +
         station.ip.value_or(QStringLiteral("null")) + QStringLiteral(":") +
         QString::number(station.port) + QStringLiteral(")");
}

}  // namespace zelmora
