#pragma once

// The two short tickets for the floor staff, written as ESC/POS text through an open station
// session: the move-table ticket that sends the kitchen's dishes to the new table, and the
// served-items ticket that lists the dishes to carry out.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include "app/data/models/order_print.h"
#include "app/data/models/pos_printer_device.h"

namespace zelmora {

class StationSession;

class PrinterMoveTableUtil {
 public:
  static QCoro::Task<> printMoveTableReceipt(StationSession& session, QString stationName,
                                             bool isBigFont, QString newTableName,
                                             QString oldTableName, OrderPrint order,
                                             QString deviceName, POSDeviceType deviceType,
                                             QString employeeName);
};

class PrinterServedOrderUtil {
 public:
  static QCoro::Task<> printServedItem(StationSession& session, QString stationName, bool isBigFont,
                                       ServedOrderPrint order, QString deviceName,
                                       POSDeviceType deviceType, QString employeeName);
};

// The block of one served line: its name, options (names in red), note, linked products and,
// dine-in only, its seat.
QCoro::Task<> printServedItem(const OrderItemPrint& item, StationSession& session, bool toGo);

}  // namespace zelmora
