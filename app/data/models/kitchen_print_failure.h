#pragma once

// The last failure of one printer station for one order, kept so that staff can see it in the
// order history and print that station's part again. Stored in the preferences as JSON.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/common/printer/print_job_type.h"
#include "app/data/models/category.h"
#include "app/data/models/order_print.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/models/prepared_kitchen_print.h"

namespace zelmora {

class Translations;

// What a job needs to print again that the server no longer holds: the content captured for an
// order edit or a void, the cancel flag, the tables of a move, the action that printed it.
struct PrintReprintContent {
  std::optional<PreparedKitchenPrint> prepared;
  bool isCancel = false;
  std::optional<QString> oldTableName;
  std::optional<QString> newTableName;
  std::optional<PrintActionTypeEnum> actionType;
  // The lines as they were queued, for a job that printed them without a prepared print.
  std::optional<OrderPrint> order;

  bool operator==(const PrintReprintContent&) const = default;
  static PrintReprintContent fromJson(const Json& json);
  Json toJson() const;
};

struct KitchenPrintFailure {
  // Records older than this are dropped.
  static constexpr qint64 kExpiryMicros = 15LL * 24 * 60 * 60 * 1000 * 1000;

  QString orderId;
  POSPrinterDevice device;  // as configured when it failed
  PrintJobType printType = PrintJobType::kitchen;
  QString error;
  qint64 timestamp = 0;          // microseconds since the epoch
  std::vector<QString> itemIds;  // empty: every line of the station
  // None: the job prints again from the order's current content.
  std::optional<PrintReprintContent> reprint;

  // The station counts by its id only; the stored reprint content is not compared.
  bool operator==(const KitchenPrintFailure& other) const;

  // Tolerant: missing texts read as "", an unknown type as kitchen, a missing or unreadable
  // timestamp as now, a "reprint" block that does not read as none. Throws when "device" does
  // not read as a station.
  static KitchenPrintFailure fromJson(const Json& json);
  Json toJson() const;

  bool isExpired(qint64 nowMicros) const { return nowMicros - timestamp > kExpiryMicros; }

  // Whether the failure concerns an order line: its item ids when it has some, else the lines
  // the station prints by its setting.
  bool appliesToItem(const std::optional<QString>& itemId, const std::optional<QString>& productId,
                     const std::vector<Category>& categories = {}) const;

  // A short explanation in the given table's language; unknown errors are shown as recorded.
  QString formatError(const Translations& texts) const;
};

// The wire name of a job type ("kitchen", "voidOrder", ...).
QString printJobTypeName(PrintJobType type);
std::optional<PrintJobType> printJobTypeFromName(const QString& name);

// Local date and time without a zone, microseconds kept ("2026-12-16T09:31:04.123456").
QString localIsoText(qint64 micros);
std::optional<qint64> parseIsoMicros(const QString& text);

}  // namespace zelmora
