// The kitchen ticket bound from the kitchen template: which lines a station shows and how each
// becomes a row (portions, combo components, captured rows and their shares, matching, the
// quantity fallbacks, modifiers and add-ons), the header values and currency, the failure
// results, the style block, and the sample café's template bound for three tickets in both
// languages. A fake order repository, a fixed clock and a fixed zone.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/receipt_api.h"
#include "app/data/repositories/app_repository.h"
#include "app/data/repositories/kitchen_receipt_rows.h"
#include "app/data/repositories/receipt_repository_impl.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "receipt_test_support.h"
#include "repository_fixture.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_paths.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The one text callers get for any failed ticket, whether the order, the lines or the binding were
// at fault.
constexpr const char* kFailure = "Failed to retrieve kitchen receipt template";

// The café's order: drinks, a cake, a two-part combo and a line voided earlier. Cents.
const char* const kOrder = R"({
  "id": "o-1", "incrementId": 1042, "toGo": false, "tableName": "T5", "pax": 3,
  "createdAt": "2026-03-05T02:15:00Z", "updatedAt": "2026-03-05T02:20:00Z",
  "orderItems": [
    {"id": "l1", "productId": "p-latte", "categoryId": "c-drink", "productName": "Latte",
     "qty": 3, "price": 4500, "note": "No ice",
     "optionTypes": [{"name": "Sugar", "options": ["Less", " "]}],
     "linkedProductGroups": [{"name": "Toppings", "type": "addons",
       "linkedProducts": [{"name": "Pearl", "qty": 1, "price": 500}]}]},
    {"id": "l2", "productId": "p-cake", "categoryId": "c-cake", "productName": "Cheesecake",
     "qty": 1, "price": 6000},
    {"id": "l3", "productId": "p-combo", "categoryId": "c-combo",
     "productName": "Breakfast combo", "qty": 2, "price": 12000, "productType": "bundle",
     "linkedProductGroups": [{"name": "Parts", "type": "addons", "linkedProducts": [
       {"name": "Croissant", "qty": 1},
       {"name": "Espresso", "qty": 2, "optionTypes": [{"name": "Shot", "options": ["Double"]}]},
       {"name": "Gone", "qty": 0}]}]},
    {"id": "l4", "productId": "p-soup", "categoryId": "c-cake", "productName": "Soup",
     "qty": 1, "price": 3000, "deletedAt": "2026-03-05T02:18:00Z"}
  ]})";

// Parses the café's order afresh on each call, so a test can cut down its lines without touching
// another test's copy.
OrderPrint order(const char* json = kOrder) {
  return OrderPrint::fromJson(Json::parse(json));
}

// Reduces rows to their names in row order, which is enough to check selection and sorting into
// own and other lines. A row without a name makes at() throw, so it cannot go unnoticed.
std::vector<std::string> names(const Json& rows) {
  std::vector<std::string> out;
  for (const Json& row : rows) out.push_back(row.at("Item_Name").get<std::string>());
  return out;
}

// Builds the rows directly, without template or repository. The print is optional because captured
// rows can stand on their own without an order.
KitchenReceiptRows::Rows rowsOf(const KitchenReceiptRequest& request,
                                const std::optional<OrderPrint>& print) {
  return KitchenReceiptRows(request, print, false).build();
}

// Binds a ticket through the real repository with fake orders. The rows themselves are tested
// above this level, so these tests look at the header, the currency, the style block and the
// failures.
class KitchenReceiptTest : public ReceiptFakesFixture {
 protected:
  KitchenReceiptTest() {
    orders->print = order();
    templateRecord = probe("<p>{Title}</p>");
  }

  // Made anew for each receipt, so a template, user or preference changed between two calls is
  // picked up.
  std::shared_ptr<ReceiptRepositoryImpl> repository() {
    ReceiptRepositoryOptions options = fakeOptions();
    return repositoryWith(std::move(options));
  }
  BaseResponse<CustomerReceiptImageRes> receipt(const KitchenReceiptRequest& request) {
    return runTask(repository()->getKitchenReceipt(request));
  }
  // The bound HTML without the style block in front of it.
  std::string bound(const KitchenReceiptRequest& request) {
    const auto answer = receipt(request);
    EXPECT_TRUE(answer.isSuccess);
    if (!answer.data || !answer.data->html) return {};
    const QString html = *answer.data->html;
    // Cuts just behind the style block: "</style>" and its line break are 9 characters.
    return html.mid(html.indexOf(u"</style>\n"_s) + 9).toStdString();
  }
  // The smallest template record: the content, and the settings nested under the metadata.
  static Json probe(const char* content, Json settings = Json::object()) {
    return Json{{"content", content}, {"metaData", {{"settings", std::move(settings)}}}};
  }

  // Seven hours ahead of UTC, the sign being reversed in this notation, so 02:20 UTC prints as
  // 09:20.
  ScopedTimeZone zone{"ICT-7"};
  // 2026-03-05 03:00 UTC, after the order's times.
  ScopedFixedClock clock{1772679600LL * 1000 * 1000};
};

// ---- which lines, and their rows ------------------------------------------------------------

TEST(KitchenReceiptRowsTest, TheStationTakesItsOwnLinesAndListsTheOthersWhenAsked) {
  // Lines that match the station's categories or products are its own; the rest are listed as
  // others when the request allows it, and are dropped when it does not.
  struct Case {
    const char* name;
    bool applyAll;
    std::vector<QString> categories;
    std::vector<QString> products;
    bool others;
    bool isVoid;
    std::vector<std::string> own;
    std::vector<std::string> other;
  };
  // With both lists empty the station takes everything, and so it does with all categories applied
  // although a category is given. "c-cake" picks the cake alone on a normal ticket, because the
  // soup of the same category was voided; the void ticket takes both.
  const Case cases[] = {
      {"no lists: every line",
       false,
       {},
       {},
       true,
       false,
       {"Latte", "Cheesecake", "Breakfast combo"},
       {}},
      {"by category",
       false,
       {u"c-cake"_s},
       {},
       true,
       false,
       {"Cheesecake"},
       {"Latte", "Breakfast combo"}},
      {"by product, others not shown", false, {}, {u"p-latte"_s}, false, false, {"Latte"}, {}},
      {"all categories",
       true,
       {u"c-cake"_s},
       {},
       true,
       false,
       {"Latte", "Cheesecake", "Breakfast combo"},
       {}},
      {"a void ticket takes voided lines too",
       false,
       {u"c-cake"_s},
       {},
       false,
       true,
       {"Cheesecake", "Soup"},
       {}},
  };
  const std::optional<OrderPrint> print = order();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KitchenReceiptRequest request;
    request.applyAllCategories = c.applyAll;
    request.categoryIds = c.categories;
    request.productIds = c.products;
    request.allowPrintOrderStation = c.others;
    request.isVoid = c.isVoid;
    const auto rows = rowsOf(request, print);
    EXPECT_EQ(names(rows.own), c.own);
    EXPECT_EQ(names(rows.other), c.other);
  }
  // Without an order and without captured rows there is nothing to print, which gives an empty
  // list and not an error.
  EXPECT_TRUE(rowsOf(KitchenReceiptRequest{}, std::nullopt).own.empty());
}

// The station's latte of quantity 3 becomes three rows of 1. The lines of other stations are there
// for information, so they keep their full quantity.
TEST(KitchenReceiptRowsTest, SeparateItemsGivesOneOwnRowPerPortionAndOthersStayWhole) {
  const std::optional<OrderPrint> print = order();
  KitchenReceiptRequest request;
  request.categoryIds = {u"c-drink"_s};
  request.separateItems = true;
  request.allowPrintOrderStation = true;
  auto rows = rowsOf(request, print);
  ASSERT_EQ(rows.own.size(), 3u);
  for (const Json& row : rows.own) {
    EXPECT_EQ(row["Qty"], 1);
    // The price of one portion; the add-on's 500 is not part of it.
    EXPECT_EQ(row["Item_Total"], 4500);
    EXPECT_EQ(row["Note"], "No ice");
    EXPECT_EQ(row["productType"], nullptr);
    // The second option of the order line is a blank, so one modifier row is left for the sugar.
    EXPECT_EQ(row["Modifiers"], Json::parse(R"([{"Option_Name":"Sugar","Option_Value":"Less",
                                                 "Option_Hidden":true}])"));
  }
  EXPECT_EQ(names(rows.other), (std::vector<std::string>{"Cheesecake", "Breakfast combo"}));

  // The same order seen from the cake station: the latte now belongs to another station, so it
  // stays whole at 3 * 4500 = 13500.
  request.categoryIds = {u"c-cake"_s};
  rows = rowsOf(request, print);
  ASSERT_EQ(rows.other.size(), 2u);
  EXPECT_EQ(rows.other[0]["Item_Name"], "Latte");
  EXPECT_EQ(rows.other[0]["Qty"], 3);
  EXPECT_EQ(rows.other[0]["Item_Total"], 13500);
  // Add-ons of a whole line show the portions beside their own count.
  EXPECT_EQ(rows.other[0]["Addons"][0]["AddOn_Qty"], "(x3) 1");
  // The price covers all portions: 3 lattes with 1 pearl each at 500 is 1500.
  EXPECT_EQ(rows.other[0]["Addons"][0]["AddOn_Price"], 1500);
}

// The combo was ordered twice, so the quantity of each part is doubled: 1 croissant gives 2, and 2
// espressos give 4.
TEST(KitchenReceiptRowsTest, ASplitComboPrintsItsComponentsPricedAsTheCombo) {
  const std::optional<OrderPrint> print = order();
  KitchenReceiptRequest request;
  request.productIds = {u"p-combo"_s};
  request.splitComboItem = true;
  const auto own = rowsOf(request, print).own;
  ASSERT_EQ(own.size(), 2u);  // the component of quantity 0 is left out
  struct Expected {
    const char* name;
    int qty;
    Json modifiers;
  };
  // The combo's name follows in brackets, so the kitchen can tell which dishes belong together.
  // Only the espresso has options of its own.
  const Expected expected[] = {
      {"Croissant (Breakfast combo)", 2, Json::array()},
      {"Espresso (Breakfast combo)", 4,
       Json::parse(R"([{"Option_Name":"Shot","Option_Value":"Double","Option_Hidden":true}])")},
  };
  for (std::size_t i = 0; i < own.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(own[i]["Item_Name"], expected[i].name);
    EXPECT_EQ(own[i]["Qty"], expected[i].qty);
    EXPECT_EQ(own[i]["comboQty"], 2);
    EXPECT_EQ(own[i]["isSplitComboChild"], true);
    EXPECT_EQ(own[i]["Price"], 12000);
    // Every part carries the price of the whole combo, 2 * 12000. Adding up the part rows would
    // therefore count the combo twice here.
    EXPECT_EQ(own[i]["Item_Total"], 24000);
    EXPECT_EQ(own[i]["Item_SubTotal"], 24000);
    EXPECT_EQ(own[i]["productType"], "product");
    EXPECT_EQ(own[i]["Addons"], Json::array());
    EXPECT_EQ(own[i]["Modifiers"], expected[i].modifiers);
  }
  // Without splitting the combo is one row, its parts listed as add-ons.
  request.splitComboItem = false;
  const auto whole = rowsOf(request, print).own;
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0]["productType"], "bundle");
  // All three parts are listed here, including the one of quantity 0 that splitting leaves out.
  EXPECT_EQ(whole[0]["Addons"].size(), 3u);
}

// ---- captured rows --------------------------------------------------------------------------

TEST(KitchenReceiptRowsTest, ACapturedRowSplitsIntoPortionsWithItsShares) {
  KitchenReceiptRequest request;
  request.separateItems = true;
  // The delimiter j is needed because a product name in the text ends in a bracket followed by a
  // quote, which would close a plain raw string.
  request.orderItems = Json::parse(R"j([
    {"Product_Name": "Latte", "Qty": 3, "Price": 10, "Item_Total": 30, "Item_SubTotal": "30",
     "Addons": [{"AddOn_Name": "Oat milk", "AddOn_Qty": "(x3) 1", "AddOn_Price": 1500},
                {"AddOn_Name": "Syrup", "AddOn_Qty": "(x3)2", "AddOn_Price": "free"},
                "Extra shot"]},
    {"Product_Name": "Tea", "Qty": 2.5, "Item_Total": 25},
    {"Product_Name": "Croissant (Combo)", "Qty": 2, "isSplitComboChild": true, "comboQty": 1}
  ])j");
  const auto own = rowsOf(request, std::nullopt).own;
  ASSERT_EQ(own.size(), 5u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(own[i]["Item_Name"], "Latte");
    EXPECT_EQ(own[i]["Qty"], 1);
    // A share of 30 over 3 portions; the subtotal is given as text and still becomes the number
    // 10.
    EXPECT_EQ(own[i]["Item_Total"], 10);
    EXPECT_EQ(own[i]["Item_SubTotal"], 10);
    // The "(x3)" in front of a count is removed, with or without a space behind it, since the row
    // now stands for one portion. The price 1500 becomes 500, "free" cannot be divided and stays,
    // and the bare text turns into an add-on with a name.
    EXPECT_EQ(own[i]["Addons"], Json::parse(R"([
      {"AddOn_Name": "Oat milk", "AddOn_Qty": "1", "AddOn_Price": 500},
      {"AddOn_Name": "Syrup", "AddOn_Qty": "2", "AddOn_Price": "free"},
      {"name": "Extra shot", "AddOn_Name": "Extra shot"}])"));
  }
  // A quantity of 2.5 is no whole number of portions, so the row stays in one piece with its full
  // total.
  EXPECT_EQ(own[3]["Qty"], 2.5);
  EXPECT_EQ(own[3]["Item_Total"], 25);
  // A combo component is never split.
  EXPECT_EQ(own[4]["Qty"], 2);
}

// The ticket has to show some quantity the cook can act on, so an unusable one is replaced and
// does not fail the ticket.
TEST(KitchenReceiptRowsTest, AnUnreadableQuantityTakesTheMatchedLinesOrOne) {
  const std::optional<OrderPrint> print = order();
  struct Case {
    const char* row;
    Json qty;
  };
  // Zero, text and a negative number all give the 3 of the matched latte line. Without a matching
  // line the result is 1. A null "Qty" lets the lower-case key speak, where " 2 " is read as 2.
  const Case cases[] = {
      {R"({"id": "l1", "Qty": 0})", 3},
      {R"({"id": "l1", "Qty": "abc"})", 3},
      {R"({"id": "l1", "Qty": -2})", 3},
      {R"({"id": "nope", "Product_Name": "Unknown", "Qty": 0})", 1},
      {R"({"Product_Name": "Unknown", "Qty": "abc"})", 1},
      {R"({"Product_Name": "Unknown", "Qty": null, "qty": " 2 "})", 2},
      {R"({"Product_Name": "Unknown", "Qty": "4"})", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    KitchenReceiptRequest request;
    request.orderItems = Json::array({Json::parse(c.row)});
    const auto own = rowsOf(request, print).own;
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]["Qty"], c.qty);
    // A quantity captured as text has to come out as a number, since later steps calculate with
    // it.
    EXPECT_TRUE(own[0]["Qty"].is_number());
  }
}

// Captured rows may come with different keys, so the match goes from the most exact one to the
// loosest. A step that finds nothing hands over to the next.
TEST(KitchenReceiptRowsTest, FindMatchTriesIdThenProductIdThenName) {
  const std::optional<OrderPrint> print = order();
  KitchenReceiptRequest request;
  // The rows are not built here; the lookup works on the order's lines alone.
  const KitchenReceiptRows rows(request, print, false);
  struct Case {
    const char* row;
    const char* line;  // none: no match
  };
  // The id decides even when the name says otherwise, and an unknown id gives way to the product
  // id. An id is compared as it is, so " l2" matches no line and the name decides; names are
  // trimmed and compared without case. "Espresso" is a part of the combo, not a line, so it
  // matches nothing.
  const Case cases[] = {
      {R"({"id": "l2", "Product_Name": "Latte"})", "l2"},
      {R"({"id": "missing", "productId": "p-combo", "Item_Name": "Latte"})", "l3"},
      {R"({"id": " l2", "Product_Name": "  LATTE "})", "l1"},
      {R"({"id": "  ", "productName": "cheesecake"})", "l2"},
      {R"({"Product_Name": "Espresso"})", nullptr},
      {R"({})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const OrderItemPrint* line = rows.findMatch(Json::parse(c.row));
    if (!c.line) {
      EXPECT_EQ(line, nullptr);
      continue;
    }
    // Stops here when there is no match, since the next line reads through the pointer.
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->id, QString::fromLatin1(c.line));
  }
}

TEST(KitchenReceiptRowsTest, PreparedRowsKeepTheirOwnValuesAndListTheLinesAfterThem) {
  KitchenReceiptRequest request;
  request.prepared = PreparedKitchenPrint{order(), u"Lan"_s, std::nullopt};
  request.allowPrintOrderStation = true;
  // The row says null for its note and modifiers but has no price or add-ons, to show the
  // difference between an emptied value and a missing one.
  request.orderItems = Json::parse(R"([
    {"Product_Name": "Latte", "Qty": 3, "Note": null, "Modifiers": null, "seat": "2"}])");
  const auto rows = rowsOf(request, request.prepared->orderPrint);
  ASSERT_EQ(rows.own.size(), 1u);
  // A null that is present is kept, so the line's "No ice" does not come back. Null modifiers
  // become an empty list, not the sugar option of the line.
  EXPECT_EQ(rows.own[0]["Note"], nullptr);
  EXPECT_EQ(rows.own[0]["Modifiers"], Json::array());
  EXPECT_EQ(rows.own[0]["seat"], "2");
  EXPECT_EQ(rows.own[0]["Price"], 4500);  // from its line, the first prepared line
  EXPECT_EQ(rows.own[0]["Addons"][0]["AddOn_Name"], "Pearl");
  // Lines 2 and 3 of the prepared print belong to other stations; the voided line too.
  EXPECT_EQ(names(rows.other), (std::vector<std::string>{"Cheesecake", "Breakfast combo", "Soup"}));
}

// ---- modifiers, add-ons, numbers ------------------------------------------------------------

TEST(KitchenReceiptRowsTest, AddOnsShowTheMainQuantityOrScaleWithIt) {
  // Covers a normal add-on, one of quantity 0, and a group of modifiers that must not appear among
  // the add-ons.
  const OrderItemPrint line = OrderItemPrint::fromJson(Json::parse(R"({
    "productName": "Tea", "qty": 3, "linkedProductGroups": [
      {"name": "Toppings", "linkedProducts": [{"name": "Jelly", "qty": 2, "price": 5},
                                              {"name": "Foam", "qty": 0, "price": 7}]},
      {"name": "Ice", "type": "modifiers", "linkedProducts": [{"name": "Less ice"}]}]})"));
  // The empty object stands for a captured row without add-ons of its own, so they are built from
  // the line. Jelly costs 3 * 2 * 5 = 30; the foam's quantity 0 counts as 1 and gives 3 * 1 * 7 =
  // 21.
  const Json forTarget =
      KitchenReceiptRows::buildAddonsPayloadForTarget(Json::object(), &line, 3, false);
  EXPECT_EQ(forTarget, Json::parse(R"([
    {"name": "Jelly", "AddOn_Name": "Jelly", "AddOn_Qty": "(x3) 2", "AddOn_Price": 30,
     "AddOn_Unit_Price": 5, "isModifier": false,
     "style": "font-weight: normal; font-size: 0.85em;"},
    {"name": "Foam", "AddOn_Name": "Foam", "AddOn_Qty": "(x3) 1", "AddOn_Price": 21,
     "AddOn_Unit_Price": 7, "isModifier": false,
     "style": "font-weight: normal; font-size: 0.85em;"}])"));
  // With scaling, the count itself is multiplied: 3 teas with 2 jellies each give the number 6
  // instead of the text "(x3) 2". The price is the same 30 either way.
  const Json scaled = KitchenReceiptRows::buildAddonsPayload(line, std::nullopt, true, false);
  EXPECT_EQ(scaled[0]["AddOn_Qty"], 6);
  EXPECT_EQ(scaled[0]["AddOn_Price"], 30);
  // For a main quantity of 1 there is no "(x1)" in front, and the count stays a number; 2 * 5
  // gives 10.
  const Json single = KitchenReceiptRows::buildAddonsPayload(line, 1, false, false);
  EXPECT_EQ(single[0]["AddOn_Qty"], 2);
  EXPECT_EQ(single[0]["AddOn_Price"], 10);
  EXPECT_EQ(KitchenReceiptRows::buildAddonsPayloadForTarget(Json::object(), nullptr, 3, false),
            Json::array());
}

// Modifiers come from the line's options, from groups of the modifier kind, and on request from
// the options of add-ons. The last part checks rows that were captured earlier.
TEST(KitchenReceiptRowsTest, ModifierRowsFollowTheGroupKindAndHiddenNames) {
  const OrderItemPrint line = OrderItemPrint::fromJson(Json::parse(R"({
    "productName": "Pho", "qty": 1,
    "optionTypes": [{"name": " Spice ", "options": [" Hot "]},
                    {"name": "Secret", "isHideNameOnBill": true, "options": ["x"]}],
    "linkedProductGroups": [
      {"name": "Broth", "type": "modifiers", "linkedProducts": [
        {"name": "Beef", "optionTypes": [{"name": "Cut", "options": ["Rare"]}]},
        {"name": "Zero", "qty": 0}]},
      {"name": "Extras", "linkedProducts": [
        {"name": "Egg", "optionTypes": [{"name": "", "options": ["Soft"]},
                                        {"name": "Size", "options": ["Big"]}]}]}]})"));
  // "Spice" and "Hot" are trimmed. The group's name labels the chosen product, and that product's
  // own options follow it; "Zero" is skipped for its quantity. The hidden name comes out empty
  // with the flag false, so the flag is true where there is a name to show.
  const Json plain = Json::parse(R"([
    {"Option_Name": "Spice", "Option_Value": "Hot", "Option_Hidden": true},
    {"Option_Name": "", "Option_Value": "x", "Option_Hidden": false},
    {"Option_Name": "Broth", "Option_Value": "Beef", "Option_Hidden": true},
    {"Option_Name": "Cut", "Option_Value": "Rare", "Option_Hidden": true}])");
  EXPECT_EQ(KitchenReceiptRows::buildModifiersPayload(line), plain);
  // The add-on rows are added behind the plain ones, so the plain list must keep its order. An
  // option without a name is labelled with the product, "Egg"; a named one with both, "Egg /
  // Size".
  Json withAddOns = plain;
  withAddOns.push_back(Json::parse(R"({"Option_Name":"Egg","Option_Value":"Soft",
                                       "Option_Hidden":true})"));
  withAddOns.push_back(Json::parse(R"({"Option_Name":"Egg / Size","Option_Value":"Big",
                                       "Option_Hidden":true})"));
  EXPECT_EQ(KitchenReceiptRows::buildModifiersPayload(line, true), withAddOns);

  // Captured modifiers are normalised; a linked name takes that product's options.
  EXPECT_EQ(KitchenReceiptRows::buildModifiersPayloadForTarget(
                Json::parse(R"({"Modifiers": [{"name": " Milk ", "value": " Oat ",
                                              "Option_Hidden": "true", "k": 1},
                                             {"Option_Value": "v", "Option_Hidden": true},
                                             " Warm "]})"),
                &line),
            Json::parse(R"([
              {"name": " Milk ", "value": " Oat ", "Option_Hidden": true, "k": 1,
               "Option_Name": "Milk", "Option_Value": "Oat"},
              {"Option_Value": "v", "Option_Hidden": false, "Option_Name": ""},
              {"Option_Name": "", "Option_Value": "Warm", "Option_Hidden": false}])"));
  // The name is trimmed and looked up among the products linked to the line. Only the options of
  // the beef are returned, without the row for the broth group.
  EXPECT_EQ(KitchenReceiptRows::buildModifiersPayloadForTarget(
                Json::parse(R"({"linkedProductName": " Beef "})"), &line),
            Json::parse(R"([{"Option_Name": "Cut", "Option_Value": "Rare",
                             "Option_Hidden": true}])"));
  // A linked name of another type is refused, not treated as missing. In the repository this ends
  // the ticket with the failure result.
  EXPECT_THROW(KitchenReceiptRows::buildModifiersPayloadForTarget(
                   Json::parse(R"({"linkedProductName": 7})"), &line),
               JsonError);
}

// Quantities and prices arrive as numbers or as text, so both are read, but a value that cannot be
// calculated with gives nothing.
TEST(KitchenReceiptRowsTest, NumericReadsFiniteNumbersOnly) {
  struct Case {
    Json value;
    std::optional<double> expected;
  };
  // Text may have spaces around it or an exponent. "1e999" is too large for a double and is
  // refused just as the infinities are, and true does not count as 1.
  const Case cases[] = {
      {3, 3.0},
      {2.5, 2.5},
      {" 12 ", 12.0},
      {"1e2", 100.0},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"Infinity", std::nullopt},
      {"NaN", std::nullopt},
      {"1e999", std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {std::nan(""), std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    // JSON has no form for infinity or NaN and dumps both as null, so three of the cases share the
    // same trace.
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(KitchenReceiptRows::numeric(c.value), c.expected);
  }
  // A whole value is stored as an integer, so it prints as 10 and not as 10.0; a fraction stays as
  // it is.
  EXPECT_TRUE(KitchenReceiptRows::number(10.0).is_number_integer());
  EXPECT_TRUE(KitchenReceiptRows::number(2.5).is_number_float());
}

// ---- the repository's answer ----------------------------------------------------------------

TEST_F(KitchenReceiptTest, AnyErrorGivesTheFailureResultAndIsLogged) {
  struct Case {
    const char* name;
    Json settings;
    std::optional<Json> captured;
    bool prepared;
    const char* logged;  // none: no binding error logged
  };
  // In the first case a third captured row has no prepared line to pair with, so the ticket fails
  // rather than take values from a wrong line. The others each put a value of a wrong type into
  // the settings or a captured row.
  const Case cases[] = {
      {"three captured rows over two prepared lines", Json::object(),
       Json::parse(R"([{"Qty": 1}, {"Qty": 1}, {"Qty": 1}])"), true,
       "Local kitchen receipt binding error: Prepared target rows must align with captured rows"},
      {"a trademark that is no text", Json{{"trademark", 5}}, std::nullopt, false,
       "Local kitchen receipt binding error: JSON decode error at trademark"},
      {"a currency symbol that is no text", Json{{"currencySymbol", Json::array()}}, std::nullopt,
       false,
       "Local kitchen receipt binding error: JSON decode error at "
       "currencySymbol"},
      {"a linked name that is no text", Json::object(),
       Json::parse(R"([{"Qty": 1, "linkedProductName": {"a": 1}}])"), false,
       "Local kitchen receipt binding error: JSON decode error at linkedProductName"},
      {"a product type the payload cannot read", Json::object(),
       Json::parse(R"([{"Qty": 1, "productType": 3}])"), false,
       "Local kitchen receipt binding error: JSON decode error at Items[0].productType"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    templateRecord = probe("<p>{Title}</p>", c.settings);
    KitchenReceiptRequest request;
    request.orderId = u"o-1"_s;
    request.orderItems = c.captured;
    if (c.prepared) {
      OrderPrint twoLines = order();
      // Keeps the latte and the cake, one line fewer than the captured rows.
      twoLines.orderItems.resize(2);
      request.prepared = PreparedKitchenPrint{twoLines, std::nullopt, std::nullopt};
    }
    const LogTail log;
    const auto answer = receipt(request);
    EXPECT_FALSE(answer.isSuccess);
    EXPECT_FALSE(answer.data);
    EXPECT_EQ(answer.errors, Json::array({kFailure}));
    const std::string text = log.text();
    EXPECT_NE(text.find(std::string("[ReceiptRepository] ") + c.logged), std::string::npos) << text;
  }
}

// A ticket without own lines would be a blank slip for the cook, so it is answered as a failure
// whether the order is missing or just has nothing for this station.
TEST_F(KitchenReceiptTest, ATicketWithoutALineOfItsOwnIsAFailure) {
  struct Case {
    const char* name;
    FakeOrders::Mode mode;
    std::vector<QString> categories;
  };
  // The first three cases leave the ticket without an order. In the last the order arrives, but
  // none of its lines has the category asked for.
  const Case cases[] = {
      {"the fetch throws", FakeOrders::Mode::throws, {}},
      {"the server says no", FakeOrders::Mode::failed, {}},
      {"no data", FakeOrders::Mode::empty, {}},
      {"no line of the station", FakeOrders::Mode::order, {u"c-none"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orders->mode = c.mode;
    KitchenReceiptRequest request;
    request.orderId = u"o-1"_s;
    request.categoryIds = c.categories;
    const LogTail log;
    const auto answer = receipt(request);
    EXPECT_FALSE(answer.isSuccess);
    EXPECT_EQ(answer.errors, Json::array({kFailure}));
    // Having nothing to print is an expected outcome, so it must not appear in the log as a
    // binding error.
    EXPECT_EQ(log.text().find("binding error"), std::string::npos);
  }
  // Four cases and four requests: a failed fetch is not tried again.
  EXPECT_EQ(orders->asked, std::vector<QString>(4, u"o-1"_s));
  // An empty bound template is a failure too.
  orders->mode = FakeOrders::Mode::order;
  templateRecord = probe("");
  // A number is no template text, so nothing is bound although the order and its lines are good.
  templateRecord["content"] = 42;
  EXPECT_FALSE(receipt(KitchenReceiptRequest{.orderId = u"o-1"_s}).isSuccess);
}

// The other sizes follow from the base: 4 less for small text, 4 more for a heading and 12 more
// for a title, so 28 gives 24, 32 and 40.
TEST_F(KitchenReceiptTest, TheTicketIsTheStyleBlockThenTheBoundTemplate) {
  EXPECT_EQ(ReceiptRepositoryImpl::kitchenStyleBlock(28).toStdString(),
            "<style>\n"
            "  table p { font-size: 28px !important; margin: 0 !important; "
            "line-height: 1.2 !important; }\n"
            "  table p.small-text { font-size: 24px !important; }\n"
            "  table p.heading { font-size: 32px !important; }\n"
            "  table p.title { font-size: 40px !important; }\n"
            "</style>\n");
  struct Case {
    const char* fontWeight;
    Json settings;
    int base;
  };
  // A named weight decides by itself, so "small" gives 24 although the template asks for 30.
  // Without a weight the template's size is used.
  const Case cases[] = {
      {"medium", Json::object(), 28},
      {"small", Json{{"fontSize", 30}}, 24},
      {"", Json{{"fontSize", 30}}, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fontWeight);
    templateRecord = probe("<p>{Order_No}</p>", c.settings);
    KitchenReceiptRequest request;
    request.orderId = u"o-1"_s;
    request.fontWeight = QString::fromLatin1(c.fontWeight);
    const auto answer = receipt(request);
    ASSERT_TRUE(answer.isSuccess);
    ASSERT_TRUE(answer.data && answer.data->html);
    // The answer carries HTML alone; the image lists for the two paper widths stay empty.
    EXPECT_TRUE(answer.data->size58.empty() && answer.data->size80.empty());
    const QString block = ReceiptRepositoryImpl::kitchenStyleBlock(c.base);
    EXPECT_TRUE(answer.data->html->startsWith(block)) << answer.data->html->toStdString();
    EXPECT_TRUE(answer.data->html->contains(u"<p>1042</p>"_s));
  }
  EXPECT_EQ(asked.front(), u"kitchen_receipt"_s);
}

// The employee and the station each have their own chain of sources, and the table walks down
// both. The second part binds a to-go order that lacks the table and the times.
TEST_F(KitchenReceiptTest, HeaderValuesComeFromTheRequestThePrintAndTheDevice) {
  templateRecord = probe(
      "<p>{Employee_Name}|{Equipment_Name}|{Order_Type}|{Table_Name}|{Pax_Count}|{Date_Time}|"
      "{Ticket}|{trademark}</p>");
  data->preferences().setPrinterName(u"  "_s);
  // The device name is the last source for the station, used when neither the request nor the
  // printer has a name.
  runTask(data->preferences().saveDeviceInfo(DeviceInformation{u"Counter PC"_s, u"uuid-1"_s}));
  signedIn = u"Signed In"_s;
  struct Case {
    const char* name;
    QString employee;
    QString station;
    std::optional<QString> preparedEmployee;
    bool prepared;
    QString printerName;
    const char* expected;
  };
  // The time printed is that of the last update, 02:20 UTC, shown as 09:20. The employee of a
  // prepared print beats the request's. A prepared print without one leaves the field empty,
  // because the user signed in now may not be the one who placed the order.
  const Case cases[] = {
      {"the arguments, trimmed",
       u" Lan "_s,
       u" Bar "_s,
       {},
       false,
       u""_s,
       "<p>Lan|Bar|Dine in|T5|3|05/03/2026 09:20||Powered by ZELMORA</p>"},
      {"the signed-in user and the device",
       u""_s,
       u""_s,
       {},
       false,
       u" "_s,
       "<p>Signed In|Counter PC|Dine in|T5|3|05/03/2026 09:20||Powered by ZELMORA</p>"},
      {"the printer name",
       u""_s,
       u""_s,
       {},
       false,
       u"Kitchen 1"_s,
       "<p>Signed In|Kitchen 1|Dine in|T5|3|05/03/2026 09:20||Powered by ZELMORA</p>"},
      {"the prepared employee", u"Lan"_s, u"Bar"_s, u"Minh"_s, true, u""_s,
       "<p>Minh|Bar|Dine in|T5|3|05/03/2026 09:20||Powered by ZELMORA</p>"},
      {"a prepared print never asks the user",
       u""_s,
       u"Bar"_s,
       {},
       true,
       u""_s,
       "<p>|Bar|Dine in|T5|3|05/03/2026 09:20||Powered by ZELMORA</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data->preferences().setPrinterName(c.printerName);
    KitchenReceiptRequest request;
    request.orderId = u"o-1"_s;
    request.employeeName = c.employee;
    request.stationName = c.station;
    // The prepared print holds the same order, so a difference in the text can only come from the
    // employee.
    if (c.prepared) request.prepared = PreparedKitchenPrint{order(), c.preparedEmployee, {}};
    EXPECT_NE(bound(request).find(c.expected), std::string::npos) << bound(request);
  }

  // To go, a ticket number, a trademark of the template; in Vietnamese.
  orders->print = order(R"({"incrementId": 7, "toGo": true, "ticketNumber": 12,
                            "orderItems": [{"productName": "Tea"}]})");
  // This order has no times, so the date falls back to the fixed clock: 03:00 UTC prints as 10:00.
  templateRecord = probe("<p>{Order_Type}|{Ticket}|{trademark}|{Date_Time}</p>",
                         Json{{"trademark", "Zel Café"}});
  KitchenReceiptRequest request;
  request.orderId = u"o-7"_s;
  EXPECT_NE(bound(request).find("<p>To go|12|Zel Café|05/03/2026 10:00</p>"), std::string::npos);
  // Stays in force to the end of the test. The order type is translated while binding, so the same
  // request now gives the Vietnamese words; the trademark comes from the template and is
  // unchanged.
  const test::ScopedLanguage vietnamese("vi");
  EXPECT_NE(bound(request).find("<p>Mang đi|12|Zel Café|"), std::string::npos);
}

// The case names follow the order of precedence: the currency of the prepared print, then the
// symbol in the template settings, then the stored currency of the shop.
TEST_F(KitchenReceiptTest, TheCurrencyFollowsThePreparedPrintThenTheSettingsThenTheShop) {
  struct Case {
    const char* name;
    std::optional<Currency> prepared;
    Json settings;
    Currency stored;
    const char* expected;
  };
  // The combo's 12000 is 120 in each currency. Prepared dong leaves the symbol empty and the price
  // bare, although the template names one. The space before the symbol is a non-breaking one, so a
  // plain space would not match.
  const Case cases[] = {
      {"prepared dong", Currency::vnd, Json{{"currencySymbol", "VND"}}, Currency::usd,
       "<p>[]|120</p>"},
      {"prepared dollars", Currency::usd, Json{{"currencySymbol", "VND"}}, Currency::vnd,
       "<p>[$]|$120.00</p>"},
      {"the template's symbol", std::nullopt, Json{{"currencySymbol", "VND"}}, Currency::usd,
       "<p>[VND]|120\u00A0VND</p>"},
      {"dong stored", std::nullopt, Json::object(), Currency::vnd, "<p>[đ]|120\u00A0đ</p>"},
      {"dollars stored", std::nullopt, Json::object(), Currency::usd, "<p>[$]|$120.00</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data->preferences().saveCurrency(c.stored);
    templateRecord =
        probe("<p>[{currencySymbol}]|<!--#each Items-->{Price}<!--/each--></p>", c.settings);
    KitchenReceiptRequest request;
    request.orderId = u"o-1"_s;
    // Narrows the ticket to the combo, so the repeated block prints a single price.
    request.productIds = {u"p-combo"_s};
    if (c.prepared) {
      OrderPrint print = order();
      // The combo is the third line of the order. Without captured rows, the prepared print
      // supplies the line to be printed.
      print.orderItems = {print.orderItems[2]};
      request.prepared = PreparedKitchenPrint{print, std::nullopt, c.prepared};
    }
    EXPECT_NE(bound(request).find(c.expected), std::string::npos) << bound(request);
  }
}

// ---- the sample café's kitchen template -----------------------------------------------------

std::string goldenPath(const std::string& name) {
  return zelmora_test::fixturesDir().toStdString() + "/repositories/fixtures/kitchen_receipt/" +
         name;
}

// Compares whole tickets with stored files, three requests in two languages, so a change in the
// template, the rows or the style block shows up here.
TEST_F(KitchenReceiptTest, TheSampleCafeTemplateBindsToItsGoldenTickets) {
  const Json package =
      Json::parse(readFile(zelmora_test::sourcePath(u"sample_backend/data/receipt_templates.json")
                               .toStdString()))["shop-hcm"];
  templateRecord = ReceiptSyncManager::extractTemplate(package, u"kitchen_receipt"_s);
  ASSERT_TRUE(templateRecord.is_object());
  data->preferences().saveCurrency(Currency::vnd);

  // The base for the other two requests. It must be complete before it is copied, since the copies
  // take its employee, station and font weight.
  KitchenReceiptRequest dineIn;
  dineIn.orderId = u"o-1"_s;
  dineIn.employeeName = u"Lan"_s;
  dineIn.stationName = u"Bar"_s;
  // The latte and the cake are this station's own lines, and the combo is listed as an item of
  // another station.
  dineIn.categoryIds = {u"c-drink"_s, u"c-cake"_s};
  dineIn.allowPrintOrderStation = true;
  dineIn.fontWeight = u"medium"_s;

  KitchenReceiptRequest perItem = dineIn;
  // The combo alone, with separate portions and split parts switched on together.
  perItem.categoryIds = {u"c-combo"_s};
  perItem.allowPrintOrderStation = false;
  perItem.separateItems = true;
  perItem.splitComboItem = true;
  perItem.cutPerItem = true;

  KitchenReceiptRequest voided = dineIn;
  voided.isVoid = true;
  voided.allowPrintOrderStation = false;
  OrderPrint voidedLines = order();
  // The prepared print holds just the soup that was voided, the fourth line of the order.
  voidedLines.orderItems = {voidedLines.orderItems[3]};
  voided.prepared = PreparedKitchenPrint{voidedLines, u"Lan"_s, Currency::vnd};

  // The entries refer to the three requests and do not copy them, so all of these must be finished
  // before the loop starts.
  const struct {
    const char* name;
    const KitchenReceiptRequest& request;
  } tickets[] = {{"dine_in", dineIn}, {"per_item_combo", perItem}, {"void", voided}};
  for (const char* language : {"en", "vi"}) {
    // Set once per language and restored at the end of the round, so the three tickets in it share
    // one language.
    const test::ScopedLanguage scoped(language);
    for (const auto& ticket : tickets) {
      const std::string file = std::string(ticket.name) + "." + language + ".golden.html";
      SCOPED_TRACE(file);
      const auto answer = receipt(ticket.request);
      ASSERT_TRUE(answer.isSuccess);
      const std::string html = answer.data->html.value_or(QString()).toStdString();
      // With the variable set, the ticket is written to its file first, and the comparison below
      // then reads it back. Such a run renews the expected tickets but checks nothing.
      if (qEnvironmentVariableIsSet("ZELMORA_UPDATE_GOLDEN"))
        std::ofstream(goldenPath(file)) << html;
      EXPECT_EQ(html, readFile(goldenPath(file)));
    }
  }
}

}  // namespace
