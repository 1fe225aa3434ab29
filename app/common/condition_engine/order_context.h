#pragma once

// The facts of one order against which an extra fee's condition tree is evaluated.

#include <QtCore/QString>

#include <optional>

#include "app/common/json/date_time.h"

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
};

}  // namespace zelmora
