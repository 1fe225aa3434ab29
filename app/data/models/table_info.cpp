/*
 * Converts tables, table groups and status counts to and from JSON, and derives a table's label
 * and its place in a drawing. A fromJson() starts from a default record and fills it key by key;
 * the matching toJson() writes the same keys, so a new field has to go into both. Fields read with
 * opt() stay optional, while those read with get() name a default. Labels are found in two steps:
 * the status gives a text key, and modelText() turns the key into the label.
 */
#include "app/data/models/table_info.h"

#include "app/common/json/json_codec.h"
#include "app/data/models/model_texts.h"

namespace zelmora {

std::string_view textKey(TableStatusEnum status) {
  switch (status) {
    case TableStatusEnum::empty:
      return "common.tableStatusFree";
    case TableStatusEnum::occupied:
      return "common.tableStatusOccupied";
    case TableStatusEnum::booked:
      return "common.tableStatusBooked";
    case TableStatusEnum::done:
      return "common.tableStatusDone";
    case TableStatusEnum::needHelp:
      // This key and the one for `printed` do not follow the tableStatus pattern, so a key cannot
      // be built from the status name.
      return "common.helpLabel";
    case TableStatusEnum::printed:
      return "common.printed";
  }
  // Reached only when the value matches no enumerator, for example after a cast from a bad stored
  // index; such a table is labelled as free.
  return "common.tableStatusFree";
}

QString toName(TableStatusEnum status) {
  return modelText(textKey(status));
}

TableInfo TableInfo::fromJson(const Json& json) {
  const JsonReader r(json);
  TableInfo t;
  t.id = r.opt<QString>("id");
  t.name = r.opt<QString>("name");
  // Kept optional because cartGuestCount() turns a missing value into 1, while a stored 0 would be
  // returned as 0.
  t.pax = r.opt<std::int64_t>("pax");
  t.status = r.opt<TableStatusEnum>("status");
  t.isHelp = r.get<bool>("isHelp", false);
  t.ratioX = r.get<double>("ratioX", 0.0);
  t.ratioY = r.get<double>("ratioY", 0.0);
  t.ratioWidth = r.get<double>("ratioWidth", 0.0);
  t.ratioHeight = r.get<double>("ratioHeight", 0.0);
  t.rotation = r.get<double>("rotation", 0.0);
  t.isVisualize = r.get<bool>("isVisualize", false);
  t.shape = r.opt<TableShapeEnum>("shape");
  t.seatTime = r.opt<DateTime>("seatTime");
  t.isPrinted = r.get<bool>("isPrinted", false);
  t.totalAmount = r.opt<double>("totalAmount");
  t.lastAddedItem = r.opt<QString>("lastAddedItem");
  t.paxCount = r.opt<std::int64_t>("paxCount");
  t.totalItems = r.opt<std::int64_t>("totalItems");
  t.pendingItems = r.opt<std::int64_t>("pendingItems");
  t.tableGroupId = r.opt<QString>("tableGroupId");
  return t;
}

Json TableInfo::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("pax", pax)
      .put("status", status)
      .put("isHelp", isHelp)
      .put("ratioX", ratioX)
      .put("ratioY", ratioY)
      .put("ratioWidth", ratioWidth)
      .put("ratioHeight", ratioHeight)
      .put("rotation", rotation)
      .put("isVisualize", isVisualize)
      .put("shape", shape)
      .put("seatTime", seatTime)
      .put("isPrinted", isPrinted)
      .put("totalAmount", totalAmount)
      .put("lastAddedItem", lastAddedItem)
      .put("paxCount", paxCount)
      .put("totalItems", totalItems)
      .put("pendingItems", pendingItems)
      .put("tableGroupId", tableGroupId)
      .take();
}

// An argument left out means "keep", so this method can set or replace tableGroupId but cannot
// clear it.
TableInfo TableInfo::copyWith(std::optional<bool> isHelp,
                              std::optional<QString> tableGroupId) const {
  TableInfo copy = *this;
  // The parameter hides the member, and the condition tests whether a value was given, not whether
  // it is true: copyWith(false) does switch the help flag off.
  if (isHelp) copy.isHelp = *isHelp;
  if (tableGroupId) copy.tableGroupId = std::move(tableGroupId);
  return copy;
}

// x and width scale with the drawing's width, y and height with its height. With ratios 0.25, 0.5,
// 0.1 and 0.2, a drawing of 800 by 600 gives x 200, y 300, width 80, height 120. Equal width and
// height ratios therefore give a square only in a square drawing. Nothing is clamped, so ratios
// above 1 reach outside the drawing.
QRectF TableInfo::floorRect(const QSizeF& size) const {
  return {ratioX * size.width(), ratioY * size.height(), ratioWidth * size.width(),
          ratioHeight * size.height()};
}

TableGroup TableGroup::fromJson(const Json& json) {
  const JsonReader r(json);
  TableGroup g;
  g.id = r.opt<QString>("id");
  g.name = r.opt<QString>("name");
  g.isVisualize = r.get<bool>("isVisualize", false);
  return g;
}

Json TableGroup::toJson() const {
  return JsonWriter().put("id", id).put("name", name).put("isVisualize", isVisualize).take();
}

KioskTableManagement KioskTableManagement::fromJson(const Json& json) {
  const JsonReader r(json);
  KioskTableManagement m;
  m.freeTables = r.opt<std::int64_t>("freeTables");
  m.occupiedTables = r.opt<std::int64_t>("occupiedTables");
  m.bookedTables = r.opt<std::int64_t>("bookedTables");
  m.doneTables = r.opt<std::int64_t>("doneTables");
  // Optional around the vector, so an answer without a list stays distinct from one with an empty
  // list.
  m.tables = r.opt<std::vector<TableInfo>>("tables");
  return m;
}

Json KioskTableManagement::toJson() const {
  return JsonWriter()
      .put("freeTables", freeTables)
      .put("occupiedTables", occupiedTables)
      .put("bookedTables", bookedTables)
      .put("doneTables", doneTables)
      .put("tables", tables)
      .take();
}

// The counts default to 0 here, whereas KioskTableManagement leaves the same four keys absent.
KioskCountTableByStatus KioskCountTableByStatus::fromJson(const Json& json) {
  const JsonReader r(json);
  KioskCountTableByStatus c;
  c.freeTables = r.get<std::int64_t>("freeTables", 0);
  c.occupiedTables = r.get<std::int64_t>("occupiedTables", 0);
  c.bookedTables = r.get<std::int64_t>("bookedTables", 0);
  c.doneTables = r.get<std::int64_t>("doneTables", 0);
  return c;
}

Json KioskCountTableByStatus::toJson() const {
  return JsonWriter()
      .put("freeTables", freeTables)
      .put("occupiedTables", occupiedTables)
      .put("bookedTables", bookedTables)
      .put("doneTables", doneTables)
      .take();
}

}  // namespace zelmora
