/*
 * Collects the order facts that condition nodes are tested against and gives the channel its text
 * form.
 */
#include "app/common/condition_engine/order_context.h"

namespace zelmora {

QString channelText(OrderChannel channel) {
  switch (channel) {
    case OrderChannel::takeAway:
      return QStringLiteral("TAKE_AWAY");
    case OrderChannel::delivery:
      return QStringLiteral("DELIVERY");
    // Dine-in shares the final return, which also serves values outside the enum. Without a
    // default label, compilers can warn when a new channel is not handled.
    case OrderChannel::dineIn:
      break;
  }
  return QStringLiteral("DINE_IN");
}

OrderContext OrderContext::forOrder(bool toGo, std::optional<int> guestCount, double orderAmount,
                                    const std::optional<QString>& tableId,
                                    const std::optional<QString>& tableGroupId,
                                    const Clock& clock) {
  OrderContext context;
  context.time = DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds(), false);
  context.channel = toGo ? OrderChannel::takeAway : OrderChannel::dineIn;
  context.orderAmount = orderAmount;
  // Returning here drops guests and table even if the caller passed them.
  if (toGo) return context;
  context.guestCount = guestCount;
  if (tableId && !tableId->isEmpty()) {
    context.tableId = tableId;
    // Nested under the table check, so a group without a table is ignored.
    if (tableGroupId && !tableGroupId->isEmpty()) context.tableGroupId = tableGroupId;
  }
  return context;
}

}  // namespace zelmora
