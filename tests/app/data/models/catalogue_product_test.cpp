/*
 * Checks how a product is read from JSON, written back and compared with another cart line. The
 * codec tests start from a full fixture file and from an empty object, then go through single
 * fields to separate values that fall back to a default from those that fail the whole decode. The
 * last tests concern the comparison form made by copyWithoutQuantity, which resets fields that do
 * not distinguish one item from another. They share a cart line built from the same fixture, so an
 * edit to that file can affect both groups. Each change is applied to a fresh copy of that line.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <functional>

#include "app/data/models/product.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// EXPECT is used because ASSERT needs a function returning void. A file that cannot be opened is
// reported by name, after which the function still returns, with empty text.
std::string fixtureText(const char* name) {
  QFile file(zelmora_test::fixturesPath(u"models/fixtures/catalogue/") + QString::fromUtf8(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll().toStdString();
}

// The fixture must give values to the fields checked here and list its keys in the encoder's
// order, since the comparison at the end is on text.
TEST(ProductCodecTest, FullFixtureDecodesEveryFieldAndWritesTheSameJson) {
  const Json sent = parseJson(fixtureText("product_full.json"));
  const Product p = Product::fromJson(sent);

  EXPECT_EQ(p.id, qs("p1"));
  EXPECT_EQ(p.price, 45000.0);
  EXPECT_EQ(p.visibility, ItemVisibilityEnum::visible);
  EXPECT_EQ(p.takeawayAllowance, true);
  EXPECT_EQ(p.isTopping, false);
  EXPECT_TRUE(p.applyToppingBySize);
  EXPECT_EQ(p.type, ProductType::configurable);
  EXPECT_EQ(p.quantity, 3);
  EXPECT_EQ(p.seat, 2);
  // The size checks below index the first element, so the test has to stop here if the list is
  // empty. The groups need the same guard because they are optional.
  ASSERT_EQ(p.productSizes.size(), 1u);
  EXPECT_EQ(p.productSizes[0].visibility, ItemVisibilityEnum::unavailable);
  ASSERT_TRUE(p.productSizes[0].linkedProductGroups);
  EXPECT_EQ(p.productSizes[0].linkedProductGroups->at(0).minTopping, 1);
  EXPECT_EQ(p.productSizes[0].discount->price, 1000.0);
  EXPECT_EQ(p.discount->discountAction, DiscountAction::fixed_amount);
  EXPECT_EQ(p.discount->jsonOpeningHours.at(0).type, OpeningHour::kEveryDay);
  const LinkedProduct& entry = p.linkedProductGroups.at(0).linkedProducts.at(0);
  EXPECT_EQ(p.linkedProductGroups[0].type, LinkedProductType::modifiers);
  EXPECT_EQ(entry.quantity, 2);
  EXPECT_EQ(entry.visibility, ItemVisibilityEnum::unavailable);
  EXPECT_EQ(entry.metaData, (LinkedProductMetadata{4000.0, 5000.0, 400.0}));
  EXPECT_EQ(p.openingHours.at(0).timeRanges.at(0).sizePrices.at(0).price, 38000.0);
  EXPECT_EQ(p.settingPrices.at(0).endAt, DateTime::utc(2024, 5, 31, 23, 59, 59));
  EXPECT_EQ(p.priority.at(0).channel, ChannelEnum::pos);
  EXPECT_EQ(p.priority.at(0).categoryId, qs("c1"));
  EXPECT_EQ(p.fixedPrice, 42000.0);

  // Both sides are dumped from parsed JSON, so the spacing and line breaks of the fixture file do
  // not matter, only its content and key order.
  EXPECT_EQ(dumpJson(p.toJson()), dumpJson(sent));
  // Equal text alone would not show that the written JSON can be read again, so the output is
  // decoded once more and compared as a product.
  EXPECT_EQ(Product::fromJson(p.toJson()), p);
}

// Decoding nothing must equal a default-built product, so the defaults in the type and those in
// the decoder cannot drift apart. Quantity starts at 1, not 0.
TEST(ProductCodecTest, EmptyObjectTakesTheDefaults) {
  const Product p = Product::fromJson(Json::object());
  EXPECT_EQ(p, Product{});
  EXPECT_EQ(p.price, 0.0);
  EXPECT_EQ(p.quantity, 1);
  EXPECT_EQ(p.type, ProductType::simple);
  EXPECT_EQ(dumpJson(p.toJson()),
            R"({"id":null,"name":null,"price":0.0,"photo":null,"visibility":null,)"
            R"("description":null,"takeawayAllowance":null,"isTopping":null,"tax":null,)"
            R"("thumbnail":null,"applyToppingBySize":false,"isPriceIncludedTax":null,)"
            R"("productSizes":[],"productOptionTypes":[],"linkedProductGroups":[],"quantity":1,)"
            R"("totalPrice":0.0,"priceWithoutDiscount":0.0,"taxAmount":0.0,"discount":null,)"
            R"("type":"simple","isCreateQuickly":false,"isInventoryTracking":false,)"
            R"("openingHours":[],"settingPrices":[],"priority":[],"discounts":[],"skuCode":null,)"
            R"("seat":null,"backgroundColor":null,"fixedPrice":null})");

  const ProductSize size = ProductSize::fromJson(Json::object());
  EXPECT_FALSE(size.linkedProductGroups);  // none, while a product's groups are an empty list
  EXPECT_EQ(dumpJson(size.toJson()),
            R"({"id":null,"productId":null,"size":null,"price":0.0,"linkedProductGroups":null,)"
            R"("discount":null,"sizeDescription":null,"visibility":null,"discounts":[]})");
}

// An unknown product type falls back to simple, and an explicit null is treated like a missing
// key, so quantity becomes 1. Whole-number fields drop the fraction toward zero: 2.9 gives 2 and
// -1.5 gives -1.
TEST(ProductCodecTest, FieldRules) {
  struct Case {
    const char* json;
    std::function<bool(const Product&)> holds;
  };
  const Case cases[] = {
      {R"({"type":"combo"})", [](const Product& p) { return p.type == ProductType::simple; }},
      {R"({"type":"gift_card"})",
       [](const Product& p) { return p.type == ProductType::gift_card; }},
      {R"({"quantity":null,"price":null})",
       [](const Product& p) { return p.quantity == 1 && p.price == 0; }},
      {R"({"quantity":2.9,"seat":-1.5,"price":12500})",
       [](const Product& p) { return p.quantity == 2 && p.seat == -1 && p.price == 12500.0; }},
      {R"({"visibility":null})", [](const Product& p) { return !p.visibility; }},
      {R"({"visibility":"hidden"})",
       [](const Product& p) { return p.visibility == ItemVisibilityEnum::hidden; }},
      // Line state in the JSON is not read.
      {R"({"note":"x","uuid":"u","isDetail":true,"metaData":{}})",
       [](const Product& p) { return p == Product{}; }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds(Product::fromJson(parseJson(c.json)))) << c.json;
}

// A "type" failure means the wrong kind of JSON value, a "format" failure a string that cannot be
// read as the enum or date it stands for. So "tomorrow" is a format failure and the number
// 20240301 a type failure. One bad nested field is enough to fail the product, and the path says
// where.
TEST(ProductCodecTest, WrongTypesFailTheWholeDecode) {
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {R"({"visibility":"gone"})", "format at visibility"},
      {R"({"productSizes":[{"visibility":"Visible"}]})", "format at productSizes[0].visibility"},
      {R"({"name":12})", "type at name"},
      {R"({"productSizes":{}})", "type at productSizes"},
      {R"({"discount":"d1"})", "type at discount"},
      {R"({"discounts":[1]})", "type at discounts[0]"},
      {R"({"linkedProductGroups":[{"type":"toppings"}]})", "format at linkedProductGroups[0].type"},
      {R"({"settingPrices":[{"startAt":"tomorrow"}]})", "format at settingPrices[0].startAt"},
      {R"({"settingPrices":[{"endAt":20240301}]})", "type at settingPrices[0].endAt"},
      {R"({"productOptionTypes":[{"productOptions":[{"name":1}]}]})",
       "type at productOptionTypes[0].productOptions[0].name"},
      {R"({"priority":[{"channel":3}]})", "type at priority[0].channel"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decodeFailure([&] { Product::fromJson(parseJson(c.json)); }), c.failure) << c.json;
}

// Only the id survives the round trip. Note, line id, order item id, manual discount, detail flag
// and billing metadata are all lost, so JSON made this way cannot restore a cart line.
TEST(ProductCodecTest, EncodingACartLineDropsItsLineState) {
  Product line;
  line.id = qs("p1");
  line.note = qs("no ice");
  line.uuid = qs("line-1");
  line.orderItemId = qs("oi-1");
  line.manualDiscount = DiscountModel{.id = qs("m")};
  line.isDetail = true;
  line.metaData = BillableProductMetadata{DateTime::utc(2024, 3, 1, 10)};
  Product expected;
  expected.id = qs("p1");
  EXPECT_EQ(Product::fromJson(line.toJson()), expected);
}

// The type is written as its word, and whole amounts keep their ".0" while the quantity stays an
// integer.
TEST(ItemToCalPriceTest, WritesTheTypeAsItsString) {
  const ItemToCalPrice item{qs("p1"), 2, 12500.0, 1000.0, ProductType::billable};
  EXPECT_EQ(dumpJson(item.toJson()),
            R"({"id":"p1","qty":2,"price":12500.0,"taxAmount":1000.0,"type":"billable"})");
}

// A cart line with a chosen size, options, groups with metadata and a billing state.
Product cartLine() {
  // The fixture has to contain a size with groups and an option type with at least two options:
  // the first is selected here, and a case below selects the second.
  Product p = Product::fromJson(parseJson(fixtureText("product_full.json")));
  p.productSizes[0].isSelected = true;
  (*p.productOptionTypes[0].productOptions)[0].isSelected = true;
  // An entry without metadata, so the group does not consist only of entries that carry it.
  LinkedProduct jelly;
  jelly.name = qs("Jelly");
  jelly.quantity = 1;
  (*p.productSizes[0].linkedProductGroups)[0].linkedProducts.push_back(jelly);
  p.uuid = qs("line-1");
  p.note = qs("no ice");
  p.metaData = BillableProductMetadata{DateTime::utc(2024, 3, 1, 10)};
  return p;
}

// Two lines count as the same item when their comparison forms are equal. Amounts, ids of the line
// and descriptive fields may differ; what the customer chose, the seat, the note, a manual
// discount and the billing state may not.
TEST(ProductComparisonFormTest, WhichDifferencesKeepTwoLinesTheSameItem) {
  const Product base = cartLine();
  // The change text only labels a failure, and apply makes the one edit that the row is about.
  const struct {
    const char* change;
    bool sameItem;
    std::function<void(Product&)> apply;
  } cases[] = {
      {"quantity", true, [](Product& p) { p.quantity = 7; }},
      {"line id", true, [](Product& p) { p.uuid = qs("line-2"); }},
      {"order item id", true, [](Product& p) { p.orderItemId = qs("oi-9"); }},
      {"amounts", true,
       [](Product& p) {
         p.totalPrice = 1;
         p.priceWithoutDiscount = 2;
         p.taxAmount = 3;
       }},
      {"linked product metadata", true,
       [](Product& p) { p.linkedProductGroups[0].linkedProducts[0].metaData.reset(); }},
      {"size group metadata", true,
       [](Product& p) {
         (*p.productSizes[0].linkedProductGroups)[0].linkedProducts[0].metaData =
             LinkedProductMetadata{1.0, 2.0, 3.0};
       }},
      {"description, visibility, detail, priorities", true,
       [](Product& p) {
         p.description = qs("other");
         p.visibility = ItemVisibilityEnum::hidden;
         p.isDetail = true;
         p.isCreateQuickly = false;
         p.priority.clear();
       }},
      {"note", false, [](Product& p) { p.note = qs("extra ice"); }},
      {"seat", false, [](Product& p) { p.seat = 3; }},
      {"chosen size", false, [](Product& p) { p.productSizes[0].isSelected = false; }},
      {"chosen option", false,
       [](Product& p) { (*p.productOptionTypes[0].productOptions)[1].isSelected = true; }},
      {"manual discount", false,
       [](Product& p) { p.manualDiscount = DiscountModel{.id = qs("m")}; }},
      {"linked quantity", false,
       [](Product& p) { p.linkedProductGroups[0].linkedProducts[0].quantity = 1; }},
      {"billing state", false, [](Product& p) { p.metaData.reset(); }},
  };
  for (const auto& c : cases) {
    // A new copy for each row keeps one edit from carrying over into the next comparison.
    Product other = base;
    c.apply(other);
    // Both sides are reduced to the comparison form. Comparing the plain products would let a
    // differing quantity separate two lines of the same item.
    EXPECT_EQ(other.copyWithoutQuantity() == base.copyWithoutQuantity(), c.sameItem) << c.change;
  }
}

TEST(ProductComparisonFormTest, ResetsLineFieldsAndEmptiesMetadata) {
  Product line = cartLine();
  // Its groups are unset here, and the comparison form turns them into an empty list, so a size
  // with no list and one with an empty list compare alike.
  line.productSizes.push_back(ProductSize{});  // a size without groups
  const BillableProductMetadata billing{DateTime::utc(2024, 3, 1, 11)};
  // Metadata passed in replaces the line's own in the copy. Called without an argument, as in the
  // last check, the method keeps what the line has.
  const Product form = line.copyWithoutQuantity(billing);

  EXPECT_EQ(form.quantity, 1);
  EXPECT_EQ(form.totalPrice, 0.0);
  EXPECT_FALSE(form.isCreateQuickly);
  EXPECT_TRUE(form.priority.empty());
  EXPECT_FALSE(form.description);
  EXPECT_FALSE(form.visibility);
  EXPECT_FALSE(form.uuid);
  // The note is kept on purpose of the comparison: "no ice" and "extra ice" have to remain
  // separate lines.
  EXPECT_EQ(form.note, qs("no ice"));
  EXPECT_EQ(form.metaData, billing);
  // Linked product metadata is set to a default value, not removed. That gives entries with
  // different metadata and entries with none the same form, which the table above relies on.
  EXPECT_EQ(form.linkedProductGroups[0].linkedProducts[0].metaData, LinkedProductMetadata{});
  EXPECT_EQ(form.productSizes[1].linkedProductGroups, std::vector<LinkedProductGroup>{});
  EXPECT_EQ(line.copyWithoutQuantity().metaData, line.metaData);
}

}  // namespace
}  // namespace zelmora
