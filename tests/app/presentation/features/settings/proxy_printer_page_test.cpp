// "/proxy-setup" of the station editor: the address of another POS station, the printers it
// shares (from an HTTP server on 127.0.0.1 answering as its relay would) and the pick.

#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/settings/widgets/hardware/printers/add_proxy_printer_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_pick.h"
#include "app/presentation/theme/focus_frame.h"
#include "printer_bridge/src/utils/relay_signature.h"
#include "tests/app/presentation/features/settings/printer_station_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/http_test_server.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using station_test::lowContrastLabels;
using station_test::StationRig;

// Checks how a printer shared by another station becomes the relay target of this one, first
// through the mapping function alone and then through the page. The page tests open the editor,
// push the address page, type an address and click a row, then read the outcome from the editor's
// cubit. Answers come from a local server whose port is handed to the page when it is mounted, so
// a test has to register its route before it searches. The signing key is set and unset by the
// fixture around each page test.
TEST(ProxyPrinterPickTest, NamesFallBackAndTheStationKeepsWhatTheAnswerLeavesOut) {
  POSPrinterDevice station;
  station.id = u"st"_s;
  station.name = u"Bar"_s;
  station.modelName = u"Old model"_s;
  station.modelSeries = u"TM_T82"_s;
  station.remotePrinterName = u"Old remote"_s;
  // Given a value so that the check below can tell clearing from never having been set.
  station.vendorId = u"v"_s;
  RemotePrinterInfo named;
  named.id = u"r1"_s;
  named.name = u"Kitchen"_s;
  RemotePrinterInfo modelOnly;
  modelOnly.id = u"r2"_s;
  modelOnly.modelName = u"TM-U220"_s;
  RemotePrinterInfo bare;
  bare.id = u"r3"_s;
  // The printer's name wins over its model name, and with neither the station keeps what it had.
  // The two columns differ only for the bare printer, because each field then falls back to its
  // own old value.
  const struct {
    RemotePrinterInfo printer;
    const char* modelName;
    const char* remoteName;
  } cases[] = {
      {named, "Kitchen", "Kitchen"},
      {modelOnly, "TM-U220", "TM-U220"},
      {bare, "Old model", "Old remote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer.id.toStdString());
    const POSPrinterDevice s = stationFromRemotePrinter(station, u"10.0.0.5"_s, 19100, c.printer);
    EXPECT_EQ(s.modelName, QString::fromUtf8(c.modelName));
    EXPECT_EQ(s.remotePrinterName, QString::fromUtf8(c.remoteName));
    EXPECT_EQ(s.modelSeries, u"TM_T82"_s) << "kept when the answer has none";
    EXPECT_EQ(s.primaryId(), u"10.0.0.5#"_s + c.printer.id);
    // The vendor id belonged to the station's former connection and must not survive the pick.
    EXPECT_EQ(s.vendorId, std::nullopt);
    EXPECT_EQ(s.name, u"Bar"_s);
    EXPECT_EQ(s.id, u"st"_s);
  }
  // A line feed and a paragraph separator each turn into one blank, so a foreign name stays on a
  // single line; 60 letters are cut to 50.
  EXPECT_EQ(outsideName(u"a\nb\u2029c"_s), u"a b c"_s);
  EXPECT_EQ(outsideName(QString(60, u'y')).size(), 50);
}

class ProxyPrinterPageTest : public testing::Test {
 protected:
  ProxyPrinterPageTest() {
    printer_bridge::relay_signature::setShopKeyProvider(
        [] { return std::optional(QByteArray(32, '\x5a')); });
  }
  // Unset here so that the key does not carry over into tests that run later in the same process.
  ~ProxyPrinterPageTest() override { printer_bridge::relay_signature::setShopKeyProvider({}); }

  // The editor of a new station, on the address page.
  AddProxyPrinterView* openPage() {
    PrinterStationDeps deps = rig.deps();
    // Searches go to this port, which is why the list is mounted here with its own deps; the rig's
    // mountList() would leave the port at its default.
    deps.relayPort = server.port();
    rig.view = zelmora_test::mountOnActiveWindow(rig.column, rig.root,
                                                 new HardwarePrintersControlView(deps));
    rig.settle();
    rig.click(rig.named(u"createPrinterStation"_s));
    rig.waitForEditor();
    // Pushed by route name, which skips the pages a user would pass through on the way.
    rig.container()->push(u"/proxy-setup"_s);
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
    rig.settle();
    // The cast gives null when another page is on top, so callers check the result before using
    // it.
    return qobject_cast<AddProxyPrinterView*>(rig.container()->navigator()->top()->widget());
  }
  QLineEdit* field(AddProxyPrinterView* page) { return page->findChild<QLineEdit*>(u"proxyIp"_s); }
  // Reads the button's own disabled option, the same one the contrast check goes by.
  bool findEnabled(AddProxyPrinterView* page) {
    return !page->findChild<ButtonContainer*>(u"proxyFind"_s)->options().disabled;
  }
  // Returns void because ASSERT_TRUE needs it; a failed wait ends this helper but not the calling
  // test.
  void search(AddProxyPrinterView* page, const QString& address) {
    // Selecting first makes the typed address replace the one left by an earlier search.
    field(page)->selectAll();
    QTest::keyClicks(field(page), address);
    rig.click(page->findChild<QWidget*>(u"proxyFind"_s));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // Either end state stops the wait, so the same helper serves answers that are meant to
          // fail. The click must already have moved the status off the previous result.
          const auto status = page->discoverCubit().state().status;
          return status == ProxyPrinterDiscoverStatus::loaded ||
                 status == ProxyPrinterDiscoverStatus::error;
        },
        15000));
    rig.settle();
  }
  QString topName() { return rig.container()->navigator()->top()->settings().name; }

  StationRig rig;
  zelmora_test::HttpTestServer server;
};

TEST_F(ProxyPrinterPageTest, TheAddressFieldTakesDigitsAndDotsAndFindNeedsAWholeAddress) {
  AddProxyPrinterView* page = openPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), u"addProxyPrinterView"_s);
  QLineEdit* input = field(page);
  ASSERT_NE(input, nullptr);
  EXPECT_FALSE(findEnabled(page));
  // The steps build on one another. A fourth digit in the last part still enters, giving
  // 192.168.1.1000, and merely disables the button; four backspaces lead back to "192.168.1.",
  // where letters and blanks change nothing.
  const struct {
    const char* typed;  // added to what is there
    const char* shown;
    bool enabled;
  } steps[] = {
      {"192.168.1.", "192.168.1.", false}, {"1", "192.168.1.1", true},
      {"00", "192.168.1.100", true},       {"0", "192.168.1.1000", false},
      {"\b\b\b\b", "192.168.1.", false},   {"a b", "192.168.1.", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.typed);
    for (const char c : std::string(step.typed)) {
      // The backspace marks in the table are sent as real key presses, since keyClicks() is meant
      // for typing text.
      if (c == '\b')
        QTest::keyClick(input, Qt::Key_Backspace);
      else
        QTest::keyClicks(input, QString(QChar::fromLatin1(c)));
    }
    EXPECT_EQ(input->text(), QString::fromLatin1(step.shown));
    EXPECT_EQ(findEnabled(page), step.enabled);
  }
  // A paste with letters or blanks does not enter.
  input->clear();
  QApplication::clipboard()->setText(u"192.168.1.5 x"_s);
  input->paste();
  // The paste is refused as a whole: the valid address at its start is not picked out.
  EXPECT_EQ(input->text(), QString());
  QApplication::clipboard()->setText(u"10.0.0.5"_s);
  input->paste();
  EXPECT_EQ(input->text(), u"10.0.0.5"_s);
  EXPECT_TRUE(findEnabled(page));
  // Comparing with an empty list makes a failure print the offending labels and their ratios.
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  rig.screenshot(u"proxy_setup_idle.png"_s);
}

TEST_F(ProxyPrinterPageTest, AnswersShowAsRowsTheEmptyTextOrTheErrorText) {
  AddProxyPrinterView* page = openPage();
  ASSERT_NE(page, nullptr);
  // The four elements cover the cases a row can meet: a name with markup, a stray number, a
  // printer with only a model name, and one with nothing but an id.
  server.route("GET", "/printers",
               zelmora_test::CannedResponse::json(
                   200, R"([{"id":"r1","name":"Bar <b>1</b>","deviceType":"thermal",
                            "paperSize":"mm80","mode":"receipt"},
                           7,
                           {"id":"r2","modelName":"TM-U220","deviceType":"dot_matrix",
                            "paperSize":"mm76","mode":"label"},
                           {"id":"r3"}])"));
  // Until the other station answers, the spinner shows.
  server.hold("GET", "/printers");
  // Typed and clicked by hand, because search() waits for an end state that cannot come while the
  // answer is held.
  field(page)->selectAll();
  QTest::keyClicks(field(page), u"127.0.0.1"_s);
  rig.click(page->findChild<QWidget*>(u"proxyFind"_s));
  // One held request proves that the search is under way, so the spinner check does not depend on
  // timing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 5000));
  rig.settle();
  EXPECT_TRUE(rig.shown(u"proxyLoading"_s));
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  rig.screenshot(u"proxy_setup_loading.png"_s);
  server.release("GET", "/printers");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return page->discoverCubit().state().status == ProxyPrinterDiscoverStatus::loaded; },
      15000));
  rig.settle();
  // Three rows from four elements: the number 7 gets none.
  ASSERT_EQ(page->rows().size(), 3u);
  // The tags appear as typed, so a name from another station is shown as plain text. The second
  // line is put together from device type, paper size and mode.
  EXPECT_EQ(page->rows()[0]->shownLines(),
            (QStringList{u"Bar <b>1</b>"_s,
                         u"Network customer printer · Multiple (80mm default) · Receipt"_s}));
  EXPECT_EQ(
      page->rows()[1]->shownLines(),
      (QStringList{u"TM-U220"_s, u"Network kitchen printer · Multiple (76mm default) · Label"_s}));
  // With neither name nor model name, the row falls back to a generic title.
  EXPECT_EQ(page->rows()[2]->shownLines().first(), u"Printer"_s);
  EXPECT_TRUE(rig.shown(u"proxyListTitle"_s));
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  rig.screenshot(u"proxy_setup_rows.png"_s);

  server.route("GET", "/printers", zelmora_test::CannedResponse::json(200, "[]"));
  search(page, u"127.0.0.1"_s);
  EXPECT_TRUE(page->rows().empty());
  EXPECT_TRUE(rig.shown(u"proxyEmpty"_s));
  EXPECT_EQ(rig.named<QLabel>(u"proxyEmpty"_s)->text(), u"No printers found on this station"_s);
  rig.screenshot(u"proxy_setup_empty.png"_s);

  // Both bodies are valid JSON sent with status 200, yet they show the same text as a station that
  // cannot be reached.
  for (const char* body : {"{}", R"([{"name":"no id"}])"}) {
    SCOPED_TRACE(body);
    server.route("GET", "/printers", zelmora_test::CannedResponse::json(200, body));
    search(page, u"127.0.0.1"_s);
    EXPECT_TRUE(rig.shown(u"proxyError"_s));
    EXPECT_EQ(rig.named<QLabel>(u"proxyError"_s)->text(),
              u"Could not reach the POS station. Check the IP address and network."_s);
  }
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  rig.screenshot(u"proxy_setup_error.png"_s);
}

// The relay's address page with its rows, built in the smallest and the largest window, at that
// window's scale: nothing cut.
class ProxyPrinterPicturesTest : public ProxyPrinterPageTest,
                                 public testing::WithParamInterface<QSize> {};

TEST_P(ProxyPrinterPicturesTest, TheRowsAtTheEdgeSizes) {
  // Sized before the page is opened, so that the page is laid out for this window from the start
  // and not rescaled afterwards.
  zelmora_test::useWindowSize(rig.root, GetParam());
  AddProxyPrinterView* page = openPage();
  ASSERT_NE(page, nullptr);
  server.route(
      "GET", "/printers",
      zelmora_test::CannedResponse::json(200, R"([{"id":"r1","name":"Bar 1","deviceType":"thermal",
                            "paperSize":"mm80","mode":"receipt"},
                           {"id":"r2","modelName":"TM-U220","deviceType":"dot_matrix",
                            "paperSize":"mm76","mode":"label"}])"));
  search(page, u"127.0.0.1"_s);
  // Fatal, so that no picture is taken of a page without its rows.
  ASSERT_EQ(page->rows().size(), 2u);
  zelmora_test::edgeShot(rig.root, u"proxy_setup_rows"_s);
}

// Each window size becomes a test of its own, named after the size, so a failure tells which
// window it was.
INSTANTIATE_TEST_SUITE_P(EdgeSizes, ProxyPrinterPicturesTest,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

TEST_F(ProxyPrinterPageTest, APickRelaysTheStationThroughTheSearchedAddress) {
  AddProxyPrinterView* page = openPage();
  ASSERT_NE(page, nullptr);
  server.route("GET", "/printers",
               zelmora_test::CannedResponse::json(
                   200, QStringLiteral(R"([{"id":"r2","name":"%1","modelSeries":"TM_U220",
                                            "deviceType":"dot_matrix","paperSize":"mm76",
                                            "mode":"label","billTypes":["after_serving_the_dish_receipt"]}])")
                            .arg(u"Line\\u2028break\\tand "_s + QString(60, u'x'))
                            .toUtf8()));
  search(page, u"127.0.0.1"_s);
  ASSERT_EQ(page->rows().size(), 1u);
  // Edited after the search: the pick still uses the address searched.
  QTest::keyClicks(field(page), u"9"_s);
  rig.click(page->rows()[0]);
  // The pick leaves the address page and lands on the editor's own page without further
  // confirmation.
  EXPECT_EQ(topName(), u"/printers"_s);
  // Read from the editor's cubit: the pick fills the station being edited, and this test does not
  // save it.
  const POSPrinterDevice s = rig.container()->cubit()->device();
  EXPECT_EQ(s.type, ConnectionType::pos_proxy);
  EXPECT_EQ(s.ip, u"127.0.0.1"_s);
  // The port is the relay's, the one the search used; the answer names none.
  EXPECT_EQ(s.port, server.port());
  EXPECT_EQ(s.remotePrinterId, u"r2"_s);
  EXPECT_EQ(s.primaryId(), u"127.0.0.1#r2"_s);
  EXPECT_EQ(s.mode, DevicePrinterMode::label);
  EXPECT_EQ(s.deviceType, POSDeviceType::dot_matrix);
  EXPECT_EQ(s.paperSize, DevicePaperSize::mm76);
  EXPECT_EQ(s.modelSeries, u"TM_U220"_s);
  // A served-items printer keeps that bill type on this layout.
  EXPECT_EQ(s.billTypes, std::vector{BillType::after_serving_the_dish_receipt});
  // Another station's name: control characters become blanks, cut to 50 code points.
  const QString expected = (u"Line break and "_s + QString(60, u'x')).left(50);
  EXPECT_EQ(s.remotePrinterName, expected);
  EXPECT_EQ(s.modelName, expected);
  // A label printer's station stays a label station: the editor's mode box is locked.
  QTest::mouseClick(rig.named(u"mode_receipt"_s), Qt::LeftButton);
  rig.settle();
  EXPECT_EQ(rig.container()->cubit()->device().mode, DevicePrinterMode::label);
}

TEST_F(ProxyPrinterPageTest, OnThePhoneAPickDropsOnlyTheFoodRunnerTicket) {
  AddProxyPrinterView* page = openPage();
  ASSERT_NE(page, nullptr);
  // Three bill types are offered so that the test can tell dropping one from clearing the list.
  server.route("GET", "/printers",
               zelmora_test::CannedResponse::json(
                   200, QByteArrayLiteral(
                            R"([{"id":"r1","name":"Front","deviceType":"thermal","mode":"receipt",
                                 "billTypes":["customer_receipt","after_serving_the_dish_receipt",
                                              "food_service_counter_receipt"]}])")));
  search(page, u"127.0.0.1"_s);
  ASSERT_EQ(page->rows().size(), 1u);
  // The layout is read when the printer is picked.
  zelmora_test::ScopedCompactLayout compact;
  rig.click(page->rows()[0]);
  // The two that stay keep their order, and the counter ticket is not mistaken for the runner's.
  EXPECT_EQ(rig.container()->cubit()->device().billTypes,
            (std::vector{BillType::customer_receipt, BillType::food_service_counter_receipt}));
}

TEST_F(ProxyPrinterPageTest, ThePageWalksByKeyboard) {
  // Installed on the application before the page opens, because the row's focus frame is checked
  // further down.
  installFocusFrame(*qApp);
  AddProxyPrinterView* page = openPage();
  ASSERT_NE(page, nullptr);
  QLineEdit* input = field(page);
  // Focus arrives through the event loop after the sheet has opened, so it is waited for rather
  // than read at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == input; }, 3000))
      << "the address field takes the focus";
  server.route("GET", "/printers",
               zelmora_test::CannedResponse::json(200, R"([{"id":"r1","name":"Bar"}])"));
  // Return in the field finds.
  QTest::keyClicks(input, u"127.0.0.1"_s);
  QTest::keyClick(input, Qt::Key_Return);
  // Waits for the row itself and not for the cubit's status, since the Tab walk below needs the
  // widget to exist.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->rows().size() == 1; }, 10000));
  rig.settle();
  // Starting at the field, the walk passes the button, which must be enabled to count as a stop,
  // and then reaches the first row.
  EXPECT_EQ(station_test::tabStops(input, rig.root, 2),
            (QStringList{u"proxyFind"_s, u"remotePrinter_0"_s}));
  QWidget* row = page->rows()[0];
  // The Tab reason marks this as focus by keyboard, as a real walk would.
  row->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(showsFocusFrame(row));
  // Escape goes back without a pick.
  QTest::keyClick(row, Qt::Key_Escape);
  // Going back may land on either of these two pages, so the wait accepts both.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return topName() == u"/discovers"_s || topName() == u"/printers"_s; }, 3000));
  // A new station has no remote printer, so an id here would mean that Escape had picked the
  // focused row.
  EXPECT_EQ(rig.container()->cubit()->device().remotePrinterId, std::nullopt);
}

}  // namespace
}  // namespace zelmora
