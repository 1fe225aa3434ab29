/*
 * Turns a discovered printer's record into an identity, a short connection label and log text.
 * Identity and label are each chosen by connection type, and the identity falls back from one
 * field to the next when the first is absent or empty. The log forms print every field they list,
 * with placeholders for absent ones.
 */
#include "printer_bridge/src/models/device_info.h"

#include "printer_bridge/src/models/tcp_device_info.h"

namespace printer_bridge {
namespace {

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

// Absent fields read "null" in the text forms, as in the logs the other platforms write.
QString orNull(const std::optional<QString>& text) {
  return text ? *text : QStringLiteral("null");
}

QString nameOf(PrinterSeries series) {
  return QString::fromStdString(toJson(series));
}

}  // namespace

// The two built-in types have fixed ids that read no field. The default branch takes tcp and blt:
// the address first, then the vendor id, and none if both are missing or empty.
std::optional<QString> DeviceInfoModel::primaryId() const {
  switch (type) {
    case DeviceConnectionType::pax_internal:
      return QStringLiteral("pax_internal_printer");
    case DeviceConnectionType::sunmi_internal:
      return QStringLiteral("sunmi_internal_printer");
    case DeviceConnectionType::usb:
      if (auto port = nonEmpty(portName)) return port;
      return nonEmpty(connectionName);
    default:
      if (auto address = nonEmpty(ip)) return address;
      return nonEmpty(vendorId);
  }
}

QString DeviceInfoModel::deviceInfo() const {
  switch (type) {
    case DeviceConnectionType::tcp:
      return QStringLiteral("TCP:") + ip.value_or(QString());
    case DeviceConnectionType::usb:
      return QStringLiteral("USB:") + portName.value_or(QString());
    case DeviceConnectionType::pax_internal:
      return QStringLiteral("PAX Internal Printer");
    case DeviceConnectionType::sunmi_internal:
      return QStringLiteral("SUNMI Internal Printer");
    // Only blt gets here among the declared types.
    default:
      return {};
  }
}

// One arg call fills all the places in a single pass, so a printer name that itself contains "%1"
// is printed as it is.
QString DeviceInfoModel::toString() const {
  return QStringLiteral(
             "ip: %1, name: %2, series: %3, port: %4, vendorId: %5, productId: %6, "
             "type: %7")
      .arg(orNull(ip), orNull(name), nameOf(series), QString::number(port), orNull(vendorId),
           orNull(productId), QString::fromStdString(toJson(type)));
}

QString TCPPrinterInfo::toString() const {
  return QStringLiteral("IP: %1 - PORT: %2 - NAME: %3 - SERIES: %4")
      .arg(ip, QString::number(port), orNull(name), nameOf(series));
}

}  // namespace printer_bridge
