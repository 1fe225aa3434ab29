/*
 * Keeps an exception thrown during Qt event delivery from ending the program: the application's
 * notify wraps the base delivery, and whatever escapes becomes one report naming the event and the
 * receiver's class.
 */
#include "host/host_application.h"

#include <QtCore/QMetaEnum>
#include <cstdio>
#include <string>

#include "platform/error_handler.h"

namespace {

// valueToKey returns null for a number without an enumerator, as custom events have: type 1005
// gives "event 1005 event for ...".
std::string contextOf(const char* className, int eventType) {
  const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(eventType);
  std::string context = name ? std::string(name) : "event " + std::to_string(eventType);
  context += " event for ";
  context += className ? className : "no receiver";
  return context;
}

}  // namespace

void reportEscapedError(const std::exception_ptr& error, const char* className,
                        int eventType) noexcept {
  // Building the strings can throw as well; past noexcept that would call std::terminate, so the
  // outer try covers everything.
  try {
    const std::string context = contextOf(className, eventType);
    if (const platform::ErrorHandler handler = platform::errorHandler()) {
      try {
        handler(error, context);
        return;
      } catch (...) {
        // A failing handler must not end the program either: the plain line below.
      }
    }
    const platform::ErrorDescription description = platform::describeError(error);
    std::string line =
        "zelmora: unhandled " + description.type + " in " + context + ": " + description.text;
    // One line, whatever the text holds.
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  } catch (...) {
  }
}

bool HostApplication::notify(QObject* receiver, QEvent* event) {
  // The qualified call is needed: a plain notify would enter this override again without end.
  return deliverReportingErrors(receiver, event,
                                [&] { return QApplication::notify(receiver, event); });
}
