// The payout page against the sample shop under the local flavour, each road in a program of
// its own: the manager opens the side menu's "Payout" in the dollar shop and reads the account
// panel with the bank account and the card; the cashier, without an account, gets the
// onboarding page, whose button makes the account, and the panel replaces the page. Neither the
// program's log nor the shop's holds a token.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QApplication>

#include <memory>
#include <optional>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/features/payout/screens/payout_screen.h"
#include "app/presentation/features/payout/widgets/payout_info_widget.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/web_view/webview_widget.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace payout_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// The browser of the onboarding page runs offscreen as root; set before the application exists.
[[maybe_unused]] const bool kPayoutWalkBrowserFlags = [] {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--no-sandbox")) flags += " --no-sandbox --disable-gpu";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return true;
}();

// Every access token of the shop starts with the base64url of its header {"alg":"none",...}.
const QString kTokenHeader = u"eyJhbGciOiJub25l"_s;

// Each card's values, in row order (the labels follow the program's language).
QList<QStringList> cardValues(zelmora::PayoutInfoWidget* panel) {
  QList<QStringList> cards;
  for (QWidget* card : panel->cards()) {
    QStringList values;
    for (auto* value : card->findChildren<zelmora::ThemedLabel*>(u"payoutValue"_s))
      values << value->text();
    cards << values;
  }
  return cards;
}

// "Active" or "Inactive" in the program's language.
QString statusText(bool enabled) {
  zelmora::PaymentInstrument instrument;
  instrument.enabled = enabled;
  return zelmora::payoutInstrumentRows(zelmora::UserPayout{}, instrument).back().second;
}

// Signs in with `credentials`, opens the side menu's "Payout" and waits for its first answer.
zelmora::PayoutScreen* openPayout(ProgramWindow& program,
                                  zelmora_test::ScopedThrottleClock& throttle, bool manager) {
  if (manager)
    signInManager(program, throttle, u"Zel Café Mission Street"_s);
  else
    signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (::testing::Test::HasFatalFailure()) return nullptr;
  if (!openFromSideMenu(throttle, u"entryPayout"_s)) return nullptr;
  EXPECT_TRUE(program.waitForRoute(zelmora::RouteName::payout, 10000))
      << program.topRoute().toStdString();
  auto* screen = program.window().findChild<zelmora::PayoutScreen*>();
  EXPECT_TRUE(screen);
  if (!screen) return nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return screen->shown() == u"info"_s || screen->shown() == u"form"_s; }, 10000))
      << screen->shown().toStdString();
  return screen;
}

// What the page shows as text, once it has run the script.
std::optional<QString> pageText(QWebEnginePage* page) {
  auto text = std::make_shared<std::optional<QString>>();
  page->runJavaScript(u"document.body.innerText"_s,
                      [text](const QVariant& v) { *text = v.toString(); });
  (void)QTest::qWaitFor([&] { return text->has_value(); }, 20000);
  return *text;
}

class PayoutEndToEndTest : public ::testing::Test {};

TEST_F(PayoutEndToEndTest, TheManagerReadsTheAccountAndTheCashierMakesOne) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the payout walks";
  ShopProgram shop({u"--open-shift"_s, u"shop-sf"_s});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir managerHome;
  QTemporaryDir cashierHome;
  ASSERT_TRUE(managerHome.isValid() && cashierHome.isValid());
  EXPECT_TRUE(runStep(managerHome.path(), "PayoutEndToEndTest", "PayoutManagerStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_TRUE(runStep(cashierHome.path(), "PayoutEndToEndTest", "PayoutCashierStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The onboarding page, its form sent, the page it turns to.
  for (const char* call : {"GET /api/v1/kiosk/management/employee/payouts -> 200",
                           "GET /portal/ZELCAFE/pos/employee/payouts -> 200",
                           "POST /portal/ZELCAFE/pos/employee/payouts -> 303"})
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shop.output().contains(QString::fromLatin1(call)); }, 5000))
        << call << "\n"
        << shop.output().toStdString();
  EXPECT_FALSE(shop.output().contains(kTokenHeader)) << "the shop's log holds no token";
  // The browser's own ask for a site icon is no call of the program.
  QStringList refused = refusedCalls(shop.output());
  refused.removeIf([](const QString& line) { return line.contains(u"/favicon.ico"_s); });
  EXPECT_EQ(refused, QStringList()) << shop.output().toStdString();
}

TEST_F(PayoutEndToEndTest, PayoutManagerStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the payout walk as a program of its own";
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  zelmora::PayoutScreen* screen = openPayout(program, throttle, true);
  if (HasFatalFailure() || !screen) return;
  ASSERT_EQ(screen->shown(), u"info"_s);
  auto* panel = qobject_cast<zelmora::PayoutInfoWidget*>(screen->content());
  ASSERT_TRUE(panel);
  // The bank account (code and masked number, active) and the card (last four, inactive).
  EXPECT_EQ(cardValues(panel),
            (QList<QStringList>{{u"MU-ZELCAFE-0001"_s, u"Nguyễn Thị Lan"_s, u"APPROVED"_s, u"VCB"_s,
                                 u"******6789"_s, statusText(true)},
                                {u"MU-ZELCAFE-0001"_s, u"Nguyễn Thị Lan"_s, u"APPROVED"_s,
                                 u"4242"_s, statusText(false)}}));
  EXPECT_NE(statusText(true), statusText(false));
  EXPECT_FALSE(screen->findChild<zelmora::webview::WebviewWidget*>()) << "never the web host";
}

TEST_F(PayoutEndToEndTest, PayoutCashierStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the payout walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  QPointer<PayoutScreen> screen = openPayout(program, throttle, false);
  if (HasFatalFailure() || !screen) return;
  ASSERT_EQ(screen->shown(), u"form"_s) << "the cashier has no account yet";
  const std::optional<QString> token =
      zelmora_test::runTask(ServiceLocator::instance().get<DataManager>()->readAccessToken());
  ASSERT_TRUE(token && !token->isEmpty());

  // The shop's onboarding page, signed in by the token it was given, which it never shows.
  webview::WebviewWidget* host = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        host = screen->findChild<webview::WebviewWidget*>();
        return host && host->handler() && host->handler()->pageState() == webview::PageState::shown;
      },
      30000))
      << (host && host->handler() ? int(host->handler()->pageState()) : -1);
  auto* web = static_cast<webview::DesktopWebviewHandler*>(host->handler());
  const std::optional<QString> text = pageText(web->page());
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->contains(u"Create payout account"_s)) << text->toStdString();
  EXPECT_FALSE(text->contains(*token)) << "the page never shows the token";
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  for (const QSize size : {QSize(960, 640), QSize(1280, 800)}) {
    program.window().resize(size);
    QTest::qWait(700);  // the page's paint at the size of the picture
    EXPECT_TRUE(zelmora_test::writePng(
        program.window().grab(),
        folder + u"/payout_onboarding_page_%1x%2.png"_s.arg(size.width()).arg(size.height())));
  }

  // The page's button, pressed where it is drawn.
  auto rect = std::make_shared<std::optional<QVariantList>>();
  web->page()->runJavaScript(
      u"(() => { const r = document.querySelector('button').getBoundingClientRect();"
      u" return [r.left + r.width / 2, r.top + r.height / 2]; })()"_s,
      [rect](const QVariant& v) { *rect = v.toList(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return rect->has_value(); }, 10000));
  ASSERT_EQ((*rect)->size(), 2);
  auto* view = qobject_cast<QWebEngineView*>(web->view());
  ASSERT_TRUE(view && view->focusProxy());
  const QPoint at((*rect)->at(0).toInt(), (*rect)->at(1).toInt());
  QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, at);

  // The shop makes the account and turns the page to "?status=success": the toast, and the
  // panel with the new bank account replaces the page.
  QStringList shown;
  EXPECT_TRUE(waitForToast(screen, kitText("payout.createPayoutSuccessfully"), shown, 20000))
      << shown.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen && screen->shown() == u"info"_s; }, 20000))
      << (screen ? screen->shown().toStdString() : std::string("closed"));
  auto* panel = qobject_cast<PayoutInfoWidget*>(screen->content());
  ASSERT_TRUE(panel);
  EXPECT_EQ(cardValues(panel),
            (QList<QStringList>{{u"MU-ZELCAFE-user-cashier"_s, u"Minh Trần Văn"_s,
                                 u"PROVISIONING"_s, u"VCB"_s, u"******0001"_s, statusText(true)}}));

  const QString log = programLog();
  EXPECT_FALSE(log.contains(*token)) << "the token never reaches the log";
  EXPECT_FALSE(log.contains(u"token="_s)) << "no address with its query in the log";
}

}  // namespace
}  // namespace payout_walk
