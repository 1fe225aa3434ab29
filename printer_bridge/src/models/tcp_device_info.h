// One host of the station's subnet that accepted a connection on the printing port.
#pragma once

#include <QtCore/QString>
#include <optional>

#include "printer_bridge/src/models/printer_series.h"

namespace printer_bridge {

struct TCPPrinterInfo {
  QString ip;
  int port = 9100;
  std::optional<QString> name;  // the scan learns none
  PrinterSeries series = PrinterSeries::UNKNOWN;

  QString toString() const;
  bool operator==(const TCPPrinterInfo&) const = default;
};

}  // namespace printer_bridge
