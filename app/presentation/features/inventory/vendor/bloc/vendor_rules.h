#pragma once

// What the vendors page and its form make of a vendor: the search over name and code, the
// code's length limit, and the vendor a submit sends, which keeps the stored address parts.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/data/models/inventory/vendor_model.h"
#include "app/presentation/features/inventory/common/bloc/master_data_rules.h"

namespace zelmora {

inline constexpr int kVendorCodeMaxLength = kMasterDataCodeMaxLength;

// The vendors whose name or code contains `search` in any case, in their order; deleted ones
// never (they cannot be edited or deleted again). The search is not trimmed: spaces match only
// names or codes holding them.
std::vector<VendorModel> filterVendors(const std::vector<VendorModel>& vendors,
                                       const QString& search);

// The code's length counted as typed, spaces included.
inline bool vendorCodeTooLong(const QString& typedCode) {
  return masterDataCodeTooLong(typedCode);
}

struct VendorFormInput {
  QString name;
  QString code;
  QString phone;
  QString address;
};

// The vendor a submit sends: the stored id, the trimmed name, the trimmed code or none when
// empty, the trimmed phone and the location `locationToSave` makes of the typed address.
VendorModel vendorToSave(const std::optional<VendorModel>& stored, const VendorFormInput& input);

}  // namespace zelmora
