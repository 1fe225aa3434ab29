// The relay server through real connections on 127.0.0.1, writing to the test printer.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QTcpServer>

#include "app/common/network/lan_addresses.h"
#include "app/common/queue/queue_manager.h"
#include "app/data/printing/print_queues.h"
#include "printer_bridge/src/connectors/usb_connector.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/app/data/printer_proxy/relay_test_support.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fake_printer.h"
#include "tests/support/fixed_clock.h"

namespace zelmora {
namespace {

using printer_bridge::PrinterStatus;
using test::call;
using test::qs;
using test::RawReply;
using test::RelayCall;
using test::RelayRig;
using zelmora_test::CoroGate;
using zelmora_test::FakePrinter;

// Builds a directly reachable station whose id doubles as its name. The single bill type is what
// the listing test counts.
POSPrinterDevice tcpStation(const char* id, quint16 port) {
  POSPrinterDevice s;
  s.id = qs(id);
  s.name = qs(id);
  s.type = ConnectionType::tcp;
  s.ip = qs("127.0.0.1");
  s.port = port;
  s.paperSize = DevicePaperSize::mm80;
  s.billTypes = {BillType::customer_receipt};
  return s;
}

// The pos_proxy type alone sets this station apart: because of it a print is answered 400 and the
// listing leaves the station out, even though the fixture shares it.
POSPrinterDevice relayedStation(const char* id) {
  POSPrinterDevice s = tcpStation(id, 19100);
  s.type = ConnectionType::pos_proxy;
  s.remotePrinterId = qs("far");
  return s;
}

// With these two status replies a job ends as ready. Tests that need another state replace them
// afterwards.
void answerReady(FakePrinter& printer) {
  printer.answerStatus(1, QByteArray::fromHex("16"));
  printer.answerStatus(4, QByteArray::fromHex("12"));
}

// The connectors are left unset, so jobs travel over real sockets to the fake printer. The
// constant random value keeps runs repeatable.
ProxyJobWriter quietWriter() {
  StationPrinterDeps deps;
  deps.random = [] { return 0.0; };
  deps.log = [](LogLevel, const QString&) {};
  return ProxyJobWriter(std::move(deps));
}

// A body that does not parse comes back as an empty object, so a bad reply shows up as a failed
// size or member check in the caller.
QJsonValue json(const RawReply& reply) {
  const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
  return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Sets neither method nor path and so relies on RelayCall defaulting to the print route. Key and
// time keep their defaults as well, which give a request the server accepts.
RelayCall print(const char* printerId, const char* jobId, QByteArray body) {
  RelayCall c;
  c.printerId = QByteArray(printerId);
  c.jobId = QByteArray(jobId);
  c.body = std::move(body);
  return c;
}

RelayCall get(const char* path) {
  RelayCall c;
  c.method = "GET";
  c.path = path;
  return c;
}

class ProxyPrintServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    answerReady(printer);
    // p1 is the one usable printer: p2 is not shared, r1 is relayed, and the last station has an
    // empty id. The three tcp stations lead to the same fake printer, so a job that slips through
    // for p2 or for the empty id would show in its received bytes.
    rig.stations = {tcpStation("p1", printer.port()), tcpStation("p2", printer.port()),
                    relayedStation("r1"), tcpStation("", printer.port())};
    rig.shared = {qs("p1"), qs("r1")};
    rig.start(quietWriter());
    ASSERT_EQ(rig.server->status(), ProxyPrintServerStatus::running);
  }

  // The server's log lines are printed only when the test has already failed, to show what the
  // relay saw.
  void TearDown() override {
    if (HasFailure())
      for (const auto& [level, line] : rig.lines) ADD_FAILURE() << line.toStdString();
  }

  // Declared before rig and therefore destroyed after it, so the server is gone before the printer
  // it writes to.
  FakePrinter printer;
  RelayRig rig;
};

TEST_F(ProxyPrintServerTest, AnswersEachRouteAsTheWireSays) {
  RelayCall noJob = print("p1", "x", "a");
  noJob.jobId.reset();
  RelayCall unsigned_ = get("/printers");
  unsigned_.key.reset();
  RelayCall wrongKey = get("/printers");
  wrongKey.key = QByteArray(32, '\x01');
  RelayCall stale = get("/printers");
  stale.time -= 601;
  RelayCall health = get("/health");
  health.key.reset();
  struct Case {
    const char* what;
    RelayCall request;
    int status;
    const char* body;  // compact JSON; null: not compared
  };
  // Refusals share one body, so a client has to tell them apart by the status code. An unknown
  // printer and an unshared one both get 404, which keeps the answer from revealing that p2
  // exists.
  const Case cases[] = {
      {"health needs no signature", health, 200, R"({"ok":true,"service":"pos-proxy"})"},
      {"no job id", noJob, 400, R"({"ok":false})"},
      {"empty printer id", print("", "j", "a"), 400, R"({"ok":false})"},
      {"a relayed station", print("r1", "j", "a"), 400, R"({"ok":false})"},
      {"unknown printer", print("nope", "j", "a"), 404, R"({"ok":false})"},
      {"unshared printer", print("p2", "j", "a"), 404, R"({"ok":false})"},
      {"status of an unshared printer", get("/status/p2"), 404, R"({"ok":false})"},
      {"unknown route", get("/jobs"), 404, R"({"ok":false})"},
      {"unsigned", unsigned_, 401, R"({"ok":false})"},
      {"wrong key", wrongKey, 401, R"({"ok":false})"},
      {"601 s old", stale, 401, R"({"ok":false})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RawReply reply = call(rig.port(), c.request);
    EXPECT_EQ(reply.status, c.status);
    if (c.body) EXPECT_EQ(reply.body, QByteArray(c.body));
  }
  EXPECT_TRUE(printer.received().isEmpty()) << "nothing refused reaches the printer";
}

TEST_F(ProxyPrintServerTest, ListsOnlySharedPhysicalPrinters) {
  const RawReply reply = call(rig.port(), get("/printers"));
  ASSERT_EQ(reply.status, 200);
  const QJsonArray list = json(reply).toArray();
  // Of the four stations, p2 falls out because it is not shared and r1 because it is relayed
  // although shared.
  ASSERT_EQ(list.size(), 1) << reply.body.toStdString();
  const QJsonObject p1 = list[0].toObject();
  EXPECT_EQ(p1[qs("id")].toString(), qs("p1"));
  EXPECT_EQ(p1[qs("type")].toString(), qs("tcp"));
  EXPECT_EQ(p1[qs("paperSize")].toString(), qs("mm80"));
  EXPECT_EQ(p1[qs("mode")].toString(), qs("receipt"));
  EXPECT_EQ(p1[qs("deviceType")].toString(), qs("thermal"));
  // The member has to be present with a null value: Qt reports a missing key as undefined, and
  // isNull is false for that.
  EXPECT_TRUE(p1[qs("modelName")].isNull());
  EXPECT_EQ(p1[qs("billTypes")].toArray().size(), 1);
}

TEST_F(ProxyPrintServerTest, PrintsAJobOnceWithinTenMinutesOfItsId) {
  ScopedFixedClock clock(QDateTime::currentMSecsSinceEpoch() * 1000);
  auto printNow = [&] {
    RelayCall c = print("p1", "job-1", "RECEIPT-BYTES");
    // The call is timed by the fixed clock, in seconds, so it stays fresh after the clock is
    // advanced and the job id alone decides whether it prints.
    c.time = clock->nowMicroseconds() / 1000000;
    return call(rig.port(), c);
  };
  RawReply first = printNow();
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, QByteArray(R"({"ok":true,"status":"ready"})"));
  // The relay's own initialise command, then the job; the delivery check may follow.
  const QByteArray received = printer.received();
  const qsizetype job = received.indexOf("RECEIPT-BYTES");
  // Strictly greater than zero: some bytes have to come before the job, and the next check looks
  // for the initialise command among them.
  ASSERT_GT(job, 0) << received.toHex().toStdString();
  EXPECT_TRUE(received.left(job).contains("\x1b\x40")) << received.toHex().toStdString();

  // 599 seconds after the first print the id is still remembered. The retry gets the same answer
  // as the first call, but nothing more reaches the printer.
  clock->advance(599LL * 1000000);
  RawReply retried = printNow();
  EXPECT_EQ(retried.body, QByteArray(R"({"ok":true,"status":"ready"})"));
  EXPECT_EQ(printer.received().count("RECEIPT-BYTES"), 1) << "a retried id within 600 s";

  // Now 601 seconds have passed since the first print but only 2 since the retry. Printing again
  // shows that the window runs from the first job and that a retry does not extend it.
  clock->advance(2LL * 1000000);
  EXPECT_EQ(printNow().status, 200);
  EXPECT_EQ(printer.received().count("RECEIPT-BYTES"), 2) << "printed again after 600 s";
}

TEST_F(ProxyPrintServerTest, TwinJobsArrivingTogetherPrintOnce) {
  // Both requests are sent before either is waited for, so the second can arrive while the first
  // is still printing. It must share that job's result: it is neither printed again nor refused as
  // a duplicate.
  test::PendingCall a(rig.port(), test::requestBytes(print("p1", "twin", "TWIN-JOB")));
  test::PendingCall b(rig.port(), test::requestBytes(print("p1", "twin", "TWIN-JOB")));
  ASSERT_TRUE(a.wait());
  ASSERT_TRUE(b.wait());
  EXPECT_EQ(a.reply().body, QByteArray(R"({"ok":true,"status":"ready"})"));
  EXPECT_EQ(b.reply().body, QByteArray(R"({"ok":true,"status":"ready"})"));
  EXPECT_EQ(printer.received().count("TWIN-JOB"), 1);
}

TEST_F(ProxyPrintServerTest, ABodyChangedAfterSigningIsRefused) {
  QByteArray bytes = test::requestBytes(print("p1", "j-body", "PAY-10"));
  // The replacement has the same length, so Content-Length still fits and the signature is the
  // only thing that no longer matches.
  bytes.replace("PAY-10", "PAY-99");
  EXPECT_EQ(test::rawExchange(rig.port(), bytes).status, 401);
  EXPECT_TRUE(printer.received().isEmpty());
}

// None of these requests carries a signature, yet they get 413, 400, 431 and 411 instead of 401.
// Size and framing are therefore judged before the signature, and a body that is too long is
// refused without being read.
TEST_F(ProxyPrintServerTest, RefusesOversizedAndMalformedRequests) {
  // The length alone decides: the body is never sent.
  const QByteArray tooLong =
      "POST /print HTTP/1.1\r\nX-Printer-Id: p1\r\nX-Job-Id: big\r\nContent-Length: "
      "26214401\r\n\r\n";
  struct Case {
    const char* what;
    QByteArray bytes;
    int status;
  };
  // The limits are crossed narrowly where a number is given: 26214401 is 25 MiB (26214400) plus
  // one byte, and a header value of 17 * 1024 = 17408 bytes is more than the 16384 allowed.
  const Case cases[] = {
      {"declared length over the limit", tooLong, 413},
      {"malformed request line", "PRINT\r\n\r\n", 400},
      {"header block over 16 KiB", "GET /health HTTP/1.1\r\nX: " + QByteArray(17 * 1024, 'a'), 431},
      {"chunked body", "POST /print HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RawReply reply = test::rawExchange(rig.port(), c.bytes);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, QByteArray(R"({"ok":false})"));
  }
}

TEST_F(ProxyPrintServerTest, AnswersThePrintersStatus) {
  // Replaces the fixture's ready replies. The print route then reports the state next to ok:false,
  // while the status route sends the state alone.
  printer.answerStatus(1, QByteArray::fromHex("1e"));
  printer.answerStatus(2, QByteArray::fromHex("16"));
  EXPECT_EQ(call(rig.port(), print("p1", "j-cover", "X")).body,
            QByteArray(R"({"ok":false,"status":"coverOpen"})"));
  EXPECT_EQ(call(rig.port(), get("/status/p1")).body, QByteArray(R"({"status":"coverOpen"})"));

  // Nothing listens on the station's port any more.
  quint16 closedPort = 0;
  {
    // Port 0 lets the system pick a free port. The probe closes at the end of the block, which
    // leaves a port number that refuses connections.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  // The server is already running. It has to use the new stations and shared ids for the next
  // request without a restart.
  rig.stations = {tcpStation("gone", closedPort)};
  rig.shared = {qs("gone")};
  // The same dead port has two names: a status query calls it offline, a print job calls it
  // connectFailed.
  EXPECT_EQ(call(rig.port(), get("/status/gone")).body, QByteArray(R"({"status":"offline"})"));
  EXPECT_EQ(call(rig.port(), print("gone", "j-gone", "X")).body,
            QByteArray(R"({"ok":false,"status":"connectFailed"})"));
}

// A spooler printer has no status query: its probe answers unknown, offline for a stopped
// queue. Opening it by name would end a job's handle, so the probe waits for the printer's queue.
TEST(ProxyPrintServerSpooler, ProbesASpoolerPrinterOnlyWhenItsQueueIsFree) {
  QStringList calls;
  QVariantMap state{{qs("ready"), true}};
  // The invoker is set for the whole class, not for one connector, and it refers to the locals
  // calls and state. It is cleared at the end of the test so that later connectors do not reach
  // them.
  printer_bridge::USBPrinterConnector::setChannelInvoker(
      [&](QString method, QVariantMap) -> QCoro::Task<printer_bridge::ChannelAnswer> {
        calls.append(method);
        // Reads state at the time of the call, so the test can change the printer's condition
        // later. The other methods are just recorded and answered with success.
        if (method == qs("getPrinterState"))
          co_return printer_bridge::ChannelAnswer::success(state);
        co_return printer_bridge::ChannelAnswer::success(1);
      });
  StationPrinterDeps deps = {};
  deps.log = [](LogLevel, const QString&) {};
  deps.random = [] { return 0.0; };
  deps.connectors =
      [](printer_bridge::DeviceKind) -> printer_bridge::PrinterManager::ConnectorFactory {
    return [] { return std::make_unique<printer_bridge::USBPrinterConnector>(); };
  };
  // Starts from a tcp station and turns it into a spooler printer; the type and the two names are
  // what differ.
  POSPrinterDevice spooler = tcpStation("u1", 9100);
  spooler.type = ConnectionType::usb;
  spooler.connectionName = qs("Bar spooler");
  spooler.portName = qs("bar-queue");
  RelayRig rig;
  rig.stations = {spooler};
  rig.shared = {qs("u1")};
  rig.start(ProxyJobWriter(deps));

  // A job of this station holds the printer.
  CoroGate job;
  // The job must use the same queue name as the server's probe, derived from the station's primary
  // id. Under another name the probe would not wait behind it and the test would prove nothing.
  auto held = QueueManager::instance().add(printerQueueName(*spooler.primaryId()),
                                           [&job]() -> QCoro::Task<> { co_await job.wait(); });
  // Waits until the job is really running inside the queue. Otherwise the probe could get in
  // first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return job.hasWaiters(); }, 5000));
  test::PendingCall probe(rig.port(), test::requestBytes(get("/status/u1")));
  // No answer within 300 ms is the expected result here, and the empty call list shows that the
  // probe has not touched the printer either.
  EXPECT_FALSE(probe.wait(300));
  EXPECT_TRUE(calls.isEmpty()) << "the printer was opened while a job held it";
  job.open();
  ASSERT_TRUE(probe.wait());
  // The printer reports ready, but the answer is unknown, since a spooler's ready flag says
  // nothing about the device itself.
  EXPECT_EQ(probe.reply().body, QByteArray(R"({"status":"unknown"})"));
  EXPECT_TRUE(calls.contains(qs("connectPrinter")));
  EXPECT_EQ(calls.last(), qs("closePrinter")) << "the probe lets the printer go";

  // The queue is free now, so this probe is answered at once; ready:false is what turns unknown
  // into offline.
  state = {{qs("ready"), false}, {qs("message"), qs("queue stopped")}};
  EXPECT_EQ(call(rig.port(), get("/status/u1")).body, QByteArray(R"({"status":"offline"})"));
  printer_bridge::USBPrinterConnector::setChannelInvoker({});
}

TEST(ProxyPrintServerLimits, EndsAJobPastItsLimitBeforeTheNextOne) {
  FakePrinter printer(4096);
  answerReady(printer);
  // The printer stops reading after 64 KiB while the job is 4 MiB. Once the socket buffers are
  // full the write stalls, and the job can end only through the limit.
  printer.pauseReadingAfter(64 * 1024);
  RelayRig rig;
  rig.stations = {tcpStation("p1", printer.port())};
  rig.shared = {qs("p1")};
  rig.start(quietWriter());
  // Shortened to half a second so that the test need not wait for the normal limit, which is put
  // back before the second job.
  rig.server->setJobLimit(std::chrono::milliseconds(500));
  QElapsedTimer elapsed;
  elapsed.start();
  const RawReply stuck = call(rig.port(), print("p1", "stuck", QByteArray(4 * 1024 * 1024, 'x')));
  EXPECT_EQ(stuck.body, QByteArray(R"({"ok":false,"status":"connectFailed"})"));
  EXPECT_LT(elapsed.elapsed(), 5000) << "answered soon after the limit, not at the transport's own";
  // Reading goes on so that the fake printer can take the next job. The usual limit returns too,
  // or the next job would have just 500 ms, including any wait behind the overrun one.
  printer.resumeReading();
  rig.server->setJobLimit(ProxyPrintServer::kJobLimit);
  EXPECT_EQ(call(rig.port(), print("p1", "next", "NEXT")).body,
            QByteArray(R"({"ok":true,"status":"ready"})"))
      << "the queue goes on once the overrun session has ended";
}

// A printer whose connection opens only when the test lets it.
class GatedConnector : public printer_bridge::PrinterConnector {
 public:
  // Keeps a reference, so the gate has to outlive the connectors. The connectors of a test share
  // one gate, and a single open releases them together.
  explicit GatedConnector(CoroGate& gate) : gate_(gate) {}
  QCoro::Task<bool> connect(printer_bridge::DeviceConnectorPtr) override {
    // A job suspended here keeps its place in the printer's queue, which is how the load test
    // piles up jobs without a real printer.
    co_await gate_.wait();
    co_return true;
  }
  QCoro::Task<bool> send(QByteArray, printer_bridge::DeviceConnectorPtr) override {
    co_return true;
  }
  QCoro::Task<bool> disconnect(std::optional<int>, printer_bridge::DeviceConnectorPtr) override {
    co_return true;
  }
  QCoro::Task<PrinterStatus> checkStatus(std::chrono::milliseconds) override {
    co_return PrinterStatus::ready;
  }

 private:
  CoroGate& gate_;
};

TEST(ProxyPrintServerLoad, RefusesTheEleventhJobOfOnePrinterOnly) {
  CoroGate gate;
  StationPrinterDeps deps;
  deps.log = [](LogLevel, const QString&) {};
  deps.connectors =
      [&gate](printer_bridge::DeviceKind) -> printer_bridge::PrinterManager::ConnectorFactory {
    return [&gate] { return std::make_unique<GatedConnector>(gate); };
  };
  RelayRig rig;
  POSPrinterDevice busy = tcpStation("busy", 9100);
  POSPrinterDevice other = tcpStation("other", 9100);
  other.ip = qs("127.0.0.9");  // another physical printer: its own key
  rig.stations = {busy, other};
  rig.shared = {qs("busy"), qs("other")};
  rig.start(ProxyJobWriter(deps));

  std::vector<std::unique_ptr<test::PendingCall>> jobs;
  // The ids differ on purpose, busy-0 to busy-9: equal ids would be joined into one job and the
  // count would not reach ten.
  for (int i = 0; i < 10; ++i) {
    const QByteArray id = "busy-" + QByteArray::number(i);
    jobs.push_back(std::make_unique<test::PendingCall>(
        rig.port(), test::requestBytes(print("busy", id.constData(), "B"))));
  }
  // A waiter at the gate shows just that the first job has reached its connection; the rest queue
  // behind it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.hasWaiters(); }, 5000));
  // Every one of the ten has been counted in before the eleventh arrives.
  QTest::qWait(0);
  const RawReply eleventh = call(rig.port(), print("busy", "busy-10", "B"));
  EXPECT_EQ(eleventh.status, 503);
  // Sent while the first printer is full. The limit is counted per physical printer, so this job
  // is accepted and then hangs at the same closed gate.
  test::PendingCall elsewhere(rig.port(), test::requestBytes(print("other", "other-1", "O")));
  EXPECT_FALSE(elsewhere.wait(300)) << "the other printer's job waits instead of being refused";

  // Releases both printers. The ten accepted jobs must still succeed, so refusing the eleventh has
  // not disturbed them.
  gate.open();
  for (auto& job : jobs) {
    ASSERT_TRUE(job->wait());
    EXPECT_EQ(job->reply().status, 200);
  }
  ASSERT_TRUE(elsewhere.wait());
  EXPECT_EQ(elsewhere.reply().body, QByteArray(R"({"ok":true,"status":"ready"})"));
}

TEST(ProxyPrintServerLoad, ServesSixteenConnectionsAtOnceAndQueuesTheRest) {
  RelayRig rig;
  rig.start(quietWriter());
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  // These sockets connect and send nothing. An open connection takes a place even without a
  // request.
  for (int i = 0; i < ProxyPrintServer::kMaxConnections; ++i) {
    idle.push_back(std::make_unique<QTcpSocket>());
    idle.back()->connectToHost(QHostAddress::LocalHost, rig.port());
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::all_of(idle.begin(), idle.end(), [](const auto& s) {
          return s->state() == QAbstractSocket::ConnectedState;
        });
      },
      5000));
  // The health route needs no signature, so plain text is enough and the delay can come only from
  // the connection limit.
  test::PendingCall late(rig.port(), "GET /health HTTP/1.1\r\n\r\n");
  EXPECT_FALSE(late.wait(300)) << "the seventeenth waits while sixteen are open";
  // Aborting drops the connection at once, which frees one place for the waiting peer.
  idle.front()->abort();
  ASSERT_TRUE(late.wait(5000));
  EXPECT_EQ(late.reply().status, 200);
}

// A connection that sends nothing is closed after ten seconds without an answer, which frees
// its place for a peer waiting behind the sixteen.
TEST(ProxyPrintServerLoad, ClosesAConnectionIdleForTenSeconds) {
  RelayRig rig;
  rig.start(quietWriter());
  std::vector<std::unique_ptr<test::PendingCall>> idle;
  // The peers send the start of a request line and then stop, so a half-sent request has to run
  // into the idle limit as well.
  for (int i = 0; i < ProxyPrintServer::kMaxConnections; ++i)
    idle.push_back(std::make_unique<test::PendingCall>(rig.port(), QByteArray("GET /hea")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::all_of(idle.begin(), idle.end(), [](const auto& c) {
          return c->socket().state() == QAbstractSocket::ConnectedState;
        });
      },
      5000));
  QElapsedTimer elapsed;
  elapsed.start();
  // With the places taken, this request can be answered only after the server has closed one of
  // the idle connections, so its waiting time measures the limit.
  test::PendingCall late(rig.port(), "GET /health HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(late.wait(15000));
  const auto waited = elapsed.elapsed();
  EXPECT_EQ(late.reply().status, 200);
  // The timer starts after the idle sockets have connected, so the measured time may be a little
  // short of the limit. With ten seconds the accepted range is 9500 ms up to 13000 ms, inside the
  // 15000 ms waited above.
  EXPECT_GE(waited, ProxyPrintServer::kIdleLimit.count() - 500);
  EXPECT_LT(waited, ProxyPrintServer::kIdleLimit.count() + 3000);
  for (const auto& c : idle) {
    EXPECT_TRUE(c->done()) << "closed by the server";
    EXPECT_EQ(c->reply().status, 0) << "without an answer";
  }
}

TEST(ProxyPrintServerLifecycle, BindsOneAddressOnceAndReportsWhatFails) {
  RelayRig rig;
  rig.start(quietWriter());
  ASSERT_EQ(rig.server->status(), ProxyPrintServerStatus::running);
  ASSERT_EQ(rig.server->boundAddress(), QHostAddress(QHostAddress::LocalHost));
  const quint16 port = rig.port();
  rig.server->start();
  EXPECT_EQ(rig.port(), port) << "a second start binds nothing";

  // The same port on another loopback address is refused, which shows that the server listens on
  // its one address and not on all interfaces.
  test::PendingCall other(port, "GET /health HTTP/1.1\r\n\r\n", qs("127.0.0.2"));
  ASSERT_TRUE(other.wait(5000));
  EXPECT_EQ(other.socket().error(), QAbstractSocket::ConnectionRefusedError);

  RelayRig taken;
  // The first server still holds the port, so this start has to fail with an error state and the
  // port as the reason.
  taken.start(quietWriter(), port);
  EXPECT_EQ(taken.server->status(), ProxyPrintServerStatus::error);
  EXPECT_TRUE(taken.logged(qs("[PROXY-PRINT] bind failed: port %1 in use").arg(port)));
  EXPECT_EQ(taken.server->failure(), ProxyPrintServerFailure::port);

  // Stopping has to release the port, since the next start binds the same one. That start reuses
  // the failed server object and must also clear its recorded failure.
  rig.server->stop();
  EXPECT_EQ(rig.server->status(), ProxyPrintServerStatus::stopped);
  taken.server->start();
  EXPECT_EQ(taken.server->status(), ProxyPrintServerStatus::running) << "a later start tries again";
  EXPECT_EQ(taken.server->failure(), ProxyPrintServerFailure::none);
}

TEST(ProxyPrintServerLifecycle, BindsNothingWithoutOneLanAddress) {
  struct Case {
    const char* what;
    std::vector<LanAddress> lan;
    std::optional<QString> chosen;
    const char* line;  // the start of a logged line
  };
  // With two private addresses the server does not pick one itself; it logs both and stays unbound
  // until one is chosen. The third case has a choice, but binding to it fails.
  const Case cases[] = {
      {"none", {}, {}, "[PROXY-PRINT][DIAG] not bound: no private LAN address found"},
      {"several",
       {{qs("eth0"), QHostAddress(qs("192.168.1.9"))}, {qs("wlan0"), QHostAddress(qs("10.0.0.4"))}},
       {},
       "[PROXY-PRINT][DIAG] not bound: several private LAN addresses (eth0=192.168.1.9, "
       "wlan0=10.0.0.4); choose one in the printer settings"},
      // Chosen earlier, and no longer this station's (a documentation address, never local).
      {"gone", {}, qs("192.0.2.1"), "[PROXY-PRINT] bind failed: port 0: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<QString> lines;
    ProxyPrintServerDeps deps;
    deps.readEnabled = [] { return true; };
    // The callbacks refer to the loop's case, which outlives the server created in the same pass.
    deps.lanAddresses = [&c] { return c.lan; };
    deps.readAddress = [&c] { return c.chosen; };
    deps.port = 0;
    deps.log = [&lines](LogLevel, const QString& line) { lines.push_back(line); };
    ProxyPrintServer server(std::move(deps));
    std::vector<ProxyPrintServerStatus> seen;
    // The list must hold exactly one entry, so the server goes straight to error without reporting
    // running first, and adding a listener does not itself trigger a call.
    server.addStatusListener([&seen](ProxyPrintServerStatus s) { seen.push_back(s); });
    server.start();
    EXPECT_EQ(server.status(), ProxyPrintServerStatus::error);
    EXPECT_FALSE(server.boundAddress());
    EXPECT_EQ(seen, std::vector<ProxyPrintServerStatus>{ProxyPrintServerStatus::error});
    // A chosen address that is gone counts as noAddress although its log line says that the bind
    // failed. The reason port is what a port already in use gives.
    EXPECT_EQ(server.failure(), ProxyPrintServerFailure::noAddress);
    // Compared by the start of the line, because the text after "port 0: " depends on the system.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&c](const QString& line) {
      return line.startsWith(qs(c.line));
    })) << QStringList(lines.begin(), lines.end()).join(u'\n').toStdString();
  }
}

TEST(ProxyPrintServerSources, ServesOnlyLoopbackAndPrivatePeers) {
  struct Case {
    const char* address;
    bool allowed;
  };
  const Case cases[] = {{"10.0.0.1", true},        {"172.31.255.255", true},  {"192.168.1.9", true},
                        {"127.0.0.1", true},       {"::ffff:10.0.0.1", true}, {"172.32.0.1", false},
                        {"100.64.0.1", false},     {"169.254.1.1", false},    {"8.8.8.8", false},
                        {"::ffff:8.8.8.8", false}, {"fe80::1", false}};
  for (const Case& c : cases)
    EXPECT_EQ(isLanPeer(QHostAddress(qs(c.address))), c.allowed) << c.address;
}

TEST(ProxyPrintServerSources, RefusesAPeerTheJudgeRefuses) {
  ProxyPrintServerDeps deps;
  deps.readEnabled = [] { return true; };
  deps.readAddress = [] { return std::optional<QString>(qs("127.0.0.1")); };
  deps.port = 0;
  // Replaces the normal judge, which would let this loopback peer in. The health route otherwise
  // answers 200 without a signature, so the 403 shows that the peer check applies to it too.
  deps.peerAllowed = [](const QHostAddress&) { return false; };
  deps.log = [](LogLevel, const QString&) {};
  ProxyPrintServer server(std::move(deps));
  server.start();
  const RawReply reply = test::rawExchange(server.port(), "GET /health HTTP/1.1\r\n\r\n");
  EXPECT_EQ(reply.status, 403);
  EXPECT_EQ(reply.body, QByteArray(R"({"ok":false})"));
}

}  // namespace
}  // namespace zelmora
