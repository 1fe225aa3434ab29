// The report repository over the inventory client, against a server on 127.0.0.1 that answers
// as the endpoint would: what each read sends, how rows become records, and how it fails.
#include <gtest/gtest.h>

#include <functional>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace inv_report_repository_test {

namespace gql = zelmora::inventory_gql;

// Runs the stock report reads through the repository and a GqlClient whose endpoint is the
// fixture's server. Builders wrap hand-written rows under an operation's root field, `answer`
// installs the body, and the tests then compare the variables sent, the records returned or the
// error text. Reads that fail throw InventoryReportError with a prefix of their own, whereas the
// ranking of top materials returns an empty list with a `failed` flag and writes a log line. Each
// request check looks at the latest recorded request, so it has to follow the read it is about.
constexpr const char* kReportPath = "/inventory/graphql";

// `inStock` is spliced in as raw JSON, so the caller picks its shape. The other figures are
// constant and agree with each other: 1 + 2 - 0 - 0.5 = 2.5 litres, and 3300000 + 6600000 - 0 -
// 1650000 = 8250000.
QByteArray stockRow(const char* id, const char* inStock) {
  return QByteArray(R"({"ingredientId":")") + id + R"(","ingredientName":"Sữa tươi","inStock":)" +
         inStock +
         R"(,"inStockBegin":{"l":1},"inStockImport":{"l":2},"inStockLost":{"l":0},)"
         R"("inStockExport":{"l":0.5},"inStockEnd":{"l":2.5},"amountBegin":3300000,)"
         R"("amountImport":6600000,"amountLost":0,"amountExport":1650000,"amountEnd":8250000,)"
         R"("measureUnits":{"l":"Lít","ml":"Mililít"},"__typename":"IngredientStock"})";
}

// Expected quantities go through StockQuantityMap::read too, so a comparison covers the field
// mapping and not the reader itself. The reader's own result is checked by text in the large page
// test.
std::optional<StockQuantityMap> quantities(const char* json) {
  return StockQuantityMap::read(parseJson(json));
}

// Stock is given as the text "0.5" and the warning level as the number 2, so a row holds both
// kinds.
QByteArray warningRow(const char* id, const char* status) {
  return QByteArray(R"({"ingredientId":")") + id + R"(","ingredientName":"Đường","status":")" +
         status +
         R"(","inStock":{"kg":"0.5"},"measureUnits":{"kg":"Kilogram"},"warningStock":{"kg":2},)"
         R"("__typename":"WarningStock"})";
}

// `value` is pasted in as raw JSON, so it can be an object, a list, true or null.
QByteArray answerOf(const char* root, const QByteArray& value) {
  return QByteArray(R"({"data":{")") + root + R"(":)" + value + R"(,"__typename":"Query"}})";
}

QByteArray pageOf(const char* root, const QByteArray& rows, int total) {
  return answerOf(root, "{\"data\":[" + rows + "],\"total\":" + QByteArray::number(total) +
                            ",\"__typename\":\"Page\"}");
}

// One row with a total of 41, so the total cannot come from counting rows. These constants are
// built in the order they stand in, so a constant made from another must come after it.
const QByteArray kStockPage =
    pageOf("getIngredientStock", stockRow("m1", R"({"l":"2.5","ml":"2500"})"), 41);
// Two known statuses, then a known one in capitals and a made-up one, to show what becomes of text
// that does not match.
const QByteArray kWarningPage =
    pageOf("getWarningStock",
           warningRow("m1", "warning_stock") + "," + warningRow("m2", "out_of_stock") + "," +
               warningRow("m3", "WARNING_STOCK") + "," + warningRow("m4", "x"),
           4);
// Fractions in fields that become whole numbers: 3.9 is expected as 3, so the value is cut off and
// not rounded.
const QByteArray kSummary =
    answerOf("getSummaryWarningStock",
             R"({"amountInStock":3.9,"amountWarningStock":0,"amountOutOfStock":2.0,)"
             R"("__typename":"Summary"})");
// w2 stands before w1 on purpose of the order check: sorting by id would swap them.
const QByteArray kValues =
    answerOf("getWarehouseStockValues",
             R"([{"warehouseId":"w2","warehouseName":"Kho lạnh","warehouseStatus":"inactive",)"
             R"("totalStockValue":125000000,"totalIngredientCount":12,"__typename":"V"},)"
             R"({"warehouseId":"w1","warehouseName":"Kho Trung Tâm","warehouseStatus":"active",)"
             R"("totalStockValue":0,"totalIngredientCount":0,"__typename":"V"}])");
const QByteArray kGraphqlError = R"({"data":null,"errors":[{"message":"permission_denied"}]})";

class InvReportRepositoryTest : public NetworkFixture {
 protected:
  void answer(const QByteArray& body, int status = 200) {
    server.route("POST", kReportPath, CannedResponse::json(status, body));
  }
  // Takes the latest request to the path, so at least one read must have run.
  Json sentBody() {
    return parseJson(server.requestsTo("POST", kReportPath).back().body.toStdString());
  }
  std::string sentVariables() { return dumpJson(sentBody()["variables"]); }
  // The read's error text, or "no error".
  static std::string failureOf(const std::function<void()>& read) {
    // Catches InventoryReportError alone. An exception of another type passes through and fails
    // the test, so the error's type is checked along with its text.
    try {
      read();
    } catch (const InventoryReportError& error) {
      return error.message().toStdString();
    }
    return "no error";
  }

  std::shared_ptr<GqlClient> client = std::make_shared<GqlClient>(
      GqlClient::Options{.endpoint = server.baseUrl() + QLatin1String(kReportPath),
                         .tokens = tokens,
                         .defaultTenant = {},
                         .refreshBaseUrl = server.baseUrl(),
                         .shared = shared});
  // Built from `client`, so it must be declared after it.
  InvReportRepositoryImpl reports{client};
};

// The reads' results are mostly ignored here; what counts is the JSON text of the variables, where
// an option that was not given must be missing, not null.
TEST_F(InvReportRepositoryTest, EachReadSendsOnlyTheValuesItIsGiven) {
  const QString blank = QStringLiteral("  \t ");
  struct Case {
    const char* name;
    QByteArray answer;
    std::function<void(InvReportRepository&)> read;
    const char* sent;
  };
  using enum WarningStockStatusEnum;
  // The reads take limit first and start second, while the sent text has start first; the rows
  // with different numbers would show a swap. Two of the sent values have no argument behind them:
  // onlyGetActive is sent as false, and the recreate id is wrapped in "request".
  const std::vector<Case> cases = {
      {"stock without options", kStockPage,
       [](InvReportRepository& r) { runTask(r.getIngredientStock(100, 0, {})); },
       R"({"start":0,"limit":100})"},
      {"stock of one warehouse over a range, active", kStockPage,
       [](InvReportRepository& r) {
         // Limit 20 from row 40 on. The two dates go out as given, as a list under dateRange.
         runTask(r.getIngredientStock(
             20, 40,
             {.warehouseId = QStringLiteral("w1"),
              .dateRange = std::vector<QString>{QStringLiteral("2026-03-01T00:00:00.000"),
                                                QStringLiteral("2026-03-31T23:59:59.999")},
              .isActive = true}));
       },
       R"({"start":40,"limit":20,"dateRange":["2026-03-01T00:00:00.000",)"
       R"("2026-03-31T23:59:59.999"],"warehouseId":"w1","isActive":true})"},
      {"stock of one material over an empty range", kStockPage,
       [](InvReportRepository& r) {
         // An empty date range is still a given value and is sent as [].
         runTask(r.getIngredientStock(
             10, 0, {.ingredientId = QStringLiteral("m1"), .dateRange = std::vector<QString>{}}));
       },
       R"({"start":0,"limit":10,"dateRange":[],"ingredientId":"m1"})"},
      {"warning stock with no status and a blank name", kWarningPage,
       [&blank](InvReportRepository& r) {
         // Here empty means left out: neither the empty status list nor the name made of spaces
         // and a tab reaches the variables, unlike the empty date range above.
         runTask(r.getWarningStock(
             5, 0, {.status = std::vector<WarningStockStatusEnum>{}, .ingredientName = blank}));
       },
       R"({"start":0,"limit":5})"},
      {"warning stock by statuses and a padded name", kWarningPage,
       [](InvReportRepository& r) {
         // The name is trimmed from " Sữa " to "Sữa", and the statuses are sent as the server's
         // own words.
         runTask(r.getWarningStock(10, 10,
                                   {.warehouseId = QStringLiteral("w2"),
                                    .status = std::vector{warningStock, outOfStock},
                                    .ingredientName = QStringLiteral(" Sữa ")}));
       },
       R"({"start":10,"limit":10,"warehouseId":"w2","status":["warning_stock","out_of_stock"],)"
       R"("ingredientName":"Sữa"})"},
      {"summary of every warehouse", kSummary,
       [](InvReportRepository& r) { runTask(r.getSummaryWarningStock(std::nullopt)); }, "{}"},
      {"summary of one warehouse", kSummary,
       [](InvReportRepository& r) { runTask(r.getSummaryWarningStock(QStringLiteral("w1"))); },
       R"({"warehouseId":"w1"})"},
      {"warehouse values", kValues,
       [](InvReportRepository& r) { runTask(r.getWarehouseStockValues()); },
       R"({"onlyGetActive":false})"},
      {"recreate", answerOf("updateRecreateStockReport", "true"),
       [](InvReportRepository& r) {
         // The answer's true has to come back as the result, which is checked inside the row since
         // the loop drops what a read returns.
         EXPECT_TRUE(runTask(r.updateRecreateStockReport(QStringLiteral("m1"))));
       },
       R"({"request":{"id":"m1"}})"},
      {"top materials", answerOf("getTopIngredientsByTransactions", "[]"),
       [](InvReportRepository& r) {
         runTask(r.getTopIngredientsByTransactions({QStringLiteral("a"), QStringLiteral("b")}, 10));
       },
       R"({"limit":10,"dateRange":["a","b"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.answer);
    // A read that fails throws out of the loop and ends the test, so the check below compares a
    // request whose answer was also decoded.
    c.read(reports);
    EXPECT_EQ(sentVariables(), c.sent);
  }
}

// Sets one answer after another and compares whole records where it can, so a field mapped to the
// wrong member shows up as a difference.
TEST_F(InvReportRepositoryTest, RowsBecomeRecordsInTheServersOrder) {
  answer(kStockPage);
  const IngredientStockListModel stock = runTask(reports.getIngredientStock(10, 0, {}));
  EXPECT_EQ(stock.total, 41);
  ASSERT_EQ(stock.data.size(), 1u);
  // The litre amounts arrive once as text and once as numbers, and measureUnits, a map of names,
  // goes through the same reader as the quantities.
  EXPECT_EQ(stock.data[0],
            (IngredientStockModel{.ingredientId = QStringLiteral("m1"),
                                  .ingredientName = QStringLiteral("Sữa tươi"),
                                  .inStock = quantities(R"({"l":"2.5","ml":"2500"})"),
                                  .inStockBegin = quantities(R"({"l":1})"),
                                  .inStockImport = quantities(R"({"l":2})"),
                                  .inStockLost = quantities(R"({"l":0})"),
                                  .inStockExport = quantities(R"({"l":0.5})"),
                                  .inStockEnd = quantities(R"({"l":2.5})"),
                                  .amountBegin = 3'300'000,
                                  .amountImport = 6'600'000,
                                  .amountLost = 0,
                                  .amountExport = 1'650'000,
                                  .amountEnd = 8'250'000,
                                  .measureUnits = quantities(R"({"l":"Lít","ml":"Mililít"})")}));

  answer(kWarningPage);
  const WarningStockListModel warning = runTask(reports.getWarningStock(10, 0, {}));
  EXPECT_EQ(warning.total, 4);
  std::vector<WarningStockStatusEnum> statuses;
  for (const WarningStockModel& row : warning.data) statuses.push_back(row.status);
  using enum WarningStockStatusEnum;
  // Matching is exact in case: "WARNING_STOCK" becomes unknown just as "x" does, and such rows
  // stay in the list instead of being dropped or failing the page.
  EXPECT_EQ(statuses, (std::vector{warningStock, outOfStock, unknown, unknown}));
  // The quantities of a warning row keep the kind they came in: "0.5" is still text here, and the
  // level below is still a number.
  EXPECT_EQ(warning.data[0].inStock, parseJson(R"({"kg":"0.5"})"));
  EXPECT_EQ(warning.data[0].warningStock, parseJson(R"({"kg":2})"));

  answer(kSummary);
  // 3.9, 0 and 2.0 in the answer.
  EXPECT_EQ(runTask(reports.getSummaryWarningStock(std::nullopt)),
            (WarningStockSummaryModel{3, 0, 2}));

  answer(kValues);
  const std::vector<WarehouseStockValueModel> values = runTask(reports.getWarehouseStockValues());
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].warehouseId, QStringLiteral("w2"));
  EXPECT_EQ(values[0].warehouseName, QStringLiteral("Kho lạnh"));
  EXPECT_EQ(values[0].totalStockValue, 125'000'000.0);  // cents, unchanged
  EXPECT_EQ(values[0].totalIngredientCount, 12.0);
  EXPECT_EQ(values[1].warehouseId, QStringLiteral("w1"));

  answer(answerOf("getIngredientsInStockReport",
                  R"([{"id":"m1","name":"Sữa tươi","__typename":"I"},)"
                  R"({"id":"m2","name":"Đường","__typename":"I"}])"));
  const std::vector<IngredientModel> materials = runTask(reports.getIngredientsInStockReport());
  ASSERT_EQ(materials.size(), 2u);
  // The answer gives id and name alone; the other members must equal those of a default record.
  EXPECT_EQ(materials[1],
            (IngredientModel{.id = QStringLiteral("m2"), .name = QStringLiteral("Đường")}));
  EXPECT_FALSE(materials[0].active);

  answer(answerOf("getWarehousesInStockReport",
                  R"([{"id":null,"name":"Quầy","__typename":"W"},)"
                  R"({"id":"w1","name":"Kho Trung Tâm","__typename":"W"}])"));
  const std::vector<WarehouseModel> warehouses = runTask(reports.getWarehousesInStockReport());
  ASSERT_EQ(warehouses.size(), 2u);
  // A null id is accepted and leaves the member at its default, so the record equals one built
  // from a name only.
  EXPECT_EQ(warehouses[0], (WarehouseModel{.name = QStringLiteral("Quầy")}));
  EXPECT_EQ(warehouses[1].id, QStringLiteral("w1"));

  answer(answerOf("updateRecreateStockReport", "false"));
  // False is the server's answer, returned as such; only a failed call throws.
  EXPECT_FALSE(runTask(reports.updateRecreateStockReport(QStringLiteral("m1"))));
}

// An answer large enough for the fast parser is read in place; its records are those the
// normalised tree of the same text gives, row for row.
TEST_F(InvReportRepositoryTest, ALargeStockPageReadInPlaceGivesTheRecordsOfItsNormalisedTree) {
  // Four shapes in turn: amounts as text, a repeated key, an empty object and fractions. The
  // repeated "l" matters most, since a reader working on the text in place meets both values and
  // has to settle on one.
  const char* const inStock[] = {R"({"l":"2.5","ml":"2500"})", R"({"l":2,"ml":1,"l":3})", "{}",
                                 R"({"kg":0.125,"g":125})"};
  QByteArray rows;
  // With i % 4 each shape appears 100 times; row 1 has the repeated key.
  for (int i = 0; i < 400; ++i) {
    if (i) rows += ',';
    rows += stockRow(("m" + std::to_string(i)).c_str(), inStock[i % 4]);
  }
  const QByteArray body = pageOf("getIngredientStock", rows, 812);
  // Guards the test's purpose: a smaller body would not take the fast path, and the comparison
  // would say nothing about it.
  ASSERT_TRUE(readsFast(static_cast<std::size_t>(body.size())));
  answer(body);
  const IngredientStockListModel read = runTask(reports.getIngredientStock(400, 0, {}));

  // The expected side parses the same text into an ordinary tree and sends it through the same
  // page reader. The tree is shared and handed over together with the view, because the view
  // points into it.
  const auto tree = std::make_shared<const Json>(parseJson(body.toStdString()));
  const gql::GqlOperationResult normalised(gql::GetIngredientStock::operation(),
                                           GqlResult::success(tree, JsonView((*tree)["data"])));
  const IngredientStockListModel expected =
      inv_report::ingredientStockPage((*normalised.parsedData())["getIngredientStock"]);
  ASSERT_EQ(read.data.size(), 400u);
  EXPECT_EQ(read.total, 812);
  EXPECT_EQ(read, expected);
  EXPECT_EQ(read.data[399].ingredientId, QStringLiteral("m399"));
  ASSERT_TRUE(read.data[1].inStock);
  // Of "l":2 and "l":3 the last value wins, in the place of the first.
  EXPECT_EQ(dumpJson(read.data[1].inStock->toJson()), R"({"l":3,"ml":1})");
}

// Puts each read through three failures: an error in the answer, a 500, and a null root field. The
// ranking is not among them, as it does not throw.
TEST_F(InvReportRepositoryTest, AFailedReadThrowsItsPrefixedErrorAndLogsNothing) {
  struct Case {
    const char* name;
    const char* root;
    std::function<void(InvReportRepository&)> read;
    const char* prefix;
  };
  const std::vector<Case> cases = {
      {"stock", "getIngredientStock",
       [](InvReportRepository& r) { runTask(r.getIngredientStock(10, 0, {})); },
       "Failed to fetch ingredient stock: "},
      {"materials", "getIngredientsInStockReport",
       [](InvReportRepository& r) { runTask(r.getIngredientsInStockReport()); },
       "Failed to fetch ingredients: "},
      {"warehouses", "getWarehousesInStockReport",
       [](InvReportRepository& r) { runTask(r.getWarehousesInStockReport()); },
       "Failed to fetch warehouses: "},
      {"summary", "getSummaryWarningStock",
       [](InvReportRepository& r) { runTask(r.getSummaryWarningStock(std::nullopt)); },
       "Failed to fetch summary warning stock: "},
      {"warning stock", "getWarningStock",
       [](InvReportRepository& r) { runTask(r.getWarningStock(10, 0, {})); },
       "Failed to fetch warning stock: "},
      {"warehouse values", "getWarehouseStockValues",
       [](InvReportRepository& r) { runTask(r.getWarehouseStockValues()); },
       "Failed to fetch warehouse stock values: "},
      {"recreate", "updateRecreateStockReport",
       [](InvReportRepository& r) { runTask(r.updateRecreateStockReport(QStringLiteral("m1"))); },
       "Failed to recreate stock report: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds the read without running it, so the same call can be repeated after each new answer.
    auto run = [&] { c.read(reports); };
    StdoutCapture capture;
    answer(kGraphqlError);
    EXPECT_EQ(failureOf(run), std::string(c.prefix) + "permission_denied");
    answer("{}", 500);
    // rfind from position 0 being 0 means "starts with"; the text after "server: " is left open.
    EXPECT_EQ(failureOf(run).rfind(std::string(c.prefix) + "server: ", 0), 0u);
    // An answer that does not fit the selection: the root field null.
    answer(answerOf(c.root, "null"));
    // A null root is a decoding failure, and its message names the field, as in "getWarningStock:
    // a required field is null" after the prefix.
    EXPECT_EQ(failureOf(run), std::string(c.prefix) + c.root + ": a required field is null");
    const QByteArray log = capture.stop();
    // The error text is handed to the caller and must not be logged here as well.
    EXPECT_FALSE(log.contains("Failed to")) << log.toStdString();
  }
}

// Checks the decoded ranking, then the query text, then the answers that give an empty list, where
// `failed` tells a real failure from a shop with nothing to show.
TEST_F(InvReportRepositoryTest, TheTopMaterialsSendTheirOwnDocumentAndFailToAMarkedEmptyList) {
  answer(answerOf("getTopIngredientsByTransactions",
                  R"([{"__typename":"S","ingredientId":"m1","ingredientName":"Cà phê hạt",)"
                  R"("transactionCount":9,"totalQty":12.572,"medianQty":0.5},)"
                  R"({"__typename":"S","ingredientId":"m2","transactionCount":7.8}])"));
  const auto ranking = runTask(reports.getTopIngredientsByTransactions({}, 10));
  EXPECT_FALSE(ranking.failed);
  const auto& top = ranking.data;
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].ingredientName, QStringLiteral("Cà phê hạt"));
  EXPECT_EQ(top[0].totalQty, 12.572);
  // 7.8 is cut to 7, and the missing name on the next line reads as an empty string; neither makes
  // the row fail.
  EXPECT_EQ(top[1].transactionCount, 7);
  EXPECT_EQ(top[1].ingredientName, QString());
  const std::string document = sentBody()["query"].get<std::string>();
  // rfind limited to position 0 checks the start of the document, so the operation's name and its
  // variable types must match to the letter.
  EXPECT_EQ(document.rfind(
                "query GetTopIngredientsByTransactions($limit: Int, $dateRange: [String!]) {", 0),
            0u);
  // Finds the opening text, skips spaces and line breaks, and asks whether the next thing is
  // "__typename". An opening that is not in the document gives false.
  const auto typenameFirst = [&document](const char* opening) {
    const std::size_t at = document.find(opening);
    return at != std::string::npos &&
           document.find_first_not_of(" \n", at + std::strlen(opening)) ==
               document.find("__typename", at);
  };
  // Checked at both levels, the query's own selection and the one inside the list.
  EXPECT_TRUE(typenameFirst("[String!]) {"));
  EXPECT_TRUE(typenameFirst("dateRange: $dateRange) {"));

  struct Case {
    const char* name;
    QByteArray body;
    int status;
    const char* logged;  // "" for no log line: the shop's own empty answer, not a failure
  };
  // Failures the client reports are logged with "error:", answers that cannot be decoded with
  // "exception:". A missing or null list inside present data counts as empty without failure, but
  // "data":null as a whole is a failure.
  const std::vector<Case> cases = {
      {"a transport failure", "{}", 503, "getTopIngredientsByTransactions error: server: "},
      {"a GraphQL error", kGraphqlError, 200,
       "getTopIngredientsByTransactions error: permission_denied"},
      {"no data at all", R"({"data":null})", 200, "getTopIngredientsByTransactions error: null"},
      {"an element that is not an object", answerOf("getTopIngredientsByTransactions", "[1]"), 200,
       "getTopIngredientsByTransactions exception: "},
      {"a count of another type",
       answerOf("getTopIngredientsByTransactions", R"([{"transactionCount":"9"}])"), 200,
       "getTopIngredientsByTransactions exception: "},
      {"without the root field", R"({"data":{"__typename":"Query"}})", 200, ""},
      {"a null list", answerOf("getTopIngredientsByTransactions", "null"), 200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.body, c.status);
    StdoutCapture capture;
    const auto answered = runTask(reports.getTopIngredientsByTransactions({}, 10));
    EXPECT_TRUE(answered.data.empty());
    // `logged` serves twice: a row with a text expects the flag and the line, a row with ""
    // expects neither.
    EXPECT_EQ(answered.failed, *c.logged != '\0');
    const QByteArray log = capture.stop();
    if (*c.logged)
      EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
    else
      EXPECT_FALSE(log.contains("getTopIngredientsByTransactions")) << log.toStdString();
  }
}

}  // namespace inv_report_repository_test
