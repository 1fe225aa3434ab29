// The Printers page's sharing controls over a real relay on 127.0.0.1: the switch and its live
// status, the network choice, the shared marks, the sharing key, the progress switch, and the
// address page searching a real relay.

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "app/data/printer_proxy/proxy_print_server.h"
#include "app/data/printer_proxy/relay_shop_keys.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/settings/widgets/hardware/printers/add_proxy_printer_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_sharing_widgets.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/toggles.h"
#include "printer_bridge/src/utils/relay_signature.h"
#include "tests/app/data/printer_proxy/relay_test_support.h"
#include "tests/app/presentation/features/settings/printer_station_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/memory_secret_slots.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using station_test::lowContrastLabels;
using station_test::StationRig;
using station_test::tabStops;

const QString kShop = u"shop-1"_s;

std::vector<LanAddress> loopbackLan(int count) {
  std::vector<LanAddress> lan;
  // A count of 2 gives eth1 and eth2 on the loopback addresses ending in .1 and .2; a count of 0
  // stands for a station without any network.
  for (int i = 1; i <= count; ++i)
    lan.push_back(
        {u"eth"_s + QString::number(i), QHostAddress(u"127.0.0."_s + QString::number(i))});
  return lan;
}

// A port nothing listens on: bound, then closed again.
quint16 closedPort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  // The number is read before close: a server that no longer listens reports port 0.
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

// This station's relay over the rig's store, its preferences and the shop's key, and the
// Printers page with the sharing controls.
class SharingRig {
 public:
  // The keys come before the relay, since makeRelay copies the pointer into the relay's key
  // callback. A port of 0 lets the system choose a free one on start.
  explicit SharingRig(int networks = 1, quint16 port = 0) : lan(loopbackLan(networks)) {
    keys = std::make_shared<RelayShopKeys>(vault);
    keys->useShop(kShop);
    makeRelay(port);
  }
  ~SharingRig() {
    // The relay logs into this rig: the page that holds it goes first.
    delete view;
    view = nullptr;
    rig.view = nullptr;
    relay.reset();
    // The key provider lives outside the rig, so it is emptied here and the next test starts
    // without this shop's key.
    printer_bridge::relay_signature::setShopKeyProvider({});
  }

  // The callbacks ask the preferences, the keys and lan at the moment they are called, so a test
  // can change any of them after the relay is built. They keep the data handle taken here, which
  // is why restart builds a new relay over the reopened store.
  void makeRelay(quint16 port) {
    auto data = rig.store.data;
    ProxyPrintServerDeps deps;
    deps.loadPrinters = [data] { return data->getPrinters(); };
    deps.readEnabled = [data] { return data->preferences().getProxyPrintServerEnabled(); };
    deps.writeEnabled = [data](bool on) { data->preferences().saveProxyPrintServerEnabled(on); };
    deps.readAddress = [data] { return data->preferences().getProxyPrintServerAddress(); };
    deps.readSharedIds = [data] { return data->preferences().getProxyPrintSharedPrinterIds(); };
    deps.shopKey = [k = keys] { return k->key(kShop); };
    deps.port = port;
    deps.lanAddresses = [this] { return lan; };
    // Collects the relay's log, so that a test can look through it for the key.
    deps.log = [this](LogLevel, const QString& line) { lines << line; };
    relay = std::make_shared<ProxyPrintServer>(std::move(deps));
  }

  // Page and relay work on the same preferences, keys and network list, so a change made in the
  // page's controls is what the relay reads next.
  PrinterSharingDeps sharing() {
    return {.prefs = rig.store.data,
            .relay = relay,
            .keys = keys,
            .shopId = [] { return kShop; },
            .lanAddresses = [this] { return lan; }};
  }

  // The page is handed the port the relay has at this moment, so a test that needs a running relay
  // starts it first.
  HardwarePrintersControlView* mount() {
    PrinterStationDeps deps = rig.deps();
    deps.sharing = sharing();
    deps.relayPort = relay->port();
    view = zelmora_test::mountOnActiveWindow(rig.column, rig.root,
                                             new HardwarePrintersControlView(deps));
    rig.settle();
    return view;
  }
  // As after a restart: the page and the relay gone, the store opened again from its files.
  [[nodiscard]] bool restart() {
    // What uses the store is taken down before the store is opened again: the page, the relay,
    // then the printers holder. On true the relay is new but not started and no page is mounted,
    // both left to the test; a port given to the constructor is not kept.
    delete view;
    view = nullptr;
    rig.view = nullptr;
    relay.reset();
    rig.printers->close();
    rig.printers.reset();
    if (!rig.store.reopen()) return false;
    rig.makeHolder();
    makeRelay(0);
    return true;
  }
  ProxyPrintServerToggle* toggle() { return view->sharingToggle(); }
  QString status() { return toggle()->statusText(); }
  bool switchOn() { return toggle()->control()->value(); }

  StationRig rig;
  std::vector<LanAddress> lan;
  std::shared_ptr<zelmora_test::MemorySecretSlots> vault =
      std::make_shared<zelmora_test::MemorySecretSlots>();
  std::shared_ptr<RelayShopKeys> keys;
  std::shared_ptr<ProxyPrintServer> relay;
  QStringList lines;
  HardwarePrintersControlView* view = nullptr;
};

// Fits a rig with one network, whose address is fixed; the port is read from the relay because the
// system chose it.
QString runningText(const ProxyPrintServer& relay) {
  return t().setting().proxyShareRunning(
      {.address = u"127.0.0.1:"_s + QString::number(relay.port())});
}

TEST(PrinterSharingSwitchTest, FollowsTheRelayOffRefusesAndOffSurvivesARestart) {
  SharingRig s;
  // Unset reads on, as stored files expect; the first screen started the relay.
  s.relay->start();
  s.mount();
  EXPECT_TRUE(s.switchOn());
  ASSERT_EQ(s.relay->status(), ProxyPrintServerStatus::running);
  EXPECT_EQ(s.status(), runningText(*s.relay));
  EXPECT_EQ(lowContrastLabels(s.rig.root), QStringList());
  // Kept from before the switch goes off, so the call below can knock on the port the relay had.
  const quint16 port = s.relay->port();

  // Off by keyboard: the switch takes the focus by Tab and Space flips it.
  s.toggle()->control()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(s.toggle()->control(), Qt::Key_Space);
  s.rig.settle();
  EXPECT_FALSE(s.switchOn());
  EXPECT_EQ(s.status(), t().setting().proxyShareStopped());
  // A status of 0 is no HTTP status: nothing answers on the old port.
  EXPECT_EQ(test::call(port, {.method = "GET", .path = "/health"}).status, 0);
  EXPECT_EQ(lowContrastLabels(s.rig.root), QStringList());
  // Off stays off: the relay made anew over the stored wish does not start.
  ASSERT_TRUE(s.restart());
  EXPECT_FALSE(s.rig.store.data->preferences().getProxyPrintServerEnabled());
  s.relay->start();
  EXPECT_EQ(s.relay->status(), ProxyPrintServerStatus::stopped);
  s.mount();
  EXPECT_FALSE(s.switchOn());
  EXPECT_EQ(s.status(), t().setting().proxyShareStopped());
}

// Two flips in quick succession have to settle in the last wish, with the switch, the relay and
// the text agreeing. The port is read again from the relay, so the expected text is right even if
// the second start took another one.
TEST(PrinterSharingSwitchTest, OffAndOnAtOnceEndsRunning) {
  SharingRig s;
  s.relay->start();
  s.mount();
  s.rig.click(s.toggle()->control());
  QTest::mouseClick(s.toggle()->control(), Qt::LeftButton);
  s.rig.settle();
  EXPECT_TRUE(s.switchOn());
  EXPECT_EQ(s.relay->status(), ProxyPrintServerStatus::running);
  EXPECT_EQ(s.status(), runningText(*s.relay));
}

TEST(PrinterSharingSwitchTest, APortAlreadyTakenShowsTheErrorAndTheSwitchStaysOn) {
  // Declared before the rig and so destroyed after it: the port stays taken for as long as the
  // relay lives.
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress(u"127.0.0.1"_s), 0));
  SharingRig s(1, taken.serverPort());
  s.relay->start();
  s.mount();
  EXPECT_EQ(s.relay->status(), ProxyPrintServerStatus::error);
  // The switch shows what the user wants and not what the relay achieved, so a failed start leaves
  // it on.
  EXPECT_TRUE(s.switchOn());
  EXPECT_EQ(s.status(),
            t().setting().proxyShareError({.port = QString::number(taken.serverPort())}));
  EXPECT_EQ(lowContrastLabels(s.rig.root), QStringList());
}

TEST(PrinterSharingSwitchTest, NoAddressOfThisStationToBindIsNamedNotThePort) {
  struct Case {
    const char* what;
    int networks;
    std::optional<QString> chosen;
  };
  // The chosen one gone: a documentation address, never this machine's.
  const Case cases[] = {{"no private network", 0, {}}, {"the chosen one gone", 1, u"192.0.2.1"_s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SharingRig s(c.networks);
    // Saved before start, which reads the address to bind. With no networks there is nothing to
    // bind; in the second case the stored address is not among those the station has. Both end in
    // the text about the network, not the one about the port.
    s.rig.store.data->preferences().saveProxyPrintServerAddress(c.chosen);
    s.relay->start();
    s.mount();
    EXPECT_EQ(s.relay->status(), ProxyPrintServerStatus::error);
    EXPECT_TRUE(s.switchOn());
    EXPECT_EQ(s.status(), t().setting().sharingNoNetwork());
    EXPECT_EQ(lowContrastLabels(s.rig.root), QStringList());
  }
}

TEST(PrinterSharingNetworkTest, OneNetworkIsShownSeveralAreAskedAndNoneIsBoundUntilChosen) {
  {
    SharingRig one(1);
    one.relay->start();
    one.mount();
    EXPECT_TRUE(one.rig.shown(u"sharingNetworkValue"_s));
    EXPECT_EQ(one.rig.named<QLabel>(u"sharingNetworkValue"_s)->text(), u"127.0.0.1"_s);
    // With a single network there is nothing to choose: the address is a plain text and the
    // drop-down is not made.
    EXPECT_EQ(one.rig.named(u"sharingNetwork"_s), nullptr);
  }
  SharingRig s(2);
  s.relay->start();
  s.mount();
  // Two networks and no stored choice: the relay binds neither and reports an error, and the
  // status line carries the text of the network choice in place of a port fault.
  EXPECT_EQ(s.relay->status(), ProxyPrintServerStatus::error);
  EXPECT_FALSE(s.relay->boundAddress());
  EXPECT_EQ(s.status(), t().setting().sharingNetwork());
  auto* network = s.rig.named<DropdownField<QString>>(u"sharingNetwork"_s);
  ASSERT_NE(network, nullptr);
  EXPECT_EQ(network->button()->count(), 2);
  // The choice is reached by Tab after the switch.
  EXPECT_EQ(tabStops(s.toggle()->control(), s.rig.root, 1).value(0),
            network->button()->objectName());

  // The choice goes in through the field's state, without opening the list. It has to be saved and
  // to start the relay by itself, as the test calls start no second time.
  network->state().didChange(u"127.0.0.2"_s);
  s.rig.settle();
  EXPECT_EQ(s.rig.store.data->preferences().getProxyPrintServerAddress(), u"127.0.0.2"_s);
  ASSERT_EQ(s.relay->status(), ProxyPrintServerStatus::running);
  EXPECT_EQ(s.relay->boundAddress(), QHostAddress(u"127.0.0.2"_s));
  EXPECT_EQ(s.status(), t().setting().proxyShareRunning(
                            {.address = u"127.0.0.2:"_s + QString::number(s.relay->port())}));
}

TEST(PrinterSharingMarksTest, OnlyMarkedStationsAreServedAndTheKeyShowsWhileHeldNeverInALog) {
  SharingRig s;
  // A station that itself prints through another station's relay. It gets a row but no share
  // switch, so it cannot be passed on a second time.
  POSPrinterDevice relayed = station_test::stationOf("far", "Far", "10.0.0.9");
  relayed.type = ConnectionType::pos_proxy;
  relayed.remotePrinterId = u"r1"_s;
  s.rig.store_({station_test::stationOf("a", "Bar", "127.0.0.1"),
                station_test::stationOf("b", "Kitchen", "127.0.0.1"), relayed});
  s.relay->start();
  s.mount();
  ASSERT_EQ(s.view->rows().size(), 3u);
  EXPECT_TRUE(s.rig.shown(u"share_a"_s));
  EXPECT_TRUE(s.rig.shown(u"share_b"_s));
  EXPECT_EQ(s.view->rows()[2]->share(), nullptr);
  EXPECT_FALSE(s.rig.named<SwitchWidget>(u"share_a"_s)->value());

  // Nothing is shared by default; marking the first station gives the shop its key.
  s.rig.click(s.rig.named(u"share_a"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.keys->key(kShop).has_value(); }, 3000));
  EXPECT_EQ(s.rig.store.data->preferences().getProxyPrintSharedPrinterIds(), QStringList{u"a"_s});
  EXPECT_TRUE(s.rig.named<SwitchWidget>(u"share_a"_s)->value());
  // Asked with the shop's key, the relay lists only what is marked: a is in the answer, b is not.
  const test::RawReply listed = test::call(
      s.relay->port(), {.method = "GET", .path = "/printers", .key = s.keys->key(kShop)});
  ASSERT_EQ(listed.status, 200);
  EXPECT_TRUE(listed.body.contains("\"id\":\"a\""));
  EXPECT_FALSE(listed.body.contains("\"id\":\"b\""));

  // The key shows while the button is held, by pointer or by Space, and hides on release.
  auto* button = s.rig.named<QAbstractButton>(u"sharingKey"_s);
  auto* text = s.rig.named<QLabel>(u"sharingKeyText"_s);
  const QString key = *s.keys->keyText(kShop);
  QTest::mousePress(button, Qt::LeftButton);
  EXPECT_TRUE(text->isVisibleTo(s.rig.root));
  EXPECT_EQ(text->text(), key);
  EXPECT_EQ(lowContrastLabels(s.rig.root), QStringList());
  QTest::mouseRelease(button, Qt::LeftButton);
  EXPECT_FALSE(text->isVisibleTo(s.rig.root));
  // The label is emptied on release and not just hidden, so the key does not linger in the widget.
  EXPECT_EQ(text->text(), QString());
  button->setFocus(Qt::TabFocusReason);
  QTest::keyPress(button, Qt::Key_Space);
  EXPECT_EQ(text->text(), key);
  QTest::keyRelease(button, Qt::Key_Space);
  EXPECT_FALSE(text->isVisibleTo(s.rig.root));
  // Taken after the release, so the picture does not contain the key.
  s.rig.screenshot(u"printers_page_sharing.png"_s);

  // Unmarking stops serving it.
  s.rig.click(s.rig.named(u"share_a"_s));
  EXPECT_EQ(s.rig.store.data->preferences().getProxyPrintSharedPrinterIds(), QStringList());
  EXPECT_FALSE(
      test::call(s.relay->port(), {.method = "GET", .path = "/printers", .key = s.keys->key(kShop)})
          .body.contains("\"id\":\"a\""));
  // Compared without regard to case, so a key logged in capitals would be found too. The lines
  // cover the whole test, from the first start to the unmarking.
  for (const QString& line : s.lines) EXPECT_FALSE(line.contains(key, Qt::CaseInsensitive));
}

// The printers page with its sharing section in each state of the relay, built in the smallest
// and the largest window at that window's scale: nothing cut.
TEST(PrinterSharingLook, TheRelayStatesAtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    {
      SharingRig s;
      zelmora_test::useWindowSize(s.rig.root, size);
      s.rig.store_({station_test::stationOf("a", "Bar", "127.0.0.1"),
                    station_test::stationOf("b", "Kitchen", "127.0.0.1")});
      s.relay->start();
      s.mount();
      ASSERT_EQ(s.relay->status(), ProxyPrintServerStatus::running);
      zelmora_test::edgeShot(s.rig.root, u"printers_page_sharing"_s);
      // One click takes the same page from running to stopped, so both pictures come from one rig;
      // the error states below need rigs of their own.
      s.rig.click(s.toggle()->control());
      EXPECT_FALSE(s.switchOn());
      zelmora_test::edgeShot(s.rig.root, u"printers_page_sharing_stopped"_s);
    }
    {
      QTcpServer taken;
      ASSERT_TRUE(taken.listen(QHostAddress(u"127.0.0.1"_s), 0));
      SharingRig s(1, taken.serverPort());
      zelmora_test::useWindowSize(s.rig.root, size);
      s.relay->start();
      s.mount();
      ASSERT_EQ(s.relay->status(), ProxyPrintServerStatus::error);
      zelmora_test::edgeShot(s.rig.root, u"printers_page_sharing_port_taken"_s);
    }
    {
      SharingRig s(2);
      zelmora_test::useWindowSize(s.rig.root, size);
      s.relay->start();
      s.mount();
      ASSERT_NE(s.rig.named(u"sharingNetwork"_s), nullptr);
      zelmora_test::edgeShot(s.rig.root, u"printers_page_sharing_networks"_s);
    }
  }
}

TEST(PrinterProgressSwitchTest, OffByDefaultAndTheValueSurvivesARestart) {
  SharingRig s;
  s.mount();
  // Belongs to the page mounted now. restart deletes that page, so the control is fetched again
  // from the new one afterwards.
  SwitchWidget* control = s.view->progressToggle()->control();
  EXPECT_FALSE(control->value());
  s.rig.click(control);
  EXPECT_TRUE(control->value());
  ASSERT_TRUE(s.restart());
  EXPECT_TRUE(s.rig.store.data->preferences().getPrintProgressPerDevice());
  s.mount();
  EXPECT_TRUE(s.view->progressToggle()->control()->value());
  // The value is stored at the flip itself: the preference reads off at once, without another
  // restart.
  QTest::keyClick(s.view->progressToggle()->control(), Qt::Key_Space);
  EXPECT_FALSE(s.rig.store.data->preferences().getPrintProgressPerDevice());
}

// The address page searching a real relay of another station on 127.0.0.1.
class ProxyPrinterRelayPageTest : public testing::Test {
 protected:
  // The provider outlives the fixture, so it is emptied for the next test.
  ~ProxyPrinterRelayPageTest() override { printer_bridge::relay_signature::setShopKeyProvider({}); }

  // Walks to the address page as a user would as far as the editor: it mounts the printers page,
  // creates a station and waits for the editor, then pushes the page's route directly. Null when
  // the page on top is another one, which the callers assert on.
  AddProxyPrinterView* openPage(quint16 port) {
    keys->useShop(kShop);
    PrinterStationDeps deps = rig.deps();
    deps.relayPort = port;
    // No relay is given, as this station only looks for another one's; its own store of keys
    // starts empty.
    deps.sharing = {.prefs = rig.store.data, .keys = keys, .shopId = [] { return kShop; }};
    zelmora_test::mountOnActiveWindow(rig.column, rig.root, new HardwarePrintersControlView(deps));
    rig.settle();
    rig.click(rig.named(u"createPrinterStation"_s));
    rig.waitForEditor();
    rig.container()->push(u"/proxy-setup"_s);
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
    rig.settle();
    return qobject_cast<AddProxyPrinterView*>(rig.container()->navigator()->top()->widget());
  }
  // Types the address and, when given, the key, then finds; the time the answer took.
  std::chrono::milliseconds search(AddProxyPrinterView* page, const QString& key = {}) {
    auto* field = page->findChild<QLineEdit*>(u"proxyIp"_s);
    field->selectAll();
    QTest::keyClicks(field, u"127.0.0.1"_s);
    auto* keyField = page->findChild<QLineEdit*>(u"sharingKeyField"_s);
    keyField->selectAll();
    // Empties the field, so a key typed in an earlier search does not run into the new one.
    // Without a key the field stays blank.
    QTest::keyClick(keyField, Qt::Key_Delete);
    if (!key.isEmpty()) QTest::keyClicks(keyField, key);
    // Taps closer than the throttle's gap are dropped, as a double tap is.
    rig.throttle.clock->advance(std::chrono::milliseconds(400));
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(field, Qt::Key_Return);
    // The key is stored before the search starts; a key turned down starts none.
    const auto status = [&] { return page->discoverCubit().state().status; };
    (void)QTest::qWaitFor([&] { return status() == ProxyPrinterDiscoverStatus::loading; }, 1000);
    // The wait above may end without having seen loading, either because no search started or
    // because it was over between two looks, so its result is not checked. It then costs its full
    // 1000 ms, which count towards the time returned.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return status() != ProxyPrinterDiscoverStatus::loading; }, 15000));
    rig.settle();
    return std::chrono::milliseconds(clock.elapsed());
  }
  QString errorText(AddProxyPrinterView* page) {
    auto* error = page->findChild<QLabel*>(u"proxyError"_s);
    // An empty string stands for a hidden label, so a text left over in it does not count as an
    // error on screen.
    return error->isVisibleTo(page) ? error->text() : QString();
  }

  StationRig rig;
  std::shared_ptr<zelmora_test::MemorySecretSlots> vault =
      std::make_shared<zelmora_test::MemorySecretSlots>();
  std::shared_ptr<RelayShopKeys> keys = std::make_shared<RelayShopKeys>(vault);
  test::RelayRig relay;
};

TEST_F(ProxyPrinterRelayPageTest, TheTypedKeyListsTheSharedStationsInOrderAndAWrongKeyIsNamed) {
  POSPrinterDevice bar = station_test::stationOf("p1", "Bar", "127.0.0.1");
  bar.deviceType = POSDeviceType::thermal;
  bar.paperSize = DevicePaperSize::mm80;
  bar.mode = DevicePrinterMode::receipt;
  POSPrinterDevice kitchen = station_test::stationOf("p2", "Kitchen", "127.0.0.1");
  relay.stations = {bar, kitchen};
  relay.shared = {u"p1"_s, u"p2"_s};
  relay.start();
  AddProxyPrinterView* page = openPage(relay.port());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(tabStops(page->findChild<QLineEdit*>(u"proxyIp"_s), rig.root, 1),
            QStringList{u"sharingKeyField"_s});

  // No key on this station yet: the other station names the fault.
  search(page);
  EXPECT_EQ(errorText(page), t().setting().sharingKeyWrong());
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  rig.screenshot(u"proxy_setup_key_wrong.png"_s);

  // A text that is no key is turned down before anything is sent.
  search(page, u"not a key"_s);
  EXPECT_EQ(errorText(page), t().setting().sharingKeyWrong());
  EXPECT_FALSE(keys->key(kShop));

  search(page, QString::fromLatin1(test::kShopKey.toHex()));
  ASSERT_EQ(page->rows().size(), 2u);
  // The second line reflects the device type, paper size and mode set above; Kitchen leaves them
  // at their defaults and is checked by name only.
  EXPECT_EQ(
      page->rows()[0]->shownLines(),
      (QStringList{u"Bar"_s, u"Network customer printer · Multiple (80mm default) · Receipt"_s}));
  EXPECT_EQ(page->rows()[1]->shownLines().first(), u"Kitchen"_s);
  EXPECT_EQ(keys->key(kShop), test::kShopKey);
  // Stored in the keyring and gone from the field.
  EXPECT_EQ(page->findChild<QLineEdit*>(u"sharingKeyField"_s)->text(), QString());
  // The first row joins the Tab order right after the find button, once a search has brought rows.
  EXPECT_EQ(tabStops(page->findChild<QLineEdit*>(u"sharingKeyField"_s), rig.root, 2),
            (QStringList{u"proxyFind"_s, u"remotePrinter_0"_s}));
}

// The relay page naming a wrong key, then listing the shared stations, built in the smallest and
// the largest window at that window's scale: nothing cut.
class ProxyPrinterRelayPictures : public ProxyPrinterRelayPageTest,
                                  public testing::WithParamInterface<QSize> {};

TEST_P(ProxyPrinterRelayPictures, TheRelayStatesAtTheEdgeSizes) {
  // Each size is a test with a fixture of its own, so the window size is set before openPage
  // builds anything.
  zelmora_test::useWindowSize(rig.root, GetParam());
  POSPrinterDevice bar = station_test::stationOf("p1", "Bar", "127.0.0.1");
  bar.deviceType = POSDeviceType::thermal;
  bar.paperSize = DevicePaperSize::mm80;
  bar.mode = DevicePrinterMode::receipt;
  relay.stations = {bar, station_test::stationOf("p2", "Kitchen", "127.0.0.1")};
  relay.shared = {u"p1"_s, u"p2"_s};
  relay.start();
  AddProxyPrinterView* page = openPage(relay.port());
  ASSERT_NE(page, nullptr);
  search(page);
  ASSERT_EQ(errorText(page), t().setting().sharingKeyWrong());
  zelmora_test::edgeShot(rig.root, u"proxy_setup_key_wrong"_s);
  search(page, QString::fromLatin1(test::kShopKey.toHex()));
  ASSERT_EQ(page->rows().size(), 2u);
  zelmora_test::edgeShot(rig.root, u"proxy_setup_relay_rows"_s);
}

// Makes one test per edge size, named by edgeSizeName; without this line the TEST_P above would
// not run.
INSTANTIATE_TEST_SUITE_P(EdgeSizes, ProxyPrinterRelayPictures,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

TEST_F(ProxyPrinterRelayPageTest, ARelayWithoutStationsOrARefusedPortSaySo) {
  relay.start();
  AddProxyPrinterView* page = openPage(relay.port());
  ASSERT_NE(page, nullptr);
  search(page, QString::fromLatin1(test::kShopKey.toHex()));
  // The key is right and the relay offers nothing, which counts as a finished search and not as an
  // error.
  EXPECT_EQ(page->discoverCubit().state().status, ProxyPrinterDiscoverStatus::loaded);
  EXPECT_TRUE(page->findChild<QLabel*>(u"proxyEmpty"_s)->isVisibleTo(page));
  EXPECT_EQ(page->findChild<QLabel*>(u"proxyEmpty"_s)->text(),
            u"No printers found on this station"_s);
  rig.screenshot(u"proxy_setup_empty.png"_s);
}

TEST_F(ProxyPrinterRelayPageTest, ARefusedPortGivesTheErrorAsSoonAsTheRefusalArrives) {
  AddProxyPrinterView* page = openPage(closedPort());
  ASSERT_NE(page, nullptr);
  const auto took = search(page);
  EXPECT_EQ(errorText(page), t().setting().proxyPrinterUnreachable());
  // Well inside the five-second step limit.
  EXPECT_LT(took.count(), 3000);
}

}  // namespace
}  // namespace zelmora
