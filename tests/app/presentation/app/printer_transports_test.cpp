// The spooler transport over a real method channel: what the session sends reaches the plug-in's
// channel in its codec, and the plug-in's answers and errors come back as results.
#include "app/presentation/app/printer_transports.h"

#include <gtest/gtest.h>

#include "platform/method_channel.h"
#include "printer_bridge/printer_manager/printer_manager.h"
#include "printer_bridge/src/connectors/usb_connector.h"
#include "printer_bridge/src/utils/network_analyzer.h"
#include "tests/support/task_runner.h"

namespace {

using platform::EncodableMap;
using platform::EncodableValue;
using printer_bridge::CapabilityProfile;
using printer_bridge::DeviceKind;
using printer_bridge::PaperSize;
using printer_bridge::PrinterManager;
using printer_bridge::PrinterStatus;
using zelmora_test::runTask;

// Plays the plug-in's side of the channel. The transports and `plugin` share one messenger, so a
// session's call arrives at the handler below, which logs it and answers at once.
class PrinterTransports : public ::testing::Test {
 protected:
  void SetUp() override {
    zelmora::installPrinterTransports(&messenger);
    plugin.setMethodCallHandler(
        [this](const platform::MethodCall& call, platform::MethodResult result) {
          // get<>() gives null when the value is of another type, so each step is checked before
          // use. A call without a text name is logged with "-", as in "printBytes -".
          const auto* args = call.arguments.get<EncodableMap>();
          const EncodableValue* name = args ? args->find(std::string("name")) : nullptr;
          calls.push_back(
              call.method + " " +
              (name && name->get<std::string>() ? *name->get<std::string>() : std::string("-")));
          // Only calls that carry a byte list add to `sent`, so its indexes do not match those of
          // `calls`: the first test logs five calls but two byte lists.
          if (const EncodableValue* bytes = args ? args->find(std::string("bytes")) : nullptr)
            if (const auto* list = bytes->get<std::vector<uint8_t>>()) sent.push_back(*list);
          // `refusePrint` turns down writing and closing only. connectPrinter still falls through
          // to the last branch and succeeds, which lets a session get as far as its first write.
          if (call.method == "printBytes" && refusePrint) {
            result.error("queue_not_ready", "printer POS-80 is not ready: paused");
          } else if (call.method == "getPrinterState") {
            result.success(EncodableValue(EncodableMap{{"ready", EncodableValue(false)},
                                                       {"message", EncodableValue("paused")}}));
          } else if (call.method == "closePrinter" && refusePrint) {
            result.error("job_not_printed", "the job on POS-80 did not print: job-held");
          } else {
            result.success(EncodableValue(int32_t{1}));
          }
        });
  }
  // These hooks are set through static functions and outlast the fixture, so they are reset here;
  // otherwise a later test could reach a messenger that is already gone.
  void TearDown() override {
    printer_bridge::USBPrinterConnector::setChannelInvoker({});
    printer_bridge::NetworkAnalyzer::setAddressSource({});
    PrinterManager::setConnectorFactory(DeviceKind::usb, nullptr);
    PrinterManager::setConnectorFactory(DeviceKind::sunmi, nullptr);
  }

  // Declared before `plugin`, which is given its address, so the messenger is built first and
  // destroyed last.
  platform::BinaryMessenger messenger;
  platform::MethodChannel plugin{&messenger, "com.quellix.printer_bridge/usb"};
  std::vector<std::string> calls;
  std::vector<std::vector<uint8_t>> sent;
  bool refusePrint = false;
  // Of the two names, the second is the one sent to the channel, as the logged calls show.
  const std::shared_ptr<printer_bridge::USBPrinterDeviceConnector> device =
      std::make_shared<printer_bridge::USBPrinterDeviceConnector>("Counter", "POS-80");
};

TEST_F(PrinterTransports, ASpoolerSessionTalksToThePluginChannel) {
  PrinterManager session(PaperSize::mm80, CapabilityProfile{"default", {}});
  ASSERT_TRUE(runTask(session.connect(device)));
  EXPECT_TRUE(runTask(session.cut()));
  // The handler always reports "ready" as false, and the session turns that into offline.
  EXPECT_EQ(runTask(session.checkStatus()), PrinterStatus::offline);
  EXPECT_TRUE(runTask(session.disconnect()));
  // The first printBytes belongs to connect(), which writes the initialise command, and the second
  // to cut().
  EXPECT_EQ(calls, (std::vector<std::string>{"connectPrinter POS-80", "printBytes POS-80",
                                             "printBytes POS-80", "getPrinterState POS-80",
                                             "closePrinter POS-80"}));
  ASSERT_EQ(sent.size(), 2u);
  // In ESC/POS, 1b 40 resets the printer and 1b 74 picks a character table, here number 16. These
  // are the bytes written on connecting, before the cut.
  EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x1b, 0x40, 0x1b, 0x74, 0x10}));
}

TEST_F(PrinterTransports, ThePluginsErrorsBecomeFalseWithTheirText) {
  PrinterManager session(PaperSize::mm80, CapabilityProfile{"default", {}});
  refusePrint = true;
  // The initialise command is refused, so the session is not connected.
  EXPECT_FALSE(runTask(session.connect(device)));
  // Only the message comes back as the error text; the code "queue_not_ready" is not part of it.
  EXPECT_EQ(session.lastError(), "printer POS-80 is not ready: paused");
  EXPECT_EQ(calls.back(), "closePrinter POS-80");  // a failed write closes the printer
  EXPECT_FALSE(runTask(session.disconnect()));
  // The error of the refused close replaces that of the refused print, so lastError() tells of the
  // latest failure.
  EXPECT_EQ(session.lastError(), "the job on POS-80 did not print: job-held");

  // With the handler taken away nobody serves the channel. That case has a text of its own, apart
  // from errors the plug-in sends.
  plugin.setMethodCallHandler({});
  PrinterManager unserved(PaperSize::mm80, CapabilityProfile{"default", {}});
  EXPECT_FALSE(runTask(unserved.connect(device)));
  EXPECT_EQ(unserved.lastError(), "the printer plug-in does not answer");
}

TEST_F(PrinterTransports, TheBuiltInPrinterIsRegisteredAndInert) {
  PrinterManager session(PaperSize::mm58, CapabilityProfile{"default", {}});
  EXPECT_FALSE(
      runTask(session.connect(std::make_shared<printer_bridge::SunmiPrinterDeviceConnector>())));
  EXPECT_EQ(session.lastError(), "this device has no built-in printer");
  // The failure comes from the transport itself, without a single call to the spooler's channel.
  EXPECT_TRUE(calls.empty());
}

}  // namespace
