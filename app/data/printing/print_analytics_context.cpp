/*
 * Translates print actions and station connection types into the values analytics uses, by plain
 * switches without state.
 */
#include "app/data/printing/print_analytics_context.h"

namespace zelmora {

PrintAnalyticsContext PrintAnalyticsContext::fromAction(PrintActionTypeEnum action,
                                                        bool autoPrint) {
  PrintAnalyticsContext context;
  context.invocation = autoPrint ? PrintInvocation::automatic : PrintInvocation::manual;
  // The switch has no default, so compilers can warn when an action is added without a case; such
  // a value would keep the struct's initial intent, `other`.
  switch (action) {
    case PrintActionTypeEnum::place_order:
      context.intent = PrintIntent::place_order;
      break;
    case PrintActionTypeEnum::confirm:
      context.intent = PrintIntent::confirm;
      break;
    case PrintActionTypeEnum::other:
      context.intent = PrintIntent::other;
      break;
    case PrintActionTypeEnum::pay:
    case PrintActionTypeEnum::split_payment:
      context.intent = PrintIntent::payment;
      break;
  }
  return context;
}

PrintTransport analyticsTransport(std::optional<ConnectionType> type) {
  if (!type) return PrintTransport::unknown;
  switch (*type) {
    case ConnectionType::usb:
      return PrintTransport::usb;
    case ConnectionType::tcp:
      return PrintTransport::tcp;
    case ConnectionType::blt:
      return PrintTransport::bluetooth;
    case ConnectionType::sunmi_internal:
      return PrintTransport::sunmi_internal;
    case ConnectionType::pos_proxy:
      return PrintTransport::pos_proxy;
  }
  // Reached only by a value outside the cases above, since the function must still return
  // something for it.
  return PrintTransport::unknown;
}

}  // namespace zelmora
