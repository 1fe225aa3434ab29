// The web-page host on a real browser: portal pages served over TLS by the rig on 127.0.0.1,
// a second server on another port standing in for a foreign origin. Every wait is bounded.
#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <memory>

#include "app/common/network/app_http_overrides.h"
#include "app/presentation/features/invoice/screens/invoice_screen.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/web_view/desktop_webview_handler.h"
#include "app/presentation/widgets/web_view/web_download.h"
#include "app/presentation/widgets/web_view/webview_widget.h"
#include "tests/support/http_test_server.h"

using namespace zelmora;
using namespace zelmora::webview;
using namespace zelmora_test;

namespace {

// Before the application object exists: the browser runs offscreen as root.
[[maybe_unused]] const bool kBrowserFlags = [] {
  // Flags already set in the environment are kept; the leading space separates them from the ones
  // added here.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  flags += " --no-sandbox --disable-gpu";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  // Qt WebEngine needs shared OpenGL contexts, and the attribute has to be set before the
  // application object is constructed, hence a static initializer.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return true;
}();

// Limits one single wait, not a whole test. qWaitFor returns as soon as its condition holds, so a
// passing run does not spend this time.
constexpr int kWaitMs = 20000;
// A distinctive text that the tests search for in the Referer header, in the files of the browser
// profile and in the query the server receives.
const QByteArray kToken = "tok-5f1c9e-SECRET";

CannedResponse html(const QByteArray& body) {
  return {200,
          "<!doctype html><html><head><meta charset=utf-8></head><body>" + body + "</body></html>",
          {{"Content-Type", "text/html; charset=utf-8"}}};
}

// Records what would have been opened instead of starting a program, and claims to be able to open
// every address.
class FakeOpener : public UrlOpener {
 public:
  bool canOpen(const QUrl&) override { return true; }
  void open(const QUrl& url, bool external) override { opened.push_back({url, external}); }
  std::vector<std::pair<QUrl, bool>> opened;
};

// The certificate, its key and the data folder are made once for the suite; servers, download
// folder and opener are new for each test. Tests load a page through handler(), wait for it with
// waitForPage(), then act on it with js() or post() and look at downloaded(), asked_ and opener_.
class WebHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = new QTemporaryDir;
    ASSERT_TRUE(data_->isValid());
    // The browser profile is made on first use under this folder.
    qputenv("LOCALAPPDATA", data_->filePath("local").toUtf8());
    // Makes a self-signed certificate for the loopback address. The address has to stand in
    // subjectAltName, since clients check an IP host against that entry and not against the common
    // name.
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                   data_->filePath("key.pem"), "-out", data_->filePath("cert.pem")});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    QFile certFile(data_->filePath("cert.pem"));
    QFile keyFile(data_->filePath("key.pem"));
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    certificate_ = new QSslCertificate(certFile.readAll(), QSsl::Pem);
    key_ = new QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    // The certificate is its own issuer, so it has to be handed over as an extra authority before
    // any test opens a connection.
    AppHttpOverrides::install({.extraCaCertificates = {*certificate_}});
  }
  // Installs empty settings again, so the extra authority does not carry over to suites that run
  // later in the same process.
  static void TearDownTestSuite() { AppHttpOverrides::install({}); }

  void SetUp() override {
    ASSERT_TRUE(downloads_.isValid());
    // One certificate serves both servers because it names the address without a port. They differ
    // in the port alone, which is enough to make them two origins.
    portal_.useTls(*certificate_, *key_);
    foreign_.useTls(*certificate_, *key_);
    portal_.route("GET", "/invoice", html("<h1>Invoice</h1>"));
    // Lets a test leave the portal through a request that starts on the portal's own origin.
    portal_.route("GET", "/go-away", [this](const RecordedRequest&) {
      return CannedResponse{302, {}, {{"Location", foreignUrl("/landing").toUtf8()}}};
    });
    foreign_.route("GET", "/landing", html("<h1>Elsewhere</h1>"));
    opener_ = std::make_shared<FakeOpener>();
  }
  // The confirmOpen callback from options() points into this fixture, so the handler is destroyed
  // while the members it uses are still alive.
  void TearDown() override { handler_.reset(); }

  QString portalUrl(const QString& path) const { return portal_.baseUrl() + path; }
  QString foreignUrl(const QString& path) const { return foreign_.baseUrl() + path; }
  QUrl invoiceUrl() const { return QUrl(portalUrl("/invoice?token=" + kToken)); }

  // confirmOpen takes the place of the question to the user: it notes the path and calls open only
  // if confirm_ is set. The flag is read at the time of the call, so a test can change the answer
  // after the handler exists.
  WebviewOptions options() {
    return {.portalOrigin = QUrl(portal_.baseUrl()),
            .resourceUrl = {},
            .opener = opener_,
            .downloadFolder = downloads_.filePath("Downloads"),
            .confirmOpen = [this](const QString& path, std::function<void()> open) {
              asked_.push_back(path);
              if (confirm_) open();
            }};
  }

  // Created on first use, so the widget tests, which bring their own handler, never start this
  // one. After handler_.reset() the next call builds a fresh handler from the current options.
  DesktopWebviewHandler& handler() {
    if (!handler_) handler_ = std::make_unique<DesktopWebviewHandler>(options());
    return *handler_;
  }

  bool waitForState(PageState state) {
    return QTest::qWaitFor([&] { return handler().pageState() == state; }, kWaitMs);
  }

  // Both conditions are needed: right after a navigation starts, the state can still be "shown"
  // from the page before, and only the address tells the two apart.
  bool waitForPage(const QUrl& url) {
    return QTest::qWaitFor(
        [&] { return handler().pageState() == PageState::shown && handler().page()->url() == url; },
        kWaitMs);
  }

  // The value of a script in the page's own world (or another), none on time-out.
  std::optional<QVariant> js(const QString& script, quint32 world = QWebEngineScript::MainWorld) {
    // Shared with the callback because the answer may arrive after the time-out, when this
    // function has already returned; a local variable would be gone by then.
    auto result = std::make_shared<std::optional<QVariant>>();
    handler().page()->runJavaScript(script, world, [result](const QVariant& v) { *result = v; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, kWaitMs)) return std::nullopt;
    return *result;
  }

  // Posts a message through the page's channel and waits until the host handled it.
  void post(const QString& fileName, const QString& base64 = "JVBERi0=") {
    // Both spies have to exist before the script runs, or a signal sent during js() would be
    // missed.
    QSignalSpy saved(&handler(), &DesktopWebviewHandler::downloadSaved);
    QSignalSpy failed(&handler(), &DesktopWebviewHandler::downloadFailed);
    const QString message =
        QString::fromUtf8(QJsonDocument(QJsonObject{{"base64", base64}, {"fileName", fileName}})
                              .toJson(QJsonDocument::Compact));
    // The JSON text has to be encoded a second time to become a script literal. QJsonDocument
    // takes only an object or an array at the top, so the text is wrapped in an array and the
    // brackets are cut off: {"a":1} becomes ["{\"a\":1}"] and then "{\"a\":1}".
    js("POSDownload.postMessage(" +
       QString::fromUtf8(QJsonDocument(QJsonArray{message}).toJson(QJsonDocument::Compact))
           .mid(1)
           .chopped(1) +
       ")");
    // Either outcome ends the wait; whether the file was saved or refused is for the caller to
    // check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return saved.count() + failed.count() > 0; }, kWaitMs))
        << fileName.toStdString();
  }

  QStringList downloaded() const {
    return QDir(downloads_.filePath("Downloads")).entryList(QDir::Files, QDir::Name);
  }

  static inline QTemporaryDir* data_ = nullptr;
  static inline QSslCertificate* certificate_ = nullptr;
  static inline QSslKey* key_ = nullptr;
  HttpTestServer portal_;
  HttpTestServer foreign_;
  QTemporaryDir downloads_;
  std::shared_ptr<FakeOpener> opener_;
  std::vector<QString> asked_;
  bool confirm_ = true;
  std::unique_ptr<DesktopWebviewHandler> handler_;
};

TEST_F(WebHostTest, ChannelSavesTheFileAndOpensItOnlyWhenTheUserAgrees) {
  handler().loadUrl(invoiceUrl());
  ASSERT_TRUE(waitForPage(invoiceUrl()));
  EXPECT_EQ(js("typeof POSDownload.postMessage"), QVariant("function"));

  // The name in the data header replaces the "x.pdf" sent beside it.
  post("x.pdf", "data:application/pdf;filename=report.pdf;base64,JVBERi0xLjQ=");
  ASSERT_EQ(downloaded(), QStringList{"report.pdf"});
  QFile saved(QDir(downloads_.filePath("Downloads")).filePath("report.pdf"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "%PDF-1.4");
  ASSERT_EQ(asked_.size(), 1u);
  ASSERT_EQ(opener_->opened.size(), 1u);
  // The opener gets a local file address, built from the path on disk.
  EXPECT_EQ(opener_->opened[0].first, QUrl::fromLocalFile(saved.fileName()));

  // Declined: saved beside the first one, not opened.
  confirm_ = false;
  // The name is already taken by the first download, so this one is expected with a number.
  post("report.pdf");
  EXPECT_EQ(downloaded(), QStringList({"report (1).pdf", "report.pdf"}));
  EXPECT_EQ(asked_.size(), 2u);
  EXPECT_EQ(opener_->opened.size(), 1u);

  // A message that is not the channel's object is only logged.
  QSignalSpy failed(&handler(), &DesktopWebviewHandler::downloadFailed);
  // Sent through js() directly, because post() always wraps its arguments in a well-formed object.
  js("POSDownload.postMessage('not json')");
  ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, kWaitMs));
  EXPECT_EQ(downloaded().size(), 2);
}

TEST_F(WebHostTest, HostileNamesStayInTheDownloadFolder) {
  handler().loadUrl(invoiceUrl());
  ASSERT_TRUE(waitForPage(invoiceUrl()));
  confirm_ = false;
  const QString longName = QString(300, u'r') + ".pdf";
  struct Case {
    QString fileName;
    QString saved;  // empty: refused
  };
  // Both climbing names lose their folders; "x.sh" is then refused for its type, while "x.pdf" is
  // saved. The NUL travels through the JSON as an escape and is dropped from the name. The long
  // name keeps its four-character extension and fills the limit with "r".
  const Case cases[] = {
      {"../../x.sh", ""},
      {"../../x.pdf", "x.pdf"},
      {QString::fromUtf8("rep\0ort.csv", 11), "report.csv"},
      {longName, QString(kMaxFileNameBytes - 4, u'r') + ".pdf"},
  };
  for (const auto& c : cases) {
    // Files pile up over the cases, so each one is judged by what its own message added.
    const QStringList before = downloaded();
    post(c.fileName);
    QStringList added = downloaded();
    for (const auto& name : before) added.removeAll(name);
    EXPECT_EQ(added, c.saved.isEmpty() ? QStringList() : QStringList{c.saved})
        << c.fileName.left(40).toStdString();
  }
  // Nothing beside the download folder, nothing above it.
  EXPECT_EQ(QDir(downloads_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"Downloads"});
}

TEST_F(WebHostTest, APageOfAnotherOriginGetsNoChannelAndNoToken) {
  handler().loadUrl(invoiceUrl());
  ASSERT_TRUE(waitForPage(invoiceUrl()));
  // Through a redirect of the portal itself.
  js("location.href = '/go-away'");
  const QUrl landing(foreignUrl("/landing"));
  ASSERT_TRUE(waitForPage(landing));
  // Neither the channel object nor the qt object that QWebChannel's transport hangs on may exist
  // in a foreign page.
  EXPECT_EQ(js("typeof window.POSDownload"), QVariant("undefined"));
  EXPECT_EQ(js("typeof window.qt"), QVariant("undefined"));
  // Pretending to be the page side of the channel does not reach the host either.
  js("window.postMessage({zelmoraChannel: 'POSDownload', message: JSON.stringify("
     "{base64: 'JVBERi0=', fileName: 'forged.pdf'})}, '*')");
  QSignalSpy refused(&handler(), &DesktopWebviewHandler::downloadFailed);
  // Skips the page and calls the host directly while the foreign page is shown. The host itself
  // has to refuse it, whatever scripts the page was given. The count is read without a wait, so
  // the signal must come during the call.
  handler().onChannelMessage(R"({"base64":"JVBERi0=","fileName":"direct.pdf"})");
  EXPECT_EQ(refused.count(), 1);
  // An ASSERT, because the next line indexes the first recorded request.
  ASSERT_EQ(foreign_.countOf("GET", "/landing"), 1);
  // The header may be absent, which passes too. The failure text reads the optional only when the
  // check failed, and then it holds a value.
  const auto referer = foreign_.requestsTo("GET", "/landing")[0].header("Referer");
  EXPECT_FALSE(referer && referer->contains(kToken)) << referer->toStdString();

  // Back on the portal the channel works, and the forged message never made a file.
  js("history.back()");
  ASSERT_TRUE(waitForPage(invoiceUrl()));
  // An exact list proves more than the new file: neither "forged.pdf" nor "direct.pdf" was written
  // at any point before.
  post("real.pdf");
  EXPECT_EQ(downloaded(), QStringList{"real.pdf"});
}

TEST_F(WebHostTest, AddressesOtherThanHttpsAreRefusedWithTheErrorState) {
  // Never given a certificate, so it speaks plain HTTP on the same loopback address.
  HttpTestServer plain;
  plain.route("GET", "/invoice", html("<h1>Plain</h1>"));
  handler().loadUrl(QUrl(plain.baseUrl() + "/invoice?token=" + kToken));
  // Checked without waiting: loadUrl has to settle on the refusal before it returns.
  EXPECT_EQ(handler().pageState(), PageState::refused);

  // A portal page that sends the browser to a plain address.
  handler_.reset();
  handler().loadUrl(invoiceUrl());
  ASSERT_TRUE(waitForPage(invoiceUrl()));
  js("location.href = '" + plain.baseUrl() + "/invoice'");
  ASSERT_TRUE(waitForState(PageState::refused));
  // The refused navigation must leave the portal page in place, and the plain server must not have
  // seen even a connection's worth of request.
  EXPECT_EQ(handler().page()->url(), invoiceUrl());
  EXPECT_TRUE(plain.requests().empty());

  // Retry reloads the portal page.
  handler().reload();
  EXPECT_TRUE(waitForPage(invoiceUrl()));
}

TEST_F(WebHostTest, TheProfileKeepsNoAddressOnDisk) {
  handler().loadUrl(invoiceUrl());
  ASSERT_TRUE(waitForPage(invoiceUrl()));
  // A second address with the token, reached from inside the page, so that the browser has a
  // history entry as well as a first load.
  js("location.href = '/invoice?token=" + kToken + "&page=2'");
  ASSERT_TRUE(waitForPage(QUrl(portalUrl("/invoice?token=" + kToken + "&page=2"))));
  handler_.reset();
  QCoreApplication::processEvents();

  // Lies under the LOCALAPPDATA folder set in SetUpTestSuite.
  const QString folder = data_->filePath("local/zelmora/Webview2");
  ASSERT_TRUE(QFileInfo(folder).isDir());
  // Masks out the read and write bits of group and others; the remainder has to be empty, leaving
  // access to the owner.
  EXPECT_EQ(QFileInfo(folder).permissions() &
                (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther | QFile::WriteGroup),
            QFileDevice::Permissions());
  // Walks the whole local data folder, hidden files included. The folder is shared by the suite,
  // so files left by earlier tests are searched too.
  QDirIterator files(data_->filePath("local"), QDir::Files | QDir::Hidden,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    EXPECT_FALSE(file.readAll().contains(kToken)) << file.fileName().toStdString();
  }
}

TEST_F(WebHostTest,
       TheInvoicePageShowsTheErrorStateWithoutAnAddressAndPlainLoopbackOnlyWhenAllowed) {
  HttpTestServer plain;
  plain.route("GET", "/portal/invoice", html("<h1>Local portal</h1>"));
  // The same plain loopback address appears twice, and only the loopbackHttp flag decides between
  // refused and shown. The first two rows allow loopback and still fail, for want of a usable
  // address.
  const struct {
    QString address;
    bool loopbackHttp;
    PageState state;
  } cases[] = {
      {QString(), true, PageState::refused},
      {"not a portal", true, PageState::refused},
      {plain.baseUrl() + "/portal/invoice", false, PageState::refused},
      {plain.baseUrl() + "/portal/invoice", true, PageState::shown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    InvoiceScreenDeps deps;
    deps.invoiceUrl = c.address;
    // The coroutine lambda captures nothing: captures live in the lambda object and not in the
    // coroutine frame, and kToken has static storage.
    deps.readAccessToken = []() -> QCoro::Task<std::optional<QString>> {
      co_return QString(kToken);
    };
    deps.webOptions = options();
    // options() names the TLS portal as origin, which none of these cases loads, so it is cleared.
    deps.webOptions.portalOrigin = QUrl();
    deps.webOptions.loopbackHttp = c.loopbackHttp;
    InvoiceScreen page(deps);
    page.resize(800, 600);
    // Lets show() run its normal course without a window appearing on the screen.
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    auto* host = page.findChild<WebviewWidget*>();
    ASSERT_NE(host, nullptr);
    // The handler may not exist yet when the wait begins, so it is tested before its state is
    // read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return host->handler() && host->handler()->pageState() == c.state; }, kWaitMs));
    // Comparing two flags checks both directions: the error view must be in front when refused and
    // must not be when shown.
    const bool broken = c.state == PageState::refused;
    EXPECT_EQ(host->findChild<QStackedLayout*>()->currentWidget()->objectName() == "webviewError",
              broken);
  }
  // Only the allowed plain page was asked for, with its token and mode.
  ASSERT_EQ(plain.requests().size(), 1u);
  EXPECT_EQ(plain.requests()[0].path, "/portal/invoice");
  // The address in the table has no query; the screen adds the token from readAccessToken and the
  // mode.
  EXPECT_EQ(plain.requests()[0].query, "token=" + kToken + "&mode=invoice");
}

TEST_F(WebHostTest, WidgetShowsLoadingThenThePageOrTheErrorState) {
  int created = 0;
  std::vector<QString> addresses;
  WebviewHandler* made = nullptr;
  auto widget = std::make_unique<WebviewWidget>(
      invoiceUrl(),
      [&](WebviewHandler* h) {
        ++created;
        made = h;
        // The listener is attached inside the creation callback, early enough to hear the first
        // address.
        h->url().listen([&](const QString& a) { addresses.push_back(a); });
        // The address stream takes a single listener, and a second one is an error in the calling
        // code.
        EXPECT_THROW(h->url().listen([](const QString&) {}), std::logic_error);
      },
      options());
  widget->resize(800, 600);
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  EXPECT_EQ(widget->handler(), nullptr);  // an empty box before the first frame
  widget->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return made != nullptr; }, kWaitMs));
  auto* stack = widget->findChild<QStackedLayout*>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return made->pageState() == PageState::shown; }, kWaitMs));
  EXPECT_EQ(stack->currentWidget(), made->view());
  EXPECT_FALSE(widget->findChild<QWidget*>("webviewLoading")->isVisible());
  // Exactly one entry: the address is reported once, with its query, and not again when loading
  // ends.
  EXPECT_EQ(addresses, std::vector<QString>{invoiceUrl().toString()});
  // Hiding and showing again must keep the handler; a second one would raise the count.
  widget->hide();
  widget->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(created, 1);
  // Disposed by hand before the widget goes, so the widget's own clean-up has to cope with that.
  // The pointer must not be used after the reset.
  made->dispose();
  widget.reset();

  // A server that is not there.
  quint16 port = 0;
  {
    HttpTestServer gone;
    // The server ends with this block, leaving a port number on which nothing listens.
    port = gone.port();
  }
  // Cleared first, or the wait below would succeed at once with the pointer from the first widget.
  made = nullptr;
  widget = std::make_unique<WebviewWidget>(
      QUrl(QString("https://127.0.0.1:%1/invoice?token=%2").arg(port).arg(QString(kToken))),
      [&](WebviewHandler* h) { made = h; }, WebviewOptions{.opener = opener_});
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  widget->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return made != nullptr; }, kWaitMs));
  // The address is https and therefore allowed, so the outcome is "failed" from the network and
  // not "refused" from the rules.
  ASSERT_TRUE(QTest::qWaitFor([&] { return made->pageState() == PageState::failed; }, kWaitMs));
  auto* error = widget->findChild<QWidget*>("webviewError");
  EXPECT_EQ(widget->findChild<QStackedLayout*>()->currentWidget(), error);
  EXPECT_EQ(widget->findChild<QLabel*>("webviewErrorText")->text(),
            kitText("common.networkFailed"));
  EXPECT_NE(widget->findChild<QWidget*>("webviewRetry"), nullptr);
}

}  // namespace
