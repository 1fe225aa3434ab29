// The table and shift operations against the rig: method, target, body bytes, the decoded
// answer, and the shift-closed answer reaching the renew signal.
#include <gtest/gtest.h>

#include "api_case_table.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/datasources/remote/table_api.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives TableApiImpl and ShiftApiImpl through one client and pairs each call with the request it
// must produce. A row of the two case lists holds a label, the HTTP method, the full target, the
// expected body or nullopt, the JSON to answer with, the text shown() must make of the decoded
// result, and a lambda that starts the call. The last two tests set their routes by hand because
// they look at failures: data of the wrong shape, and error answers that must also land in the
// fixture's renewals list.
constexpr const char* kRows = R"({"data":[{"id":"h1"},{"id":"h2"}],"isSuccess":true})";

class TableShiftApiTest : public NetworkFixture {
 protected:
  // The constructor body runs after the members below are built, so the client already exists when
  // the token is set. It is still in place before a test body sends its first call.
  TableShiftApiTest() { tokens->access = QStringLiteral("access-A"); }

  // Rows that pass this to a call expect kCallerBody itself on the wire, so the constant must come
  // through a parse and a serialisation byte for byte, spacing and key order included.
  static Json body() { return Json::parse(kCallerBody); }

  // Must stay declared above tables and shifts: members are initialised in declaration order, and
  // both are built from this pointer.
  std::shared_ptr<HttpClient> client = pos();
  TableApiImpl tables{client, client->baseUrl()};
  ShiftApiImpl shifts{client};
};

// Optional arguments that are nullopt leave their key out of the target altogether, rather than
// sending it empty. Text values are percent-encoded: the filter "A&x=1 #" becomes A%26x%3D1%20%23,
// since a bare & would begin a second parameter and a bare # would cut the query short.
TEST_F(TableShiftApiTest, TableOperations) {
  // Both getTables rows use this answer and expect the same text, so what tells them apart is the
  // query they send.
  const char* management =
      R"({"data":{"freeTables":3,"tables":[{"id":"t1"},{"id":"t2"}]},"isSuccess":true})";
  // Ids placed in the path are encoded as well: "t/1?x" goes out as t%2F1%3Fx and stays one path
  // segment. A count missing from the answer decodes as zero, which is why the row without
  // occupiedTables expects "occupied 0".
  runApiCases(
      server,
      {
          {"getTables shop only", "GET",
           "/api/v1/kiosk/management/tables?shopId=s1&includeOrderInfo=true", std::nullopt,
           management, "free 3 [Table t1,Table t2]",
           [&] { return shown(tables.getTables(u"s1"_s, std::nullopt, std::nullopt)); }},
          {"getTables every key", "GET",
           "/api/v1/kiosk/management/tables?shopId=s1&tableGroupId=g1&filter=A%26x%3D1%20%23&"
           "includeOrderInfo=true",
           std::nullopt, management, "free 3 [Table t1,Table t2]",
           [&] { return shown(tables.getTables(u"s1"_s, u"g1"_s, u"A&x=1 #"_s)); }},
          {"getTableGroups", "GET", "/api/v1/kiosk/management/group-table?shopId=s1", std::nullopt,
           R"({"data":[{"id":"g1"},{"id":"g2"}],"isSuccess":true})",
           "[TableGroup g1,TableGroup g2]", [&] { return shown(tables.getTableGroups(u"s1"_s)); }},
          {"getTableGroups without a shop", "GET", "/api/v1/kiosk/management/group-table",
           std::nullopt, R"({"data":[],"isSuccess":true})", "[]",
           [&] { return shown(tables.getTableGroups(std::nullopt)); }},
          {"getCountTableByStatus", "GET",
           "/api/v1/kiosk/management/tables/count-by-status?tableGroupId=g%2F1", std::nullopt,
           R"({"data":{"freeTables":2,"occupiedTables":5},"isSuccess":true})", "free 2 occupied 5",
           [&] { return shown(tables.getCountTableByStatus(u"g/1"_s)); }},
          {"getCountTableByStatus no group", "GET",
           "/api/v1/kiosk/management/tables/count-by-status", std::nullopt,
           R"({"data":{"freeTables":2},"isSuccess":true})", "free 2 occupied 0",
           [&] { return shown(tables.getCountTableByStatus(std::nullopt)); }},
          {"clearAllTable", "PUT", "/api/v1/kiosk/management/tables/clear", std::nullopt, kTrue,
           "true", [&] { return shown(tables.clearAllTable()); }},
          {"clearTable", "PUT", "/api/v1/kiosk/management/clear/t1", std::nullopt, kTrue, "true",
           [&] { return shown(tables.clearTable(u"t1"_s)); }},
          {"solveTable", "PUT", "/api/v1/kiosk/management/tables/solve/t%2F1%3Fx", std::nullopt,
           kTrue, "true", [&] { return shown(tables.solveTable(u"t/1?x"_s)); }},
      });
}

// Version 1 and version 2 endpoints sit side by side here, so the prefix in each target matters.
// getShift and getShiftV2 send the same id and get the same JSON, yet differ in path version and
// in decoded type, Shift against ShiftModel.
TEST_F(TableShiftApiTest, ShiftOperations) {
  // Serves as both the input and the expected bytes of addCashSafe. The amount must keep its ".0",
  // the null note must be sent rather than dropped, and the keys must keep this order, which is
  // not alphabetical.
  const char* cashSafe = R"({"amount":5000.0,"type":"in","note":null})";
  const char* kShift = R"({"data":{"id":"h1"},"isSuccess":true})";
  const char* kBatch =
      R"({"data":{"tipTotal":150.0,"employees":[{"id":"e1","tipAmount":150.0}]},"isSuccess":true})";
  // The expected body of addManagerWithdrawal is built from this same object with toJson().dump(),
  // so the row follows the request's own field names and checks that the call sends that
  // serialisation unchanged.
  const ShiftAddWithdrawalRequest withdrawal{
      .shopId = u"s1"_s, .reason = u"float"_s, .amount = 5000, .approvedById = u"m1"_s};
  // Dates travel as UTC text with milliseconds: DateTime::utc(2024, 3, 1) becomes
  // 2024-03-01T00:00:00.000Z, and its colons are escaped as %3A in the query.
  runApiCases(
      server,
      {
          {"getCurrentShiftSummary", "GET", "/api/v1/kiosk/management/shift/summary", std::nullopt,
           kShift, "Shift h1", [&] { return shown(shifts.getCurrentShiftSummary()); }},
          {"getShift", "GET", "/api/v1/kiosk/management/shift/s%201", std::nullopt, kShift,
           "Shift h1", [&] { return shown(shifts.getShift(u"s 1"_s)); }},
          {"getShiftV2", "GET", "/api/v2/kiosk/management/shift/s%201", std::nullopt, kShift,
           "ShiftModel h1", [&] { return shown(shifts.getShiftV2(u"s 1"_s)); }},
          {"getHistoryShift", "GET", "/api/v1/shift/employee?date=2024-03-01T00%3A00%3A00.000Z",
           std::nullopt, kRows, "[Shift h1,Shift h2]",
           [&] { return shown(shifts.getHistoryShift(DateTime::utc(2024, 3, 1))); }},
          {"getShiftEmployees", "GET", "/api/v1/kiosk/employees/shift", std::nullopt, kRows,
           "[Employee h1,Employee h2]", [&] { return shown(shifts.getShiftEmployees()); }},
          {"getCloseBatchData", "GET",
           "/api/v1/kiosk/transactions/employees?deviceSerialNumber=SN%2F1", std::nullopt, kBatch,
           "batch tips 150 employees 1",
           [&] { return shown(shifts.getCloseBatchData(u"SN/1"_s)); }},
          {"getCloseBatchData no serial", "GET", "/api/v1/kiosk/transactions/employees",
           std::nullopt, kBatch, "batch tips 150 employees 1",
           [&] { return shown(shifts.getCloseBatchData(std::nullopt)); }},
          {"getCashSafeSetting", "GET", "/api/v1/kiosk/management/shift/cash-safe-setting",
           std::nullopt, R"({"data":{"isActive":true},"isSuccess":true})", "cash safe on",
           [&] { return shown(shifts.getCashSafeSetting()); }},
          {"getClockInOutDetail", "GET", "/api/v2/kiosk/management/shift/clock-in-out/h1",
           std::nullopt, kShift, "Detail h1",
           [&] { return shown(shifts.getClockInOutDetail(u"h1"_s)); }},
          {"getClockInOutHistory start only", "GET",
           "/api/v2/kiosk/management/shift/clock-in-out?startDate=2024-03-01T00%3A00%3A00.000Z",
           std::nullopt, kRows, "[History h1,History h2]",
           [&] {
             // The start date is passed as ready-made text here, unlike the DateTime of
             // getHistoryShift, but its colons are escaped the same way. With no end date, endDate
             // is absent from the target.
             return shown(shifts.getClockInOutHistory(u"2024-03-01T00:00:00.000Z"_s, std::nullopt));
           }},
          {"getClockInOutHistory both", "GET",
           "/api/v2/kiosk/management/shift/clock-in-out?startDate=a&endDate=b", std::nullopt, kRows,
           "[History h1,History h2]",
           [&] { return shown(shifts.getClockInOutHistory(u"a"_s, u"b"_s)); }},
          {"checkIn", "POST", "/api/v1/kiosk/management/shift/check-in", kCallerBody, kShift,
           "ShortShift h1", [&] { return shown(shifts.checkIn(body())); }},
          {"checkOut", "PUT", "/api/v1/kiosk/management/shift/check-out", kCallerBody, kTrue,
           "true", [&] { return shown(shifts.checkOut(body())); }},
          {"checkOutV2", "PUT", "/api/v2/kiosk/management/shift/check-out", kCallerBody, kTrue,
           "true", [&] { return shown(shifts.checkOutV2(body())); }},
          {"addWithdrawal", "PUT", "/api/v1/kiosk/management/shift/withdrawal", kCallerBody, kTrue,
           "true", [&] { return shown(shifts.addWithdrawal(body())); }},
          {"addManagerWithdrawal", "PUT", "/api/v2/kiosk/management/shift/withdrawal",
           QByteArray::fromStdString(withdrawal.toJson().dump()), kTrue, "true",
           [&] { return shown(shifts.addManagerWithdrawal(withdrawal)); }},
          {"addCashCount", "PUT", "/api/v1/kiosk/management/shift/add-cash-count", kCallerBody,
           kTrue, "true", [&] { return shown(shifts.addCashCount(body())); }},
          {"addCashSafe", "PUT", "/api/v1/kiosk/management/shift/cash-safe", cashSafe, kTrue,
           "true", [&] { return shown(shifts.addCashSafe(Json::parse(cashSafe))); }},
      });
}

// Status 200 and isSuccess true are not enough: a single object where a list is due must throw,
// not turn into an empty or one-item list.
TEST_F(TableShiftApiTest, ListEnvelopesRefuseAnObject) {
  server.route("GET", "/api/v1/kiosk/employees/shift",
               CannedResponse::json(200, R"({"data":{"id":"e1"},"isSuccess":true})"));
  EXPECT_THROW(runTask(shifts.getShiftEmployees()), JsonError);
  // The reverse case: a list where one object is due must throw as well, not yield its first item.
  server.route("GET", "/api/v1/kiosk/management/shift/summary",
               CannedResponse::json(200, R"({"data":[{"id":"h1"}],"isSuccess":true})"));
  EXPECT_THROW(runTask(shifts.getCurrentShiftSummary()), JsonError);
}

// The caller still gets the 400; the sign-in state hears that the shift is closed.
TEST_F(TableShiftApiTest, AShiftClosedAnswerReachesTheRenewSignal) {
  // The code arrives in "message" and in mixed case, while the expected signal is lower case.
  server.route("PUT", "/api/v1/kiosk/management/shift/add-cash-count",
               CannedResponse::json(400, R"({"message":"Your_Shift_Closed"})"));
  // Here the code sits in "error", next to an unrelated message and under a different status, so
  // detection cannot rest on one field or on status 400.
  server.route("GET", "/api/v1/kiosk/management/shift/summary",
               CannedResponse::json(404, R"({"message":"gone","error":"shift_not_found"})"));
  // Each lambda has its own type; wrapping both in std::function gives the braced list a single
  // element type to loop over.
  for (auto call : {std::function([&] { return shown(shifts.addCashCount(body())); }),
                    std::function([&] { return shown(shifts.getCurrentShiftSummary()); })}) {
    // A try block instead of EXPECT_THROW, so that the kind of the error can be checked too.
    try {
      runTask(call());
      ADD_FAILURE() << "the shift-closed answer passed as a success";
    } catch (const HttpError& e) {
      EXPECT_EQ(e.kind(), HttpErrorKind::badResponse);
    }
  }
  // Comparing the whole list proves one signal per failed call, in call order.
  EXPECT_EQ(renewals, (std::vector<QString>{u"your_shift_closed"_s, u"shift_not_found"_s}));
}

}  // namespace
