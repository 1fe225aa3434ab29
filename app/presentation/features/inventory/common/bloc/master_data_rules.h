#pragma once

// The rules the vendor and warehouse forms share: the code's length limit, counted as typed, and
// the location a save sends, which keeps the stored address parts.

#include <QtCore/QString>
#include <optional>

#include "app/data/models/inventory/location_model.h"

namespace zelmora {

inline constexpr int kMasterDataCodeMaxLength = 25;

// The code's length counted as typed, spaces included.
bool masterDataCodeTooLong(const QString& typedCode);

// The trimmed text, none when that is empty.
std::optional<QString> trimmedOrNone(const QString& text);

// The location a save sends. A typed address replaces only the stored address: the country,
// state, city, district, ward and postal code as loaded go out again, so an update never clears
// them. An address left empty keeps the stored location as it is (none when there is none).
std::optional<LocationModel> locationToSave(const std::optional<LocationModel>& stored,
                                            const QString& typedAddress);

}  // namespace zelmora
