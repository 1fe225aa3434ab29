/*
 * Derives what the unit list shows from the UnitModel alone, with no state of its own. The filter
 * asks unitTabOf() for the tab, so the list and the row drawing split units the same way.
 */
#include "app/presentation/features/inventory/unit/bloc/unit_rules.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

bool holds(const std::optional<QString>& text, const QString& search) {
  return text && text->contains(search, Qt::CaseInsensitive);
}

}  // namespace

UnitTab unitTabOf(const UnitModel& unit) {
  return unit.type == TypeUnitEnum::createManual ? UnitTab::manualUnits : UnitTab::defaultUnits;
}

std::vector<UnitModel> filterUnits(const std::vector<UnitModel>& units, const QString& search,
                                   UnitTab tab) {
  // An empty search skips the text test, so a unit with neither name nor code is still listed on
  // its tab.
  const QString lowered = search.toLower();
  std::vector<UnitModel> shown;
  for (const UnitModel& unit : units) {
    if (unitTabOf(unit) != tab) continue;
    if (!lowered.isEmpty() && !holds(unit.name, lowered) && !holds(unit.code, lowered)) continue;
    shown.push_back(unit);
  }
  return shown;
}

QString unitBadgeText(const UnitModel& unit) {
  QString source = u"?"_s;
  if (unit.code && !unit.code->isEmpty())
    source = *unit.code;
  else if (unit.name && !unit.name->isEmpty())
    source = *unit.name;
  return source.left(4).toUpper();
}

std::optional<QString> unitFactorText(const UnitModel& unit) {
  if (!unit.conversionFactor || *unit.conversionFactor == 0.0) return std::nullopt;
  const double factor = *unit.conversionFactor;
  // The 1e15 limit keeps the cast within long long: 12.0 gives "×12", 2.5 gives "×2.50", and 1e15
  // itself is printed with two decimals.
  const bool whole = std::floor(factor) == factor && std::abs(factor) < 1e15;
  return u"×"_s + (whole ? QString::number(static_cast<long long>(factor))
                         : QString::number(factor, 'f', 2));
}

}  // namespace zelmora
