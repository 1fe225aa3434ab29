// A manager shares a printer with the shop's other stations and sets up a second station that
// prints through the first one's relay, end to end on one machine against the sample shop, in
// programs of their own over one home: the station "Bar" on a network printer (a `FakePrinter`
// on a loopback address) is marked shared; the relay serves on 127.0.0.1 on a free port; the
// station "Relay" is set up through "Print via POS station" with 127.0.0.1 and the sharing key,
// and its test print reaches the printer through the relay. A restarted program has both
// stations and the sharing as they were left. The keyring is a wallet on a private session bus.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/app_preferences.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/safe_shared_preferences.h"
#include "app/data/printer_proxy/proxy_print_server.h"
#include "app/data/printer_proxy/relay_shop_keys.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/add_proxy_printer_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/discover_printer_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_sharing_widgets.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "printer_bridge/src/utils/network_analyzer.h"
#include "tests/end_to_end/printer_walk_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/session_wallet.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace printer_relay_walk {
namespace {

using namespace zelmora_e2e;

const char* const kSuite = "PrinterRelayWalk";
const char* const kShopName = "Zel Café Mission Street";

// The editor of a new station named `name`, on the printer discovery page; its name field.
QLineEdit* startStation(zelmora_test::ScopedThrottleClock& throttle, const QString& name) {
  QWidget* create = shownNamed(QStringLiteral("createPrinterStation"));
  if (!create) return nullptr;
  tap(throttle, create);
  auto* field = shownNamed<QLineEdit>(QStringLiteral("stationName"));
  if (!field) return nullptr;
  field->setFocus();
  QTest::keyClicks(field, name);
  if (QWidget* select = shownNamed(QStringLiteral("selectPrinter"))) tap(throttle, select);
  return field;
}

// Back on the editor's first page after a pick: prints the test (its answer is the toast) and
// presses Complete; waits until `stations` stations are stored.
void testAndComplete(zelmora_test::ScopedThrottleClock& throttle, QWidget* inEditor,
                     std::size_t stations) {
  auto* editor = zelmora::PrinterStationView::of(inEditor);
  ASSERT_TRUE(editor);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return editor->navigator()->top()->settings().name == QStringLiteral("/printers"); },
      5000));
  QWidget* test = shownNamed(QStringLiteral("printTest"));
  ASSERT_TRUE(test);
  // The toast of an earlier test print has gone, so the one awaited is this print's.
  auto* toastHost = zelmora::ToastHost::of(test);
  ASSERT_TRUE(toastHost);
  ASSERT_TRUE(QTest::qWaitFor([&] { return toastHost->toasts().empty(); }, 15000));
  tap(throttle, test);
  QStringList toasts;
  EXPECT_TRUE(waitForToast(test, zelmora::kitText("setting.printTestSuccess"), toasts, 30000))
      << toasts.join(QLatin1Char('|')).toStdString();
  completeStation(throttle, [stations](std::size_t count) { return count == stations; });
}

// The printers page's row of the station named `name`; null when none shows.
zelmora::PrinterDeviceEnableWidget* rowNamed(zelmora::HardwarePrintersControlView* list,
                                             const QString& name) {
  for (auto* row : list->rows())
    if (row->shownLines().value(0) == name) return row;
  return nullptr;
}

// The sharing key as the "Sharing key" button shows it while held.
QString heldKey() {
  auto* button = shownNamed<QAbstractButton>(QStringLiteral("sharingKey"));
  if (!button) return {};
  QTest::mousePress(button, Qt::LeftButton);
  auto* text = shownNamed<QLabel>(QStringLiteral("sharingKeyText"));
  const QString key = text ? text->text() : QString();
  QTest::mouseRelease(button, Qt::LeftButton);
  return key;
}

QString runningText(quint16 port) {
  return zelmora::t().setting().proxyShareRunning(
      {.address = QStringLiteral("127.0.0.1:") + QString::number(port)});
}

class PrinterRelayWalk : public ::testing::Test {};

TEST_F(PrinterRelayWalk, AStationPrintsThroughTheRelayOfTheStationSharingThePrinter) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the relay walk";
  // A free port for the relay, the same in both programs: the relayed station stores it.
  quint16 relayPort = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    relayPort = probe.serverPort();
  }
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  for (const char* step : {"share", "read"}) {
    ASSERT_TRUE(runStep(home.path(), kSuite, "Step",
                        {{QStringLiteral("ZELMORA_E2E_STEP"), QString::fromLatin1(step)},
                         {QStringLiteral("ZELMORA_E2E_RELAY_PORT"), QString::number(relayPort)}}))
        << "step " << step << "; sample shop:\n"
        << shop.output().toStdString();
  }
}

// The walk above, one program at a time over the parent's home.
TEST_F(PrinterRelayWalk, Step) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the relay walk as a program of its own";
  const bool sharing = qEnvironmentVariable("ZELMORA_E2E_STEP") == QStringLiteral("share");
  const auto relayPort =
      static_cast<quint16>(qEnvironmentVariableIntValue("ZELMORA_E2E_RELAY_PORT"));
  ASSERT_NE(relayPort, 0);
  const QString home = QString::fromStdString(processEnvironment.home.string());

  // The keyring, before anything in this process speaks to the session bus.
  PrivateSessionBus bus(home);
  ASSERT_FALSE(bus.address().isEmpty()) << bus.failure().toStdString();
  SessionWallet wallet(home + QStringLiteral("/wallet.json"));
  ASSERT_TRUE(wallet.publish());

  QFile noted(home + QStringLiteral("/printer_address"));
  std::unique_ptr<zelmora_test::FakePrinter> printer;
  if (sharing) {
    ASSERT_NO_FATAL_FAILURE(startNotedPrinter(noted, printer));
    // The network the relay binds, as staff choose it on a station with several: here loopback,
    // so that the relay never binds this machine's LAN. Stored as by an install that ran before
    // (a first run starts from empty preferences), in the program's own folder.
    QApplication::setApplicationName(QStringLiteral("zelmora"));
    QApplication::setOrganizationName(QStringLiteral("zelmora"));
    const std::shared_ptr<zelmora::SharedPreferences> prefs =
        zelmora_test::runTask(zelmora::safeSharedPreferences());
    ASSERT_TRUE(prefs);
    zelmora::AppPreferencesImpl stored(*prefs, QStringLiteral("vi"));
    stored.saveFirstOpenApp();
    stored.saveProxyPrintServerAddress(QStringLiteral("127.0.0.1"));
  }
  ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
  const QString printerIp = QString::fromLatin1(noted.readAll());
  noted.close();

  ProgramWindow program(QSize(1280, 800),
                        {QStringLiteral("--relay-port"), QString::number(relayPort)});
  ASSERT_TRUE(program.started());
  printer_bridge::NetworkAnalyzer::setAddressSource(
      [printerIp] { return std::vector<QHostAddress>{QHostAddress(printerIp)}; });
  zelmora_test::ScopedThrottleClock throttle;
  auto* list = openPrintersPage(program, throttle, QString::fromUtf8(kShopName));
  ASSERT_TRUE(list);
  auto* toggle = list->sharingToggle();
  ASSERT_TRUE(toggle) << "no sharing switch on the printers page";
  auto relay = zelmora::ServiceLocator::instance().get<zelmora::ProxyPrintServer>();
  auto data = zelmora::ServiceLocator::instance().get<zelmora::DataManager>();

  if (sharing) {
    ASSERT_TRUE(list->rows().empty()) << "a fresh install";
    // Sharing is on by default; nothing is marked shared yet.
    EXPECT_TRUE(toggle->control()->value());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return toggle->statusText() == runningText(relayPort); }, 10000))
        << toggle->statusText().toStdString();

    // "Bar" on the printer the scan found; its test page is printed there directly.
    QLineEdit* name = startStation(throttle, QStringLiteral("Bar"));
    ASSERT_TRUE(name) << "the editor did not open";
    auto* found = shownNamed<zelmora::DiscoverPrinterView>(QStringLiteral("discoverPrinterView"));
    ASSERT_TRUE(found);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !found->rows().empty(); }, 30000));
    zelmora::DiscoverPrinterItemWidget* ours = nullptr;
    for (auto* row : found->rows())
      if (row->shownLines().value(1) == QStringLiteral("TCP:") + printerIp) ours = row;
    ASSERT_TRUE(ours);
    tap(throttle, ours);
    testAndComplete(throttle, name, 1);
    if (HasFatalFailure()) return;
    const QStringList direct = zelmora_test::readEscPos(printer->received()).textLines();
    ASSERT_FALSE(direct.isEmpty()) << "the test print did not reach the printer";
    printer->clearReceived();

    // Marked shared: the shop gets its key, and the relay lists the station.
    zelmora::PrinterDeviceEnableWidget* bar = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (bar = rowNamed(list, QStringLiteral("Bar"))); }, 10000));
    ASSERT_TRUE(bar->share()) << "no share switch on the Bar row";
    zelmora::SwitchWidget* share = bar->share()->control();
    EXPECT_EQ(share->objectName(), QStringLiteral("share_") + bar->station().id);
    EXPECT_FALSE(share->value());
    tap(throttle, share);
    EXPECT_TRUE(share->value());
    // The first station shared gives the shop its key, kept in the keyring.
    QString key;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (key = heldKey()).size() == 64; }, 10000))
        << "no sharing key: " << key.toStdString();
    const QString slot =
        QString::fromLatin1(zelmora::RelayShopKeys::kSlotPrefix) +
        zelmora::ServiceLocator::instance().get<zelmora::RelayShopKeys>()->currentShop();
    ASSERT_TRUE(wallet.holds(slot)) << slot.toStdString();

    // "Relay" through "Print via POS station": 127.0.0.1 and the key.
    name = startStation(throttle, QStringLiteral("Relay"));
    ASSERT_TRUE(name);
    QWidget* viaStation = shownNamed(QStringLiteral("proxyPrinterOption"));
    ASSERT_TRUE(viaStation);
    tap(throttle, viaStation);
    auto* page = shownNamed<zelmora::AddProxyPrinterView>(QStringLiteral("addProxyPrinterView"));
    ASSERT_TRUE(page);
    auto* address = shownNamed<QLineEdit>(QStringLiteral("proxyIp"));
    auto* keyField = shownNamed<QLineEdit>(QStringLiteral("sharingKeyField"));
    ASSERT_TRUE(address && keyField);
    address->setFocus();
    QTest::keyClicks(address, QStringLiteral("127.0.0.1"));
    keyField->setFocus();
    QTest::keyClicks(keyField, key);
    tap(throttle, shownNamed(QStringLiteral("proxyFind")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->rows().empty(); }, 20000))
        << "nothing listed; shown: "
        << page->findChild<QLabel*>(QStringLiteral("proxyError"))->text().toStdString();
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows()[0]->shownLines().value(0), QStringLiteral("Bar"));
    EXPECT_EQ(keyField->text(), QString()) << "the key stays in the field";
    tap(throttle, page->rows()[0]);
    testAndComplete(throttle, name, 2);
    if (HasFatalFailure()) return;
    // The relayed test page went through the relay to the printer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !printer->received().isEmpty(); }, 10000));
    const QStringList relayed = zelmora_test::readEscPos(printer->received()).textLines();
    ASSERT_FALSE(relayed.isEmpty()) << "the relayed test print did not reach the printer";
    EXPECT_TRUE(relayed.first().endsWith(QStringLiteral(" Bar"))) << relayed.first().toStdString();
    const QString log = programLog();
    EXPECT_TRUE(log.contains(QStringLiteral("request from 127.0.0.1: POST /print")));
    // The key reached no log line.
    EXPECT_FALSE(log.contains(key, Qt::CaseInsensitive));
  }

  // Both stations as left, after a restart too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 2; }, 10000));
  const auto stored = zelmora_test::runTask(data->getPrinters());
  ASSERT_EQ(stored.size(), 2u);
  const zelmora::POSPrinterDevice* bar = nullptr;
  const zelmora::POSPrinterDevice* relayed = nullptr;
  for (const auto& station : stored) {
    if (station.name == QStringLiteral("Bar")) bar = &station;
    if (station.name == QStringLiteral("Relay")) relayed = &station;
  }
  ASSERT_TRUE(bar && relayed);
  EXPECT_EQ(bar->type, zelmora::ConnectionType::tcp);
  EXPECT_EQ(bar->ip, printerIp);
  EXPECT_EQ(bar->port, 9100);
  EXPECT_EQ(relayed->type, zelmora::ConnectionType::pos_proxy);
  EXPECT_EQ(relayed->ip, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(relayed->port, relayPort);
  EXPECT_EQ(relayed->remotePrinterId, bar->id);
  EXPECT_EQ(relayed->remotePrinterName, QStringLiteral("Bar"));
  // The sharing: on, bound to loopback on the test port, Bar marked, Relay without a mark.
  EXPECT_TRUE(data->preferences().getProxyPrintServerEnabled());
  EXPECT_EQ(data->preferences().getProxyPrintSharedPrinterIds(), QStringList{bar->id});
  EXPECT_TRUE(toggle->control()->value());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return toggle->statusText() == runningText(relayPort); }, 10000))
      << toggle->statusText().toStdString();
  EXPECT_EQ(relay->boundAddress(), QHostAddress(QHostAddress::LocalHost));
  auto* barRow = rowNamed(list, QStringLiteral("Bar"));
  auto* relayRow = rowNamed(list, QStringLiteral("Relay"));
  ASSERT_TRUE(barRow && relayRow);
  ASSERT_TRUE(barRow->share());
  EXPECT_TRUE(barRow->share()->control()->value());
  EXPECT_EQ(relayRow->share(), nullptr);
  // The key as the keyring gave it back ("..." until it is loaded).
  QString key;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (key = heldKey()).size() == 64; }, 10000))
      << key.toStdString();

  if (!sharing) {
    // The restarted program still prints through its relay, with the key from the keyring.
    zelmora_test::FakePrinter again(QHostAddress(printerIp), 9100);
    again.answerStatus(1, QByteArray::fromHex("16"));
    again.answerStatus(4, QByteArray::fromHex("12"));
    tap(throttle, relayRow);
    auto* name = shownNamed<QLineEdit>(QStringLiteral("stationName"));
    ASSERT_TRUE(name) << "the editor of Relay did not open";
    EXPECT_EQ(name->text(), QStringLiteral("Relay"));
    testAndComplete(throttle, name, 2);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !again.received().isEmpty(); }, 10000))
        << "the relayed test print did not reach the printer after the restart";
  }
  EXPECT_EQ(wallet.unknownCalls(), QStringList());
}

}  // namespace
}  // namespace printer_relay_walk
