// The sample shop's GraphQL executor over the inventory schema: what it refuses before running,
// and how it projects, propagates nulls and reports a resolver's refusal.
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "sample_backend/graphql/graphql_executor.h"
#include "tests/support/test_paths.h"

using namespace sample_backend::graphql;
using zelmora::dumpJson;
using zelmora::parseJson;

namespace {

// Parsed once, on the first call, and shared by the tests through a const reference. The check
// inside is an EXPECT because an ASSERT's bare return would not compile in a lambda that returns a
// value.
const Schema& inventorySchema() {
  static const Schema schema = [] {
    QFile file(zelmora_test::sourcePath(u"sample_backend/data/inventory_schema.graphql"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return parseSchema(file.readAll().toStdString());
  }();
  return schema;
}

// Builds the JSON body of a GraphQL POST. operationName is sent as null, so the name a test later
// reads from Execution must come from the document itself. Without variables the body still
// carries an empty object.
Json request(const std::string& query, Json variables = Json::object()) {
  return {{"operationName", nullptr}, {"variables", std::move(variables)}, {"query", query}};
}

const std::string kPage = zelmora::inventory_gql::GetWarehousesPaginated::operation().document();
const std::string kCreateUnit = zelmora::inventory_gql::CreateUnit::operation().document();

TEST(GraphqlExecutorTest, OurReaderAcceptsEveryDeclaredDocument) {
  for (const auto* operation : zelmora::inventory_gql::declaredOperations()) {
    const auto errors = validate(inventorySchema(), parseOperation(operation->document()));
    // errors.front() is evaluated only when the check fails, since gtest skips the streamed
    // message on success, so it is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << operation->name << ": " << errors.front();
  }
}

// The table goes from the body's shape through unsupported syntax and rules of the schema to the
// values of the variables. Each case must be refused with status 400 and a message that names its
// cause.
TEST(GraphqlExecutorTest, RefusesWhatCannotRunWith400) {
  struct Case {
    const char* name;
    Json body;
    const char* message;  // a part of the first error's message
  };
  const Json page = {{"start", 0}, {"limit", 10}};
  // The last four cases pair a declared document with unfit variables. With limit 10.5 the value
  // is a JSON number but not a whole one, so it is refused, not cut to 10. The input cases give
  // the path inside the variable, such as $request.symbol.
  const std::vector<Case> cases = {
      {"not an object", Json::array(), "invalid_request"},
      {"no query", {{"variables", Json::object()}}, "invalid_request"},
      {"fragment", request("query Q { getAllUnit { ...F } } fragment F on Unit { id }"),
       "fragments are not supported"},
      {"alias", request("query Q { units: getAllUnit { id } }"), "aliases are not supported"},
      {"directive", request("query Q { getAllUnit @skip(if: true) { id } }"),
       "directives are not supported"},
      {"unknown field", request("query Q { getAllUnit { id weight } }"),
       "Cannot query field \"weight\" on type \"Unit\""},
      {"unknown argument", request("query Q { getAllUnit(start: 1) { id } }"),
       "Unknown argument \"start\""},
      {"variable type does not fit",
       request("query Q($start: String!) { getWarehouses(start: $start, limit: 1) { total } }"),
       "used in position expecting type \"Int!\""},
      {"missing required argument", request("query Q { getWarehouses(limit: 1) { total } }"),
       "argument \"start\" of type \"Int!\" is required"},
      {"scalar with a selection", request("query Q { syncWarehouse { id } }"),
       "must not have a selection"},
      {"missing $start", request(kPage, {{"limit", 10}}), "\"$start\" of required type"},
      {"limit 10.5", request(kPage, {{"start", 0}, {"limit", 10.5}}),
       "$limit: expected an integer"},
      {"input with an unknown field",
       request(kCreateUnit, {{"request", {{"name", "Hộp"}, {"code", "hop"}, {"symbol", "h"}}}}),
       "$request.symbol: not a field of CreateUnitRequest"},
      {"input without a required field", request(kCreateUnit, {{"request", {{"name", "Hộp"}}}}),
       "$request.code: a required field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No resolvers are passed. A root field that got as far as running would answer
    // "not_available", so the expected message also shows that the refusal came earlier.
    const Execution execution = execute(inventorySchema(), {}, c.body);
    EXPECT_EQ(execution.status, 400);
    // An ASSERT, because the next check indexes into the array. It ends the whole test, so the
    // cases after a failing one do not run.
    ASSERT_TRUE(execution.body["errors"].is_array());
    EXPECT_NE(execution.body["errors"][0]["message"].get<std::string>().find(c.message),
              std::string::npos)
        << dumpJson(execution.body);
  }
}

// The first row's unit has a null name, which the schema does not allow. The null moves up to the
// nearest parent that may be null, purchaseMeasureUnit, and the rest of the row survives.
TEST(GraphqlExecutorTest, ProjectsTheSelectionAndNullsTheNearestNullableParent) {
  Json seen;
  Resolvers resolvers;
  // The resolver returns more than the query selects: secret, extra and the ids must not reach the
  // answer. It also leaves out recipeMeasures in the first row and purchaseMeasureUnit in the
  // second, which must come out as plain nulls without an error.
  resolvers.query["getIngredients"] = [&seen](const Json& arguments) {
    seen = arguments;
    return parseJson(R"({"total":2,"secret":"x","data":[
      {"id":"i1","name":"Cà phê hạt","purchaseMeasureCode":"kg","costPerUnit":12,"extra":1,
       "purchaseMeasureUnit":{"id":"u1","name":null,"code":"kg"}},
      {"id":"i2","name":"Sữa tươi","purchaseMeasureCode":"l","recipeMeasures":[
       {"ingredientId":"i2","measureUnitCode":"ml","ratio":1000}]}]})");
  };
  const Execution execution =
      execute(inventorySchema(), resolvers,
              request("query GetIngredients($start: Int!, $limit: Int!, $filter: String) "
                      "{ getIngredients(start: $start, limit: $limit, filter: $filter) "
                      "{ total data { name purchaseMeasureUnit { code name __typename } "
                      "recipeMeasures { ratio measureUnitCode } __typename } __typename } "
                      "__typename }",
                      {{"start", 0}, {"limit", 2}}));
  EXPECT_EQ(execution.status, 200);
  EXPECT_EQ(execution.operationName, "GetIngredients");
  // $filter is declared but not given, so the argument is left out, not passed as null. Comparing
  // the dumped text checks the order of the keys as well.
  EXPECT_EQ(dumpJson(seen), R"({"start":0,"limit":2})");
  // Fields come out in the order of the selection, not of the resolver's data: the second row has
  // ratio before measureUnitCode. Of the three nulls only the one forced by the bad name is
  // reported, and its path runs on to "name" in row 0 although the answer stops at
  // purchaseMeasureUnit.
  EXPECT_EQ(
      dumpJson(execution.body),
      R"({"data":{"getIngredients":{"total":2,"data":[)"
      R"({"name":"Cà phê hạt","purchaseMeasureUnit":null,"recipeMeasures":null,"__typename":"Ingredient"},)"
      R"({"name":"Sữa tươi","purchaseMeasureUnit":null,"recipeMeasures":[{"ratio":1000,"measureUnitCode":"ml"}],"__typename":"Ingredient"}],)"
      R"("__typename":"IngredientPage"},"__typename":"Query"},)"
      R"("errors":[{"message":"Cannot return null for non-nullable field","path":["getIngredients","data",0,"purchaseMeasureUnit","name"]}]})");
}

TEST(GraphqlExecutorTest, DefaultsFillTheArgumentsAndARefusalIsAnErrorWithItsKey) {
  Json seen;
  Resolvers resolvers;
  resolvers.query["getIngredientQuantityByWarehouseId"] = [&seen](const Json& arguments) {
    seen = arguments;
    return Json::array();
  };
  // The return type is spelled out because the body only throws; it would otherwise be deduced as
  // void and not fit a resolver that returns Json.
  resolvers.mutation["createUnit"] = [](const Json&) -> Json {
    throw Refusal("code_already_exists");
  };
  // Only warehouseId is sent; start, limit and onlyGetInStockItem reach the resolver from their
  // defaults.
  const auto& stock = zelmora::inventory_gql::GetIngredientQuantityByWarehouseId::operation();
  Execution execution =
      execute(inventorySchema(), resolvers, request(stock.document(), {{"warehouseId", "w1"}}));
  EXPECT_EQ(execution.status, 200);
  EXPECT_EQ(dumpJson(seen),
            R"({"start":0,"limit":10,"warehouseId":"w1","onlyGetInStockItem":false})");
  // An empty list stays [] and a run without errors has no "errors" key at all.
  EXPECT_EQ(dumpJson(execution.body),
            R"({"data":{"getIngredientQuantityByWarehouseId":[],"__typename":"Query"}})");

  // A Refusal is an answer of the running operation, so the status stays 200, unlike the 400 for a
  // request that cannot run. The key appears both as the message and as extensions.code, and the
  // null reaches "data" itself.
  execution = execute(inventorySchema(), resolvers,
                      request(kCreateUnit, {{"request", {{"name", "Hộp"}, {"code", "hop"}}}}));
  EXPECT_EQ(execution.status, 200);
  EXPECT_EQ(dumpJson(execution.body),
            R"({"data":null,"errors":[{"message":"code_already_exists","path":["createUnit"],)"
            R"("extensions":{"code":"code_already_exists"}}]})");

  // A root field without a resolver is not served yet.
  execution = execute(inventorySchema(), resolvers,
                      request(zelmora::inventory_gql::SyncWarehouse::operation().document()));
  EXPECT_EQ(execution.body["errors"][0]["message"], "not_available");
  EXPECT_TRUE(execution.body["data"].is_null());
}

}  // namespace
