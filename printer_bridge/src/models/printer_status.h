// What a printer reports about itself; the print pipeline refuses to print on a blocking one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "printer_bridge/src/models/wire_enum.h"

namespace printer_bridge {

enum class PrinterStatus {
  ready,
  offline,
  coverOpen,
  paperOut,
  paperNearEnd,
  error,
  notResponding,
  unknown
};

// The value's name, used in log lines and on the relay wire.
std::string toJson(PrinterStatus status);
template <>
std::optional<PrinterStatus> fromJson<PrinterStatus>(std::string_view name);

// A status that cannot be read is not blocking: such printers are printed to.
bool isBlocking(PrinterStatus status);

}  // namespace printer_bridge
