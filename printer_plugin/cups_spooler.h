#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"
#include "printer_plugin/spooler.h"

namespace printer_plugin {

// Whether a CUPS queue is one of this computer's own local printers (see the .cpp for how the
// listing rule reads on CUPS). printerType is the queue's "printer-type" bit set.
PLATFORM_EXPORT bool isListedCupsQueue(int printerType, std::string_view deviceUri);

// A stopped queue, one that refuses jobs, or one reported offline or paused cannot print; other
// reasons (out of paper, toner low, ...) leave it available.
PLATFORM_EXPORT bool isAvailableCupsQueue(int printerState, bool acceptingJobs,
                                          const std::vector<std::string>& stateReasons);

// The port name each listed queue answers: the queue name, which is unique on a CUPS server
// (the device address is not: two printers of one model share its start). The application keeps
// the first 16 characters as the printer's identity, so a name that agrees with an earlier one
// there gets a numbered ending within those 16.
inline constexpr std::size_t kPortNameIdentityLength = 16;
PLATFORM_EXPORT void assignCupsPortNames(std::vector<PrinterDescription>& printers);

}  // namespace printer_plugin
