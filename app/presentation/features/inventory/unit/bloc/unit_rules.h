#pragma once

// What the units page shows of a unit: the tab it is listed on, the search over name and code,
// the code badge and the conversion factor line.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/data/models/inventory/unit_model.h"

namespace zelmora {

enum class UnitTab { defaultUnits, manualUnits };

// Only a unit known to be manual is on the manual tab; an unknown type is listed as default.
UnitTab unitTabOf(const UnitModel& unit);

// The units of `tab` whose name or code contains `search` in any case, in their order. The
// search is not trimmed: spaces match only names or codes holding them.
std::vector<UnitModel> filterUnits(const std::vector<UnitModel>& units, const QString& search,
                                   UnitTab tab);

// The code, else the name, else "?", cut to four characters, in capitals.
QString unitBadgeText(const UnitModel& unit);

// "×1000", "×0.50"; none without a factor or for 0.
std::optional<QString> unitFactorText(const UnitModel& unit);

}  // namespace zelmora
