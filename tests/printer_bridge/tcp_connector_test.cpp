#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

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
    EXPECT_TRUE(run(connector.disconnect(0)));
  }
}

TEST(TcpConnectorStatus, NonMatchingFirstByteIsUsedWhenNothingBetterArrives) {
  FakePrinter printer;
  printer.answerStatus(1, hex("08"));  // offline bit, but not a status byte under the mask
  printer.answerStatus(2, hex("12"));
  printer.answerStatus(4, hex("12"));
  EXPECT_EQ(statusOnNewConnection(printer), PrinterStatus::offline);
}

TEST(TcpConnectorStatus, SilentPrinterIsUnknownUntilItOnceAnswered) {
  FakePrinter printer;
  {
    TCPPrinterConnector connector;
    ASSERT_TRUE(run(connector.connect(station(printer.port()))));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(connector.checkStatus(100ms)), PrinterStatus::unknown);
    // DLE EOT 1 then automatic status back, each bounded by 2 s.
    EXPECT_GE(clock.elapsed(), 3900);
    EXPECT_LT(clock.elapsed(), 6000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.received().size() >= 9; }, 3000));
    EXPECT_EQ(printer.received(), hex("10 04 01 1d 61 ff 1d 61 00"));
    run(connector.disconnect(0));
  }
  printer.answerStatus(1, hex("16"));
  printer.answerStatus(4, hex("12"));
  EXPECT_EQ(statusOnNewConnection(printer), PrinterStatus::ready);
  printer.goSilent();
  EXPECT_EQ(statusOnNewConnection(printer), PrinterStatus::notResponding);
}

TEST(TcpConnectorStatus, PrinterThatHangsUpAnswersAtOnce) {
  FakePrinter printer;
  TCPPrinterConnector connector;
  ASSERT_TRUE(run(connector.connect(station(printer.port()))));
  printer.dropConnections();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !connector.isConnected(); }, 3000));
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::unknown);
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_FALSE(run(connector.send(hex("1b 40"))));
  EXPECT_TRUE(run(connector.disconnect(0)));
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
