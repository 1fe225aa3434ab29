/*
 * Turns a stock report row into the values and texts of its card, as free functions that keep no
 * state. effectiveUnit picks the unit code, quantityIn looks that code up in one of the row's
 * maps, and quantityText formats the result. Missing or unreadable quantities and missing amounts
 * become 0, so callers need no error path.
 */
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_stock_card_texts.h"

#include <cmath>

#include "app/common/json/json_codec.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/inventory/stock_report_models.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::stock_card {

QString effectiveUnit(const IngredientStockModel& row, const std::optional<QString>& selected) {
  // The selection wins even when the row lacks that unit; quantityIn then finds no entry and
  // yields 0.
  if (selected) return *selected;
  if (row.measureUnits && !row.measureUnits->empty())
    return QString::fromUtf8(row.measureUnits->entry(0).key);
  return {};
}

namespace {

// Infinity and NaN become 0, so they never reach a text through quantityIn.
double finiteQuantity(double value) {
  return std::isfinite(value) ? value : 0;
}

}  // namespace

double quantityIn(const std::optional<Json>& map, const QString& unit) {
  if (!map || !map->is_object() || unit.isEmpty()) return 0;
  const auto found = map->find(unit.toStdString());
  if (found == map->end()) return 0;
  if (found->is_number()) return finiteQuantity(found->get<double>());
  if (found->is_string())
    return finiteQuantity(tryParseDouble(found->get_ref<const std::string&>()).value_or(0));
  return 0;
}

double quantityIn(const std::optional<StockQuantityMap>& map, const QString& unit) {
  if (!map || unit.isEmpty()) return 0;
  const std::optional<StockQuantityMap::Value> found = map->find(unit.toStdString());
  if (!found) return 0;
  if (found->isNumber()) return finiteQuantity(found->number());
  if (found->isText()) return finiteQuantity(tryParseDouble(found->text()).value_or(0));
  return 0;
}

QString quantityText(double quantity) {
  if (quantity == 0) return u"0"_s;
  // The bound keeps the cast within the range of qint64. 12.0 takes this path and gives "12"; 2.5
  // and whole values from 1e15 up go to the two-decimal path.
  if (std::trunc(quantity) == quantity && std::fabs(quantity) < 1e15)
    return QString::number(static_cast<qint64>(quantity));
  return QString::fromStdString(fixedHalfAway(quantity, 2));
}

QString moneyText(std::optional<double> cents) {
  return formatCurrency(cents.value_or(0));
}

double netAmount(const IngredientStockModel& row) {
  return row.amountEnd.value_or(0) - row.amountBegin.value_or(0);
}

QString netText(const IngredientStockModel& row) {
  const double net = netAmount(row);
  // Only the plus is written here; the sign of a negative net has to come from moneyText.
  return net >= 0 ? u"Net +"_s + moneyText(net) : u"Net "_s + moneyText(net);
}

std::vector<UnitChoice> unitChoices(const IngredientStockModel& row) {
  std::vector<UnitChoice> units;
  if (!row.measureUnits) return units;
  for (const StockQuantityMap::Entry entry : *row.measureUnits) {
    const QString code = QString::fromUtf8(entry.key);
    // A label that is not text is treated like an empty one, and both fall back to the code.
    const QString label = entry.value.isText() ? QString::fromUtf8(entry.value.text()) : QString();
    units.push_back({code, label.isEmpty() ? code : label});
  }
  return units;
}

}  // namespace zelmora::stock_card
