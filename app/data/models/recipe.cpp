/*
 * Converts recipes and the ingredient stock log between JSON and records, with lists of nested
 * records decoded by their own fromJson. Every field is optional, so a missing key does not fail
 * the decode and stays distinct from an empty text or list. Beyond conversion, displayText formats
 * an ingredient line and matchesPart decides whether a recipe belongs to a combo part.
 */
#include "app/data/models/recipe.h"

namespace zelmora {

RecipeIngredient RecipeIngredient::fromJson(const Json& json) {
  const JsonReader r(json);
  RecipeIngredient i;
  i.id = r.opt<QString>("id");
  // Kept as text, so displayText prints the amount as sent, with no rounding or number formatting.
  i.qty = r.opt<QString>("qty");
  i.ingredientName = r.opt<QString>("ingredientName");
  i.measureUnitCode = r.opt<QString>("measureUnitCode");
  i.measureUnitCodeName = r.opt<QString>("measureUnitCodeName");
  return i;
}

Json RecipeIngredient::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("qty", qty)
      .put("ingredientName", ingredientName)
      .put("measureUnitCode", measureUnitCode)
      .put("measureUnitCodeName", measureUnitCodeName)
      .take();
}

// Missing fields become empty text but the punctuation stays: an ingredient named Sugar without
// amount and unit gives "Sugar ( )".
QString RecipeIngredient::displayText() const {
  return ingredientName.value_or(QString()) + QStringLiteral(" (") + qty.value_or(QString()) +
         QChar(u' ') + measureUnitCodeName.value_or(QString()) + QChar(u')');
}

Recipe Recipe::fromJson(const Json& json) {
  const JsonReader r(json);
  Recipe c;
  c.id = r.opt<QString>("id");
  c.name = r.opt<QString>("name");
  c.productId = r.opt<QString>("productId");
  c.productSizeId = r.opt<QString>("productSizeId");
  c.linkedProductId = r.opt<QString>("linkedProductId");
  c.isIngredient = r.opt<bool>("isIngredient");
  c.recipeIngredients = r.opt<std::vector<RecipeIngredient>>("recipeIngredients");
  return c;
}

Json Recipe::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("productId", productId)
      .put("productSizeId", productSizeId)
      .put("linkedProductId", linkedProductId)
      .put("isIngredient", isIngredient)
      .put("recipeIngredients", recipeIngredients)
      .take();
}

bool Recipe::matchesPart(const std::optional<QString>& partLinkedProductId,
                         const std::optional<QString>& partLinkedProductSizeId) const {
  // Two empty optionals are equal, so a recipe without a linked product matches a part without
  // one.
  if (linkedProductId != partLinkedProductId) return false;
  // The size counts only when the part names one. For a part of size "L", a recipe of size "L"
  // matches, but one of size "M" or with no size does not. For a part without a size, each of the
  // three matches.
  return !partLinkedProductSizeId || productSizeId == partLinkedProductSizeId;
}

StockDetail StockDetail::fromJson(const Json& json) {
  const JsonReader r(json);
  // Filled by position, so the order must follow the members in the header. Swapping the two texts
  // would still compile and would exchange unit name and code.
  return {r.opt<QString>("unitName"), r.opt<QString>("unitCode"), r.opt<double>("amount")};
}

Json StockDetail::toJson() const {
  return JsonWriter()
      .put("unitName", unitName)
      .put("unitCode", unitCode)
      .put("amount", amount)
      .take();
}

IngredientStock IngredientStock::fromJson(const Json& json) {
  const JsonReader r(json);
  IngredientStock s;
  s.ingredientId = r.opt<QString>("ingredientId");
  s.ingredientName = r.opt<QString>("ingredientName");
  s.stockDetail = r.opt<std::vector<StockDetail>>("stockDetail");
  return s;
}

Json IngredientStock::toJson() const {
  return JsonWriter()
      .put("ingredientId", ingredientId)
      .put("ingredientName", ingredientName)
      .put("stockDetail", stockDetail)
      .take();
}

// The two stock lists are read independently: nothing here pairs their ingredients or works out a
// difference, and either can be none while the other is present.
StockLog StockLog::fromJson(const Json& json) {
  const JsonReader r(json);
  StockLog l;
  l.startTime = r.opt<DateTime>("startTime");
  l.startStock = r.opt<std::vector<IngredientStock>>("startStock");
  l.currentStock = r.opt<std::vector<IngredientStock>>("currentStock");
  return l;
}

Json StockLog::toJson() const {
  return JsonWriter()
      .put("startTime", startTime)
      .put("startStock", startStock)
      .put("currentStock", currentStock)
      .take();
}

}  // namespace zelmora
