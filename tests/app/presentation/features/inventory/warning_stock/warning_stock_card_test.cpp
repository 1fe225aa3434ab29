// The warning stock report's row texts (the unit read in, the stock and warning parts, the
// unit chip or choice) and its summary counters with their placeholders, and the contrast of
// the status texts.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "app/common/json/json_codec.h"
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_card_texts.h"
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_summary_widget.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/theme/warning_stock_colors.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace warning_card_test {

using warning_card::cardTexts;
using warning_card::UnitControl;

// Checks the texts that cardTexts derives from a row held in memory, then takes the summary widget
// through its unknown, zero and counted states. rowOf fixes the id, name and status, so the
// table's cases differ just in their JSON maps of unit labels, stock and warning levels, all keyed
// by unit code, and in the unit chosen. The second test needs no rows: it feeds the widget
// summaries directly and ends by computing contrast ratios from the theme's colours.
WarningStockModel rowOf(Json units, Json stock = Json::object(), Json warning = Json::object()) {
  WarningStockModel row;
  row.ingredientId = u"m1"_s;
  row.ingredientName = u"Sữa tươi"_s;
  row.status = WarningStockStatusEnum::warningStock;
  row.measureUnits = std::move(units);
  row.inStock = std::move(stock);
  row.warningStock = std::move(warning);
  return row;
}

TEST(WarningStockCardTest, TextsByUnitStockAndWarning) {
  const struct {
    const char* what;
    WarningStockModel row;
    // Empty means no unit was picked; the expected texts then follow the first unit of the map, so
    // {kg, g} reads the kg amounts.
    std::optional<QString> chosen;
    // Whole amounts show no decimals (3.0 gives "3") and others show two ("2.5" gives "2.50",
    // "1.125" gives "1.13"). A stock that is missing or no number reads "0", while such a warning
    // falls back to "In stock".
    QString stock, warning;
    bool hasWarning;
    UnitControl control;
    QString unitLabel;
  } cases[] = {
      {"no units", rowOf(Json::object(), Json{{"kg", 5}}, Json{{"kg", 1}}), std::nullopt, u"0"_s,
       u"In stock"_s, false, UnitControl::notAvailable, u"N/A"_s},
      {"one unit: a fixed chip", rowOf(Json{{"kg", "Kilogram"}}, Json{{"kg", "2.5"}}), std::nullopt,
       u"2.50"_s, u"In stock"_s, false, UnitControl::fixed, u"Kilogram"_s},
      {"one unit without label", rowOf(Json{{"kg", nullptr}}, Json{{"kg", 3.0}}), std::nullopt,
       u"3"_s, u"In stock"_s, false, UnitControl::fixed, QString()},
      {"a text that is no number", rowOf(Json{{"kg", "Kilogram"}}, Json{{"kg", "abc"}}),
       std::nullopt, u"0"_s, u"In stock"_s, false, UnitControl::fixed, u"Kilogram"_s},
      {"a warning that is no number",
       rowOf(Json{{"kg", "Kilogram"}}, Json{{"kg", 4}}, Json{{"kg", "x"}}), std::nullopt, u"4"_s,
       u"In stock"_s, false, UnitControl::fixed, u"Kilogram"_s},
      {"a warning level", rowOf(Json{{"kg", "Kilogram"}}, Json{{"kg", 4}}, Json{{"kg", "1.125"}}),
       std::nullopt, u"4"_s, u"1.13"_s, true, UnitControl::fixed, u"Kilogram"_s},
      {"two units: the first read, a choice",
       rowOf(Json{{"kg", "Kilogram"}, {"g", nullptr}}, Json{{"kg", 2}, {"g", 2000}},
             Json{{"kg", 1}, {"g", 1000}}),
       std::nullopt, u"2"_s, u"1"_s, true, UnitControl::choice, u"Kilogram"_s},
      {"the second unit chosen",
       rowOf(Json{{"kg", "Kilogram"}, {"g", nullptr}}, Json{{"kg", 2}, {"g", 2000}},
             Json{{"kg", 1}, {"g", 1000}}),
       u"g"_s, u"2000"_s, u"1000"_s, true, UnitControl::choice, u"g"_s},
      {"a chosen unit missing from both maps",
       rowOf(Json{{"kg", "Kilogram"}, {"g", "Gram"}}, Json{{"kg", 2}}, Json{{"kg", 1}}), u"g"_s,
       u"0"_s, u"In stock"_s, false, UnitControl::choice, u"Gram"_s},
      {"a chosen unit only the stock has",
       rowOf(Json{{"kg", "Kilogram"}, {"g", "Gram"}}, Json{{"kg", 2}, {"g", 2000}},
             Json{{"kg", 1}}),
       u"g"_s, u"2000"_s, u"In stock"_s, false, UnitControl::choice, u"Gram"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The row number is the caller's and comes back unchanged; 41 differs from any case's index,
    // so a number taken from elsewhere would show.
    const auto texts = cardTexts(c.row, 41, c.chosen);
    EXPECT_EQ(texts.number, 41);
    EXPECT_EQ(texts.name, u"Sữa tươi"_s);
    EXPECT_EQ(texts.statusTitle, u"WARNING"_s);
    EXPECT_EQ(texts.stock, c.stock);
    EXPECT_EQ(texts.warning, c.warning);
    EXPECT_EQ(texts.hasWarning, c.hasWarning);
    EXPECT_EQ(texts.unitControl, c.control);
    EXPECT_EQ(texts.unitLabel, c.unitLabel);
  }
  // kg before g is not alphabetical, so a map that sorted its keys would fail here. The null label
  // of g becomes its code in the list of choices, whereas the single-unit chip above leaves a null
  // label empty.
  const auto two = cardTexts(rowOf(Json{{"kg", "Kilogram"}, {"g", nullptr}}), 1, std::nullopt);
  EXPECT_EQ(two.units,
            (std::vector<warning_card::UnitChoice>{{u"kg"_s, u"Kilogram"_s}, {u"g"_s, u"g"_s}}))
      << "the server's order, the code for a unit without label";
}

TEST(WarningStockCardTest, TheSummaryShowsCountsOrPlaceholdersAndStatusTextsRead) {
  WarningStockSummaryWidget summary;
  EXPECT_TRUE(summary.showsPlaceholders());
  // One placeholder for each of the three counts.
  EXPECT_EQ(summary.findChildren<QWidget*>(u"warningSummaryPlaceholder"_s).size(), 3);
  summary.setSummary(WarningStockSummaryModel::zero());
  // Lets posted events run before the widget is read again.
  QCoreApplication::processEvents();
  EXPECT_FALSE(summary.showsPlaceholders());
  EXPECT_EQ(summary.counts(), (QStringList{u"0"_s, u"0"_s, u"0"_s})) << "zeros are counts";
  summary.setSummary(WarningStockSummaryModel{
      .amountInStock = 12, .amountWarningStock = 3, .amountOutOfStock = 1});
  EXPECT_EQ(summary.counts(), (QStringList{u"12"_s, u"3"_s, u"1"_s}));
  // Going back to unknown must also drop the counts shown before: the list ends empty and does not
  // keep 12, 3 and 1.
  summary.setSummary(std::nullopt);
  EXPECT_TRUE(summary.showsPlaceholders());
  EXPECT_TRUE(summary.counts().isEmpty());

  using namespace WarningStockColors;
  for (const Look& look : {inStock, warning, outOfStock, unknown, accent}) {
    // The hue at 12 percent over white, worked out per channel in integers: a channel of 0 becomes
    // 22440 / 100 = 224, and one of 255 stays 255.
    const QRgb tint =
        qRgb((qRed(look.hue) * 12 + 255 * 88) / 100, (qGreen(look.hue) * 12 + 255 * 88) / 100,
             (qBlue(look.hue) * 12 + 255 * 88) / 100);
    EXPECT_GE(contrastRatio(look.text, AppColors::surface), 4.5);
    // 4.5 to 1 is the WCAG AA minimum for normal-size text. The tint is darker than white, so
    // passing on the plain surface does not prove that the text passes here.
    EXPECT_GE(contrastRatio(look.text, tint), 4.5);
  }
}

}  // namespace warning_card_test
}  // namespace zelmora
