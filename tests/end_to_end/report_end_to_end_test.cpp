// The sales report against the sample shop under the local flavour, in a program of its own: the
// manager signs in to the dong shop, the side menu's "Report" opens "/report", the portal's page
// says the session is hers, in Vietnamese, and the refresh tile loads it again. The token is in
// the page's address only: never in the program's log, the shop's log or the web profile's files.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWidgets/QApplication>

#include <memory>
#include <optional>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/features/crm/screens/report_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/widgets/web_view/webview_widget.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace report_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// The browser runs offscreen as root; set before the application exists.
[[maybe_unused]] const bool kReportWalkBrowserFlags = [] {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--no-sandbox")) flags += " --no-sandbox --disable-gpu";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return true;
}();

// Every access token of the shop starts with the base64url of its header {"alg":"none",...}.
const QString kReportTokenHeader = u"eyJhbGciOiJub25l"_s;
const char* const kReportCall = "GET /portal/ZELCAFE/pos/embed/reports/sales -> 200";

// The page's text once its script can run.
// A page that still carries the mark set before a reload gives the empty text.
std::optional<QString> reportPageText(QWebEnginePage* page) {
  auto text = std::make_shared<std::optional<QString>>();
  page->runJavaScript(u"window.zelReloadMark || !document.body ? '' : document.body.innerText"_s,
                      [text](const QVariant& v) { *text = v.toString(); });
  (void)QTest::qWaitFor([&] { return text->has_value(); }, 20000);
  return *text;
}

// Files under `folder` whose bytes hold `needle`.
QStringList filesHolding(const QString& folder, const QByteArray& needle) {
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) found << file.fileName();
  }
  return found;
}

class ReportEndToEndTest : public ::testing::Test {};

TEST_F(ReportEndToEndTest, TheManagerReadsHerSalesReportAndReloadsIt) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the report walk";
  ShopProgram shop({});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "ReportEndToEndTest", "ReportManagerStep", {kDongShopZone}))
      << "sample shop:\n"
      << shop.output().toStdString();
  (void)QTest::qWaitFor([&] { return shop.output().count(QString::fromLatin1(kReportCall)) >= 2; },
                        5000);
  EXPECT_EQ(shop.output().count(QString::fromLatin1(kReportCall)), 2)
      << "the page and its reload\n"
      << shop.output().toStdString();
  EXPECT_FALSE(shop.output().contains(kReportTokenHeader)) << "the shop's log holds no token";
  QStringList refused = refusedCalls(shop.output());
  refused.removeIf([](const QString& line) { return line.contains(u"/favicon.ico"_s); });
  EXPECT_EQ(refused, QStringList()) << shop.output().toStdString();
  // The web profile keeps nothing of the token on disk.
  QStringList holding = filesHolding(home.path(), kReportTokenHeader.toLatin1());
  // The session's own token file is where the sign-in keeps it without a keyring.
  holding.removeIf([](const QString& path) { return path.endsWith(u"/session_tokens.json"_s); });
  EXPECT_TRUE(holding.isEmpty()) << holding.join(u'\n').toStdString();
}

TEST_F(ReportEndToEndTest, ReportManagerStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the report walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromSideMenu(throttle, u"entryReport"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::report, 10000)) << program.topRoute().toStdString();
  QPointer<ReportScreen> screen = program.window().findChild<ReportScreen*>();
  ASSERT_TRUE(screen);
  const std::optional<QString> token =
      zelmora_test::runTask(ServiceLocator::instance().get<DataManager>()->readAccessToken());
  ASSERT_TRUE(token && !token->isEmpty());

  webview::WebviewWidget* host = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        host = screen ? screen->findChild<webview::WebviewWidget*>() : nullptr;
        return host && host->handler() && host->handler()->pageState() == webview::PageState::shown;
      },
      30000));
  auto* web = static_cast<webview::DesktopWebviewHandler*>(host->handler());
  std::optional<QString> text;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        text = reportPageText(web->page());
        return text && text->contains(u"Session"_s);
      },
      20000));
  EXPECT_TRUE(text->contains(u"Session valid"_s)) << text->toStdString();
  EXPECT_TRUE(text->contains(u"Lan"_s)) << text->toStdString();
  EXPECT_TRUE(text->contains(kDongShop)) << text->toStdString();
  EXPECT_TRUE(text->split(u'\n').contains(u"vi"_s)) << text->toStdString();
  EXPECT_FALSE(text->contains(*token)) << "the page never shows the token";
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  for (const QSize size : {QSize(960, 640), QSize(1280, 800)}) {
    program.window().resize(size);
    QTest::qWait(700);
    EXPECT_TRUE(zelmora_test::writePng(
        program.window().grab(),
        folder + u"/report_page_%1x%2.png"_s.arg(size.width()).arg(size.height())));
  }

  // The refresh tile loads the page again: the mark set on this one goes with it.
  auto marked = std::make_shared<bool>(false);
  web->page()->runJavaScript(u"window.zelReloadMark = true"_s,
                             [marked](const QVariant&) { *marked = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return *marked; }, 10000));
  tap(throttle, screen->refreshButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        text = reportPageText(web->page());
        return text && text->contains(u"Session valid"_s);
      },
      20000))
      << (text ? text->toStdString() : std::string("no text"));

  const QString log = programLog();
  EXPECT_FALSE(log.contains(*token)) << "the token never reaches the log";
  EXPECT_FALSE(log.contains(u"token="_s)) << "no address with its query in the log";
}

}  // namespace
}  // namespace report_walk
