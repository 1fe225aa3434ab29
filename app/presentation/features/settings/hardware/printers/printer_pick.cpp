/*
 * Makes a station out of a printer the user chose, by one of three ways: found by a scan, typed as
 * an address, or shared by another station. The first and the last gather a StationIdentity and
 * lay it over the station with copyWitPrimaryId; a typed address changes only how the printer is
 * reached. The station passed in is left as it was and a new one is returned.
 */
#include "app/presentation/features/settings/hardware/printers/printer_pick.h"

#include "app/common/utils/validator.h"

namespace zelmora {

// Decides both the device type and the assumed paper width, so a series added here changes the two
// together.
bool isImpactSeries(printer_bridge::PrinterSeries series) {
  return series == printer_bridge::PrinterSeries::TM_U220 ||
         series == printer_bridge::PrinterSeries::TM_U330;
}

// A reported size wins over the guess: a TM_U220 that reports mm80 gives mm80, and one that
// reports nothing gives mm76. Other series without a size give mm80.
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
  return isImpactSeries(model.series) ? DevicePaperSize::mm76 : DevicePaperSize::mm80;
}

namespace {

// The station has no type of its own for pax_internal, so it is stored as tcp. The cases are
// listed without a default, which lets a compiler warn when a type is added.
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
  // A printer picked here is reached directly; the remote id belongs to stations made by
  // stationFromRemotePrinter.
  identity.remotePrinterId.reset();
  return station.copyWitPrimaryId(identity);
}

// An address makes no sense for usb, blt or sunmi_internal, so these become tcp on the standard
// port and lose the names of the old connection. A tcp or pos_proxy station keeps its type and
// port.
POSPrinterDevice stationWithTypedAddress(const POSPrinterDevice& station, const QString& address) {
  POSPrinterDevice typed = station.copyWithConfigIP(address);
  switch (station.type) {
    case ConnectionType::usb:
    case ConnectionType::blt:
    case ConnectionType::sunmi_internal:
      typed.type = ConnectionType::tcp;
      typed.port = printer_bridge::DeviceInfoModel::kPrinterPort;
      typed.portName.reset();
      typed.connectionName.reset();
      break;
    case ConnectionType::tcp:
    case ConnectionType::pos_proxy:
      break;
  }
  return typed;
}

// Makes a name from another device fit for one line: "Bar\nGrill" becomes "Bar Grill". Each such
// character becomes one space, so a carriage return with a line feed leaves two.
QString outsideName(const QString& text) {
  QString clean;
  clean.reserve(text.size());
  for (const QChar c : text) {
    const bool control = c.category() == QChar::Other_Control ||
                         c.category() == QChar::Separator_Line ||
                         c.category() == QChar::Separator_Paragraph;
    clean.append(control ? QChar(u' ') : c);
  }
  // Cut by code points, not UTF-16 units: an emoji that takes two units counts as one and is never
  // split in half.
  const QList<uint> points = clean.toUcs4();
  if (points.size() <= Validator::kMaxNameLength) return clean;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                           Validator::kMaxNameLength);
}

POSPrinterDevice stationFromRemotePrinter(const POSPrinterDevice& station, const QString& hostIp,
                                          quint16 port, const RemotePrinterInfo& printer) {
  // An empty text counts as missing, which lets the other name stand in for it below.
  const auto named = [](const std::optional<QString>& text) -> std::optional<QString> {
    if (!text || text->isEmpty()) return std::nullopt;
    return outsideName(*text);
  };
  const std::optional<QString> name = named(printer.name);
  const std::optional<QString> model = named(printer.modelName);
  StationIdentity identity;
  identity.type = ConnectionType::pos_proxy;
  // The address and port are those of the other station's relay, not of the printer;
  // remotePrinterId says which of its printers is meant.
  identity.ip = hostIp;
  identity.port = port;
  identity.deviceType = printer.deviceType;
  identity.paperSize = printer.paperSize;
  identity.mode = printer.mode;
  // Each name falls back on the other: with the name "Kitchen" and no model, both become
  // "Kitchen". With neither, both stay unset.
  identity.modelName = model ? model : name;
  identity.modelSeries = printer.modelSeries;
  identity.billTypes = printer.billTypes;
  identity.remotePrinterId = printer.id;
  identity.remotePrinterName = name ? name : model;
  return station.copyWitPrimaryId(identity);
}

}  // namespace zelmora
