// Saving a report file from a loopback server into a temporary download folder: the bytes,
// names the server cannot steer out of the folder, no file replaced, refused addresses before
// any traffic, and nothing left behind after a failure.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/presentation/features/inventory/common/widgets/download_utils.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/http_test_server.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora_test;

namespace zelmora {
namespace {

using namespace download_utils;

// Hidden entries are listed as well, so a leftover whose name starts with a dot still breaks the
// checks for an empty folder. Sorting by name gives a fixed order that can be compared with a
// literal list.
QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A file that cannot be opened reads as empty, so a comparison with expected content fails as an
// ordinary test failure.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DownloadUtils, TheNameFromTheAddressStaysInsideTheFolder) {
  // The name is expected to be decoded first and cut at the last slash after that:
  // "..%2F..%2Fx.sh" becomes "../../x.sh" and then "x.sh". A backslash, a colon and control
  // characters are dropped rather than treated as separators, so "a%5Cb.bat" gives "ab.bat".
  // Leading dots go too, and when nothing is left, as with "...", the name falls back to "report".
  // The query is no part of the name.
  const std::vector<std::pair<QString, QString>> cases = {
      {u"https://shop.test/files/stock%20report.xlsx"_s, u"stock report.xlsx"_s},
      {u"https://shop.test/files/..%2F..%2Fx.sh"_s, u"x.sh"_s},
      {u"https://shop.test/files/a%5Cb.bat"_s, u"ab.bat"_s},
      {u"https://shop.test/files/C%3Aboot.ini"_s, u"Cboot.ini"_s},
      {u"https://shop.test/files/.hidden"_s, u"hidden"_s},
      {u"https://shop.test/files/a%0D%0Ab%09.csv"_s, u"ab.csv"_s},
      {u"https://shop.test/files/"_s, u"report"_s},
      {u"https://shop.test"_s, u"report"_s},
      {u"https://shop.test/files/..."_s, u"report"_s},
      {u"https://shop.test/files/b%C3%A1o-c%C3%A1o.pdf?v=2"_s, u"báo-cáo.pdf"_s},
  };
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(url.toStdString());
    EXPECT_EQ(fileNameFromUrl(QUrl(url)), expected);
  }
  // The raw name has 300 + 5 = 305 characters. The cut to 120 must come out of the stem, leaving
  // 115 times "n" before ".xlsx", because a lost extension would also change what canOpenFile
  // says.
  const QString longName =
      fileNameFromUrl(QUrl(u"https://shop.test/"_s + QString(300, u'n') + u".xlsx"_s));
  EXPECT_EQ(longName.size(), 120);
  EXPECT_TRUE(longName.endsWith(u"n.xlsx"_s));
}

TEST(DownloadUtils, OnlyHttpsOrThisMachineIsAllowedAndOnlyReportsAreOpened) {
  EXPECT_TRUE(isAllowedDownloadUrl(QUrl(u"https://files.shop.test/r.xlsx"_s)));
  // Plain http passes for the loopback address, which the server in the tests below depends on,
  // while the same scheme to another host is refused on the next line.
  EXPECT_TRUE(isAllowedDownloadUrl(QUrl(u"http://127.0.0.1:8080/r.xlsx"_s)));
  EXPECT_FALSE(isAllowedDownloadUrl(QUrl(u"http://files.shop.test/r.xlsx"_s)));
  EXPECT_FALSE(isAllowedDownloadUrl(QUrl(u"file:///etc/passwd"_s)));
  EXPECT_FALSE(isAllowedDownloadUrl(QUrl(u"wss://files.shop.test/r.xlsx"_s)));
  // This text parses as a relative path without a scheme, so it matches neither accepted form.
  EXPECT_FALSE(isAllowedDownloadUrl(QUrl(u"not a url"_s)));
  // The extension is compared without regard to case, and the " (1)" that a repeated download adds
  // must not get in the way.
  for (const QString& name : {u"a.xlsx"_s, u"a.XLS"_s, u"a.csv"_s, u"a (1).pdf"_s})
    EXPECT_TRUE(canOpenFile(name)) << name.toStdString();
  // Only the last extension decides, so "a.pdf.exe" is refused. The fallback name "report" has no
  // extension and is refused as well.
  for (const QString& name : {u"x.sh"_s, u"a.bat"_s, u"report"_s, u"a.pdf.exe"_s})
    EXPECT_FALSE(canOpenFile(name)) << name.toStdString();
  EXPECT_TRUE(requestStoragePermission());
}

TEST(DownloadUtils, TheBytesAreSavedAndASecondFileNeverReplacesTheFirst) {
  QTemporaryDir folder;
  HttpTestServer server;
  server.route("GET", "/files/stock.xlsx", CannedResponse{200, "first", {}, 0, false});
  DownloadOptions options;
  options.folder = folder.path();
  const QString url = server.baseUrl() + u"/files/stock.xlsx"_s;
  const QString first = runTask(saveFileFromUrl(url, options));
  EXPECT_EQ(first, QDir(folder.path()).filePath(u"stock.xlsx"_s));
  EXPECT_EQ(contentOf(first), "first");
  // The same address now answers with other bytes, so the contents show which download wrote which
  // file. The first file is read again afterwards to prove it was left alone.
  server.route("GET", "/files/stock.xlsx", CannedResponse{200, "second", {}, 0, false});
  const QString second = runTask(saveFileFromUrl(url, options));
  EXPECT_EQ(second, QDir(folder.path()).filePath(u"stock (1).xlsx"_s));
  EXPECT_EQ(contentOf(first), "first");
  EXPECT_EQ(contentOf(second), "second");
  // With "stock.xlsx" and "stock (1).xlsx" both present, the next free number is 2. The path is
  // only computed here, which is why no third stock file appears in the listing below.
  EXPECT_EQ(getSavePath(u"stock.xlsx"_s, folder.path()),
            QDir(folder.path()).filePath(u"stock (2).xlsx"_s));
  // A name steered at the parent folder still lands inside.
  server.route("GET", "/files/..%2F..%2Fx.sh", CannedResponse{200, "echo", {}, 0, false});
  const QString steered =
      runTask(saveFileFromUrl(server.baseUrl() + u"/files/..%2F..%2Fx.sh"_s, options));
  EXPECT_EQ(steered, QDir(folder.path()).filePath(u"x.sh"_s));
  // The list is exact, so a stray partial file would fail it too. "stock (1).xlsx" sorts first
  // because a space comes before a dot.
  EXPECT_EQ(filesIn(folder.path()), (QStringList{u"stock (1).xlsx"_s, u"stock.xlsx"_s, u"x.sh"_s}));
}

TEST(DownloadUtils, AFailureLeavesNoFileAndARefusedAddressSendsNothing) {
  QTemporaryDir folder;
  HttpTestServer server;
  server.route("GET", "/files/big.csv", CannedResponse{200, QByteArray(4096, 'x'), {}, 0, false});
  DownloadOptions options;
  options.folder = folder.path();
  // The 4096-byte body of big.csv is four times this limit, so that download fails on size
  // although the server answers with 200.
  options.fetch.maxBytes = 1024;
  EXPECT_THROW(runTask(saveFileFromUrl(server.baseUrl() + u"/files/missing.csv"_s, options)),
               DownloadError);  // unrouted: 404
  EXPECT_THROW(runTask(saveFileFromUrl(server.baseUrl() + u"/files/big.csv"_s, options)),
               DownloadError);
  // Both failures happened after a request was sent. This count is the baseline for the refused
  // address below, which must not raise it.
  EXPECT_EQ(server.requests().size(), 2u);
  // The host merely begins with "localhost", so a check by prefix would let it through. It carries
  // the real port and a routed path, leaving the host as the reason for refusal.
  const QString elsewhere =
      u"http://localhost.shop.test:"_s + QString::number(server.port()) + u"/files/big.csv"_s;
  EXPECT_THROW(runTask(saveFileFromUrl(elsewhere, options)), DownloadError);
  EXPECT_EQ(server.requests().size(), 2u);
  // This covers all three attempts, including the oversized one.
  EXPECT_TRUE(filesIn(folder.path()).isEmpty());
}

// A page on a root navigator, a loopback server with two files and a temporary folder.
class DownloadAlertTest : public testing::Test {
 protected:
  DownloadAlertTest() {
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->resize(Scale::kDesignSize);
    // The builder stores the page when the route is built. The tests hand that page to
    // downloadFileFromUrl as the widget the alert and the toast belong to.
    root->open(std::make_unique<Route>(RouteSettings{u"reports"_s},
                                       [this] { return page = new QWidget; }));
    root->show();
    server.route("GET", "/files/stock.xlsx", CannedResponse{200, "xlsx", {}, 0, false});
    server.route("GET", "/files/x.sh", CannedResponse{200, "echo", {}, 0, false});
    options.folder = folder.path();
    // Opening is replaced by recording the path, so no program is started and a test can count the
    // calls.
    options.openFile = [this](const QString& path) { opened.push_back(path); };
  }
  // The destructor body runs before the members are destroyed, so the widgets go while the scale,
  // the clock, the server and the folder still exist.
  ~DownloadAlertTest() override { delete root; }

  // While the plain page is on top the cast gives null, so a null result means that no popup is
  // showing.
  BasePopup* alert() const {
    return root->top() ? dynamic_cast<BasePopup*>(root->top()->widget()) : nullptr;
  }
  // Waits for the alert and its first focus.
  BasePopup* waitForAlert() {
    // A timeout is recorded here but does not stop the test, so callers must assert that the
    // result is not null before using it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return alert() != nullptr; }, 5000));
    QTest::qWait(20);
    return alert();
  }
  // An alert must be showing, since alert() is used unchecked. A label that is not found reads as
  // empty text.
  QString alertText(const char* name) const {
    auto* label = alert()->findChild<ThemedLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  QTemporaryDir folder;
  HttpTestServer server;
  DownloadOptions options;
  std::vector<QString> opened;
  Navigator* root;
  QWidget* page = nullptr;
};

TEST_F(DownloadAlertTest, ReturnOpensTheSavedReportAndEscapeOnlyCloses) {
  // The task ends only once the alert is answered, so it is started without waiting and polled
  // through done->done after the key press.
  auto done = start(downloadFileFromUrl(page, server.baseUrl() + u"/files/stock.xlsx"_s, options));
  ASSERT_NE(waitForAlert(), nullptr);
  EXPECT_EQ(alertText("downloadTitle"), u"Download Complete"_s);
  EXPECT_EQ(alertText("downloadMessage"), u"File stock.xlsx has been saved."_s);
  auto* open = alert()->findChild<ButtonContainer*>(u"confirmButton"_s);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text(), u"Open File"_s);
  EXPECT_EQ(alert()->findChild<ButtonContainer*>(u"cancelButton"_s)->text(), u"Close"_s);
  EXPECT_TRUE(open->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 3000));
  EXPECT_EQ(root->depth(), 1);
  const QString saved = QDir(folder.path()).filePath(u"stock.xlsx"_s);
  EXPECT_EQ(done->get(), std::optional<QString>(saved));
  EXPECT_EQ(opened, std::vector<QString>{saved});

  throttle.clock->advance(std::chrono::milliseconds(300));
  auto again = start(downloadFileFromUrl(page, server.baseUrl() + u"/files/stock.xlsx"_s, options));
  ASSERT_NE(waitForAlert(), nullptr);
  // The first report is still in the folder, so this one gets the next free name, and the message
  // must show the name really used.
  EXPECT_EQ(alertText("downloadMessage"), u"File stock (1).xlsx has been saved."_s);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return again->done; }, 3000));
  // The count stays at the one call made by the first alert.
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(DownloadAlertTest, AScriptIsSavedWithoutOpenFileAndAFailureShowsOnlyTheToast) {
  auto done = start(downloadFileFromUrl(page, server.baseUrl() + u"/files/x.sh"_s, options));
  ASSERT_NE(waitForAlert(), nullptr);
  // canOpenFile refuses "x.sh", so there is nothing to offer besides closing, and the confirm
  // button takes over the "Close" text.
  EXPECT_EQ(alert()->findChild<ButtonContainer*>(u"cancelButton"_s), nullptr);
  auto* close = alert()->findChild<ButtonContainer*>(u"confirmButton"_s);
  EXPECT_EQ(close->text(), u"Close"_s);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 3000));
  EXPECT_TRUE(opened.empty());

  auto failed =
      start(downloadFileFromUrl(page, server.baseUrl() + u"/files/missing.xlsx"_s, options));
  ASSERT_TRUE(QTest::qWaitFor([&] { return failed->done; }, 5000));
  // A failed download ends the task with an empty result, not with an exception as saveFileFromUrl
  // does.
  EXPECT_EQ(failed->get(), std::nullopt);
  EXPECT_EQ(root->depth(), 1);
  const auto toasts = ToastHost::of(page)->toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts.front()->kind(), ToastKind::error);
  EXPECT_EQ(toasts.front()->titleLabel()->fullText(), u"Error"_s);
  EXPECT_EQ(toasts.front()->messageLabel()->fullText(), u"Download failed"_s);
  EXPECT_EQ(filesIn(folder.path()), QStringList{u"x.sh"_s});
}

TEST_F(DownloadAlertTest, TheAlertReadsWellAtBothWindowSizes) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    root->resize(size);
    throttle.clock->advance(std::chrono::milliseconds(300));
    auto done =
        start(downloadFileFromUrl(page, server.baseUrl() + u"/files/stock.xlsx"_s, options));
    ASSERT_NE(waitForAlert(), nullptr);
    // Colours are measured and the picture is taken only after the fade, because half-transparent
    // text would give misleading contrast.
    ASSERT_TRUE(zelmora_test::waitUntilSettled(root));  // the fade in
    EXPECT_TRUE(payment_test::lowContrastTexts(root).isEmpty())
        << payment_test::lowContrastTexts(root).join(u", "_s).toStdString();
    const QString shots = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(zelmora_test::writePng(
        root->grab(),
        shots + u"/inventory_download_alert_%1x%2.png"_s.arg(size.width()).arg(size.height())));
    // The alert must be gone before the next size, otherwise waitForAlert would at once return
    // this old one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 3000));
  }
}

}  // namespace
}  // namespace zelmora
