/*
 * Decides from plain strings and status bits which Windows printers are listed and which can
 * print, so it needs no Windows header.
 */
#include "printer_plugin/windows_printer_filter.h"

namespace printer_plugin {
namespace {

constexpr std::string_view kSkippedPortWords[] = {"WSD", "TCP", "LPT", "PORTPROMPT", "FAX", "nul"};

// PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR | PRINTER_STATUS_OFFLINE |
// PRINTER_STATUS_NOT_AVAILABLE
constexpr uint32_t kCannotPrintStatus = 0x1 | 0x2 | 0x80 | 0x1000;

}  // namespace

bool isListedWindowsPrinter(std::string_view shareName, std::string_view portName) {
  if (!shareName.empty()) return false;
  for (std::string_view word : kSkippedPortWords) {
    if (portName.find(word) != std::string_view::npos) return false;
  }
  return true;
}

bool isAvailableWindowsStatus(uint32_t status) {
  // A status of 0x80 leaves a bit under the mask, so false; 0 or 0x10 leaves none, so true.
  return (status & kCannotPrintStatus) == 0;
}

}  // namespace printer_plugin
