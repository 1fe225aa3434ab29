// The sample shop's dining room: table states that follow the order store, the orders of a
// table, and the moves, merges and splits of table orders. Every change is checked whole before
// the store changes, so a refused request leaves every order as it was.

#include <QtCore/QDateTime>
#include <algorithm>
#include <cmath>

#include "app/data/models/table_info.h"
#include "sample_backend/order_pricing.h"
#include "sample_backend/record_fields.h"
#include "sample_backend/sample_shop.h"

using namespace Qt::Literals::StringLiterals;

namespace sample_backend {

namespace {

using zelmora::TableInfo;
using zelmora::TableStatusEnum;

// A missing, null or non-numeric value reads as 0, so callers can do arithmetic on any line or
// order without checks. They cannot tell a real 0 from an absent field; where that matters, as
// with line amounts in splitOrder, the code tests is_number itself.
double numberAt(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_number()
             ? object[key].get<double>()
             : 0.0;
}

// An order's seated guests; one where it says nothing.
std::int64_t guestsOf(const Json& order) {
  // A fractional count is cut down, so 2.7 gives 2, and a stored 0 stays 0 rather than becoming
  // one. Split orders can hold that 0.
  const Json pax = order.value("pax", Json());
  return pax.is_number() ? static_cast<std::int64_t>(pax.get<double>()) : 1;
}

// Any other status, a missing one included, is not open. "completed" is therefore not open either;
// ordersAtTable tests for it separately.
bool isOpenOrder(const Json& order) {
  const std::string status = textAt(order, "status");
  return status == "waiting" || status == "draft" || status == "confirm" || status == "processing";
}

// A succeeded transaction without a type counts as a payment, while one with a type other than
// "payment" does not.
bool hasSucceededPayment(const Json& order) {
  const Json transactions = order.value("orderTransactions", Json::array());
  for (const Json& t : transactions.is_array() ? transactions : Json::array()) {
    const std::string type = textAt(t, "transactionType");
    if (textAt(t, "status") == "succeeded" && (type.empty() || type == "payment")) return true;
  }
  return false;
}

// Only a text in "deletedAt" marks the line as deleted; null or an absent field leaves it live.
bool isDeleted(const Json& line) {
  return line.value("deletedAt", Json()).is_string();
}

// Units of a line still in the order: neither voided nor refunded.
double unitsLeft(const Json& line) {
  return numberAt(line, "qty") - numberAt(line, "deleteQty") - numberAt(line, "qtyRefunded");
}

// Accepts 2 and 2.0 as 2; 2.5, the text "2", null and non-finite values give no number.
std::optional<std::int64_t> wholeNumber(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float() && std::isfinite(value.get<double>()) &&
      value.get<double>() == std::floor(value.get<double>()))
    return static_cast<std::int64_t>(value.get<double>());
  return std::nullopt;
}

// 0 stands for an absent or unreadable time: such orders sort first in ordersAtTable, and
// tableWithOrders leaves them out when it looks for the seating time.
qint64 createdMicros(const Json& order) {
  const auto at = zelmora::DateTime::tryParse(textAt(order, "createdAt"));
  return at ? at->microsecondsSinceEpoch() : 0;
}

std::string isoNow(qint64 ms) {
  return zelmora::DateTime::fromMillisecondsSinceEpoch(ms, true).toIso8601String();
}

// A table without a status counts as free and every state not named here as occupied, so the four
// counts always add up to the number of tables passed in.
zelmora::KioskCountTableByStatus countTables(const std::vector<TableInfo>& tables) {
  zelmora::KioskCountTableByStatus counts;
  for (const auto& table : tables) {
    switch (table.status.value_or(TableStatusEnum::empty)) {
      case TableStatusEnum::empty:
        ++counts.freeTables;
        break;
      case TableStatusEnum::booked:
        ++counts.bookedTables;
        break;
      case TableStatusEnum::done:
        ++counts.doneTables;
        break;
      default:
        ++counts.occupiedTables;
        break;
    }
  }
  return counts;
}

// The texts of a body; a missing or non-text value is a fault of the named field.
struct Texts {
  // Held by reference, so the parsed body must outlive this object.
  const Json& body;
  // Faults pile up instead of stopping at the first one. Handlers read all their fields before
  // testing this array, so one refusal names every bad field.
  Json faults = Json::array();

  // A fault yields an empty string, so a returned text may be used only after `faults` has been
  // found empty.
  QString operator()(const char* key) {
    if (!body.contains(key) || !body[key].is_string() || body[key].get<std::string>().empty()) {
      faults.push_back({{"field", key}, {"expected", "text"}});
      return {};
    }
    return QString::fromStdString(body[key].get<std::string>());
  }
};

// A part of a line's amount for `units` of its `of` units, in whole cents.
double shareOf(double amount, double units, double of) {
  // Halves round away from zero, and a line holding no units gives 0 instead of a division by
  // zero. One unit of three from an amount of 1000 gives 333.
  return of > 0 ? std::round(amount * units / of) : 0.0;
}

}  // namespace

void SampleShop::addDiningRoomRoutes() {
  const std::pair<const char*, Handler> fixed[] = {
      {"/api/v1/kiosk/move-order", &SampleShop::moveOrder},
      {"/api/v1/kiosk/merge-table", &SampleShop::mergeTable},
      {"/api/v1/kiosk/merge-order", &SampleShop::mergeOrder},
      {"/api/v1/kiosk/split-order", &SampleShop::splitOrder},
  };
  for (const auto& [path, handler] : fixed) routes_[{"PUT", path}] = {handler, true};
  prefixRoutes_.push_back({"GET", "/api/v1/kiosk/orders-table/", &SampleShop::ordersOfTable});
}

void SampleShop::seedDiningRoom(const std::set<QString>& seededIds) {
  // Tables start cleared: the history's completed orders leave them free.
  for (SampleShopData& shop : data_.shops) {
    for (TableInfo& table : shop.tables) {
      // Must be read before the status is overwritten at the end of this loop's body, because it
      // decides which completed orders stay uncleared.
      const bool waitsForCleaning = table.status == TableStatusEnum::done;
      for (const auto& [id, order] : orders_) {
        if (qtextAt(order, "shopId") != shop.id() || qtextAt(order, "tableId") != table.id ||
            textAt(order, "status") != "completed")
          continue;
        // At a table seeded as done, the seeded completed orders stay out of clearedOrders_, so
        // tableWithOrders still derives "done" for it. All other completed orders are marked
        // cleared and no longer affect their table.
        if (!waitsForCleaning || !seededIds.count(id)) clearedOrders_.insert(id);
      }
      // What a table shows comes from its orders; only a booking is the table's own.
      if (table.status != TableStatusEnum::booked) table.status = TableStatusEnum::empty;
    }
  }
}

// Lists open orders and completed ones not yet cleared, oldest first; orders in other states, such
// as merged ones set to "canceled", drop out. It returns ids, not references, so callers can
// change orders while walking the result.
std::vector<QString> SampleShop::ordersAtTable(const QString& shopId,
                                               const QString& tableId) const {
  std::vector<std::pair<std::pair<qint64, std::int64_t>, QString>> listed;
  for (const auto& [id, order] : orders_) {
    if (qtextAt(order, "shopId") != shopId || qtextAt(order, "tableId") != tableId) continue;
    const bool completed = textAt(order, "status") == "completed" && !clearedOrders_.count(id);
    if (!isOpenOrder(order) && !completed) continue;
    // The number breaks ties between orders created at the same moment: with equal times, 7 comes
    // before 8. A missing or non-integer number counts as 0.
    const Json number = order.value("incrementId", Json());
    listed.push_back(
        {{createdMicros(order), number.is_number_integer() ? number.get<std::int64_t>() : 0}, id});
  }
  // Compares only time and number, not the id; entries equal in both keep the order in which
  // orders_ yielded them.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<QString> ids;
  for (auto& entry : listed) ids.push_back(std::move(entry.second));
  return ids;
}

// Derives what a table shows on a copy and leaves the stored table alone. Open orders win over
// completed ones, those win over a booking, and a booking wins over empty. So a table with one
// open and one completed order shows as occupied, and the stored status matters only when it is
// "booked" and no listed order exists.
TableInfo SampleShop::tableWithOrders(const TableInfo& table, const QString& shopId) const {
  TableInfo shown = table;
  // The stored values are dropped first, so a table without open orders shows no leftover guests,
  // amounts or seating time.
  shown.isPrinted = false;
  shown.seatTime.reset();
  shown.totalAmount.reset();
  shown.paxCount.reset();
  shown.totalItems.reset();
  shown.pendingItems.reset();
  bool open = false, completed = false;
  double amount = 0;
  std::int64_t guests = 0, items = 0, pending = 0;
  std::optional<qint64> seated;
  for (const QString& id : ordersAtTable(shopId, table.id.value_or(QString()))) {
    const Json& order = orders_.at(id);
    if (!isOpenOrder(order)) {
      completed = true;
      continue;
    }
    open = true;
    const qint64 at = createdMicros(order);
    // The earliest open order sets the seating time, so a later order at the same table does not
    // restart it.
    if (at > 0 && (!seated || at < *seated)) seated = at;
    guests += guestsOf(order);
    amount += numberAt(order, "grandTotal");
    if (numberAt(order, "numberOfPrinted") > 0) shown.isPrinted = true;
    const Json lines = order.value("orderItems", Json::array());
    for (const Json& line : lines.is_array() ? lines : Json::array()) {
      // Deleted and "billable" lines are left out of the item counts only; the amount above is the
      // order's whole grand total.
      if (isDeleted(line) || textAt(line, "productType") == "billable") continue;
      // With qty 5, deleteQty 1 and deliveryQty 3, the line adds 4 items and 1 pending. Refunded
      // units still count as ordered. The floor at 0 keeps one line from lowering the sums of the
      // others.
      const double ordered = std::max(0.0, numberAt(line, "qty") - numberAt(line, "deleteQty"));
      items += static_cast<std::int64_t>(ordered);
      pending += static_cast<std::int64_t>(std::max(0.0, ordered - numberAt(line, "deliveryQty")));
    }
  }
  if (open) {
    shown.status = TableStatusEnum::occupied;
    if (seated) shown.seatTime = zelmora::DateTime::fromMicrosecondsSinceEpoch(*seated, true);
    shown.paxCount = guests;
    shown.totalAmount = amount;
    shown.totalItems = items;
    shown.pendingItems = pending;
  } else if (completed) {
    shown.status = TableStatusEnum::done;
  } else {
    shown.status =
        table.status == TableStatusEnum::booked ? TableStatusEnum::booked : TableStatusEnum::empty;
  }
  return shown;
}

// Searches the current shop only and gives null when the id is not there. The pointer leads to the
// stored table, so changes through it last; it must not be kept across a change to the table list.
zelmora::TableInfo* SampleShop::findTable(const QString& tableId) {
  for (TableInfo& table : currentShop().tables)
    if (table.id == tableId) return &table;
  return nullptr;
}

// ---- the table list and its clearing ------------------------------------------------------------

HttpResponse SampleShop::tables(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  if (!sameShop(request, request.queryValue(u"shopId"_s), refusal)) return refusal;
  const auto groupId = request.queryValue(u"tableGroupId"_s);
  const auto filter = request.queryValue(u"filter"_s);
  std::vector<TableInfo> chosen;
  for (const auto& table : currentShop().tables) {
    // A tableGroupId that is present is compared as it stands, even when empty, whereas an empty
    // name filter below is treated as none.
    if (groupId && table.tableGroupId != *groupId) continue;
    if (filter && !filter->isEmpty() &&
        !table.name.value_or(QString()).contains(*filter, Qt::CaseInsensitive))
      continue;
    chosen.push_back(tableWithOrders(table, session_->shopId));
  }
  // Counted from the derived states after filtering, so the numbers describe just the tables in
  // this answer. This has to come before `chosen` is moved away.
  const auto counts = countTables(chosen);
  zelmora::KioskTableManagement answer;
  answer.freeTables = counts.freeTables;
  answer.occupiedTables = counts.occupiedTables;
  answer.bookedTables = counts.bookedTables;
  answer.doneTables = counts.doneTables;
  answer.tables = std::move(chosen);
  return ok(answer.toJson());
}

HttpResponse SampleShop::tableGroups(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  if (!sameShop(request, request.queryValue(u"shopId"_s), refusal)) return refusal;
  return ok(zelmora::encodeJson(currentShop().tableGroups));
}

// Counts derived states as the table list does, so both agree for the same group when no name
// filter is given.
HttpResponse SampleShop::tableCounts(const HttpRequest& request, const QString&) {
  const auto groupId = request.queryValue(u"tableGroupId"_s);
  std::vector<TableInfo> chosen;
  for (const auto& table : currentShop().tables)
    if (!groupId || table.tableGroupId == *groupId)
      chosen.push_back(tableWithOrders(table, session_->shopId));
  return ok(countTables(chosen).toJson());
}

// The orders themselves are not changed. Putting their ids in clearedOrders_ hides them from
// ordersAtTable, after which a table without open orders falls back to booked or empty. Open
// orders are skipped.
void SampleShop::clearCompletedOrders(TableInfo& table) {
  for (const QString& id : ordersAtTable(session_->shopId, table.id.value_or(QString())))
    if (!isOpenOrder(orders_.at(id))) clearedOrders_.insert(id);
  table.isHelp = false;
}

HttpResponse SampleShop::clearAllTables(const HttpRequest&, const QString&) {
  // Only tables waiting to be cleaned: guests still at a table keep it.
  for (TableInfo& table : currentShop().tables)
    if (tableWithOrders(table, session_->shopId).status == TableStatusEnum::done)
      clearCompletedOrders(table);
  return ok(true);
}

HttpResponse SampleShop::clearTable(const HttpRequest& request, const QString& tableId) {
  TableInfo* table = findTable(tableId);
  if (!table) return fail(request, 404, "table_not_found");
  // One open order is enough to refuse, even beside completed ones. A free or booked table passes,
  // and then only its help flag can change.
  if (tableWithOrders(*table, session_->shopId).status == TableStatusEnum::occupied)
    return fail(request, 400, "unfinished_order");
  clearCompletedOrders(*table);
  return ok(true);
}

// Drops the help flag alone, so unlike clearing it also works while guests are seated.
HttpResponse SampleShop::solveTable(const HttpRequest& request, const QString& tableId) {
  TableInfo* table = findTable(tableId);
  if (!table) return fail(request, 404, "table_not_found");
  table->isHelp = false;
  return ok(true);
}

// ---- the orders of a table ----------------------------------------------------------------------

HttpResponse SampleShop::ordersOfTable(const HttpRequest& request, const QString& tableId) {
  // A table of another shop is told apart from one that exists nowhere: the first answers 403, the
  // second 404.
  if (!findTable(tableId)) {
    for (const SampleShopData& shop : data_.shops)
      for (const TableInfo& table : shop.tables)
        if (table.id == tableId) return fail(request, 403, "shop_not_allowed");
    return fail(request, 404, "table_not_found");
  }
  Json listed = Json::array();
  // Uses the same list as the table states, so a cleared order vanishes here at the moment its
  // table becomes free.
  for (const QString& id : ordersAtTable(session_->shopId, tableId))
    listed.push_back(sample_backend::withItemQuantity(orders_[id]));
  return ok(listed);
}

HttpResponse SampleShop::moveOrder(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  Texts text{*body};
  const QString orderId = text("orderId");
  const QString oldTableId = text("oldTableId");
  const QString newTableId = text("newTableId");
  if (!text.faults.empty()) return fail(request, 400, "invalid_request", text.faults);
  // Approval is tested after the body's form but before any lookup, so without it the answer does
  // not tell whether the order or tables exist.
  if (!approvalValid(request, *body, refusal)) return refusal;
  if (oldTableId == newTableId) return fail(request, 400, "table_duplicate");
  Json* order = findOrder(orderId);
  if (!order) return fail(request, 404, "order_not_found");
  const TableInfo* target = findTable(newTableId);
  if (!target) return fail(request, 404, "new_table_not_found");
  // The request must name the table where the order stands now. If the order has been moved in the
  // meantime, the old table no longer matches and the move is refused.
  if (!isOpenOrder(*order) || qtextAt(*order, "tableId") != oldTableId)
    return fail(request, 400, "order_invalid");
  if (hasSucceededPayment(*order)) return fail(request, 400, "order_had_paid");
  (*order)["tableId"] = newTableId.toStdString();
  (*order)["tableName"] = target->name.value_or(QString()).toStdString();
  (*order)["updatedAt"] = isoNow(now());
  return ok(true);
}

HttpResponse SampleShop::mergeTable(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  Texts text{*body};
  const QString oldTableId = text("oldTableId");
  const QString newTableId = text("newTableId");
  if (!text.faults.empty()) return fail(request, 400, "invalid_request", text.faults);
  if (!approvalValid(request, *body, refusal)) return refusal;
  if (oldTableId == newTableId) return fail(request, 400, "table_duplicate");
  if (!findTable(oldTableId)) return fail(request, 404, "table_not_found");
  const TableInfo* target = findTable(newTableId);
  if (!target) return fail(request, 404, "new_table_not_found");
  // The ids are gathered before any order changes, because a new tableId changes what
  // ordersAtTable finds. Completed orders stay behind, so the old table can show as done
  // afterwards.
  std::vector<QString> moving;
  for (const QString& id : ordersAtTable(session_->shopId, oldTableId))
    if (isOpenOrder(orders_.at(id))) moving.push_back(id);
  if (moving.empty()) return fail(request, 400, "orders_not_found");
  // No refusal can follow from here on, so either all open orders of the table move or none does.
  for (const QString& id : moving) {
    Json& order = orders_.at(id);
    order["tableId"] = newTableId.toStdString();
    order["tableName"] = target->name.value_or(QString()).toStdString();
    order["updatedAt"] = isoNow(now());
  }
  return ok(true);
}

HttpResponse SampleShop::mergeOrder(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  Texts text{*body};
  const QString fromId = text("fromOrderId");
  const QString toId = text("toOrderId");
  if (!text.faults.empty()) return fail(request, 400, "from_or_to_orders", text.faults);
  if (!approvalValid(request, *body, refusal)) return refusal;
  if (fromId == toId) return fail(request, 400, "order_duplicate");
  Json* source = findOrder(fromId);
  Json* target = findOrder(toId);
  if (!source || !target) return fail(request, 404, "order_not_found");
  // Both orders must stand at the same table, and an order without a table cannot be merged even
  // with another that has none.
  if (!isOpenOrder(*source) || !isOpenOrder(*target) || qtextAt(*source, "tableId").isEmpty() ||
      qtextAt(*source, "tableId") != qtextAt(*target, "tableId"))
    return fail(request, 400, "order_invalid");
  if (hasSucceededPayment(*source) || hasSucceededPayment(*target))
    return fail(request, 400, "order_had_paid");

  // The merge is built on copies, so both stored orders stay intact until lines, guests and prices
  // are settled.
  Json into = *target;
  Json from = *source;
  Json kept = Json::array();
  Json& joined = into["orderItems"];
  if (!joined.is_array()) joined = Json::array();
  const Json lines = from.value("orderItems", Json::array());
  for (const Json& line : lines.is_array() ? lines : Json::array()) {
    // A line moves whole, its refunded and voided counts included: qty 3 with 1 refunded goes over
    // unchanged. Deleted and fully refunded lines stay with the canceled source as its record.
    if (!isDeleted(line) && numberAt(line, "qty") - numberAt(line, "qtyRefunded") > 0)
      joined.push_back(line);
    else
      kept.push_back(line);
  }
  from["orderItems"] = std::move(kept);
  // An order that names no guests adds one, so 2 guests merged with an order without "pax" give 3.
  into["pax"] = guestsOf(into) + guestsOf(from);
  // This status is not an open one, so the emptied order disappears from its table and cannot be
  // moved, merged or split again.
  from["status"] = "canceled";
  from["reason"] = "merged";
  const std::string at = isoNow(now());
  into["updatedAt"] = from["updatedAt"] = at;
  // Each keeps its own discounts and fees; what no longer applies drops out as in an edit.
  Json expired = Json::array();
  repriceOrder(into, expired);
  repriceOrder(from, expired);
  *target = std::move(into);
  *source = std::move(from);
  return ok(true);
}

// Each entry of "splitOrders" becomes a new order at the same table with the units it names;
// the units leave the source's lines at the same unit price, and both sides are priced anew.
HttpResponse SampleShop::splitOrder(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  Texts text{*body};
  const QString orderId = text("orderId");
  struct Part {
    std::string lineId;
    std::int64_t qty = 0;
    std::int64_t delivered = 0;
  };
  std::vector<std::vector<Part>> wanted;
  const Json entries = body->value("splitOrders", Json());
  bool shapeOk = entries.is_array() && !entries.empty();
  // The loops only check form and collect parts; nothing is looked up yet. The inner break may
  // leave an incomplete list in `wanted`, but shapeOk is then false and the request is refused
  // before the list is used.
  for (const Json& entry : shapeOk ? entries : Json::array()) {
    const Json items = entry.is_object() ? entry.value("items", Json()) : Json();
    if (!items.is_array() || items.empty()) {
      shapeOk = false;
      break;
    }
    std::vector<Part> parts;
    for (const Json& item : items) {
      const auto qty = item.is_object() ? wholeNumber(item.value("qty", Json())) : std::nullopt;
      const Json deliveredValue = item.is_object() ? item.value("deliveryQty", Json()) : Json();
      // A missing or null deliveryQty means none of the units were served. A value that is present
      // but not whole, such as 1.5, is a fault.
      const auto delivered =
          deliveredValue.is_null() ? std::optional<std::int64_t>(0) : wholeNumber(deliveredValue);
      // The test of qty must come first: an item that is not an object has no qty, so textAt is
      // never reached for it.
      if (!qty || !delivered || textAt(item, "orderItemId").empty()) {
        shapeOk = false;
        break;
      }
      parts.push_back({textAt(item, "orderItemId"), *qty, *delivered});
    }
    wanted.push_back(std::move(parts));
  }
  if (!shapeOk)
    text.faults.push_back(
        {{"field", "splitOrders"},
         {"expected", "orders of items with an orderItemId, a whole qty and deliveryQty"}});
  if (!text.faults.empty()) return fail(request, 400, "invalid_request", text.faults);
  if (!approvalValid(request, *body, refusal)) return refusal;
  Json* found = findOrder(orderId);
  if (!found) return fail(request, 404, "order_not_found");
  // Tested before the status, so a paid order that is already completed answers "order_had_paid"
  // here, while moveOrder and mergeOrder answer "order_invalid" for it.
  if (hasSucceededPayment(*found)) return fail(request, 400, "order_had_paid");
  if (!isOpenOrder(*found)) return fail(request, 400, "order_invalid");

  // Worked on a copy: the store changes only once the whole split fits.
  Json source = *found;
  Json& lines = source["orderItems"];
  if (!lines.is_array()) lines = Json::array();
  // Finds live lines only, so a deleted line counts as not found. The pointer leads into the
  // working copy and holds until lines are erased below.
  const auto lineAt = [&](const std::string& id) -> Json* {
    for (Json& line : lines)
      if (!isDeleted(line) && textAt(line, "id") == id) return &line;
    return nullptr;
  };
  // Summed over all new orders, because several may draw on the same line. With 3 units left, two
  // orders asking for 2 each fit singly but come to 4 together, and the check below refuses them.
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> moved;  // units, delivered
  for (const auto& parts : wanted)
    for (const Part& part : parts) {
      if (!lineAt(part.lineId)) return fail(request, 400, "order_items_not_found");
      // Every part needs at least one unit and cannot carry more served units than it has units.
      if (part.qty < 1 || part.delivered < 0 || part.delivered > part.qty)
        return fail(request, 400, "quantity_invalid");
      moved[part.lineId].first += part.qty;
      moved[part.lineId].second += part.delivered;
    }
  for (const auto& [lineId, units] : moved) {
    const Json& line = *lineAt(lineId);
    // Voided and refunded units stay where they are; served ones cannot be made up.
    if (static_cast<double>(units.first) > unitsLeft(line) ||
        static_cast<double>(units.second) > numberAt(line, "deliveryQty"))
      return fail(request, 400, "quantity_invalid");
  }

  std::vector<Json> made;
  // What the new orders have taken of each line's amounts, kept so that the source can be given
  // the exact remainder.
  std::map<std::string, std::pair<double, double>> sharedOut;  // total, taxAmount
  // The guests seated stay seated: each new order takes one of them while the source keeps one.
  std::int64_t guestsLeft = guestsOf(source);
  for (const auto& parts : wanted) {
    Json fresh = Json::object();
    // Only the fields named here carry over. Whatever else the source holds, its id, discounts and
    // payments among them, does not reach the new order.
    for (const char* key :
         {"shopId", "status", "toGo", "orderItemType", "tableId", "tableName", "customerId",
          "customerName", "customerPhone", "customerEmail", "isGuest", "guestEmail", "createdBy",
          "employeeFirstName", "employeeLastName", "shiftEmployeeId", "tenantId"})
      if (source.contains(key)) fresh[key] = source[key];
    // With 3 guests and two new orders, each takes one and the source keeps one. With 2 guests the
    // first takes one, the second gets 0, and the source still keeps one.
    const std::int64_t taken = guestsLeft > 1 ? 1 : 0;
    guestsLeft -= taken;
    fresh["pax"] = taken;
    fresh["numberOfPrinted"] = 0;
    fresh["discountIds"] = Json::array();
    // None of the source's price rules, but the fees the shop requires of every such order.
    fresh["extraFeeIds"] = sample_backend::requiredFeeIds(
        currentShop().extraFees,
        source.value("toGo", Json()).is_boolean() && source["toGo"].get<bool>());
    fresh["coupon"] = nullptr;
    fresh["orderTransactions"] = Json::array();
    Json newLines = Json::array();
    for (const Part& part : parts) {
      const Json& line = *lineAt(part.lineId);
      // The source's lines are not reduced until all new orders are built, so every part takes its
      // share of the original amount and quantity. Reducing them inside this loop would skew the
      // shares of later parts.
      const double held = numberAt(line, "qty");
      Json piece = line;
      // The piece is a copy of the line, so it needs an id of its own. Its voided and refunded
      // counts start at 0 because those units stay with the source.
      piece["id"] = nextLineId();
      piece["qty"] = part.qty;
      piece["deliveryQty"] = part.delivered;
      piece["deleteQty"] = 0;
      piece["qtyRefunded"] = 0;
      for (const char* key : {"total", "taxAmount"})
        if (line.value(key, Json()).is_number()) {
          // For a total of 1000 over 3 units, two orders taking one unit each get 333 apiece; the
          // source then keeps 1000 - 666 = 334, so no cent is lost to rounding.
          piece[key] = shareOf(line[key].get<double>(), static_cast<double>(part.qty), held);
          auto& out = sharedOut[part.lineId];
          (std::string_view(key) == "total" ? out.first : out.second) += piece[key].get<double>();
        }
      newLines.push_back(std::move(piece));
    }
    fresh["orderItems"] = std::move(newLines);
    made.push_back(std::move(fresh));
  }
  // The source keeps the rest of each amount, so the parts add up to what the line was.
  for (const auto& [lineId, units] : moved) {
    Json& line = *lineAt(lineId);
    // The voided and refunded counts stay as they are: qty 5 with deleteQty 1 and 2 units moved
    // becomes qty 3, of which 2 are still in the order.
    line["qty"] = static_cast<std::int64_t>(numberAt(line, "qty")) - units.first;
    line["deliveryQty"] = static_cast<std::int64_t>(numberAt(line, "deliveryQty")) - units.second;
    if (line.value("total", Json()).is_number())
      line["total"] = line["total"].get<double>() - sharedOut[lineId].first;
    if (line.value("taxAmount", Json()).is_number())
      line["taxAmount"] = line["taxAmount"].get<double>() - sharedOut[lineId].second;
  }
  // A line all of whose units went leaves the source.
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&](const Json& line) {
                               // Only lines this split drew on can go. One with voided units stays
                               // even when all others left: qty 5 with deleteQty 1 and 4 moved
                               // keeps qty 1 as the record of the voided unit.
                               return !isDeleted(line) && moved.count(textAt(line, "id")) &&
                                      numberAt(line, "qty") <= 0;
                             }),
              lines.end());
  // The source may not be emptied by a split. This last refusal can still come this late because
  // only copies have been changed so far.
  if (remainingUnits(lines) < 1) return fail(request, 400, "quantity_invalid");

  const std::string at = isoNow(now());
  source["updatedAt"] = at;
  source["pax"] = guestsLeft;
  Json expired = Json::array();
  // Pricing runs on the copies after the lines have settled, and the source is stored only once
  // every new order is priced too.
  repriceOrder(source, expired);
  for (Json& fresh : made) repriceOrder(fresh, expired);
  *found = std::move(source);
  // Order numbers are drawn only now, so a refused split uses none up. The source has already been
  // written back, so `found` is no longer needed once new orders enter the store.
  for (Json& fresh : made) {
    const QString id = u"order-%1"_s.arg(++orderCounter_);
    fresh["id"] = id.toStdString();
    stampNewOrder(fresh, session_->shopId);
    orders_[id] = std::move(fresh);
  }
  return ok(true);
}

}  // namespace sample_backend
