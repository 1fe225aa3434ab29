// handleError: the message a failure gives, which callbacks run in which order, and the line
// it logs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/common/network/http_error.h"
#include "app/presentation/mixins/error_handler_mixin.h"
#include "tests/app/data/datasources/remote/network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Without a body the error carries no response at all, as when the connection is refused; with one
// it is a bad response holding that body. This difference decides which way handleError goes.
HttpError httpError(std::optional<QByteArray> body, int status = 400) {
  HttpRequest request;
  request.method = "POST";
  request.baseUrl = "http://127.0.0.1:9";
  request.path = "/api/v1/kiosk/order";
  if (!body) return HttpError(HttpErrorKind::connectionError, "Connection refused", request);
  HttpResponse response;
  response.statusCode = status;
  response.body = *body;
  response.request = request;
  return HttpError(HttpErrorKind::badResponse, "Status 400 on POST /api/v1/kiosk/order", request,
                   response);
}

// All callbacks write to one list, so a single comparison checks which of them ran, with what text
// and in what order.
struct Recorder {
  std::vector<std::string> events;
  // The callbacks capture this, so the Recorder must still exist when handleError runs them. The
  // optional ones are left unset unless asked for, so a case can also show what happens without
  // them.
  HandleErrorOptions options(bool withParser, bool withoutDio) {
    HandleErrorOptions o;
    o.callback = [this](const QString& m) { events.push_back("callback:" + m.toStdString()); };
    o.additionalCallback = [this] { events.push_back("additional"); };
    if (withoutDio) o.additionalCallbackWithoutDio = [this] { events.push_back("withoutDio"); };
    if (withParser)
      o.errorParser = [this](const Json& response, const QString& error) {
        // The event joins both arguments: a response of {"items":["p1"]} with the message "Out of
        // stock" becomes parser:{"items":["p1"]}:Out of stock. A missing response is dumped as
        // null.
        events.push_back("parser:" + response.dump() + ":" + error.toStdString());
      };
    return o;
  }
};

struct HandleCase {
  const char* name;
  std::function<std::exception_ptr()> failure;
  bool withParser;
  bool withoutDio;
  // The full list in order; an empty one means that no callback may run.
  std::vector<std::string> expected;
  const char* logged;  // nullptr: nothing logged
};

// These are the texts the generic path delivers for the two kinds of httpError(): the kind in
// brackets, then the message given there. A change to either message in httpError() must be made
// here too.
const char* kRefused = "HttpError [connectionError]: Connection refused";
const char* kBad = "HttpError [badResponse]: Status 400 on POST /api/v1/kiosk/order";

// Always a bad response with status 400, so the cases built with it differ in nothing but the
// body.
std::exception_ptr bodyError(const char* body) {
  return std::make_exception_ptr(httpError(QByteArray(body)));
}

class HandleErrorTest : public ::testing::TestWithParam<HandleCase> {};

TEST_P(HandleErrorTest, DeliversTheMessageAndLogsIt) {
  const HandleCase& c = GetParam();
  Recorder recorder;
  // Started just before the call, so the log holds nothing but what handleError writes.
  StdoutCapture capture;
  ErrorHandlerMixin().handleError(c.failure(), QStringLiteral("#0 caller"),
                                  recorder.options(c.withParser, c.withoutDio));
  // Stopped before the checks, since a failing check prints to stdout as well.
  const QByteArray log = capture.stop();
  EXPECT_EQ(recorder.events, c.expected);
  // A silent case must leave the log completely empty, not merely without the message.
  if (c.logged)
    EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
  else
    EXPECT_TRUE(log.isEmpty()) << log.toStdString();
}

// A body that is a JSON object takes the server path: message first, then error, then the word
// "error". A null message counts as missing, so {"error":"table_busy","message":null} gives
// table_busy, while an empty message is delivered as it is. A not_in_shift in either field
// silences everything, even inside a longer message. A list, plain text or a message that is a
// number falls to the generic path, which delivers the exception's own text. The withoutDio
// callback runs only for failures that are not HTTP errors, and before the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandleErrorTest,
    ::testing::Values(
        HandleCase{"MessageWins",
                   [] { return bodyError(R"({"message":"Table busy","error":"table_busy"})"); },
                   false,
                   false,
                   {"callback:Table busy", "additional"},
                   "Table busy"},
        HandleCase{"ErrorWhenNoMessage",
                   [] { return bodyError(R"({"error":"table_busy","message":null})"); },
                   false,
                   false,
                   {"callback:table_busy", "additional"},
                   "table_busy"},
        HandleCase{"NeitherGivesError",
                   [] { return bodyError(R"({"code":7})"); },
                   false,
                   false,
                   {"callback:error", "additional"},
                   "error"},
        HandleCase{"EmptyMessageIsDelivered",
                   [] { return bodyError(R"({"message":"","error":"x"})"); },
                   false,
                   false,
                   {"callback:", "additional"},
                   "⛔"},
        HandleCase{"NotInShiftInsideMessageIsSilent",
                   [] { return bodyError(R"({"message":"user not_in_shift now"})"); },
                   false,
                   false,
                   {},
                   nullptr},
        HandleCase{"NotInShiftAsErrorIsSilent",
                   [] { return bodyError(R"({"message":"Open a shift","error":"not_in_shift"})"); },
                   false,
                   false,
                   {},
                   nullptr},
        HandleCase{"OtherShiftKeyIsReported",
                   [] { return bodyError(R"({"error":"your_shift_closed"})"); },
                   false,
                   false,
                   {"callback:your_shift_closed", "additional"},
                   "your_shift_closed"},
        HandleCase{
            "ParserTakesServerErrorsInPlaceOfCallback",
            [] { return bodyError(R"({"message":"Out of stock","response":{"items":["p1"]}})"); },
            true,
            true,
            {"parser:{\"items\":[\"p1\"]}:Out of stock", "additional"},
            "Out of stock"},
        HandleCase{"ParserWithoutResponseGetsNull",
                   [] { return bodyError(R"({"message":"m"})"); },
                   true,
                   false,
                   {"parser:null:m", "additional"},
                   "m"},
        HandleCase{"NoResponseGoesTheGenericWay",
                   [] { return std::make_exception_ptr(httpError(std::nullopt)); },
                   false,
                   true,
                   {std::string("callback:") + kRefused, "additional"},
                   kRefused},
        HandleCase{"BodyIsAList",
                   [] { return bodyError(R"(["a"])"); },
                   false,
                   false,
                   {std::string("callback:") + kBad, "additional"},
                   kBad},
        HandleCase{"BodyIsPlainText",
                   [] { return bodyError("Bad Gateway"); },
                   false,
                   false,
                   {std::string("callback:") + kBad, "additional"},
                   kBad},
        HandleCase{"BodyNestedTooDeeplyIsNotTakenAsJson",
                   [] {
                     // 20000 brackets opened and closed again: the text is balanced, so its depth
                     // alone makes it unacceptable. The whole body is then refused, which is why
                     // the expected event is not "m" and the parser stays silent although it is
                     // set.
                     const QByteArray deep = QByteArray(20000, '[') + QByteArray(20000, ']');
                     return std::make_exception_ptr(
                         httpError(R"({"message":"m","response":)" + deep + "}"));
                   },
                   true,
                   false,
                   {std::string("callback:") + kBad, "additional"},
                   kBad},
        HandleCase{"FieldOfTheWrongType",
                   [] { return bodyError(R"({"message":12})"); },
                   false,
                   false,
                   {std::string("callback:") + kBad, "additional"},
                   kBad},
        HandleCase{"OtherFailureRunsWithoutDioFirst",
                   [] { return std::make_exception_ptr(std::runtime_error("disk full")); },
                   true,
                   true,
                   {"withoutDio", "callback:disk full", "additional"},
                   "disk full"}),
    [](const auto& info) { return std::string(info.param.name); });

// The callback runs twice: first with the server's message, where it throws, then with the text of
// the original HTTP error. The exception from the callback itself is not what gets reported.
TEST(HandleErrorCallbacks, ACallbackThatThrowsOnTheServerPathFallsBackToTheGenericPath) {
  std::vector<std::string> events;
  HandleErrorOptions options;
  options.callback = [&](const QString& m) {
    // Recorded before the throw, so the failed first delivery shows in the list as well.
    events.push_back(m.toStdString());
    // Throws for the first text only; throwing again on the generic path would send the exception
    // out to the caller.
    if (m == "first") throw std::runtime_error("callback failed");
  };
  ErrorHandlerMixin().handleError(bodyError(R"({"message":"first"})"), std::nullopt, options);
  EXPECT_EQ(events, (std::vector<std::string>{"first", kBad}));
}

// Behind the generic path there is no further fallback, so what a callback throws there leaves
// handleError.
TEST(HandleErrorCallbacks, ACallbackThatThrowsOnTheGenericPathReachesTheCaller) {
  HandleErrorOptions options;
  // A logic_error, while the failure handled is a runtime_error: the type proves that the
  // callback's exception came out and not the failure itself.
  options.callback = [](const QString&) { throw std::logic_error("boom"); };
  EXPECT_THROW(ErrorHandlerMixin().handleError(std::make_exception_ptr(std::runtime_error("x")),
                                               std::nullopt, options),
               std::logic_error);
}

}  // namespace
