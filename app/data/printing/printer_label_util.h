#pragma once

// Label stickers as TSC commands: one sticker per unit of a line, numbered within the order at
// the station, all of a job composed into one buffer and sent in one write.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_codec.h"
#include "app/common/utils/currency.h"
#include "app/data/models/order_print.h"
#include "app/data/models/pos_printer_device.h"

namespace printer_bridge {
class TscDataFormatter;
}

namespace zelmora {

class StationSession;

// One sticker: one unit of one order line.
struct OrderItemToPrint {
  std::optional<std::int64_t> incrementId;
  DateTime createdAt;  // the order's, else the time of printing
  OrderItemPrint orderItem;
  std::int64_t index = 1;         // from 1 within the order at the station
  std::int64_t itemQuantity = 0;  // stickers of the order at the station
  bool toGo = false;
  std::optional<std::int64_t> ticketNumber;
  std::optional<QString> tableName;

  bool operator==(const OrderItemToPrint&) const = default;
  Json toJson() const;
};

class PrinterLabelUtil {
 public:
  // `currency`: none for the shop's. Nothing is sent for an empty list.
  static QCoro::Task<> printLabelsBatch(StationSession& session, std::optional<Currency> currency,
                                        bool cutPerItem, DPI dpi, std::int64_t paperHeight,
                                        std::vector<OrderItemToPrint> labels,
                                        std::int64_t paperWidth);

  // The price is each unit's share of the line's total: with its tax where prices include it,
  // before it where the tax comes on top, as the menu states it.
  static void appendLabelCommands(std::optional<Currency> currency, const OrderItemToPrint& label,
                                  DPI dpi, printer_bridge::TscDataFormatter& formatter,
                                  std::int64_t paperHeight, bool cut, bool isFirst,
                                  std::int64_t paperWidth);
};

}  // namespace zelmora
