#pragma once

// What a row card of the ingredient stock report shows, without widgets: the unit its
// quantities are read in, each quantity and its text, the amounts as money and the net change.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"

namespace zelmora {

struct IngredientStockModel;
class StockQuantityMap;

namespace stock_card {

// The chosen unit, else the first of the row's units, else empty.
QString effectiveUnit(const IngredientStockModel& row, const std::optional<QString>& selected);
// The map's value in `unit`: a number, or a text read as one; 0 for anything else.
double quantityIn(const std::optional<Json>& map, const QString& unit);
double quantityIn(const std::optional<StockQuantityMap>& map, const QString& unit);
// "0", whole numbers without decimals, else two decimals rounded half away from zero.
QString quantityText(double quantity);
// Cents as the shop's money; a missing amount is 0.
QString moneyText(std::optional<double> cents);
// amountEnd - amountBegin, missing ones as 0.
double netAmount(const IngredientStockModel& row);
// "Net +…" for 0 and more, "Net -…" below.
QString netText(const IngredientStockModel& row);

struct UnitChoice {
  QString code;
  QString label;  // the code when the row has no label for it
};
// The row's units in the server's order.
std::vector<UnitChoice> unitChoices(const IngredientStockModel& row);

}  // namespace stock_card
}  // namespace zelmora
