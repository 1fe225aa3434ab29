/*
 * Builds the material rows of a stock transaction and holds the helpers for codes, quantity texts
 * and stock checks. The main path is mapIngredientQuantities: it looks up each material's stock
 * record and transaction line, converts the stock into the line's unit, and creates the row
 * through fromIngredient. Quantities and ratio travel together, since a quantity means something
 * only in the unit it was counted in.
 */
#include "app/data/models/inventory/inventory_util.h"

#include <QtCore/QHash>
#include <cmath>

#include "app/common/json/json_codec.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"

namespace zelmora {

// Copies the material's fields apart from its recipe measures and adds the unit, the quantities
// and the ratio. Nothing is converted here: the quantities must already be in the unit given by
// unitCode and ratio.
IngredientTransactionModel IngredientTransactionModel::fromIngredient(
    const IngredientModel& material, QString unitCode, Quantities quantities, double ratio) {
  IngredientTransactionModel m;
  m.id = material.id;
  m.name = material.name;
  m.purchaseMeasureCode = material.purchaseMeasureCode;
  m.purchaseMeasureUnit = material.purchaseMeasureUnit;
  m.canDelete = material.canDelete;
  m.costPerUnit = material.costPerUnit;
  m.warningStock = material.warningStock;
  m.requestQuantity = material.requestQuantity;
  m.sku = material.sku;
  m.active = material.active;
  m.inStockQty = quantities.inStockQty;
  m.lostQty = quantities.lostQty;
  m.defectiveQty = quantities.defectiveQty;
  m.requestedQty = quantities.requestedQty;
  m.measureUnitCode = std::move(unitCode);
  m.ratio = ratio;
  return m;
}

// Changing the unit or ratio does not rescale the quantities, so a caller that switches units must
// pass the converted quantities in the same Changes.
IngredientTransactionModel IngredientTransactionModel::copyWith(const Changes& changes) const {
  IngredientTransactionModel copy = *this;
  if (changes.measureUnitCode) copy.measureUnitCode = *changes.measureUnitCode;
  if (changes.costPerUnit) copy.costPerUnit = changes.costPerUnit;
  if (changes.inStockQty) copy.inStockQty = *changes.inStockQty;
  if (changes.lostQty) copy.lostQty = *changes.lostQty;
  if (changes.defectiveQty) copy.defectiveQty = *changes.defectiveQty;
  if (changes.requestedQty) copy.requestedQty = *changes.requestedQty;
  if (changes.ratio) copy.ratio = *changes.ratio;
  return copy;
}

Json IngredientTransactionModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("purchaseMeasureCode", purchaseMeasureCode)
      .put("purchaseMeasureUnit", purchaseMeasureUnit)
      .put("canDelete", canDelete)
      .put("costPerUnit", costPerUnit)
      .put("warningStock", warningStock)
      .put("requestQuantity", requestQuantity)
      .put("sku", sku)
      .put("active", active)
      .put("inStockQty", inStockQty)
      .put("lostQty", lostQty)
      .put("defectiveQty", defectiveQty)
      .put("requestedQty", requestedQty)
      .put("measureUnitCode", measureUnitCode)
      .put("ratio", ratio)
      .take();
}

// Prefix " po " at 09:07 on 5 March 2024 gives "PO-202403050907". The code stops at minutes, so
// two calls with the same prefix within one minute return the same text.
QString InventoryUtil::generateTransactionCode(const DateTime& date, const QString& prefix) {
  QString head = prefix.trimmed().toUpper();
  // Tested after trimming, so a prefix of blanks also falls back to INV.
  if (head.isEmpty()) head = QStringLiteral("INV");
  // The 24-hour clock: on the 12-hour one 03:05 and 15:05 of a day give the same code.
  return QStringLiteral("%1-%2%3%4%5%6")
      .arg(head)
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(date.hour(), 2, 10, QLatin1Char('0'))
      .arg(date.minute(), 2, 10, QLatin1Char('0'));
}

QString InventoryUtil::formatQty(double quantity) {
  // Whole numbers print without decimals, 12.0 as "12". The bound keeps the cast inside the range
  // of long long; infinity fails it and NaN fails the equality, so both go to formatDouble instead
  // of an undefined cast.
  if (quantity == std::trunc(quantity) && std::abs(quantity) < 9.2e18)
    return QString::number(static_cast<long long>(quantity));
  return QString::fromStdString(formatDouble(quantity));
}

// Rounds to six decimals by way of text, so 1.0 / 3 becomes 0.333333. This cuts off the long tails
// that a ratio division leaves.
double InventoryUtil::transferQuantityFraction(double quantity) {
  return QString::number(quantity, 'f', 6).toDouble();
}

bool InventoryUtil::compareStockQty(std::optional<double> stock, std::optional<double> request) {
  if (!stock || !request) return false;
  // Both figures get the same rounding before they are compared, so the test runs on the rounded
  // values. A request equal to the stock passes; a request of 0 does not.
  const double inStock = Ex::toPrecision(*stock);
  const double wanted = Ex::toPrecision(*request);
  return inStock > 0 && wanted > 0 && wanted <= inStock;
}

// Returns one row per distinct material id, in the order in which the ids first appear in
// materials. Stock records and lines whose material is not in the list are ignored.
IngredientTransactionMap InventoryUtil::mapIngredientQuantities(
    const std::vector<IngredientModel>& materials, const std::vector<TransactionItemModel>& lines,
    const std::vector<IngredientQuantityItemModel>& stock, bool fromWarehouse) {
  IngredientTransactionMap result;
  // With fromWarehouse set, missing stock means no rows at all; without it, rows are still made
  // with quantities of 0.
  if (materials.empty() || (fromWarehouse && stock.empty())) return result;
  // The later entry of a repeated id wins.
  QHash<QString, const IngredientQuantityItemModel*> stockById;
  // The tables hold pointers into the caller's vectors, which is fine because they do not outlive
  // this call.
  for (const auto& entry : stock) stockById.insert(entry.ingredientId.value_or(QString()), &entry);
  QHash<QString, const TransactionItemModel*> lineById;
  for (const auto& line : lines) lineById.insert(line.ingredientId.value_or(QString()), &line);
  QHash<QString, std::size_t> position;

  for (const IngredientModel& material : materials) {
    const QString key = material.id.value_or(QString());
    // value() returns a null pointer for an unknown key, hence the checks on entry and line below.
    const IngredientQuantityItemModel* entry = stockById.value(key);
    const TransactionItemModel* line = lineById.value(key);
    // A missing record or ratio counts as 1, which leaves the figures unscaled on that side.
    const double stockRatio = entry && entry->ratio ? *entry->ratio : 1;
    // Reads one quantity through a member pointer, so a missing record and a missing field both
    // end as 0.
    const auto quantity = [&](const std::optional<double> IngredientQuantityItemModel::*field) {
      return entry ? (entry->*field).value_or(0) : 0.0;
    };
    IngredientTransactionModel::Quantities q{quantity(&IngredientQuantityItemModel::inStockQty),
                                             quantity(&IngredientQuantityItemModel::lostQty),
                                             quantity(&IngredientQuantityItemModel::defectiveQty),
                                             quantity(&IngredientQuantityItemModel::requestedQty)};
    const double lineRatio = line && line->ratio ? *line->ratio : 1;
    // The unit falls back separately from the ratio: a line without a unit code but with a ratio
    // takes the purchase code and keeps its own ratio.
    const QString unit = line && line->measureUnitCode
                             ? *line->measureUnitCode
                             : material.purchaseMeasureCode.value_or(QString());
    // Dividing by the stock ratio and multiplying by the line's moves a quantity between units:
    // 500 at ratio 1000 becomes 500 * 1 / 1000 = 0.5 at ratio 1. Equal ratios skip this, so those
    // quantities are not rounded to six decimals.
    if (!(lineRatio == stockRatio)) {
      for (double* value : {&q.inStockQty, &q.lostQty, &q.defectiveQty, &q.requestedQty})
        *value = transferQuantityFraction(*value * lineRatio / stockRatio);
    }
    // The cost stays in cents: the forms format it and convert what is typed through toCent.
    IngredientTransactionModel made =
        IngredientTransactionModel::fromIngredient(material, unit, q, lineRatio);
    // Replaces the optional copied by fromIngredient, so a row built here has a cost even when the
    // material has none.
    made.costPerUnit = material.costPerUnit.value_or(0);
    // A repeated material id overwrites the earlier row but keeps its place: ids A, B, A give two
    // rows, A from the third material and then B.
    if (auto at = position.find(key); at != position.end()) {
      result[*at].second = std::move(made);
    } else {
      // Must come before emplace_back, while size() is still the index that the new row will get.
      position.insert(key, result.size());
      result.emplace_back(key, std::move(made));
    }
  }
  return result;
}

}  // namespace zelmora
