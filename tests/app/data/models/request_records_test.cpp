// The request records and enums (codec, titles, the copy of a line) and the request forms'
// utilities.
#include <gtest/gtest.h>

#include "app/common/json/json_codec.h"
#include "app/data/models/inventory/audit_models.h"
#include "app/data/models/inventory/inventory_util.h"
#include "app/data/models/model_texts.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

using inventory::RequestTransactionStatusEnum;
using inventory::TransactionTypeEnum;
using test::qs;

// Asking for the wire text of unknown gives no value, so a caller must handle the empty case
// before sending. The way back is total: text that matches no known type, including the right name
// in capitals, the word unknown itself and a missing value, becomes unknown and raises no error.
TEST(RequestRecordsTest, TypesKeepUnknownOutOfTheWireAndTitlesFollowTheLanguage) {
  EXPECT_FALSE(inventory::value(TransactionTypeEnum::unknown));
  EXPECT_EQ(inventory::value(TransactionTypeEnum::transferFromLostToDestruction),
            qs("transfer_from_lost_to_destruction"));
  EXPECT_EQ(
      inventory::value(inventory::CreateTransactionTypeEnum::transferFromWarehousesToDestruction),
      qs("transfer_from_warehouses_to_destruction"));
  EXPECT_EQ(inventory::transactionTypeFromString(qs("import_from_order_to_warehouses")),
            TransactionTypeEnum::importFromOrderToWarehouses);
  for (const std::optional<QString>& text :
       {std::optional<QString>(qs("IMPORT_FROM_ORDER_TO_WAREHOUSES")),
        std::optional<QString>(qs("unknown")), std::optional<QString>()})
    EXPECT_EQ(inventory::transactionTypeFromString(text), TransactionTypeEnum::unknown);
  // Vector equality compares order as well as content, so reordering these three types fails here
  // too.
  EXPECT_EQ(inventory::createTransactionTypes(),
            (std::vector{TransactionTypeEnum::importFromVendorsToWarehouses,
                         TransactionTypeEnum::transferFromWarehousesToVendors,
                         TransactionTypeEnum::transferFromWarehousesToWarehouses}));

  // The record's encoder writes the word unknown where value() above gives nothing. Decoding that
  // word falls back to unknown, which is why the row still round-trips.
  RequestTransactionModel row{.transactionType = TransactionTypeEnum::unknown};
  EXPECT_EQ(row.toJson()["transactionType"], "unknown");
  EXPECT_EQ(RequestTransactionModel::fromJson(row.toJson()), row);

  {
    // The inner braces destroy this language object before the Vietnamese one is built, so the two
    // don't overlap.
    test::ScopedLanguage en("en");
    EXPECT_EQ(inventory::title(TransactionTypeEnum::importFromVendorsToWarehouses),
              qs("Import from vendor to warehouse"));
    EXPECT_EQ(inventory::title(RequestTransactionStatusEnum::requested), qs("Requested"));
    // A type without a title yields an empty string, not a key or a placeholder.
    EXPECT_EQ(inventory::title(TransactionTypeEnum::unknown), QString());
  }
  test::ScopedLanguage vi("vi");
  EXPECT_EQ(inventory::title(TransactionTypeEnum::transferFromWarehousesToWarehouses),
            qs("Vận chuyển đến kho khác"));
  EXPECT_EQ(inventory::title(RequestTransactionStatusEnum::requested), qs("Đã yêu cầu"));
}

TEST(RequestRecordsTest, LinesDecodeNumbersStrictlyAndCopyOnlyWhatIsGiven) {
  const TransactionItemModel line = TransactionItemModel::fromJson(
      parseJson(R"({"requestQuantity":5,"unitCost":25000,"ratio":1000})"));
  // A JSON integer is accepted for a floating-point field, so 5 reads as 5.0. Text that merely
  // looks like a number is refused with JsonError.
  EXPECT_EQ(line.requestQuantity, 5.0);
  EXPECT_THROW(TransactionItemModel::fromJson(parseJson(R"({"requestQuantity":"5"})")), JsonError);

  // The copy names one field. Putting the old quantity back and comparing whole records then shows
  // that unitCost, ratio and the rest came through unchanged.
  TransactionItemModel changed = line.copyWith({.requestQuantity = 3});
  EXPECT_EQ(changed.requestQuantity, 3.0);
  changed.requestQuantity = line.requestQuantity;
  EXPECT_EQ(changed, line);
  // An empty optional means "keep the old value", so copyWith can't be used to clear a field.
  EXPECT_EQ(line.copyWith({.unitCost = std::nullopt}).unitCost, 25000.0);

  const std::string keys = dumpJson(TransactionItemModel{}.toJson());
  // Position 1 is right after the opening brace. It also shows that the key is written for a
  // record with nothing set.
  EXPECT_EQ(keys.find("\"ingredientId\""), 1u);  // first, in the record's order
  const auto detail = RequestTransactionDetailModel::fromJson(parseJson(
      R"({"totalAmount":1234.75,"execDate":"2026-01-01T00:00:00.000Z","ingredients":null})"));
  EXPECT_EQ(detail.totalAmount, 1234.75);
  EXPECT_EQ(detail.execDate, qs("2026-01-01T00:00:00.000Z"));
  // A null list stays absent and isn't turned into an empty one.
  EXPECT_FALSE(detail.ingredients);
  // The ready-made empty result counts as the last page, so a caller that loads until
  // hasReachedMax stops at once.
  EXPECT_TRUE(RequestTransactionListResult::empty().hasReachedMax);
}

TEST(RequestRecordsTest, QuantityTextRoundingAndTheStockCheck) {
  // Whole numbers lose their decimal point and trailing zeros go, but nothing is rounded: 0.1 +
  // 0.2 shows its full 17 significant digits.
  const std::pair<double, const char*> texts[] = {
      {3.0, "3"}, {-2.0, "-2"}, {2.50, "2.5"}, {0.1 + 0.2, "0.30000000000000004"}};
  for (const auto& [quantity, text] : texts)
    EXPECT_EQ(InventoryUtil::formatQty(quantity), qs(text));
  // Transfers are rounded to six decimals. One third becomes 0.333333, and 2.0000004 falls back to
  // 2.0 because its excess lies in the seventh decimal.
  EXPECT_EQ(InventoryUtil::transferQuantityFraction(1.0 / 3), 0.333333);
  EXPECT_EQ(InventoryUtil::transferQuantityFraction(2.0000004), 2.0);

  struct Check {
    std::optional<double> stock, request;
    bool ok;
  };
  // The request may exceed the stock by a hair: against 5, 5.004 passes and 5.006 fails. A request
  // of zero fails even with 10 in stock, and so does a missing value on either side.
  const Check checks[] = {
      {5, 5, true},   {5, 5.004, true},         {5, 5.006, false},       {0, 0, false},
      {10, 0, false}, {std::nullopt, 1, false}, {1, std::nullopt, false}};
  // The -1 only stands in for a missing value in the failure message; the check itself receives
  // the empty optional.
  for (const Check& c : checks)
    EXPECT_EQ(InventoryUtil::compareStockQty(c.stock, c.request), c.ok)
        << c.stock.value_or(-1) << " " << c.request.value_or(-1);
}

TEST(RequestRecordsTest, ACodeUsesTheTwentyFourHourClockOfTheDatesZone) {
  // Pinning the zone makes the local dates below, and the digits made from them, independent of
  // the machine's own setting.
  zelmora_test::ScopedTimeZone zone("Asia/Ho_Chi_Minh");
  // The prefix is trimmed and put in capitals, then a dash and year, month, day, hour and minute
  // follow without separators. Here 15:05 gives 1505, which a twelve-hour clock would confuse with
  // 03:05.
  EXPECT_EQ(InventoryUtil::generateTransactionCode(DateTime::local(2024, 5, 1, 15, 5), qs("inv ")),
            qs("INV-202405011505"));
  // A blank prefix falls back to INV, and midnight is written as 00, not 12.
  EXPECT_EQ(InventoryUtil::generateTransactionCode(DateTime::local(2024, 5, 1, 0, 5), qs("  ")),
            qs("INV-202405010005"));
  EXPECT_EQ(InventoryUtil::generateTransactionCode(DateTime::local(2024, 5, 1, 3, 5), qs("lc")),
            qs("LC-202405010305"));
}

TEST(RequestRecordsTest, TheJoinConvertsStockToTheLinesUnitAndKeepsCents) {
  const IngredientModel coffee{
      .id = qs("m1"), .purchaseMeasureCode = qs("kg"), .costPerUnit = 12345};
  const IngredientModel milk{.id = qs("m2"), .purchaseMeasureCode = qs("l")};
  const IngredientModel sugar{.id = qs("m3"), .purchaseMeasureCode = qs("kg")};
  // Ratios say how many of a row's units make up one reference unit, so a quantity moves between
  // units as quantity / own ratio * target ratio.
  const std::vector<IngredientQuantityItemModel> stock = {
      {.inStockQty = 2, .ingredientId = qs("m1"), .ratio = 1},
      {.inStockQty = 3, .lostQty = 1, .ingredientId = qs("m2"), .ratio = 3}};
  const std::vector<TransactionItemModel> lines = {
      {.ingredientId = qs("m1"), .measureUnitCode = qs("g"), .ratio = 1000}};

  // Coffee is listed twice on purpose, and sugar has neither a stock row nor a line.
  const auto joined =
      InventoryUtil::mapIngredientQuantities({coffee, milk, sugar, coffee}, lines, stock, true);
  ASSERT_EQ(joined.size(), 3u);  // a repeated material keeps its first place
  EXPECT_EQ(joined[0].first, qs("m1"));
  // Two kilograms at ratio 1 become 2 / 1 * 1000 = 2000 in the line's unit, grams.
  EXPECT_EQ(joined[0].second.inStockQty, 2000.0);
  EXPECT_EQ(joined[0].second.measureUnitCode, qs("g"));
  EXPECT_EQ(joined[0].second.ratio, 1000.0);
  EXPECT_EQ(joined[0].second.costPerUnit, 12345.0);      // cents, unchanged
  EXPECT_EQ(joined[1].second.measureUnitCode, qs("l"));  // no line: the purchase unit at 1
  EXPECT_EQ(joined[1].second.ratio, 1.0);
  // Milk is stocked at ratio 3 and shown at ratio 1, so 3 / 3 = 1 in stock and 1 / 3 lost, rounded
  // to six decimals.
  EXPECT_EQ(joined[1].second.inStockQty, 1.0);
  EXPECT_EQ(joined[1].second.lostQty, 0.333333);
  // Without a stock row or a cost the joined values are zero, not absent.
  EXPECT_EQ(joined[2].second.inStockQty, 0.0);
  EXPECT_EQ(joined[2].second.costPerUnit, 0.0);

  // With the last argument true, an empty stock list empties the whole result, although sugar
  // above was kept while other materials had stock. With false the materials are listed even when
  // there is no stock at all.
  EXPECT_TRUE(InventoryUtil::mapIngredientQuantities({coffee}, lines, {}, true).empty());
  EXPECT_EQ(InventoryUtil::mapIngredientQuantities({coffee, milk}, {}, {}, false).size(), 2u);
  EXPECT_TRUE(InventoryUtil::mapIngredientQuantities({}, lines, stock, false).empty());
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

TEST(AuditRecordsTest, StatusTitlesFollowTheLanguage) {
  {
    test::ScopedLanguage en("en");
    EXPECT_EQ(title(StatusAuditEnum::balance), modelText("inventory.balanced"));
    // If the lookup merely returned its key, the equality above could hold without any
    // translation; this line rules that out.
    EXPECT_NE(title(StatusAuditEnum::balance), test::qs("inventory.balanced"));
  }
  test::ScopedLanguage vi("vi");
  EXPECT_EQ(title(StatusAuditEnum::draft), modelText("inventory.draft"));
  EXPECT_NE(title(StatusAuditEnum::draft), test::qs("inventory.draft"));
  // The wire value stays in English while the language is Vietnamese.
  EXPECT_EQ(value(StatusAuditEnum::success), test::qs("success"));
}

TEST(AuditRecordsTest, ACountRowFromAStockLineAndItsCopy) {
  // Neither a stock figure nor a nested ingredient is given, so the row needs defaults: zero
  // stock, no measures and an empty name. The id comes from the stock line itself, and the actual
  // quantity stays absent, distinct from zero.
  const IngredientQuantityModel bare{.inStockQty = std::nullopt, .ingredientId = test::qs("m1")};
  const auto row =
      IngredientQuantityExtension::toIngredientItemModifierDataProps(bare, test::qs("kg"));
  EXPECT_EQ(row.inStockQty, 0.0);
  EXPECT_TRUE(row.recipeMeasures.empty());
  EXPECT_EQ(row.name, QString());
  EXPECT_EQ(row.ingredientId, test::qs("m1"));
  EXPECT_FALSE(row.actualQty);

  const IngredientQuantityModel stocked{
      .inStockQty = 4,
      .ingredient =
          LostReportIngredientModel{
              .name = test::qs("Cà phê"),
              .sku = test::qs("NL-1"),
              .recipeMeasures = std::vector{IngredientRecipeMeasureDetailModel{
                  .measureUnitCode = test::qs("g"), .ratio = 1000}}},
      .ingredientId = test::qs("m2")};
  // The last two arguments are the actual quantity and the stock to show: the row reports 4000,
  // not the 4 held by the stock line. Name, SKU and measures come from the nested ingredient.
  const auto counted = IngredientQuantityExtension::toIngredientItemModifierDataProps(
      stocked, test::qs("g"), 3.5, 4000);
  EXPECT_EQ(counted.inStockQty, 4000.0);
  EXPECT_EQ(counted.actualQty, 3.5);
  EXPECT_EQ(counted.name, test::qs("Cà phê"));
  EXPECT_EQ(counted.sku, test::qs("NL-1"));
  EXPECT_EQ(counted.recipeMeasures.size(), 1u);
  EXPECT_EQ(counted.copyWith({}).actualQty, 3.5);  // never cleared
  EXPECT_EQ(counted.copyWith({.actualQty = 2}).actualQty, 2.0);
  EXPECT_EQ(counted.copyWith({.measureUnitCode = test::qs("kg")}).name, counted.name);
}

}  // namespace
}  // namespace zelmora
