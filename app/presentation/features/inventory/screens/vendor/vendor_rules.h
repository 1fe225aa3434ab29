#pragma once

// What the vendors page and its form make of a vendor: the search over name and code, the
// code's length limit, and the vendor a submit sends, which keeps the stored address parts.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/data/models/inventory/vendor_model.h"

namespace zelmora {

inline constexpr int kVendorCodeMaxLength = 25;

// The vendors whose name or code contains `search` in any case, in their order. The search is
// not trimmed: spaces match only names or codes holding them.
std::vector<VendorModel> filterVendors(const std::vector<VendorModel>& vendors,
                                       const QString& search);

// The code's length counted as typed, spaces included.
bool vendorCodeTooLong(const QString& typedCode);

// The location a save sends. A typed address replaces only the stored address: the country,
// state, city, district, ward and postal code as loaded go out again, so an update never clears
// them. An address left empty keeps the stored location as it is (none when there is none).
std::optional<LocationModel> vendorLocationToSave(const std::optional<LocationModel>& stored,
                                                  const QString& typedAddress);

struct VendorFormInput {
  QString name;
  QString code;
  QString phone;
  QString address;
};

// The vendor a submit sends: the stored id, the trimmed name, the trimmed code or none when
// empty, the trimmed phone and the location above.
VendorModel vendorToSave(const std::optional<VendorModel>& stored, const VendorFormInput& input);

}  // namespace zelmora
