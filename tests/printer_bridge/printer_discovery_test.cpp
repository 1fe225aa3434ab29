// Printer discovery: the found-printer records, the subnet scan on loopback, the spooler's list
// and the two sources together. Scans only ever touch 127.0.0.x.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <QCoro/QCoroTimer>

#include "printer_bridge/printer_manager/printer_manager.h"
#include "printer_bridge/src/connectors/tcp_connector.h"
#include "printer_bridge/src/connectors/usb_connector.h"
#include "printer_bridge/src/models/device_info.h"
#include "printer_bridge/src/models/tcp_device_info.h"
#include "printer_bridge/src/utils/network_analyzer.h"
#include "printer_test_util.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fake_printer.h"

using namespace printer_bridge;
using printer_test::run;

namespace {

QString qs(const char* text) {
  return QString::fromUtf8(text);
}

TEST(DeviceInfoModelTest, IdentityLabelAndTextFormByConnectionType) {
  struct Case {
    const char* what;
    DeviceInfoModel model;
    std::optional<QString> primaryId;
    QString deviceInfo;
  };
  // A default model is already a tcp one on port 9100, so only the ip needs setting here.
  DeviceInfoModel tcp;
  tcp.ip = qs("192.168.1.50");
  DeviceInfoModel usb;
  usb.type = DeviceConnectionType::usb;
  usb.portName = qs("USB001");
  usb.connectionName = qs("Counter");
  // An empty port name counts as missing for primaryId, which falls back to the connection name
  // "Counter", while deviceInfo prints the empty port as it is, giving "USB:".
  DeviceInfoModel usbNoPort = usb;
  usbNoPort.portName = qs("");
  // With no better identity the vendor id serves as primaryId, but it does not reach deviceInfo,
  // which stays empty for this type.
  DeviceInfoModel blt;
  blt.type = DeviceConnectionType::blt;
  blt.vendorId = qs("04b8");
  DeviceInfoModel pax;
  pax.type = DeviceConnectionType::pax_internal;
  DeviceInfoModel sunmi;
  sunmi.type = DeviceConnectionType::sunmi_internal;
  const Case cases[] = {
      {"tcp", tcp, qs("192.168.1.50"), qs("TCP:192.168.1.50")},
      {"usb", usb, qs("USB001"), qs("USB:USB001")},
      {"usb without a port name", usbNoPort, qs("Counter"), qs("USB:")},
      {"blt with a vendor id only", blt, qs("04b8"), QString()},
      {"pax", pax, qs("pax_internal_printer"), qs("PAX Internal Printer")},
      {"sunmi", sunmi, qs("sunmi_internal_printer"), qs("SUNMI Internal Printer")},
      {"nothing known", DeviceInfoModel{}, std::nullopt, qs("TCP:")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.model.primaryId(), c.primaryId) << c.what;
    EXPECT_EQ(c.model.deviceInfo(), c.deviceInfo) << c.what;
  }

  DeviceInfoModel full = tcp;
  full.name = qs("Bar");
  full.series = PrinterSeries::TM_T20;
  full.vendorId = qs("04b8");
  full.productId = qs("0e15");
  EXPECT_EQ(full.toString(), qs("ip: 192.168.1.50, name: Bar, series: TM_T20, port: 9100, "
                                "vendorId: 04b8, productId: 0e15, type: tcp"));
  // Optional fields that are not set print as the word null, while series, port and type show
  // their defaults, so the text has the same seven parts for an empty model as for a full one.
  EXPECT_EQ(DeviceInfoModel{}.toString(), qs("ip: null, name: null, series: UNKNOWN, port: 9100, "
                                             "vendorId: null, productId: null, type: tcp"));
  EXPECT_EQ((TCPPrinterInfo{qs("10.0.0.7"), 9100, std::nullopt, PrinterSeries::UNKNOWN}).toString(),
            qs("IP: 10.0.0.7 - PORT: 9100 - NAME: null - SERIES: UNKNOWN"));
  EXPECT_EQ((TCPPrinterInfo{qs("10.0.0.7"), 9100, qs("Bar"), PrinterSeries::TM_M30}).toString(),
            qs("IP: 10.0.0.7 - PORT: 9100 - NAME: Bar - SERIES: TM_M30"));
}

TEST(NetworkAnalyzerTest, SubnetPrefixesAreEachIpv4SlashTwentyFourOnce) {
  const std::vector<QHostAddress> addresses = {
      QHostAddress(qs("192.168.1.20")), QHostAddress(qs("192.168.1.77")),
      QHostAddress(qs("fe80::1")), QHostAddress(qs("10.4.0.3")),
      QHostAddress(qs("::ffff:172.16.9.9"))};
  EXPECT_EQ(NetworkAnalyzer::subnetPrefixes(addresses),
            QStringList({qs("192.168.1"), qs("10.4.0"), qs("172.16.9")}));
}

// A listener that counts the bytes its peers send.
struct CountingListener {
  QTcpServer server;
  // The sockets are children of the server, so these pointers hold as long as the listener does
  // and nobody deletes them here.
  std::vector<QTcpSocket*> peers;
  qint64 bytes = 0;
  // Both handlers capture this, so a listener must not be moved once it listens. The inner loop
  // empties the queue because several peers may be waiting by the time newConnection is handled.
  bool listen(const char* address, quint16 port) {
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* peer = server.nextPendingConnection()) {
        peers.push_back(peer);
        QObject::connect(peer, &QTcpSocket::readyRead,
                         [this, peer] { bytes += peer->readAll().size(); });
      }
    });
    return server.listen(QHostAddress(qs(address)), port);
  }
};

// Two hosts listen, a third is wedged (its backlog is full, so connects time out): the scan lists
// the two, sends neither a byte and ends on its time-out.
TEST(NetworkAnalyzerTest, ListsTheHostsThatAcceptAndSendsThemNothing) {
  zelmora_test::StuckPrinter stuck;
  QTcpSocket filler;  // takes the wedged listener's one pending place
  filler.connectToHost(QHostAddress::LocalHost, stuck.port());
  ASSERT_TRUE(filler.waitForConnected(2000));
  CountingListener five, nine;
  // discover takes a single port for the whole subnet, so the listeners reuse the wedged printer's
  // port on other loopback addresses.
  ASSERT_TRUE(five.listen("127.0.0.5", stuck.port()));
  ASSERT_TRUE(nine.listen("127.0.0.9", stuck.port()));

  QElapsedTimer elapsed;
  elapsed.start();
  const std::vector<TCPPrinterInfo> found =
      run(NetworkAnalyzer::discover(qs("127.0.0"), stuck.port()));
  // The wedged host holds the scan until its connect gives up, so this bound covers the walk over
  // the subnet and that wait together.
  EXPECT_LT(elapsed.elapsed(), 1500);
  ASSERT_EQ(found.size(), 2u);
  // The hosts are expected in address order, .5 before .9, whichever accepted first.
  EXPECT_EQ(found[0].ip, qs("127.0.0.5"));
  EXPECT_EQ(found[1].ip, qs("127.0.0.9"));
  for (const TCPPrinterInfo& host : found) {
    EXPECT_EQ(host.port, stuck.port());
    EXPECT_EQ(host.series, PrinterSeries::UNKNOWN);
    EXPECT_FALSE(host.name);
  }
  // The listeners learn of the close through the event loop, so the test keeps it turning until
  // both peers are unconnected. The byte total is checked after that, when nothing more can
  // arrive.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto closed = [](const CountingListener& l) {
          return l.peers.size() == 1 && l.peers[0]->state() == QAbstractSocket::UnconnectedState;
        };
        return closed(five) && closed(nine);
      },
      3000))
      << "each host saw one connection, closed by the scan";
  EXPECT_EQ(five.bytes + nine.bytes, 0);
}

// The scan seen from outside: subnets one after another, hosts listed once each in the order
// found, each a tcp entry on the printing port.
TEST(TcpDiscoveryTest, ScansEachSubnetInTurnAndListsEachHostOnce) {
  std::vector<QString> started;
  // open is the number of scans now suspended and mostOpen its peak; two overlapping scans would
  // raise the peak to 2.
  int open = 0, mostOpen = 0;
  NetworkScanOptions options;
  // The first and third addresses share 192.168.1, so these four addresses lead to three scans.
  options.addresses = [] {
    return std::vector<QHostAddress>{QHostAddress(qs("192.168.1.20")), QHostAddress(qs("10.0.0.4")),
                                     QHostAddress(qs("192.168.1.21")),
                                     QHostAddress(qs("172.16.5.1"))};
  };
  // The body uses its captures again after the suspension, so options and the captured locals must
  // outlive the run. The prefix is taken by value, which keeps it alive in the coroutine's own
  // frame.
  options.scan = [&](QString prefix) -> QCoro::Task<std::vector<TCPPrinterInfo>> {
    started.push_back(prefix);
    mostOpen = std::max(mostOpen, ++open);
    QTimer pause;  // a real suspension, so overlapping scans would show
    pause.setSingleShot(true);
    pause.start(5);
    co_await pause;
    --open;
    std::vector<TCPPrinterInfo> hosts;
    hosts.push_back({prefix + qs(".30"), 9100, std::nullopt, PrinterSeries::UNKNOWN});
    // Each subnet reports this same host again. The first report is kept, so three scans with two
    // hosts each, six in all, come down to four printers.
    hosts.push_back({qs("192.168.1.9"), 9100, std::nullopt, PrinterSeries::UNKNOWN});
    co_return hosts;
  };
  const std::vector<DeviceInfoModel> found = run(TCPPrinterConnector::discoverPrinters(options));
  EXPECT_EQ(started, (std::vector<QString>{qs("192.168.1"), qs("10.0.0"), qs("172.16.5")}));
  EXPECT_EQ(mostOpen, 1) << "one subnet at a time";
  QStringList ips;
  for (const DeviceInfoModel& printer : found) {
    ips.append(printer.ip.value_or(QString()));
    EXPECT_EQ(printer.type, DeviceConnectionType::tcp);
    EXPECT_EQ(printer.port, 9100);
    EXPECT_EQ(printer.deviceInfo(), qs("TCP:") + *printer.ip);
    EXPECT_EQ(printer.primaryId(), printer.ip);
  }
  EXPECT_EQ(ips, QStringList(
                     {qs("192.168.1.30"), qs("192.168.1.9"), qs("10.0.0.30"), qs("172.16.5.30")}));

  // The scan function is still the one above, which reports hosts whenever it is called, so an
  // empty result also shows that it was not called.
  options.addresses = [] { return std::vector<QHostAddress>{}; };
  EXPECT_TRUE(run(TCPPrinterConnector::discoverPrinters(options)).empty()) << "no LAN address";
}

// Stands in for the platform channel behind the spooler connector: a test sets answer, runs
// discovery and reads the requested method names from calls. The invoker is static and its lambda
// captures this, so TearDown must clear it or a later test would call into a destroyed fixture.
class SpoolerDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    USBPrinterConnector::setChannelInvoker(
        [this](QString method, QVariantMap) -> QCoro::Task<ChannelAnswer> {
          calls.push_back(method);
          ChannelAnswer reply = answer;  // co_return of a member would move it
          co_return reply;
        });
  }
  void TearDown() override { USBPrinterConnector::setChannelInvoker({}); }

  // Without a portName the key is left out of the map, which is not the same as an empty string.
  // The available flag is a QVariant so that a test can pass something other than a bool.
  static QVariantMap entry(const char* name, QVariant available,
                           std::optional<const char*> portName) {
    QVariantMap map{{qs("name"), qs(name)}, {qs("available"), available}};
    if (portName) map.insert(qs("portName"), qs(*portName));
    return map;
  }

  ChannelAnswer answer = ChannelAnswer::success(QVariantList{});
  std::vector<QString> calls;
};

// Seven entries go in and five come out: Paused is not available, and Truthy carries the integer
// 1, which is not accepted as true. The twenty letters of Receipt's port are cut to the first
// sixteen, ending at P, while the port of Sixteen fits exactly and stays whole.
TEST_F(SpoolerDiscoveryTest, ListsAvailablePrintersWithPortNamesCutToSixteen) {
  answer = ChannelAnswer::success(QVariantList{
      entry("Receipt", true, "ABCDEFGHIJKLMNOPQRST"),
      entry("Paused", false, "paused"),
      entry("Bar_TM-T20III_1", true, "Bar_TM-T20III_1"),
      entry("Bar_TM-T20III_2", true, "Bar_TM-T20II~2"),
      entry("Sixteen", true, "exactly16chars!!"),
      entry("NoPort", true, std::nullopt),
      entry("Truthy", 1, "truthy"),
  });
  const std::vector<DeviceInfoModel> found = run(USBPrinterConnector::discoverPrinters());
  EXPECT_EQ(calls, std::vector<QString>{qs("getUsbDevices")});
  struct Expected {
    const char* name;
    const char* portName;
  };
  const Expected expected[] = {{"Receipt", "ABCDEFGHIJKLMNOP"},
                               {"Bar_TM-T20III_1", "Bar_TM-T20III_1"},
                               {"Bar_TM-T20III_2", "Bar_TM-T20II~2"},
                               {"Sixteen", "exactly16chars!!"},
                               {"NoPort", ""}};
  // The sizes must agree before the loop, which indexes both lists with one counter.
  ASSERT_EQ(found.size(), std::size(expected));
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].name, qs(expected[i].name));
    EXPECT_EQ(found[i].connectionName, qs(expected[i].name));
    EXPECT_EQ(found[i].portName, qs(expected[i].portName));
    EXPECT_EQ(found[i].type, DeviceConnectionType::usb);
    EXPECT_EQ(found[i].port, 9100);
    EXPECT_EQ(found[i].series, PrinterSeries::UNKNOWN);
  }
  // The id is taken from the port name, so Bar_TM-T20III_1 and Bar_TM-T20II~2 have to remain
  // distinct after the cut to sixteen characters.
  EXPECT_NE(found[1].primaryId(), found[2].primaryId()) << "two queues of one model";
  // The missing port name became an empty one, so the id falls back to the connection name.
  EXPECT_EQ(found[4].primaryId(), qs("NoPort"));
}

TEST_F(SpoolerDiscoveryTest, AFailedCallOrAnAnswerOfAnotherShapeListsNothing) {
  // The last answer holds one good entry followed by a bare string: a single malformed entry
  // discards the whole list, Receipt included.
  const ChannelAnswer answers[] = {
      ChannelAnswer::error(qs("failed"), qs("spooler down")),
      ChannelAnswer::success(qs("not a list")),
      ChannelAnswer::success(QVariantMap{{qs("name"), qs("Receipt")}}),
      ChannelAnswer::success(QVariantList{entry("Receipt", true, "r"), qs("not a map")}),
  };
  for (const ChannelAnswer& a : answers) {
    answer = a;
    EXPECT_TRUE(run(USBPrinterConnector::discoverPrinters()).empty())
        << a.value.toString().toStdString() << a.errorMessage.toStdString();
  }
  USBPrinterConnector::setChannelInvoker({});
  EXPECT_TRUE(run(USBPrinterConnector::discoverPrinters()).empty()) << "no plug-in";
}

// Both sources start together; the network's printers come first, and one failing source never
// hides the other's.
TEST_F(SpoolerDiscoveryTest, DiscoversBothSourcesAtOnceNetworkFirst) {
  answer = ChannelAnswer::success(QVariantList{entry("Receipt", true, "USB001")});
  // The fake scan waits at this gate, so the test decides when the network source finishes and can
  // look at the spooler's side before that.
  zelmora_test::CoroGate scanned;
  NetworkScanOptions network;
  network.addresses = [] { return std::vector<QHostAddress>{QHostAddress(qs("10.1.2.3"))}; };
  bool scanFails = false;
  network.scan = [&](QString prefix) -> QCoro::Task<std::vector<TCPPrinterInfo>> {
    co_await scanned.wait();
    if (scanFails) throw std::runtime_error("scan failed");
    co_return std::vector<TCPPrinterInfo>{
        {prefix + qs(".40"), 9100, std::nullopt, PrinterSeries::UNKNOWN}};
  };
  auto labels = [](const std::vector<DeviceInfoModel>& found) {
    QStringList out;
    for (const DeviceInfoModel& printer : found) out.append(printer.deviceInfo());
    return out;
  };

  // A QCoro task starts running when it is created, without being awaited. By the time this call
  // returns the scan has stopped at the gate and the spooler has been called, so calls can be
  // checked straight away.
  auto both = PrinterManager::discovers(network);
  EXPECT_EQ(calls, std::vector<QString>{qs("getUsbDevices")})
      << "the spooler is asked while the scan still runs";
  // The spooler's answer was there first, yet its printer is listed second: the order goes by
  // source, not by arrival. The runs further down rely on the gate staying open.
  scanned.open();
  EXPECT_EQ(labels(run(std::move(both))), QStringList({qs("TCP:10.1.2.40"), qs("USB:USB001")}));

  // The throw happens inside the scan coroutine and must end as an empty network half, not escape
  // from discovers.
  scanFails = true;
  EXPECT_EQ(labels(run(PrinterManager::discovers(network))), QStringList({qs("USB:USB001")}));

  scanFails = false;
  answer = ChannelAnswer::error(qs("failed"), qs("spooler down"));
  EXPECT_EQ(labels(run(PrinterManager::discovers(network))), QStringList({qs("TCP:10.1.2.40")}));

  // Here the address source itself throws, before there is a prefix to scan. The spooler's answer
  // is set back to a good one because the previous step left it at an error.
  network.addresses = []() -> std::vector<QHostAddress> { throw std::runtime_error("no list"); };
  answer = ChannelAnswer::success(QVariantList{entry("Receipt", true, "USB001")});
  EXPECT_EQ(labels(run(PrinterManager::discovers(network))), QStringList({qs("USB:USB001")}));
}

}  // namespace
