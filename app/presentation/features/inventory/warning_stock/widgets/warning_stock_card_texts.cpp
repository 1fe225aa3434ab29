/*
 * Works out the texts of one report card from its row and the unit chosen for it, without touching
 * a widget. cardTexts() settles the unit first, then reads stock and warning level in that unit,
 * and last decides whether the unit is missing, fixed or open to choice.
 */
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_card_texts.h"

#include <cmath>

#include "app/common/json/json_codec.h"
#include "app/common/json/number_text.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_stock_card_texts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::warning_card {

// A chosen unit is taken as it is, without checking that the row offers it.
QString effectiveUnit(const WarningStockModel& row, const std::optional<QString>& selected) {
  if (selected) return *selected;
  if (row.measureUnits && row.measureUnits->is_object() && !row.measureUnits->empty())
    return QString::fromStdString(row.measureUnits->begin().key());
  return {};
}

// The number 5 and the text "12.5" count; a missing unit, null, other text or an infinite value
// does not, and the card shows the fallback.
bool hasWarningValue(const WarningStockModel& row, const QString& unit) {
  if (unit.isEmpty() || !row.warningStock || !row.warningStock->is_object()) return false;
  const auto found = row.warningStock->find(unit.toStdString());
  if (found == row.warningStock->end()) return false;
  if (found->is_number()) return std::isfinite(found->get<double>());
  if (found->is_string()) {
    const auto value = tryParseDouble(found->get_ref<const std::string&>());
    return value && std::isfinite(*value);
  }
  return false;
}

WarningStockCardTexts cardTexts(const WarningStockModel& row, int number,
                                const std::optional<QString>& selected) {
  WarningStockCardTexts texts;
  texts.number = number;
  texts.name = row.ingredientName.value_or(QString());
  texts.status = row.status;
  texts.statusTitle = displayTitle(row.status);
  // Must come before the stock and warning texts, which are both read in this unit.
  texts.unit = effectiveUnit(row, selected);
  texts.stock = stock_card::quantityText(stock_card::quantityIn(row.inStock, texts.unit));
  texts.hasWarning = hasWarningValue(row, texts.unit);
  texts.warning =
      texts.hasWarning
          ? stock_card::quantityText(stock_card::quantityIn(row.warningStock, texts.unit))
          : t().inventory().invWarningStockInStockFallback();
  if (row.measureUnits && row.measureUnits->is_object()) {
    for (auto it = row.measureUnits->begin(); it != row.measureUnits->end(); ++it) {
      const QString code = QString::fromStdString(it.key());
      const QString label =
          it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
      texts.units.push_back({code, label});
    }
  }
  if (texts.units.empty()) {
    texts.unitControl = UnitControl::notAvailable;
    texts.unitLabel = t().inventory().invTableNA();
  } else if (texts.units.size() == 1) {
    texts.unitControl = UnitControl::fixed;
    texts.unitLabel = texts.units.front().label;  // empty when the label is none
  } else {
    texts.unitControl = UnitControl::choice;
    // Only a choice needs this: each entry must be readable in the popup.
    for (UnitChoice& u : texts.units)
      if (u.label.isEmpty()) u.label = u.code;
    // If the unit is not among the row's units, nothing matches and unitLabel stays empty.
    for (const UnitChoice& u : texts.units)
      if (u.code == texts.unit) texts.unitLabel = u.label;
  }
  return texts;
}

}  // namespace zelmora::warning_card
