// The request pipeline over real HTTP: headers per destination, query encoding, bodies,
// transport failures and the log line of a failed call.
#include <gtest/gtest.h>

#include <chrono>

#include "app/common/network/http_client.h"
#include "app/common/network/logger_interceptor.h"
#include "app/common/network/query_params.h"
#include "network_fixture.h"
#include "tests/support/thread_cpu_time.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Sends requests through real clients to local HTTP servers and checks what arrived, what came
// back and what was logged. A test typically sets the token and device state of the fixture,
// routes an answer, runs the fetch to its end and then reads the server's recorded requests. A
// second server plays another host where the destination matters. Statuses such as 401, 409 and
// 500 surface as HttpError, so those tests catch it and examine it. The base URL check, the query
// encoder and one logging test call their code directly, without a network.
class PipelineTest : public NetworkFixture {};

TEST_F(PipelineTest, SignedInRequestToTheBaseCarriesTokenAndDeviceHeaders) {
  tokens->access = QStringLiteral("access-A");
  server.route("GET", "/api/v1/kiosk/profile", CannedResponse::json(200, "{}"));
  const HttpResponse response = runTask(pos()->fetch(request("GET", "/api/v1/kiosk/profile")));

  EXPECT_EQ(response.statusCode, 200);
  // Guards the index below and also shows that the call was sent exactly once.
  ASSERT_EQ(server.requests().size(), 1u);
  const RecordedRequest& sent = server.requests()[0];
  EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer access-A"));
  EXPECT_EQ(sent.header("device-id"), QByteArray("dev-1"));
  EXPECT_EQ(sent.header("x-device-ip"), QByteArray("127.0.0.77"));
  EXPECT_EQ(sent.header("x-app-version"), QByteArray("1.4.6.49"));
  EXPECT_FALSE(sent.header("Content-Type"));  // no body, no content type
}

TEST_F(PipelineTest, ForeignHostGetsDeviceHeadersButNeverTheTokenAndItsUnauthorizedIsLeftAlone) {
  HttpTestServer foreign;
  foreign.route("POST", "/udeduct", CannedResponse::json(401, R"({"message":"no"})"));
  tokens->access = QStringLiteral("access-A");
  // A refresh token is present on purpose: that no refresh takes place is then due to the foreign
  // host and not to a lack of anything to refresh with.
  tokens->refresh = QStringLiteral("refresh-R");
  auto client = pos();

  // An absolute URL replaces the client's base. The foreign server listens on its own port, which
  // is enough to make it a different destination.
  HttpRequest call = request("POST", foreign.baseUrl() + "/udeduct");
  call.body = "a=1";
  call.setHeader("Content-Type", "application/x-www-form-urlencoded");
  try {
    runTask(client->fetch(call));
    FAIL() << "a 401 must reach the caller";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.statusCode(), 401);
  }
  ASSERT_EQ(foreign.requests().size(), 1u);
  const RecordedRequest& sent = foreign.requests()[0];
  EXPECT_FALSE(sent.header("Authorization"));
  EXPECT_EQ(sent.header("device-id"), QByteArray("dev-1"));
  EXPECT_EQ(sent.header("x-device-ip"), QByteArray("127.0.0.77"));
  EXPECT_EQ(sent.header("x-app-version"), QByteArray("1.4.6.49"));
  // A content type set by the caller is kept. The JSON type is only filled in when a body comes
  // without one.
  EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
  EXPECT_EQ(sent.body, QByteArray("a=1"));
  EXPECT_TRUE(server.requests().empty());  // no refresh
  EXPECT_EQ(logouts, 0);
}

TEST_F(PipelineTest, SameHostOnAnotherPortOrPathOutsideTheBaseIsForeign) {
  EXPECT_TRUE(
      isUnderBaseUrl(QUrl("https://api.example.com/api/v1/x"), QUrl("https://api.example.com")));
  // Host names compare without regard to case, and 443 is the default port of https, so both
  // differences are ignored.
  EXPECT_TRUE(
      isUnderBaseUrl(QUrl("https://API.example.com:443/v2/a"), QUrl("https://api.example.com/v2")));
  // As plain text this URL does start with the base, so a string prefix test would send the token
  // to another host. The host has to be compared as a whole.
  EXPECT_FALSE(isUnderBaseUrl(QUrl("https://api.example.com.other.net/api"),
                              QUrl("https://api.example.com")));
  EXPECT_FALSE(
      isUnderBaseUrl(QUrl("https://api.example.com:8443/api"), QUrl("https://api.example.com")));
  EXPECT_FALSE(isUnderBaseUrl(QUrl("http://api.example.com/api"), QUrl("https://api.example.com")));
  // The path is matched by whole segments: /v20 begins with the characters of /v2 but is not below
  // it.
  EXPECT_FALSE(
      isUnderBaseUrl(QUrl("https://api.example.com/v20/a"), QUrl("https://api.example.com/v2")));
}

TEST_F(PipelineTest, BeforeSignInNoTokenAndTheDeviceIpIsAskedUntilKnown) {
  device->ip.reset();
  tokens->device = QString();  // no device information stored
  server.route("GET", "/ping", CannedResponse::json(200, "{}"));
  // One client makes all three requests, so the lookup counts at the end show what is carried over
  // from one request to the next.
  auto client = pos();
  runTask(client->fetch(request("GET", "/ping")));
  device->ip = QStringLiteral("127.0.0.78");
  runTask(client->fetch(request("GET", "/ping")));
  runTask(client->fetch(request("GET", "/ping")));

  ASSERT_EQ(server.requests().size(), 3u);
  EXPECT_FALSE(server.requests()[0].header("Authorization"));
  EXPECT_EQ(server.requests()[0].header("device-id"), QByteArray(""));
  // An unknown address leaves the header out altogether, and the request is still sent.
  EXPECT_FALSE(server.requests()[0].header("x-device-ip"));
  EXPECT_EQ(server.requests()[0].header("x-app-version"), QByteArray("1.4.6.49"));
  EXPECT_EQ(server.requests()[1].header("x-device-ip"), QByteArray("127.0.0.78"));
  EXPECT_EQ(device->ipLookups, 2);       // asked again after a null answer, then kept
  EXPECT_EQ(device->versionLookups, 1);  // known after the first request
}

TEST_F(PipelineTest, CrmClientSendsTheSameFourHeadersAndRenewsAtTheMainHost) {
  HttpTestServer crmServer;
  // The answer depends on the token, which lets one route serve both attempts: access-A gets a
  // 401, and the repeat with the renewed access-B gets the 200.
  crmServer.route("GET", "/api/v1/kiosk/customers", [](const RecordedRequest& r) {
    return r.header("Authorization") == QByteArray("Bearer access-B")
               ? CannedResponse::json(200, R"({"data":"ok"})")
               : CannedResponse::json(401, "{}");
  });
  server.route("POST", AuthInterceptor::kRefreshPath,
               CannedResponse::json(200, R"({"data":{"token":"access-B"}})"));
  tokens->access = QStringLiteral("access-A");
  tokens->refresh = QStringLiteral("refresh-R");
  const HttpResponse answer =
      runTask(crm(crmServer.baseUrl())->fetch(request("GET", "/api/v1/kiosk/customers")));
  EXPECT_EQ(answer.data()["data"], "ok");
  // The original request and its repeat after the renewal. The checks below look at the first one,
  // which still carries the old token.
  ASSERT_EQ(crmServer.requests().size(), 2u);
  const RecordedRequest& sent = crmServer.requests()[0];
  EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer access-A"));
  EXPECT_EQ(sent.header("device-id"), QByteArray("dev-1"));
  EXPECT_EQ(sent.header("x-device-ip"), QByteArray("127.0.0.77"));
  EXPECT_EQ(sent.header("x-app-version"), QByteArray("1.4.6.49"));
  // The main host renews; the customer service is never asked to.
  EXPECT_EQ(server.countOf("POST", AuthInterceptor::kRefreshPath), 1);
  EXPECT_EQ(crmServer.countOf("POST", AuthInterceptor::kRefreshPath), 0);
  EXPECT_EQ(logouts, 0);
}

TEST(QueryParamsTest, NullEntriesAreLeftOutAndListsRepeatTheirKey) {
  QueryParams query;
  // Values are encoded one by one: "s 1&2" becomes s%201%262, so its ampersand cannot end the
  // parameter. Null entries vanish inside a list too, so codes 1, null, 3 give two parameters, and
  // an empty list gives none.
  query.add("shopId", QString("s 1&2"))
      .add("filter", std::optional<QString>())
      .add("ids[]", std::vector<QString>{"a", "b/c"})
      .add("pageIndex", 2)
      .add("isEnabledOnly", true)
      .add("customerPhone", std::optional<QString>("0901"))
      .add("empty[]", std::vector<QString>{})
      .add("rate", 1.5)
      .add("name", QString::fromUtf8("Cà phê"))
      .add("codes[]", std::vector<std::optional<int>>{1, std::nullopt, 3});
  // Parameters appear in the order they were added. Text is encoded from its UTF-8 bytes, which is
  // why one accented letter takes two escapes, such as %C3%A0.
  EXPECT_EQ(query.encode(),
            QByteArray("shopId=s%201%262&ids%5B%5D=a&ids%5B%5D=b%2Fc&pageIndex=2&isEnabledOnly=true"
                       "&customerPhone=0901&rate=1.5&name=C%C3%A0%20ph%C3%AA"
                       "&codes%5B%5D=1&codes%5B%5D=3"));
}

TEST_F(PipelineTest, QueryReachesTheServerAsEncoded) {
  server.route("GET", "/api/v1/kiosk/management/discounts", CannedResponse::json(200, "{}"));
  HttpRequest call = request("GET", "/api/v1/kiosk/management/discounts");
  call.query.add("shopId", QString("s1"))
      .add("filter", std::optional<QString>())
      .add("ids[]", std::vector<QString>{"d1", "d2"})
      .add("customerPhone", QString("+84 90"));
  runTask(pos()->fetch(call));
  ASSERT_EQ(server.requests().size(), 1u);
  // The recorded target is the raw text from the request line. The plus of the phone number has to
  // arrive as %2B, because form-style decoders read a bare plus as a space.
  EXPECT_EQ(server.requests()[0].target,
            QByteArray("/api/v1/kiosk/management/discounts?shopId=s1&ids%5B%5D=d1&ids%5B%5D=d2"
                       "&customerPhone=%2B84%2090"));
}

TEST_F(PipelineTest, GetCanCarryAJsonBody) {
  server.route("GET", "/api/v1/kiosk/report", CannedResponse::json(200, R"({"ok":true})"));
  HttpRequest call = request("GET", "/api/v1/kiosk/report");
  // The body is given as finished text and must go out byte for byte. Parsing and writing it again
  // could turn 12500.0 into another spelling of the number.
  call.body = R"({"from":"2024-01-01","amount":12500.0})";
  const HttpResponse response = runTask(pos()->fetch(call));
  EXPECT_EQ(response.body, QByteArray(R"({"ok":true})"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, QByteArray("GET"));
  EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"from":"2024-01-01","amount":12500.0})"));
  EXPECT_EQ(server.requests()[0].header("Content-Type"), QByteArray("application/json"));
}

TEST_F(PipelineTest, BadStatusCarriesItsResponseAndIsLoggedWithTheBodyMasked) {
  // Three secrets are planted: this token in the request header, one in the answer and a pin in
  // the request body. The two that contain SECRET are covered by a single search of the log.
  tokens->access = QStringLiteral("access-SECRET-1");
  server.route("POST", "/api/v1/kiosk/order",
               CannedResponse::json(409, R"({"error":"conflict","token":"tok-SECRET-2"})"));
  HttpRequest call = request("POST", "/api/v1/kiosk/order");
  call.body = R"({"pin":"1234"})";
  // Capturing has to start before the call and stop before the log is examined, since the failure
  // is logged while the fetch runs.
  StdoutCapture capture;
  try {
    runTask(pos()->fetch(call));
    FAIL() << "409 must fail";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
    ASSERT_TRUE(error.response());
    EXPECT_EQ(error.response()->statusCode, 409);
    EXPECT_EQ(error.response()->data()["error"], "conflict");
  }
  const QByteArray log = capture.stop();
  EXPECT_TRUE(log.contains("[HTTP] Request failed: badResponse"));
  EXPECT_TRUE(log.contains("Status 409 on POST /api/v1/kiosk/order"));
  // Ordinary fields stay readable, so masking may not simply drop the whole body.
  EXPECT_TRUE(log.contains("conflict"));
  EXPECT_FALSE(log.contains("SECRET"));
  // Quoted as the body holds it: the stack addresses and times of a log line are digits too.
  EXPECT_FALSE(log.contains(R"("1234")"));
}

// Hostile or huge error bodies: the log line carries the start of the masked body and its
// size, and the call still fails normally.
TEST_F(PipelineTest, DeepOrLargeErrorBodiesAreLoggedMaskedAndCut) {
  QByteArray large = R"({"token":"tok-SECRET","rows":[)";
  while (large.size() < 1024 * 1024) large += R"({"name":"row","pin":"9876"},)";
  // Every row added above ends in a comma, so an empty object is needed as the last element to
  // keep the document valid JSON.
  large += "{}]}";
  // The unclosed lists are not valid JSON, so masking cannot depend on a successful parse. The
  // closed ones are valid but 20,000 levels deep, which would strain a recursive parser. The last
  // case is simply big.
  const struct {
    const char* name;
    int status;
    QByteArray body;
  } cases[] = {
      {"20,000 open lists", 500, R"({"token":"tok-SECRET","x":)" + QByteArray(20'000, '[')},
      {"20,000 closed lists", 400,
       R"({"token":"tok-SECRET","x":)" + QByteArray(20'000, '[') + QByteArray(20'000, ']') + "}"},
      {"1 MB", 500, large},
  };
  for (const auto& c : cases) {
    server.route("GET", "/api/v1/kiosk/report", CannedResponse::json(c.status, c.body));
    StdoutCapture capture;
    try {
      runTask(pos()->fetch(request("GET", "/api/v1/kiosk/report")));
      // Records the failure without leaving the function, so the remaining cases still run.
      ADD_FAILURE() << c.name;
    } catch (const HttpError& error) {
      EXPECT_EQ(error.statusCode(), c.status) << c.name;
      // Only the log is cut and masked; the caller gets the body at its full length.
      EXPECT_EQ(error.response()->body.size(), c.body.size()) << c.name;
    }
    const QByteArray log = capture.stop();
    // The first two bodies continue with "x" and the large one with "rows", hence two accepted
    // beginnings. Either way the token is masked and the text after it is kept.
    EXPECT_TRUE(log.contains(R"({"token":"***","x)") || log.contains(R"({"token":"***","rows)"))
        << c.name;
    EXPECT_FALSE(log.contains("SECRET")) << c.name;
    EXPECT_FALSE(log.contains(R"("9876")")) << c.name;
    // The size is that of the original body, not of the masked excerpt. The first case has 26
    // bytes before its 20,000 brackets, so its line ends in "[cut; 20026 bytes in all]".
    EXPECT_TRUE(log.contains("[cut; " + QByteArray::number(c.body.size()) + " bytes in all]"))
        << c.name;
    EXPECT_LT(log.size(), 16 * 1024) << c.name;
  }
}

// The log step reads a 20 MiB JSON string only as far as its excerpt: no stall on the UI thread.
TEST_F(PipelineTest, AnErrorBodyWithAHugeJsonStringIsLoggedAtOnce) {
  const QByteArray body = R"({"message":")" + QByteArray(20 * 1024 * 1024, 'A') + R"("})";
  const HttpRequest sent = request("GET", "/api/v1/kiosk/report");
  HttpResponse response;
  response.statusCode = 500;
  response.body = body;
  response.request = sent;
  // The error is assembled by hand and given straight to the interceptor, so that the time
  // measured below contains the log step and no network transfer.
  const HttpError error(HttpErrorKind::badResponse,
                        QStringLiteral("Status 500 on GET /api/v1/kiosk/report"), sent, response);
  StdoutCapture capture;
  // CPU time of this thread is measured and not elapsed time, so waiting while other processes run
  // does not count against the limit.
  const auto before = threadCpuTime();
  const ErrorStep step = runTask(LoggerInterceptor().onError(error));
  const auto spent = threadCpuTime() - before;
  const QByteArray log = capture.stop();
  EXPECT_LT(spent, cpuBound(std::chrono::milliseconds(250)));  // read to its end: 5 s
  // The logger only observes: it hands the error on to the next step and does not resolve it.
  EXPECT_EQ(step.action, ErrorStep::Action::next);
  EXPECT_TRUE(log.contains("[cut; " + QByteArray::number(body.size()) + " bytes in all]"));
  EXPECT_TRUE(log.contains(R"({"message":"AAAAAAAA)"));
  EXPECT_LT(log.size(), 16 * 1024);
}

TEST_F(PipelineTest, TransportFailureHasNoResponseAndIsLoggedWithItsKind) {
  // Listening on port 0 makes the system choose a free port. When the block ends the probe is
  // destroyed and the port closes, so a connection to it is refused.
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    closedPort = probe.serverPort();
  }
  // This client gets its own base URL, because the fixture's server is up and would accept the
  // connection.
  auto client =
      DioClient::setup(services(), {.url = QStringLiteral("http://127.0.0.1:%1").arg(closedPort)});
  StdoutCapture capture;
  try {
    runTask(client->fetch(request("GET", "/api/v1/kiosk/profile")));
    FAIL() << "a refused connection must fail";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
    EXPECT_FALSE(error.response());
    EXPECT_FALSE(error.mayHaveReachedServer());  // refused: nothing went out
  }
  EXPECT_TRUE(capture.stop().contains("[HTTP] Request failed: connectionError"));
  EXPECT_EQ(logouts, 0);
}

TEST_F(PipelineTest, TimeoutOfARequestFailsAsConnectionTimeout) {
  // The answer is held back for 3000 ms while the request allows 200 ms, which leaves a wide
  // margin on a slow machine. The limit is set on this request alone.
  server.route("GET", "/slow", CannedResponse::json(200, "{}").after(3000));
  HttpRequest call = request("GET", "/slow");
  call.timeout = std::chrono::milliseconds(200);
  try {
    runTask(pos()->fetch(call));
    FAIL() << "the request must time out";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::connectionTimeout);
  }
}

TEST_F(PipelineTest, RedirectsAreFollowedUpToFive) {
  // Builds a chain in which each address points to the next, /r0 to /r1 and so on, ending at /r6
  // with a real answer.
  for (int i = 0; i < 6; ++i)
    server.route(
        "GET", "/r" + QByteArray::number(i),
        CannedResponse{302, {}, {{"Location", "/r" + QByteArray::number(i + 1)}}, 0, false});
  server.route("GET", "/r6", CannedResponse::json(200, R"({"at":6})"));
  server.route("GET", "/r5", CannedResponse{302, {}, {{"Location", "/r6"}}, 0, false});
  // Starting at /r1 takes five redirects to reach /r6 and succeeds. Starting at /r0 takes six, one
  // over the limit, and fails.
  const HttpResponse viaFive = runTask(pos()->fetch(request("GET", "/r1")));
  EXPECT_EQ(viaFive.body, QByteArray(R"({"at":6})"));
  EXPECT_THROW(runTask(pos()->fetch(request("GET", "/r0"))), HttpError);
}

}  // namespace

namespace {

TEST_F(PipelineTest, SignedRequestDoesNotFollowARedirectToAnotherHost) {
  HttpTestServer foreign;
  foreign.route("GET", "/landing", CannedResponse::json(200, R"({"at":"foreign"})"));
  const QByteArray location = (foreign.baseUrl() + "/landing").toUtf8();
  server.route("GET", "/moved", CannedResponse{302, {}, {{"Location", location}}, 0, false});

  // The token decides the outcome: the same route is fetched twice, first signed and then
  // unsigned, with nothing else changed.
  tokens->access = QStringLiteral("access-A");
  try {
    runTask(pos()->fetch(request("GET", "/moved")));
    FAIL() << "the redirect must be refused";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.statusCode(), 302);  // the redirect itself is the answer
  }
  // Checked before the unsigned call, because that one is meant to reach the foreign server and
  // adds a request there.
  EXPECT_TRUE(foreign.requests().empty());

  tokens->access.reset();  // unsigned requests may follow it
  EXPECT_EQ(runTask(pos()->fetch(request("GET", "/moved"))).body,
            QByteArray(R"({"at":"foreign"})"));
  ASSERT_EQ(foreign.requests().size(), 1u);
  EXPECT_FALSE(foreign.requests()[0].header("Authorization"));
}

}  // namespace
