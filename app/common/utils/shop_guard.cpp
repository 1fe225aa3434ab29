/*
 * Reports an empty shop id to the log first and to error tracking second, so the log line exists
 * even when tracking fails.
 */
#include "app/common/utils/shop_guard.h"

#include <exception>

#include "app/common/utils/utils_context.h"

namespace zelmora {

bool reportMissingShopId(const QString& shopId, const QString& operationName) {
  if (!shopId.isEmpty()) return false;
  UtilsContext& context = UtilsContext::current();
  const QString message =
      QStringLiteral("[Shop] ") + operationName + QStringLiteral(" ran without a shop id");
  context.logError(message);
  // Tracking may throw when its service is unreachable; that failure is logged and the result is
  // still true.
  try {
    context.captureError(message);
  } catch (const std::exception& e) {
    context.logError(QStringLiteral("[Shop] Resolve tracking service error: ") +
                     QString::fromUtf8(e.what()));
  } catch (...) {
    context.logError(QStringLiteral("[Shop] Resolve tracking service error: unknown error"));
  }
  return true;
}

}  // namespace zelmora
