// A relayed station printing through the relay client and server on 127.0.0.1 to the test
// printer.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "app/data/printer_proxy/relay_shop_keys.h"
#include "app/data/printing/station_session.h"
#include "printer_bridge/src/commands/tsc/tsc_data_formatter.h"
#include "printer_bridge/src/connectors/proxy_connector.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/app/data/printer_proxy/relay_test_support.h"
#include "tests/support/fake_printer.h"
#include "tests/support/memory_secret_slots.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using test::qs;
using zelmora_test::FakePrinter;
using zelmora_test::runTask;

// Prints from one station through a relay server on loopback and checks the bytes that reach a
// fake printer. share() gives the rig a tcp record of that printer and starts the server;
// relayed() builds the second station, whose record points at the rig's port. A job therefore runs
// from StationPrinter through the proxy connector and the relay to the printer. Printer answers
// and any key override are set first, then share(), then relayed(), which needs the running
// server's port.
class RelayLoopbackTest : public ::testing::Test {
 protected:
  // The provider is process-wide and signs what the connector sends. It returns the same key as
  // the rig's default shopKey, so both ends agree unless a test changes one.
  void SetUp() override {
    printer_bridge::relay_signature::setShopKeyProvider(
        [] { return std::optional<QByteArray>(test::kShopKey); });
  }
  // An empty provider replaces whichever one the test left, including one installed by useShop(),
  // so no key leaks into the next test.
  void TearDown() override { printer_bridge::relay_signature::setShopKeyProvider({}); }

  // The sharing station's printer `mode`, shared through a relay on 127.0.0.1.
  void share(DevicePrinterMode mode) {
    POSPrinterDevice local;
    local.id = qs("bar");
    local.name = qs("Bar");
    local.type = ConnectionType::tcp;
    local.ip = qs("127.0.0.1");
    local.port = printer.port();
    local.paperSize = DevicePaperSize::mm80;
    local.mode = mode;
    rig.stations = {local};
    // Sharing goes by id: this must equal the local record's id and the remotePrinterId that
    // relayed() sends.
    rig.shared = {qs("bar")};
    StationPrinterDeps deps;
    deps.log = [](LogLevel, const QString&) {};
    rig.start(ProxyJobWriter(deps));
  }

  // The other station's record of that printer.
  StationPrinter relayed(DevicePrinterMode mode) {
    POSPrinterDevice remote;
    remote.id = qs("bar-relayed");
    remote.name = qs("Bar (relayed)");
    remote.type = ConnectionType::pos_proxy;
    remote.ip = qs("127.0.0.1");
    // port() dereferences the rig's server, which is null until share() has started it.
    remote.port = rig.port();
    remote.remotePrinterId = qs("bar");
    remote.paperSize = DevicePaperSize::mm80;
    remote.mode = mode;
    StationPrinterDeps deps;
    deps.log = [](LogLevel, const QString&) {};
    // Whatever device kind is asked for, the factory hands out a proxy connector, so the job
    // cannot bypass the relay.
    deps.connectors =
        [](printer_bridge::DeviceKind) -> printer_bridge::PrinterManager::ConnectorFactory {
      return [] { return std::make_unique<printer_bridge::ProxyPrinterConnector>(); };
    };
    return StationPrinter(std::move(remote), std::move(deps));
  }

  FakePrinter printer;
  test::RelayRig rig;
};

TEST_F(RelayLoopbackTest, AReceiptArrivesAfterTheRelaysInitialise) {
  printer.answerStatus(1, QByteArray::fromHex("16"));
  printer.answerStatus(4, QByteArray::fromHex("12"));
  share(DevicePrinterMode::receipt);
  StationPrinter station = relayed(DevicePrinterMode::receipt);
  runTask(station.print([](StationSession& s) -> QCoro::Task<> {
    co_await s.text(qs("Table 5"));
    co_await s.cut();
  }),
          20000);

  const QByteArray received = printer.received();
  const QByteArray init = QByteArray("\x1b\x40", 2);
  const qsizetype relayInit = received.indexOf(init);
  // The search resumes one byte after the first hit to find the second initialise. With just one
  // in the stream this is -1 and the order check below fails.
  const qsizetype clientInit = received.indexOf(init, relayInit + 1);
  const qsizetype text = received.indexOf("Table 5");
  ASSERT_GE(relayInit, 0) << received.toHex(' ').toStdString();
  EXPECT_LT(relayInit, clientInit) << "the relay's initialise, then the client's bytes";
  EXPECT_LT(clientInit, text);
  EXPECT_EQ(received.count("Table 5"), 1);
}

TEST_F(RelayLoopbackTest, ALabelJobArrivesAsLabelCommandsOnly) {
  printer.answerLabelStatus(0x00);
  share(DevicePrinterMode::label);
  StationPrinter station = relayed(DevicePrinterMode::label);
  runTask(station.print([](StationSession& s) -> QCoro::Task<> {
    printer_bridge::TscDataFormatter label;
    label.initialPrinter();
    label.sizeByMn(50, 30);
    label.cls();
    label.text(qs("Tra sua"), 10, 10);
    label.print();
    co_await s.send(label.build());
  }),
          20000);

  // The label status query is recorded among the received bytes, so it is cut out wherever it
  // occurs before the job's first command is checked.
  QByteArray job = printer.received();
  job.replace(QByteArray("\x1b!?", 3), QByteArray());
  EXPECT_TRUE(job.startsWith("INITIALPRINTER")) << job.left(40).toStdString();
  EXPECT_FALSE(job.contains("\x1b\x40")) << "no ESC/POS byte reaches a label printer";
  EXPECT_TRUE(job.contains("Tra sua"));
}

// The sharing station's key, entered on the other station, signs its relayed print; a station
// holding another key is refused and nothing reaches the printer.
TEST_F(RelayLoopbackTest, ARelayedPrintNeedsTheSharingStationsKey) {
  const QString shop = qs("s1");
  auto sharing =
      std::make_shared<RelayShopKeys>(std::make_shared<zelmora_test::MemorySecretSlots>());
  auto other = std::make_shared<RelayShopKeys>(std::make_shared<zelmora_test::MemorySecretSlots>());
  ASSERT_TRUE(runTask(sharing->ensureKey(shop)).key);
  ASSERT_TRUE(runTask(other->enterKey(shop, *sharing->keyText(shop))));
  // start() copies shopKey into the server's dependencies, so the override has to come before
  // share().
  rig.shopKey = [sharing, shop] { return sharing->key(shop); };
  // Replaces the provider from SetUp: signing now uses the other station's store, while the relay
  // checks against the sharing one.
  other->useShop(shop);

  printer.answerStatus(1, QByteArray::fromHex("16"));
  printer.answerStatus(4, QByteArray::fromHex("12"));
  share(DevicePrinterMode::receipt);
  auto body = [](StationSession& s) -> QCoro::Task<> {
    co_await s.text(qs("Table 5"));
    co_await s.cut();
  };
  StationPrinter station = relayed(DevicePrinterMode::receipt);
  runTask(station.print(body), 20000);
  EXPECT_EQ(printer.received().count("Table 5"), 1);

  // 64 hex digits are a well-formed key, so the text is accepted and the refusal must come from
  // the relay. The new key signs at once, without another useShop().
  ASSERT_TRUE(runTask(other->enterKey(shop, QString(64, u'7'))));
  StationPrinter refused = relayed(DevicePrinterMode::receipt);
  try {
    runTask(refused.print(body), 20000);
    ADD_FAILURE() << "a print under another key was accepted";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("http 401"), std::string::npos) << error.what();
  }
  // received() still holds the first print, so an unchanged count of 1 means the refused job added
  // no copy.
  EXPECT_EQ(printer.received().count("Table 5"), 1) << "nothing printed under another key";
  const QString keyText = *sharing->keyText(shop);
  // The rig collects the server's log lines from both the accepted and the refused job.
  for (const auto& [level, line] : rig.lines)
    EXPECT_FALSE(line.contains(keyText)) << line.toStdString();
}

}  // namespace
}  // namespace zelmora
