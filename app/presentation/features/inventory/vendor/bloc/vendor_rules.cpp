/*
 * Filters a vendor list by a search text and builds the vendor to send from the form's raw texts;
 * neither function changes its inputs or keeps state.
 */
#include "app/presentation/features/inventory/vendor/bloc/vendor_rules.h"

namespace zelmora {

namespace {

// A missing text holds nothing, not even an empty search, so `filterVendors` tests for the empty
// search first.
bool vendorTextHolds(const std::optional<QString>& text, const QString& search) {
  return text && text->contains(search, Qt::CaseInsensitive);
}

}  // namespace

std::vector<VendorModel> filterVendors(const std::vector<VendorModel>& vendors,
                                       const QString& search) {
  const QString lowered = search.toLower();
  std::vector<VendorModel> shown;
  for (const VendorModel& vendor : vendors)
    if (!vendor.deletedAt && (lowered.isEmpty() || vendorTextHolds(vendor.name, lowered) ||
                              vendorTextHolds(vendor.code, lowered)))
      shown.push_back(vendor);
  return shown;
}

VendorModel vendorToSave(const std::optional<VendorModel>& stored, const VendorFormInput& input) {
  // Starts from an empty vendor, so of the stored one only the id and what `locationToSave` takes
  // are carried over.
  VendorModel vendor;
  if (stored) vendor.id = stored->id;
  vendor.name = input.name.trimmed();
  vendor.code = trimmedOrNone(input.code);
  vendor.phoneNumber = input.phone.trimmed();
  vendor.location = locationToSave(stored ? stored->location : std::nullopt, input.address);
  return vendor;
}

}  // namespace zelmora
