// The inventory operations: variables and inputs as sent, the strict parse of answers into
// normalised data, and the printed documents.
#include <gtest/gtest.h>

#include <functional>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora::inventory_gql;
using namespace zelmora_test;

namespace {

// Decodes the literal as UTF-8, so Vietnamese names such as "Hộp" reach the inputs as the same
// characters that the expected JSON spells out. Plain ASCII test values go through it too, which
// keeps the tables below uniform.
QString q(const char* text) {
  return QString::fromUtf8(text);
}

// Compares the printed JSON character for character, so a row fixes three things at once: which
// keys are sent, their order, and whether a number is written as an integer or as a decimal.
// Moving a field in an input's declaration, or beginning to send an unset one as null, changes the
// text and fails the row.
TEST(InventoryOperationsTest, VariablesAndInputsEncodeTheGivenFieldsInDeclarationOrder) {
  // Shared by the two vendor rows. Only the country is filled in, so the rows also show that the
  // levels of the location left unset produce no key at all: the encoded location holds "country"
  // and nothing else.
  const CreateLocationDto vietnam{.country = {.value = q("VN"), .name = q("Việt Nam")}};
  struct Case {
    const char* name;
    // Filled by toJson() while the table is being built. Turning it into text waits for the loop
    // at the end, so an input type that fails to encode does so before a single row has been
    // compared.
    Json encoded;
    const char* expected;
  };
  // Unset optional fields vanish, whether left out of the initialiser or given an empty
  // std::optional as the warehouse's location is. A list is different: the new ingredient's empty
  // recipeMeasures is sent as []. Paging values stay integers (start 0, limit 10), while Float
  // fields gain a decimal point even for whole numbers: a ratio of 2 is sent as 2.0. The cost in
  // cents is not scaled on the way out, so 1250 becomes 1250.0 and not 12.5. In the update inputs
  // here id comes last, after the other fields.
  const std::vector<Case> cases = {
      {"duplicate code", GetDuplicateCodeVariables{q("ABC")}.toJson(), R"({"id":"ABC"})"},
      {"update unit", UpdateUnitRequest{q("Kilogram"), q("kg"), q("u1")}.toJson(),
       R"({"name":"Kilogram","code":"kg","id":"u1"})"},
      {"create unit variables", CreateUnitVariables{{q("Hộp"), q("hop")}}.toJson(),
       R"({"request":{"name":"Hộp","code":"hop"}})"},
      {"vendor without code",
       CreateVendorRequest{.location = vietnam, .name = q("Vina"), .phoneNumber = q("0901")}
           .toJson(),
       R"({"location":{"country":{"value":"VN","name":"Việt Nam"}},"name":"Vina","phoneNumber":"0901"})"},
      {"update vendor",
       UpdateVendorRequest{
           .location = vietnam, .name = q("Vina"), .phoneNumber = q("0901"), .id = q("v1")}
           .toJson(),
       R"({"location":{"country":{"value":"VN","name":"Việt Nam"}},"name":"Vina","phoneNumber":"0901","id":"v1"})"},
      {"location with its country only", CreateLocationDto{.country = {.value = q("VN")}}.toJson(),
       R"({"country":{"value":"VN"}})"},
      {"level with its value only", CreateLocationData{.value = q("79")}.toJson(),
       R"({"value":"79"})"},
      {"update warehouse, required fields",
       UpdateWarehouseRequest{.name = q("Kho"),
                              .phoneNumber = q("028"),
                              .status = q("active"),
                              .location = std::optional<CreateLocationDto>(),
                              .id = q("w1")}
           .toJson(),
       R"({"name":"Kho","phoneNumber":"028","status":"active","id":"w1"})"},
      {"warehouse page without filter",
       GetWarehousesPaginatedVariables{.start = 0, .limit = 10, .sort = q("name:asc")}.toJson(),
       R"({"start":0,"limit":10,"sort":"name:asc"})"},
      {"ingredients page", GetIngredientsVariables{.start = 0, .limit = 10}.toJson(),
       R"({"start":0,"limit":10})"},
      {"new ingredient",
       CreateIngredientRequest{.name = q("Cà phê hạt"),
                               .purchaseMeasureCode = q("kg"),
                               .recipeMeasures = {},
                               .active = true}
           .toJson(),
       R"({"name":"Cà phê hạt","purchaseMeasureCode":"kg","recipeMeasures":[],"active":true})"},
      {"ingredient cost in cents",
       UpdateIngredientRequest{.name = q("Sữa tươi"),
                               .purchaseMeasureCode = q("l"),
                               .costPerUnit = 1250,
                               .recipeMeasures = {{.measureUnitCode = q("ml"), .ratio = 1000}},
                               .id = q("i1")}
           .toJson(),
       R"({"name":"Sữa tươi","purchaseMeasureCode":"l","costPerUnit":1250.0,"recipeMeasures":[{"measureUnitCode":"ml","ratio":1000.0}],"id":"i1"})"},
      {"recipe measure", RecipeMeasure{.measureUnitCode = q("g"), .ratio = 2}.toJson(),
       R"({"measureUnitCode":"g","ratio":2.0})"},
      {"stock of a warehouse",
       GetIngredientQuantityByWarehouseIdVariables{.warehouseId = q("w1")}.toJson(),
       R"({"warehouseId":"w1"})"},
      {"stock of a warehouse, paged",
       GetIngredientQuantityByWarehouseIdVariables{.start = 0, .limit = 100, .warehouseId = q("w1")}
           .toJson(),
       R"({"start":0,"limit":100,"warehouseId":"w1"})"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed name
  // tells which row failed, since the two JSON texts alone can look much alike.
  for (const Case& c : cases) EXPECT_EQ(dumpJson(c.encoded), c.expected) << c.name;
}

// A field can be empty in two ways: absent, which sends no key, and present but null, which sends
// the key with null. The distinction has to survive both encoding and comparison, because an
// answer read with an explicit null and sent back would otherwise lose a key. The test builds one
// value of each kind and checks the text first, then equality.
TEST(InventoryOperationsTest, PresenceKeepsADecodedNullApartFromAnAbsentField) {
  // presentNull() is the way to ask for an explicit null. Here it stands for a level that was read
  // from an answer whose name was null, hence the variable's name.
  CreateLocationData decoded{.value = q("79"), .name = GqlField<QString>::presentNull()};
  // An empty std::optional converts to an absent field, not to a null one. Code that passes its
  // own optional straight into an input therefore leaves the key out when there is nothing to
  // send.
  const CreateLocationData built{.value = q("79"), .name = std::optional<QString>()};
  // Value and name are both printed, the second as null. The next check uses the same value but
  // has no name key, so the two texts differ only by the way the name is empty.
  EXPECT_EQ(dumpJson(decoded.toJson()), R"({"value":"79","name":null})");
  EXPECT_EQ(dumpJson(built.toJson()), R"({"value":"79"})");
  // Neither side holds a name, yet they are unequal: comparison takes presence into account, not
  // just the value held. Replacing it with a comparison of the contained optionals would make this
  // check fail.
  EXPECT_FALSE(decoded == built);
  // The same rule on the bare field type, without a surrounding input. A default-constructed field
  // is an absent one, so it differs from a present null.
  EXPECT_FALSE(GqlField<QString>::presentNull() == GqlField<QString>());
  // Building a field from std::nullopt and building it with no argument give the same absent
  // state, so the two ways of leaving a field out are interchangeable.
  EXPECT_TRUE(GqlField<QString>(std::nullopt) == GqlField<QString>());

  // The id is left unset here. Copying this value and then setting the id gives a pair that
  // differs in that one optional field, which isolates its part in the comparison.
  const RecipeMeasure plain{.measureUnitCode = q("g"), .ratio = 1000};
  RecipeMeasure withId = plain;
  // Assigning a plain string turns the field from absent to present. The original is untouched
  // because withId is a copy.
  withId.id = q("rm1");
  EXPECT_FALSE(plain == withId);
  // The outer parentheses around the second argument are needed: the preprocessor does not treat
  // braces as grouping, so without them the comma between the two initialisers would split it into
  // extra macro arguments. The integer 1000 is given on both sides and compares equal after
  // conversion to the field's type.
  EXPECT_EQ(plain, (RecipeMeasure{.measureUnitCode = q("g"), .ratio = 1000}));
}

// The request inputs and the variables beside them, sent in their tables' order.
TEST(InventoryOperationsTest, RequestInputsEncodeWhatWasGivenInTheirTablesOrder) {
  // Works for any input type with a toJson() whose result dumpJson accepts, so rows can pass a
  // braced request directly. Variables are mostly dumped explicitly in the table instead; both
  // routes end in the same kind of text.
  const auto encoded = [](const auto& input) { return dumpJson(input.toJson()); };
  // One line for the row about integers as Floats. The ratio, quantity and cost are written as
  // integers on purpose and must come out as 2.0, 5.0 and 1250.0. The discount flag is a present
  // null, so its key is sent with null, whereas the line's other optional fields, left unset, are
  // not sent.
  const CreateTransactionItemRequest line{.ingredientId = q("i1"),
                                          .measureUnitCode = q("g"),
                                          .ratio = 2,
                                          .requestQuantity = 5,
                                          .unitCost = 1250,
                                          .isPercentageDiscount = GqlField<bool>::presentNull()};
  struct Case {
    const char* name;
    // Holds finished text, unlike the table in the first test, which kept the JSON value. The rows
    // can therefore mix types that encode through the lambda with ones that call dumpJson
    // themselves.
    std::string encoded;
    const char* expected;
  };
  // Creation drops the execDate it was given, while an update sends it, in UTC with a trailing Z.
  // The fraction has three digits when there are no microseconds (03:04:05.000Z) and six when
  // there are: 0 milliseconds and 123 microseconds give .000123Z. The ingredients list is sent
  // even when empty, and so is an empty name, as "". A start of 20 with a limit of 10 is the third
  // page. The report variables set only the request id, yet "type" is sent as well, because it has
  // a default. RequestVariables wraps its input under a "request" key.
  const std::vector<Case> cases = {
      {"creation of three keys, its date not sent",
       encoded(CreateTransactionRequest{.sourceId = q("v1"),
                                        .transactionType = q("import_from_vendors_to_warehouses"),
                                        .execDate = DateTime::utc(2024, 5, 1)}),
       R"({"sourceId":"v1","transactionType":"import_from_vendors_to_warehouses","ingredients":[]})"},
      {"present null destination",
       encoded(CreateTransactionRequest{
           .sourceId = q("w1"),
           .destinationId = GqlField<QString>::presentNull(),
           .transactionType = q("transfer_from_warehouses_to_warehouses")}),
       R"({"sourceId":"w1","destinationId":null,"transactionType":"transfer_from_warehouses_to_warehouses","ingredients":[]})"},
      {"a line's integers as Floats, cents untouched",
       encoded(CreateTransactionRequest{
           .sourceId = q("v1"), .transactionType = q("t"), .ingredients = {line}}),
       R"({"sourceId":"v1","transactionType":"t","ingredients":[{"ingredientId":"i1","measureUnitCode":"g","ratio":2.0,"requestQuantity":5.0,"unitCost":1250.0,"isPercentageDiscount":null}]})"},
      {"update: UTC date, key order",
       encoded(UpdateRequestTransactionRequest{.id = q("r1"),
                                               .ingredients = {{.requestQuantity = 1.0}},
                                               .sourceId = q("v1"),
                                               .execDate = DateTime::utc(2024, 5, 1, 3, 4, 5),
                                               .code = q("NHAP-1")}),
       R"({"id":"r1","ingredients":[{"requestQuantity":1.0}],"sourceId":"v1","execDate":"2024-05-01T03:04:05.000Z","code":"NHAP-1"})"},
      {"update: a date with microseconds",
       encoded(UpdateRequestTransactionRequest{
           .id = q("r1"), .execDate = DateTime::utc(2024, 5, 1, 3, 4, 5, 0, 123)}),
       R"({"id":"r1","ingredients":[],"execDate":"2024-05-01T03:04:05.000123Z"})"},
      {"update line without isPercentageDiscount",
       encoded(UpdateRequestTransactionRequest{
           .id = q("r1"), .ingredients = {{.id = q("l1"), .actualQuantity = 0.0}}}),
       R"({"id":"r1","ingredients":[{"id":"l1","actualQuantity":0.0}]})"},
      {"confirmation: same fields",
       encoded(ConfirmQuantityRequestTransactionRequest{
           {.id = q("r1"), .destinationId = q("w2"), .transactionType = q("t")}}),
       R"({"id":"r1","ingredients":[],"destinationId":"w2","transactionType":"t"})"},
      {"request list without filters",
       dumpJson(
           GetRequestTransactionsVariables{.start = 0, .limit = 10, .sort = q("createdAt:desc")}
               .toJson()),
       R"({"start":0,"limit":10,"sort":"createdAt:desc"})"},
      {"request list, third page of approved ones",
       dumpJson(GetRequestTransactionsVariables{
           .start = 20, .limit = 10, .sort = q("createdAt:desc"), .status = q("approved")}
                    .toJson()),
       R"({"start":20,"limit":10,"sort":"createdAt:desc","status":"approved"})"},
      {"request list by type",
       dumpJson(GetRequestTransactionsVariables{.start = 0,
                                                .type = q("transfer_from_warehouses_to_warehouses")}
                    .toJson()),
       R"({"start":0,"type":"transfer_from_warehouses_to_warehouses"})"},
      {"movements without filters",
       dumpJson(
           GetTransactionsVariables{.start = 0, .limit = 10, .sort = q("createdAt:desc")}.toJson()),
       R"({"start":0,"limit":10,"sort":"createdAt:desc"})"},
      {"movements by range",
       dumpJson(GetTransactionsVariables{
           .start = 0,
           .fromId = q("w1"),
           .dateRange = std::vector{q("2024-05-01T00:00:00"), q("2024-05-31T23:59:59")}}
                    .toJson()),
       R"({"start":0,"fromId":"w1","dateRange":["2024-05-01T00:00:00","2024-05-31T23:59:59"]})"},
      {"lost reports without filters",
       dumpJson(
           GetLostReportsVariables{.start = 10, .limit = 10, .sort = q("createdAt:desc")}.toJson()),
       R"({"start":10,"limit":10,"sort":"createdAt:desc"})"},
      {"lost report input",
       dumpJson(CreateLostReportRequest{q("i1"), q("w1"), 2, q("lost"), q("kg"), 1}.toJson()),
       R"({"ingredientId":"i1","warehouseId":"w1","qtyLost":2.0,"status":"lost","measureUnitCode":"kg","ratio":1.0})"},
      {"stock takes without filters",
       dumpJson(GetAuditsVariables{.start = 0, .limit = 10, .sort = q("createdAt:desc")}.toJson()),
       R"({"start":0,"limit":10,"sort":"createdAt:desc"})"},
      {"stock takes of a warehouse in draft",
       dumpJson(
           GetAuditsVariables{.start = 0, .warehouseId = q("w1"), .status = q("draft")}.toJson()),
       R"({"start":0,"warehouseId":"w1","status":"draft"})"},
      {"stock take without lines, empty name",
       dumpJson(CreateInventoryAuditRequest{{}, q("w1"), q("draft"), {}}.toJson()),
       R"({"name":"","warehouseId":"w1","status":"draft","inventoryAuditItems":[]})"},
      {"stock take update",
       dumpJson(UpdateInventoryAuditRequest{
           q("Kiểm kê"), q("w1"), q("success"), {{q("i1"), 2.5, 3, -0.5, q("kg")}}, q("a1")}
                    .toJson()),
       R"({"name":"Kiểm kê","warehouseId":"w1","status":"success","inventoryAuditItems":[{"ingredientId":"i1","actualQty":2.5,"inStockQty":3.0,"differenceQty":-0.5,"measureUnitCode":"kg"}],"id":"a1"})"},
      {"balance", dumpJson(RequestVariables<UpdateBalanceAuditRequest>{{q("a1")}}.toJson()),
       R"({"request":{"id":"a1"}})"},
      {"stock of the dashboard",
       dumpJson(GetIngredientStockVariables{.start = 0, .limit = 100}.toJson()),
       R"({"start":0,"limit":100})"},
      {"stock report",
       dumpJson(GetIngredientStockVariables{
           .start = 10,
           .limit = 10,
           .dateRange = std::vector{q("2024-05-01T00:00:00.000Z"), q("2024-05-31T16:59:59.999Z")},
           .warehouseId = q("w1"),
           .isActive = true}
                    .toJson()),
       R"({"start":10,"limit":10,"dateRange":["2024-05-01T00:00:00.000Z","2024-05-31T16:59:59.999Z"],"warehouseId":"w1","isActive":true})"},
      {"warning list by statuses",
       dumpJson(GetWarningStockVariables{
           .start = 0, .limit = 5, .status = std::vector{q("out_of_stock"), q("warning")}}
                    .toJson()),
       R"({"start":0,"limit":5,"status":["out_of_stock","warning"]})"},
      {"stock values", dumpJson(GetWarehouseStockValuesVariables{.onlyGetActive = false}.toJson()),
       R"({"onlyGetActive":false})"},
      {"recreate report",
       dumpJson(RequestVariables<UpdateRecreateStockReportRequest>{{q("i1")}}.toJson()),
       R"({"request":{"id":"i1"}})"},
      {"report", dumpJson(GetReportVariables{.requestTransactionId = q("r1")}.toJson()),
       R"({"type":"request_transaction_items","requestTransactionId":"r1"})"},
      {"status", dumpJson(UpdateRequestTransactionStatusRequest{q("r1"), q("approved")}.toJson()),
       R"({"id":"r1","status":"approved"})"},
      {"status variables",
       dumpJson(RequestVariables<UpdateRequestTransactionStatusRequest>{{q("r1"), q("rejected")}}
                    .toJson()),
       R"({"request":{"id":"r1","status":"rejected"}})"},
  };
  // Both sides are text here. The left one is a std::string, so the comparison with the const
  // char* is by content and not by address.
  for (const Case& c : cases) EXPECT_EQ(c.encoded, c.expected) << c.name;
}

// Edge-case answers: normalised, or the path of the first fault.
TEST(InventoryOperationsTest, AnswersParseStrictlyIntoNormalisedData) {
  // A row describes either outcome with the same fields: expected holds the whole normalised
  // answer when the parse succeeds and just the path of the fault when it does not. The flag at
  // the end chooses the meaning, so a row that should fail must end in true.
  struct Case {
    const char* name;
    // A reference, so operation() has to hand out an object that outlives the table. The test of
    // the documents further down relies on the same thing when it stores the addresses of these
    // operations.
    const GqlOperation& operation;
    // Not owned. Rows that pass c_str() point into the std::string locals declared before the
    // table, so those strings must stay alive and must not be changed once the table has been
    // built.
    const char* data;
    const char* expected;  // normalised data, or the failing path
    // Defaults to false, which lets the rows that parse leave it out. Only the failing rows spell
    // it.
    bool fails = false;
  };
  // Two things to normalise in one vendor: the date has no fraction and must gain one (08:30:00Z
  // becomes 08:30:00.000Z), and the location is an explicit null, which is allowed for this field
  // and has to come out as null without its inner levels being asked for.
  const char* vendorNoLocation =
      R"({"getAllVendors":[{"id":"v1","name":"Vina","code":null,"phoneNumber":"0901","deletedAt":"2024-03-01T08:30:00Z","location":null,"__typename":"Vendor"}],"__typename":"Query"})";
  // Its keys already stand in the selection's order and none is missing, so normalising leaves it
  // unchanged. That is why the same text can be spliced into both the warehouse answer and its
  // expected form.
  const char* level = R"({"name":"Việt Nam","value":"VN","__typename":"LocationData"})";
  // The first literal is wrapped in std::string because two character pointers cannot be added;
  // from there on, + joins text. The answer leaves out the id, the code and four of the five
  // location levels, and gives a date with a +07:00 zone, so that the expected form has both gaps
  // to fill and a time to convert.
  const std::string warehouse =
      std::string(
          R"({"getAllWarehouses":[{"name":"Kho","phoneNumber":"028","deletedAt":"2024-03-01T15:30:00+07:00","location":{"country":)") +
      level +
      R"(,"address":"12 Lê Lợi","postalCode":"700000","__typename":"Location"},"__typename":"Warehouse"}],"__typename":"Query"})";
  // What the answer above must turn into. The omitted nullable fields appear as null, each at its
  // place in the selection, and 15:30 at +07:00 becomes 08:30 UTC, since seven hours are taken
  // off. Both are the same moment, so the date does not change here.
  const std::string warehouseNormalised =
      R"({"getAllWarehouses":[{"id":null,"name":"Kho","code":null,"phoneNumber":"028","deletedAt":"2024-03-01T08:30:00.000Z","location":{"country":)" +
      std::string(level) +
      R"(,"state":null,"city":null,"district":null,"ward":null,"address":"12 Lê Lợi","postalCode":"700000","__typename":"Location"},"__typename":"Warehouse"}],"__typename":"Query"})";
  // A cost written as the integer 12 has to come out as 12.0, while total stays the integer 35:
  // the first is a Float field, the second an Int. The total counts the full list and is not
  // compared with the single row present. The purchase unit has no id, which is allowed and
  // becomes null.
  const std::string ingredientPage =
      R"({"getIngredients":{"data":[{"id":"i1","name":"Cà phê hạt","purchaseMeasureCode":"kg","costPerUnit":12,"sku":"NL-0001","warningStock":2.5,"active":true,"canDelete":false,"purchaseMeasureUnit":{"id":null,"name":"Kilogram","code":"kg","__typename":"MeasureUnit"},"recipeMeasures":null,"__typename":"Ingredient"}],"total":35,"__typename":"IngredientPage"},"__typename":"Query"})";
  // A copy, because the intact page is still needed by its own row in the table. Only the copy is
  // edited.
  std::string noUnitName = ingredientPage;
  // Cuts out exactly the text searched for: "name" with its quotes is 6 characters, the colon 1,
  // "Kilogram" with its quotes 10 and the comma 1, which makes 18. Searching for the name together
  // with its value avoids the ingredient's own name, which comes earlier. If the page is reworded
  // and the text is no longer found, replace() throws std::out_of_range instead of silently
  // leaving the page whole.
  noUnitName.replace(noUnitName.find(R"("name":"Kilogram",)"), 18, "");
  // Built up in pieces so that the fault sits in the last of several good elements. This shows
  // that the reported index is the element's own position and that the elements before it do not
  // hide the fault.
  std::string fourthBad = R"({"getIngredients":{"data":[)";
  // Writes elements i0 to i3 with a comma before each one but the first. When i is 3 the purchase
  // measure code is skipped, so the path expected for this answer is
  // getIngredients.data[3].purchaseMeasureCode. The other optional fields are missing from the
  // four of them and cause no fault.
  for (int i = 0; i < 4; ++i)
    fourthBad += std::string(i ? "," : "") + R"({"id":"i)" + std::to_string(i) +
                 R"(","name":"n",)" + (i == 3 ? "" : R"("purchaseMeasureCode":"kg",)") +
                 R"("__typename":"Ingredient"})";
  // Closes the list and adds the total and the type names. They have to be there, otherwise the
  // answer would hold further faults besides the one under test.
  fourthBad += R"(],"total":4,"__typename":"IngredientPage"},"__typename":"Query"})";
  // Normalising drops fields that were not selected ("extra" on the unit), fills missing nullable
  // ones with null, and puts keys in the selection's order. A missing or null required field, a
  // value of the wrong kind or a missing type name fails the whole answer, however deep it lies.
  // Integers are accepted for Float fields (5 becomes 5.0), but 2.5 is refused for a total. The
  // stock maps are the exception to number conversion: they must be objects, but their content
  // passes through as received, so {"kg":3} stays 3 and "2500" stays text.
  const std::vector<Case> cases = {
      {"empty unit list", GetUnits::operation(), R"({"getAllUnit":[],"__typename":"Query"})",
       R"({"getAllUnit":[],"__typename":"Query"})"},
      {"unit without id", GetUnits::operation(),
       R"({"getAllUnit":[{"name":"kg","code":"kg","type":"default","extra":1,"__typename":"Unit"}],"__typename":"Query"})",
       R"({"getAllUnit":[{"id":null,"name":"kg","code":"kg","type":"default","canDelete":null,"__typename":"Unit"}],"__typename":"Query"})"},
      {"unit canDelete not a boolean", GetUnits::operation(),
       R"({"getAllUnit":[{"name":"kg","code":"kg","canDelete":"no","__typename":"Unit"}],"__typename":"Query"})",
       "getAllUnit[0].canDelete", true},
      {"vendor without location", GetVendors::operation(), vendorNoLocation,
       R"({"getAllVendors":[{"id":"v1","name":"Vina","code":null,"phoneNumber":"0901","deletedAt":"2024-03-01T08:30:00.000Z","location":null,"__typename":"Vendor"}],"__typename":"Query"})"},
      {"five null levels", GetWarehouses::operation(),
       R"({"getAllWarehouses":[{"name":"Kho","phoneNumber":"028","location":{"address":"12 Lê Lợi","postalCode":"700000","__typename":"Location"},"__typename":"Warehouse"}],"__typename":"Query"})",
       R"({"getAllWarehouses":[{"id":null,"name":"Kho","code":null,"phoneNumber":"028","deletedAt":null,"location":{"country":null,"state":null,"city":null,"district":null,"ward":null,"address":"12 Lê Lợi","postalCode":"700000","__typename":"Location"},"__typename":"Warehouse"}],"__typename":"Query"})"},
      {"zone to UTC", GetWarehouses::operation(), warehouse.c_str(), warehouseNormalised.c_str()},
      {"warehouse without phone", GetWarehouses::operation(),
       R"({"getAllWarehouses":[{"name":"Kho","__typename":"Warehouse"}],"__typename":"Query"})",
       "getAllWarehouses[0].phoneNumber", true},
      {"deletedAt not a date", GetVendors::operation(),
       R"({"getAllVendors":[{"name":"V","phoneNumber":"1","deletedAt":"yesterday","__typename":"Vendor"}],"__typename":"Query"})",
       "getAllVendors[0].deletedAt", true},
      {"ingredient page", GetIngredients::operation(), ingredientPage.c_str(),
       R"({"getIngredients":{"data":[{"id":"i1","name":"Cà phê hạt","purchaseMeasureCode":"kg","costPerUnit":12.0,"sku":"NL-0001","warningStock":2.5,"active":true,"canDelete":false,"purchaseMeasureUnit":{"id":null,"name":"Kilogram","code":"kg","__typename":"MeasureUnit"},"recipeMeasures":null,"__typename":"Ingredient"}],"total":35,"__typename":"IngredientPage"},"__typename":"Query"})"},
      {"purchase unit without name", GetIngredients::operation(), noUnitName.c_str(),
       "getIngredients.data[0].purchaseMeasureUnit.name", true},
      {"one bad element of four", GetIngredients::operation(), fourthBad.c_str(),
       "getIngredients.data[3].purchaseMeasureCode", true},
      {"total as a decimal", GetWarehousesPaginated::operation(),
       R"({"getWarehouses":{"data":[],"total":2.5,"__typename":"WarehousePage"},"__typename":"Query"})",
       "getWarehouses.total", true},
      {"integer quantity", GetIngredientQuantityByWarehouseId::operation(),
       R"({"getIngredientQuantityByWarehouseId":[{"inStockQty":5,"lostQty":0,"defectiveQty":0,"requestedQty":1.5,"ingredient":null,"ingredientId":"i1","measureUnitCode":"kg","ratio":1,"__typename":"IngredientQuantity"}],"__typename":"Query"})",
       R"({"getIngredientQuantityByWarehouseId":[{"inStockQty":5.0,"lostQty":0.0,"defectiveQty":0.0,"requestedQty":1.5,"ingredient":null,"ingredientId":"i1","measureUnitCode":"kg","ratio":1.0,"__typename":"IngredientQuantity"}],"__typename":"Query"})"},
      {"typename missing three levels down", GetIngredientQuantityByWarehouseId::operation(),
       R"({"getIngredientQuantityByWarehouseId":[{"inStockQty":5,"lostQty":0,"defectiveQty":0,"requestedQty":0,"ingredient":{"id":"i1","name":"n","recipeMeasures":[{"ingredientId":"i1","measureUnitCode":"g","ratio":1000,"measureUnit":{"name":"gram"}}],"__typename":"Ingredient"},"ingredientId":"i1","measureUnitCode":"kg","ratio":1,"__typename":"IngredientQuantity"}],"__typename":"Query"})",
       "getIngredientQuantityByWarehouseId[0].ingredient.recipeMeasures[0].measureUnit.__typename",
       true},
      {"root typename missing", SyncWarehouse::operation(), R"({"syncWarehouse":true})",
       "__typename", true},
      {"write answer", DeleteUnit::operation(), R"({"deleteUnit":false,"__typename":"Mutation"})",
       R"({"deleteUnit":false,"__typename":"Mutation"})"},
      {"request page, integer amount", GetRequestTransactions::operation(),
       R"({"getRequestTransactions":{"data":[{"id":"r1","execDate":"2024-05-01T10:00:00+07:00","transactionType":"import_from_vendors_to_warehouses","totalAmount":150,"status":"approved","sourceId":"v1","__typename":"RequestTransaction"}],"total":31,"__typename":"RequestTransactionPage"},"__typename":"Query"})", R"({"getRequestTransactions":{"data":[{"id":"r1","code":null,"execDate":"2024-05-01T03:00:00.000Z","transactionType":"import_from_vendors_to_warehouses","totalAmount":150.0,"status":"approved","sourceId":"v1","sourceName":null,"destinationId":null,"destinationName":null,"deletedDestination":null,"deletedSource":null,"__typename":"RequestTransaction"}],"total":31,"__typename":"RequestTransactionPage"},"__typename":"Query"})"},
      {"request page, one row without source", GetRequestTransactions::operation(),
       R"({"getRequestTransactions":{"data":[{"execDate":"2024-05-01T10:00:00Z","transactionType":"t","totalAmount":0,"status":"requested","sourceId":null,"__typename":"R"}],"total":1,"__typename":"P"},"__typename":"Query"})",
       "getRequestTransactions.data[0].sourceId", true},
      {"request page, execDate not a date", GetRequestTransactions::operation(),
       R"({"getRequestTransactions":{"data":[{"execDate":"May","transactionType":"t","totalAmount":0,"status":"requested","sourceId":"v1","__typename":"R"}],"total":1,"__typename":"P"},"__typename":"Query"})",
       "getRequestTransactions.data[0].execDate", true},
      {"detail without lines", GetRequestTransactionDetail::operation(),
       R"({"getRequestTransaction":{"execDate":"2024-05-01T03:00:00Z","sourceId":"w1","transactionType":"t","totalAmount":0,"status":"requested","__typename":"D"},"__typename":"Query"})",
       R"({"getRequestTransaction":{"id":null,"code":null,"execDate":"2024-05-01T03:00:00.000Z","sourceId":"w1","destinationId":null,"transactionType":"t","totalAmount":0.0,"sourceName":null,"destinationName":null,"deletedSource":null,"deletedDestination":null,"status":"requested","ingredients":null,"__typename":"D"},"__typename":"Query"})"},
      {"detail line with a null discount kind", GetRequestTransactionDetail::operation(),
       R"({"getRequestTransaction":{"execDate":"2024-05-01T03:00:00Z","sourceId":"w1","transactionType":"t","totalAmount":0,"status":"requested","ingredients":[{"ingredientId":"i1","requestQuantity":1,"isPercentageDiscount":null,"discountAmount":0,"measureUnitCode":"g","ratio":1000,"__typename":"L"}],"__typename":"D"},"__typename":"Query"})",
       "getRequestTransaction.ingredients[0].isPercentageDiscount", true},
      {"no such request", GetRequestTransactionDetail::operation(),
       R"({"getRequestTransaction":null,"__typename":"Query"})", "getRequestTransaction", true},
      {"report not ready", GetReport::operation(),
       R"({"getReport":{"path":null,"status":"processing","__typename":"Report"},"__typename":"Query"})",
       R"({"getReport":{"path":null,"status":"processing","__typename":"Report"},"__typename":"Query"})"},
      {"movement with an integer quantity", GetTransactions::operation(),
       R"({"getTransactionItemsDetail":{"data":[{"transactionId":"t1","transactionType":"transfer_from_warehouses_to_lost","ingredientId":"i1","requestQuantity":5,"measureUnitCode":"g","createdAt":null,"__typename":"M"}],"total":1,"__typename":"P"},"__typename":"Query"})", R"({"getTransactionItemsDetail":{"data":[{"transactionId":"t1","code":null,"transactionType":"transfer_from_warehouses_to_lost","sourceId":null,"sourceName":null,"destinationName":null,"destinationId":null,"createdAt":null,"ingredientId":"i1","ingredientName":null,"unitCost":null,"actualQuantity":null,"requestQuantity":5.0,"total":null,"purchaseMeasureCode":null,"measureUnitCode":"g","deletedDestination":null,"deletedSource":null,"requestTransactionId":null,"transferDate":null,"__typename":"M"}],"total":1,"__typename":"P"},"__typename":"Query"})"},
      {"movement without its id", GetTransactions::operation(),
       R"({"getTransactionItemsDetail":{"data":[{"transactionType":"t","ingredientId":"i1","requestQuantity":5,"measureUnitCode":"g","__typename":"M"}],"total":1,"__typename":"P"},"__typename":"Query"})",
       "getTransactionItemsDetail.data[0].transactionId", true},
      {"lost report without its parties", GetLostReports::operation(),
       R"({"getLostReports":{"data":[{"ingredientId":"i1","warehouseId":"w9","qtyLost":1,"createdByName":"Lan","measureUnitCode":"g","ratio":1000,"warehouse":null,"ingredient":null,"__typename":"L"}],"total":25,"__typename":"P"},"__typename":"Query"})",
       R"({"getLostReports":{"data":[{"id":null,"ingredientId":"i1","warehouseId":"w9","qtyLost":1.0,"createdByName":"Lan","measureUnitCode":"g","ratio":1000.0,"createdAt":null,"warehouse":null,"ingredient":null,"unit":null,"__typename":"L"}],"total":25,"__typename":"P"},"__typename":"Query"})"},
      {"no movement for a lost report", GetTransactionByLostId::operation(),
       R"({"getTransactionByLostId":[],"__typename":"Query"})",
       R"({"getTransactionByLostId":[],"__typename":"Query"})"},
      {"stock take without warehouse or lines", GetInventoryAudit::operation(),
       R"({"getInventoryAudit":{"id":"a1","name":"K","warehouseId":"w9","inventoryAuditItems":null,"status":"draft","balanceDate":null,"createdAt":"2024-05-01T03:00:00Z","warehouse":null,"__typename":"A"},"__typename":"Query"})",
       R"({"getInventoryAudit":{"id":"a1","name":"K","warehouseId":"w9","inventoryAuditItems":null,"status":"draft","balanceDate":null,"createdAt":"2024-05-01T03:00:00.000Z","warehouse":null,"__typename":"A"},"__typename":"Query"})"},
      {"stock take page, creation date missing", GetAudits::operation(),
       R"({"getAudits":{"data":[{"id":"a1","name":"K","warehouseId":"w1","status":"success","inventoryAuditItems":[],"__typename":"A"}],"total":1,"__typename":"P"},"__typename":"Query"})",
       "getAudits.data[0].createdAt", true},
      {"stock row kept as received", GetWarningStock::operation(),
       R"({"getWarningStock":{"data":[{"ingredientId":"i1","ingredientName":"Cà phê hạt","status":"warning","inStock":{"kg":2.5,"g":"2500"},"measureUnits":{},"warningStock":{"kg":3},"__typename":"W"}],"total":1,"__typename":"P"},"__typename":"Query"})", R"({"getWarningStock":{"data":[{"ingredientId":"i1","ingredientName":"Cà phê hạt","status":"warning","inStock":{"kg":2.5,"g":"2500"},"measureUnits":{},"warningStock":{"kg":3},"__typename":"W"}],"total":1,"__typename":"P"},"__typename":"Query"})"},
      {"stock map not an object", GetWarningStock::operation(),
       R"({"getWarningStock":{"data":[{"ingredientId":"i1","ingredientName":"n","status":"warning","inStock":[2.5],"measureUnits":{},"warningStock":{},"__typename":"W"}],"total":1,"__typename":"P"},"__typename":"Query"})",
       "getWarningStock.data[0].inStock", true},
      {"report material without id", GetIngredientsInStockReport::operation(),
       R"({"getIngredientsInStockReport":[{"name":"n","__typename":"I"}],"__typename":"Query"})",
       "getIngredientsInStockReport[0].id", true},
      {"report warehouse without id", GetWarehousesInStockReport::operation(),
       R"({"getWarehousesInStockReport":[{"name":"Kho","__typename":"W"}],"__typename":"Query"})",
       R"({"getWarehousesInStockReport":[{"id":null,"name":"Kho","__typename":"W"}],"__typename":"Query"})"},
      {"request not deleted", DeleteRequestTransaction::operation(),
       R"({"deleteRequestTransaction":false,"__typename":"Mutation"})",
       R"({"deleteRequestTransaction":false,"__typename":"Mutation"})"},
  };
  for (const Case& c : cases) {
    // Attaches the row's name to any failure reported inside this iteration, including the ones in
    // the branches below that do not stream a name themselves.
    SCOPED_TRACE(c.name);
    // Kept in a local so that the tree is alive for as long as normalise() reads it. Malformed
    // test data would make the parse itself fail, before the operation is involved.
    const Json data = parseJson(c.data);
    if (c.fails) {
      // Written out by hand instead of with EXPECT_THROW because the exception's path has to be
      // examined, not just its type. An exception of another type is not caught here and is
      // reported by GoogleTest as a failure of the test.
      try {
        c.operation.normalise(data);
        // Reached only if normalise() returned. Without it, a row that is meant to fail but parses
        // would pass unnoticed, as nothing else in this branch would be checked.
        ADD_FAILURE() << "parsed";
      } catch (const GqlParseError& error) {
        // Compares the path alone. The wording of the reason is covered by the test of the
        // in-place check, which compares the full message.
        EXPECT_EQ(error.path(), c.expected);
      }
    } else {
      // The complete normalised answer is compared as text, so a key too many, a key too few or a
      // change of order shows up as well as a wrong value.
      EXPECT_EQ(dumpJson(c.operation.normalise(data)), c.expected);
    }
  }
}

// The check that lets a large answer be read in place: on the tree and on the fast document it
// fails where the normalised parse fails, with the same text, and passes what that parse takes.
TEST(InventoryOperationsTest, TheInPlaceCheckFailsExactlyWhereTheNormalisedParseFails) {
  // Builds a row with its data fields but without a type name, and appends the given text just
  // before the closing brace. The text must begin with its own comma. Since the last of several
  // equal keys counts, a caller can also override a field already written: adding
  // "inStockLost":[0] replaces the empty object given earlier, which saves spelling out a whole
  // row for one fault.
  const auto stockRow = [](const std::string& fields) {
    return R"({"ingredientId":"m1","ingredientName":"Sữa","inStock":{"l":"2.5"},)"
           R"("inStockBegin":{},"inStockImport":{},"inStockLost":{},"inStockExport":{},)"
           R"("inStockEnd":{},"amountBegin":1,"amountImport":2.5,"amountLost":0,)"
           R"("amountExport":0,"amountEnd":3,"measureUnits":{"l":"Lít"})" +
           fields + "}";
  };
  // The total is passed as raw JSON text and not as a number, so a row can ask for "1.5". The
  // default of 1 is used with an empty list too, because the number of rows is not compared with
  // it.
  const auto stockPage = [](const std::string& rows, const char* total = "1") {
    return R"({"getIngredientStock":{"data":[)" + rows + R"(],"total":)" + total +
           R"(,"__typename":"P"},"__typename":"Query"})";
  };
  // A row without faults, placed before a faulty one so that the index in the reported path is 1
  // and not 0.
  const std::string good = stockRow(R"(,"__typename":"S")");
  struct Case {
    const char* name;
    const GqlOperation& operation;
    // Owned by the row, in contrast to the previous table, because the helpers return temporary
    // strings that would be gone by the time the loop runs.
    std::string data;
    const char* error;  // "" when it passes
  };
  // Each message is the path, a colon and the reason. For the row with two faults, "amountEnd"
  // comes first in the text and holds a string, but ingredientId comes first in the selection, so
  // its absence is what gets reported. The repeated amountEnd goes 3, "x", 4 and passes, because
  // just the final 4 is looked at. A type name has one reason for null and for a number, "expected
  // a text", while other required fields tell null apart from a wrong kind. When the data itself
  // is not an object, the path is that of the root field.
  const std::vector<Case> cases = {
      {"a stock page", GetIngredientStock::operation(), stockPage(good + "," + good, "2"), ""},
      {"an empty page", GetIngredientStock::operation(), stockPage(""), ""},
      {"a repeated key, the last one counting", GetIngredientStock::operation(),
       stockPage(stockRow(R"(,"amountEnd":"x","amountEnd":4,"__typename":"S")")), ""},
      // The first fault in the selection's order, not in the text's.
      {"two faults in one row", GetIngredientStock::operation(),
       stockPage(R"({"amountEnd":"3","__typename":"S"})"),
       "getIngredientStock.data[0].ingredientId: a required field is missing"},
      {"a map that is no object", GetIngredientStock::operation(),
       stockPage(stockRow(R"(,"inStockLost":[0],"__typename":"S")")),
       "getIngredientStock.data[0].inStockLost: expected a JSON object"},
      {"a null amount in the second row", GetIngredientStock::operation(),
       stockPage(good + "," + stockRow(R"(,"amountLost":null,"__typename":"S")"), "2"),
       "getIngredientStock.data[1].amountLost: a required field is null"},
      {"a null row", GetIngredientStock::operation(), stockPage(good + ",null", "2"),
       "getIngredientStock.data[1]: a list element is null"},
      {"rows that are no list", GetIngredientStock::operation(),
       R"({"getIngredientStock":{"data":{},"total":0,"__typename":"P"},"__typename":"Query"})",
       "getIngredientStock.data: expected a list"},
      {"a row without its type name", GetIngredientStock::operation(), stockPage(stockRow("")),
       "getIngredientStock.data[0].__typename: a required field is missing"},
      {"a null type name", GetIngredientStock::operation(),
       stockPage(stockRow(R"(,"__typename":null)")),
       "getIngredientStock.data[0].__typename: expected a text"},
      {"a decimal total", GetIngredientStock::operation(), stockPage(good, "1.5"),
       "getIngredientStock.total: expected an integer"},
      {"a null root field", GetIngredientStock::operation(),
       R"({"getIngredientStock":null,"__typename":"Query"})",
       "getIngredientStock: a required field is null"},
      {"a root type name of another type", GetIngredientStock::operation(),
       R"({"getIngredientStock":{"data":[],"total":0,"__typename":"P"},"__typename":7})",
       "__typename: expected a text"},
      {"data that is no object", GetIngredientStock::operation(), "[]",
       "getIngredientStock: the data is not an object"},
      {"a null unit", GetUnits::operation(), R"({"getAllUnit":[null],"__typename":"Query"})",
       "getAllUnit[0]: a list element is null"},
      {"a text for a boolean", GetUnits::operation(),
       R"({"getAllUnit":[{"name":"kg","code":"kg","canDelete":"no","__typename":"U"}],"__typename":"Query"})",
       "getAllUnit[0].canDelete: expected a boolean"},
      {"a date-time that does not parse", GetRequestTransactionDetail::operation(),
       R"({"getRequestTransaction":{"execDate":"May","sourceId":"w1","transactionType":"t","totalAmount":0,"status":"s","__typename":"D"},"__typename":"Query"})",
       "getRequestTransaction.execDate: not a date-time"},
      {"a nested object without a required field", GetIngredients::operation(),
       R"({"getIngredients":{"data":[{"id":"i1","name":"n","purchaseMeasureCode":"kg","purchaseMeasureUnit":{"code":"kg","__typename":"M"},"__typename":"I"}],"total":1,"__typename":"P"},"__typename":"Query"})",
       "getIngredients.data[0].purchaseMeasureUnit.name: a required field is missing"},
  };
  // Turns an outcome into text: the message of the parse error, or an empty string when nothing
  // was thrown. A passing row can thus be compared in the same way as a failing one. Exceptions of
  // other types are let through and fail the test.
  const auto failureOf = [](const std::function<void()>& run) {
    try {
      run();
    } catch (const GqlParseError& error) {
      // what() carries both the path and the reason, so two parses agree only if they stop at the
      // same place for the same cause.
      return std::string(error.what());
    }
    return std::string();
  };
  // Four runs per row: two representations of the same text, each put through normalise() and
  // check(). They are held to one expected message, which ties them to one another and not just to
  // the table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json tree = parseJson(c.data);
    // Parses the same text a second time into the fast document. Both parses stay in locals of the
    // loop body, so the views taken from them are used while their sources exist.
    const auto fast = FastJsonDocument::parse(c.data);
    // Must stop the test here, since the next line dereferences the document. It also shows that
    // the faults in the table are faults of content: the text itself is valid JSON in each row,
    // and refusing it is the operation's job.
    ASSERT_TRUE(fast);
    // JsonView is the common way into both representations, so the operation's code is called
    // identically for each. A difference between them, for example in which of two repeated keys
    // is found, would show up as a differing message.
    for (const JsonView data : {JsonView(tree), fast->root()}) {
      EXPECT_EQ(failureOf([&] { c.operation.normalise(data); }), c.error);
      // The check returns no normalised data here, only success or the exception. Loosening a rule
      // in one of the two functions without the other fails this line or the one before it.
      EXPECT_EQ(failureOf([&] { c.operation.check(data); }), c.error);
    }
  }

  // A result checks once and gives the same failure at every read, in place or normalised.
  const auto doc = std::shared_ptr<const FastJsonDocument>(
      FastJsonDocument::parse(stockPage(stockRow(R"(,"inStock":1,"__typename":"S")"))));
  // The document is passed twice over, once as the shared owner that keeps it alive and once as
  // the root to read from. The row has inStock first as an object and then as the number 1, and
  // the later one decides, so the result is faulty although construction succeeds.
  const GqlOperationResult result(GetIngredientStock::operation(),
                                  GqlResult::success(doc, doc->root()));
  const char* expected = "getIngredientStock.data[0].inStock: expected a JSON object";
  // The cast to void shows that only the exception matters. The in-place read goes first and the
  // normalised one last, so the final line also shows that an earlier failed check does not alter
  // what parsedData() reports.
  EXPECT_EQ(failureOf([&] { (void)result.checkedData(); }), expected);
  EXPECT_EQ(failureOf([&] { (void)result.checkedData(); }), expected);
  EXPECT_EQ(failureOf([&] { (void)result.parsedData(); }), expected);
  // A success that carries no data at all is not a parse error: checkedData() gives back something
  // empty and does not throw. Callers have to test the returned value before using it.
  EXPECT_FALSE(
      GqlOperationResult(GetIngredientStock::operation(), GqlResult::success(nullptr, std::nullopt))
          .checkedData());
}

// Results are equal when their parsed data are, whatever the texts they came from looked like. The
// cases separate differences that must not count (number notation, key order in objects) from
// those that must (order of list elements, number against text).
TEST(InventoryOperationsTest, ResultEqualityIsValueEqualityOfTheParsedData) {
  // Supplies a JSON owner but std::nullopt as the data, which makes a result with nothing to read.
  // It is used by the last check of this test; the comparisons are built with the other lambda
  // further down.
  const auto result = [](const char* data) {
    return GqlOperationResult(
        GetIngredients::operation(),
        GqlResult::success(std::make_shared<const Json>(parseJson(data)), std::nullopt));
  };
  // The total is fixed at 2 to suit the pairs of rows below. The c_str() arguments passed in come
  // from temporaries, which live until the end of the full expression and so outlast the call.
  const auto page = [](const char* rows) {
    return std::string(R"({"getIngredients":{"data":[)") + rows +
           R"(],"total":2,"__typename":"P"},"__typename":"Query"})";
  };
  // The same ingredient is written twice, here with a cost of 12 and below with 12.0. The two
  // texts differ, but the field is a Float and both normalise to 12.0. Ingredient b has no cost,
  // so an absent nullable field takes part in the comparison too.
  const char* a =
      R"({"id":"a","name":"A","purchaseMeasureCode":"kg","costPerUnit":12,"__typename":"I"})";
  const char* b = R"({"id":"b","name":"B","purchaseMeasureCode":"kg","__typename":"I"})";
  const char* a2 =
      R"({"id":"a","name":"A","purchaseMeasureCode":"kg","costPerUnit":12.0,"__typename":"I"})";
  // Three pages from the same material: a then b, the decimal spelling of a then b, and b then a.
  // The first is compared with each of the others, so each comparison changes one thing.
  const Json ab = parseJson(page((std::string(a) + "," + b).c_str()));
  const Json a2b = parseJson(page((std::string(a2) + "," + b).c_str()));
  const Json ba = parseJson(page((std::string(b) + "," + a).c_str()));
  // Copies the tree into shared ownership and passes that same object as the data, so the result
  // stays usable independently of the tree it was made from. Each call makes a new owner, so
  // equality cannot come from two results sharing one document.
  const auto of = [](const Json& data) {
    auto owner = std::make_shared<const Json>(data);
    return GqlOperationResult(GetIngredients::operation(), GqlResult::success(owner, *owner));
  };
  // Equal although the costs were written as 12 and 12.0, which are different JSON texts.
  EXPECT_TRUE(of(ab) == of(a2b));
  EXPECT_FALSE(of(ab) == of(ba));  // list order counts
  // Applies the comparison to raw trees, with no operation to normalise them first. It has to cope
  // on its own with keys in another order and with 2500 against 2500.0. This matters for the stock
  // maps, whose content is kept as received.
  EXPECT_TRUE(
      sameJsonValue(parseJson(R"({"kg":2.5,"g":2500})"), parseJson(R"({"g":2500.0,"kg":2.5})")));
  // A number and a text with the same digits stay different. Treating them as equal would hide a
  // change in what the server sent for a map entry.
  EXPECT_FALSE(sameJsonValue(parseJson(R"({"kg":2.5})"), parseJson(R"({"kg":"2.5"})")));
  // With no data present, parsedData() is empty and does not throw. The "{}" in the owner is not
  // parsed in its place; if it were, the missing getIngredients field would raise a parse error.
  EXPECT_FALSE(result("{}").parsedData());
}

// Fixes the exact text printed for each declared operation. The answers are checked against the
// same declarations, so a field that is added, removed or moved must change here too, and the
// order seen in the normalised answers above is the order of these selections.
TEST(InventoryOperationsTest, DocumentsSelectWhatTheirAnswersAreCheckedFor) {
  // Printed with single spaces and no line breaks; adjacent literals are joined by the language,
  // so the breaks here do not count, but the space at the end of each piece does. Each object
  // selection ends in __typename, and so does the root, which is what lets the parse insist on it
  // at each level. Writes that answer with a bare boolean, such as deleteUnit, have no selection
  // of their own. Variables appear twice, once declared with type and default and once passed as
  // arguments, and both lists keep the same order.
  const std::vector<std::pair<const GqlOperation*, const char*>> documents = {
      {&GetUnits::operation(),
       "query GetUnits { getAllUnit { id name code type canDelete __typename } __typename }"},
      {&GetDuplicateCode::operation(),
       "query GetDuplicateCode($id: ID!) { getDuplicateCode(id: $id) { isDuplicate __typename } "
       "__typename }"},
      {&CreateUnit::operation(),
       "mutation CreateUnit($request: CreateUnitRequest!) { createUnit(request: $request) "
       "__typename }"},
      {&UpdateUnit::operation(),
       "mutation UpdateUnit($request: UpdateUnitRequest!) { updateUnit(request: $request) "
       "__typename }"},
      {&DeleteUnit::operation(),
       "mutation DeleteUnit($id: ID!) { deleteUnit(id: $id) __typename }"},
      {&GetVendors::operation(),
       "query GetVendors { getAllVendors { id name code phoneNumber deletedAt location { country { "
       "name value __typename } state { name value __typename } city { name value __typename } "
       "district { name value __typename } ward { name value __typename } address postalCode "
       "__typename } __typename } __typename }"},
      {&CreateVendor::operation(),
       "mutation CreateVendor($request: CreateVendorRequest!) { createVendor(request: $request) "
       "__typename }"},
      {&UpdateVendor::operation(),
       "mutation UpdateVendor($request: UpdateVendorRequest!) { updateVendor(request: $request) "
       "__typename }"},
      {&DeleteVendor::operation(),
       "mutation DeleteVendor($id: ID!) { deleteVendor(id: $id) __typename }"},
      {&GetWarehouses::operation(),
       "query GetWarehouses { getAllWarehouses { id name code phoneNumber deletedAt location { "
       "country { name value __typename } state { name value __typename } city { name value "
       "__typename } district { name value __typename } ward { name value __typename } address "
       "postalCode __typename } __typename } __typename }"},
      {&GetWarehousesPaginated::operation(),
       "query GetWarehousesPaginated($start: Int!, $limit: Int!, $sort: String, $filter: String) { "
       "getWarehouses(start: $start, limit: $limit, sort: $sort, filter: $filter) { data { id name "
       "code phoneNumber type status location { country { name value __typename } state { name "
       "value __typename } city { name value __typename } district { name value __typename } ward "
       "{ name value __typename } address postalCode __typename } __typename } total __typename } "
       "__typename }"},
      {&SyncWarehouse::operation(), "query SyncWarehouse { syncWarehouse __typename }"},
      {&CreateWarehouse::operation(),
       "mutation CreateWarehouse($request: CreateWarehouseRequest!) { createWarehouse(request: "
       "$request) __typename }"},
      {&UpdateWarehouse::operation(),
       "mutation UpdateWarehouse($request: UpdateWarehouseRequest!) { updateWarehouse(request: "
       "$request) __typename }"},
      {&DeleteWarehouse::operation(),
       "mutation DeleteWarehouse($id: ID!) { deleteWarehouse(id: $id) __typename }"},
      {&GetIngredients::operation(),
       "query GetIngredients($start: Int!, $limit: Int!, $sort: String, $filter: String) { "
       "getIngredients(start: $start, limit: $limit, sort: $sort, filter: $filter) { data { id "
       "name purchaseMeasureCode costPerUnit sku warningStock active canDelete purchaseMeasureUnit "
       "{ id name code __typename } recipeMeasures { id measureUnitCode ratio measureUnit { id "
       "name code __typename } __typename } __typename } total __typename } __typename }"},
      {&GetDuplicateSku::operation(),
       "query GetDuplicateSku($id: ID!) { getDuplicateSku(id: $id) { isDuplicate __typename } "
       "__typename }"},
      {&CreateIngredient::operation(),
       "mutation CreateIngredient($request: CreateIngredientRequest!) { createIngredient(request: "
       "$request) __typename }"},
      {&UpdateIngredient::operation(),
       "mutation UpdateIngredient($request: UpdateIngredientRequest!) { updateIngredient(request: "
       "$request) __typename }"},
      {&DeleteIngredient::operation(),
       "mutation DeleteIngredient($id: ID!) { deleteIngredient(id: $id) __typename }"},
      {&GetIngredientQuantityByWarehouseId::operation(),
       "query GetIngredientQuantityByWarehouseId($start: Int! = 0, $limit: Int! = 10, $sort: "
       "String, $filter: String, $warehouseId: String, $onlyGetInStockItem: Boolean = false) { "
       "getIngredientQuantityByWarehouseId(start: $start, limit: $limit, sort: $sort, filter: "
       "$filter, warehouseId: $warehouseId, onlyGetInStockItem: $onlyGetInStockItem) { inStockQty "
       "lostQty defectiveQty requestedQty ingredient { id name sku active purchaseMeasureUnit { "
       "name __typename } recipeMeasures { ingredientId measureUnitCode ratio measureUnit { name "
       "__typename } __typename } __typename } ingredientId measureUnitCode ratio __typename } "
       "__typename }"},
      {&GetRequestTransactions::operation(),
       "query GetRequestTransactions($start: Int! = 0, $limit: Int! = 10, $sort: String, $filter: "
       "String, $type: String, $objectId: String, $status: String) { getRequestTransactions(start: "
       "$start, limit: $limit, sort: $sort, filter: $filter, type: $type, objectId: $objectId, "
       "status: $status) { data { id code execDate transactionType totalAmount status sourceId "
       "sourceName destinationId destinationName deletedDestination deletedSource __typename } "
       "total __typename } __typename }"},
      {&GetRequestTransactionDetail::operation(),
       "query GetRequestTransactionDetail($id: ID!) { getRequestTransaction(id: $id) { id code "
       "execDate sourceId destinationId transactionType totalAmount sourceName destinationName "
       "deletedSource deletedDestination status ingredients { id ingredientId unitCost "
       "requestQuantity isPercentageDiscount discountAmount total actualQuantity measureUnitCode "
       "ratio ingredientName purchaseMeasureName active sku __typename } __typename } __typename "
       "}"},
      {&GetReport::operation(),
       "query GetReport($type: String!, $requestTransactionId: String) { getReport(type: $type, "
       "requestTransactionId: $requestTransactionId) { path status __typename } __typename }"},
      {&DeleteRequestTransaction::operation(),
       "mutation DeleteRequestTransaction($id: ID!) { deleteRequestTransaction(id: $id) __typename "
       "}"},
      {&GetTransactions::operation(),
       "query GetTransactions($start: Int! = 0, $limit: Int! = 10, $sort: String, $filter: String, "
       "$transactionType: String, $ingredientName: String, $transactionCode: String, $fromId: "
       "String, $toId: String, $dateRange: [String!], $transactionId: String, "
       "$requestTransactionId: String) { getTransactionItemsDetail(start: $start, limit: $limit, "
       "sort: $sort, filter: $filter, transactionType: $transactionType, ingredientName: "
       "$ingredientName, transactionCode: $transactionCode, fromId: $fromId, toId: $toId, "
       "dateRange: $dateRange, transactionId: $transactionId, requestTransactionId: "
       "$requestTransactionId) { data { transactionId code transactionType sourceId sourceName "
       "destinationName destinationId createdAt ingredientId ingredientName unitCost "
       "actualQuantity requestQuantity total purchaseMeasureCode measureUnitCode "
       "deletedDestination deletedSource requestTransactionId transferDate __typename } total "
       "__typename } __typename }"},
      {&GetLostReports::operation(),
       "query GetLostReports($start: Int! = 0, $limit: Int! = 10, $sort: String, $filter: String, "
       "$dateRange: [String!], $warehouseId: String) { getLostReports(start: $start, limit: "
       "$limit, sort: $sort, filter: $filter, dateRange: $dateRange, warehouseId: $warehouseId) { "
       "data { id ingredientId warehouseId qtyLost createdByName measureUnitCode ratio createdAt "
       "warehouse { name deletedAt __typename } ingredient { id name active __typename } unit { "
       "name __typename } __typename } total __typename } __typename }"},
      {&GetTransactionByLostId::operation(),
       "query GetTransactionByLostId($id: ID!) { getTransactionByLostId(id: $id) { id code "
       "createdAt transactionType ingredients { requestQuantity ingredientName __typename } "
       "__typename } __typename }"},
      {&CreateLostReport::operation(),
       "mutation CreateLostReport($request: CreateLostReportRequest!) { createLostReport(request: "
       "$request) __typename }"},
      {&GetAudits::operation(),
       "query GetAudits($start: Int, $limit: Int, $sort: String = \"createdAt:desc\", $filter: "
       "String, $warehouseId: String, $status: String) { getAudits(start: $start, limit: $limit, "
       "sort: $sort, filter: $filter, warehouseId: $warehouseId, status: $status) { data { id name "
       "warehouseId status balanceDate createdAt warehouse { name deletedAt __typename } "
       "inventoryAuditItems { differenceQty active __typename } __typename } total __typename } "
       "__typename }"},
      {&GetInventoryAudit::operation(),
       "query GetInventoryAudit($id: ID!) { getInventoryAudit(id: $id) { id name warehouseId "
       "inventoryAuditItems { ingredientId inStockQty actualQty differenceQty measureUnitCode "
       "__typename } status balanceDate createdAt warehouse { name deletedAt __typename } "
       "__typename } __typename }"},
      {&CreateInventoryAudit::operation(),
       "mutation CreateInventoryAudit($request: CreateInventoryAuditRequest!) { "
       "createInventoryAudit(request: $request) __typename }"},
      {&UpdateInventoryAudit::operation(),
       "mutation UpdateInventoryAudit($request: UpdateInventoryAuditRequest!) { "
       "updateInventoryAudit(request: $request) __typename }"},
      {&DeleteInventoryAudit::operation(),
       "mutation DeleteInventoryAudit($id: ID!) { deleteInventoryAudit(id: $id) __typename }"},
      {&UpdateBalanceAudit::operation(),
       "mutation UpdateBalanceAudit($request: UpdateBalanceAuditRequest!) { "
       "updateBalanceAudit(request: $request) __typename }"},
      {&GetIngredientStock::operation(),
       "query GetIngredientStock($start: Int! = 0, $limit: Int! = 10, $sort: String, $filter: "
       "String, $dateRange: [String!], $warehouseId: String, $ingredientId: String, "
       "$ingredientName: String, $shopId: String, $isActive: Boolean) { getIngredientStock(start: "
       "$start, limit: $limit, sort: $sort, filter: $filter, dateRange: $dateRange, warehouseId: "
       "$warehouseId, ingredientId: $ingredientId, ingredientName: $ingredientName, shopId: "
       "$shopId, isActive: $isActive) { data { ingredientId ingredientName inStock inStockBegin "
       "inStockImport inStockLost inStockExport inStockEnd amountBegin amountImport amountLost "
       "amountExport amountEnd measureUnits __typename } total __typename } __typename }"},
      {&GetIngredientsInStockReport::operation(),
       "query GetIngredientsInStockReport { getIngredientsInStockReport { id name __typename } "
       "__typename }"},
      {&GetWarehousesInStockReport::operation(),
       "query GetWarehousesInStockReport { getWarehousesInStockReport { id name __typename } "
       "__typename }"},
      {&GetSummaryWarningStock::operation(),
       "query GetSummaryWarningStock($warehouseId: String, $shopId: String) { "
       "getSummaryWarningStock(warehouseId: $warehouseId, shopId: $shopId) { amountInStock "
       "amountWarningStock amountOutOfStock __typename } __typename }"},
      {&GetWarningStock::operation(),
       "query GetWarningStock($start: Int! = 0, $limit: Int! = 10, $warehouseId: String, $shopId: "
       "String, $status: [String!], $ingredientName: String) { getWarningStock(start: $start, "
       "limit: $limit, warehouseId: $warehouseId, shopId: $shopId, status: $status, "
       "ingredientName: $ingredientName) { data { ingredientId ingredientName status inStock "
       "measureUnits warningStock __typename } total __typename } __typename }"},
      {&GetWarehouseStockValues::operation(),
       "query GetWarehouseStockValues($warehouseId: String, $onlyGetActive: Boolean = false) { "
       "getWarehouseStockValues(warehouseId: $warehouseId, onlyGetActive: $onlyGetActive) { "
       "warehouseId warehouseName warehouseStatus totalStockValue totalIngredientCount __typename "
       "} __typename }"},
      {&UpdateRecreateStockReport::operation(),
       "mutation UpdateRecreateStockReport($request: UpdateRecreateStockReportRequest!) { "
       "updateRecreateStockReport(request: $request) __typename }"},
      {&CreateTransaction::operation(),
       "mutation CreateTransaction($request: CreateTransactionRequest!) { "
       "createTransaction(request: $request) __typename }"},
      {&UpdateRequestTransaction::operation(),
       "mutation UpdateRequestTransaction($request: UpdateRequestTransactionRequest!) { "
       "updateRequestTransaction(request: $request) __typename }"},
      {&UpdateRequestTransactionStatus::operation(),
       "mutation UpdateRequestTransactionStatus($request: UpdateRequestTransactionStatusRequest!) "
       "{ updateRequestTransactionStatus(request: $request) __typename }"},
      {&ConfirmQuantityRequestTransaction::operation(),
       "mutation ConfirmQuantityRequestTransaction($request: "
       "ConfirmQuantityRequestTransactionRequest!) { confirmQuantityRequestTransaction(request: "
       "$request) __typename }"},
  };
  // Streams the operation's name because the texts are long and often share most of their words.
  for (const auto& [operation, document] : documents)
    EXPECT_EQ(operation->document(), document) << operation->name;
  // Ties the table to the registry of operations: declaring a new one without adding its document
  // here makes the counts differ and fails the test, so the text of an operation cannot go
  // unpinned by oversight.
  EXPECT_EQ(declaredOperations().size(), documents.size());
}

// Adds a real client, aimed at the fixture's local server, to the shared network set-up. As a
// member of the derived class it is built after the base's server, tokens and shared state, which
// its initialiser reads, and destroyed before them. Changing it to a member of the base would need
// the same order to be kept by hand.
class InventoryOperationsClientTest : public NetworkFixture {
 protected:
  // The path appended to the base URL must match the one the tests pass to server.route(), or the
  // canned answers are not served. The refresh address is the same local server, so a token
  // refresh would stay inside the test as well.
  GqlClient client{{.endpoint = server.baseUrl() + QStringLiteral("/inventory/graphql"),
                    .tokens = tokens,
                    .defaultTenant = {},
                    .refreshBaseUrl = server.baseUrl(),
                    .shared = shared}};
};

// Three answers are served in turn on the same path, each route() call coming before the run that
// should see it. The first has well-formed JSON but incomplete data, the second carries an error,
// and the third is large enough for the fast parser.
TEST_F(InventoryOperationsClientTest, RunSendsTheDeclaredDocumentAndParsesOnlyWhenRead) {
  // The single warehouse has a name and nothing else, not even a type name, so it cannot be
  // normalised. The transport part is in order (status 200, valid JSON, no errors), which
  // separates a failed request from an answer that does not fit.
  server.route(
      "POST", "/inventory/graphql",
      CannedResponse::json(
          200,
          R"({"data":{"getWarehouses":{"data":[{"name":"Kho"}],"total":1,"__typename":"P"},"__typename":"Query"}})"));
  // The operation type chooses both the document and the type of the braced variables. runTask
  // drives the asynchronous run to its end, so the request has been recorded by the time the next
  // line looks for it.
  const GqlOperationResult result = runTask(run<GetWarehousesPaginated>(
      client, {.start = 2, .limit = 2, .sort = QStringLiteral("name:asc")}));
  // The last recorded request is the one just sent, as long as nothing else has gone out in
  // between. It is read before the next run for that reason.
  const Json body = parseJson(server.requests().back().body.toStdString());
  EXPECT_EQ(body["query"], GetWarehousesPaginated::operation().document());
  // The filter was not set, so it is missing from the variables although the document declares
  // $filter. A declared but nullable variable may be left out.
  EXPECT_EQ(dumpJson(body["variables"]), R"({"start":2,"limit":2,"sort":"name:asc"})");
  // The run itself reports no exception even though the data are incomplete: the strict parse is
  // put off until parsedData() is called. Code that checks only hasException() has not yet learnt
  // whether the answer fits.
  ASSERT_FALSE(result.hasException());
  EXPECT_THROW(result.parsedData(), GqlParseError);
  EXPECT_THROW(result.parsedData(), GqlParseError);  // the same failure at every read

  // Replaces the answer for the path. It holds usable data beside an error entry, to show which of
  // the two wins.
  server.route(
      "POST", "/inventory/graphql",
      CannedResponse::json(
          200,
          R"({"data":{"syncWarehouse":true,"__typename":"Query"},"errors":[{"message":"warehouse_synced"}]})"));
  // An operation without variables is run with the client alone; there is no empty object to pass.
  const GqlOperationResult refused = runTask(run<SyncWarehouse>(client));
  // Has to stop the test when it fails, because the next line dereferences the exception.
  ASSERT_TRUE(refused.hasException());
  EXPECT_EQ(refused.exception()->toString(), "warehouse_synced");
  // The answer did contain syncWarehouse: true, yet with an error present the data are not
  // offered. The result is empty and does not throw, unlike the first case, where the data were
  // there but did not fit.
  EXPECT_FALSE(refused.parsedData());

  // A large answer is read by the fast parser and normalised the same way.
  std::string units;
  // Makes 3000 units numbered from u0 to u2999, at about 60 bytes each, so the body comes to
  // roughly 190,000 bytes. Type and canDelete are left out, which gives the normalising something
  // to fill in on this route too.
  for (int i = 0; i < 3000; ++i)
    units += std::string(i ? "," : "") + R"({"id":"u)" + std::to_string(i) +
             R"(","name":"Hộp","code":"c)" + std::to_string(i) + R"(","__typename":"Unit"})";
  const std::string answer = R"({"data":{"getAllUnit":[)" + units + R"(],"__typename":"Query"}})";
  // Guards the premise of what follows. If the limit for the fast parser were raised above this
  // size, the rest would quietly test the ordinary route again; here it stops with a failure
  // instead, and the number of units has to be increased.
  ASSERT_TRUE(readsFast(answer.size()));
  server.route("POST", "/inventory/graphql",
               CannedResponse::json(200, QByteArray::fromStdString(answer)));
  const GqlOperationResult large = runTask(run<GetUnits>(client));
  // Confirms which parser was used: there are data, but no tree behind them, so they are held as a
  // fast document. The order inside the condition matters, since data() must be present before
  // tree() is asked for.
  ASSERT_TRUE(large.raw().data() && !large.raw().data()->tree());
  const Json& parsed = *large.parsedData();
  // Stops before element 2999 is read if units were lost on the way. The suffix makes the literal
  // unsigned, to match the type size() returns.
  ASSERT_EQ(parsed["getAllUnit"].size(), 3000u);
  // The last element is checked because it is reached only after the whole list has been read. Its
  // missing type and canDelete have become null and the non-ASCII name is intact, just as the tree
  // route would give them.
  EXPECT_EQ(
      dumpJson(parsed["getAllUnit"][2999]),
      R"({"id":"u2999","name":"Hộp","code":"c2999","type":null,"canDelete":null,"__typename":"Unit"})");
}

}  // namespace
