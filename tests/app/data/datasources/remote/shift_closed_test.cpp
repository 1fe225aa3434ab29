// Shift-closed answers raise the renew signal once with the lower-case key; everything else
// raises nothing; the error always reaches the caller.
#include <gtest/gtest.h>

#include "app/common/network/shift_interceptor.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Sends an order through the point-of-sale client, gets one canned error answer per case, and
// checks whether the renew signal was raised and with which key. Each ShiftCase pairs a status and
// body with the expected key, and the parameterised test follows one of two branches depending on
// whether that key is set. Two further tests cover the key matcher alone and a call that is
// refreshed and replayed before its shift error arrives. In none of the calls may the session be
// logged out.
struct ShiftCase {
  const char* name;
  int status;
  const char* body;
  const char* expectedKey;  // nullptr: no signal
};

// Joins the server fixture with GoogleTest's parameter interface; GoogleTest builds a new fixture
// object for each case.
class ShiftClosedTest : public NetworkFixture, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ShiftClosedTest, RaisesTheSignalOnlyForShiftClosedAnswers) {
  const ShiftCase& c = GetParam();
  tokens->access = QStringLiteral("access-A");
  server.route("POST", "/api/v1/kiosk/order/place", CannedResponse::json(c.status, c.body));
  HttpRequest call = request("POST", "/api/v1/kiosk/order/place");
  call.body = "{}";
  StdoutCapture capture;
  try {
    runTask(pos()->fetch(call));
    // FAIL() records the failure and returns without throwing, so it does not end up in the
    // handler below.
    FAIL() << "the error must reach the caller";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.statusCode(), c.status);
    // Raising the signal must not alter the error. For NOT_IN_SHIFT the caller still sees capitals
    // in the body, while renewals holds not_in_shift.
    EXPECT_EQ(error.response()->body, QByteArray(c.body));
  }
  const QByteArray log = capture.stop();
  if (c.expectedKey) {
    EXPECT_EQ(renewals, std::vector<QString>{QString::fromLatin1(c.expectedKey)});
    EXPECT_TRUE(log.contains("[SHIFT] Shift closed error detected from server: "));
    // The closing quote and bracket are part of the match, so a longer key that merely starts with
    // the expected one would not pass.
    EXPECT_TRUE(log.contains(QByteArray("code: \"") + c.expectedKey + "\")"));
  } else {
    EXPECT_TRUE(renewals.empty());
    EXPECT_FALSE(log.contains("[SHIFT]"));
  }
  EXPECT_EQ(logouts, 0);
}

// The key counts only with status 400 or 404; the same text under 409 or 500 raises nothing. It
// must be the whole value, in either case of letters, so spaces or surrounding text spoil it. The
// error field is used when message is null or unrelated text, but a message of the wrong type,
// such as 5, means no signal even with a valid key in error. The name of each case becomes part of
// the test's name, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShiftClosedTest,
    ::testing::Values(
        ShiftCase{"NotInShift", 400, R"({"message":"not_in_shift"})", "not_in_shift"},
        ShiftCase{"YourShiftClosed", 400, R"({"message":"your_shift_closed"})",
                  "your_shift_closed"},
        ShiftCase{"AlreadyClosed", 400, R"({"message":"shift_already_closed"})",
                  "shift_already_closed"},
        ShiftCase{"HasEnded", 404, R"({"message":"shift_has_ended"})", "shift_has_ended"},
        ShiftCase{"NotFound", 404, R"({"message":"shift_not_found"})", "shift_not_found"},
        ShiftCase{"OrderShiftNotFound", 400, R"({"message":"order_shift_not_found"})",
                  "order_shift_not_found"},
        ShiftCase{"NotInShiftCapitals", 400, R"({"message":"NOT_IN_SHIFT"})", "not_in_shift"},
        ShiftCase{"YourShiftClosedCapitals", 400, R"({"message":"Your_Shift_Closed"})",
                  "your_shift_closed"},
        ShiftCase{"AlreadyClosedCapitals", 404, R"({"message":"SHIFT_ALREADY_CLOSED"})",
                  "shift_already_closed"},
        ShiftCase{"HasEndedCapitals", 400, R"({"message":"SHIFT_HAS_ENDED"})", "shift_has_ended"},
        ShiftCase{"NotFoundCapitals", 400, R"({"message":"SHIFT_NOT_FOUND"})", "shift_not_found"},
        ShiftCase{"OrderShiftNotFoundCapitals", 404, R"({"message":"ORDER_SHIFT_NOT_FOUND"})",
                  "order_shift_not_found"},
        ShiftCase{"KeyInErrorWithUnrelatedMessage", 400,
                  R"({"message":"Please open a shift","error":"not_in_shift"})", "not_in_shift"},
        ShiftCase{"KeyInErrorCapitals", 404, R"({"message":null,"error":"SHIFT_HAS_ENDED"})",
                  "shift_has_ended"},
        ShiftCase{"SpacesInsteadOfUnderlines", 400, R"({"message":"not in shift"})", nullptr},
        ShiftCase{"KeyInsideALongerText", 400, R"({"message":"error: not_in_shift"})", nullptr},
        ShiftCase{"Conflict", 409, R"({"message":"not_in_shift"})", nullptr},
        ShiftCase{"ServerError", 500, R"({"error":"not_in_shift"})", nullptr},
        ShiftCase{"BodyIsAList", 400, R"(["not_in_shift"])", nullptr},
        ShiftCase{"BodyIsText", 400, "not_in_shift", nullptr},
        ShiftCase{"WrongTypes", 400, R"({"message":5,"error":"not_in_shift"})", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the matcher directly: empty text gives no key, and one trailing space is enough to miss,
// so the input is not trimmed.
TEST(ShiftErrorCode, ExactMatchOnly) {
  EXPECT_EQ(ShiftInterceptor::detectShiftErrorCode("shift_not_found"), QString("shift_not_found"));
  EXPECT_FALSE(ShiftInterceptor::detectShiftErrorCode(""));
  EXPECT_FALSE(ShiftInterceptor::detectShiftErrorCode("shift_not_found "));
}

// A call replayed after a refresh passes the shift step once, not once per attempt.
TEST_F(NetworkFixture, ShiftClosedAnswerToAReplayRaisesTheSignalOnce) {
  tokens->access = QStringLiteral("old");
  server.route("POST", "/api/v1/auth/kiosk/refresh-token",
               CannedResponse::json(200, R"({"data":{"token":"new"}})"));
  // The answer depends on the token. The first attempt carries old and gets 401, the refresh
  // stores new, and the replay gets the 400 with the shift key.
  server.route("GET", "/api/v1/shift/current", [](const RecordedRequest& r) {
    if (r.header("Authorization") == QByteArray("Bearer new"))
      return CannedResponse::json(400, R"({"message":"shift_has_ended"})");
    return CannedResponse::json(401, "{}");
  });
  try {
    runTask(pos()->fetch(request("GET", "/api/v1/shift/current")));
    FAIL() << "the 400 must reach the caller";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.statusCode(), 400);
  }
  // Comparing the whole list also catches a second signal, which a check on its last entry would
  // miss.
  EXPECT_EQ(renewals, std::vector<QString>{"shift_has_ended"});
  EXPECT_EQ(logouts, 0);
}

}  // namespace
