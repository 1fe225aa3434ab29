// A printer found by discovery (or a configured station shown as one), as the station editor
// lists it.
#pragma once

#include <QtCore/QString>
#include <optional>

#include "printer_bridge/src/esc_pos/enums.h"
#include "printer_bridge/src/models/printer_series.h"

namespace printer_bridge {

struct DeviceInfoModel {
  static constexpr int kPrinterPort = 9100;

  std::optional<QString> ip;
  std::optional<QString> name;
  PrinterSeries series = PrinterSeries::UNKNOWN;
  int port = kPrinterPort;
  std::optional<QString> vendorId;
  std::optional<QString> productId;
  DeviceConnectionType type = DeviceConnectionType::tcp;
  std::optional<PaperSize> paperSize;
  std::optional<QString> portName;        // spooler port
  std::optional<QString> connectionName;  // spooler printer name

  // The identity of the physical printer; an empty text counts as none, so a spooler printer
  // without a port name is known by its printer name.
  std::optional<QString> primaryId() const;
  // The connection label: "TCP:" and the address, "USB:" and the port name, the built-in
  // printers' names, empty otherwise.
  QString deviceInfo() const;
  QString toString() const;

  bool operator==(const DeviceInfoModel&) const = default;
};

}  // namespace printer_bridge
