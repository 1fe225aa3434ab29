// Calls to the shop that get no answer at all are reported, so the connection state is checked
// again; an answer of any status, even an error, is not.
#include <gtest/gtest.h>

#include "app/common/network/server_reachability.h"
#include "network_fixture.h"
#include "tests/support/fake_printer.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Runs calls through a client built by DioClient::setup with a ServerReachability attached, and
// counts how often its unreachable callback fires. Calls answered with 500 or 404 must leave the
// counter at zero, while a refused connection must raise it to one. A second test puts single
// error kinds straight to ReachabilityInterceptor::unreached, with no call made.
class ReachabilityTest : public NetworkFixture {
 protected:
  ReachabilityTest() {
    reachability.onUnreachable([this] { ++reports; });
  }
  // The base URL is a parameter because one test needs both a client that reaches the test server
  // and one that does not. Both report to the same object, so reports adds up over them.
  std::shared_ptr<HttpClient> client(const QString& base) {
    NetworkServices s = services();
    s.defaultBaseUrl = base;
    s.reachability = &reachability;
    return DioClient::setup(s);
  }
  // Whether the call failed; it never succeeds here.
  bool fails(const std::shared_ptr<HttpClient>& c, const char* path) {
    // Only HttpError counts as a failed call; an exception of another type leaves this method and
    // fails the test.
    try {
      runTask(c->fetch(request("GET", QString::fromLatin1(path))));
    } catch (const HttpError&) {
      return true;
    }
    return false;
  }

  ServerReachability reachability;
  int reports = 0;
};

TEST_F(ReachabilityTest, OnlyACallWithoutAnAnswerIsReported) {
  server.route("GET", "/api/v1/kiosk/broken", CannedResponse::json(500, R"({"message":"no"})"));
  server.route("GET", "/api/v1/kiosk/missing", CannedResponse::json(404, "{}"));
  const auto answering = client(server.baseUrl());
  EXPECT_TRUE(fails(answering, "/api/v1/kiosk/broken"));
  EXPECT_TRUE(fails(answering, "/api/v1/kiosk/missing"));
  EXPECT_EQ(reports, 0) << "an error answer is an answer";

  // The counter is still 0 here, so the 1 expected below comes from this client's single call.
  const auto gone = client(QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort()));
  EXPECT_TRUE(fails(gone, "/api/v1/kiosk/profile"));
  EXPECT_EQ(reports, 1) << "a refused connection";
  EXPECT_EQ(logouts, 0) << "and the session stays";
}

TEST_F(ReachabilityTest, TheKindsThatMeanNoAnswer) {
  const struct {
    HttpErrorKind kind;
    bool unreached;
  } cases[] = {{HttpErrorKind::connectionError, true}, {HttpErrorKind::connectionTimeout, true},
               {HttpErrorKind::badResponse, false},    {HttpErrorKind::cancel, false},
               {HttpErrorKind::badCertificate, false}, {HttpErrorKind::unknown, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(httpErrorKindName(c.kind).toStdString());
    EXPECT_EQ(ReachabilityInterceptor::unreached(HttpError(c.kind, {}, HttpRequest{})),
              c.unreached);
  }
}

}  // namespace
