// The request repository over the inventory client against canned answers on 127.0.0.1: what a
// page sends and when it stops, the failure style of each operation, and what the writes send.
#include <gtest/gtest.h>

#include <functional>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace request_inbound_repository_test {

namespace gql = inventory_gql;
using inventory::RequestTransactionStatusEnum;
using inventory::TransactionTypeEnum;

// Runs RequestInboundRepositoryImpl over a real GqlClient whose endpoint is the local test server.
// The helpers build GraphQL answers as text, answer() installs one for the single path that every
// operation posts to, and lastVariables() reads back what the repository sent. Tests therefore
// follow one order: install an answer, start a log capture where the log matters, run the
// operation, then compare result, log and variables. The operations fail in different ways, by a
// marked empty page, an exception, false or an error text, and the tests pin down which one uses
// which.
constexpr const char* kRequestsPath = "/inventory/graphql";

// Pastes id and type into the JSON unescaped, so both must be plain text without quotes or
// backslashes. The id also ends the code: r0 gives NHAP-r0.
QByteArray requestRow(const char* id, const char* type = "import_from_vendors_to_warehouses") {
  return QByteArray(R"({"id":")") + id + R"(","code":"NHAP-)" + id +
         R"(","execDate":"2026-01-01T00:00:00.000Z","sourceId":"v1","destinationId":"w1",)"
         R"("transactionType":")" +
         type +
         R"(","totalAmount":1234.75,"sourceName":"V","destinationName":"W",)"
         R"("deletedSource":null,"deletedDestination":false,"status":"requested",)"
         R"("__typename":"RequestTransaction"})";
}

// rows and total are independent, so a page can hold 5 rows and still claim 25 in all. typedOddly
// is the index of the one row given a type the enum does not know; the default -1 matches no row.
// requestPage(3, 3, 1) gives r0, r1 and r2, with r1 the odd one.
QByteArray requestPage(int rows, int total, int typedOddly = -1) {
  QByteArray items;
  for (int i = 0; i < rows; ++i) {
    if (i) items += ",";
    const QByteArray id = "r" + QByteArray::number(i);
    items += i == typedOddly ? requestRow(id.constData(), "transfer_to_moon") : requestRow(id);
  }
  return R"({"data":{"getRequestTransactions":{"data":[)" + items + R"(],"total":)" +
         QByteArray::number(total) + R"(,"__typename":"Page"}}})";
}

// Builds the answer of a write: flag("createTransaction", true) gives
// {"data":{"createTransaction":true}}.
QByteArray flag(const char* root, bool value) {
  return QByteArray(R"({"data":{")") + root + R"(":)" + (value ? "true" : "false") + "}}";
}

// Adds type names to a canned answer so that the test bodies need not spell them out. An error
// answer has "data":null, which is not an object, and passes through with no names added. The body
// must be valid JSON, as it is parsed first.
QByteArray typed(const QByteArray& body) {
  Json answer = parseJson(body.toStdString());
  if (answer.contains("data") && answer["data"].is_object()) addGqlTypenames(answer["data"]);
  return QByteArray::fromStdString(dumpJson(answer));
}

class RequestInboundRepositoryTest : public NetworkFixture {
 protected:
  // Replaces the answer installed before it. The path is the same for all operations, so the
  // latest call decides what the next operation gets, whichever it is.
  void answer(const QByteArray& body, int status = 200) {
    server.route("POST", kRequestsPath, CannedResponse::json(status, typed(body)));
  }
  int sent() const { return server.countOf("POST", kRequestsPath); }
  // Needs at least one request already recorded, because it takes the last element of the list.
  Json lastVariables() const {
    return parseJson(
        server.requestsTo("POST", kRequestsPath).back().body.toStdString())["variables"];
  }
  // The refresh address is the test server too, and tokens and shared come from the base fixture.
  // This member must stay above requests, which is initialised from it.
  std::shared_ptr<GqlClient> client = std::make_shared<GqlClient>(
      GqlClient::Options{.endpoint = server.baseUrl() + QLatin1String(kRequestsPath),
                         .tokens = tokens,
                         .defaultTenant = {},
                         .refreshBaseUrl = server.baseUrl(),
                         .shared = shared});
  RequestInboundRepositoryImpl requests{client};
};

TEST_F(RequestInboundRepositoryTest, APageStopsWhenItReachesTheTotalOrComesBackEmpty) {
  struct Case {
    const char* name;
    int start, rows, total;
    bool reachedMax;
  };
  // The end is reached when start plus rows gets to the total, or when no row came. 0 + 10 is
  // below 25, so more follows; 20 + 5 is 25, so the page is the last. With 0 rows of 25 the sum is
  // still short, yet the flag must be true, or a caller would ask for the same page for ever.
  const Case cases[] = {
      {"first of three", 0, 10, 25, false},
      {"the last, short", 20, 5, 25, true},
      {"no row at all", 0, 0, 25, true},
      {"exactly the total", 0, 10, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(requestPage(c.rows, c.total));
    const auto page =
        runTask(requests.getRequestTransactions(10, QStringLiteral("createdAt:desc"), c.start));
    EXPECT_EQ(page.transactions.size(), std::size_t(c.rows));
    EXPECT_EQ(page.total, c.total);
    EXPECT_EQ(page.hasReachedMax, c.reachedMax);
    EXPECT_FALSE(page.failed);
  }
  // These are the variables of the last case. Filters that were not given are absent, not sent as
  // null.
  EXPECT_EQ(dumpJson(lastVariables()), R"({"start":0,"limit":10,"sort":"createdAt:desc"})");

  // The arguments are search text, object, status and type, while the variables come out as
  // filter, type, objectId and status. The comparison is on text, so the order of the keys counts.
  runTask(requests.getRequestTransactions(10, QStringLiteral("createdAt:desc"), 0,
                                          QStringLiteral("nhap"), QStringLiteral("w1"),
                                          RequestTransactionStatusEnum::approved,
                                          TransactionTypeEnum::transferFromWarehousesToWarehouses));
  EXPECT_EQ(
      dumpJson(lastVariables()),
      R"({"start":0,"limit":10,"sort":"createdAt:desc","filter":"nhap",)"
      R"("type":"transfer_from_warehouses_to_warehouses","objectId":"w1","status":"approved"})");
}

TEST_F(RequestInboundRepositoryTest, AnUnknownTypeKeepsThePageAndAServerErrorEmptiesIt) {
  // Three rows, the middle one with an unknown type. It must become the unknown value and stay in
  // the list, so one new type on the server does not cost the user the whole page.
  answer(requestPage(3, 3, 1));
  StdoutCapture capture;
  const auto page =
      runTask(requests.getRequestTransactions(10, QStringLiteral("createdAt:desc"), 0));
  const QByteArray log = capture.stop();
  ASSERT_EQ(page.transactions.size(), 3u);
  EXPECT_EQ(page.transactions[0].transactionType,
            TransactionTypeEnum::importFromVendorsToWarehouses);
  EXPECT_EQ(page.transactions[1].transactionType, TransactionTypeEnum::unknown);
  EXPECT_EQ(page.transactions[0].totalAmount, 1234.75);
  // Exactly one mention: the odd value is logged, and not repeated.
  EXPECT_EQ(log.count("transfer_to_moon"), 1) << log.toStdString();

  answer(R"({"data":null,"errors":[{"message":"permission_denied"}]})");
  StdoutCapture pageLog;
  // The start of 20 stands for a later page. A failed read also sets hasReachedMax, which stops
  // further paging, so failed is what tells it apart from a truly empty page, where the test above
  // expects false.
  const auto failed =
      runTask(requests.getRequestTransactions(10, QStringLiteral("createdAt:desc"), 20));
  const QByteArray pageText = pageLog.stop();
  EXPECT_TRUE(failed.transactions.empty());
  EXPECT_TRUE(failed.hasReachedMax);
  EXPECT_TRUE(failed.failed) << "an empty page that says it was not read";
  EXPECT_EQ(pageText.count("RequestInboundRepository.getRequestTransactions"), 1)
      << pageText.toStdString();

  StdoutCapture detailLog;
  // The same error answer is still installed. A detail has no empty form to return, so it throws,
  // after logging its own name and the server's message.
  EXPECT_THROW(runTask(requests.getRequestTransactionDetail(QStringLiteral("r1"))),
               InventoryReadError);
  const QByteArray detailText = detailLog.stop();
  EXPECT_EQ(detailText.count("RequestInboundRepository.getRequestTransactionDetail"), 1);
  EXPECT_TRUE(detailText.contains("permission_denied"));
}

TEST_F(RequestInboundRepositoryTest, ADetailKeepsItsFractionalTotalAndStrictLines) {
  // The date has no milliseconds here, and the decoded one is expected with .000 added. The total
  // has a fraction, which would be lost if it were read as an integer.
  const QByteArray detail =
      R"({"data":{"getRequestTransaction":{"id":"r1","code":"NHAP-1","execDate":"2026-01-01T00:00:00Z",)"
      R"("sourceId":"v1","destinationId":"w1","transactionType":"import_from_vendors_to_warehouses",)"
      R"("totalAmount":1234.75,"status":"approved","ingredients":[{"id":"l1","ingredientId":"m1",)"
      R"("unitCost":25000,"requestQuantity":5,"isPercentageDiscount":false,"discountAmount":0,)"
      R"("measureUnitCode":"kg","ratio":1}]}}})";
  answer(detail);
  const auto got = runTask(requests.getRequestTransactionDetail(QStringLiteral("r1")));
  EXPECT_EQ(got.totalAmount, 1234.75);
  EXPECT_EQ(got.execDate, QStringLiteral("2026-01-01T00:00:00.000Z"));
  EXPECT_EQ(got.status, RequestTransactionStatusEnum::approved);
  ASSERT_TRUE(got.ingredients);
  EXPECT_EQ((*got.ingredients)[0].requestQuantity, 5.0);

  // Changes one number of a copy into a string. Lines are read strictly: unlike the unknown type
  // on a page, this fails the whole detail, and the log must name the field.
  QByteArray textual = detail;
  textual.replace(R"("requestQuantity":5)", R"("requestQuantity":"5")");
  answer(textual);
  StdoutCapture capture;
  EXPECT_ANY_THROW(runTask(requests.getRequestTransactionDetail(QStringLiteral("r1"))));
  EXPECT_TRUE(capture.stop().contains("requestQuantity"));
}

TEST_F(RequestInboundRepositoryTest, ACreationChecksItsFourKeysAndSendsNoExecDate) {
  // The server would answer true, so a request that slipped past the key check would make the
  // EXPECT_FALSE in the loop fail.
  answer(flag("createTransaction", true));
  // The date must be set for the check to pass, but it is not sent: the variables expected further
  // down have no execDate. They do have an empty ingredients list, although none is set here.
  const gql::CreateTransactionRequest complete{
      .sourceId = QStringLiteral("w1"),
      .destinationId = QStringLiteral("w3"),
      .transactionType = QStringLiteral("transfer_from_warehouses_to_warehouses"),
      .execDate = DateTime::utc(2026, 1, 1)};
  struct Case {
    const char* name;
    std::function<void(gql::CreateTransactionRequest&)> strip;
    const char* logged;
  };
  // A key can be missing in several ways, and all must be caught: no value, an empty string, or
  // for the destination an explicit null. The logged names keep a fixed order.
  const std::vector<Case> cases = {
      {"no destination, no date",
       [](auto& r) {
         r.destinationId = std::nullopt;
         r.execDate.reset();
       },
       "Create request transaction missing fields: destinationId, execDate"},
      {"every key empty",
       [](auto& r) {
         r.sourceId.clear();
         r.destinationId = QString();
         r.transactionType.clear();
         r.execDate.reset();
       },
       "Create request transaction missing fields: sourceId, destinationId, transactionType, "
       "execDate"},
      {"a null destination",
       [](auto& r) { r.destinationId = gql::GqlField<QString>::presentNull(); },
       "Create request transaction missing fields: destinationId"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that keys stripped by one do not stay missing in the next.
    gql::CreateTransactionRequest request = complete;
    c.strip(request);
    StdoutCapture capture;
    EXPECT_FALSE(runTask(requests.createRequestTransaction(request)));
    const QByteArray log = capture.stop();
    EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
    // The check above also passes when more keys follow. For the null destination it would accept
    // "destinationId, execDate", and this line rules that out.
    EXPECT_FALSE(log.contains(QByteArray(c.logged) + ", ")) << "no other key";
    EXPECT_EQ(sent(), 0);
  }
  EXPECT_TRUE(runTask(requests.createRequestTransaction(complete)));
  EXPECT_EQ(dumpJson(lastVariables()),
            R"({"request":{"sourceId":"w1","destinationId":"w3",)"
            R"("transactionType":"transfer_from_warehouses_to_warehouses","ingredients":[]}})");

  // A false flag is a normal answer and not a failure, so the result is false with nothing logged
  // under the repository's name.
  answer(flag("createTransaction", false));
  StdoutCapture quiet;
  EXPECT_FALSE(runTask(requests.createRequestTransaction(complete)));
  EXPECT_FALSE(quiet.stop().contains("RequestInboundRepository"));
}

TEST_F(RequestInboundRepositoryTest, TheOtherWritesAnswerTheFlagAndLogTheirOwnText) {
  answer(flag("updateRequestTransactionStatus", true));
  EXPECT_TRUE(runTask(requests.updateRequestTransactionStatus(
      QStringLiteral("r1"), RequestTransactionStatusEnum::approved)));
  EXPECT_EQ(dumpJson(lastVariables()), R"({"request":{"id":"r1","status":"approved"}})");

  // One error answer serves all four writes, so only the text before invalid_status tells which
  // operation logged it.
  answer(R"({"data":null,"errors":[{"message":"invalid_status"}]})");
  struct Case {
    const char* name;
    std::function<QCoro::Task<bool>()> write;
    const char* logged;
  };
  const gql::UpdateRequestTransactionRequest update{.id = QStringLiteral("r1")};
  // The calls are wrapped in functions so that each starts inside the loop, after its capture has
  // begun. They refer to update, which must outlive them.
  const std::vector<Case> cases = {
      {"update", [&] { return requests.updateRequestTransaction(update); },
       "Update request transaction failed: invalid_status"},
      {"status",
       [&] {
         return requests.updateRequestTransactionStatus(QStringLiteral("r1"),
                                                        RequestTransactionStatusEnum::rejected);
       },
       "Update status failed: invalid_status"},
      {"confirm", [&] { return requests.confirmQuantityRequestTransaction({update}); },
       "Confirm quantity failed: invalid_status"},
      {"delete", [&] { return requests.deleteRequestTransaction(QStringLiteral("r1")); },
       "Delete request transaction failed: invalid_status"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StdoutCapture capture;
    EXPECT_FALSE(runTask(c.write()));
    EXPECT_TRUE(capture.stop().contains(c.logged));
  }
}

TEST_F(RequestInboundRepositoryTest, AReportPathOrItsError) {
  answer(R"({"data":{"getReport":{"path":"/files/r1.xlsx","status":"done"}}})");
  const ReportResult file = runTask(
      requests.getReportPath(QStringLiteral("r1"), QStringLiteral("request_transaction_items")));
  EXPECT_EQ(file.path, QStringLiteral("/files/r1.xlsx"));
  EXPECT_FALSE(file.error);
  EXPECT_EQ(dumpJson(lastVariables()),
            R"({"type":"request_transaction_items","requestTransactionId":"r1"})");

  // The server answered but has no file. The result carries the error text, and no failure is
  // logged.
  answer(R"({"data":{"getReport":{"path":null,"status":"failed"}}})");
  StdoutCapture quiet;
  const ReportResult none = runTask(
      requests.getReportPath(QStringLiteral("r1"), QStringLiteral("request_transaction_items")));
  EXPECT_FALSE(quiet.stop().contains("Get report path failed"));
  EXPECT_FALSE(none.path);
  EXPECT_EQ(none.error, QStringLiteral("error"));

  // A refused query gives the caller the same error text as a missing file; only the log holds the
  // reason.
  answer(R"({"data":null,"errors":[{"message":"not_found"}]})");
  StdoutCapture capture;
  const ReportResult refused = runTask(
      requests.getReportPath(QStringLiteral("r1"), QStringLiteral("request_transaction_items")));
  EXPECT_TRUE(capture.stop().contains("Get report path failed: not_found"));
  EXPECT_EQ(refused.error, QStringLiteral("error"));
}

TEST_F(RequestInboundRepositoryTest, AWarehousesStockIsReadUntilAPageComesBackShort) {
  int pages = 0;
  // Plays a warehouse of 250 rows and cuts each page by the start and limit it is sent. With a
  // limit of 100, for example, the pages hold 100, 100 and 50 rows, and the short third one ends
  // the reading. A start of 250 would get an empty list.
  server.route("POST", kRequestsPath, [&](const RecordedRequest& request) {
    const Json variables = parseJson(request.body.toStdString())["variables"];
    ++pages;
    const int start = variables["start"].get<int>();
    const int rows = std::min(variables["limit"].get<int>(), 250 - start);
    Json list = Json::array();
    for (int i = 0; i < rows; ++i)
      list.push_back({{"inStockQty", 1},
                      {"lostQty", 0},
                      {"defectiveQty", 0},
                      {"requestedQty", 0},
                      {"ingredient", nullptr},
                      {"ingredientId", "m" + std::to_string(start + i)},
                      {"measureUnitCode", "kg"},
                      {"ratio", 1}});
    return CannedResponse::json(
        200, typed(QByteArray::fromStdString(
                 dumpJson(Json{{"data", {{"getIngredientQuantityByWarehouseId", list}}}}))));
  });
  // Ids run on across pages, from m0 to m249, so the row count and the last id together show that
  // the pages were joined in order.
  const auto rows = runTask(requests.getIngredientQuantityByWarehouseId(QStringLiteral("w1")));
  ASSERT_EQ(rows.size(), 250u);
  EXPECT_EQ(rows.back().ingredientId, QStringLiteral("m249"));
  EXPECT_EQ(pages, 3);

  // Takes the place of the paging handler. Here an error gives an empty list and no log line under
  // the repository's name, unlike the page read above.
  answer(R"({"data":null,"errors":[{"message":"warehouse_not_found"}]})");
  StdoutCapture capture;
  EXPECT_TRUE(runTask(requests.getIngredientQuantityByWarehouseId(QStringLiteral("w1"))).empty());
  EXPECT_FALSE(capture.stop().contains("RequestInboundRepository"));
}

}  // namespace request_inbound_repository_test
