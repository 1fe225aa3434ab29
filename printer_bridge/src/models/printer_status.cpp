/*
 * Maps printer statuses to names and back through one table of pairs, and sorts them into those
 * that stop printing and those that do not. Each row carries its own value, so the order of the
 * rows does not matter.
 */
#include "printer_bridge/src/models/printer_status.h"

#include <array>
#include <utility>

namespace printer_bridge {
namespace {
constexpr std::array<std::pair<PrinterStatus, std::string_view>, 8> kNames{{
    {PrinterStatus::ready, "ready"},
    {PrinterStatus::offline, "offline"},
    {PrinterStatus::coverOpen, "coverOpen"},
    {PrinterStatus::paperOut, "paperOut"},
    {PrinterStatus::paperNearEnd, "paperNearEnd"},
    {PrinterStatus::error, "error"},
    {PrinterStatus::notResponding, "notResponding"},
    {PrinterStatus::unknown, "unknown"},
}};
}  // namespace

std::string toJson(PrinterStatus status) {
  for (const auto& [value, text] : kNames)
    if (value == status) return std::string(text);
  // Reached only for a value without a row in the table.
  return "unknown";
}

template <>
std::optional<PrinterStatus> fromJson<PrinterStatus>(std::string_view name) {
  for (const auto& [value, text] : kNames)
    if (text == name) return value;
  return std::nullopt;
}

bool isBlocking(PrinterStatus status) {
  // Every status is listed without a default, so compilers that warn about unhandled enumerators
  // can point here when one is added.
  switch (status) {
    case PrinterStatus::offline:
    case PrinterStatus::coverOpen:
    case PrinterStatus::paperOut:
    case PrinterStatus::error:
    case PrinterStatus::notResponding:
      return true;
    case PrinterStatus::ready:
    case PrinterStatus::paperNearEnd:
    case PrinterStatus::unknown:
      return false;
  }
  return false;
}

}  // namespace printer_bridge
