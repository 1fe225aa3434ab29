/*
 * Keeps one error handler for the process behind a mutex, and turns a caught exception into a text
 * and a type name. The slot and its mutex are function-local statics, built on first use, so they
 * work even during static initialisation.
 */
#include "platform/error_handler.h"

#include <cxxabi.h>

#include <QtCore/QString>
#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <utility>

namespace platform {

namespace {

std::mutex& handlerMutex() {
  static std::mutex mutex;
  return mutex;
}

ErrorHandler& handlerSlot() {
  static ErrorHandler handler;
  return handler;
}

std::string demangled(const std::type_info* type) {
  if (!type) return "unknown";
  int status = 0;
  char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  // The result is copied before the buffer from __cxa_demangle is freed; a name that cannot be
  // demangled is used raw.
  std::string result = status == 0 && name ? name : type->name();
  std::free(name);
  return result;
}

}  // namespace

ErrorHandler setErrorHandler(ErrorHandler handler) {
  std::lock_guard lock(handlerMutex());
  return std::exchange(handlerSlot(), std::move(handler));
}

ErrorHandler errorHandler() {
  std::lock_guard lock(handlerMutex());
  // Returning a copy lets the caller run the handler without holding the lock, so the handler may
  // itself call setErrorHandler().
  return handlerSlot();
}

ErrorDescription describeError(const std::exception_ptr& error) noexcept {
  if (!error) return {"unknown error", "unknown"};
  try {
    ErrorDescription description;
    try {
      std::rethrow_exception(error);
    } catch (...) {
      // The dynamic type of whatever was thrown, std::exception or not.
      description.type = demangled(abi::__cxa_current_exception_type());
      try {
        // Rethrown a second time to pick the text by type; an unlisted type leaves it empty.
        throw;
      } catch (const std::exception& e) {
        description.text = e.what();
      } catch (const char* text) {
        description.text = text ? text : "";
      } catch (const std::string& text) {
        description.text = text;
      } catch (const QString& text) {
        description.text = text.toStdString();
      } catch (...) {
      }
    }
    // For example, a thrown 42 gives "exception of type int".
    if (description.text.empty()) description.text = "exception of type " + description.type;
    return description;
  } catch (...) {
    return {"unknown error", "unknown"};
  }
}

}  // namespace platform
