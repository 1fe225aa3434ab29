// The inactivity limit of every call: a server that never answers or stops in the middle of
// its answer ends the call with a time-out instead of holding a connection for good.
#include <gtest/gtest.h>

#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;
using std::chrono::milliseconds;

namespace {

class CallTimeoutTest : public NetworkFixture {
 protected:
  CallTimeoutTest() {
    server.route("GET", "/api/v1/kiosk/quiet", CannedResponse::json(200, R"({"data":"late"})"));
    server.route("GET", "/api/v1/kiosk/fast", CannedResponse::json(200, R"({"data":"fast"})"));
  }

  std::shared_ptr<HttpClient> client(milliseconds call, milliseconds person = milliseconds(5000)) {
    NetworkServices s = services();
    s.callTimeout = call;
    s.personWaitTimeout = person;
    return DioClient::setup(s);
  }

  static void expectTimeout(const std::shared_ptr<TaskOutcome<HttpResponse>>& call,
                            const char* what) {
    try {
      call->get();
      ADD_FAILURE() << what << ": the call must time out";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpErrorKind::connectionTimeout) << what;
      EXPECT_TRUE(error.message().startsWith(u"No data from the server for 200 ms on GET "))
          << what << ": " << error.message().toStdString();
    }
  }
};

TEST_F(CallTimeoutTest, DefaultsAreAMinuteAndFiveMinutesForCallsThatWaitForAPerson) {
  const auto defaults = pos();
  EXPECT_EQ(defaults->options().timeout, milliseconds(60'000));
  EXPECT_EQ(defaults->options().personTimeout, milliseconds(300'000));
}

TEST_F(CallTimeoutTest, NoAnswerOrAStallAfterTheHeadersEndsTheCall) {
  auto c = client(milliseconds(200));
  server.hold("GET", "/api/v1/kiosk/quiet");
  StdoutCapture capture;
  auto silent = start(c->fetch(request("GET", "/api/v1/kiosk/quiet")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return silent->done; }, 5000));
  expectTimeout(silent, "no answer");

  server.release("GET", "/api/v1/kiosk/quiet");
  server.stallAfterHeaders("GET", "/api/v1/kiosk/quiet");
  auto stalled = start(c->fetch(request("GET", "/api/v1/kiosk/quiet")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return stalled->done; }, 5000));
  expectTimeout(stalled, "stall after the headers");
  EXPECT_TRUE(capture.stop().contains("[HTTP] Request failed: connectionTimeout"));
  EXPECT_EQ(logouts, 0);
}

// Six silent calls take every pooled connection to the host; once they have timed out, the
// call queued behind them goes out. (It gets a longer limit of its own, since its time in the
// queue counts against it.)
TEST_F(CallTimeoutTest, SixSilentCallsTimeOutAndFreeTheConnectionsForTheSeventh) {
  auto c = client(milliseconds(200));
  server.hold("GET", "/api/v1/kiosk/quiet");
  std::vector<std::shared_ptr<TaskOutcome<HttpResponse>>> silent;
  for (int i = 0; i < 6; ++i)
    silent.push_back(start(c->fetch(request("GET", "/api/v1/kiosk/quiet"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 6; }, 5000));

  HttpRequest seventh = request("GET", "/api/v1/kiosk/fast");
  seventh.timeout = milliseconds(5000);
  auto queued = start(c->fetch(seventh));
  ASSERT_TRUE(QTest::qWaitFor([&] { return queued->done; }, 8000));
  EXPECT_EQ(queued->get().data()["data"], "fast");
  for (auto& call : silent) {
    ASSERT_TRUE(call->done);
    expectTimeout(call, "silent");
  }
  EXPECT_EQ(server.countOf("GET", "/api/v1/kiosk/fast"), 1);
}

// Not a time-out, but the same cut: a status with half a body is no answer.
TEST_F(CallTimeoutTest, AConnectionClosedAfterTheHeadersFailsTheCall) {
  server.stallAfterHeaders("GET", "/api/v1/kiosk/quiet", true);
  try {
    runTask(client(milliseconds(5000))->fetch(request("GET", "/api/v1/kiosk/quiet")));
    FAIL() << "half a body must not pass for an answer";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
    EXPECT_FALSE(error.response());
  }
}

TEST_F(CallTimeoutTest, ACallThatWaitsForAPersonGetsTheLongerLimit) {
  server.route("GET", "/api/v1/kiosk/quiet",
               CannedResponse::json(200, R"({"data":"tapped"})").after(600));
  auto c = client(milliseconds(200), milliseconds(3000));
  HttpRequest atTerminal = request("GET", "/api/v1/kiosk/quiet");
  atTerminal.waitsForPerson = true;
  EXPECT_EQ(runTask(c->fetch(atTerminal)).data()["data"], "tapped");

  auto ordinary = start(c->fetch(request("GET", "/api/v1/kiosk/quiet")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ordinary->done; }, 5000));
  expectTimeout(ordinary, "ordinary");
}

}  // namespace
