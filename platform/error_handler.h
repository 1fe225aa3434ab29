#pragma once

// The process's handler for errors that nothing else caught: an exception that left an event
// handler, a paint, a layout or a slot reaches the host's event delivery, which hands it here.
// The application installs the handler at start-up; the host and the application both link
// this library, so they share the one slot.

#include <exception>
#include <functional>
#include <string>

#include "platform/export.h"

namespace platform {

// `context` says where the error escaped ("Timer event for QTimer").
using ErrorHandler = std::function<void(std::exception_ptr error, const std::string& context)>;

// Sets the handler and returns the previous one; an empty one removes it. Thread-safe.
PLATFORM_EXPORT ErrorHandler setErrorHandler(ErrorHandler handler);
// A copy of the handler in force; empty when none is set.
PLATFORM_EXPORT ErrorHandler errorHandler();

// What C++ tells of an error: its text and the type that was thrown.
struct ErrorDescription {
  std::string text;  // what() or the thrown text; for other types "exception of type <type>"
  std::string type;  // demangled, "std::runtime_error"; "unknown" when none is known
};
PLATFORM_EXPORT ErrorDescription describeError(const std::exception_ptr& error) noexcept;

}  // namespace platform
