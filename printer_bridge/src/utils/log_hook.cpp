/*
 * Sends messages to one process-wide hook, or to standard error while none is set.
 */
#include "printer_bridge/src/utils/log_hook.h"

#include <cstdio>

namespace printer_bridge {
namespace {
LogHook& hookSlot() {
  static LogHook hook;
  return hook;
}
}  // namespace

void setLogHook(LogHook hook) {
  hookSlot() = std::move(hook);
}

void log(LogLevel level, const QString& message) {
  if (const auto& hook = hookSlot()) {
    hook(level, message);
    return;
  }
  std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

void consoleLine(const QString& line) {
  std::fprintf(stdout, "%s\n", line.toUtf8().constData());
  // Flushed per line, so output shows at once even when it goes to a pipe.
  std::fflush(stdout);
}

}  // namespace printer_bridge
