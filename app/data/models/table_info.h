#pragma once

// Tables and table groups: what the floor plan draws and what the table cards show.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <optional>
#include <string_view>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_fwd.h"

namespace zelmora {

// Declaration order is the stored index and the label order.
enum class TableStatusEnum { empty, occupied, booked, done, needHelp, printed };

template <>
struct EnumWire<TableStatusEnum> {
  using enum TableStatusEnum;
  static constexpr WireEntry<TableStatusEnum> table[] = {
      {empty, "empty"}, {occupied, "occupied"}, {booked, "booked"},
      {done, "done"},   {needHelp, "needHelp"}, {printed, "printed"}};
};

// "common.tableStatusFree" ... and the label in the current language.
std::string_view textKey(TableStatusEnum status);
QString toName(TableStatusEnum status);

enum class TableShapeEnum { circle, rectangle };

template <>
struct EnumWire<TableShapeEnum> {
  using enum TableShapeEnum;
  static constexpr WireEntry<TableShapeEnum> table[] = {{circle, "circle"},
                                                        {rectangle, "rectangle"}};
};

struct TableInfo {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<std::int64_t> pax;  // seats
  std::optional<TableStatusEnum> status;
  bool isHelp = false;  // guests asked for staff and nobody answered yet
  // Position and size as fractions of the drawing area; rotation in degrees, clockwise.
  double ratioX = 0;
  double ratioY = 0;
  double ratioWidth = 0;
  double ratioHeight = 0;
  double rotation = 0;
  bool isVisualize = false;  // placed on the floor plan
  std::optional<TableShapeEnum> shape;
  std::optional<DateTime> seatTime;
  bool isPrinted = false;  // the open order's bill is printed
  std::optional<double> totalAmount;
  std::optional<QString> lastAddedItem;
  std::optional<std::int64_t> paxCount;  // guests now seated
  std::optional<std::int64_t> totalItems;
  std::optional<std::int64_t> pendingItems;
  std::optional<QString> tableGroupId;

  bool operator==(const TableInfo&) const = default;

  static TableInfo fromJson(const Json& json);
  Json toJson() const;

  // A copy with `isHelp` and `tableGroupId` replaced where given; every other field is kept.
  TableInfo copyWith(std::optional<bool> isHelp, std::optional<QString> tableGroupId = {}) const;

  // The guest count a cart takes when the table is assigned to it: the seats, or 1.
  std::int64_t cartGuestCount() const { return pax.value_or(1); }
  // Where the table sits in a drawing of `size`, before rotation.
  QRectF floorRect(const QSizeF& size) const;
  // The rotation as a fraction of a full clockwise turn.
  double turns() const { return rotation / 360.0; }
};

struct TableGroup {
  std::optional<QString> id;
  std::optional<QString> name;
  bool isVisualize = false;  // shown as a floor plan

  bool operator==(const TableGroup&) const = default;

  static TableGroup fromJson(const Json& json);
  Json toJson() const;
};

// The answer of the table list call. Deliberately without equality: two answers are the same
// only when they are one object.
struct KioskTableManagement {
  std::optional<std::int64_t> freeTables;
  std::optional<std::int64_t> occupiedTables;
  std::optional<std::int64_t> bookedTables;
  std::optional<std::int64_t> doneTables;
  std::optional<std::vector<TableInfo>> tables;

  static KioskTableManagement fromJson(const Json& json);
  Json toJson() const;
};

// The answer of the table count call.
struct KioskCountTableByStatus {
  std::int64_t freeTables = 0;
  std::int64_t occupiedTables = 0;
  std::int64_t bookedTables = 0;
  std::int64_t doneTables = 0;

  bool operator==(const KioskCountTableByStatus&) const = default;

  static KioskCountTableByStatus fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
