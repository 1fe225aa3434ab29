// What a row card of the ingredient stock report reads from its row: the unit, the quantities
// and their texts, the money and the net change.

#include <gtest/gtest.h>

#include "app/common/json/json_codec.h"
#include "app/data/models/inventory/stock_report_models.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_stock_card_texts.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;

// The insertion order, kg before g, matters: the tests below expect kg to come first wherever a
// row's units are listed or one is picked by default.
Json kgAndGram() {
  Json units = Json::object();
  units["kg"] = "Kilogram";
  units["g"] = "Gram";
  return units;
}

TEST(IngredientStockCardTexts, QuantitiesInTheEffectiveUnit) {
  const struct {
    const char* what;
    Json stock;  // the inStock map
    // Unset leaves the choice to effectiveUnit, which must then settle on kg, the first unit of
    // kgAndGram.
    std::optional<QString> selected;
    // False leaves measureUnits unset, so there is no unit to look up and the 7 kg in the map must
    // not show.
    bool hasUnits;
    const char* text;
  } cases[] = {
      {"a whole number", Json{{"kg", 12}}, std::nullopt, true, "12"},
      {"zero", Json{{"kg", 0}}, std::nullopt, true, "0"},
      {"two decimals", Json{{"kg", 2.5}}, std::nullopt, true, "2.50"},
      {"a numeric text, half away", Json{{"kg", "3.456"}}, std::nullopt, true, "3.46"},
      {"a tie rounds away from zero", Json{{"kg", 0.125}}, std::nullopt, true, "0.13"},
      {"a text that is no number", Json{{"kg", "abc"}}, std::nullopt, true, "0"},
      {"a nested value", Json{{"kg", {{"qty", 5}}}}, std::nullopt, true, "0"},
      {"a list", Json{{"kg", {5}}}, std::nullopt, true, "0"},
      {"no units: 0 whatever the map holds", Json{{"kg", 7}}, std::nullopt, false, "0"},
      {"a chosen unit the map lacks", Json{{"kg", 7}}, u"lb"_s, true, "0"},
      {"the chosen unit", Json{{"kg", 2.5}, {"g", 2500}}, u"g"_s, true, "2500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IngredientStockModel row;
    if (c.hasUnits) row.measureUnits = StockQuantityMap::read(kgAndGram());
    row.inStock = StockQuantityMap::read(c.stock);
    // The same path for each case: the row and the choice give one unit code, the code picks a
    // quantity from the map, and the quantity becomes text.
    const QString unit = stock_card::effectiveUnit(row, c.selected);
    EXPECT_EQ(stock_card::quantityText(stock_card::quantityIn(row.inStock, unit)),
              QString::fromUtf8(c.text));
  }
  // A null and an empty QString compare equal, so either satisfies this for a row without units.
  EXPECT_EQ(stock_card::effectiveUnit(IngredientStockModel{}, std::nullopt), QString());
}

TEST(IngredientStockCardTexts, MoneyNetAndUnits) {
  IngredientStockModel row;
  row.amountBegin = 500;
  row.amountEnd = 500;
  // No change counts as a gain: 500 - 500 = 0 carries the plus sign.
  EXPECT_EQ(stock_card::netText(row), u"Net +$0.00"_s);
  row.amountEnd = 150;
  // 150 - 500 = -350 cents, with the minus sign placed before the dollar sign.
  EXPECT_EQ(stock_card::netText(row), u"Net -$3.50"_s);
  EXPECT_EQ(stock_card::moneyText(std::nullopt), u"$0.00"_s);
  EXPECT_EQ(stock_card::moneyText(123456), u"$1,234.56"_s) << "amounts are cents";

  Json labels = kgAndGram();
  // A null label must not drop the unit from the choices. Being added last, box also proves the
  // order, since sorted codes would put it first.
  labels["box"] = nullptr;
  row.measureUnits = StockQuantityMap::read(labels);
  const auto units = stock_card::unitChoices(row);
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].code, u"kg"_s) << "the server's order";
  EXPECT_EQ(units[1].label, u"Gram"_s);
  EXPECT_EQ(units[2].label, u"box"_s) << "no label: the code";
}

}  // namespace
}  // namespace zelmora
