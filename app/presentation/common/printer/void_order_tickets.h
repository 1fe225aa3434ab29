#pragma once

// Where a cancelled order's void tickets are asked for: the kitchen stations print that the
// whole order is off. The print holder implements it; holders that cancel take it as a port.

#include <QtCore/QString>

namespace zelmora {

class VoidOrderTickets {
 public:
  virtual ~VoidOrderTickets() = default;
  // Returns at once; the tickets print in the background.
  virtual void printVoidTickets(const QString& orderId) = 0;
};

}  // namespace zelmora
