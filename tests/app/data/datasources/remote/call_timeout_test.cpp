// The inactivity limit of every call: a server that never answers or stops in the middle of
// its answer ends the call with a time-out instead of holding a connection for good.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>

#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;
using std::chrono::milliseconds;
using namespace Qt::Literals::StringLiterals;

namespace {

class CallTimeoutTest : public NetworkFixture {
 protected:
  CallTimeoutTest() {
    server.route("GET", "/api/v1/kiosk/quiet", CannedResponse::json(200, R"({"data":"late"})"));
    server.route("GET", "/api/v1/kiosk/fast", CannedResponse::json(200, R"({"data":"fast"})"));
  }

  std::shared_ptr<HttpClient> client(milliseconds call, milliseconds person = milliseconds(5000),
                                     milliseconds connectionWait = milliseconds(30'000)) {
    NetworkServices s = services();
    s.callTimeout = call;
    s.personWaitTimeout = person;
    s.connectionWaitTimeout = connectionWait;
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
  EXPECT_EQ(defaults->options().connectionWaitTimeout, milliseconds(120'000));
}

// Fifty calls to a server that takes its time with each: they share the host's few
// connections, so most wait in the queue far longer than the limit, yet each answer comes
// within the limit of its own time on the wire, and every call succeeds. (The shop's case,
// at a tenth of its times: 50 calls answered in 8 s each under a 60 s limit.)
TEST_F(CallTimeoutTest, TheLimitCountsOnlySilenceOnTheWireNotTheWaitForAConnection) {
  server.route("GET", "/api/v1/kiosk/slow",
               CannedResponse::json(200, R"({"data":"slow"})").after(500));
  auto c = client(milliseconds(1500));
  std::vector<std::shared_ptr<TaskOutcome<HttpResponse>>> calls;
  for (int i = 0; i < 50; ++i)
    calls.push_back(start(c->fetch(request("GET", "/api/v1/kiosk/slow"))));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::all_of(calls.begin(), calls.end(), [](auto& call) { return call->done; });
      },
      30000));
  int failed = 0;
  for (auto& call : calls) {
    try {
      EXPECT_EQ(call->get().data()["data"], "slow");
    } catch (const HttpError& error) {
      ++failed;
      ADD_FAILURE() << error.message().toStdString();
    }
  }
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(server.countOf("GET", "/api/v1/kiosk/slow"), 50);
}

// A call that never got a connection ends on the wait's own bound, and its caller learns that
// the server never saw it; one that went out and got no answer may have been acted on.
TEST_F(CallTimeoutTest, AWaitForAConnectionHasItsOwnBoundAndASentCallMayHaveReachedTheServer) {
  auto c = client(milliseconds(5000), milliseconds(5000), milliseconds(300));
  server.hold("POST", "/api/v1/kiosk/orders/place-order");
  std::vector<std::shared_ptr<TaskOutcome<HttpResponse>>> held;
  for (int i = 0; i < 6; ++i) {
    HttpRequest order = request("POST", "/api/v1/kiosk/orders/place-order");
    order.body = "{}";
    order.timeout = milliseconds(1500);
    held.push_back(start(c->fetch(order)));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 6; }, 5000));

  HttpRequest queued = request("POST", "/api/v1/kiosk/orders/pay");
  queued.body = "{}";
  try {
    runTask(c->fetch(queued));
    FAIL() << "the queued call must give up";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::connectionTimeout);
    EXPECT_TRUE(error.message().startsWith(u"No free connection to the server for 300 ms on POST"))
        << error.message().toStdString();
    EXPECT_FALSE(error.mayHaveReachedServer());
  }
  EXPECT_EQ(server.countOf("POST", "/api/v1/kiosk/orders/pay"), 0);

  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return std::all_of(held.begin(), held.end(), [](auto& call) { return call->done; }); },
      5000));
  for (auto& call : held) {
    try {
      call->get();
      ADD_FAILURE() << "a held call must time out";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpErrorKind::connectionTimeout);
      EXPECT_TRUE(error.mayHaveReachedServer());
      EXPECT_TRUE(error.message().endsWith(u"it may have reached the server"))
          << error.message().toStdString();
    }
  }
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
// call queued behind them goes out, with the same limit: its time in the queue does not count.
TEST_F(CallTimeoutTest, SixSilentCallsTimeOutAndFreeTheConnectionsForTheSeventh) {
  auto c = client(milliseconds(200));
  server.hold("GET", "/api/v1/kiosk/quiet");
  std::vector<std::shared_ptr<TaskOutcome<HttpResponse>>> silent;
  for (int i = 0; i < 6; ++i)
    silent.push_back(start(c->fetch(request("GET", "/api/v1/kiosk/quiet"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 6; }, 5000));

  auto queued = start(c->fetch(request("GET", "/api/v1/kiosk/fast")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return queued->done; }, 8000));
  EXPECT_EQ(queued->get().data()["data"], "fast");
  for (auto& call : silent) {
    ASSERT_TRUE(call->done);
    expectTimeout(call, "silent");
  }
  EXPECT_EQ(server.countOf("GET", "/api/v1/kiosk/fast"), 1);
}

// A body that keeps coming, a piece every 50 ms, keeps the call alive under a 200 ms limit
// for ten times that; once the pieces stop short of the end, the silence ends it.
TEST_F(CallTimeoutTest, ABodyInSteadyPiecesOutlastsTheLimitAndItsPauseDoesNot) {
  QTcpServer trickle;
  ASSERT_TRUE(trickle.listen(QHostAddress::LocalHost));
  const QByteArray body = R"({"data":")" + QByteArray(33, 'x') + R"("})";
  int pieces = 34;  // the whole body, a byte at first and then a piece each tick
  QObject::connect(&trickle, &QTcpServer::newConnection, &trickle, [&] {
    QTcpSocket* socket = trickle.nextPendingConnection();
    auto* tick = new QTimer(socket);
    auto sent = std::make_shared<int>(0);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, tick, sent, &body] {
      socket->readAll();
      if (tick->isActive()) return;
      *sent = 0;
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n");
      tick->start(50);
    });
    QObject::connect(tick, &QTimer::timeout, socket, [socket, tick, sent, &body, &pieces] {
      if (*sent >= pieces) return tick->stop();
      const int at = (*sent)++;
      socket->write(body.mid(at, at + 1 == pieces ? body.size() : 1));
    });
  });
  auto c = client(milliseconds(200));
  HttpRequest steady = request("GET", "/api/v1/kiosk/steady");
  steady.baseUrl = u"http://127.0.0.1:"_s + QString::number(trickle.serverPort());
  EXPECT_EQ(runTask(c->fetch(steady), 10000).data()["data"], std::string(33, 'x'));

  pieces = 10;  // then nothing more: the answer stops a third of the way in
  auto paused = start(c->fetch(steady));
  ASSERT_TRUE(QTest::qWaitFor([&] { return paused->done; }, 5000));
  expectTimeout(paused, "a pause in the body");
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
