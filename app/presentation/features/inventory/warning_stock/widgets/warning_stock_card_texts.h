#pragma once

// What a row card of the warning stock report shows, without widgets: the unit its quantities
// are read in, the stock and the warning level in that unit, and the unit chip or choice.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/data/models/inventory/stock_report_models.h"

namespace zelmora::warning_card {

// The chosen unit, else the first of the row's units, else empty.
QString effectiveUnit(const WarningStockModel& row, const std::optional<QString>& selected);
// Whether the warning level in `unit` is a number or a text read as a finite one.
bool hasWarningValue(const WarningStockModel& row, const QString& unit);

struct UnitChoice {
  QString code;
  QString label;  // the code when the row has no label for it
  bool operator==(const UnitChoice&) const = default;
};

enum class UnitControl { notAvailable, fixed, choice };

struct WarningStockCardTexts {
  int number = 0;
  QString name;
  WarningStockStatusEnum status = WarningStockStatusEnum::unknown;
  QString statusTitle;
  QString unit;     // the effective unit's code
  QString stock;    // the quantity text in that unit
  QString warning;  // its quantity text, or the "in stock" fallback
  bool hasWarning = false;
  UnitControl unitControl = UnitControl::notAvailable;
  QString unitLabel;              // "N/A", the one unit's label, or the chosen one's
  std::vector<UnitChoice> units;  // in the server's order
  bool operator==(const WarningStockCardTexts&) const = default;
};

WarningStockCardTexts cardTexts(const WarningStockModel& row, int number,
                                const std::optional<QString>& selected);

}  // namespace zelmora::warning_card
