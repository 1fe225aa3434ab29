#pragma once

// The entries of the warehouse/vendor picker, without widgets: vendors then warehouses, the
// search over what a user reads on a card (never the id), the rows with their section titles,
// and the name a field shows for a chosen id.

#include <QtCore/QString>
#include <optional>
#include <vector>

namespace zelmora {

struct VendorModel;
struct WarehouseModel;

enum class SelectedType { vendor, warehouse };

struct VendorWarehouseEntry {
  SelectedType kind = SelectedType::vendor;
  QString label;  // "" when the record has no name
  QString id;     // "" when the record has no id
  std::optional<QString> code;
  std::optional<QString> phone;
  std::optional<QString> displayAddress;  // none without a location
  bool operator==(const VendorWarehouseEntry&) const = default;
};

// The vendors in their order, then the warehouses in theirs.
std::vector<VendorWarehouseEntry> vendorWarehouseEntries(
    const std::vector<VendorModel>& vendors, const std::vector<WarehouseModel>& warehouses);

// The entries whose label, code, phone and address, joined by spaces and lower-cased, contain
// the trimmed lower-cased query; an empty query keeps them all.
std::vector<VendorWarehouseEntry> filterVendorWarehouseEntries(
    const std::vector<VendorWarehouseEntry>& entries, const QString& query);

// One row of the sheet's list: a section title at the first entry and at each change of kind,
// else an entry.
struct VendorWarehouseRow {
  bool isTitle = false;
  SelectedType kind = SelectedType::vendor;
  VendorWarehouseEntry entry;  // for an entry row
  bool selected = false;
  bool disabled = false;
  bool operator==(const VendorWarehouseRow&) const = default;
};
std::vector<VendorWarehouseRow> vendorWarehouseRows(const std::vector<VendorWarehouseEntry>& shown,
                                                    const std::optional<QString>& selectedId,
                                                    const std::vector<QString>& disabledIds);

// The first vendor's name for `id`, else (none or no name) the first warehouse's; none
// otherwise.
std::optional<QString> vendorWarehouseLabel(const std::vector<VendorModel>& vendors,
                                            const std::vector<WarehouseModel>& warehouses,
                                            const std::optional<QString>& id);

}  // namespace zelmora
