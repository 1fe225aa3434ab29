/*
 * Checks and cleans typed master-data fields before a save.
 */
#include "app/presentation/features/inventory/common/bloc/master_data_rules.h"

namespace zelmora {

bool masterDataCodeTooLong(const QString& typedCode) {
  // 25 UTF-16 units pass, 26 are too long.
  return typedCode.size() > kMasterDataCodeMaxLength;
}

std::optional<QString> trimmedOrNone(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<LocationModel> locationToSave(const std::optional<LocationModel>& stored,
                                            const QString& typedAddress) {
  const QString address = typedAddress.trimmed();
  if (address.isEmpty()) return stored;
  // Starts from a copy of the stored location, or from a default one when none is stored, and
  // overwrites only the address.
  LocationModel location = stored.value_or(LocationModel{});
  location.address = address;
  return location;
}

}  // namespace zelmora
