#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <map>
#include <thread>
#include <vector>

#include "printer_bridge/src/connectors/tcp_connector.h"
#include "printer_test_util.h"
#include "tests/support/fake_printer.h"

using namespace printer_bridge;
using namespace std::chrono_literals;
using printer_test::hex;
using printer_test::run;
using zelmora_test::FakePrinter;

namespace {

std::shared_ptr<TCPPrinterDeviceConnector> station(quint16 port,
                                                   std::chrono::milliseconds timeout = 5000ms) {
  return std::make_shared<TCPPrinterDeviceConnector>("Kitchen", "127.0.0.1", port, timeout);
}

// Silent printers are remembered for the whole process, so each keeps its port to the end (it
// is never freed): a later printer on a reused port would be taken for it. The list holding
// them is never freed either, so they stay reachable and are no leak.
FakePrinter& lastingPrinter() {
  static auto* const kept = new std::vector<FakePrinter*>;
  kept->push_back(new FakePrinter);
  return *kept->back();
}

// One status read over a connection of its own, closed again afterwards.
std::optional<PrinterStatus> statusOnNewConnection(const FakePrinter& printer) {
  TCPPrinterConnector connector;
  if (!run(connector.connect(station(printer.port())))) {
    ADD_FAILURE() << "connect to the fake printer failed";
    return std::nullopt;
  }
  const PrinterStatus status = run(connector.checkStatus(2000ms));
  run(connector.disconnect(0));
  return status;
}

TEST(PrinterStatusTest, NamesAndBlocking) {
  const struct {
    PrinterStatus status;
    const char* name;
    bool blocking;
  } cases[] = {
      {PrinterStatus::ready, "ready", false},
      {PrinterStatus::offline, "offline", true},
      {PrinterStatus::coverOpen, "coverOpen", true},
      {PrinterStatus::paperOut, "paperOut", true},
      {PrinterStatus::paperNearEnd, "paperNearEnd", false},
      {PrinterStatus::error, "error", true},
      {PrinterStatus::notResponding, "notResponding", true},
      {PrinterStatus::unknown, "unknown", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toJson(c.status), c.name);
    EXPECT_EQ(fromJson<PrinterStatus>(c.name), c.status);
    EXPECT_EQ(isBlocking(c.status), c.blocking) << c.name;
  }
  EXPECT_EQ(fromJson<PrinterStatus>("Ready"), std::nullopt);
}

TEST(PrinterStatusTest, AutomaticStatusBackBlocks) {
  const struct {
    const char* block;
    PrinterStatus status;
  } cases[] = {
      {"10 00 00 00", PrinterStatus::ready},        {"30 00 0c 00", PrinterStatus::coverOpen},
      {"10 00 0c 00", PrinterStatus::paperOut},     {"10 40 00 00", PrinterStatus::error},
      {"10 08 00 00", PrinterStatus::error},        {"18 00 00 00", PrinterStatus::offline},
      {"10 00 03 00", PrinterStatus::paperNearEnd}, {"10 00 00", PrinterStatus::unknown},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PrinterStatusParser::parseAsb(hex(c.block)), c.status) << c.block;
  EXPECT_TRUE(PrinterStatusParser::isAsbFirstByte(0x10));
  EXPECT_TRUE(PrinterStatusParser::isAsbFirstByte(0x7c));
  EXPECT_FALSE(PrinterStatusParser::isAsbFirstByte(0x12));
  EXPECT_EQ(PrinterStatusParser::queryCommand(4), hex("10 04 04"));
}

struct StatusCase {
  const char* what;
  std::map<int, const char*> answers;  // DLE EOT n -> reply
  const char* asb;                     // reply to GS a FF, or none
  PrinterStatus status;
  const char* queries;  // what the printer must have received
};

TEST(TcpConnectorStatus, DecodesThePrinterAnswers) {
  const StatusCase cases[] = {
      {"ready", {{1, "16"}, {4, "12"}}, nullptr, PrinterStatus::ready, "10 04 01 10 04 04"},
      {"paper near end",
       {{1, "16"}, {4, "1e"}},
       nullptr,
       PrinterStatus::paperNearEnd,
       "10 04 01 10 04 04"},
      {"paper out", {{1, "16"}, {4, "72"}}, nullptr, PrinterStatus::paperOut, "10 04 01 10 04 04"},
      {"cover open",
       {{1, "1e"}, {2, "16"}},
       nullptr,
       PrinterStatus::coverOpen,
       "10 04 01 10 04 02"},
      {"offline, paper out",
       {{1, "1e"}, {2, "12"}, {4, "72"}},
       nullptr,
       PrinterStatus::paperOut,
       "10 04 01 10 04 02 10 04 04"},
      {"offline",
       {{1, "1e"}, {2, "12"}, {4, "12"}},
       nullptr,
       PrinterStatus::offline,
       "10 04 01 10 04 02 10 04 04"},
      {"offline by error",
       {{1, "1e"}, {2, "52"}},
       nullptr,
       PrinterStatus::error,
       "10 04 01 10 04 02"},
      {"matching byte after noise",
       {{1, "00 16"}, {4, "12"}},
       nullptr,
       PrinterStatus::ready,
       "10 04 01 10 04 04"},
      {"only automatic status back",
       {},
       "10 00 0c 00",
       PrinterStatus::paperOut,
       "10 04 01 1d 61 ff 1d 61 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrinter printer;
    for (const auto& [n, reply] : c.answers) printer.answerStatus(n, hex(reply));
    if (c.asb) printer.answerAsb(hex(c.asb));
    TCPPrinterConnector connector;
    ASSERT_TRUE(run(connector.connect(station(printer.port()))));
    EXPECT_EQ(run(connector.checkStatus(2000ms)), c.status);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return printer.received().size() >= hex(c.queries).size(); }, 3000));
    EXPECT_EQ(printer.received().toHex(' '), hex(c.queries).toHex(' '));
    // Asked again after the job, the printer still reports the same state.
    EXPECT_EQ(run(connector.disconnect(0)), !isBlocking(c.status));
  }
}

TEST(TcpConnectorStatus, NonMatchingFirstByteIsUsedWhenNothingBetterArrives) {
  FakePrinter printer;
  printer.answerStatus(1, hex("08"));  // offline bit, but not a status byte under the mask
  printer.answerStatus(2, hex("12"));
  printer.answerStatus(4, hex("12"));
  EXPECT_EQ(statusOnNewConnection(printer), PrinterStatus::offline);
}

// A printer silent in its first session is never asked again in this process; one that once
// answered keeps being asked, and its silence blocks.
TEST(TcpConnectorStatus, SilenceCostsTheTwoWaitsOnlyOnce) {
  FakePrinter& silent = lastingPrinter();
  {
    TCPPrinterConnector connector;
    ASSERT_TRUE(run(connector.connect(station(silent.port()))));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(connector.checkStatus(100ms)), PrinterStatus::unknown);
    // DLE EOT 1 then automatic status back, each bounded by 2 s.
    EXPECT_GE(clock.elapsed(), 3900);
    EXPECT_LT(clock.elapsed(), 6000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.received().size() >= 9; }, 3000));
    EXPECT_EQ(silent.received(), hex("10 04 01 1d 61 ff 1d 61 00"));
    // Without a status at open the job is judged by its delivery alone.
    EXPECT_TRUE(run(connector.send(hex("1b 40"))));
    EXPECT_TRUE(run(connector.disconnect(0)));
  }
  {
    // The printer runs on its own thread: the first job's last bytes may still be on their way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.received().endsWith(hex("1b 40")); }, 3000));
    silent.clearReceived();
    TCPPrinterConnector connector;
    ASSERT_TRUE(run(connector.connect(station(silent.port()))));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::unknown);
    EXPECT_LT(clock.elapsed(), 200);
    EXPECT_TRUE(run(connector.disconnect(0)));
    EXPECT_TRUE(silent.received().isEmpty());
  }

  FakePrinter answering;
  answering.answerStatus(1, hex("16"));
  answering.answerStatus(4, hex("12"));
  EXPECT_EQ(statusOnNewConnection(answering), PrinterStatus::ready);
  answering.goSilent();
  EXPECT_EQ(statusOnNewConnection(answering), PrinterStatus::notResponding);
}

TEST(TcpConnectorStatus, HangUpBeforeOrDuringTheCheckIsNotResponding) {
  for (const bool during : {true, false}) {
    SCOPED_TRACE(during ? "during" : "before");
    FakePrinter printer;
    TCPPrinterConnector connector;
    ASSERT_TRUE(run(connector.connect(station(printer.port()))));
    if (during) {
      printer.hangUpAfter(3);  // the first query
    } else {
      printer.dropConnections();
      ASSERT_TRUE(QTest::qWaitFor([&] { return !connector.isConnected(); }, 3000));
    }
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::notResponding);
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_FALSE(run(connector.send(hex("1b 40"))));
    EXPECT_FALSE(run(connector.disconnect(0)));
  }
}

TEST(TcpConnectorConnect, RefusedConnectionRaisesTheSocketError) {
  TCPPrinterConnector connector;
  const quint16 port = zelmora_test::unusedLoopbackPort();
  try {
    run(connector.connect(station(port)));
    FAIL() << "connect to a closed port succeeded";
  } catch (const PrinterConnectionError& e) {
    EXPECT_STREQ(e.what(), "Connection refused");
  }
  EXPECT_FALSE(run(connector.send(hex("1b 40"))));
  EXPECT_FALSE(run(connector.disconnect(0)));
}

TEST(TcpConnectorConnect, PrinterThatNeverAcceptsTimesOut) {
  zelmora_test::StuckPrinter printer;
  TCPPrinterConnector first;
  ASSERT_TRUE(run(first.connect(station(printer.port(), 300ms))));  // the one pending slot
  TCPPrinterConnector second;
  QElapsedTimer clock;
  clock.start();
  EXPECT_THROW(run(second.connect(station(printer.port(), 300ms))), PrinterConnectionError);
  EXPECT_GE(clock.elapsed(), 290);
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST(TcpConnectorConnect, PortOutsideTheTcpRangeIsRefusedNotWrapped) {
  FakePrinter printer;
  for (const int port : {printer.port() + 65536, -1, 0}) {
    SCOPED_TRACE(port);
    TCPPrinterConnector connector;
    EXPECT_THROW(run(connector.connect(
                     std::make_shared<TCPPrinterDeviceConnector>("Kitchen", "127.0.0.1", port))),
                 PrinterConnectionError);
  }
  EXPECT_EQ(printer.connectionCount(), 0);
}

TEST(TcpConnectorConnect, OtherRecordKindsAreNotConnected) {
  TCPPrinterConnector connector;
  EXPECT_FALSE(
      run(connector.connect(std::make_shared<USBPrinterDeviceConnector>("Bar", "POS-80"))));
  EXPECT_FALSE(run(connector.connect(nullptr)));
}

TEST(TcpConnectorSend, BytesArriveWholeInOrder) {
  FakePrinter printer;
  TCPPrinterConnector connector;
  ASSERT_TRUE(run(connector.connect(station(printer.port()))));
  for (const int size : {1, 2048, 2049, 7000}) {
    SCOPED_TRACE(size);
    printer.clearReceived();
    QByteArray payload(size, 0);
    for (int i = 0; i < size; ++i) payload[i] = static_cast<char>(i * 7 + size);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(run(connector.send(payload)));
    // One 10 ms pause between 2048-byte chunks, none after the last.
    const int pauses = size > 2048 ? (size - 1) / 2048 : 0;
    EXPECT_GE(clock.elapsed(), pauses * 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.received().size() >= size; }, 3000));
    EXPECT_EQ(printer.received(), payload);
  }
  EXPECT_TRUE(run(connector.disconnect(0)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer.openConnections() == 0; }, 3000));
}

TEST(TcpConnectorSend, PrinterThatStopsTakingBytesFailsTheSendWithinTheTimeout) {
  zelmora_test::StuckPrinter printer;
  TCPPrinterConnector connector;
  ASSERT_TRUE(run(connector.connect(station(printer.port(), 300ms))));
  // Line-sized sends until the network stack's buffers are full (a few MB on loopback).
  const QByteArray line(2048, 'x');
  std::optional<qint64> failedAfterMs;
  for (int i = 0; i < 8000 && !failedAfterMs; ++i) {
    QElapsedTimer clock;
    clock.start();
    if (!run(connector.send(line))) failedAfterMs = clock.elapsed();
  }
  ASSERT_TRUE(failedAfterMs.has_value()) << "16 MB were taken by a printer that reads nothing";
  EXPECT_GE(*failedAfterMs, 290);
  EXPECT_LT(*failedAfterMs, 2000);
  // What is still queued was never written, so closing cannot report success either.
  EXPECT_FALSE(run(connector.disconnect(0)));
}

TEST(TcpConnectorSend, DisconnectWaitsTheDelayBeforeClosing) {
  FakePrinter printer;
  TCPPrinterConnector connector;
  ASSERT_TRUE(run(connector.connect(station(printer.port()))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer.openConnections() == 1; }, 3000));
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(run(connector.disconnect()));
  EXPECT_GE(clock.elapsed(), 1000);
  EXPECT_LT(clock.elapsed(), 2000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer.openConnections() == 0; }, 3000));
}

TEST(TcpConnectorEpson, WithoutAServiceTheSwitchesAnswerFalse) {
  EXPECT_FALSE(run(TCPPrinterConnector::startEpsonDiscoveryService()));
  TCPPrinterConnector::setEpsonChannelInvoker([](QString) -> QCoro::Task<bool> {
    throw std::runtime_error("no handler");
    co_return true;
  });
  EXPECT_FALSE(run(TCPPrinterConnector::stopEpsonDiscoveryService()));
  QString called;
  TCPPrinterConnector::setEpsonChannelInvoker([&](QString method) -> QCoro::Task<bool> {
    called = method;
    co_return true;
  });
  EXPECT_TRUE(run(TCPPrinterConnector::startEpsonDiscoveryService()));
  EXPECT_EQ(called, "startEpsonDiscovery");
  TCPPrinterConnector::setEpsonChannelInvoker({});
}

TEST(TcpConnectorSend, AfterTheFirstHangUpEverySendFails) {
  FakePrinter printer;
  printer.hangUpAfter(300);
  TCPPrinterConnector connector;
  ASSERT_TRUE(run(connector.connect(station(printer.port()))));
  EXPECT_TRUE(run(connector.send(QByteArray(200, 'a'))));
  run(connector.send(QByteArray(200, 'b')));  // the printer takes part of it, then hangs up
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer.hangUps() == 1; }, 3000));
  for (int i = 0; i < 3; ++i) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(run(connector.send(QByteArray(50, 'c'))));
    EXPECT_LT(clock.elapsed(), 1000);
  }
  EXPECT_FALSE(run(connector.disconnect(0)));
  EXPECT_TRUE(connector.lastError().startsWith("printer closed the connection after"))
      << connector.lastError().toStdString();
  EXPECT_EQ(printer.received().size(), 300);
}

// A printer that reported its status at open is asked once more after the last byte.
TEST(TcpConnectorSend, DeliveryCheckAfterTheJob) {
  const struct {
    const char* what;
    std::map<int, const char*> after;  // the answers once the job is in; none: silent
    bool printed;
  } cases[] = {
      {"still ready", {{1, "16"}, {4, "12"}}, true},
      {"silent", {}, false},
      {"paper out", {{1, "1e"}, {2, "12"}, {4, "72"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrinter printer;
    printer.answerStatus(1, hex("16"));
    printer.answerStatus(4, hex("12"));
    TCPPrinterConnector connector;
    ASSERT_TRUE(run(connector.connect(station(printer.port()))));
    ASSERT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::ready);
    EXPECT_TRUE(run(connector.send(QByteArray(1000, 'x'))));
    printer.goSilent();
    for (const auto& [n, reply] : c.after) printer.answerStatus(n, hex(reply));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(connector.disconnect(0)), c.printed);
    EXPECT_LT(clock.elapsed(), 2500);  // one wait at most: 2 s and the 1 KB at the slow pace
    EXPECT_EQ(connector.lastError(), c.printed ? "" : "printer did not confirm the job");
  }

  // The printer hangs up in the middle of the check.
  FakePrinter printer;
  printer.answerStatus(1, hex("16"));
  printer.answerStatus(4, hex("12"));
  printer.hangUpAfter(6 + 100 + 1);
  TCPPrinterConnector connector;
  ASSERT_TRUE(run(connector.connect(station(printer.port()))));
  ASSERT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::ready);
  EXPECT_TRUE(run(connector.send(QByteArray(100, 'x'))));
  EXPECT_FALSE(run(connector.disconnect(0)));
  EXPECT_TRUE(connector.lastError().startsWith("printer closed the connection after "))
      << connector.lastError().toStdString();
}

// A printer whose buffer takes the whole job answers the query after it only once it has
// printed what came before: 30 KB at 10 KB/s answer 3 s after the last byte, past the 2 s
// a status query waits at open. Its answer, when it comes, is what judges the job.
TEST(TcpConnectorSend, ASlowPrinterIsJudgedByTheAnswerItGivesOnceItHasPrintedTheJob) {
  const struct {
    const char* what;
    std::map<int, const char*> status;  // DLE EOT answers, at open and after the job
    const char* asb;                    // the automatic status back block; none: not answered
    bool printed;
  } cases[] = {
      {"ready", {{1, "16"}, {4, "12"}}, nullptr, true},
      {"paper out at the end", {{1, "16"}, {4, "12"}}, nullptr, false},
      {"status by automatic status back only", {}, "10 00 00 00", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrinter printer;
    for (const auto& [n, reply] : c.status) printer.answerStatus(n, hex(reply));
    if (c.asb) printer.answerAsb(hex(c.asb));
    TCPPrinterConnector connector;
    ASSERT_TRUE(run(connector.connect(station(printer.port()))));
    ASSERT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::ready);
    printer.setPrintRate(10 * 1024);
    if (!c.printed) {
      // The roll runs out on the job's last lines: offline, paper end.
      printer.answerStatus(1, hex("1e"));
      printer.answerStatus(2, hex("12"));
      printer.answerStatus(4, hex("72"));
    }
    EXPECT_TRUE(run(connector.send(QByteArray(30 * 1024, 'x'))));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(connector.disconnect(0)), c.printed);
    EXPECT_GE(clock.elapsed(), 2500) << "judged before the printer reached the query";
    EXPECT_LT(clock.elapsed(), 5000) << "the answer was not taken when it came";
    EXPECT_EQ(connector.lastError(), c.printed ? "" : "printer did not confirm the job");
  }
}

// Two jobs at once: a silent printer's waits do not hold up the other one.
// A till's thread can be busy longer than the status wait (a receipt drawn, a loaded machine):
// the printer answers meanwhile, and its answer counts once the thread looks again.
TEST(TcpConnectorSend, AJobIsConfirmedByAnAnswerThatCameWhileTheThreadWasBusy) {
  FakePrinter printer;
  printer.answerStatus(1, hex("16"));
  printer.answerStatus(4, hex("12"));
  TCPPrinterConnector connector;
  ASSERT_TRUE(run(connector.connect(station(printer.port()))));
  ASSERT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::ready);
  EXPECT_TRUE(run(connector.send(QByteArray(1000, 'x'))));
  // Once the check after the job has gone out, the thread is busy for longer than its wait.
  // The printer holds its answer a little, so the watch below sees the query before the
  // answer is read, however fast the printer's own thread is.
  printer.setAnswerDelay(200);
  bool busied = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (busied || !printer.received().endsWith(hex("10 04 01"))) return;
    busied = true;
    std::this_thread::sleep_for(TCPPrinterConnector::kQueryTimeout + 500ms);
  });
  watch.start(1);
  EXPECT_TRUE(run(connector.disconnect(0)));
  EXPECT_TRUE(busied);
  EXPECT_EQ(connector.lastError(), "");
}

TEST(TcpConnectorStatus, SilentPrinterDoesNotDelayAnother) {
  FakePrinter& silent = lastingPrinter();
  FakePrinter answering;
  answering.answerStatus(1, hex("16"));
  answering.answerStatus(4, hex("12"));
  std::vector<std::string> finished;
  const auto job = [&](quint16 port, std::string name) -> QCoro::Task<> {
    TCPPrinterConnector connector;
    co_await connector.connect(station(port));
    co_await connector.checkStatus(2000ms);
    co_await connector.send(hex("1b 40 41 0a"));
    co_await connector.disconnect(0);
    finished.push_back(std::move(name));
  };
  auto first = job(silent.port(), "silent");
  auto second = job(answering.port(), "answering");
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 10000));
  EXPECT_EQ(finished, (std::vector<std::string>{"answering", "silent"}));
}

// A printer that stops reading 4 KB into a large raster: the job is cut off within the write
// time-out, and the next job first completes the image command the printer was left inside.
TEST(TcpConnectorSend, StalledJobIsAbortedAndTheNextJobRecovers) {
  FakePrinter printer(4096);
  printer.pauseReadingAfter(4096);
  QByteArray raster = hex("1d 76 30 00 48 00 00 07");  // 576 dots wide, 1792 lines
  raster.append(QByteArray(140 * 1024, '\x55'));
  {
    TCPPrinterConnector connector;
    ASSERT_TRUE(run(connector.connect(station(printer.port()))));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(run(connector.send(raster)));
    EXPECT_GE(clock.elapsed(), 4900);
    EXPECT_LT(clock.elapsed(), 5500);
    EXPECT_EQ(connector.lastError(), "printer stopped taking data: write timed out after 5000 ms");
    clock.restart();
    EXPECT_FALSE(run(connector.disconnect()));
    EXPECT_LT(clock.elapsed(), 100);
  }
  printer.resumeReading();
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer.openConnections() == 0; }, 3000));
  EXPECT_LT(printer.receivedOn(0).size(), raster.size());

  const QByteArray job = hex("1b 40") + QByteArray(3000, 'y');
  for (const QByteArray& lead : {QByteArray(1728, '\0'), QByteArray()}) {
    TCPPrinterConnector connector;
    ASSERT_TRUE(run(connector.connect(station(printer.port()))));
    EXPECT_TRUE(run(connector.send(job)));
    EXPECT_TRUE(run(connector.disconnect(0)));
    const int index = printer.connectionCount() - 1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return printer.receivedOn(index).size() >= lead.size() + job.size(); }, 3000));
    // After one clean job the printer is no longer treated as stalled.
    EXPECT_EQ(printer.receivedOn(index), lead + job);
  }
}

// A cancel leaves the printer inside a command only when it cuts a send short: one that comes
// once the job's bytes are all taken must not start the next job with the raster recovery.
TEST(TcpConnectorSend, ACancelRecoversTheNextJobOnlyWhenItCutACommand) {
  struct Case {
    const char* name;
    bool midSend;
    QByteArray lead;
  };
  const QByteArray job = hex("1b 40") + QByteArray(3000, 'y');
  for (const Case& c : {Case{"between whole sends", false, QByteArray()},
                        Case{"inside a raster", true, QByteArray(1728, '\0')}}) {
    SCOPED_TRACE(c.name);
    FakePrinter printer(4096);
    {
      TCPPrinterConnector connector;
      ASSERT_TRUE(run(connector.connect(station(printer.port()))));
      if (c.midSend) {
        printer.pauseReadingAfter(4096);
        QByteArray raster = hex("1d 76 30 00 48 00 00 07");
        raster.append(QByteArray(140 * 1024, '\x55'));
        QTimer::singleShot(200ms, [&connector] { connector.abort(); });
        EXPECT_FALSE(run(connector.send(raster)));
      } else {
        EXPECT_TRUE(run(connector.send(hex("1b 40 1b 61 01"))));
        connector.abort();
      }
      EXPECT_EQ(connector.lastError(), "print cancelled");
      EXPECT_FALSE(run(connector.disconnect(0)));
    }
    printer.resumeReading();
    TCPPrinterConnector connector;
    ASSERT_TRUE(run(connector.connect(station(printer.port()))));
    EXPECT_TRUE(run(connector.send(job)));
    EXPECT_TRUE(run(connector.disconnect(0)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return printer.receivedOn(1).size() >= c.lead.size() + job.size(); }, 3000));
    EXPECT_EQ(printer.receivedOn(1), c.lead + job);
  }
}

// A label printer left inside a bitmap is brought back with a line end, not receipt bytes; the
// write time-out is the record's.
TEST(TcpConnectorSend, StalledLabelJobRecoversWithALineEnd) {
  FakePrinter printer(4096);
  printer.pauseReadingAfter(1024);
  {
    TCPPrinterConnector connector;
    connector.setCommandLanguage(CommandLanguage::tsc);
    ASSERT_TRUE(run(connector.connect(station(printer.port(), 300ms))));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(run(connector.send("BITMAP 0,0,72,800,0," + QByteArray(72 * 800, '\xff'))));
    EXPECT_LT(clock.elapsed(), 800);
    EXPECT_EQ(connector.lastError(), "printer stopped taking data: write timed out after 300 ms");
  }
  printer.resumeReading();
  TCPPrinterConnector connector;
  connector.setCommandLanguage(CommandLanguage::tsc);
  ASSERT_TRUE(run(connector.connect(station(printer.port()))));
  EXPECT_TRUE(run(connector.send("PRINT 1\r\n")));
  EXPECT_TRUE(run(connector.disconnect(0)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer.receivedOn(1).size() >= 11; }, 3000));
  EXPECT_EQ(printer.receivedOn(1), "\r\nPRINT 1\r\n");
}

// A status byte has bits 1 and 4 set and bits 0 and 7 clear. Noise that breaks any one of these
// rules, and would change the answer if taken, is passed over for the valid byte behind it.
TEST(TcpConnectorStatus, OnlyAValidStatusByteEndsAQuery) {
  const struct {
    const char* what;
    const char* status1;
    const char* status4;
  } cases[] = {
      {"bit 0 set", "1b 16", "12"},           {"bit 7 set", "9a 16", "12"},
      {"bit 1 clear", "18 16", "12"},         {"bit 4 clear", "0a 16", "12"},
      {"paper bits in noise", "16", "6c 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrinter printer;
    printer.answerStatus(1, hex(c.status1));
    printer.answerStatus(2, hex("12"));
    printer.answerStatus(4, hex(c.status4));
    TCPPrinterConnector connector;
    ASSERT_TRUE(run(connector.connect(station(printer.port()))));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::ready);
    EXPECT_LT(clock.elapsed(), 1500);  // the valid byte ended each wait, not the 2 s limit
    EXPECT_EQ(printer.received().toHex(' '), hex("10 04 01 10 04 04").toHex(' '));
    EXPECT_TRUE(run(connector.disconnect(0)));
  }
}

}  // namespace
