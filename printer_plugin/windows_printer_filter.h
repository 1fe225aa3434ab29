#pragma once

#include <cstdint>
#include <string_view>

#include "platform/export.h"

namespace printer_plugin {

// The Windows spooler's own rules for which printers are listed and which can print. Kept apart
// from the spooler calls, which exist only on Windows, so that they are checked everywhere.

// Shared printers (those with a share name) and network, parallel, file-prompt, fax and null ports
// are not receipt printers on this computer. Plain case-sensitive substring tests over UTF-8.
PLATFORM_EXPORT bool isListedWindowsPrinter(std::string_view shareName, std::string_view portName);

// Paused, error, offline and not-available mean it cannot print; every other bit (paper out,
// busy, printing, ...) leaves it available.
PLATFORM_EXPORT bool isAvailableWindowsStatus(uint32_t status);

}  // namespace printer_plugin
