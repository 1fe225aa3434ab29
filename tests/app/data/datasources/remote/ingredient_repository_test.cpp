// The material records and the material repository over the inventory client, against a
// server on 127.0.0.1 that answers as the endpoint would.
#include <gtest/gtest.h>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/repositories/inventory/ingredient_repository.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace ingredient_repository_test {

// Runs the material repository through a GqlClient whose endpoint is the fixture's server, so a
// call covers the request, the decoding and the repository's error handling together. A test first
// sets the body the path answers with, then runs one repository call to its end, and then looks at
// the returned value and at the variables of the latest recorded request. The builders put
// together JSON text by hand, so a test can leave a field out. The decoding test needs no server
// and feeds text straight to the records.
constexpr const char* kMaterialsPath = "/inventory/graphql";

// The literals hold Vietnamese letters, so they must be read as UTF-8; a Latin-1 reading would
// give one character per byte and the comparisons would fail.
QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// One material as the list selects it; `extra` is spliced in before "__typename".
QByteArray material(const char* id, const char* extra = "") {
  // Starting from a QByteArray makes the following plus signs join text; the adjacent raw strings
  // have already merged into one literal by then.
  return QByteArray(R"({"id":")") + id +
         R"(","name":"Sữa tươi","purchaseMeasureCode":"l","costPerUnit":3300000,"sku":"NL-0003",)"
         R"("warningStock":5,"active":true,"canDelete":false,)"
         R"("purchaseMeasureUnit":{"id":"u-l","name":"Lít","code":"l","__typename":"Unit"},)"
         R"("recipeMeasures":[{"id":"rm-1","measureUnitCode":"ml","ratio":1000,)"
         R"("measureUnit":{"id":"u-ml","name":"Mililít","code":"ml","__typename":"Unit"},"__typename":"RM"}])" +
         extra + R"(,"__typename":"Ingredient"})";
}

// `total` is free of the number of items, so a test can tell the server's total from a count of
// rows.
QByteArray page(const QByteArray& items, int total) {
  return R"({"data":{"getIngredients":{"data":[)" + items + R"(],"total":)" +
         QByteArray::number(total) + R"(,"__typename":"IngredientPage"},"__typename":"Query"}})";
}

class IngredientRepositoryTest : public NetworkFixture {
 protected:
  void answer(const QByteArray& body, int status = 200) {
    server.route("POST", kMaterialsPath, CannedResponse::json(status, body));
  }
  // Needs at least one recorded request, as back() takes the latest. The result is compared as
  // text, so key order and number form count as well: 10 and 10.0 would differ.
  std::string sentVariables() {
    return dumpJson(parseJson(
        server.requestsTo("POST", kMaterialsPath).back().body.toStdString())["variables"]);
  }
  std::shared_ptr<GqlClient> client = std::make_shared<GqlClient>(
      GqlClient::Options{.endpoint = server.baseUrl() + QLatin1String(kMaterialsPath),
                         .tokens = tokens,
                         .defaultTenant = {},
                         .refreshBaseUrl = server.baseUrl(),
                         .shared = shared});
  // Declared after `client` because members are initialised in order of declaration; the other way
  // round it would copy a pointer not yet constructed.
  IngredientRepositoryImpl materials{client};
};

// A failed read raises, logged: an empty page would read as a shop without materials.
TEST_F(IngredientRepositoryTest, APageSendsOnlyWhatItIsGivenAndAFailureRaises) {
  struct Case {
    const char* name;
    int limit;
    int start;
    std::optional<QString> filter;
    QByteArray body;
    int status;
    const char* sent;
    std::size_t materials;  // none for a failure
    // -1 marks a row that has to fail, and the loop branches on it.
    int total;
    const char* logged;  // "" for no particular text
  };
  // The first row has one material but a total of 35, as a page of a longer list would. In the
  // last row the second material lacks a required field, and that fails the whole page instead of
  // dropping the row; the index in the logged path counts from zero, hence data[1].
  const std::vector<Case> cases = {
      {"first page without a filter", 10, 0, std::nullopt, page(material("m1"), 35), 200,
       R"({"start":0,"limit":10})", 1, 35, ""},
      {"a later page with a search text", 10, 20, text("sữa"),
       page(material("m1") + "," + material("m2"), 2), 200,
       R"({"start":20,"limit":10,"filter":"sữa"})", 2, 2, ""},
      {"an error the client reports", 10, 0, std::nullopt,
       R"({"data":null,"errors":[{"message":"permission_denied"}]})", 200,
       R"({"start":0,"limit":10})", 0, -1, ""},
      {"a server failure", 10, 0, std::nullopt, "{}", 500, R"({"start":0,"limit":10})", 0, -1, ""},
      {"a material without its purchase unit code", 10, 0, std::nullopt,
       page(material("m1") + R"(,{"id":"m2","name":"Đường","__typename":"Ingredient"})", 2), 200,
       R"({"start":0,"limit":10})", 0, -1,
       "getIngredients.data[1].purchaseMeasureCode: a required field is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.body, c.status);
    StdoutCapture capture;
    // Stays empty when the call throws, which keeps a failure apart from a page with no rows.
    std::optional<IngredientListModel> got;
    try {
      got = runTask(materials.getIngredients(c.limit, c.start, c.filter));
    } catch (const std::exception&) {
    }
    // Stopped before the checks, so that their own failure messages are not part of the captured
    // text.
    const QByteArray log = capture.stop();
    EXPECT_EQ(sentVariables(), c.sent);
    if (c.total < 0) {
      EXPECT_FALSE(got) << "a failure must not read as an empty page";
      EXPECT_TRUE(log.contains("IngredientRepository.getIngredients")) << log.toStdString();
      if (*c.logged) EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
      continue;
    }
    // ASSERT leaves the test here, since the next lines read through the optional.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->data.size(), c.materials);
    EXPECT_EQ(got->total, c.total);
    EXPECT_FALSE(log.contains("IngredientRepository")) << log.toStdString();
  }
}

// The answer gives the recipe measure an id, "rm-1", which has no counterpart in the expected
// record; requestQuantity is not in the answer and stays unset.
TEST_F(IngredientRepositoryTest, AListedMaterialKeepsItsUnitsAndDropsWhatTheListNeverGives) {
  answer(page(material("m1"), 1));
  const IngredientListModel got = runTask(materials.getIngredients(10, 0, std::nullopt));
  ASSERT_EQ(got.data.size(), 1u);
  const IngredientModel& m = got.data[0];
  EXPECT_EQ(m.costPerUnit, 3'300'000.0);  // cents, unchanged
  EXPECT_EQ(m.warningStock, 5.0);
  EXPECT_TRUE(m.active);
  // Compared with false instead of tested for falsehood: an unset optional is not equal to false,
  // so this also shows that the value arrived.
  EXPECT_EQ(m.canDelete, false);
  EXPECT_EQ(m.purchaseMeasureUnit,
            (UnitModel{.id = text("u-l"), .name = text("Lít"), .code = text("l")}));
  ASSERT_TRUE(m.recipeMeasures);
  ASSERT_EQ(m.recipeMeasures->size(), 1u);
  EXPECT_EQ((*m.recipeMeasures)[0],
            (IngredientRecipeMeasureModel{
                .measureUnitCode = text("ml"),
                .ratio = 1000.0,
                .measureUnit =
                    UnitModel{.id = text("u-ml"), .name = text("Mililít"), .code = text("ml")}}));
  EXPECT_FALSE(m.requestQuantity);
  EXPECT_EQ(dumpJson(IngredientListModel{}.toJson()), R"({"data":[],"total":0})");
}

TEST_F(IngredientRepositoryTest, DecodingIsStrictAboutKindsAndKeepsAbsentApartFromEmpty) {
  // Null and missing fields are accepted, while a value of the wrong kind throws: the number 12 is
  // a cost, the text "12" is not.
  const auto decode = [](const char* json) { return IngredientModel::fromJson(parseJson(json)); };
  EXPECT_FALSE(decode(R"({"active":null})").active);
  EXPECT_FALSE(decode(R"({})").active);
  EXPECT_EQ(decode(R"({"costPerUnit":12})").costPerUnit, 12.0);
  EXPECT_THROW(decode(R"({"costPerUnit":"12"})"), JsonError);
  EXPECT_THROW(decode(R"({"id":5})"), JsonError);
  EXPECT_THROW(decode(R"({"recipeMeasures":"ml"})"), JsonError);
  EXPECT_FALSE(decode(R"({})").purchaseMeasureUnit);
  EXPECT_FALSE(decode(R"({"purchaseMeasureUnit":null})").purchaseMeasureUnit);
  EXPECT_FALSE(decode(R"({"recipeMeasures":null})").recipeMeasures);
  // An empty list stays a set value, unlike null in the line above, so a caller can tell "none"
  // from "not given".
  ASSERT_TRUE(decode(R"({"recipeMeasures":[]})").recipeMeasures);
  EXPECT_TRUE(decode(R"({"recipeMeasures":[]})").recipeMeasures->empty());

  const IngredientRecipeMeasureModel measure = IngredientRecipeMeasureModel::fromJson(
      parseJson(R"({"id":"rm-9","measureUnitCode":"g","ratio":1000})"));
  EXPECT_EQ(measure, (IngredientRecipeMeasureModel{.measureUnitCode = text("g"), .ratio = 1000.0}));
  EXPECT_EQ(
      dumpJson(measure.toJson()),
      R"({"ingredientId":null,"measureUnitCode":"g","ratio":1000.0,"measureUnit":null,"canEdit":null})");

  const char* stored = R"({"id":"m1","name":"Đường","sku":"NL-0009","costPerUnit":2500})";
  IngredientModel a = decode(stored);
  IngredientModel b = decode(stored);
  EXPECT_EQ(a, b);
  // One differing field is enough to break equality, so requestQuantity takes part in the
  // comparison.
  b.requestQuantity = 2.0;
  EXPECT_NE(a, b);

  // Unset fields are written as null and not left out; `active` is the exception and falls back to
  // false.
  EXPECT_EQ(dumpJson(IngredientModel{.id = text("m1"), .name = text("Đường")}.toJson()),
            R"({"id":"m1","name":"Đường","purchaseMeasureCode":null,"purchaseMeasureUnit":null,)"
            R"("canDelete":null,"costPerUnit":null,"warningStock":null,"requestQuantity":null,)"
            R"("sku":null,"recipeMeasures":null,"active":false})");
}

TEST_F(IngredientRepositoryTest, WritesPassTheInputsThroughAndAnswerTheServersBoolean) {
  const inventory_gql::CreateIngredientRequest create{
      .name = text("Sữa tươi"),
      .purchaseMeasureCode = text("l"),
      .costPerUnit = 3'300'000.0,
      .sku = text("NL-0100"),
      .recipeMeasures = {{.measureUnitCode = text("ml"), .ratio = 1000}}};
  inventory_gql::UpdateIngredientRequest update{
      .name = text("Sữa"), .purchaseMeasureCode = text("l"), .id = text("m1")};
  // One answer carries all three mutation fields. The false between two trues shows that each call
  // reads the field of its own operation.
  answer(
      R"({"data":{"createIngredient":true,"updateIngredient":false,"deleteIngredient":true,"__typename":"Mutation"}})");
  EXPECT_TRUE(runTask(materials.createIngredient(create)));
  // The expected text comes from the request's own toJson, so this checks the wrapping under
  // "request", not the key names inside it.
  EXPECT_EQ(sentVariables(), dumpJson(Json{{"request", create.toJson()}}));
  EXPECT_FALSE(runTask(materials.updateIngredient(update)));  // the server said false
  EXPECT_EQ(sentVariables(), dumpJson(Json{{"request", update.toJson()}}));
  EXPECT_TRUE(runTask(materials.deleteIngredient(text("m1"))));
  EXPECT_EQ(sentVariables(), R"({"id":"m1"})");

  answer(
      R"({"data":{"getDuplicateSku":{"isDuplicate":true,"__typename":"D"},"__typename":"Query"}})");
  EXPECT_TRUE(runTask(materials.isDuplicateSku(text("NL-0003"))));
  // The SKU travels in a variable called "id".
  EXPECT_EQ(sentVariables(), R"({"id":"NL-0003"})");

  // A refusal the server reports, and an answer that does not fit, are both false; only the
  // second is a thrown error, logged with the operation's name.
  answer(R"({"data":null,"errors":[{"message":"sku_already_exists"}]})");
  StdoutCapture quiet;
  EXPECT_FALSE(runTask(materials.createIngredient(create)));
  EXPECT_FALSE(runTask(materials.isDuplicateSku(text("NL-0003"))));
  EXPECT_FALSE(quiet.stop().contains("IngredientRepository"));
  // The object arrives without isDuplicate, so decoding fails where the previous answer had
  // reported an error.
  answer(R"({"data":{"getDuplicateSku":{"__typename":"D"},"__typename":"Query"}})");
  StdoutCapture loud;
  EXPECT_FALSE(runTask(materials.isDuplicateSku(text("NL-0003"))));
  EXPECT_TRUE(loud.stop().contains("IngredientRepository.isDuplicateSku"));
}

}  // namespace ingredient_repository_test
