// The movement and lost-goods records and repositories against canned answers on 127.0.0.1:
// when a page stops, the failure style of each read, and what a lost report sends.
#include <gtest/gtest.h>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/repositories/inventory/movement_repositories.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace movement_repositories_test {

// Serves one canned GraphQL answer at a time and checks what the two repositories make of it. The
// answer helpers put rows and a total on the path below, a repository call reads them through one
// shared GqlClient, and lastVariables() looks at what that call sent. Both repositories post to
// the same path, so an answer has to be set before the call it is meant for and serves until the
// next one replaces it. The last test needs no canned answer: it takes the records through JSON
// alone.
constexpr const char* kMovementsPath = "/inventory/graphql";

// Rows differ in their id alone: i = 0 gives "t0", i = 1 gives "t1".
Json movementRow(int i) {
  return {{"transactionId", "t" + std::to_string(i)},
          {"transactionType", "transfer_from_warehouses_to_order"},
          {"createdAt", "2026-01-01T00:00:00.000Z"},
          {"ingredientId", "m1"},
          {"requestQuantity", 2},
          {"unitCost", 25000},
          {"measureUnitCode", "kg"}};
}

class MovementRepositoriesTest : public NetworkFixture {
 protected:
  void answer(Json body) { server.route("POST", kMovementsPath, gqlAnswer(std::move(body))); }
  // rows and total are independent, so a page can be paired with a total it does not add up to,
  // such as no rows out of 40.
  void answerMovements(int rows, int total) {
    Json data = Json::array();
    for (int i = 0; i < rows; ++i) data.push_back(movementRow(i));
    answer({{"data", {{"getTransactionItemsDetail", {{"data", data}, {"total", total}}}}}});
  }
  void answerLost(int rows, int total) {
    Json data = Json::array();
    for (int i = 0; i < rows; ++i)
      data.push_back({{"id", "l" + std::to_string(i)},
                      {"ingredientId", "m1"},
                      {"warehouseId", "w1"},
                      {"qtyLost", 1},
                      {"createdByName", "Lan"},
                      {"measureUnitCode", "kg"},
                      {"ratio", 1},
                      {"warehouse", nullptr},
                      {"ingredient", nullptr},
                      {"unit", nullptr}});
    answer({{"data", {{"getLostReports", {{"data", data}, {"total", total}}}}}});
  }
  // At least one request must have been recorded before this is called, since back() on an empty
  // list is undefined.
  Json lastVariables() const {
    return parseJson(
        server.requestsTo("POST", kMovementsPath).back().body.toStdString())["variables"];
  }
  InvInOutResult movements(int start, std::optional<inventory::TransactionTypeEnum> type = {}) {
    return runTask(inOut.getTransactions({}, {}, {}, 5, QStringLiteral("createdAt:desc"), start, {},
                                         {}, type));
  }
  // Declared before the repositories because members are built in order of declaration and both
  // take this client. The base class is complete by then, so server, tokens and shared can be used
  // here.
  std::shared_ptr<GqlClient> client = std::make_shared<GqlClient>(
      GqlClient::Options{.endpoint = server.baseUrl() + QLatin1String(kMovementsPath),
                         .tokens = tokens,
                         .defaultTenant = {},
                         .refreshBaseUrl = server.baseUrl(),
                         .shared = shared});
  InvInOutRepositoryImpl inOut{client};
  LostGoodsRepositoryImpl lostGoods{client};
};

TEST_F(MovementRepositoriesTest, PagesStopByTheirOwnRules) {
  struct Case {
    const char* name;
    bool lost;
    int start, rows, total;
    bool reachedMax;
  };
  // The two reads part ways when start + rows equals the total: 10 + 5 against 15 leaves the
  // movements open but ends the lost reports. Movements end at 10 + 5 against 12, and also on a
  // page without rows, although 0 is far from 40.
  const Case cases[] = {
      {"movements short of the total", false, 10, 5, 15, false},
      {"movements past the total", false, 10, 5, 12, true},
      {"no movement", false, 0, 0, 40, true},
      {"lost reports reaching the total", true, 10, 5, 15, true},
      {"lost reports short of it", true, 0, 10, 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.lost) {
      answerLost(c.rows, c.total);
      const auto page =
          runTask(lostGoods.getLostReports({}, 10, QStringLiteral("createdAt:desc"), c.start, {}));
      EXPECT_EQ(page.reports.size(), std::size_t(c.rows));
      EXPECT_EQ(page.hasReachedMax, c.reachedMax);
    } else {
      answerMovements(c.rows, c.total);
      const auto page = movements(c.start);
      EXPECT_EQ(page.items.size(), std::size_t(c.rows));
      EXPECT_EQ(page.hasReachedMax, c.reachedMax);
    }
  }
  answerMovements(1, 1);
  movements(0);
  // An unset type has to be absent from the variables; a key holding null would fail this check.
  EXPECT_FALSE(lastVariables().contains("transactionType"));
  movements(0, inventory::TransactionTypeEnum::transferFromWarehousesToOrder);
  EXPECT_EQ(lastVariables()["transactionType"], "transfer_from_warehouses_to_order");

  // Null data with no errors beside it reads as a finished, empty page. The next test puts an
  // errors entry beside the same null and expects an exception.
  answer({{"data", nullptr}});
  const auto empty = movements(0);
  EXPECT_TRUE(empty.items.empty());
  EXPECT_EQ(empty.total, 0);
  EXPECT_TRUE(empty.hasReachedMax);
}

TEST_F(MovementRepositoriesTest, MovementsAndLostReportsRaiseAndAMovementIsTheFirst) {
  answer({{"data", nullptr}, {"errors", {{{"message", "permission_denied"}}}}});
  {
    // The capture has to start before the call, as the line is logged while the call fails. A
    // count of 1 rules out a missing line as well as the same failure logged twice.
    StdoutCapture capture;
    EXPECT_THROW(movements(0), InventoryReadError);
    EXPECT_EQ(capture.stop().count("InvInOutRepository.getTransactions"), 1);
  }
  {
    // An empty page would read as a shop without lost goods.
    StdoutCapture capture;
    EXPECT_THROW(runTask(lostGoods.getLostReports({}, 10, QStringLiteral("createdAt:desc"), 0, {})),
                 InventoryReadError);
    EXPECT_EQ(capture.stop().count("LostGoodsRepository.getLostReports"), 1);
  }
  const Json movement = {{"id", "t1"},
                         {"code", "HH-1"},
                         {"createdAt", "2026-01-01T00:00:00.000Z"},
                         {"transactionType", "transfer_from_warehouses_to_lost"},
                         {"ingredients", Json::array({{{"requestQuantity", 250}}})}};
  // Two records that differ in id alone show which one is taken: t1, the first of the list.
  Json second = movement;
  second["id"] = "t2";
  answer({{"data", {{"getTransactionByLostId", Json::array({movement, second})}}}});
  EXPECT_EQ(runTask(lostGoods.getLostReportById(QStringLiteral("l1")))->id, QStringLiteral("t1"));
  // An empty list gives no record, and no exception either.
  answer({{"data", {{"getTransactionByLostId", Json::array()}}}});
  EXPECT_FALSE(runTask(lostGoods.getLostReportById(QStringLiteral("l1"))));
}

TEST_F(MovementRepositoriesTest, ALostReportSendsItsDefaultsAndAnswersTheFlag) {
  // A false from the server is a plain result: the call returns it without throwing and without
  // the failure line in the log.
  answer({{"data", {{"createLostReport", false}}}});
  StdoutCapture capture;
  EXPECT_FALSE(runTask(lostGoods.createLostReport(
      LostReportModel{.ingredientId = QStringLiteral("m1"), .warehouseId = QStringLiteral("w1")})));
  EXPECT_FALSE(capture.stop().contains("Create lost report failed"));
  // The text is compared whole, so key order and number form count too: a quantity left unset goes
  // out as 0.0 and a ratio as 1.0, next to the two ids given above.
  EXPECT_EQ(dumpJson(lastVariables()),
            R"({"request":{"ingredientId":"m1","warehouseId":"w1","qtyLost":0.0,)"
            R"("status":"lost","measureUnitCode":"","ratio":1.0}})");
}

TEST_F(MovementRepositoriesTest, RecordsKeepDatesListsAndNullsAsTheyCame) {
  const InOutTransactionItemModel line = InOutTransactionItemModel::fromJson(
      parseJson(R"({"code":"HH-1","createdAt":"2026-01-01T07:00:00.000Z",)"
                R"("transferDate":"2025-12-31T00:00:00.000Z","unitCost":25000})"));
  // Reading back what toJson() wrote must give an equal record.
  EXPECT_EQ(InOutTransactionItemModel::fromJson(line.toJson()), line);
  ASSERT_TRUE(line.transferDate);

  // A missing list and a null one both come out empty, while recipeMeasures below stays unset when
  // its key is missing.
  EXPECT_TRUE(TransactionModel::fromJson(parseJson("{}")).ingredients.empty());
  EXPECT_TRUE(TransactionModel::fromJson(parseJson(R"({"ingredients":null})")).ingredients.empty());
  EXPECT_FALSE(LostReportIngredientModel::fromJson(parseJson(R"({"id":"m1"})")).recipeMeasures);

  const LostReportModel report = LostReportModel::fromJson(parseJson(R"({"warehouse":null})"));
  EXPECT_FALSE(report.warehouse);
  // The key's presence is checked on its own because operator[] on a non-const Json adds a missing
  // key as null, so the next line would pass without it.
  EXPECT_TRUE(report.toJson().contains("warehouse"));
  EXPECT_TRUE(report.toJson()["warehouse"].is_null());
}

}  // namespace movement_repositories_test
