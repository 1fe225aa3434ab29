/*
 * Keeps the built-in printer's model in one shared object, filled in by a check that the caller
 * supplies.
 */
#include "app/data/printing/printer_helpers.h"

#include <exception>

#include "app/common/utils/logger.h"

namespace zelmora {

PrinterHelpers& PrinterHelpers::instance() {
  static PrinterHelpers helpers;
  return helpers;
}

QCoro::Task<> PrinterHelpers::getModel(SupportCheck isDeviceSupportSunmiPrinter) {
  if (!isDeviceSupportSunmiPrinter) co_return;
  try {
    const bool supported = co_await isDeviceSupportSunmiPrinter();
    // A no or a failed check leaves the earlier answer standing.
    if (supported) model_ = QStringLiteral("sunmi");
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("Printer model check failed"), QString::fromUtf8(error.what()));
  }
}

}  // namespace zelmora
