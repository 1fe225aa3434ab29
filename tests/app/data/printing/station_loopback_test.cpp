// Station operations through the real network transport against a test printer on 127.0.0.1.

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <chrono>

#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/station_printer.h"
#include "app/data/printing/station_session.h"
#include "printer_bridge/src/commands/tsc/tsc_data_formatter.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using printer_bridge::PrinterStatus;
using test::qs;
using zelmora_test::FakePrinter;
using zelmora_test::runTask;

const QByteArray kLabelStatusQuery("\x1B!?", 3);

// Takes nothing but the port from the fake printer, so the printer must exist first and the two
// sides meet through a socket alone. The stalled-printer test shortens the timeout to 500 ms.
StationPrinter stationOn(const FakePrinter& printer,
                         DevicePrinterMode mode = DevicePrinterMode::receipt,
                         std::chrono::milliseconds timeout = 5000ms) {
  POSPrinterDevice s;
  s.id = qs("st-loop");
  s.name = qs("Counter");
  s.type = ConnectionType::tcp;
  s.ip = qs("127.0.0.1");
  s.port = printer.port();
  s.paperSize = DevicePaperSize::mm80;
  s.mode = mode;
  StationPrinterDeps deps;
  deps.random = [] { return 0.0; };
  deps.log = [](LogLevel, const QString&) {};
  deps.networkTimeout = timeout;
  return StationPrinter(std::move(s), std::move(deps));
}

// Sets the status answers that let a receipt station past its check at open, so call it before
// print(). Label stations are answered through answerLabelStatus() instead.
void answerReady(FakePrinter& printer) {
  printer.answerStatus(1, QByteArray::fromHex("16"));
  printer.answerStatus(4, QByteArray::fromHex("12"));
}

// Bands of four black and four white rows: rows 0 to 3 are black, 4 to 7 white, 8 to 11 black
// again. Known rows let a test check pixels after the round trip.
QImage stripes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < height; y += 8) painter.fillRect(0, y, width, 4, Qt::black);
  return image;
}

// Holds the session by reference across awaits, so the caller must await it while the session
// lives. With lines = 2 it prints the heading, "Item 1" with "1.00", "Item 2" with "2.00", then
// cuts.
QCoro::Task<> receipt(StationSession& s, int lines) {
  co_await s.text(qs("Zelmora Cafe"), printer_bridge::PosStyles::centered());
  for (int i = 1; i <= lines; ++i) co_await s.textAsRow(qs("Item %1").arg(i), qs("%1.00").arg(i));
  co_await s.cut();
}

// Fails the test when the operation did not end with StationWriteError; gives its text.
QString writeError(StationPrinter& station, StationPrinter::SessionBody body) {
  try {
    runTask(station.print(std::move(body)), 15000);
  } catch (const StationWriteError& e) {
    return QString::fromUtf8(e.what());
  }
  // ADD_FAILURE does not stop the test, so the empty text returned next also fails the caller's
  // check on the message.
  ADD_FAILURE() << "the operation did not fail with a write error";
  return {};
}

TEST(StationLoopbackTest, ReceiptArrivesWholeAndReadsBack) {
  FakePrinter printer;
  answerReady(printer);
  StationPrinter station = stationOn(printer);
  runTask(station.print([](StationSession& s) -> QCoro::Task<> {
    co_await s.text(qs("Bàn 5"));
    co_await s.image(stripes(s.printWidth().dots, 48));
    co_await receipt(s, 2);
  }));
  const auto out = zelmora_test::readEscPos(printer.receivedOn(0));
  const QStringList lines = out.textLines();
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], qs("Ban 5"));
  EXPECT_EQ(lines[1], qs("[image 576x48]"));
  // 80 mm paper gives 48 columns here: 6 characters of name, 38 spaces and 4 of price.
  EXPECT_EQ(lines[3], qs("Item 1") + QString(38, QLatin1Char(' ')) + qs("1.00"));
  EXPECT_EQ(out.cuts, 1);
  ASSERT_EQ(out.images.size(), 1u);
  EXPECT_EQ(out.images[0].pixelColor(10, 1), QColor(Qt::black));
  EXPECT_EQ(out.images[0].pixelColor(10, 5), QColor(Qt::white));
  EXPECT_TRUE(out.unknown.isEmpty()) << out.unknown.toHex().toStdString();
}

TEST(StationLoopbackTest, LabelStationSendsLabelCommandsOnly) {
  FakePrinter printer;
  printer.answerLabelStatus(0x00);
  StationPrinter station = stationOn(printer, DevicePrinterMode::label);
  runTask(station.print([](StationSession& s) -> QCoro::Task<> {
    printer_bridge::TscDataFormatter label;
    label.initialPrinter();
    label.sizeByMn(50, 30);
    label.gapByMn();
    label.cls();
    label.text(qs("Trà sữa"), 10, 10);
    label.print();
    co_await s.send(label.build());
  }));
  const QByteArray received = printer.receivedOn(0);
  ASSERT_TRUE(received.startsWith(kLabelStatusQuery)) << "status is asked in the label language";
  QByteArray job = received;
  // Removes every copy of the query, since its own ESC byte would trip the check below and its
  // place at the front would hide the first label command.
  job.replace(kLabelStatusQuery, QByteArray());
  EXPECT_TRUE(job.startsWith("INITIALPRINTER")) << job.left(40).toStdString();
  EXPECT_FALSE(job.contains('\x1B')) << "no receipt command reached the label printer";
  EXPECT_TRUE(job.contains("\"Tra sua\""));
}

TEST(StationLoopbackTest, LabelPrinterOutOfPaperIsRefusedAtTheGate) {
  FakePrinter printer;
  printer.answerLabelStatus(0x04);
  StationPrinter station = stationOn(printer, DevicePrinterMode::label);
  bool bodyRan = false;
  try {
    runTask(station.print([&bodyRan](StationSession&) -> QCoro::Task<> {
      bodyRan = true;
      // co_return is what makes this lambda a coroutine; without it nothing would create the task
      // it has to return.
      co_return;
    }));
    ADD_FAILURE() << "a printer out of paper was printed to";
  } catch (const PrinterStatusException& e) {
    EXPECT_EQ(e.status(), PrinterStatus::paperOut);
  }
  EXPECT_FALSE(bodyRan);
  EXPECT_FALSE(printer.received().contains("INITIALPRINTER"));
}

TEST(StationLoopbackTest, PrinterHangingUpMidReceiptFailsTheOperation) {
  FakePrinter printer;
  answerReady(printer);
  // Forty rows of 48 columns are 1920 characters, so a close after 300 bytes falls well inside the
  // receipt.
  printer.hangUpAfter(300);
  StationPrinter station = stationOn(printer);
  const QString error =
      writeError(station, [](StationSession& s) -> QCoro::Task<> { co_await receipt(s, 40); });
  EXPECT_TRUE(error.contains(qs("closed the connection"))) << error.toStdString();
  EXPECT_EQ(printer.hangUps(), 1);
}

TEST(StationLoopbackTest, PrinterThatStopsReadingFailsAfterTheBound) {
  FakePrinter printer(4096);
  answerReady(printer);
  printer.pauseReadingAfter(1024);
  StationPrinter station = stationOn(printer, DevicePrinterMode::receipt, 500ms);
  QElapsedTimer clock;
  clock.start();
  const QString error = writeError(station, [](StationSession& s) -> QCoro::Task<> {
    // Even at one bit a dot, 576 x 2400 dots come to 172,800 bytes, far above the 4096 given to
    // the printer, so the write stalls once reading pauses.
    co_await s.image(stripes(s.printWidth().dots, 2400));
    co_await s.cut();
  });
  EXPECT_EQ(error, qs("printer stopped taking data: write timed out after 500 ms"));
  // 5000 ms is the default bound of stationOn(), so staying below it shows that the 500 ms given
  // here was used.
  EXPECT_LT(clock.elapsed(), 5000);
  printer.resumeReading();
}

// The dispatcher gives up on a job stuck in a write: the transport is reset at once rather than
// after its own bound, and nothing more is sent.
TEST(StationLoopbackTest, CancelledJobAbortsAStuckWrite) {
  FakePrinter printer(4096);
  answerReady(printer);
  printer.pauseReadingAfter(1024);
  StationPrinter station = stationOn(printer);
  PrintCancellation cancel;
  QTimer watch;
  // Polls while runTask() waits and cancels once 1024 bytes are in, where reading pauses;
  // cancelling earlier could stop the job before any write is stuck. The lambda refers to locals,
  // so the timer is declared after them and destroyed first.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (printer.received().size() >= 1024) cancel.cancel();
  });
  watch.start(10);
  QElapsedTimer clock;
  clock.start();
  bool cutSent = false;
  EXPECT_THROW(runTask(station.print(
                           [&cutSent](StationSession& s) -> QCoro::Task<> {
                             co_await s.image(stripes(s.printWidth().dots, 2400));
                             // Reached when the image write returns normally, so it stays false if
                             // cancelling throws out of that await.
                             cutSent = true;
                             co_await s.cut();
                           },
                           cancel),
                       10000),
               PrintTimeoutError);
  EXPECT_LT(clock.elapsed(), 3000) << "the 5 s write bound was waited for";
  EXPECT_FALSE(cutSent);
  printer.resumeReading();
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer.openConnections() == 0; }, 3000));
}

TEST(StationLoopbackTest, PrinterSilentAfterTheJobFailsIt) {
  FakePrinter printer;
  answerReady(printer);
  StationPrinter station = stationOn(printer);
  const QString error = writeError(station, [&printer](StationSession& s) -> QCoro::Task<> {
    // Goes silent inside the body because the status check at open still needs its answers; set
    // earlier, the job would not get this far.
    printer.goSilent();
    co_await receipt(s, 3);
  });
  EXPECT_EQ(error, qs("printer did not confirm the job"));
  // The text did arrive: this error means unconfirmed, not unprinted, so printing again could give
  // a second receipt.
  EXPECT_TRUE(
      zelmora_test::readEscPos(printer.receivedOn(0)).textLines().contains(qs("Zelmora Cafe")));
}

}  // namespace
}  // namespace zelmora
