#pragma once

// How a printer chosen in the station editor becomes the working station: a found printer
// (discovery) or an address typed by hand.

#include <QtCore/QString>

#include <optional>

#include "app/data/models/pos_printer_device.h"
#include "app/data/models/remote_printer_info.h"
#include "printer_bridge/src/models/device_info.h"

namespace zelmora {

// The impact (dot-matrix) series; every other series prints on thermal paper.
bool isImpactSeries(printer_bridge::PrinterSeries series);

// The paper size a found printer reports, else 76 mm for an impact printer and 80 mm otherwise.
DevicePaperSize pickedPaperSize(const printer_bridge::DeviceInfoModel& model);

// The working station re-pointed at `model`: its connection, model, type and paper size, in
// receipt mode and no longer relayed; id, name, bill types and options stay.
POSPrinterDevice stationFromPickedPrinter(const POSPrinterDevice& station,
                                          const printer_bridge::DeviceInfoModel& model);

// An address typed by hand: an IPv4 address, alone or as "address:port".
struct TypedPrinterAddress {
  QString ip;
  std::optional<quint16> port;  // none: not given with the address
};
// None when `text` (trimmed) is neither a whole IPv4 address nor one with a port from 1 to
// 65535 after a colon.
std::optional<TypedPrinterAddress> parseTypedPrinterAddress(const QString& text);
// A port typed by hand, 1 to 65535; none otherwise.
std::optional<quint16> parseTypedPrinterPort(const QString& text);

// The station after staff typed `address` and `port` (already checked): a thermal 80 mm printer
// of unknown model there. A spooler or built-in printer becomes a network printer (its own
// printer would ignore the address), on 9100 unless a port is given; a network printer keeps its
// port unless one is given; a relayed station only changes the relaying station, whose relay
// keeps its own port.
POSPrinterDevice stationWithTypedAddress(const POSPrinterDevice& station, const QString& address,
                                         std::optional<quint16> port = std::nullopt);

// How a station's connection reads in the lists and the editor: the printer's connection
// ("TCP:192.168.1.50") with the port of a network printer after its address.
QString stationConnectionText(const POSPrinterDevice& station);

// Another station's text shown or stored as a name: each control character (and line or
// paragraph separator) becomes a blank, and it is cut to the name length of local names.
QString outsideName(const QString& text);

// The working station relayed through the station at `hostIp` (the address searched) on
// `port` to its printer `printer`: that printer's kind, model and bill types, known by
// "hostIp#id". Id, name, options, port name and connection name stay.
POSPrinterDevice stationFromRemotePrinter(const POSPrinterDevice& station, const QString& hostIp,
                                          quint16 port, const RemotePrinterInfo& printer);

}  // namespace zelmora
