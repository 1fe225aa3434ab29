/*
 * Keeps one process-wide hook, created on first use, which setStatusErrorHook() replaces and
 * statusErrorFor() calls to turn a status into an error.
 */
#include "printer_bridge/src/utils/status_error_hook.h"

#include <utility>

namespace printer_bridge {
namespace {
StatusErrorHook& hookSlot() {
  static StatusErrorHook hook;
  return hook;
}
}  // namespace

void setStatusErrorHook(StatusErrorHook hook) {
  hookSlot() = std::move(hook);
}

std::exception_ptr statusErrorFor(PrinterStatus status) {
  const StatusErrorHook& hook = hookSlot();
  return hook ? hook(status) : nullptr;
}

}  // namespace printer_bridge
