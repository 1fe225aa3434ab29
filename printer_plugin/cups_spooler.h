#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"

namespace printer_plugin {

// Whether a CUPS queue is one of this computer's own local printers (see the .cpp for how the
// listing rule reads on CUPS). printerType is the queue's "printer-type" bit set.
PLATFORM_EXPORT bool isListedCupsQueue(int printerType, std::string_view deviceUri);

// A stopped queue, one that refuses jobs, or one reported offline or paused cannot print; other
// reasons (out of paper, toner low, ...) leave it available.
PLATFORM_EXPORT bool isAvailableCupsQueue(int printerState, bool acceptingJobs,
                                          const std::vector<std::string>& stateReasons);

}  // namespace printer_plugin
