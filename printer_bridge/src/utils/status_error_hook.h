// How the package reports a printer that another station's relay found not ready. The package
// does not know the application's error types, so the application sets the error to raise once
// at start-up.
#pragma once

#include <exception>
#include <functional>

#include "printer_bridge/src/models/printer_status.h"

namespace printer_bridge {

using StatusErrorHook = std::function<std::exception_ptr(PrinterStatus)>;

// Replaces the hook; an empty function unsets it.
void setStatusErrorHook(StatusErrorHook hook);

// The error the hook builds for `status`; null while no hook is set, so that the caller raises
// its own status error.
std::exception_ptr statusErrorFor(PrinterStatus status);

}  // namespace printer_bridge
