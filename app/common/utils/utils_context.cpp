/*
 * Holds the process-wide context pointer and falls back to a built-in instance while none is
 * installed.
 */
#include "app/common/utils/utils_context.h"

#include "app/common/utils/logger.h"

namespace zelmora {
namespace {

UtilsContext& defaultContext() {
  static UtilsContext context;
  return context;
}
UtilsContext* installed = nullptr;

}  // namespace

void UtilsContext::logError(const QString& message, const std::optional<QString>& error) {
  logger().e(message, error);
}

UtilsContext& UtilsContext::current() {
  return installed ? *installed : defaultContext();
}

void UtilsContext::setCurrent(UtilsContext* context) {
  // Only the pointer is kept, so the context must outlive its installation.
  installed = context;
}

}  // namespace zelmora
