/*
 * Converts printer series and connection types to and from their text names through two constant
 * tables. Writing uses the enum value as an index, and reading searches the table and casts the
 * index found back to the enum, so both directions depend on table and enum having the same order.
 */
#include "printer_bridge/src/models/printer_series.h"

#include <array>

namespace printer_bridge {
namespace {
// In declaration order, so the index is the value.
constexpr std::array<std::string_view, 35> kSeries{
    "UNKNOWN", "TM_M10",   "TM_M30",   "TM_P20",    "TM_P60",    "TM_P60II",  "TM_P80",
    "TM_T20",  "TM_T60",   "TM_T70",   "TM_T81",    "TM_T82",    "TM_T83",    "TM_T88",
    "TM_T90",  "TM_T90KP", "TM_U220",  "TM_U330",   "TM_L90",    "TM_H6000",  "TM_T83III",
    "TM_T100", "TM_M30II", "TS_100",   "TM_M50",    "TM_T88VII", "TM_L90LFC", "EU_M30",
    "TM_L100", "TM_P20II", "TM_P80II", "TM_M30III", "TM_M50II",  "TM_M55",    "SUNMI"};
// SUNMI is 34, so 35 names are needed. Only the count is checked: a new series must go at the same
// position in the enum and the table.
static_assert(static_cast<size_t>(PrinterSeries::SUNMI) + 1 == kSeries.size());

constexpr std::array<std::string_view, 5> kConnectionTypes{"tcp", "usb", "blt", "pax_internal",
                                                           "sunmi_internal"};
static_assert(static_cast<size_t>(DeviceConnectionType::sunmi_internal) + 1 ==
              kConnectionTypes.size());

// The match is exact, including case: "TM_M30" is found at index 2 and becomes the value 2.
template <class E, size_t N>
std::optional<E> lookup(const std::array<std::string_view, N>& names, std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}
}  // namespace

// at() throws std::out_of_range for a number cast from outside the enum.
std::string toJson(PrinterSeries series) {
  return std::string(kSeries.at(static_cast<size_t>(series)));
}

template <>
std::optional<PrinterSeries> fromJson<PrinterSeries>(std::string_view name) {
  return lookup<PrinterSeries>(kSeries, name);
}

PrinterSeries printerSeriesFromName(std::string_view name) {
  return fromJson<PrinterSeries>(name).value_or(PrinterSeries::UNKNOWN);
}

std::string toJson(DeviceConnectionType type) {
  return std::string(kConnectionTypes.at(static_cast<size_t>(type)));
}

template <>
std::optional<DeviceConnectionType> fromJson<DeviceConnectionType>(std::string_view name) {
  return lookup<DeviceConnectionType>(kConnectionTypes, name);
}

}  // namespace printer_bridge
