/*
 * Stateless helpers behind vendor search and vendor saving. vendorToSave assembles the record and
 * hands the address to vendorLocationToSave, which merges it into the stored location; the
 * caller's inputs stay unchanged.
 */
#include "app/presentation/features/inventory/screens/vendor/vendor_rules.h"

namespace zelmora {

namespace {

bool vendorTextHolds(const std::optional<QString>& text, const QString& search) {
  return text && text->contains(search, Qt::CaseInsensitive);
}

}  // namespace

std::vector<VendorModel> filterVendors(const std::vector<VendorModel>& vendors,
                                       const QString& search) {
  const QString lowered = search.toLower();
  std::vector<VendorModel> shown;
  // The empty search is tested first because vendorTextHolds answers false for absent text, which
  // would hide a vendor with neither name nor code.
  for (const VendorModel& vendor : vendors)
    if (lowered.isEmpty() || vendorTextHolds(vendor.name, lowered) ||
        vendorTextHolds(vendor.code, lowered))
      shown.push_back(vendor);
  return shown;
}

bool vendorCodeTooLong(const QString& typedCode) {
  return typedCode.size() > kVendorCodeMaxLength;
}

std::optional<LocationModel> vendorLocationToSave(const std::optional<LocationModel>& stored,
                                                  const QString& typedAddress) {
  const QString address = typedAddress.trimmed();
  // Trimming comes first, so an address of only spaces also keeps the stored location.
  if (address.isEmpty()) return stored;
  LocationModel location = stored.value_or(LocationModel{});
  location.address = address;
  return location;
}

VendorModel vendorToSave(const std::optional<VendorModel>& stored, const VendorFormInput& input) {
  VendorModel vendor;
  // Only the id and location come from the stored vendor; other fields not set here keep their
  // defaults.
  if (stored) vendor.id = stored->id;
  vendor.name = input.name.trimmed();
  const QString code = input.code.trimmed();
  if (!code.isEmpty()) vendor.code = code;
  vendor.phoneNumber = input.phone.trimmed();
  vendor.location = vendorLocationToSave(stored ? stored->location : std::nullopt, input.address);
  return vendor;
}

}  // namespace zelmora
