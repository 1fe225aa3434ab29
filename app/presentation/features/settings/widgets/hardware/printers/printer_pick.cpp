/*
 * Turns a choice made in the station editor into a changed copy of the working station. A found
 * printer and a printer behind another station each fill a StationIdentity that is laid over the
 * station. A typed address is parsed first and then replaces the station's address and, depending
 * on its connection, the port and type. The station passed in stays untouched, so the caller has
 * to keep the returned copy. The remaining functions make a station's connection readable and
 * clean names that come from elsewhere.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/printer_pick.h"

#include "app/common/utils/validator.h"

namespace zelmora {

bool isImpactSeries(printer_bridge::PrinterSeries series) {
  return series == printer_bridge::PrinterSeries::TM_U220 ||
         series == printer_bridge::PrinterSeries::TM_U330;
}

DevicePaperSize pickedPaperSize(const printer_bridge::DeviceInfoModel& model) {
  if (model.paperSize) {
    switch (*model.paperSize) {
      case printer_bridge::PaperSize::mm58:
        return DevicePaperSize::mm58;
      case printer_bridge::PaperSize::mm76:
        return DevicePaperSize::mm76;
      case printer_bridge::PaperSize::mm80:
        return DevicePaperSize::mm80;
    }
  }
  // Reached when the printer reports no size. The series then decides: a TM_U220 gives mm76, a
  // series outside the impact pair gives mm80.
  return isImpactSeries(model.series) ? DevicePaperSize::mm76 : DevicePaperSize::mm80;
}

namespace {

// The cases are listed without a default, so a compiler that warns about unhandled enum values
// points here when a type is added. Both tcp and pax_internal leave the switch and end as tcp.
ConnectionType pickedConnectionType(printer_bridge::DeviceConnectionType type) {
  switch (type) {
    case printer_bridge::DeviceConnectionType::usb:
      return ConnectionType::usb;
    case printer_bridge::DeviceConnectionType::blt:
      return ConnectionType::blt;
    case printer_bridge::DeviceConnectionType::sunmi_internal:
      return ConnectionType::sunmi_internal;
    case printer_bridge::DeviceConnectionType::tcp:
    case printer_bridge::DeviceConnectionType::pax_internal:
      break;
  }
  return ConnectionType::tcp;
}

}  // namespace

POSPrinterDevice stationFromPickedPrinter(const POSPrinterDevice& station,
                                          const printer_bridge::DeviceInfoModel& model) {
  const bool impact = isImpactSeries(model.series);
  const bool spooler = model.type == printer_bridge::DeviceConnectionType::usb;
  StationIdentity identity;
  identity.type = pickedConnectionType(model.type);
  identity.ip = model.ip;
  identity.port = model.port;
  identity.deviceType = impact ? POSDeviceType::dot_matrix : POSDeviceType::thermal;
  identity.paperSize = pickedPaperSize(model);
  identity.mode = DevicePrinterMode::receipt;
  // The desktop spooler knows a printer by its queue's name.
  identity.modelName = (spooler ? model.connectionName : model.name).value_or(QString());
  identity.modelSeries = QString::fromStdString(printer_bridge::toJson(model.series));
  identity.vendorId = model.vendorId;
  identity.productId = model.productId;
  identity.portName = model.portName;
  identity.connectionName = model.connectionName;
  identity.remotePrinterId.reset();
  return station.copyWitPrimaryId(identity);
}

std::optional<quint16> parseTypedPrinterPort(const QString& text) {
  const QString digits = text.trimmed();
  // At most five digits reach toInt, so the largest value is 99999 and an int cannot overflow. The
  // digit test below also refuses a sign, which toInt would accept: +80 fails, while 00080 reads
  // as 80.
  if (digits.isEmpty() || digits.size() > 5) return std::nullopt;
  for (const QChar c : digits)
    if (c < u'0' || c > u'9') return std::nullopt;
  const int port = digits.toInt();
  if (port < 1 || port > 65535) return std::nullopt;
  return static_cast<quint16>(port);
}

std::optional<TypedPrinterAddress> parseTypedPrinterAddress(const QString& text) {
  const QString typed = text.trimmed();
  const auto colon = typed.indexOf(u':');
  if (colon < 0) {
    if (!Validator::ip(typed)) return std::nullopt;
    return TypedPrinterAddress{typed, std::nullopt};
  }
  const QString ip = typed.left(colon).trimmed();
  const auto port = parseTypedPrinterPort(typed.mid(colon + 1));
  if (!port || !Validator::ip(ip)) return std::nullopt;
  return TypedPrinterAddress{ip, port};
}

POSPrinterDevice stationWithTypedAddress(const POSPrinterDevice& station, const QString& address,
                                         std::optional<quint16> port) {
  POSPrinterDevice typed = station.copyWithConfigIP(address);
  // Branches on the type the station had before the change. The port name and connection name are
  // dropped with the local connection they described.
  switch (station.type) {
    case ConnectionType::usb:
    case ConnectionType::blt:
    case ConnectionType::sunmi_internal:
      typed.type = ConnectionType::tcp;
      typed.port = port.value_or(printer_bridge::DeviceInfoModel::kPrinterPort);
      typed.portName.reset();
      typed.connectionName.reset();
      break;
    case ConnectionType::tcp:
      if (port) typed.port = *port;
      break;
    // A port passed in for a relayed station is ignored.
    case ConnectionType::pos_proxy:
      break;
  }
  return typed;
}

QString stationConnectionText(const POSPrinterDevice& station) {
  const QString connection = station.deviceModelInfo().deviceInfo();
  if (station.type == ConnectionType::tcp && station.ip && !station.ip->isEmpty())
    return connection + u':' + QString::number(station.port);
  return connection;
}

QString outsideName(const QString& text) {
  QString clean;
  clean.reserve(text.size());
  for (const QChar c : text) {
    const bool control = c.category() == QChar::Other_Control ||
                         c.category() == QChar::Separator_Line ||
                         c.category() == QChar::Separator_Paragraph;
    clean.append(control ? QChar(u' ') : c);
  }
  // Counted in code points, not UTF-16 units, so the cut cannot split a surrogate pair and leave
  // half a character at the end.
  const QList<uint> points = clean.toUcs4();
  if (points.size() <= Validator::kMaxNameLength) return clean;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                           Validator::kMaxNameLength);
}

POSPrinterDevice stationFromRemotePrinter(const POSPrinterDevice& station, const QString& hostIp,
                                          quint16 port, const RemotePrinterInfo& printer) {
  // Missing and empty text both become none, which lets name and model stand in for each other
  // below: if just the model name is given, it serves as modelName and as remotePrinterName.
  const auto named = [](const std::optional<QString>& text) -> std::optional<QString> {
    if (!text || text->isEmpty()) return std::nullopt;
    return outsideName(*text);
  };
  const std::optional<QString> name = named(printer.name);
  const std::optional<QString> model = named(printer.modelName);
  StationIdentity identity;
  identity.type = ConnectionType::pos_proxy;
  identity.ip = hostIp;
  identity.port = port;
  identity.deviceType = printer.deviceType;
  identity.paperSize = printer.paperSize;
  identity.mode = printer.mode;
  identity.modelName = model ? model : name;
  identity.modelSeries = printer.modelSeries;
  identity.billTypes = printer.billTypes;
  identity.remotePrinterId = printer.id;
  identity.remotePrinterName = name ? name : model;
  return station.copyWitPrimaryId(identity);
}

}  // namespace zelmora
