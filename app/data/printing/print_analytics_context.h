#pragma once

// How and why a print was started, carried by print events into analytics.

#include <optional>

#include "app/common/wrappers/analytics_services/analytics_event.h"
#include "app/data/models/order_print.h"
#include "app/data/models/pos_printer_device.h"

namespace zelmora {

struct PrintAnalyticsContext {
  PrintInvocation invocation = PrintInvocation::manual;
  PrintIntent intent = PrintIntent::other;

  // Automatic when `autoPrint`; the intent follows the action (pay and split payment are both
  // `payment`).
  static PrintAnalyticsContext fromAction(PrintActionTypeEnum action, bool autoPrint = false);

  bool operator==(const PrintAnalyticsContext&) const = default;
};

// The transport analytics reports for a station's connection type; none gives `unknown`.
PrintTransport analyticsTransport(std::optional<ConnectionType> type);

}  // namespace zelmora
