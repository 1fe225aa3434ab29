/*
 * Turns vendor and warehouse records into the flat data that a picker lists. Records become
 * entries, the entries are narrowed by a query, and the result becomes rows with section titles;
 * each step returns a new vector and leaves its input alone. The titles rely on entries of one
 * kind standing next to each other, an order that the first step sets and the filter keeps. The
 * label lookup goes straight to the records.
 */
#include "app/presentation/features/inventory/common/widgets/vendor_warehouse_entries.h"

#include <QtCore/QStringList>
#include <algorithm>

#include "app/data/models/inventory/vendor_model.h"
#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {
namespace {

// One template serves both record types, since the fields it reads have the same names in both.
template <typename Record>
VendorWarehouseEntry entryOf(const Record& record, SelectedType kind) {
  return {.kind = kind,
          .label = record.name.value_or(QString()),
          .id = record.id.value_or(QString()),
          .code = record.code,
          .phone = record.phoneNumber,
          .displayAddress = record.location
                                ? std::optional<QString>(record.location->displayAddress())
                                : std::nullopt};
}

}  // namespace

std::vector<VendorWarehouseEntry> vendorWarehouseEntries(
    const std::vector<VendorModel>& vendors, const std::vector<WarehouseModel>& warehouses) {
  std::vector<VendorWarehouseEntry> entries;
  entries.reserve(vendors.size() + warehouses.size());
  for (const VendorModel& v : vendors) entries.push_back(entryOf(v, SelectedType::vendor));
  for (const WarehouseModel& w : warehouses) entries.push_back(entryOf(w, SelectedType::warehouse));
  return entries;
}

std::vector<VendorWarehouseEntry> filterVendorWarehouseEntries(
    const std::vector<VendorWarehouseEntry>& entries, const QString& query) {
  // Only the outer spaces of the query go. As the parts are joined by spaces, a query can run
  // across two of them: label "Alpha" with code "V1" gives "alpha v1", which contains "a v".
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) return entries;
  std::vector<VendorWarehouseEntry> out;
  for (const VendorWarehouseEntry& e : entries) {
    QStringList parts{e.label};
    // The list holds pointers to optionals: *part tests whether there is a value, **part is the
    // text. Absent parts add no extra space.
    for (const auto* part : {&e.code, &e.phone, &e.displayAddress})
      if (*part) parts << **part;
    if (parts.join(u' ').toLower().contains(needle)) out.push_back(e);
  }
  return out;
}

std::vector<VendorWarehouseRow> vendorWarehouseRows(const std::vector<VendorWarehouseEntry>& shown,
                                                    const std::optional<QString>& selectedId,
                                                    const std::vector<QString>& disabledIds) {
  std::vector<VendorWarehouseRow> rows;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const VendorWarehouseEntry& e = shown[i];
    // Testing i == 0 first keeps shown[i - 1] in range. Two vendors and one warehouse give five
    // rows: title, vendor, vendor, title, warehouse. A kind with no entries gets no title.
    if (i == 0 || shown[i - 1].kind != e.kind) rows.push_back({.isTitle = true, .kind = e.kind});
    // A disabled entry still gets its row, and it can be selected as well.
    rows.push_back(
        {.kind = e.kind,
         .entry = e,
         .selected = selectedId && e.id == *selectedId,
         .disabled = std::find(disabledIds.begin(), disabledIds.end(), e.id) != disabledIds.end()});
  }
  return rows;
}

std::optional<QString> vendorWarehouseLabel(const std::vector<VendorModel>& vendors,
                                            const std::vector<WarehouseModel>& warehouses,
                                            const std::optional<QString>& id) {
  // Needed before the comparisons below: two empty optionals are equal, so a missing id would
  // match a record without one.
  if (!id) return std::nullopt;
  for (const VendorModel& v : vendors)
    if (v.id == id) {
      if (v.name) return v.name;
      break;
    }
  // The first warehouse with the id ends the search, even if it has no name.
  for (const WarehouseModel& w : warehouses)
    if (w.id == id) return w.name;
  return std::nullopt;
}

}  // namespace zelmora
