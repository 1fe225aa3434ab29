// Picking the station's printer: the found printers of the discovery page, an address typed by
// hand and the device properties page, over the editor's working copy.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/printers/advanced_printer_setup_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/discover_printer_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_printer_device_model_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_pick.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/kit_text.h"
#include "printer_bridge/printer_manager/printer_manager.h"
#include "tests/app/presentation/features/settings/printer_station_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/manual_timer_scheduler.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using printer_bridge::DeviceConnectionType;
using printer_bridge::DeviceInfoModel;
using printer_bridge::PrinterSeries;
using station_test::lowContrastLabels;
using station_test::stationOf;
using station_test::StationRig;
using station_test::tabStops;

// Sets just the address, so everything else keeps the defaults of DeviceInfoModel. The discovery
// test below shows how such a model reads: a row named "Printer", connected by TCP, with thermal
// paper and an 80 mm default. Tests that need another kind change the returned copy.
DeviceInfoModel foundAt(const char* ip) {
  DeviceInfoModel m;
  m.ip = QString::fromLatin1(ip);
  return m;
}

TEST(PrinterPickTest, AFoundPrinterSetsTheStationsConnectionAndKeepsTheRest) {
  // The starting station holds values that a pick has to replace (relay type, remote id, label
  // mode) next to values it has to leave alone (id, name, bill types, price setting). With plain
  // defaults on both sides, a field that was not handled would go unnoticed.
  POSPrinterDevice relayed = stationOf("st", "Bar", "127.0.0.9", {BillType::shift_receipt});
  relayed.type = ConnectionType::pos_proxy;
  relayed.remotePrinterId = u"remote-1"_s;
  relayed.remotePrinterName = u"Kitchen"_s;
  relayed.mode = DevicePrinterMode::label;
  relayed.setting.showPrice = true;

  // No paper size is set here. The series alone has to lead to the dot matrix type and to 76 mm,
  // where the thermal cases without a size get 80 mm.
  DeviceInfoModel impact = foundAt("127.0.0.5");
  impact.series = PrinterSeries::TM_U220;
  DeviceInfoModel small = foundAt("127.0.0.6");
  small.paperSize = printer_bridge::PaperSize::mm58;
  small.name = u"Mini"_s;
  // A built-in printer has a vendor id and no address. The expected station is still of type tcp,
  // but with no ip, so code that reads a tcp station can't count on an address being there.
  DeviceInfoModel builtIn;
  builtIn.type = DeviceConnectionType::pax_internal;
  builtIn.vendorId = u"pax"_s;
  DeviceInfoModel spooler;
  // The spooler's shown name and its port name differ on purpose, so a mix-up of connectionName
  // and portName fails the checks after the loop.
  spooler.type = DeviceConnectionType::usb;
  spooler.name = u"Kitchen queue"_s;
  spooler.connectionName = u"Kitchen queue"_s;
  spooler.portName = u"kitchen_q"_s;
  const struct {
    const char* what;
    DeviceInfoModel model;
    ConnectionType type;
    POSDeviceType deviceType;
    DevicePaperSize paper;
    QString modelName;
    // A nullopt here is a real expectation: the result must have no address, although the station
    // it is made from was built with 127.0.0.9. An old address left behind would make the built-in
    // and spooler cases fail.
    std::optional<QString> ip;
  } cases[] = {
      {"impact without a paper size", impact, ConnectionType::tcp, POSDeviceType::dot_matrix,
       DevicePaperSize::mm76, u""_s, u"127.0.0.5"_s},
      {"a reported 58 mm", small, ConnectionType::tcp, POSDeviceType::thermal,
       DevicePaperSize::mm58, u"Mini"_s, u"127.0.0.6"_s},
      {"built in without a twin", builtIn, ConnectionType::tcp, POSDeviceType::thermal,
       DevicePaperSize::mm80, u""_s, std::nullopt},
      {"spooler", spooler, ConnectionType::usb, POSDeviceType::thermal, DevicePaperSize::mm80,
       u"Kitchen queue"_s, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one starting station, and the call returns a new one instead of changing its
    // argument. That keeps the cases independent of their order and lets the spooler be picked
    // again after the loop.
    const POSPrinterDevice s = stationFromPickedPrinter(relayed, c.model);
    EXPECT_EQ(s.type, c.type);
    EXPECT_EQ(s.deviceType, c.deviceType);
    EXPECT_EQ(s.paperSize, c.paper);
    EXPECT_EQ(s.modelName, c.modelName);
    EXPECT_EQ(s.ip, c.ip);
    EXPECT_EQ(s.mode, DevicePrinterMode::receipt);
    // The remote id has to go because the station no longer prints through a relay. The remote
    // name stays, as checked further down, so a leftover name doesn't mean that a station is
    // relayed.
    EXPECT_EQ(s.remotePrinterId, std::nullopt);
    // The station stores the series as text, so the expected value goes through the same toJson
    // conversion that names the enum value.
    EXPECT_EQ(s.modelSeries, QString::fromStdString(printer_bridge::toJson(c.model.series)));
    // Kept from the station.
    EXPECT_EQ(s.id, u"st"_s);
    EXPECT_EQ(s.name, u"Bar"_s);
    EXPECT_EQ(s.billTypes, std::vector{BillType::shift_receipt});
    EXPECT_TRUE(s.setting.showPrice);
    EXPECT_EQ(s.remotePrinterName, u"Kitchen"_s);
    // The station now names the row it was made from; a built-in printer stored as a network
    // one is known by its vendor id.
    if (c.model.type != DeviceConnectionType::pax_internal)
      EXPECT_EQ(s.primaryId(), c.model.primaryId());
  }
  // The two queue fields matter for the spooler alone, so they are checked here and not as further
  // columns of the table.
  const POSPrinterDevice usb = stationFromPickedPrinter(relayed, spooler);
  EXPECT_EQ(usb.portName, u"kitchen_q"_s);
  EXPECT_EQ(usb.connectionName, u"Kitchen queue"_s);
}

TEST(PrinterPickTest, ATypedAddressMakesANetworkPrinterAndARelayOnlyMovesItsStation) {
  // The station looks like one made from a found printer, with its model, series, paper and dot
  // matrix type filled in. Its port of 9200 is not the usual one, so a reset to 9100 would show.
  POSPrinterDevice found = stationOf("a", "Bar", "127.0.0.5");
  found.paperSize = DevicePaperSize::mm58;
  found.deviceType = POSDeviceType::dot_matrix;
  found.modelName = u"Mini"_s;
  found.modelSeries = u"TM_U220"_s;
  found.port = 9200;
  // An address tells nothing about the hardware behind it. The details of the earlier printer are
  // therefore dropped: the type returns to thermal, the paper to 80 mm, and model name and series
  // are emptied. No port is passed, so 9200 stays.
  POSPrinterDevice typed = stationWithTypedAddress(found, u"192.168.1.50"_s);
  EXPECT_EQ(typed.ip, u"192.168.1.50"_s);
  EXPECT_EQ(typed.deviceType, POSDeviceType::thermal);
  EXPECT_EQ(typed.paperSize, DevicePaperSize::mm80);
  EXPECT_EQ(typed.modelName, std::nullopt);
  EXPECT_EQ(typed.modelSeries, std::nullopt);
  EXPECT_EQ(typed.type, ConnectionType::tcp);
  EXPECT_EQ(typed.port, 9200) << "a network printer keeps its port";

  // For a relayed station the typed address replaces the ip and leaves the type, the remote id and
  // port 19100 as they were. Turning it into a tcp station here would cut its tie to the remote
  // printer.
  POSPrinterDevice relay = stationOf("r", "Relay", "127.0.0.9");
  relay.type = ConnectionType::pos_proxy;
  relay.remotePrinterId = u"remote-1"_s;
  relay.port = 19100;
  typed = stationWithTypedAddress(relay, u"192.168.1.51"_s);
  EXPECT_EQ(typed.type, ConnectionType::pos_proxy);
  EXPECT_EQ(typed.ip, u"192.168.1.51"_s);
  EXPECT_EQ(typed.remotePrinterId, u"remote-1"_s);
  EXPECT_EQ(typed.port, 19100);

  // Stations of these types have no network port to keep, so port 0 has to become 9100 once they
  // turn into tcp stations. The queue names must be emptied as well, and the station is then
  // identified by its new address.
  for (ConnectionType own :
       {ConnectionType::usb, ConnectionType::blt, ConnectionType::sunmi_internal}) {
    POSPrinterDevice s = stationOf("u", "Queue", nullptr);
    s.type = own;
    s.port = 0;
    s.portName = u"kitchen_q"_s;
    s.connectionName = u"Kitchen queue"_s;
    typed = stationWithTypedAddress(s, u"192.168.1.52"_s);
    EXPECT_EQ(typed.type, ConnectionType::tcp);
    EXPECT_EQ(typed.port, 9100);
    EXPECT_EQ(typed.portName, std::nullopt);
    EXPECT_EQ(typed.connectionName, std::nullopt);
    EXPECT_EQ(typed.primaryId(), u"192.168.1.52"_s);
  }
}

// Drives the real Printers page with a scan, a timer and an access request under the test's
// control. The usual order is openEditor, openDiscovery, 1500 ms on the timers, gate.open, then
// rig.settle. Stored stations and realDiscovery have to be set before openEditor, because the page
// takes its dependencies at that point.
class PrinterPickPageTest : public testing::Test {
 protected:
  StationRig rig;
  // Time for the wait before a scan passes only when a test calls advance, so the exact moment a
  // scan starts can be checked without sleeping.
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  zelmora_test::CoroGate gate;
  // Counted before the gate, so 1 means that a scan has started, not that it has finished.
  int scans = 0;
  // Read when the scan resumes after the gate. A test may therefore fill it while the scan is
  // already running, as long as it does so before the scan gets past the gate.
  std::vector<DeviceInfoModel> answer;
  // Holds copies of the stations as they were when access was asked for, so later edits in the
  // editor don't change what the test sees.
  std::vector<POSPrinterDevice> accessAsked;
  // The real discovery instead of the gated one.
  PrinterDiscovery realDiscovery;

  PrinterStationDeps deps() {
    PrinterStationDeps d = rig.deps();
    d.timers = timers;
    d.discovery = [this]() -> QCoro::Task<std::vector<DeviceInfoModel>> {
      // The count goes up before the coroutine suspends, and the answer is read after it resumes.
      // Several tests open the gate before the scan begins, in which case the timer alone decides
      // when the rows arrive.
      ++scans;
      co_await gate.wait();
      co_return answer;
    };
    // Replaces the gated scan completely: with a real discovery set, scans stays 0 and neither
    // gate nor answer has an effect.
    if (realDiscovery) d.discovery = realDiscovery;
    d.requestAccess = [this](POSPrinterDevice s) -> QCoro::Task<bool> {
      accessAsked.push_back(s);
      // Access is refused every time. The USB test still expects the picked printer in the editor,
      // so a pick must not depend on the outcome of this request.
      co_return false;
    };
    return d;
  }

  // The Printers page over these deps; the editor for a new station, or for the first stored one.
  PrinterStationView* openEditor(bool existing = false) {
    // Calls deps() once while building the page. Changes to realDiscovery after this point don't
    // reach a page that is already mounted.
    rig.view = zelmora_test::mountOnActiveWindow(rig.column, rig.root,
                                                 new HardwarePrintersControlView(deps()));
    rig.settle();
    // With existing set, the first stored station is opened, so the test must have stored one
    // before; otherwise there is no row to click.
    rig.click(rig.named(existing ? u"stationRow_0"_s : u"createPrinterStation"_s));
    rig.waitForEditor();
    return rig.container();
  }
  // The discovery page on top of the editor's navigator; none when another page is on top.
  DiscoverPrinterView* discovery() {
    // There may be no editor yet, and another page may be on top. Both give null, which lets
    // callers use this as a condition while they wait for a page change.
    const Route* top = rig.container() ? rig.container()->navigator()->top() : nullptr;
    return top ? qobject_cast<DiscoverPrinterView*>(top->widget()) : nullptr;
  }
  DiscoverPrinterView* openDiscovery() {
    // The editor offers one button or the other depending on whether it already has a printer, so
    // the same helper works for a first pick and for a later change.
    rig.click(rig.named(rig.shown(u"selectPrinter"_s) ? u"selectPrinter"_s : u"changePrinter"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return discovery() && discovery()->isVisible(); }, 3000));
    // The scan's wait starts after the first frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return discovery()->isDetecting(); }, 3000));
    // Returns while the page is still detecting. The timers have not moved, so the scan can't have
    // started, and the caller chooses when it does.
    rig.settle();
    return discovery();
  }
  template <class W = QWidget>
  W* onTop(const QString& name) {
    // Searches the top page alone, so a widget of the same name on a page below is not found by
    // mistake. findChild looks at descendants and not at the page widget itself, and gives null
    // when nothing matches. An editor must be open.
    return rig.container()->navigator()->top()->widget()->findChild<W*>(name);
  }
  QString topName() { return rig.container()->navigator()->top()->settings().name; }
};

TEST(PrinterPickTest, ATypedAddressTakesItsPortAfterAColonAndAStationListsItsPort) {
  // An empty ip means the whole text is refused. An ip with an empty port means that a good
  // address was typed without a port, which the caller has to tell apart from a bad port. The port
  // cases sit on the borders: 65535 is the largest that fits in 16 bits, and 65536 must be refused
  // instead of wrapping round to 0.
  const struct {
    const char* text;
    std::optional<QString> ip;
    std::optional<quint16> port;
  } cases[] = {
      {"192.168.1.50", u"192.168.1.50"_s, std::nullopt},
      {" 127.0.0.1:9101 ", u"127.0.0.1"_s, 9101},
      {"127.0.0.1:65535", u"127.0.0.1"_s, 65535},
      {"127.0.0.1:0", std::nullopt, std::nullopt},
      {"127.0.0.1:65536", std::nullopt, std::nullopt},
      {"127.0.0.1:", std::nullopt, std::nullopt},
      {"127.0.0.1:91a", std::nullopt, std::nullopt},
      {"127.0.0.1:-1", std::nullopt, std::nullopt},
      {"256.0.0.1:9100", std::nullopt, std::nullopt},
      {"printer.local:9100", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parseTypedPrinterAddress(QString::fromLatin1(c.text));
    EXPECT_EQ(parsed ? std::optional(parsed->ip) : std::nullopt, c.ip);
    if (parsed) EXPECT_EQ(parsed->port, c.port);
  }
  EXPECT_EQ(parseTypedPrinterPort(u" 9101 "_s), std::optional<quint16>(9101));
  EXPECT_EQ(parseTypedPrinterPort(u"0"_s), std::nullopt);
  // Cut down to 16 bits, 99999 would become 34463 and pass as a port, so the range has to be
  // checked before the value is narrowed.
  EXPECT_EQ(parseTypedPrinterPort(u"99999"_s), std::nullopt);

  POSPrinterDevice kitchen = stationOf("k", "Kitchen", "127.0.0.1");
  kitchen.port = 9100;
  // The address is the same as before and just the port differs. A passed port wins over the one
  // the station had, and the connection text has to show it, or two printers on one host would
  // look alike.
  const POSPrinterDevice moved = stationWithTypedAddress(kitchen, u"127.0.0.1"_s, 9101);
  EXPECT_EQ(moved.port, 9101);
  EXPECT_EQ(stationConnectionText(moved), u"TCP:127.0.0.1:9101"_s);
  POSPrinterDevice relay = stationOf("r", "Relay", nullptr);
  relay.type = ConnectionType::pos_proxy;
  EXPECT_EQ(stationConnectionText(relay), relay.deviceModelInfo().deviceInfo())
      << "a relayed station names no port of a printer";
}

TEST_F(PrinterPickPageTest, TheScanWaitsAfterTheFirstFrameAndItsRowsReadByKind) {
  openEditor();
  DiscoverPrinterView* page = openDiscovery();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isDetecting());
  EXPECT_TRUE(rig.shown(u"detectingPrinter"_s));
  // Stops one millisecond short of the 1500 ms wait and then adds the last one, which pins the
  // start of the scan from both sides.
  timers->advance(1499ms);
  EXPECT_EQ(scans, 0);
  timers->advance(1ms);
  EXPECT_EQ(scans, 1);
  EXPECT_TRUE(page->isDetecting()) << "still scanning";
  DeviceInfoModel impact = foundAt("127.0.0.6");
  impact.series = PrinterSeries::TM_U330;
  // The scan is already waiting at the gate here, so both printers have to be in place before it
  // opens.
  answer = {foundAt("127.0.0.5"), impact};
  gate.open();
  rig.settle();
  EXPECT_FALSE(page->isDetecting());
  ASSERT_EQ(page->rows().size(), 2u);
  EXPECT_EQ(page->rows()[0]->shownLines(),
            (QStringList{u"Printer"_s, u"TCP:127.0.0.5"_s, u"Network customer printer"_s,
                         u"Thermal paper"_s, u"Multiple (80mm default)"_s}));
  // The name and address lines are skipped. What matters is that the series alone changes the last
  // three lines to kitchen printer, impact paper and 76 mm.
  EXPECT_EQ(
      page->rows()[1]->shownLines().mid(2),
      (QStringList{u"Network kitchen printer"_s, u"Impact paper"_s, u"Multiple (76mm default)"_s}));
  EXPECT_FALSE(page->rows()[0]->isChecked());
  rig.screenshot(u"printer_discovery_rows.png"_s);

  // Picking a row returns to the editor with that printer; the next visit shows the earlier
  // rows on its first frame, with this station's printer checked.
  rig.click(page->rows()[0]);
  EXPECT_EQ(topName(), u"/printers"_s);
  EXPECT_EQ(rig.container()->cubit()->device().ip, u"127.0.0.5"_s);
  EXPECT_TRUE(rig.shown(u"printTest"_s));
  // The timers don't move during this second visit, so no new scan can have run. The two rows come
  // from the models kept by the editor's cubit, and the check mark comes from the address picked
  // before.
  page = openDiscovery();
  ASSERT_EQ(page->rows().size(), 2u);
  EXPECT_TRUE(page->rows()[0]->isChecked());
  EXPECT_FALSE(page->rows()[1]->isChecked());
}

// The discovery rows, the address page and the properties page built in the smallest and the
// largest window, at that window's scale: nothing cut.
class PrinterPickPicturesTest : public PrinterPickPageTest,
                                public testing::WithParamInterface<QSize> {};

TEST_P(PrinterPickPicturesTest, ThePagesAtTheEdgeSizes) {
  // The size is set before the page is mounted, so the widgets are built at that window's scale
  // and not rescaled afterwards.
  zelmora_test::useWindowSize(rig.root, GetParam());
  rig.store_({stationOf("p", "Bar", "127.0.0.5")});
  openEditor(true);
  zelmora_test::edgeShot(rig.root, u"printer_station_editor_existing"_s);
  DiscoverPrinterView* page = openDiscovery();
  ASSERT_NE(page, nullptr);
  timers->advance(1500ms);
  answer = {foundAt("127.0.0.5"), foundAt("127.0.0.6")};
  gate.open();
  rig.settle();
  ASSERT_EQ(page->rows().size(), 2u);
  zelmora_test::edgeShot(rig.root, u"printer_discovery_rows"_s);
  rig.click(onTop(u"advancedPrinterSetup"_s));
  ASSERT_EQ(topName(), u"/advanced-setup"_s);
  // The address is typed for the picture and never submitted. The two pops that follow leave the
  // address page and then the discovery page, so the editor still has its stored printer.
  QTest::keyClicks(onTop<QLineEdit>(u"printerIp"_s), u"192.168.1.50:9101"_s);
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
  rig.settle();
  zelmora_test::edgeShot(rig.root, u"printer_advanced_setup"_s);
  rig.container()->navigator()->pop();
  // The page change has to finish before the next pop, or the second one would run in the middle
  // of the first one's transition.
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
  rig.container()->navigator()->pop();
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
  ASSERT_EQ(topName(), u"/printers"_s);
  rig.click(rig.named(u"printerModel"_s));
  ASSERT_EQ(topName(), u"/edit-model"_s);
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
  rig.settle();
  zelmora_test::edgeShot(rig.root, u"printer_device_properties"_s);
}

INSTANTIATE_TEST_SUITE_P(EdgeSizes, PrinterPickPicturesTest,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

TEST_F(PrinterPickPageTest, LeavingDuringTheWaitRunsNoScanAndClosingDuringTheScanStoresNothing) {
  openEditor();
  openDiscovery();
  // Escape leaves the page by its back arrow.
  QTest::keyClick(discovery(), Qt::Key_Escape);
  ASSERT_EQ(topName(), u"/printers"_s);
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
  // Goes well past the 1500 ms wait. A timer that outlived its page would start a scan here and
  // raise the count.
  timers->advance(2000ms);
  EXPECT_EQ(scans, 0);

  openDiscovery();
  timers->advance(1500ms);
  EXPECT_EQ(scans, 1);
  answer = {foundAt("127.0.0.5")};
  // The page is left while its scan is suspended at the gate. When the gate opens, the scan
  // resumes with one printer for a page that is gone, and that result must not reach the cubit.
  rig.container()->navigator()->pop();
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
  gate.open();
  rig.settle();
  EXPECT_TRUE(rig.container()->cubit()->state().models.empty());
}

TEST_F(PrinterPickPageTest, AScanFindingNothingShowsThePictureAndWhy) {
  openEditor();
  // Stands in for an earlier scan: the rows of the first frame come from these models, with no
  // scan having run.
  rig.container()->cubit()->updateDeviceModels({foundAt("127.0.0.5")});
  DiscoverPrinterView* page = openDiscovery();
  EXPECT_EQ(page->rows().size(), 1u) << "the earlier scan's rows on the first frame";
  rig.screenshot(u"printer_discovery_detecting.png"_s);
  answer = {};
  // Opened ahead of time, so the scan returns as soon as the wait ends. Its empty answer must
  // replace the earlier row, not leave it on show as if it had been found again.
  gate.open();
  timers->advance(1500ms);
  rig.settle();
  EXPECT_TRUE(page->rows().empty());
  EXPECT_TRUE(rig.shown(u"discoverEmpty"_s));
  EXPECT_TRUE(rig.shown(u"discoverNothingFound"_s)) << "the empty list says why";
  EXPECT_EQ(onTop<ThemedLabel>(u"discoverNothingFound"_s)->text(),
            kitText("setting.printerNothingFound"));
  EXPECT_FALSE(rig.shown(u"detectingPrinter"_s));
  rig.screenshot(u"printer_discovery_empty.png"_s);
}

TEST_F(PrinterPickPageTest, TwoRowsWithOneIdentityEachPickThemselvesAndAUsbPickAsksForAccess) {
  openEditor();
  DeviceInfoModel first;
  first.type = DeviceConnectionType::usb;
  first.name = first.connectionName = u"Kitchen A"_s;
  first.portName = u"kitchen_q"_s;
  // The copy shares its port name with the first printer and differs in name and connection name.
  // A pick that looked the printer up by a shared identity would return Kitchen A whichever row
  // was clicked.
  DeviceInfoModel second = first;
  second.name = second.connectionName = u"Kitchen B"_s;
  answer = {first, second};
  gate.open();
  DiscoverPrinterView* page = openDiscovery();
  timers->advance(1500ms);
  rig.settle();
  ASSERT_EQ(page->rows().size(), 2u);
  // Clicks the radio and not the row around it, so the inner control has to pick its own row as
  // well.
  rig.click(page->rows()[1]->radio());
  EXPECT_EQ(topName(), u"/printers"_s);
  const POSPrinterDevice s = rig.container()->cubit()->device();
  EXPECT_EQ(s.type, ConnectionType::usb);
  EXPECT_EQ(s.modelName, u"Kitchen B"_s);
  EXPECT_EQ(s.connectionName, u"Kitchen B"_s);
  EXPECT_EQ(s.portName, u"kitchen_q"_s);
  // One request for one pick, made with the new connection and not with the station as it was
  // before.
  ASSERT_EQ(accessAsked.size(), 1u);
  EXPECT_EQ(accessAsked[0].connectionName, u"Kitchen B"_s);
}

TEST_F(PrinterPickPageTest, TheTypedAddressEnablesDoneOnlyForAWholeAddress) {
  // A station on a queue has no address, so the field has to start empty and Done disabled.
  POSPrinterDevice usb = stationOf("u", "Queue", nullptr);
  usb.type = ConnectionType::usb;
  usb.portName = u"kitchen_q"_s;
  usb.connectionName = u"Kitchen"_s;
  rig.store_({usb});
  openEditor(true);
  openDiscovery();
  rig.click(onTop(u"advancedPrinterSetup"_s));
  ASSERT_EQ(topName(), u"/advanced-setup"_s);
  auto* field = onTop<QLineEdit>(u"printerIp"_s);
  auto* done = onTop<ButtonContainer>(u"printerIpDone"_s);
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_TRUE(done->options().disabled);
  for (const QString& bad : {u"256.1.1.1"_s, u"192.168.1"_s, u"192.168.1.1.1"_s}) {
    field->selectAll();
    QTest::keyClicks(field, bad);
    EXPECT_TRUE(done->options().disabled) << bad.toStdString();
  }
  field->selectAll();
  // The spaces round the address are accepted while typing, and the stored ip below must come
  // without them.
  QTest::keyClicks(field, u" 192.168.1.50 "_s);
  EXPECT_FALSE(done->options().disabled);
  rig.screenshot(u"printer_advanced_setup.png"_s);
  QTest::keyClick(field, Qt::Key_Return);
  rig.throttle.clock->advance(400ms);
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
  EXPECT_EQ(topName(), u"/printers"_s) << "past the discovery page";
  const POSPrinterDevice s = rig.container()->cubit()->device();
  EXPECT_EQ(s.ip, u"192.168.1.50"_s);
  EXPECT_EQ(s.type, ConnectionType::tcp);
  EXPECT_EQ(s.port, 9100);
}

TEST_F(PrinterPickPageTest, TheAddressPageTakesAPortAndSaysWhatIsWrong) {
  openEditor();
  openDiscovery();
  rig.click(onTop(u"advancedPrinterSetup"_s));
  ASSERT_EQ(topName(), u"/advanced-setup"_s);
  // The page may be the route's own widget or sit inside it. onTop doesn't match the top widget
  // itself, so the cast is tried first and the search by name second.
  auto* page =
      qobject_cast<AdvancedPrinterSetupView*>(rig.container()->navigator()->top()->widget());
  if (!page) page = onTop<AdvancedPrinterSetupView>(u"advancedPrinterSetupView"_s);
  ASSERT_NE(page, nullptr);
  auto* field = onTop<QLineEdit>(u"printerIp"_s);
  auto* port = onTop<QLineEdit>(u"printerPort"_s);
  auto* done = onTop<ButtonContainer>(u"printerIpDone"_s);
  EXPECT_EQ(port->text(), u"9100"_s) << "a new station starts on the usual port";

  // "address:port" is taken whole; a wrong one says why under the field.
  field->setFocus();
  QTest::keyClicks(field, u"127.0.0.1:99999"_s);
  EXPECT_TRUE(done->options().disabled);
  EXPECT_EQ(page->addressField()->errorText(), kitText("setting.printerAdvancedIPInvalid"));
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, u"01"_s);  // 127.0.0.1:9901
  EXPECT_EQ(page->addressField()->errorText(), std::nullopt);
  EXPECT_FALSE(done->options().disabled);

  // A bad port in its own field keeps Done off and says why, while the address has none.
  field->selectAll();
  // The address now has no port of its own, so the port field decides. Its 0 has to block Done
  // although the address is fine.
  QTest::keyClicks(field, u"192.168.1.50"_s);
  port->setFocus();
  port->selectAll();
  QTest::keyClicks(port, u"0"_s);
  EXPECT_TRUE(done->options().disabled);
  EXPECT_EQ(page->portField()->errorText(), kitText("setting.printerAdvancedPortInvalid"));
  rig.screenshot(u"printer_advanced_setup_port_error.png"_s);
  port->selectAll();
  QTest::keyClicks(port, u"9101"_s);
  EXPECT_EQ(page->portField()->errorText(), std::nullopt);
  // Return in the port field submits as Return in the address field does, and both pages close
  // down to the editor.
  QTest::keyClick(port, Qt::Key_Return);
  rig.throttle.clock->advance(400ms);
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
  ASSERT_EQ(topName(), u"/printers"_s);
  EXPECT_EQ(rig.container()->cubit()->device().ip, u"192.168.1.50"_s);
  EXPECT_EQ(rig.container()->cubit()->device().port, 9101);
  EXPECT_EQ(onTop<ThemedLabel>(u"printerConnection"_s)->text(), u"TCP:192.168.1.50:9101"_s);
}

TEST_F(PrinterPickPageTest, ThePropertiesPageWritesBackOnlyOnComplete) {
  rig.store_({stationOf("p", "Bar", "127.0.0.5")});
  openEditor(true);
  rig.click(rig.named(u"printerModel"_s));
  ASSERT_EQ(topName(), u"/edit-model"_s);
  // Both choices live in the properties page until Complete is pressed, so the pop that follows
  // has nothing to undo in the working copy.
  rig.click(onTop(u"deviceType_dot_matrix"_s));
  rig.click(onTop(u"paperSize_mm58"_s));
  rig.screenshot(u"printer_device_properties.png"_s);
  // Back discards.
  rig.container()->navigator()->pop();
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
  EXPECT_EQ(rig.container()->cubit()->device().deviceType, POSDeviceType::thermal);

  rig.click(rig.named(u"printerModel"_s));
  ASSERT_NE(
      qobject_cast<EditPrinterDeviceModelView*>(rig.container()->navigator()->top()->widget()),
      nullptr);
  // The 58 mm choice of the first visit is gone: the page starts again from the working copy and
  // not from what was clicked last time.
  EXPECT_TRUE(onTop<OptionRow>(u"paperSize_mm76"_s)->isChecked());
  rig.click(onTop(u"deviceType_dot_matrix"_s));
  rig.click(onTop(u"deviceType_dot_matrix"_s));  // again: still chosen
  rig.click(onTop(u"paperSize_mm58"_s));
  EXPECT_TRUE(onTop<OptionRow>(u"deviceType_dot_matrix"_s)->isChecked());
  rig.click(onTop(u"deviceModelComplete"_s));
  EXPECT_EQ(topName(), u"/printers"_s);
  EXPECT_EQ(rig.named<QLabel>(u"printerDeviceType"_s)->text(), u"Network kitchen printer"_s);
  EXPECT_EQ(rig.named<QLabel>(u"printerPaperSize"_s)->text(), u"Multiple (58mm default)"_s);
  // Complete changes the editor's working copy, which the two labels show. The stored station
  // keeps thermal until the editor itself is completed.
  EXPECT_EQ(rig.stored()[0].deviceType, POSDeviceType::thermal) << "stored only by the editor";
}

TEST_F(PrinterPickPageTest, TheLoopbackScanFindsAPrinterOnItsPortThatPrintsTheTestAndIsSaved) {
  // The scan lists hosts taking connections on 9100 and gives each that port.
  std::unique_ptr<zelmora_test::FakePrinter> printer = zelmora_test::fakePrinterOnPrintingPort();
  ASSERT_NE(printer, nullptr) << "no 127.0.0.x has port 9100 free";
  // The replies are set up before anything is printed, so the printer can answer as soon as the
  // test print asks for its status.
  printer->answerStatus(1, QByteArray::fromHex("16"));
  printer->answerStatus(4, QByteArray::fromHex("12"));
  const QHostAddress at = printer->address();
  const QString ip = at.toString();
  // The scan is limited to the fake printer's address, so it doesn't probe the real network of the
  // machine. It has to be assigned before openEditor, which hands the discovery to the page.
  realDiscovery = [at] {
    printer_bridge::NetworkScanOptions loopback;
    loopback.addresses = [at] { return std::vector<QHostAddress>{at}; };
    loopback.timeout = 3000ms;
    return printer_bridge::PrinterManager::discovers(std::move(loopback));
  };
  openEditor();
  QTest::keyClicks(rig.named(u"stationName"_s), u"Bar"_s);
  DiscoverPrinterView* page = openDiscovery();
  timers->advance(1500ms);
  // The manual timers cover the wait before the scan. The scan itself uses real sockets and real
  // time, so its end is awaited through the event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isDetecting(); }, 15000));
  rig.settle();
  // Runs beside this one may have printers of their own on the same subnet.
  DiscoverPrinterItemWidget* found = nullptr;
  // Rows are matched by the connection text on their second line, not by position or count,
  // because other printers may be listed too.
  for (auto* row : page->rows())
    if (row->shownLines().value(1) == u"TCP:"_s + ip) found = row;
  ASSERT_NE(found, nullptr) << "no row for " << ip.toStdString();
  EXPECT_EQ(found->shownLines().first(), u"Printer"_s);
  rig.click(found);
  ASSERT_EQ(topName(), u"/printers"_s);
  EXPECT_EQ(rig.container()->cubit()->device().ip, ip);
  EXPECT_EQ(rig.container()->cubit()->device().port, 9100);

  rig.click(rig.named(u"printTest"_s));
  // The print job also runs in real time, and the toast marks its end. The received bytes are read
  // after it, so they hold the finished printout.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 15000));
  EXPECT_EQ(rig.toasts().front(), u"Print test success"_s);
  const QStringList lines = zelmora_test::readEscPos(printer->received()).textLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.first().endsWith(u" Bar"_s)) << lines.first().toStdString();

  rig.click(rig.named(u"stationComplete"_s));
  // The stored stations are read after the editor has closed, when the new one has been saved.
  ASSERT_TRUE(rig.waitEditorClosed());
  const auto stored = rig.stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, u"Bar"_s);
  EXPECT_EQ(stored[0].type, ConnectionType::tcp);
  EXPECT_EQ(stored[0].ip, ip);
  EXPECT_EQ(stored[0].port, 9100);
}

TEST_F(PrinterPickPageTest, TheDiscoveryPageWalksByKeyboardAndReadsClearly) {
  installFocusFrame(*qApp);
  openEditor();
  DeviceInfoModel named = foundAt("127.0.0.6");
  // The name contains markup on purpose: the row must show the tags as plain characters and not as
  // bold text.
  named.name = u"Kitchen <b>TM</b>"_s;
  DeviceInfoModel impact = foundAt("127.0.0.7");
  impact.series = PrinterSeries::TM_U220;
  answer = {foundAt("127.0.0.5"), named, impact};
  // With the gate open, the page still detects until the timers move, which leaves time for the
  // contrast check in that state.
  gate.open();
  DiscoverPrinterView* page = openDiscovery();
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList()) << "while detecting";
  timers->advance(1500ms);
  rig.settle();
  ASSERT_EQ(page->rows().size(), 3u);
  EXPECT_EQ(page->rows()[1]->shownLines().first(), u"Kitchen <b>TM</b>"_s);
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  rig.screenshot(u"printer_discovery_three_rows.png"_s);

  // From the back arrow: each row's radio in order, then the two ways to add a printer.
  QWidget* back = onTop(u"appBarBack"_s);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(
      tabStops(back, rig.root, 6),
      (QStringList{u"backTap"_s, u"discoveredRadio"_s, u"discoveredRadio"_s, u"discoveredRadio"_s,
                   u"proxyPrinterOption"_s, u"advancedPrinterSetup"_s}));
  QWidget* radio = page->rows()[2]->radio();
  // The focus is given with the Tab reason, so it counts as coming from the keyboard, which is the
  // case the focus frame is tested for.
  radio->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(showsFocusFrame(radio));
  ASSERT_TRUE(QTest::qWaitFor([] { return currentFocusFrame() != nullptr; }, 2000));
  EXPECT_EQ(currentFocusFrame()->parentWidget(), radio);
  // Return on a row's radio picks that row.
  QTest::keyClick(radio, Qt::Key_Return);
  rig.settle();
  EXPECT_EQ(topName(), u"/printers"_s);
  // The third row was focused, so this address shows that Return acted on that row's radio. The
  // dot matrix type follows from its TM_U220 series.
  EXPECT_EQ(rig.container()->cubit()->device().ip, u"127.0.0.7"_s);
  EXPECT_EQ(rig.container()->cubit()->device().deviceType, POSDeviceType::dot_matrix);
}

TEST_F(PrinterPickPageTest, TheAddressPageWalksByKeyboard) {
  installFocusFrame(*qApp);
  openEditor();
  openDiscovery();
  // Return on the focused button opens the address page, with the field focused.
  QWidget* advanced = onTop(u"advancedPrinterSetup"_s);
  advanced->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(showsFocusFrame(advanced));
  QTest::keyClick(advanced, Qt::Key_Return);
  rig.throttle.clock->advance(400ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == u"/advanced-setup"_s; }, 3000));
  auto* field = onTop<QLineEdit>(u"printerIp"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 3000));
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  // A bad address: Return does nothing, and Tab skips the disabled button.
  QTest::keyClicks(field, u"192.168.1"_s);
  QTest::keyClick(field, Qt::Key_Return);
  rig.settle();
  EXPECT_EQ(topName(), u"/advanced-setup"_s);
  // Completes the 192.168.1 already in the field to 192.168.1.60. Done is enabled now and becomes
  // a tab stop after the port.
  QTest::keyClicks(field, u".60"_s);
  EXPECT_EQ(tabStops(field, rig.root, 2), (QStringList{u"printerPort"_s, u"printerIpDone"_s}));
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList()) << "with Done enabled";
  // Escape goes back to the discovery page and stores nothing.
  QTest::keyClick(field, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == u"/discovers"_s; }, 3000));
  EXPECT_EQ(rig.container()->cubit()->device().ip, std::nullopt);
  // Opened again: empty, and Return on Done stores the address.
  rig.click(onTop(u"advancedPrinterSetup"_s));
  // The field is looked up again because the page was opened anew; the earlier pointer belongs to
  // the page that Escape closed.
  field = onTop<QLineEdit>(u"printerIp"_s);
  EXPECT_TRUE(field->text().isEmpty());
  QTest::keyClicks(field, u"192.168.1.60"_s);
  auto* done = onTop(u"printerIpDone"_s);
  done->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(showsFocusFrame(done));
  QTest::keyClick(done, Qt::Key_Return);
  rig.throttle.clock->advance(400ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == u"/printers"_s; }, 3000));
  EXPECT_EQ(rig.container()->cubit()->device().ip, u"192.168.1.60"_s);
}

TEST_F(PrinterPickPageTest, ThePropertiesPageWalksByKeyboardAndReadsClearly) {
  installFocusFrame(*qApp);
  rig.store_({stationOf("p", "Bar", "127.0.0.5")});
  openEditor(true);
  rig.click(rig.named(u"printerModel"_s));
  ASSERT_EQ(topName(), u"/edit-model"_s);
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  QWidget* back = onTop(u"appBarBack"_s);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(QApplication::activeWindow(), rig.root)
      << "opening a stored station opens no window of its own";
  // The order follows the page from top to bottom, the two device types, then the three paper
  // sizes, then Complete. A widget added to the page changes this list.
  EXPECT_EQ(tabStops(back, rig.root, 7),
            (QStringList{u"backTap"_s, u"deviceType_thermal"_s, u"deviceType_dot_matrix"_s,
                         u"paperSize_mm76"_s, u"paperSize_mm80"_s, u"paperSize_mm58"_s,
                         u"deviceModelComplete"_s}));
  // Space or Return on a focused choice takes it; the frame shows where the focus is.
  QWidget* dotMatrix = onTop(u"deviceType_dot_matrix"_s);
  dotMatrix->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(showsFocusFrame(dotMatrix));
  ASSERT_TRUE(QTest::qWaitFor([] { return currentFocusFrame() != nullptr; }, 2000));
  EXPECT_EQ(currentFocusFrame()->parentWidget(), dotMatrix);
  QTest::keyClick(dotMatrix, Qt::Key_Space);
  QWidget* small = onTop(u"paperSize_mm58"_s);
  small->setFocus(Qt::TabFocusReason);
  QTest::keyClick(small, Qt::Key_Return);
  rig.settle();
  EXPECT_TRUE(onTop<OptionRow>(u"deviceType_dot_matrix"_s)->isChecked());
  EXPECT_TRUE(onTop<OptionRow>(u"paperSize_mm58"_s)->isChecked());
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  // Escape discards.
  QTest::keyClick(small, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == u"/printers"_s; }, 3000));
  // Both choices were checked on the page a moment ago, so thermal here proves that Escape dropped
  // them and not that the keys had no effect.
  EXPECT_EQ(rig.container()->cubit()->device().deviceType, POSDeviceType::thermal);
  // Return on Complete writes the choice back.
  rig.click(rig.named(u"printerModel"_s));
  // The paper size alone is chosen this time, and Complete is pressed by keyboard. The new size in
  // the working copy shows that Return does the same as a click.
  rig.click(onTop(u"paperSize_mm58"_s));
  QWidget* complete = onTop(u"deviceModelComplete"_s);
  complete->setFocus(Qt::TabFocusReason);
  QTest::keyClick(complete, Qt::Key_Return);
  rig.throttle.clock->advance(400ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == u"/printers"_s; }, 3000));
  EXPECT_EQ(rig.container()->cubit()->device().paperSize, DevicePaperSize::mm58);
}

}  // namespace
}  // namespace zelmora
