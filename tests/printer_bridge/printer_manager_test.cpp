/*
 * Checks what a print session sends and returns between connect and disconnect, using a recording
 * transport, a fake network printer and a fake label station. The recorder tests install their own
 * connector factory, connect through it and read back the recorded sends; the socket tests compare
 * the received stream with an expected byte string. Factories are registered per device kind on
 * PrinterManager itself, so the fixture has to take them out again after each test. The remaining
 * tests cover generator settings and the loading of capability profiles.
 */
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "printer_bridge/printer_manager/printer_manager.h"
#include "printer_test_util.h"
#include "tests/support/fake_printer.h"

using namespace printer_bridge;
using namespace std::chrono_literals;
using printer_test::ascii;
using printer_test::hex;
using printer_test::run;

namespace {

// A transport that records what the session hands it.
struct Recording {
  bool connectResult = true;
  bool sendResult = true;
  std::vector<QByteArray> sent;
  // Gets one entry per send, in step with sent, and a null entry when the session passed no
  // record.
  std::vector<DeviceConnectorPtr> devices;
  std::optional<int> disconnectDelay;
  int disconnects = 0;
};

// The session gets a fresh connector from the factory and the test has no handle on it, so results
// and recordings live in a Recording outside. It is held by reference and must outlive the
// connector.
class RecordingConnector final : public PrinterConnector {
 public:
  explicit RecordingConnector(Recording& r) : r_(r) {}
  QCoro::Task<bool> connect(DeviceConnectorPtr) override { co_return r_.connectResult; }
  QCoro::Task<bool> send(QByteArray bytes, DeviceConnectorPtr device) override {
    // The bytes are recorded before the scripted result is returned, so a test can also see what a
    // failing send was asked to carry.
    r_.sent.push_back(bytes);
    r_.devices.push_back(device);
    co_return r_.sendResult;
  }
  QCoro::Task<bool> disconnect(std::optional<int> delayMs, DeviceConnectorPtr) override {
    r_.disconnectDelay = delayMs;
    ++r_.disconnects;
    co_return true;
  }
  QCoro::Task<PrinterStatus> checkStatus(std::chrono::milliseconds) override {
    co_return PrinterStatus::unknown;
  }

 private:
  Recording& r_;
};

class SessionWithRecorder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const DeviceKind kind : {DeviceKind::usb, DeviceKind::sunmi})
      PrinterManager::setConnectorFactory(
          kind, [this] { return std::make_unique<RecordingConnector>(rec); });
  }
  void TearDown() override {
    // A null factory removes the override. The lambda captures this, so leaving it registered
    // would let a later test build a connector on a destroyed fixture.
    PrinterManager::setConnectorFactory(DeviceKind::usb, nullptr);
    PrinterManager::setConnectorFactory(DeviceKind::sunmi, nullptr);
  }
  // Declared before the session so that it is destroyed after it, as the connector made for the
  // session refers to it.
  Recording rec;
  PrinterManager session{PaperSize::mm80, CapabilityProfile{"default", {}}};
};

TEST_F(SessionWithRecorder, SpoolerRecordTravelsWithEverySend) {
  const auto device = std::make_shared<USBPrinterDeviceConnector>("Counter", "POS-80");
  ASSERT_TRUE(run(session.connect(device)));
  EXPECT_TRUE(run(session.text(QString::fromUtf8("  \u0110\u1eb7c bi\u1ec7t   "))));
  EXPECT_TRUE(run(session.beep()));
  EXPECT_TRUE(run(session.disconnect(250)));
  // connect itself accounts for the first send, the initialise command; the text and the beep are
  // the other two, and disconnect adds none.
  ASSERT_EQ(rec.sent.size(), 3u);
  EXPECT_EQ(rec.sent[0], hex("1b 40 1b 74 10"));
  // Leading spaces are kept and trailing ones cut. The prefix moves to the left edge (1b 24 00 00)
  // and cancels Kanji mode (1c 2e) ahead of the text.
  EXPECT_EQ(rec.sent[1], hex("1b 24 00 00 1c 2e") + ascii("  Dac biet\n"));
  EXPECT_EQ(rec.sent[2], hex("1b 42 02 09"));
  for (const auto& d : rec.devices) EXPECT_EQ(d, device);
  EXPECT_EQ(rec.disconnectDelay, 250);
}

// Letters of the printer's code table (Windows-1252) print as themselves, composed or not;
// the others lose only their accents.
TEST_F(SessionWithRecorder, LettersTheCodeTableHoldsKeepTheirAccents) {
  ASSERT_TRUE(run(session.connect(std::make_shared<USBPrinterDeviceConnector>("Bar", "POS-80"))));
  // A letter is kept when the table has it and otherwise reduced to its base: in the Pho row, the
  // o with a grave accent goes out as f2, while the letters with a horn, stroke or breve become o,
  // d and a. The decomposed e plus U+0301 is joined first, so it goes out as the single byte e9
  // and not as a bare e.
  const std::pair<const char*, QByteArray> cases[] = {
      {"Caf\u00e9 \u00e0 la ca\u00f1a", ascii("Caf") + hex("e9") + ascii(" ") + hex("e0") +
                                            ascii(" la ca") + hex("f1") + ascii("a")},
      {"Cafe\u0301", ascii("Caf") + hex("e9")},  // decomposed é
      {"\u00c5ngstr\u00f6m \u00e7a",
       hex("c5") + ascii("ngstr") + hex("f6") + ascii("m ") + hex("e7") + ascii("a")},
      {"Ph\u1edf b\u00f2 \u0111\u1eb7c", ascii("Pho b") + hex("f2") + ascii(" dac")},
      {"\u0141\u00f3d\u017a", ascii("?") + hex("f3") + ascii("dz")},  // Ł has no base letter
  };
  for (const auto& [text, bytes] : cases) {
    // Clearing here drops the previous case's bytes, and on the first pass the initialise command
    // from connect, so one entry must remain.
    rec.sent.clear();
    EXPECT_TRUE(run(session.text(QString::fromUtf8(text))));
    ASSERT_EQ(rec.sent.size(), 1u) << text;
    EXPECT_EQ(rec.sent[0].toHex(' '), (hex("1b 24 00 00 1c 2e") + bytes + ascii("\n")).toHex(' '))
        << text;
  }
}

TEST_F(SessionWithRecorder, FailedConnectSendsNothingAndSendResultsPassThrough) {
  rec.connectResult = false;
  EXPECT_FALSE(run(session.connect(std::make_shared<USBPrinterDeviceConnector>("Counter", ""))));
  EXPECT_TRUE(rec.sent.empty());

  PrinterManager second(PaperSize::mm58, CapabilityProfile{"default", {}});
  rec.connectResult = true;
  rec.sendResult = false;
  // The transport opened but the initialise command did not go out: not connected.
  EXPECT_FALSE(
      run(second.connect(std::make_shared<USBPrinterDeviceConnector>("Counter", "POS-58"))));
  EXPECT_EQ(rec.sent.back(), hex("1b 40 1b 74 10"));
  // The transport did open, so these commands still reach it although connect reported false, and
  // the false they return is the transport's own answer.
  EXPECT_FALSE(run(second.cut()));
  EXPECT_FALSE(run(second.textAsRow()));
  // textAsRow without arguments gives a blank row padded to the full width, 32 spaces on 58 mm
  // paper.
  EXPECT_EQ(rec.sent.back(), hex("1b 24 00 00 1c 2e") + QByteArray(32, ' ') + hex("0a"));
}

TEST_F(SessionWithRecorder, BuiltInPrinterTakesNoImages) {
  ASSERT_TRUE(run(session.connect(std::make_shared<SunmiPrinterDeviceConnector>())));
  rec.sent.clear();
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::black);
  // The image is turned down before it gets to the transport, which is why nothing is recorded,
  // while the drawer command still goes through on the same connection.
  EXPECT_FALSE(run(session.image(img)));
  EXPECT_TRUE(rec.sent.empty());
  EXPECT_TRUE(run(session.drawer()));
  EXPECT_EQ(rec.devices.back(), nullptr);  // only spooler records travel with sends
}

TEST(PrinterSession, BeforeConnectNothingIsSent) {
  PrinterManager session(PaperSize::mm80, CapabilityProfile{"default", {}});
  EXPECT_FALSE(run(session.text("x")));
  EXPECT_FALSE(run(session.disconnect()));
  EXPECT_EQ(run(session.checkStatus()), PrinterStatus::unknown);
  // A relay record without a registered transport is refused rather than sent over TCP.
  EXPECT_FALSE(run(session.connect(
      std::make_shared<ProxyPrinterDeviceConnector>("Bar", "127.0.0.1", 19100, "p1"))));
}

TEST(PrinterSession, GeneratorSettings) {
  PrinterManager session(PaperSize::mm76, CapabilityProfile{"default", {}});
  // Called without an argument, this sets the limit to 40 characters.
  session.setMaxCharsPerLine();
  session.setSupportColor(true);
  session.setFontMode(true);
  session.setEnableBigFont(false);
  EXPECT_EQ(session.generator().maxCharsPerLine(), 40);
  EXPECT_TRUE(session.generator().supportColor());
  EXPECT_TRUE(session.generator().fontMode());
  EXPECT_FALSE(session.generator().enableBigFont());
  // The four settings were moved off their thermal values above, so this one call has to restore
  // them all, including the removal of the character limit.
  session.setGlobalThermalPrinterSetting();
  EXPECT_EQ(session.generator().maxCharsPerLine(), std::nullopt);
  EXPECT_FALSE(session.generator().supportColor());
  EXPECT_FALSE(session.generator().fontMode());
  EXPECT_TRUE(session.generator().enableBigFont());
}

// A kitchen-and-receipt ticket over a real socket: the printer receives exactly these bytes.
TEST(PrinterSession, SmallTicketReachesTheNetworkPrinterByteForByte) {
  zelmora_test::FakePrinter printer;
  // The two scripted answers belong to the queries 10 04 01 (printer) and 10 04 04 (paper);
  // together they make checkStatus report ready.
  printer.answerStatus(1, hex("16"));
  printer.answerStatus(4, hex("12"));
  const CapabilityProfile profile = run(CapabilityProfile::load());
  PrinterManager session(PaperSize::mm58, profile);
  const auto device =
      std::make_shared<TCPPrinterDeviceConnector>("Kitchen", "127.0.0.1", printer.port());
  ASSERT_TRUE(run(session.connect(device)));
  EXPECT_EQ(run(session.checkStatus()), PrinterStatus::ready);

  // Double height and width share one byte, each stored less one in its own half: 2 by 2 becomes
  // 1d 21 11.
  const PosStyles title = PosStyles::defaults().copyWith(
      {.align = PosAlign::center, .bold = true, .height = 2, .width = 2});
  // Two columns by three rows with opposite corners black. Each column goes out as three bytes,
  // top dot in the highest bit: the dot in row 0 gives 80 00 00 and the one in row 2 gives 20 00
  // 00.
  QImage logo(2, 3, QImage::Format_RGB32);
  logo.fill(Qt::white);
  logo.setPixel(0, 0, qRgb(0, 0, 0));
  logo.setPixel(1, 2, qRgb(0, 0, 0));
  EXPECT_TRUE(run(session.image(logo)));
  // Style commands go out where the style changes. The image left the printer centred, so the
  // title adds bold and size but no alignment; the next row then undoes all three.
  EXPECT_TRUE(run(session.text(QString::fromUtf8("B\u00e0n 5"), title)));
  // The left text takes 16 columns and the price 6, so 10 spaces between them fill the 32 columns.
  EXPECT_TRUE(
      run(session.textAsRow(QString::fromUtf8("2 x Ph\u1edf \u0111\u1eb7c bi\u1ec7t"), "90.000")));
  EXPECT_TRUE(run(session.textAsRow({}, {}, "-")));
  // Control bytes inside a text become spaces, so ESC d in a note prints a d and does not feed
  // paper, and the closing CR LF comes down to one line feed. The literal is split because \x1bd
  // would otherwise be read as a single escape.
  EXPECT_TRUE(
      run(session.text(QString::fromLatin1("Note: \x1b"
                                           "d\x09"
                                           "no onion\r\n"))));
  EXPECT_TRUE(run(session.feed(2)));
  EXPECT_TRUE(run(session.cut()));
  EXPECT_TRUE(run(session.drawer()));
  EXPECT_TRUE(run(session.disconnect(0)));

  const QByteArray expected =
      hex("1b 40 1b 74 10")                         // initialise on connect, Windows-1252
      + hex("10 04 01 10 04 04")                    // status: printer, paper
      + hex("1b 61 31 1c 2e 1b 33 18")              // centred image, line spacing of a band
      + hex("1b 2a 21 02 00 80 00 00 20 00 00 0a")  // one 24-dot stripe of 2 columns
      + hex("1b 32")                                // default line spacing
      + hex("1b 24 00 00 1b 45 01 1d 21 11 1c 2e") + ascii("B") + hex("e0") + ascii("n 5\n") +
      hex("1b 24 00 00 1b 61 30 1b 45 00 1d 21 00 1c 2e") +
      ascii("2 x Pho dac biet          90.000\n") + hex("1b 24 00 00 1c 2e") + QByteArray(32, '-') +
      ascii("\n") + hex("1b 24 00 00 1c 2e") + ascii("Note:  d no onion\n") + hex("1b 64 02") +
      hex("0a 0a 0a 0a 0a 1d 56 30") + hex("1b 70 30 33 30") +
      hex("10 04 01 10 04 04");  // the printer confirms it is still ready after the job
  // The wait ends on "at least" the expected size, so surplus bytes already received also show up
  // in the comparison, and both sides are compared as hex to make a difference readable.
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer.received().size() >= expected.size(); }, 3000));
  EXPECT_EQ(printer.received().toHex(' '), expected.toHex(' '));
}

TEST(PrinterSession, RefusedNetworkPrinterRaisesFromConnect) {
  PrinterManager session(PaperSize::mm80, CapabilityProfile{"default", {}});
  const auto device = std::make_shared<TCPPrinterDeviceConnector>(
      "Bar", "127.0.0.1", zelmora_test::unusedLoopbackPort());
  // A refused connection throws, whereas a transport that returns false makes connect return
  // false, so a caller has to handle both.
  EXPECT_THROW(run(session.connect(device)), PrinterConnectionError);
}

TEST(CapabilityProfileTest, LoadsTheDefaultProfile) {
  const CapabilityProfile profile = run(CapabilityProfile::load());
  EXPECT_EQ(profile.name, "default");
  EXPECT_NE(std::find(profile.codePages.begin(), profile.codePages.end(), CodePage{0, "CP437"}),
            profile.codePages.end());

  QTemporaryDir dir;
  // The QFile closes when the lambda returns, so the body is on disk before the returned path is
  // loaded.
  const auto write = [&](const char* name, const QByteArray& body) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
    return f.fileName();
  };
  // Caught by hand because the message is checked too, not just the type.
  try {
    run(CapabilityProfile::load(
        write("other.json", R"({"profiles":{"TM-T88":{"codePages":{}}}})")));
    FAIL() << "a file without a default profile loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The CapabilityProfile 'default' does not exist");
  }
  // One code page key that is not a number rejects the whole file.
  EXPECT_THROW(run(CapabilityProfile::load(
                   write("bad.json", R"({"profiles":{"default":{"codePages":{"x":"A"}}}})"))),
               std::runtime_error);
  EXPECT_THROW(run(CapabilityProfile::load(write("broken.json", "{"))), std::runtime_error);
  EXPECT_THROW(run(CapabilityProfile::load(dir.filePath("missing.json"))), std::runtime_error);
}

}  // namespace

namespace {

std::shared_ptr<TCPPrinterDeviceConnector> labelStation(quint16 port) {
  return std::make_shared<TCPPrinterDeviceConnector>("Labels", "127.0.0.1", port);
}

// A label station speaks TSC only: none of the receipt session's commands reach it.
TEST(LabelSession, SendsNothingButTheLabelLanguage) {
  zelmora_test::FakePrinter printer;
  printer.answerLabelStatus(0x00);
  PrinterManager session(PaperSize::mm80, CapabilityProfile{"default", {}});
  // Set before connect, because a session in the receipt language sends its initialise command as
  // part of connecting.
  session.setCommandLanguage(CommandLanguage::tsc);
  ASSERT_TRUE(run(session.connect(labelStation(printer.port()))));
  EXPECT_EQ(run(session.checkStatus()), PrinterStatus::ready);

  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::black);
  // Each of these must return false, and the byte comparison below would reveal one that still
  // sent something.
  EXPECT_FALSE(run(session.reset()));
  EXPECT_FALSE(run(session.text("x")));
  EXPECT_FALSE(run(session.textAsRow("a", "b")));
  EXPECT_FALSE(run(session.overprintedText("a", "-")));
  EXPECT_FALSE(run(session.setStyles()));
  EXPECT_FALSE(run(session.image(img)));
  // Raw bytes are refused as well; send is the call that carries finished label commands.
  EXPECT_FALSE(run(session.rawBytes(hex("1b 40"))));
  EXPECT_FALSE(run(session.cut()));
  EXPECT_FALSE(run(session.feed(2)));
  EXPECT_FALSE(run(session.beep()));
  EXPECT_FALSE(run(session.drawer()));
  const QByteArray label =
      ascii("SIZE 40 mm,30 mm\r\nCLS\r\nTEXT 10,10,\"3\",0,1,1,\"Tea\"\r\nPRINT 1\r\n");
  EXPECT_TRUE(run(session.send(label)));
  EXPECT_TRUE(run(session.disconnect(0)));

  // The status query at open and once more after the label.
  const QByteArray expected = hex("1b 21 3f") + label + hex("1b 21 3f");
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer.received().size() >= expected.size(); }, 3000));
  EXPECT_EQ(printer.received().toHex(' '), expected.toHex(' '));
  for (const char* escPos : {"1b 40", "1b 74", "10 04", "1d 61"})
    EXPECT_FALSE(printer.received().contains(hex(escPos))) << escPos;
}

TEST(LabelSession, StatusFromTheLabelQuery) {
  const struct {
    std::optional<uint8_t> answer;  // none: silent
    PrinterStatus status;
    int delayMs = 0;
  } cases[] = {
      {0x00, PrinterStatus::ready},           {0x04, PrinterStatus::paperOut},
      {0x01, PrinterStatus::coverOpen},       {0x40, PrinterStatus::coverOpen},
      {0x10, PrinterStatus::offline},         {0x80, PrinterStatus::error},
      {0x00, PrinterStatus::ready, 1500},  // late, but within the 2 s
      {std::nullopt, PrinterStatus::unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer ? int(*c.answer) : -1);
    zelmora_test::FakePrinter printer;
    // Without a scripted answer the fake printer stays silent, which is the case that must end as
    // unknown.
    if (c.answer) printer.answerLabelStatus(*c.answer);
    printer.setAnswerDelay(c.delayMs);
    PrinterManager session(PaperSize::mm80, CapabilityProfile{"default", {}});
    session.setCommandLanguage(CommandLanguage::tsc);
    ASSERT_TRUE(run(session.connect(labelStation(printer.port()))));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(session.checkStatus()), c.status);
    // Gives up after its 2 s, not at a longer limit; the slack is for a loaded machine.
    EXPECT_LT(clock.elapsed(), 2500);
    // For the late answer this shows that the session really waited: ready after less than 1500 ms
    // could not have come from the printer.
    EXPECT_GE(clock.elapsed(), c.delayMs);
    // A single query in total: connect asks nothing by itself, and a slow or silent printer is not
    // asked again.
    EXPECT_EQ(printer.received(), hex("1b 21 3f"));
  }
}

// The transport's failure text is the session's until the next success.
TEST_F(SessionWithRecorder, LastErrorFollowsTheLastCall) {
  // Fails on its second send alone. connect uses up the first for the initialise command, so the
  // first cut fails and the second succeeds.
  struct FailingOnce final : PrinterConnector {
    int calls = 0;
    QCoro::Task<bool> connect(DeviceConnectorPtr) override { co_return true; }
    QCoro::Task<bool> send(QByteArray, DeviceConnectorPtr) override {
      const bool ok = ++calls != 2;
      setLastError(ok ? QString() : QStringLiteral("spooler refused"));
      co_return ok;
    }
    QCoro::Task<bool> disconnect(std::optional<int>, DeviceConnectorPtr) override {
      co_return true;
    }
    QCoro::Task<PrinterStatus> checkStatus(std::chrono::milliseconds) override {
      co_return PrinterStatus::unknown;
    }
  };
  // This replaces the fixture's usb factory before the session connects, which is when a connector
  // is needed; TearDown removes it like the original.
  PrinterManager::setConnectorFactory(DeviceKind::usb,
                                      [] { return std::make_unique<FailingOnce>(); });
  ASSERT_TRUE(run(session.connect(std::make_shared<USBPrinterDeviceConnector>("Bar", "POS-80"))));
  EXPECT_EQ(session.lastError(), "");
  EXPECT_FALSE(run(session.cut()));
  EXPECT_EQ(session.lastError(), "spooler refused");
  EXPECT_TRUE(run(session.cut()));
  EXPECT_EQ(session.lastError(), "");
}

}  // namespace
