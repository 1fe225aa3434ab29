/*
 * Checks how order lines become kitchen tickets. Lines parsed from JSON are turned into print
 * targets with payload rows, matched to a station by category or product, given a category when
 * theirs is missing or stale, and finally planned into tickets with amounts. Small helpers reduce
 * each result to short strings or id lists, so a case table can state the whole expected output,
 * order included. The planning tests run on lines made by kitchenTicketLines, and the store test
 * saves a shop and its categories before it expects any line to change.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/data/printing/kitchen_print_targets.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/app/presentation/common/session_test_support.h"

namespace zelmora {
namespace {

using test::qs;

OrderItemPrint targetLine(const char* json) {
  return OrderItemPrint::fromJson(parseJson(json));
}

// "Burger (Lunch set) x2 combo 2" for a component, "Tea x2" for a plain line.
std::vector<std::string> described(const std::vector<KitchenPrintTarget>& targets) {
  std::vector<std::string> out;
  for (const KitchenPrintTarget& t : targets) {
    // The check does not stop the helper, so at(0) below throws if a target came without a row.
    EXPECT_EQ(t.payloadRows.size(), 1u);
    std::string text =
        t.item.productName.value_or(QString()).toStdString() + " x" + std::to_string(t.item.qty);
    const Json& row = t.payloadRows.at(0);
    // The row is built beside the item, and both must state the same quantity.
    EXPECT_EQ(row["Qty"], t.item.qty);
    // The suffix appears only when the row has the key, so an expected text without "combo" also
    // asserts that the row is not a component's.
    if (row.contains("comboQty")) text += " combo " + row["comboQty"].dump();
    out.push_back(text);
  }
  return out;
}

// A bundle of 2 whose components cover the edge cases: Burger with a blank option and a hidden
// option name, Fries with a quantity of its own, one component without a name and one with
// quantity 0. The spaces around the set's name show where names are trimmed: the label "Burger
// (Lunch set)" drops them, the unsplit line keeps them.
constexpr const char* kLunchSet =
    R"({"id":"c1","productId":"pc","productName":" Lunch set ","productSizeName":"L",)"
    R"("note":"no onion","seat":"2","qty":2,"price":5000,"productType":"bundle",)"
    R"("linkedProductGroups":[{"linkedProducts":[{"name":"Burger","qty":1,"optionTypes":[)"
    R"({"name":" Sauce ","options":["BBQ"," "]},{"name":"Cook","options":["well"],)"
    R"("isHideNameOnBill":true}]},{"name":"Fries","qty":2},{"qty":1},)"
    R"({"name":"Skipped","qty":0}]}]})";

// A component's quantity is its own quantity times that of the combo unit. Fries of 2 in a set of
// 2 print as x4 with combo 2 when the set stays one unit, and as x2 with combo 1 for each of the
// two portions when items are separated. Portions come out whole, burger then fries, before the
// next one starts.
TEST(KitchenPrintTargets, UnitsAndComboComponents) {
  struct Case {
    const char* name;
    const char* line;
    bool separateItems, splitComboItem;
    std::vector<std::string> targets;
  };
  const char* tea = R"({"productName":"Tea","qty":3,"price":1000})";
  // Components without a name or with quantity 0 give no target, and a bundle left with none
  // prints as itself, "Set x1". A blank set name drops the bracketed part, and a missing qty
  // counts as 1, hence "Burger x1 combo 1". Quantity 0 still gives one line, x0, even when
  // portions are separated.
  const std::vector<Case> cases = {
      {"combo split as one unit",
       kLunchSet,
       false,
       true,
       {"Burger (Lunch set) x2 combo 2", "Fries (Lunch set) x4 combo 2"}},
      {"combo split per portion",
       kLunchSet,
       true,
       true,
       {"Burger (Lunch set) x1 combo 1", "Fries (Lunch set) x2 combo 1",
        "Burger (Lunch set) x1 combo 1", "Fries (Lunch set) x2 combo 1"}},
      {"combo not split", kLunchSet, false, false, {" Lunch set  x2"}},
      {"combo without a printable component",
       R"({"productName":"Set","qty":1,"productType":"bundle","linkedProductGroups":)"
       R"([{"linkedProducts":[{"qty":1},{"name":"X","qty":0}]}]})",
       false,
       true,
       {"Set x1"}},
      {"combo with a blank name",
       R"({"productName":"  ","productType":"bundle","linkedProductGroups":)"
       R"([{"linkedProducts":[{"name":"Burger"}]}]})",
       false,
       true,
       {"Burger x1 combo 1"}},
      {"separated portions", tea, true, false, {"Tea x1", "Tea x1", "Tea x1"}},
      {"a single portion", R"({"productName":"Tea","qty":1})", true, false, {"Tea x1"}},
      {"quantity 0", R"({"productName":"Tea","qty":0})", true, true, {"Tea x0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is the shop's tax setting, which the plain row test below varies.
    EXPECT_EQ(described(buildKitchenPrintTargets({targetLine(c.line)}, c.separateItems,
                                                 c.splitComboItem, false)),
              c.targets);
  }
  EXPECT_TRUE(buildKitchenPrintTargets({}, true, true, false).empty());
}

// The set is split but kept as one unit of 2, so the burger's total is 5000 × 2 = 10000: the set's
// whole price, not a share divided between burger and fries.
TEST(KitchenPrintTargets, ComponentCarriesTheCombosPriceNoteAndSeatAndItsRow) {
  const auto targets = buildKitchenPrintTargets({targetLine(kLunchSet)}, false, true, false);
  // Stops the test here on a wrong count, since the lines below index into the list.
  ASSERT_EQ(targets.size(), 2u);
  const OrderItemPrint& burger = targets[0].item;
  EXPECT_EQ(burger.note, qs("no onion"));
  EXPECT_EQ(burger.seat, qs("2"));
  EXPECT_EQ(burger.productId, qs("pc"));
  // The component is an ordinary product from here on, and with its linked groups empty there is
  // nothing in it left to split again.
  EXPECT_EQ(burger.productType, ProductType::product);
  EXPECT_EQ(burger.price, 5000.0);
  EXPECT_EQ(burger.originPrice, 5000.0);
  EXPECT_EQ(burger.taxAmount, 0.0);
  EXPECT_EQ(burger.total, 10000.0);
  EXPECT_TRUE(burger.linkedProductGroups.empty());
  // The row is compared as text, so key order and number format (5000.0 beside a whole Qty) are
  // checked too. The blank sauce option leaves no modifier, " Sauce " is trimmed, and
  // isHideNameOnBill empties Option_Name while the value stays. The note and seat checked above
  // travel on the item and are not in this row.
  EXPECT_EQ(dumpJson(targets[0].payloadRows.at(0)),
            R"j({"id":"c1","productId":"pc","Qty":2,"Product_Name":"Burger (Lunch set)",)j"
            R"("Product_Size_Name":"L","linkedProductName":"Burger","isSplitComboChild":true,)"
            R"("comboQty":2,"kitchenRow":true,"Modifiers":[{"Option_Name":"Sauce",)"
            R"("Option_Value":"BBQ","Option_Hidden":true},{"Option_Name":"",)"
            R"("Option_Value":"well","Option_Hidden":false}],"Price":5000.0,)"
            R"("Item_SubTotal":10000.0,"Item_Total":10000.0})");
}

// The row's amounts have two bases. With tax included, 200 of tax over 2 portions adds 100 to the
// price of 1000, so Price is 1100 and the subtotal 2200, while Item_Total stays 1000 × 2 = 2000.
// With an origin price of 1500 the unit price is 1500 and the subtotal 3000, with no tax added,
// and Item_Total is again 2000.
TEST(KitchenPrintTargets, PlainRowTakesTheTotalFromThePriceAndTheSubtotalFromTheUnitPrice) {
  struct Case {
    const char* name;
    const char* line;
    bool shopIncludesTax;
    const char* prices;  // "Price","Item_SubTotal","Item_Total" of the row
    double itemTotal;
  };
  const std::vector<Case> cases = {
      {"tax included in the unit price",
       R"({"id":"l1","productId":"p1","productName":"Latte","productSizeName":"M","note":"hot",)"
       R"("seat":"1","qty":2,"price":1000,"taxAmount":200})",
       true, R"("Price":1100.0,"Item_SubTotal":2200.0,"Item_Total":2000.0})", 2200},
      {"an origin price",
       R"({"id":"l1","productId":"p1","productName":"Latte","productSizeName":"M","note":"hot",)"
       R"("seat":"1","qty":2,"price":1000,"taxAmount":200,"originPrice":1500})",
       false, R"("Price":1500.0,"Item_SubTotal":3000.0,"Item_Total":2000.0})", 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto targets =
        buildKitchenPrintTargets({targetLine(c.line)}, false, false, c.shopIncludesTax);
    ASSERT_EQ(targets.size(), 1u);
    // Unlike a component's row, a plain row carries Note and seat.
    EXPECT_EQ(dumpJson(targets[0].payloadRows.at(0)),
              std::string(R"({"id":"l1","productId":"p1","Qty":2,"Product_Name":"Latte",)"
                          R"("Product_Size_Name":"M","Note":"hot","seat":"1","kitchenRow":true,)") +
                  c.prices);
    // The item's own total follows the row's subtotal, 2200 and 3000, and not its Item_Total of
    // 2000.
    EXPECT_DOUBLE_EQ(targets[0].item.total, c.itemTotal);
    EXPECT_DOUBLE_EQ(targets[0].item.taxAmount, 200);
  }
}

// With applyAllCategories off, a match in either list is enough: c2 with p9 belongs through the
// product alone. A line that has neither id matches nothing.
TEST(StationMembership, CategoryOrProductOrEverything) {
  PosPrinterSetting station;
  station.applyAllCategories = false;
  station.categoryIds = {qs("c1")};
  station.productIds = {qs("p9")};
  struct Case {
    const char* line;
    bool member;
  };
  const std::vector<Case> cases = {
      {R"({"categoryId":"c1","productId":"p1"})", true},
      {R"({"categoryId":"c2","productId":"p9"})", true},
      {R"({"categoryId":"c2","productId":"p1"})", false},
      {"{}", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(belongsToStation(station, targetLine(c.line)), c.member) << c.line;
    EXPECT_EQ(belongsToKitchenReceiptStation(station, targetLine(c.line)), c.member) << c.line;
  }
  PosPrinterSetting none;
  none.applyAllCategories = false;
  // A station with both lists empty is where the two checks part: belongsToStation takes no line,
  // belongsToKitchenReceiptStation takes this one.
  EXPECT_FALSE(belongsToStation(none, targetLine(R"({"categoryId":"c1"})")));
  EXPECT_TRUE(belongsToKitchenReceiptStation(none, targetLine(R"({"categoryId":"c1"})")));
  // A default setting takes every category, so even a line without ids belongs.
  EXPECT_TRUE(belongsToStation(PosPrinterSetting{}, targetLine("{}")));
}

// The order below relies on two gaps here: no category has the id "gone", and none lists p7.
std::vector<Category> menu() {
  Category drinks;
  drinks.id = qs("c1");
  drinks.name = qs("Drinks");
  drinks.itemIds = {qs("p1")};
  Category food;
  food.id = qs("c2");
  food.name = qs("Food");
  food.itemIds = {qs("p2"), qs("p3")};
  return {drinks, food};
}

// One line for each situation, in order: a stale id, a known id whose product is listed elsewhere,
// no id, an empty id, and a stale id whose product no category lists.
OrderPrint orderOfCategories() {
  return OrderPrint::fromJson(parseJson(R"({"id":"o1","orderItems":[
      {"categoryId":"gone","productId":"p2"},{"categoryId":"c1","productId":"p2"},
      {"productId":"p3"},{"categoryId":"","productId":"p1"},
      {"categoryId":"gone","productId":"p7"}]})"));
}

// Keeps the ids optional, so a line left without a category would differ from one with an empty
// id.
std::vector<std::optional<QString>> categoriesOf(const OrderPrint& order) {
  std::vector<std::optional<QString>> ids;
  for (const OrderItemPrint& item : order.orderItems) ids.push_back(item.categoryId);
  return ids;
}

TEST(CategoryFillIn, MissingOrStaleCategoriesTakeTheCategoryListingTheProduct) {
  const OrderPrint filled = populateMissingCategoryIds(orderOfCategories(), menu());
  // The second line keeps c1 although Food lists p2, because a category that exists is never
  // overruled by the menu. The last keeps "gone", since no category lists p7 to replace it.
  EXPECT_EQ(categoriesOf(filled), (std::vector<std::optional<QString>>{qs("c2"), qs("c1"), qs("c2"),
                                                                       qs("c1"), qs("gone")}));
  EXPECT_EQ(filled.id, qs("o1"));
  // Without cached categories every line stays as it came.
  EXPECT_EQ(populateMissingCategoryIds(orderOfCategories(), {}), orderOfCategories());
}

TEST(CategoryFillIn, ReadsTheStoredShopsCachedCategories) {
  zelmora_test::TempDataManager store;
  // Nothing stored yet: the order comes back as it was.
  EXPECT_EQ(zelmora_test::runTask(populateMissingCategoryIds(*store.data, orderOfCategories())),
            orderOfCategories());
  Shop shop;
  shop.shopId = qs("s1");
  // The call under test is given no shop id, so the shop is stored as well, with the same id the
  // categories are saved under.
  zelmora_test::runTask(store.data->saveShop(shop));
  zelmora_test::runTask(store.data->saveCategories(menu(), qs("s1")));
  const OrderPrint filled =
      zelmora_test::runTask(populateMissingCategoryIds(*store.data, orderOfCategories()));
  // The first line went from "gone" to c2, which is enough to show that the cached menu was used;
  // the rules themselves are checked in the test above.
  EXPECT_EQ(categoriesOf(filled).at(0), qs("c2"));
}

// Tea (own, 2 × 1000), Cake (another station's), Set (own combo of burger and fries, 2 × 5000).
std::vector<KitchenTicketLine> planLines() {
  return kitchenTicketLines(OrderPrint::fromJson(parseJson(R"({"orderItems":[
      {"productName":"Tea","categoryId":"c1","qty":2,"price":1000},
      {"productName":"Cake","categoryId":"c9","qty":1,"price":3000},
      {"productName":"Set","categoryId":"c1","qty":2,"price":5000,"productType":"bundle",
       "linkedProductGroups":[{"linkedProducts":[{"name":"Burger"},{"name":"Fries"}]}]}]})"))
                                .orderItems);
}

// Writes each line as name, quantity and amount, such as "Tea x2 2000". The amount is cut to a
// whole number and a missing one shows as "-". Each line must have a product name, as it is
// dereferenced directly.
std::vector<std::string> shown(const std::vector<KitchenTicketLine>& lines) {
  std::vector<std::string> out;
  for (const KitchenTicketLine& l : lines)
    out.push_back(l.item.productName->toStdString() + " x" + std::to_string(l.item.qty) + " " +
                  (l.displayTotal ? std::to_string(static_cast<long>(*l.displayTotal)) : "-"));
  return out;
}

using Tickets = std::vector<std::vector<std::string>>;

// Separating items divides a line's amount among its portions: Tea x2 at 2000 becomes two lines of
// 1000. cutPerItem gives each line its own ticket, and splitComboItem does so too, for Tea as well
// as for the components, even with cutPerItem off. Burger and Fries each show the set's full
// 10000, so amounts of split components must not be added up.
TEST(KitchenTicketPlan, TicketsLinesAndAmountsPerStationSetting) {
  struct Case {
    const char* name;
    bool separateItems, cutPerItem, splitComboItem;
    Tickets tickets;
  };
  const std::vector<Case> cases = {
      {"one ticket", false, false, false, {{"Tea x2 2000", "Set x2 10000"}}},
      {"one ticket, portions separated",
       true,
       false,
       false,
       {{"Tea x1 1000", "Tea x1 1000", "Set x1 5000", "Set x1 5000"}}},
      {"a ticket per line", false, true, false, {{"Tea x2 2000"}, {"Set x2 10000"}}},
      {"a ticket per portion",
       true,
       true,
       false,
       {{"Tea x1 1000"}, {"Tea x1 1000"}, {"Set x1 5000"}, {"Set x1 5000"}}},
      {"combos split",
       false,
       false,
       true,
       {{"Tea x2 2000"}, {"Burger (Set) x2 10000"}, {"Fries (Set) x2 10000"}}},
      {"combos split per portion",
       true,
       false,
       true,
       {{"Tea x1 1000"},
        {"Tea x1 1000"},
        {"Burger (Set) x1 5000"},
        {"Fries (Set) x1 5000"},
        {"Burger (Set) x1 5000"},
        {"Fries (Set) x1 5000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosPrinterSetting station;
    station.applyAllCategories = false;
    station.categoryIds = {qs("c1")};
    station.separateItems = c.separateItems;
    station.cutPerItem = c.cutPerItem;
    station.splitComboItem = c.splitComboItem;
    const KitchenTicketPlan plan = planKitchenTicket(planLines(), station, false);
    Tickets tickets;
    for (const auto& ticket : plan.tickets) tickets.push_back(shown(ticket));
    EXPECT_EQ(tickets, c.tickets);
    // Cake is in c9, outside this station, and is reported beside the tickets under every
    // combination of settings.
    EXPECT_EQ(shown(plan.otherStationLines), std::vector<std::string>{"Cake x1 3000"});
  }
}

TEST(KitchenTicketPlan, OtherStationsNoOwnLinesAndGivenAmounts) {
  PosPrinterSetting station;
  station.applyAllCategories = false;
  station.categoryIds = {qs("c1")};
  // With this off, the cake is not reported at all.
  station.allowPrintOrderStation = false;
  EXPECT_TRUE(planKitchenTicket(planLines(), station, false).otherStationLines.empty());

  // Without a line of its own the station gets no ticket, rather than one empty ticket, whether or
  // not it cuts per item.
  station.categoryIds = {qs("nothing")};
  station.cutPerItem = true;
  EXPECT_TRUE(planKitchenTicket(planLines(), station, false).tickets.empty());
  station.cutPerItem = false;
  EXPECT_TRUE(planKitchenTicket(planLines(), station, false).tickets.empty());

  // A unit a caller already made keeps its amount and is not split again; two equal lines
  // keep their own amounts.
  PosPrinterSetting split;  // every category: the cake is the station's too
  split.splitComboItem = true;
  std::vector<KitchenTicketLine> given = planLines();
  // An amount that is already set marks the line as a finished unit, so the set is not split into
  // burger and fries despite splitComboItem.
  given[2].displayTotal = 7000;
  // The same item with another amount: 7000 and 3000 would be mixed up if amounts were looked up
  // by item.
  given.push_back({given[2].item, 3000});
  const KitchenTicketPlan plan = planKitchenTicket(given, split, false);
  // Tea, Cake and the two sets, each on its own ticket; splitting the sets would give more.
  ASSERT_EQ(plan.tickets.size(), 4u);
  EXPECT_EQ(shown(plan.tickets[2]), std::vector<std::string>{"Set x2 7000"});
  EXPECT_EQ(shown(plan.tickets[3]), std::vector<std::string>{"Set x2 3000"});

  // A given amount is shared among the portions.
  PosPrinterSetting perPortion;
  perPortion.cutPerItem = true;
  perPortion.separateItems = true;
  std::vector<KitchenTicketLine> tea = {planLines()[0]};
  tea[0].displayTotal = 1500;
  Tickets portions;
  for (const auto& ticket : planKitchenTicket(tea, perPortion, false).tickets)
    portions.push_back(shown(ticket));
  // The given 1500 is halved to 750 for each portion; the price of 1000 plays no part.
  EXPECT_EQ(portions, (Tickets{{"Tea x1 750"}, {"Tea x1 750"}}));
}

}  // namespace
}  // namespace zelmora
