#pragma once

// Where a moved order's move-table ticket is asked for. The print holder implements it;
// holders that move orders take it as a port.

#include <QtCore/QString>

#include <optional>

#include "app/data/models/order_print.h"

namespace zelmora {

class MoveTableTickets {
 public:
  virtual ~MoveTableTickets() = default;
  // Returns at once; `order` none makes the printer fetch it by id.
  virtual void printMoveTableTicket(const QString& orderId, const QString& oldTableName,
                                    const QString& newTableName,
                                    std::optional<OrderPrint> order) = 0;
};

}  // namespace zelmora
