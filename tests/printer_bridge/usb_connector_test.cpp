/*
 * Drives the USB connector against a scripted channel, and the built-in printer's connector by
 * itself, with no real printer. The fixture installs an invoker that logs each call as method plus
 * printer name, keeps the latest arguments and replies from a map that the test fills; run turns a
 * connector's coroutine into a plain result to compare. The invoker is set through a static
 * function and so is shared by the whole process: the fixture clears it after each test, and the
 * test without a channel depends on that.
 */
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "printer_bridge/printer_manager/printer_manager.h"
#include "printer_bridge/src/connectors/usb_connector.h"
#include "printer_test_util.h"

using namespace printer_bridge;
using namespace std::chrono_literals;
using printer_test::hex;
using printer_test::run;

namespace {

// Stands in for the plug-in's channel: records each call and answers from a script.
class RecordingChannel : public ::testing::Test {
 protected:
  // The lambda captures this, so it must not outlive the fixture; TearDown swaps in an empty
  // invoker before the fixture is destroyed.
  void SetUp() override {
    USBPrinterConnector::setChannelInvoker(
        [this](QString method, QVariantMap arguments) -> QCoro::Task<ChannelAnswer> {
          calls.push_back(method + " " + arguments.value("name").toString());
          lastArguments = arguments;
          const auto it = answers.find(method);
          // A method with no entry in answers gets the integer 1, the success reply, so a test
          // scripts only the replies it cares about.
          co_return it == answers.end() ? ChannelAnswer::success(int{1}) : it->second;
        });
  }
  void TearDown() override { USBPrinterConnector::setChannelInvoker({}); }

  static DeviceConnectorPtr spooler(const char* name) {
    return std::make_shared<USBPrinterDeviceConnector>("Counter", name);
  }

  std::map<QString, ChannelAnswer> answers;
  std::vector<QString> calls;
  QVariantMap lastArguments;
  USBPrinterConnector connector;
};

TEST_F(RecordingChannel, EachOperationIsOneCallAndOnlyTheIntegerOneSucceeds) {
  const struct {
    const char* what;
    ChannelAnswer answer;
    bool result;
  } cases[] = {
      {"1", ChannelAnswer::success(int{1}), true},
      {"1 as 64 bits", ChannelAnswer::success(qint64{1}), true},
      {"0", ChannelAnswer::success(int{0}), false},
      {"true", ChannelAnswer::success(true), false},
      {"error", ChannelAnswer::error("boom", "spooler gone"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* method : {"connectPrinter", "printBytes", "closePrinter"}) {
      SCOPED_TRACE(method);
      // Replacing the whole map leaves just one method scripted: when printBytes gets the error,
      // the closePrinter that follows still gets the default 1.
      answers = {{method, c.answer}};
      calls.clear();
      const QString m = QString::fromLatin1(method);
      bool result = false;
      if (m == "connectPrinter") result = run(connector.connect(spooler("POS-80")));
      if (m == "printBytes") result = run(connector.send(hex("1b 40"), spooler("POS-80")));
      if (m == "closePrinter") result = run(connector.disconnect(500, spooler("POS-80")));
      EXPECT_EQ(result, c.result);
      // A failed write also closes the printer, exactly once.
      const bool closesAfter = m == "printBytes" && c.answer.isError();
      // This has to hold before calls[0] and calls[1] are read. A reply of 0 or true to printBytes
      // is a failure too, yet it causes no close; only an error reply gives two calls.
      ASSERT_EQ(calls.size(), closesAfter ? 2u : 1u);
      EXPECT_EQ(calls[0], m + " POS-80");
      if (closesAfter) {
        EXPECT_EQ(calls[1], "closePrinter POS-80");
      }
      // Replies of 0 and true carry no message of their own, but must still leave some text in
      // lastError.
      EXPECT_EQ(connector.lastError().isEmpty(), c.result);
      if (c.answer.isError()) {
        EXPECT_EQ(connector.lastError(), "spooler gone");
      }
    }
  }
  // The map still holds only the closePrinter entry of the last round, so this write succeeds, no
  // close follows, and lastArguments keeps what printBytes was given.
  run(connector.send(hex("1b 40 0a"), spooler("POS-80")));
  EXPECT_EQ(lastArguments.value("bytes").toByteArray(), hex("1b 40 0a"));
}

TEST_F(RecordingChannel, MissingPrinterNamesMakeNoCall) {
  EXPECT_FALSE(run(connector.send(hex("1b 40"), spooler(""))));
  EXPECT_FALSE(run(connector.send(hex("1b 40"), nullptr)));
  EXPECT_FALSE(run(connector.disconnect(std::nullopt, nullptr)));
  EXPECT_FALSE(run(connector.connect(std::make_shared<SunmiPrinterDeviceConnector>())));
  EXPECT_TRUE(calls.empty());
}

TEST_F(RecordingChannel, StatusIsOfflineOnlyForAQueueThatCannotPrint) {
  EXPECT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::unknown);  // nothing open
  // checkStatus takes no device, so it asks about the printer opened here; that is where the name
  // in the last logged call comes from.
  ASSERT_TRUE(run(connector.connect(spooler("POS-80"))));
  answers["getPrinterState"] = ChannelAnswer::success(QVariantMap{{"ready", true}});
  EXPECT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::unknown);
  answers["getPrinterState"] = ChannelAnswer::success(
      QVariantMap{{"ready", false}, {"message", "printer POS-80 is not ready: paused"}});
  EXPECT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::offline);
  EXPECT_EQ(connector.lastError(), "printer POS-80 is not ready: paused");
  answers["getPrinterState"] = ChannelAnswer::error("not_implemented", "");
  EXPECT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::unknown);
  EXPECT_EQ(calls.back(), "getPrinterState POS-80");
}

TEST(UsbConnector, WithoutAChannelEverythingFails) {
  USBPrinterConnector connector;
  const auto device = std::make_shared<USBPrinterDeviceConnector>("Counter", "POS-80");
  EXPECT_FALSE(run(connector.connect(device)));
  EXPECT_EQ(connector.lastError(), "the printer plug-in is not available");
  EXPECT_FALSE(run(connector.send(hex("1b 40"), device)));
  EXPECT_FALSE(run(connector.disconnect(0, device)));
}

TEST(BuiltInPrinter, EveryOperationFailsAndNothingIsPrinted) {
  EXPECT_FALSE(SunmiPrinterConnector::isDeviceSupportSunmiPrinter());
  EXPECT_EQ(SunmiPrinterConnector::getPaperSize(), std::nullopt);
  SunmiPrinterConnector connector;
  const auto device = std::make_shared<SunmiPrinterDeviceConnector>();
  EXPECT_FALSE(run(connector.connect(device)));
  EXPECT_FALSE(run(connector.send(hex("1b 40"), device)));
  EXPECT_FALSE(run(connector.disconnect(0, device)));
  EXPECT_EQ(run(connector.checkStatus(2000ms)), PrinterStatus::unknown);

  // The factory is registered for the whole process, so the last line takes it out again. The
  // checks in between are EXPECTs, which do not return early and skip that.
  PrinterManager::setConnectorFactory(DeviceKind::sunmi,
                                      [] { return std::make_unique<SunmiPrinterConnector>(); });
  PrinterManager session(PaperSize::mm58, CapabilityProfile{"default", {}});
  EXPECT_FALSE(run(session.connect(device)));
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::black);
  EXPECT_FALSE(run(session.image(img)));
  EXPECT_EQ(session.lastError(), "this device has no built-in printer");
  PrinterManager::setConnectorFactory(DeviceKind::sunmi, nullptr);
}

}  // namespace
