// The sample shop's stock: a warehouse's stock rows, the road of a request, lost goods and
// make-ups, stock takes and their balancing, movements and the stock reports, refusals
// included; and every stock answer through the client's strict parse on 127.0.0.1.
#include <gtest/gtest.h>

#include <tuple>

#include "sample_inventory_fixture.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora_test {
namespace {

// Drives the stock side of the inventory endpoint and checks the numbers it leaves behind. Most
// tests follow one pattern: read the seeded stock, write a request, loss or stock take, then read
// stock, movements and reports again to see that they agree. The helpers of the first fixture turn
// an operation into its root value, so a test compares plain JSON. Quantities travel in the unit
// of the line and are kept in the material's base unit, while amounts are in cents. The last test
// sends reads and writes through the real client instead, where a strict parse judges the answers.
constexpr const char* kCentral = "hcm-warehouse-1";  // "Kho Trung Tâm"
constexpr const char* kCold = "hcm-warehouse-2";
constexpr const char* kBar = "hcm-warehouse-3";
constexpr const char* kDeleted = "hcm-warehouse-12";
constexpr const char* kCoffee = "hcm-material-1";  // "Cà phê hạt", kg and g
constexpr const char* kGroundCoffee = "hcm-material-2";

// Helpers that take an operation down to the value under its root field. They fail the test when
// the operation is refused, so expected refusals go through refusal() or expectRefusals() instead.
class SampleInventoryStockTest : public SampleInventoryTest {
 protected:
  // The root field's value of an operation that was not refused.
  // The root field's value of an operation that was not refused, without "__typename".
  Json field(const gql::GqlOperation& operation, Json variables, const char* root) {
    const Json body = run(operation, std::move(variables));
    EXPECT_FALSE(body.contains("errors")) << body.dump();
    // A refused answer has no value to read, so the caller gets null after the failure is
    // recorded.
    Json value = body.contains("data") && body["data"].is_object() ? body["data"][root] : Json();
    // Only the outermost object loses its "__typename"; arrays pass through unchanged, and so do
    // nested objects.
    if (value.is_object()) value.erase("__typename");
    return value;
  }
  // The limit of 100 is well above the 14 rows of the central store, so one page holds the whole
  // seeded warehouse.
  Json stockRows(const char* warehouseId) {
    return field(gql::GetIngredientQuantityByWarehouseId::operation(),
                 {{"start", 0}, {"limit", 100}, {"warehouseId", warehouseId}},
                 "getIngredientQuantityByWarehouseId");
  }
  // The stock row of a material in a warehouse; null when it has none.
  Json stockOf(const char* warehouseId, const char* ingredientId) {
    for (const Json& row : stockRows(warehouseId))
      if (row["ingredientId"] == ingredientId) return row;
    return nullptr;
  }
  // No row counts as 0 here. A test that must tell "no row" from "a row at 0" uses stockOf().
  double inStock(const char* warehouseId, const char* ingredientId) {
    const Json row = stockOf(warehouseId, ingredientId);
    return row.is_null() ? 0 : row["inStockQty"].get<double>();
  }
  Json requests(Json variables) {
    // Newest first, so a test finds the request it has just created at index 0.
    variables["sort"] = "createdAt:desc";
    return field(gql::GetRequestTransactions::operation(), std::move(variables),
                 "getRequestTransactions");
  }
  Json detail(const std::string& id) {
    return field(gql::GetRequestTransactionDetail::operation(), {{"id", id}},
                 "getRequestTransaction");
  }
  Json movements(Json variables) {
    // Lets a test read the 56 seeded movements in one page. The assignment also turns the null
    // made by movements({}) into an object.
    if (!variables.contains("limit")) variables["limit"] = 100;
    return field(gql::GetTransactions::operation(), std::move(variables),
                 "getTransactionItemsDetail");
  }
  Json lost(Json variables) {
    return field(gql::GetLostReports::operation(), std::move(variables), "getLostReports");
  }
  // Returns the Boolean the operation answers. False is not a refusal: balancing a draft, for
  // example, answers false without any error, and field() lets it pass.
  bool write(const gql::GqlOperation& operation, Json variables, const char* root) {
    return field(operation, std::move(variables), root).get<bool>();
  }
  // The ratio says how many of the unit make one base unit: 250 with "g" and 1000 is 0.25 kg, and
  // a quantity in "kg" goes with ratio 1. A ratio that does not belong to the unit is refused.
  static Json lostInput(const char* warehouseId, double quantity, const char* unit, double ratio,
                        const char* status = "lost", const char* ingredientId = kCoffee) {
    return {{"request",
             {{"ingredientId", ingredientId},
              {"warehouseId", warehouseId},
              {"qtyLost", quantity},
              {"status", status},
              {"measureUnitCode", unit},
              {"ratio", ratio}}}};
  }
};

TEST_F(SampleInventoryStockTest, AWarehousesStockIsInTheBaseUnitWithWhatIsLostAndRequested) {
  const Json central = stockRows(kCentral);
  // 14 rows, one of them at 0, which is why the query for items in stock further down gives 13.
  ASSERT_EQ(central.size(), 14u);
  bool coffee = false;
  for (const Json& row : central) {
    EXPECT_EQ(row["measureUnitCode"], "kg");
    EXPECT_EQ(row["ratio"], 1);
    EXPECT_EQ(row["ingredient"]["recipeMeasures"][1]["measureUnitCode"], "g");
    coffee = coffee || row["ingredient"]["name"] == "Cà phê hạt";
  }
  EXPECT_TRUE(coffee);
  const Json row = stockOf(kCentral, kCoffee);
  // These four numbers are the baseline for the tests below, which add to and subtract from them.
  EXPECT_EQ(row["inStockQty"], 42.5);
  EXPECT_EQ(row["defectiveQty"], 0.5);
  EXPECT_EQ(row["lostQty"], 1.5);       // four reports of 0.5 kg, one made up
  EXPECT_EQ(row["requestedQty"], 2.0);  // the approved transfer to the bar
  EXPECT_EQ(stockOf(kCentral, kGroundCoffee)["requestedQty"], 1.5);  // 1500 g

  // Rows 10 to 13 are what is left of 14 after the first ten.
  const Json second = field(gql::GetIngredientQuantityByWarehouseId::operation(),
                            {{"start", 10}, {"limit", 10}, {"warehouseId", kCentral}},
                            "getIngredientQuantityByWarehouseId");
  EXPECT_EQ(second.size(), 4u);
  const Json inStockOnly =
      field(gql::GetIngredientQuantityByWarehouseId::operation(),
            {{"start", 0}, {"limit", 100}, {"warehouseId", kCentral}, {"onlyGetInStockItem", true}},
            "getIngredientQuantityByWarehouseId");
  EXPECT_EQ(inStockOnly.size(), 13u);  // "Hạt sen" is at 0
}

TEST_F(SampleInventoryStockTest, RequestPagesFilterByCodeDatesTypeStatusAndParty) {
  const Json all = requests({{"start", 0}, {"limit", 10}});
  EXPECT_EQ(all["total"], 30);
  EXPECT_EQ(all["data"][0]["code"], "NHAP-1001");  // newest first
  EXPECT_EQ(all["data"][0]["sourceName"], "Công ty Cà phê Tây Nguyên");
  // kStart is in milliseconds, while the execDate filter takes seconds.
  const qint64 now = kStart / 1000;
  struct Case {
    const char* name;
    Json variables;
    int total;
  };
  // The totals are counts over the seeded requests, so a change to the seed changes them. The date
  // case spans 7 × 86400 = 604800 seconds and uses >= and <= for both ends.
  const std::vector<Case> cases = {
      {"code part in another case", {{"filter", "nhap-100"}}, 9},
      {"the last seven days, ends included",
       {{"filter",
         "execDate>=" + std::to_string(now - 7 * 86400) + "&execDate<=" + std::to_string(now)}},
       8},
      {"type", {{"type", "transfer_from_warehouses_to_warehouses"}}, 8},
      {"status", {{"status", "approved"}}, 7},
      {"warehouse as source or destination", {{"objectId", kBar}}, 7},
      {"vendor", {{"objectId", "hcm-vendor-4"}}, 1},
      {"status and type",
       {{"status", "confirmed"}, {"type", "import_from_vendors_to_warehouses"}},
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json variables = c.variables;
    variables["start"] = 0;
    // Above the 30 seeded requests, so the page must hold as many rows as the total says.
    variables["limit"] = 100;
    const Json page = requests(variables);
    EXPECT_EQ(page["total"], c.total);
    EXPECT_EQ(page["data"].size(), std::size_t(c.total));
  }
  // Starting exactly at the total gives an empty page, yet the total stays 30.
  const Json past = requests({{"start", 30}, {"limit", 10}});
  EXPECT_EQ(past["total"], 30);
  EXPECT_TRUE(past["data"].empty());

  // Line totals: quantity × unit cost less the discount, in cents.
  const Json first = detail("hcm-request-1");
  // 125,000,000 + 51,300,000 + 8,000,000. The second line is 3 × 18,000,000 = 54,000,000 less 5 %.
  EXPECT_EQ(first["totalAmount"], 184'300'000);
  ASSERT_EQ(first["ingredients"].size(), 3u);
  EXPECT_EQ(first["ingredients"][1]["total"], 51'300'000);  // 5 % off 3 kg
  EXPECT_EQ(first["ingredients"][2]["measureUnitCode"], "g");
  // The flag is null here and true for the next request, so a reader has to accept null as well as
  // a Boolean.
  EXPECT_TRUE(detail("hcm-request-4")["deletedSource"].is_null());
  EXPECT_EQ(detail("hcm-request-3")["deletedSource"], true);
  EXPECT_TRUE(detail("hcm-request-7")["ingredients"][1]["ingredientName"].is_null());  // gone
  // An unknown id is refused with a key rather than answered with null.
  EXPECT_EQ(refusal(gql::GetRequestTransactionDetail::operation(), {{"id", "nope"}}),
            "request_not_found");
}

TEST_F(SampleInventoryStockTest, ACreationIsRefusedUnlessItsPartiesLinesAndStockFit) {
  // Builds a valid transfer of 500 g of coffee from the central store to the bar, then lays the
  // changes over the request and over its line. Each case below therefore differs from a valid
  // input only in what it names.
  const auto input = [](Json change, Json lineChange = Json()) {
    Json line = {{"ingredientId", kCoffee},
                 {"measureUnitCode", "g"},
                 {"ratio", 1000},
                 {"requestQuantity", 500},
                 {"unitCost", 25000}};
    if (lineChange.is_object()) line.update(lineChange);
    Json request = {{"sourceId", kCentral},
                    {"destinationId", kBar},
                    {"transactionType", "transfer_from_warehouses_to_warehouses"},
                    {"ingredients", Json::array({line})}};
    // An argument of {} arrives as null, and update() throws on anything but an object.
    if (change.is_object()) request.update(change);
    return Json{{"request", request}};
  };
  // An import runs from a vendor to a warehouse, so both the type and the destination have to
  // change before a vendor can stand as the source.
  const Json import = {{"transactionType", "import_from_vendors_to_warehouses"},
                       {"destinationId", kCentral}};
  Json deletedVendor = import;
  deletedVendor["sourceId"] = "hcm-vendor-5";
  struct Case {
    const char* name;
    Json variables;
    const char* key;
  };
  // Two cases sit right at a limit. The line is worth 500 × 25,000 = 12,500,000 cents, so a
  // discount of 12,500,001 is one cent too much. The stock is 42.5 kg, so 42,501 g is one gram too
  // much.
  const std::vector<Case> cases = {
      {"deleted vendor", input(deletedVendor), "invalid_source"},
      {"deleted warehouse", input({{"sourceId", kDeleted}}), "invalid_source"},
      {"to itself", input({{"destinationId", kCentral}}), "invalid_destination"},
      {"to a vendor", input({{"destinationId", "hcm-vendor-1"}}), "invalid_destination"},
      {"not creatable", input({{"transactionType", "import_from_lost_to_warehouses"}}),
       "invalid_transaction_type"},
      {"another ratio", input({}, {{"ratio", 100}}), "invalid_measure"},
      {"not its measure", input({}, {{"measureUnitCode", "ml"}}), "invalid_measure"},
      {"no quantity", input({}, {{"requestQuantity", 0}}), "invalid_quantity"},
      {"part of a cent", input({}, {{"unitCost", 25000.5}}), "invalid_amount"},
      {"over 100 %", input({}, {{"isPercentageDiscount", true}, {"discountAmount", 120}}),
       "invalid_discount"},
      {"discount above the line", input({}, {{"discountAmount", 12'500'001}}), "invalid_discount"},
      {"unknown material", input({}, {{"ingredientId", "nope"}}), "ingredient_not_found"},
      {"more than in stock", input({}, {{"requestQuantity", 42'501}}), "insufficient_stock"},
      {"code taken", input({{"code", "nhap-1001"}}), "code_already_exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(gql::CreateTransaction::operation(), c.variables), c.key);
  }
  // An input of the wrong shape is refused with the path of what does not fit.
  const HttpResponse shape = post({{"query", gql::CreateTransaction::operation().document()},
                                   {"variables", input({}, {{"ratio", "1000"}})}},
                                  manager);
  EXPECT_EQ(shape.status, 400);
  EXPECT_EQ(json(shape)["errors"][0]["message"],
            "$request.ingredients[0].ratio: expected a number for Float");
  // Still the seeded 30: none of the refused inputs left a request behind.
  EXPECT_EQ(requests({{"start", 0}, {"limit", 1}})["total"], 30);
  // All of the stock may go.
  EXPECT_EQ(refusal(gql::CreateTransaction::operation(), input({}, {{"requestQuantity", 42'500}})),
            "");
}

TEST_F(SampleInventoryStockTest, ARequestIsCreatedApprovedAndConfirmedMovingTheStock) {
  // One line in grams with a percentage discount and one in kilograms with a fixed discount, so
  // that both ways of working out a total are covered: 1500 × 25,000 = 37,500,000 less 10 % is
  // 33,750,000, and 18,000,000 less 500,000 is 17,500,000.
  const Json lines = Json::array({{{"ingredientId", kCoffee},
                                   {"measureUnitCode", "g"},
                                   {"ratio", 1000},
                                   {"requestQuantity", 1500},
                                   {"unitCost", 25000},
                                   {"isPercentageDiscount", true},
                                   {"discountAmount", 10}},
                                  {{"ingredientId", kGroundCoffee},
                                   {"measureUnitCode", "kg"},
                                   {"ratio", 1},
                                   {"requestQuantity", 1},
                                   {"unitCost", 18'000'000},
                                   {"discountAmount", 500'000}}});
  ASSERT_TRUE(write(gql::CreateTransaction::operation(),
                    {{"request",
                      {{"sourceId", kCentral},
                       {"destinationId", kBar},
                       {"transactionType", "transfer_from_warehouses_to_warehouses"},
                       {"ingredients", lines}}}},
                    "createTransaction"));
  const Json created = requests({{"start", 0}, {"limit", 1}})["data"][0];
  // No code was sent, so the shop gives the request one itself.
  EXPECT_EQ(created["code"], "LC-3009");
  EXPECT_EQ(created["status"], "requested");
  EXPECT_EQ(created["execDate"], "2026-01-01T00:00:00.000Z");  // dated at its creation
  EXPECT_EQ(created["totalAmount"], 33'750'000 + 17'500'000);
  const std::string id = created["id"];

  // A request has to be approved before it can be confirmed; this one is still "requested".
  EXPECT_EQ(refusal(gql::ConfirmQuantityRequestTransaction::operation(),
                    {{"request", {{"id", id}, {"ingredients", Json::array()}}}}),
            "invalid_status");
  ASSERT_TRUE(write(gql::UpdateRequestTransactionStatus::operation(),
                    {{"request", {{"id", id}, {"status", "approved"}}}},
                    "updateRequestTransactionStatus"));
  // The 2 kg already approved plus 1500 g / 1000. Approval counts the quantity as requested, but
  // the stock moves only at confirmation.
  EXPECT_EQ(stockOf(kCentral, kCoffee)["requestedQty"], 3.5);
  // Lines can be changed while a request is "requested"; approval closes them.
  EXPECT_EQ(refusal(gql::UpdateRequestTransaction::operation(),
                    {{"request", {{"id", id}, {"ingredients", Json::array()}}}}),
            "request_not_editable");

  // A client that sends an amount in currency units is refused, and nothing changes.
  const Json stored = detail(id)["ingredients"];
  // Names only the first line and says that 1200 of its 1500 g arrived. The second line is left
  // out and is taken at its requested quantity.
  const auto confirm = [&](double unitCost) {
    return Json{{"request",
                 {{"id", id},
                  {"ingredients", Json::array({{{"id", stored[0]["id"]},
                                                {"unitCost", unitCost},
                                                {"actualQuantity", 1200}}})}}}};
  };
  // 250 is the cost of 25,000 cents written in whole currency units. The stored cost does not
  // match it, so the confirmation is refused before anything is written, as the next three checks
  // show.
  EXPECT_EQ(refusal(gql::ConfirmQuantityRequestTransaction::operation(), confirm(250)),
            "amount_changed");
  EXPECT_EQ(inStock(kCentral, kCoffee), 42.5);
  EXPECT_EQ(detail(id)["status"], "approved");
  EXPECT_EQ(movements({{"requestTransactionId", id}})["total"], 0);

  ASSERT_TRUE(write(gql::ConfirmQuantityRequestTransaction::operation(), confirm(25000),
                    "confirmQuantityRequestTransaction"));
  // 42.5 − 1.2, the actual quantity and not the requested 1.5. Compared with a tolerance because
  // these decimals have no exact binary form.
  EXPECT_NEAR(inStock(kCentral, kCoffee), 41.3, 1e-9);
  EXPECT_NEAR(inStock(kBar, kCoffee), 1.5 + 1.2, 1e-9);
  EXPECT_EQ(inStock(kCentral, kGroundCoffee), 17);
  EXPECT_EQ(inStock(kBar, kGroundCoffee), 1);  // a new row
  // Back from 3.5 to 2.0: the full 1.5 kg asked for is released, although only 1.2 kg moved.
  EXPECT_EQ(stockOf(kCentral, kCoffee)["requestedQty"], 2.0);
  const Json confirmed = detail(id);
  EXPECT_EQ(confirmed["status"], "confirmed");
  EXPECT_EQ(confirmed["ingredients"][0]["actualQuantity"], 1200);
  EXPECT_EQ(confirmed["ingredients"][1]["actualQuantity"], 1);  // the requested one
  const Json moved = movements({{"requestTransactionId", id}});
  // One movement for each line of the request.
  ASSERT_EQ(moved["total"], 2);
  for (const Json& line : moved["data"]) {
    EXPECT_EQ(line["code"], "LC-3009");
    EXPECT_EQ(line["transactionType"], "transfer_from_warehouses_to_warehouses");
    EXPECT_EQ(line["createdAt"], "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(line["transferDate"], line["createdAt"]);
    EXPECT_EQ(line["sourceName"], "Kho Trung Tâm");
  }
  // Both movements carry the same time, so the test does not rely on their order.
  const Json coffeeLine =
      moved["data"][0]["ingredientId"] == kCoffee ? moved["data"][0] : moved["data"][1];
  EXPECT_EQ(coffeeLine["actualQuantity"], 1200);
  // 1200 × 25,000 = 30,000,000 less 10 %: the movement is valued at the actual quantity, unlike
  // the request's total at its creation.
  EXPECT_EQ(coffeeLine["total"], 27'000'000);

  // Deleting a confirmed request answers false without an error, while changing its status is
  // refused with a key. A caller has to handle both.
  EXPECT_FALSE(
      write(gql::DeleteRequestTransaction::operation(), {{"id", id}}, "deleteRequestTransaction"));
  EXPECT_EQ(refusal(gql::UpdateRequestTransactionStatus::operation(),
                    {{"request", {{"id", id}, {"status", "rejected"}}}}),
            "invalid_status");

  // Another is rejected, a third deleted while requested.
  ASSERT_TRUE(write(gql::UpdateRequestTransactionStatus::operation(),
                    {{"request", {{"id", "hcm-request-2"}, {"status", "rejected"}}}},
                    "updateRequestTransactionStatus"));
  // Rejection is final: the request cannot be approved afterwards.
  EXPECT_EQ(refusal(gql::UpdateRequestTransactionStatus::operation(),
                    {{"request", {{"id", "hcm-request-2"}, {"status", "approved"}}}}),
            "invalid_status");
  EXPECT_TRUE(write(gql::DeleteRequestTransaction::operation(), {{"id", "hcm-request-5"}},
                    "deleteRequestTransaction"));
  EXPECT_EQ(refusal(gql::GetRequestTransactionDetail::operation(), {{"id", "hcm-request-5"}}),
            "request_not_found");
}

TEST_F(SampleInventoryStockTest, AConfirmationThatDoesNotFitTheStockChangesNothing) {
  // The approved transfer to the bar takes 2 kg; the central store keeps 1 kg after a loss.
  ASSERT_TRUE(write(gql::CreateLostReport::operation(), lostInput(kCentral, 41.5, "kg", 1),
                    "createLostReport"));
  // Read after the loss, because a loss writes a movement of its own and would upset the
  // comparison below.
  const Json before = movements({});
  // An empty list of lines confirms the requested quantities: 2 kg of coffee against the 1 kg
  // left, and 1.5 kg of ground coffee, which would fit its 18 kg.
  EXPECT_EQ(refusal(gql::ConfirmQuantityRequestTransaction::operation(),
                    {{"request", {{"id", "hcm-request-11"}, {"ingredients", Json::array()}}}}),
            "insufficient_stock");
  EXPECT_EQ(inStock(kCentral, kCoffee), 1);
  // The stock has to be checked for every line before any of them moves, or the line that fits
  // would be booked while the request stays approved.
  EXPECT_EQ(inStock(kCentral, kGroundCoffee), 18);  // its other line did not move either
  EXPECT_EQ(movements({})["total"], before["total"]);
  EXPECT_EQ(detail("hcm-request-11")["status"], "approved");
}

TEST_F(SampleInventoryStockTest, AnUpdateSendingBackWhatItReadStoresTheSameCents) {
  // The whole detail is kept, so the comparison after the update covers the totals worked out from
  // the lines as well as the fields sent back.
  const Json read = detail("hcm-request-1");
  Json lines = Json::array();
  // Copies the fields an update takes and leaves out what the shop works out itself, such as
  // "total". Amounts go back in the same cents they were read in; scaling them on either side
  // would break the equality below.
  for (const Json& line : read["ingredients"])
    lines.push_back({{"id", line["id"]},
                     {"ingredientId", line["ingredientId"]},
                     {"sku", line["sku"]},
                     {"unitCost", line["unitCost"]},
                     {"requestQuantity", line["requestQuantity"]},
                     {"isPercentageDiscount", line["isPercentageDiscount"]},
                     {"discountAmount", line["discountAmount"]},
                     {"measureUnitCode", line["measureUnitCode"]},
                     {"ratio", line["ratio"]}});
  ASSERT_TRUE(write(gql::UpdateRequestTransaction::operation(),
                    {{"request",
                      {{"id", read["id"]},
                       {"sourceId", read["sourceId"]},
                       {"destinationId", read["destinationId"]},
                       {"transactionType", read["transactionType"]},
                       {"execDate", read["execDate"]},
                       {"code", read["code"]},
                       {"ingredients", lines}}}},
                    "updateRequestTransaction"));
  EXPECT_EQ(detail("hcm-request-1"), read);

  // A line without id is new; one left out is removed.
  Json shorter = Json::array({lines[0],
                              {{"ingredientId", kGroundCoffee},
                               {"measureUnitCode", "g"},
                               {"ratio", 1000},
                               {"requestQuantity", 250},
                               {"unitCost", 18000}}});
  // Sends only the id and the lines; the update is accepted without the parties, type, date and
  // code.
  ASSERT_TRUE(write(gql::UpdateRequestTransaction::operation(),
                    {{"request", {{"id", "hcm-request-1"}, {"ingredients", shorter}}}},
                    "updateRequestTransaction"));
  const Json updated = detail("hcm-request-1");
  ASSERT_EQ(updated["ingredients"].size(), 2u);
  // The kept line at 125,000,000 plus 250 × 18,000 = 4,500,000.
  EXPECT_EQ(updated["totalAmount"], 125'000'000 + 4'500'000);
  // An id that matches no stored line is refused; it is not treated as a new line.
  EXPECT_EQ(refusal(gql::UpdateRequestTransaction::operation(),
                    {{"request",
                      {{"id", "hcm-request-1"},
                       {"ingredients", Json::array({{{"id", "nope"}, {"requestQuantity", 1}}})}}}}),
            "request_line_not_found");
}

TEST_F(SampleInventoryStockTest, GoodsLostInGramsOfAKilogramMaterialAreMadeUpInPart) {
  ASSERT_TRUE(write(gql::CreateLostReport::operation(), lostInput(kCentral, 250, "g", 1000),
                    "createLostReport"));
  // 42.5 − 250 / 1000. The halves and quarters here are exact in binary, so plain equality holds.
  EXPECT_EQ(inStock(kCentral, kCoffee), 42.25);
  EXPECT_EQ(stockOf(kCentral, kCoffee)["lostQty"], 1.75);
  const Json newest = lost({{"start", 0}, {"limit", 10}, {"warehouseId", kCentral}})["data"][0];
  // The report keeps the quantity in the unit it was given in, while the stock row counts it in
  // kilograms.
  EXPECT_EQ(newest["qtyLost"], 250);
  EXPECT_EQ(newest["unit"]["name"], "Gram");
  EXPECT_EQ(newest["ingredient"]["name"], "Cà phê hạt");
  EXPECT_EQ(newest["createdByName"], "Nguyễn Thị Lan");  // who signed in
  // The movement written together with the report is found through the report's id. The answer is
  // a list, here with one entry.
  const Json movement = field(gql::GetTransactionByLostId::operation(), {{"id", newest["id"]}},
                              "getTransactionByLostId");
  ASSERT_EQ(movement.size(), 1u);
  EXPECT_EQ(movement[0]["transactionType"], "transfer_from_warehouses_to_lost");
  EXPECT_EQ(movement[0]["ingredients"][0]["requestQuantity"], 250);

  const gql::GqlOperation& report = gql::CreateLostReport::operation();
  // The first case asks to make up 300 g. The material has 1.75 kg lost in total, but only 250 g
  // of that was reported in grams, so a make-up is held against the losses in its own unit. The 43
  // kg case is measured against the 42.25 kg now in stock.
  expectRefusals({
      {"make-up beyond what is lost in grams", report,
       lostInput(kCentral, 300, "g", 1000, "make_up"), "invalid_make_up"},
      {"deleted warehouse", report, lostInput(kDeleted, 1, "kg", 1), "warehouse_not_found"},
      {"unknown warehouse", report, lostInput("nope", 1, "kg", 1), "warehouse_not_found"},
      {"more than in stock", report, lostInput(kCentral, 43, "kg", 1), "insufficient_stock"},
      {"another ratio", report, lostInput(kCentral, 1, "g", 1), "invalid_measure"},
      {"unknown status", report, lostInput(kCentral, 1, "kg", 1, "found"), "invalid_request"},
  });
  // None of the refused reports touched the stock.
  EXPECT_EQ(inStock(kCentral, kCoffee), 42.25);

  ASSERT_TRUE(write(gql::CreateLostReport::operation(),
                    lostInput(kCentral, 100, "g", 1000, "make_up"), "createLostReport"));
  EXPECT_NEAR(inStock(kCentral, kCoffee), 42.35, 1e-9);
  // 250 − 100: the make-up lowers the open report instead of adding one, so the newest report is
  // still the same, now at 150.
  EXPECT_EQ(lost({{"start", 0}, {"limit", 1}, {"warehouseId", kCentral}})["data"][0]["qtyLost"],
            150);
  // The make-up is booked as a movement too, in the opposite direction to the loss.
  EXPECT_EQ(movements({{"limit", 1}})["data"][0]["transactionType"],
            "import_from_lost_to_warehouses");
}

TEST_F(SampleInventoryStockTest, LostReportsPageByTenAndFilterByNameAndWarehouse) {
  std::vector<std::size_t> sizes;
  // 25 reports in pages of ten give 10, 10 and 5, and a start past the end gives an empty page
  // with the total unchanged.
  for (int start : {0, 10, 20, 30}) {
    const Json page = lost({{"start", start}, {"limit", 10}});
    EXPECT_EQ(page["total"], 25);
    sizes.push_back(page["data"].size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 5, 0}));
  // Upper case without accents finds "Cà phê", so this filter ignores both.
  EXPECT_EQ(lost({{"start", 0}, {"limit", 30}, {"filter", "CA PHE"}})["total"], 8);
  // The reports of a deleted warehouse stay readable and show when it was deleted, although no new
  // loss can be reported there.
  const Json gone = lost({{"start", 0}, {"limit", 30}, {"warehouseId", kDeleted}});
  ASSERT_EQ(gone["total"], 4);
  EXPECT_FALSE(gone["data"][0]["warehouse"]["deletedAt"].is_null());
  bool unnamed = false;
  // Kept in a named value because the loop below refers into it.
  const Json all = lost({{"start", 0}, {"limit", 30}});
  // At least one seeded report has no unit, so a reader has to accept null there.
  for (const Json& report : all["data"]) unnamed = unnamed || report["unit"].is_null();
  EXPECT_TRUE(unnamed);
  // An unknown report gives an empty list, unlike an unknown request, which is refused.
  EXPECT_EQ(
      field(gql::GetTransactionByLostId::operation(), {{"id", "nope"}}, "getTransactionByLostId"),
      Json::array());
}

TEST_F(SampleInventoryStockTest, ACountedTakeIsBalancedOnceAndADraftIsNot) {
  const Json take =
      field(gql::GetInventoryAudit::operation(), {{"id", "hcm-audit-5"}}, "getInventoryAudit");
  EXPECT_EQ(take["status"], "success");
  // The material has no stock row before balancing. The balance has to create one, which is
  // checked below at 1.5.
  EXPECT_TRUE(stockOf(kCentral, "hcm-material-35").is_null());  // counted, not on record
  // A draft is not balanced, and the answer is false instead of an error.
  EXPECT_FALSE(write(gql::UpdateBalanceAudit::operation(), {{"request", {{"id", "hcm-audit-1"}}}},
                     "updateBalanceAudit"));
  ASSERT_TRUE(write(gql::UpdateBalanceAudit::operation(), {{"request", {{"id", "hcm-audit-5"}}}},
                    "updateBalanceAudit"));
  // Balancing sets the stock to what was counted: coffee goes from 42.5 down to 42, ground coffee
  // from 18 up to 18.25, and the third material from nothing to 1.5.
  EXPECT_EQ(inStock(kCentral, kCoffee), 42);
  EXPECT_EQ(inStock(kCentral, kGroundCoffee), 18.25);  // +250 g
  EXPECT_EQ(inStock(kCentral, "hcm-material-35"), 1.5);
  const Json balanced =
      field(gql::GetInventoryAudit::operation(), {{"id", "hcm-audit-5"}}, "getInventoryAudit");
  EXPECT_EQ(balanced["status"], "balance");
  EXPECT_EQ(balanced["balanceDate"], "2026-01-01T00:00:00.000Z");
  // The differences are booked by direction under a code made from the take's id: two materials
  // went up and one went down.
  EXPECT_EQ(movements({{"transactionType", "import_from_balance_to_warehouses"},
                       {"transactionCode", "KK-hcm-audit-5"}})["total"],
            2);
  EXPECT_EQ(movements({{"transactionType", "transfer_from_warehouses_to_balance"},
                       {"transactionCode", "KK-hcm-audit-5"}})["total"],
            1);
  // Balancing a second time answers false, so the same differences are not booked twice.
  EXPECT_FALSE(write(gql::UpdateBalanceAudit::operation(), {{"request", {{"id", "hcm-audit-5"}}}},
                     "updateBalanceAudit"));

  // Builds a draft that counts 41.9 against 42 on record, so the right difference is −0.1. An id
  // is added for an update and left out for a creation.
  const auto audit = [](const char* warehouseId, double difference, const char* id = nullptr) {
    Json request = {{"name", "Kiểm tra"},
                    {"warehouseId", warehouseId},
                    {"status", "draft"},
                    {"inventoryAuditItems", Json::array({{{"ingredientId", kCoffee},
                                                          {"actualQty", 41.9},
                                                          {"inStockQty", 42},
                                                          {"differenceQty", difference},
                                                          {"measureUnitCode", "kg"}}})}};
    if (id) request["id"] = id;
    return Json{{"request", request}};
  };
  // The first case sends −0.2 where 41.9 − 42 gives −0.1. The two cases of balanced takes show
  // that such a take can be neither rewritten nor deleted.
  expectRefusals({
      {"difference not counted less recorded", gql::CreateInventoryAudit::operation(),
       audit(kCentral, -0.2), "invalid_difference"},
      {"deleted warehouse", gql::CreateInventoryAudit::operation(), audit(kDeleted, -0.1),
       "warehouse_not_found"},
      {"balanced take rewritten", gql::UpdateInventoryAudit::operation(),
       audit(kCentral, -0.1, "hcm-audit-5"), "audit_balanced"},
      {"balanced take deleted",
       gql::DeleteInventoryAudit::operation(),
       {{"id", "hcm-audit-9"}},
       "audit_balanced"},
      {"unknown take", gql::GetInventoryAudit::operation(), {{"id", "nope"}}, "audit_not_found"},
  });
  // The same input with −0.1 is accepted. In binary, 41.9 − 42 is not exactly −0.1, so the
  // difference must not be compared bit for bit.
  ASSERT_TRUE(
      write(gql::CreateInventoryAudit::operation(), audit(kCentral, -0.1), "createInventoryAudit"));
  const Json page = field(gql::GetAudits::operation(), {{"warehouseId", kCentral}}, "getAudits");
  // Four seeded takes of the central store and the new one.
  EXPECT_EQ(page["total"], 5);
  EXPECT_EQ(page["data"][0]["name"], "Kiểm tra");  // newest first
  EXPECT_TRUE(write(gql::DeleteInventoryAudit::operation(), {{"id", page["data"][0]["id"]}},
                    "deleteInventoryAudit"));
  // Across all warehouses; with the new draft deleted, the count is the seeded one again.
  EXPECT_EQ(field(gql::GetAudits::operation(), Json::object(), "getAudits")["total"], 12);
}

TEST_F(SampleInventoryStockTest, MovementsFilterByEachFieldAndByALocalDateRange) {
  EXPECT_EQ(movements({})["total"], 56);
  struct Case {
    const char* name;
    Json variables;
    int total;
  };
  // Names and codes match in part and in either case, and the material's name also without
  // accents. In the last case the start lies past the 56 movements, and the total still counts
  // them all.
  const std::vector<Case> cases = {
      {"type", {{"transactionType", "transfer_from_warehouses_to_order"}}, 8},
      {"material without accents", {{"ingredientName", "CA PHE HAT"}}, 10},
      {"code part", {{"transactionCode", "orderno-1042"}}, 3},
      {"from", {{"fromId", kBar}}, 3},
      {"to", {{"toId", kCold}}, 5},
      {"page past the end", {{"start", 60}}, 56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json page = movements(c.variables);
    EXPECT_EQ(page["total"], c.total);
    for (const Json& row : page["data"]) {
      // For the type and the destination the rows are checked as well, since a right total alone
      // could come from the wrong rows.
      if (c.variables.contains("transactionType"))
        EXPECT_EQ(row["transactionType"], c.variables["transactionType"]);
      if (c.variables.contains("toId")) EXPECT_EQ(row["destinationId"], kCold);
    }
  }
  EXPECT_TRUE(movements({{"start", 60}})["data"].empty());
  // The default limit of 100 holds all 56, so the order is checked from the first movement to the
  // last.
  const Json all = movements({})["data"];
  // The times share one ISO format in UTC, so comparing them as text compares them in time. Equal
  // neighbours are allowed, because the lines of one request share their time.
  for (std::size_t i = 1; i < all.size(); ++i)
    EXPECT_GE(all[i - 1]["createdAt"].get<std::string>(), all[i]["createdAt"].get<std::string>());

  // Local texts without zone are the shop's local time: 31 December in Ho Chi Minh City.
  ScopedTimeZone zone("Asia/Ho_Chi_Minh");
  // Ho Chi Minh City is seven hours ahead of UTC, so this day runs from 2025-12-30T17:00:00Z to
  // 2025-12-31T16:59:59Z. Read as UTC, the same texts would cover other hours.
  EXPECT_EQ(movements({{"dateRange", {"2025-12-31T00:00:00", "2025-12-31T23:59:59"}}})["total"], 7);
  // Both ends are included: a range of one instant holds what happened then.
  EXPECT_EQ(movements({{"dateRange", {"2025-12-31T07:00:00", "2025-12-31T07:00:00"}}})["total"], 2);
  EXPECT_EQ(refusal(gql::GetTransactions::operation(), {{"dateRange", {"yesterday", "today"}}}),
            "invalid_date_range");
}

TEST_F(SampleInventoryStockTest, TheStockReportReconcilesEveryMaterialOverAPeriod) {
  // The report gives some quantities as text and others as numbers, so both are brought to a
  // double before the sums.
  const auto value = [](const Json& v) {
    return v.is_string() ? std::stod(v.get<std::string>()) : v.get<double>();
  };
  // Null stands for a report without a period; in that case dateRange is left out of the variables
  // altogether.
  for (const Json& range :
       {Json(), Json::array({"2025-12-02T00:00:00.000Z", "2025-12-31T00:00:00.000Z"})}) {
    SCOPED_TRACE(range.dump());
    Json variables = {{"start", 0}, {"limit", 100}, {"isActive", true}};
    if (!range.is_null()) variables["dateRange"] = range;
    const Json rows = field(gql::GetIngredientStock::operation(), variables, "getIngredientStock");
    EXPECT_EQ(rows["total"], 34);
    // These flags make sure the rows include the unusual shapes: quantities as text, a material
    // without units, and one worth 0 at the end. Without them the loop could pass on plain rows
    // alone.
    bool texts = false, withoutUnits = false, zeroEnd = false;
    for (const Json& row : rows["data"]) {
      SCOPED_TRACE(row["ingredientName"].get<std::string>());
      // For each unit, begin + import − lost − export has to give the end. The maps share their
      // units, so the unit of one is the key into the others.
      for (const auto& [unit, end] : row["inStockEnd"].items()) {
        const double begin = value(row["inStockBegin"][unit]);
        EXPECT_NEAR(begin + value(row["inStockImport"][unit]) - value(row["inStockLost"][unit]) -
                        value(row["inStockExport"][unit]),
                    value(end), 1e-6);
        // Goods cannot start below 0; the small allowance is for rounding.
        EXPECT_GE(begin, -1e-9);
      }
      // Amounts are whole cents, so they have to add up exactly, with no tolerance.
      EXPECT_EQ(row["amountBegin"].get<std::int64_t>() + row["amountImport"].get<std::int64_t>() -
                    row["amountLost"].get<std::int64_t>() - row["amountExport"].get<std::int64_t>(),
                row["amountEnd"].get<std::int64_t>());
      texts = texts || row["inStock"].begin()->is_string();
      withoutUnits = withoutUnits || row["measureUnits"].empty();
      zeroEnd = zeroEnd || row["amountEnd"] == 0;
    }
    EXPECT_TRUE(texts && withoutUnits && zeroEnd);
  }
  // "Cà phê hạt" in the central store now: maps per unit, its value in cents.
  const Json coffee =
      field(gql::GetIngredientStock::operation(),
            {{"start", 0}, {"limit", 10}, {"warehouseId", kCentral}, {"ingredientId", kCoffee}},
            "getIngredientStock")["data"][0];
  // The same stock in both units: 42.5 kg × 1000 is 42,500 g.
  EXPECT_EQ(coffee["inStockEnd"], (Json{{"g", 42500.0}, {"kg", 42.5}}));
  // 42.5 × 25,000,000 = 1,062,500,000 cents, the stock in kilograms times the cost of one
  // kilogram.
  EXPECT_EQ(coffee["amountEnd"], 42.5 * 25'000'000);
  EXPECT_EQ(coffee["measureUnits"], (Json{{"g", "Gram"}, {"kg", "Kilogram"}}));
  EXPECT_EQ(refusal(gql::UpdateRecreateStockReport::operation(), {{"request", {{"id", "nope"}}}}),
            "ingredient_not_found");
}

TEST_F(SampleInventoryStockTest, WarningStatusesTurnAtTheirEdges) {
  // Gives the status only when exactly one material matches the name. No match or several give "",
  // which cannot be mistaken for a status.
  const auto statusOf = [this](const char* name) {
    const Json rows =
        field(gql::GetWarningStock::operation(),
              {{"start", 0}, {"limit", 100}, {"warehouseId", kCentral}, {"ingredientName", name}},
              "getWarningStock");
    return rows["total"] == 1 ? rows["data"][0]["status"].get<std::string>() : std::string();
  };
  const auto summary = [this] {
    return field(gql::GetSummaryWarningStock::operation(), {{"warehouseId", kCentral}},
                 "getSummaryWarningStock");
  };
  const Json before = summary();
  // The three counts do not overlap: 12 + 1 + 1 are the 14 rows of the warehouse.
  EXPECT_EQ(before,
            (Json{{"amountInStock", 12}, {"amountWarningStock", 1}, {"amountOutOfStock", 1}}));
  const char* pearls = "hcm-material-28";  // "Trân châu đen": 12 kg, warning at 5
  EXPECT_EQ(statusOf("trân châu"), "in_stock");
  // Unlike the name filters of movements and lost reports, this one ignores case but not accents.
  EXPECT_EQ(statusOf("tran chau"), "");  // diacritics kept
  // 12 − 6.999 leaves 5.001 kg, just above the level. One gram more reaches 5, which already
  // counts as a warning, and 5 kg more reaches 0. A fraction left over from the arithmetic would
  // show as the wrong status at both edges.
  ASSERT_TRUE(write(gql::CreateLostReport::operation(),
                    lostInput(kCentral, 6.999, "kg", 1, "lost", pearls), "createLostReport"));
  EXPECT_EQ(statusOf("Trân châu"), "in_stock");
  ASSERT_TRUE(write(gql::CreateLostReport::operation(),
                    lostInput(kCentral, 1, "g", 1000, "lost", pearls), "createLostReport"));
  EXPECT_EQ(statusOf("Trân châu"), "warning_stock");  // at the level
  ASSERT_TRUE(write(gql::CreateLostReport::operation(),
                    lostInput(kCentral, 5, "kg", 1, "lost", pearls), "createLostReport"));
  EXPECT_EQ(statusOf("Trân châu"), "out_of_stock");  // at 0
  // One material was out of stock before, and the pearls are the second.
  EXPECT_EQ(summary()["amountOutOfStock"], 2);

  // Each status in two warehouses; the status list keeps the statuses asked.
  for (const char* warehouseId : {kCentral, kCold}) {
    const Json page = field(gql::GetWarningStock::operation(),
                            {{"start", 0},
                             {"limit", 100},
                             {"warehouseId", warehouseId},
                             {"status", {"warning_stock", "out_of_stock"}}},
                            "getWarningStock");
    // A set, because the point is which statuses occur: both that were asked for, and no
    // "in_stock".
    std::set<std::string> seen;
    for (const Json& row : page["data"]) seen.insert(row["status"].get<std::string>());
    EXPECT_EQ(seen, (std::set<std::string>{"warning_stock", "out_of_stock"})) << warehouseId;
  }
  // The value of the central store: Σ stock × cost, materials in stock.
  const Json values = field(gql::GetWarehouseStockValues::operation(), {{"warehouseId", kCentral}},
                            "getWarehouseStockValues");
  ASSERT_EQ(values.size(), 1u);
  // 13 materials were in stock at the start; the pearls went to 0 above, which leaves 12.
  EXPECT_EQ(values[0]["totalIngredientCount"], 12);
  EXPECT_EQ(field(gql::GetWarehouseStockValues::operation(), {{"onlyGetActive", true}},
                  "getWarehouseStockValues")
                .size(),
            9u);
}

TEST_F(SampleInventoryStockTest, TopMaterialsRankByTheirMovementsOverThePeriod) {
  // The query is written out and sent with post(), so the answer keeps every "__typename", and the
  // expected object below has to name it.
  const std::string document =
      "query GetTopIngredientsByTransactions($limit: Int, $dateRange: [String!]) { __typename "
      "getTopIngredientsByTransactions(limit: $limit, dateRange: $dateRange) { __typename "
      "ingredientId ingredientName transactionCount totalQty medianQty } }";
  const HttpResponse response = post(
      {{"query", document},
       {"variables",
        {{"limit", 3}, {"dateRange", {"2025-12-02T00:00:00.000Z", "2026-01-01T00:00:00.000Z"}}}}},
      manager);
  ASSERT_EQ(response.status, 200) << response.body.toStdString();
  const Json top = json(response)["data"]["getTopIngredientsByTransactions"];
  ASSERT_EQ(top.size(), 3u);
  // Compared as a whole object, so an extra or renamed field fails too. The quantities are in
  // kilograms: 12.572 moved in nine movements, with a median of 0.5.
  EXPECT_EQ(top[0], (Json{{"__typename", "IngredientTransactionStat"},
                          {"ingredientId", kCoffee},
                          {"ingredientName", "Cà phê hạt"},
                          {"transactionCount", 9},
                          {"totalQty", 12.572},
                          {"medianQty", 0.5}}));
  // The ranking goes by the number of movements: 9, 9, 6.
  EXPECT_EQ(top[1]["transactionCount"], 9);
  EXPECT_EQ(top[2]["transactionCount"], 6);
}

TEST_F(SampleInventoryStockTest, AReportFileIsServedByAPlainGet) {
  // Set before the report is asked for, because the returned path starts with this address.
  shop->setContentBaseUrl(QStringLiteral("http://127.0.0.1:8080"));
  const Json report =
      field(gql::GetReport::operation(),
            {{"type", "request_transaction_items"}, {"requestTransactionId", "hcm-request-18"}},
            "getReport");
  EXPECT_EQ(report["status"], "done");
  const QString path = QString::fromStdString(report["path"].get<std::string>());
  ASSERT_TRUE(path.startsWith(u"http://127.0.0.1:8080/inventory/reports/")) << path.toStdString();
  ASSERT_TRUE(path.endsWith(u"/NHAP-1009.csv"));
  const HttpResponse file = send("GET", path.mid(21).toUtf8().constData());
  ASSERT_EQ(file.status, 200);
  EXPECT_EQ(file.contentType, "text/csv; charset=utf-8");
  const QString csv = QString::fromUtf8(file.body);
  EXPECT_TRUE(csv.startsWith(u"code,sku,ingredientName,"));
  // The row ends in its total: 10 × 25,000,000 with a discount of 0 is 250,000,000 cents.
  EXPECT_TRUE(csv.contains(u"NHAP-1009,NL-0001,Cà phê hạt,kg,10,10,25000000,0,false,250000000"))
      << csv.toStdString();
  // The file name alone is not enough: with another folder in the path the answer is 404.
  EXPECT_EQ(send("GET", "/inventory/reports/0000/NHAP-1009.csv").status, 404);

  const Json pending =
      field(gql::GetReport::operation(),
            {{"type", "request_transaction_items"}, {"requestTransactionId", "hcm-request-24"}},
            "getReport");
  // A report that is not ready has no path yet. This is a normal answer, so the caller has to look
  // at the status before using the path.
  EXPECT_EQ(pending, (Json{{"path", nullptr}, {"status", "processing"}}));
  // The request is the one that worked above, so the refusal comes from the type.
  EXPECT_EQ(refusal(gql::GetReport::operation(),
                    {{"type", "stock"}, {"requestTransactionId", "hcm-request-18"}}),
            "unsupported");
}

TEST_F(SampleInventoryStockTest, TheResetCommandRestoresTheSeed) {
  const auto control = [&](const Json& body) { return controlCommand(body); };
  ASSERT_TRUE(write(gql::CreateLostReport::operation(), lostInput(kCentral, 2, "kg", 1),
                    "createLostReport"));
  // The manager's token outlives the reset, since the reads below use it without signing in again.
  ASSERT_EQ(control({{"command", "inventory-reset"}, {"shopId", "shop-hcm"}}).status, 200);
  EXPECT_EQ(inStock(kCentral, kCoffee), 42.5);
  // The seeded 25; the report written above is gone.
  EXPECT_EQ(lost({{"start", 0}, {"limit", 1}})["total"], 25);
  // An unknown shop is an error, while leaving the shop out resets them all.
  EXPECT_EQ(control({{"command", "inventory-reset"}, {"shopId", "nope"}}).status, 404);
  EXPECT_EQ(control({{"command", "inventory-reset"}}).status, 200);  // every shop
}

TEST_F(SampleInventoryStockTest, GeneratedMaterialsHaveStockInEveryWarehouse) {
  // Replaces the seeded materials rather than adding to them: the total below is exactly 250.
  shop->generateInventoryMaterials(250);
  EXPECT_EQ(field(gql::GetIngredients::operation(), {{"start", 0}, {"limit", 10}},
                  "getIngredients")["total"],
            250);
  for (const char* warehouseId : {kCentral, "hcm-warehouse-11"}) {
    // Rows 200 to 249 of 250, so the page holds 50 although 100 are asked for, and index 49 is the
    // last material.
    const Json last = field(gql::GetIngredientQuantityByWarehouseId::operation(),
                            {{"start", 200}, {"limit", 100}, {"warehouseId", warehouseId}},
                            "getIngredientQuantityByWarehouseId");
    ASSERT_EQ(last.size(), 50u) << warehouseId;
    EXPECT_EQ(last[49]["ingredient"]["name"], "Nguyên liệu 250");
  }
  // A deleted warehouse gets no rows for the generated materials.
  EXPECT_TRUE(stockRows(kDeleted).empty());
}

// Builds its own shop instead of using a fixture, because here the constructor itself has to
// throw: the seed is checked against the client's parse at the start, not at the first query.
TEST(SampleInventorySeed, ARecordTheClientWouldRefuseStopsTheStart) {
  auto data = sampleData();
  // One field of one record in one shop is set to null, so the error has to come from this record.
  data.inventory["shops"]["shop-sf"]["lostReports"][3]["createdByName"] = nullptr;
  try {
    sample_backend::SampleShop shop(std::move(data));
    ADD_FAILURE() << "the shop started";
  } catch (const std::runtime_error& error) {
    // The message has to name the shop and the operation, so that whoever edits the seed can find
    // the record. That is why the exception is caught by hand and its text searched.
    EXPECT_NE(std::string(error.what()).find("shop-sf GetLostReports"), std::string::npos)
        << error.what();
  }
}

// Every stock answer through the client's HTTP pipeline and strict parse.
TEST_F(SampleInventoryClientTest, EveryStockAnswerPassesTheClientsParse) {
  // The reads run before the writes, against the seeded shop. The limits are large enough to bring
  // in the odd records, such as lost reports without a unit, since a strict parse judges only the
  // records it is given.
  const std::vector<std::pair<const gql::GqlOperation*, Json>> reads = {
      {&gql::GetIngredientQuantityByWarehouseId::operation(), {{"warehouseId", kCentral}}},
      {&gql::GetRequestTransactions::operation(), {{"start", 0}, {"limit", 30}}},
      {&gql::GetRequestTransactionDetail::operation(), {{"id", "hcm-request-7"}}},
      {&gql::GetReport::operation(),
       {{"type", "request_transaction_items"}, {"requestTransactionId", "hcm-request-24"}}},
      {&gql::GetTransactions::operation(), {{"start", 0}, {"limit", 100}}},
      {&gql::GetLostReports::operation(), {{"start", 0}, {"limit", 30}}},
      {&gql::GetTransactionByLostId::operation(), {{"id", "hcm-lost-1"}}},
      {&gql::GetAudits::operation(), Json::object()},
      {&gql::GetInventoryAudit::operation(), {{"id", "hcm-audit-6"}}},
      {&gql::GetIngredientStock::operation(), {{"start", 0}, {"limit", 100}, {"isActive", true}}},
      {&gql::GetIngredientsInStockReport::operation(), Json()},
      {&gql::GetWarehousesInStockReport::operation(), Json()},
      {&gql::GetSummaryWarningStock::operation(), Json::object()},
      {&gql::GetWarningStock::operation(), {{"start", 0}, {"limit", 100}}},
      {&gql::GetWarehouseStockValues::operation(), {{"onlyGetActive", false}}},
  };
  for (const auto& [operation, variables] : reads) {
    SCOPED_TRACE(operation->name);
    const auto result = runTask(gql::runOperation(*client, *operation, variables));
    // Stops at the first operation that fails, before parsedData() is used; the trace above names
    // it.
    ASSERT_FALSE(result.hasException()) << result.exception()->toString().toStdString();
    ASSERT_TRUE(result.parsedData());
  }
  // The writes, each answering its Boolean.
  const Json line = {{"ingredientId", kCoffee},
                     {"measureUnitCode", "g"},
                     {"ratio", 1000.0},
                     {"requestQuantity", 500.0},
                     {"unitCost", 25000.0}};
  // The order matters, because the writes share one shop. Request 2 has to be updated while it is
  // still "requested", then approved, and only then confirmed; in another order the shop would
  // refuse one of the steps.
  const std::vector<std::tuple<const gql::GqlOperation*, Json, const char*>> writes = {
      {&gql::CreateLostReport::operation(),
       {{"request",
         {{"ingredientId", kCoffee},
          {"warehouseId", kCentral},
          {"qtyLost", 0.5},
          {"status", "lost"},
          {"measureUnitCode", "kg"},
          {"ratio", 1.0}}}},
       "createLostReport"},
      {&gql::CreateTransaction::operation(),
       {{"request",
         {{"sourceId", "hcm-vendor-1"},
          {"destinationId", kCentral},
          {"transactionType", "import_from_vendors_to_warehouses"},
          {"ingredients", Json::array({line})}}}},
       "createTransaction"},
      {&gql::UpdateRequestTransaction::operation(),
       {{"request", {{"id", "hcm-request-2"}, {"ingredients", Json::array({line})}}}},
       "updateRequestTransaction"},
      {&gql::UpdateRequestTransactionStatus::operation(),
       {{"request", {{"id", "hcm-request-2"}, {"status", "approved"}}}},
       "updateRequestTransactionStatus"},
      {&gql::ConfirmQuantityRequestTransaction::operation(),
       {{"request", {{"id", "hcm-request-2"}, {"ingredients", Json::array()}}}},
       "confirmQuantityRequestTransaction"},
      {&gql::DeleteRequestTransaction::operation(),
       {{"id", "hcm-request-6"}},
       "deleteRequestTransaction"},
      {&gql::CreateInventoryAudit::operation(),
       {{"request",
         {{"name", "Kiểm nhanh"},
          {"warehouseId", kBar},
          {"status", "success"},
          {"inventoryAuditItems", Json::array({{{"ingredientId", "hcm-material-25"},
                                                {"actualQty", 29.0},
                                                {"inStockQty", 30.0},
                                                {"differenceQty", -1.0},
                                                {"measureUnitCode", "cái"}}})}}}},
       "createInventoryAudit"},
      {&gql::UpdateBalanceAudit::operation(),
       {{"request", {{"id", "hcm-audit-6"}}}},
       "updateBalanceAudit"},
      {&gql::DeleteInventoryAudit::operation(), {{"id", "hcm-audit-2"}}, "deleteInventoryAudit"},
      {&gql::UpdateRecreateStockReport::operation(),
       {{"request", {{"id", kCoffee}}}},
       "updateRecreateStockReport"},
  };
  for (const auto& [operation, variables, root] : writes) {
    SCOPED_TRACE(operation->name);
    const auto result = runTask(gql::runOperation(*client, *operation, variables));
    ASSERT_FALSE(result.hasException()) << result.exception()->toString().toStdString();
    // A false answer parses as well as a true one, so the value is checked too: each write has to
    // have taken effect.
    EXPECT_EQ((*result.parsedData())[root], true);
  }
}

}  // namespace
}  // namespace zelmora_test
