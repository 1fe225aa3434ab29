#pragma once

// The facts of one order against which an extra fee's condition tree is evaluated.

#include <QtCore/QString>

#include <optional>

#include "app/common/json/date_time.h"
#include "app/common/utils/clock.h"

namespace zelmora {

enum class OrderChannel { dineIn, takeAway, delivery };

// "DINE_IN", "TAKE_AWAY", "DELIVERY": the texts conditions compare.
QString channelText(OrderChannel channel);

struct OrderContext {
  DateTime time;  // local wall-clock time when the context was built
  OrderChannel channel = OrderChannel::dineIn;
  std::optional<int> guestCount;
  double orderAmount = 0;  // cents
  std::optional<QString> tableGroupId;
  std::optional<QString> tableId;

  bool operator==(const OrderContext&) const = default;

  // The context of a cart or an order under edit, built now (device local time): a to-go order
  // is take-away and has neither guests nor a table; otherwise dine-in with the guests given.
  // An absent or empty table id means no table, and then no table group either.
  static OrderContext forOrder(bool toGo, std::optional<int> guestCount, double orderAmount,
                               const std::optional<QString>& tableId,
                               const std::optional<QString>& tableGroupId,
                               const Clock& clock = Clock::instance());
};

}  // namespace zelmora
