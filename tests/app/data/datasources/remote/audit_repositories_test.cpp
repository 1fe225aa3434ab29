// The stock-take repositories against canned answers on 127.0.0.1: list pages and an unknown
// status, the take's read, the counted quantities page by page, and what the writes send.
#include <gtest/gtest.h>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/repositories/inventory/audit_repositories.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace audit_repositories_test {

// Used for the routes, the client's endpoint and the lookup of recorded requests, which must all
// agree.
constexpr const char* kAuditsPath = "/inventory/graphql";

// The status is raw wire text and not the enum, so a test can send a value that the enum does not
// know.
Json auditRow(int i, const char* status = "draft") {
  return {{"id", "a" + std::to_string(i)}, {"name", "Kiểm kho"},
          {"warehouseId", "w1"},           {"status", status},
          {"balanceDate", nullptr},        {"createdAt", "2026-01-01T00:00:00.000Z"},
          {"warehouse", nullptr},          {"inventoryAuditItems", nullptr}};
}

// Every GraphQL operation posts to the same path, so the server cannot tell them apart by route. A
// test therefore sets the answer just before the call it is meant for and recognises the call by
// the variables it sent.
class AuditRepositoriesTest : public NetworkFixture {
 protected:
  void answer(Json body) { server.route("POST", kAuditsPath, gqlAnswer(std::move(body))); }
  // Lists the variables of all posts so far, in the order of arrival. Nothing is cleared between
  // calls, so back() is the latest one.
  std::vector<Json> sentVariables() const {
    std::vector<Json> out;
    for (const auto& request : server.requestsTo("POST", kAuditsPath))
      out.push_back(parseJson(request.body.toStdString())["variables"]);
    return out;
  }
  // Start goes only into the request; rows and total shape the answer independently of it. The row
  // at index oddStatus gets the status "archived", and the default of -1 matches no row.
  AuditListResult page(int start, int rows, int total, int oddStatus = -1) {
    Json data = Json::array();
    for (int i = 0; i < rows; ++i)
      data.push_back(auditRow(i, i == oddStatus ? "archived" : "draft"));
    answer({{"data", {{"getAudits", {{"data", data}, {"total", total}}}}}});
    return runTask(audits.getAudits(start, 10, QStringLiteral("createdAt:desc"), std::nullopt,
                                    std::nullopt, std::nullopt));
  }
  std::shared_ptr<GqlClient> client = std::make_shared<GqlClient>(
      GqlClient::Options{.endpoint = server.baseUrl() + QLatin1String(kAuditsPath),
                         .tokens = tokens,
                         .defaultTenant = {},
                         .refreshBaseUrl = server.baseUrl(),
                         .shared = shared});
  AuditRepositoryImpl audits{client};
  AuditDetailRepositoryImpl takes{client};
};

TEST_F(AuditRepositoriesTest, ListPagesStopAtTheTotalAndKeepRowsOfAnUnknownStatus) {
  struct Case {
    int start, rows, total;
    bool reachedMax;
  };
  // With 0 + 10 of 25 rows read there is more to come, while 20 + 5 reaches the total. The third
  // case is an empty page although 5 rows are claimed: it must count as the end, or a caller would
  // keep asking for the same page.
  for (const Case& c : {Case{0, 10, 25, false}, Case{20, 5, 25, true}, Case{0, 0, 5, true}}) {
    SCOPED_TRACE(c.start);
    const auto got = page(c.start, c.rows, c.total);
    EXPECT_EQ(got.audits.size(), std::size_t(c.rows));
    EXPECT_EQ(got.hasReachedMax, c.reachedMax);
  }
  // The answer left by the loop serves this call too, as only the variables matter. The argument
  // passed as nullopt must be left out of them, not sent as null.
  runTask(audits.getAudits(0, 10, QStringLiteral("createdAt:desc"), std::nullopt,
                           StatusAuditEnum::balance, QStringLiteral("w1")));
  EXPECT_EQ(
      dumpJson(sentVariables().back()),
      R"({"start":0,"limit":10,"sort":"createdAt:desc","warehouseId":"w1","status":"balance"})");

  StdoutCapture capture;
  // Three rows with the unknown status in the middle: the row is kept with its status empty, its
  // neighbours are unaffected, and the raw value is logged once.
  const auto kept = page(0, 3, 3, 1);
  const QByteArray log = capture.stop();
  ASSERT_EQ(kept.audits.size(), 3u);
  EXPECT_FALSE(kept.audits[1].status);
  EXPECT_EQ(kept.audits[2].status, StatusAuditEnum::draft);
  EXPECT_EQ(log.count("archived"), 1) << log.toStdString();
}

// Null data alone means that there is no such take and gives an empty result. Null data with an
// errors list is a failed read, which throws and is logged once under the operation's name.
TEST_F(AuditRepositoriesTest, ATakesReadIsNoneWithoutDataAndRaisesAnError) {
  answer({{"data", nullptr}});
  EXPECT_FALSE(runTask(takes.getInventoryAudit(QStringLiteral("a1"))));
  answer({{"data", nullptr}, {"errors", {{{"message", "audit_not_found"}}}}});
  StdoutCapture capture;
  EXPECT_THROW(runTask(takes.getInventoryAudit(QStringLiteral("a1"))), InventoryReadError);
  EXPECT_EQ(capture.stop().count("AuditDetailRepository.getInventoryAudit"), 1);
}

TEST_F(AuditRepositoriesTest, CountedQuantitiesAreReadPageByPageToTheEnd) {
  // Acts as a warehouse of 250 ingredients and honours the start and limit it is sent, so the
  // repository has to page correctly to see them all.
  server.route("POST", kAuditsPath, [](const RecordedRequest& request) {
    const Json variables = parseJson(request.body.toStdString())["variables"];
    const int start = variables["start"].get<int>();
    Json list = Json::array();
    for (int i = start; i < std::min(250, start + variables["limit"].get<int>()); ++i)
      list.push_back({{"inStockQty", 1},
                      {"lostQty", 0},
                      {"defectiveQty", 0},
                      {"requestedQty", 0},
                      {"ingredient", nullptr},
                      {"ingredientId", "m" + std::to_string(i)},
                      {"measureUnitCode", "kg"},
                      {"ratio", 1}});
    return gqlAnswer({{"data", {{"getIngredientQuantityByWarehouseId", list}}}});
  });
  const auto rows = runTask(takes.getIngredientQuantityByWarehouseId(QStringLiteral("w1")));
  ASSERT_EQ(rows.size(), 250u);
  EXPECT_EQ(rows.back().ingredientId, QStringLiteral("m249"));
  const auto sent = sentVariables();
  // The pages hold 100, 100 and 50 rows. The last one is short, so no fourth request is made to
  // find the end.
  ASSERT_EQ(sent.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(dumpJson(sent[i]),
              R"({"start":)" + std::to_string(i * 100) + R"(,"limit":100,"warehouseId":"w1"})");
}

TEST_F(AuditRepositoriesTest, WritesSendZerosForMissingQuantitiesAndAnswerTheFlag) {
  answer({{"data", {{"createInventoryAudit", false}}}});
  EXPECT_FALSE(runTask(
      takes.createAudit({InventoryAuditItemModel{.ingredientId = QStringLiteral("m1")}},
                        QStringLiteral("Kiểm kho"), StatusAuditEnum::draft, QStringLiteral("w1"))));
  // Only the ingredient id was set. The quantities must go out as 0.0 and the unit as empty text,
  // not be left out or sent as null.
  EXPECT_EQ(dumpJson(sentVariables().back()["request"]["inventoryAuditItems"]),
            R"([{"ingredientId":"m1","actualQty":0.0,"inStockQty":0.0,"differenceQty":0.0,)"
            R"("measureUnitCode":""}])");
  EXPECT_EQ(sentVariables().back()["request"]["status"], "draft");

  // Writes report a server error differently from reads: they return false and log the reason
  // instead of throwing. This one answer serves both calls below.
  answer({{"data", nullptr}, {"errors", {{{"message", "audit_balanced"}}}}});
  StdoutCapture capture;
  EXPECT_FALSE(runTask(takes.updateBalanceAudit(QStringLiteral("a1"))));
  EXPECT_FALSE(runTask(audits.deleteAudit(QStringLiteral("a1"))));
  const QByteArray log = capture.stop();
  EXPECT_TRUE(log.contains("Update balance audit failed: audit_balanced"));
  EXPECT_TRUE(log.contains("Delete audit failed: audit_balanced"));
}

}  // namespace audit_repositories_test
