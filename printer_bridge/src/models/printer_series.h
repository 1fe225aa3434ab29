// Model series of a configured or discovered printer, and how a discovered printer is reached.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "printer_bridge/src/models/wire_enum.h"

namespace printer_bridge {

enum class PrinterSeries {
  UNKNOWN,
  TM_M10,
  TM_M30,
  TM_P20,
  TM_P60,
  TM_P60II,
  TM_P80,
  TM_T20,
  TM_T60,
  TM_T70,
  TM_T81,
  TM_T82,
  TM_T83,
  TM_T88,
  TM_T90,
  TM_T90KP,
  TM_U220,
  TM_U330,
  TM_L90,
  TM_H6000,
  TM_T83III,
  TM_T100,
  TM_M30II,
  TS_100,
  TM_M50,
  TM_T88VII,
  TM_L90LFC,
  EU_M30,
  TM_L100,
  TM_P20II,
  TM_P80II,
  TM_M30III,
  TM_M50II,
  TM_M55,
  SUNMI
};

std::string toJson(PrinterSeries series);
template <>
std::optional<PrinterSeries> fromJson<PrinterSeries>(std::string_view name);

// A stored model series by name; a name outside the list gives UNKNOWN.
PrinterSeries printerSeriesFromName(std::string_view name);

enum class DeviceConnectionType { tcp, usb, blt, pax_internal, sunmi_internal };

std::string toJson(DeviceConnectionType type);
template <>
std::optional<DeviceConnectionType> fromJson<DeviceConnectionType>(std::string_view name);

}  // namespace printer_bridge
