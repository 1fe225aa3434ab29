// The stock reports read through the report repository from the sample shop on 127.0.0.1:
// a period's stock of one warehouse, the report's filter lists, warning stock with its
// summary, warehouse values, the top materials of the last 30 days and a rebuilt report.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/data/repositories/inventory/inv_report_repository.h"
#include "sample_inventory_fixture.h"

namespace zelmora_test {
namespace {

using zelmora::WarningStockStatusEnum;

// The identifiers are keys in the sample shop's data; the tests compare rows by id and check the
// shown names separately.
constexpr const char* kReportCentral = "hcm-warehouse-1";  // "Kho Trung Tâm"
constexpr const char* kReportCoffee = "hcm-material-1";    // "Cà phê hạt", kg and g

QString qtext(const char* utf8) {
  return QString::fromUtf8(utf8);
}

class SampleStockReportsTest : public SampleInventoryClientTest {
 protected:
  void SetUp() override {
    // The base setup has to come first, because the repository on the next line is built over the
    // `client` that the base class provides.
    SampleInventoryClientTest::SetUp();
    reports = std::make_unique<zelmora::InvReportRepositoryImpl>(client);
  }
  std::unique_ptr<zelmora::InvReportRepositoryImpl> reports;
};

TEST_F(SampleStockReportsTest, APeriodsStockOfOneWarehouseReconcilesInUnitsAndCents) {
  const zelmora::IngredientStockListModel page = runTask(reports->getIngredientStock(
      100, 0,
      {.warehouseId = qtext(kReportCentral),
       .dateRange =
           std::vector{qtext("2025-12-02T00:00:00.000Z"), qtext("2026-01-01T00:00:00.000Z")},
       .isActive = true}));
  ASSERT_FALSE(page.data.empty());
  // The total equals the number of returned rows only while the whole result fits into one answer
  // of 100 rows, so a filter that matched more would fail here.
  EXPECT_EQ(page.total, static_cast<int>(page.data.size()));
  const auto coffee = std::find_if(page.data.begin(), page.data.end(), [](const auto& row) {
    return row.ingredientId == qtext(kReportCoffee);
  });
  ASSERT_NE(coffee, page.data.end());
  EXPECT_EQ(coffee->ingredientName, qtext("Cà phê hạt"));
  // The same stock is given once per unit and the two must agree: 42,500 g / 1,000 = 42.5 kg.
  EXPECT_EQ(coffee->inStockEnd,
            zelmora::StockQuantityMap::read(zelmora::Json{{"g", 42500.0}, {"kg", 42.5}}));
  EXPECT_EQ(coffee->inStockEnd->entry(0).key, "g") << "the shop's order";
  EXPECT_EQ(coffee->measureUnits,
            zelmora::StockQuantityMap::read(zelmora::Json{{"g", "Gram"}, {"kg", "Kilogram"}}));
  EXPECT_EQ(coffee->measureUnits->entry(0).key, "g") << "the shop's order";
  // 42.5 kg at 25,000,000 cents per kg is 1,062,500,000 cents. A double holds both factors and the
  // product exactly, so plain equality is enough.
  EXPECT_EQ(coffee->amountEnd, 42.5 * 25'000'000);  // cents
  // The amounts must balance to the cent: what was there at the start, plus imports, less losses
  // and exports, is what remains at the end.
  EXPECT_EQ(
      *coffee->amountBegin + *coffee->amountImport - *coffee->amountLost - *coffee->amountExport,
      *coffee->amountEnd);

  // A material whose quantities the shop sends as numeric texts keeps them so.
  const zelmora::IngredientStockListModel all =
      runTask(reports->getIngredientStock(100, 0, {.isActive = true}));
  // Only the active filter is set here, with no warehouse and no period. The 34 is tied to the
  // sample data and has to follow any change to its active materials.
  EXPECT_EQ(all.total, 34);
  EXPECT_TRUE(std::any_of(all.data.begin(), all.data.end(), [](const auto& row) {
    // The null and empty checks come first because `entry(0)` needs at least one quantity to read.
    return row.inStock && !row.inStock->empty() && row.inStock->entry(0).value.isText();
  }));
}

TEST_F(SampleStockReportsTest, TheFilterListsHoldActiveMaterialsAndLiveWarehouses) {
  const std::vector<zelmora::IngredientModel> materials =
      runTask(reports->getIngredientsInStockReport());
  const auto coffee = std::find_if(materials.begin(), materials.end(),
                                   [](const auto& m) { return m.id == qtext(kReportCoffee); });
  ASSERT_NE(coffee, materials.end());
  // Comparing whole models also pins the fields not named here: they must keep their defaults, so
  // the list carries an id and a name and nothing else.
  EXPECT_EQ(*coffee,
            (zelmora::IngredientModel{.id = qtext(kReportCoffee), .name = qtext("Cà phê hạt")}));

  const std::vector<zelmora::WarehouseModel> warehouses =
      runTask(reports->getWarehousesInStockReport());
  std::vector<QString> ids;
  // A warehouse without an id becomes a null string, which matches neither of the ids searched for
  // below.
  for (const auto& w : warehouses) ids.push_back(w.id.value_or(QString()));
  EXPECT_NE(std::find(ids.begin(), ids.end(), qtext(kReportCentral)), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), qtext("hcm-warehouse-12")), ids.end());  // deleted
}

TEST_F(SampleStockReportsTest, TheSummaryCountsMatchAWarningPagePerStatus) {
  const zelmora::WarningStockSummaryModel summary =
      runTask(reports->getSummaryWarningStock(qtext(kReportCentral)));
  // The counts are pinned once here and then serve as the expected sizes of the three warning
  // pages below.
  EXPECT_EQ(summary, (zelmora::WarningStockSummaryModel{12, 1, 1}));
  struct Case {
    WarningStockStatusEnum status;
    int count;
  };
  using enum WarningStockStatusEnum;
  for (const Case& c :
       {Case{inStock, summary.amountInStock}, Case{warningStock, summary.amountWarningStock},
        Case{outOfStock, summary.amountOutOfStock}}) {
    // The three statuses share the same assertions, so the trace tells which one failed.
    SCOPED_TRACE(zelmora::warningStockStatusValue(c.status));
    const zelmora::WarningStockListModel page = runTask(reports->getWarningStock(
        100, 0, {.warehouseId = qtext(kReportCentral), .status = std::vector{c.status}}));
    EXPECT_EQ(page.total, c.count);
    // This stops the test on a short or long page. Together with the total it shows that all rows
    // of the status came back in one answer.
    ASSERT_EQ(page.data.size(), static_cast<std::size_t>(c.count));
    for (const auto& row : page.data) {
      EXPECT_EQ(row.status, c.status);
      EXPECT_TRUE(row.inStock && row.warningStock);
    }
  }
  // A name search, padded, in its own case.
  const zelmora::WarningStockListModel pearls = runTask(reports->getWarningStock(
      10, 0, {.warehouseId = qtext(kReportCentral), .ingredientName = qtext("  trân châu ")}));
  // Reading `data[0]` below needs a row, so a search without a hit has to end the test here.
  ASSERT_EQ(pearls.total, 1);
  // `inStock` is the enumerator brought in by `using enum` above, not the row's field of the same
  // name.
  EXPECT_EQ(pearls.data[0].status, inStock);
}

TEST_F(SampleStockReportsTest, WarehouseValuesTopMaterialsAndARebuiltReport) {
  const std::vector<zelmora::WarehouseStockValueModel> values =
      runTask(reports->getWarehouseStockValues());
  EXPECT_GE(values.size(), 9u);  // inactive warehouses too
  const auto central = std::find_if(values.begin(), values.end(), [](const auto& v) {
    return v.warehouseId == qtext(kReportCentral);
  });
  ASSERT_NE(central, values.end());
  EXPECT_EQ(central->warehouseName, qtext("Kho Trung Tâm"));
  // This agrees with the summary test for the same warehouse: 12 + 1 = 13, with the one material
  // that is out of stock left out.
  EXPECT_EQ(central->totalIngredientCount, 13.0);  // in stock and under the warning level
  EXPECT_GT(central->totalStockValue, 0.0);

  // The shop's clock stands at 2026-01-01: the last 30 days.
  const zelmora::IngredientTransactionStatListModel ranking =
      runTask(reports->getTopIngredientsByTransactions(
          {qtext("2025-12-02T00:00:00.000Z"), qtext("2026-01-01T00:00:00.000Z")}, 10));
  // The flag is checked apart from the rows, so a failed ranking is reported as such and not
  // merely as an empty list.
  EXPECT_FALSE(ranking.failed);
  const std::vector<zelmora::IngredientTransactionStatModel>& top = ranking.data;
  ASSERT_FALSE(top.empty());
  EXPECT_LE(top.size(), 10u);
  EXPECT_EQ(top[0].ingredientId, qtext(kReportCoffee));
  EXPECT_EQ(top[0].ingredientName, qtext("Cà phê hạt"));
  EXPECT_EQ(top[0].transactionCount, 9);
  EXPECT_EQ(top[0].totalQty, 12.572);
  // The median is far from the mean, 12.572 / 9 or about 1.4, so a mean returned in its place
  // would not pass.
  EXPECT_EQ(top[0].medianQty, 0.5);

  EXPECT_TRUE(runTask(reports->updateRecreateStockReport(qtext(kReportCoffee))));
  try {
    // An unknown material has to throw. The next line is reached only when it does not, and the
    // handler then checks that the shop's own key ends the message.
    runTask(reports->updateRecreateStockReport(qtext("nope")));
    ADD_FAILURE() << "no error";
  } catch (const zelmora::InventoryReportError& error) {
    EXPECT_EQ(error.message(), qtext("Failed to recreate stock report: ingredient_not_found"));
  }
}

}  // namespace
}  // namespace zelmora_test
