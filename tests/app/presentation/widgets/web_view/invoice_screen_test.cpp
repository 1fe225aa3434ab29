// The invoice page: the portal address it builds, the refresh and the handler's end, the route,
// the keyboard and contrast of its bar (with the real host in webview_host_test.cpp); and the
// sales report page, the same host over the session's report address.
#include <gtest/gtest.h>

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/crm/screens/report_screen.h"
#include "app/presentation/features/invoice/screens/invoice_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/coro_gate.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::invoice_test {
namespace {

// Existing query items keep their place and only their value changes, while new ones are appended
// as token, mode, tenantId. So "lang=vi&mode=view&x=1" becomes
// "lang=vi&mode=invoice&x=1&token=tok&tenantId=t-1". The mode depends on the token: without one,
// an existing "mode=view" is left as it was. The tenant id is added on its own terms, with or
// without a token.
TEST(InvoicePageUrl, TheQueryThePortalGets) {
  const struct {
    const char* name;
    const char* invoiceUrl;
    std::optional<QString> token;
    std::optional<QString> tenant;
    // An empty string here stands for an empty QUrl. That is the result for a missing address and
    // for one QUrl rejects, such as port 99999, which is above the highest port, 65535.
    const char* expected;
  } cases[] = {
      {"token and tenant", "https://portal.example/invoice", u"tok"_s, u"t-1"_s,
       "https://portal.example/invoice?token=tok&mode=invoice&tenantId=t-1"},
      {"a query kept in order, mode replaced", "https://portal.example/i?lang=vi&mode=view&x=1",
       u"tok"_s, u"t-1"_s,
       "https://portal.example/i?lang=vi&mode=invoice&x=1&token=tok&tenantId=t-1"},
      {"an old token replaced in its place", "https://portal.example/i?token=old&a=b", u"new"_s,
       std::nullopt, "https://portal.example/i?token=new&a=b&mode=invoice"},
      {"no token: neither token nor mode", "https://portal.example/i?mode=view", std::nullopt,
       u"t-1"_s, "https://portal.example/i?mode=view&tenantId=t-1"},
      {"an empty token counts as none", "https://portal.example/i", u""_s, u"t-1"_s,
       "https://portal.example/i?tenantId=t-1"},
      {"no tenant id", "https://portal.example/i", u"tok"_s, std::nullopt,
       "https://portal.example/i?token=tok&mode=invoice"},
      {"an empty tenant id", "https://portal.example/i", u"tok"_s, u""_s,
       "https://portal.example/i?token=tok&mode=invoice"},
      {"nothing to add", "https://portal.example/i", std::nullopt, std::nullopt,
       "https://portal.example/i"},
      {"no address", "", u"tok"_s, u"t-1"_s, ""},
      {"an unparsable address", "https://portal.example:99999/i", u"tok"_s, u"t-1"_s, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(invoicePageUrl(QString::fromUtf8(c.invoiceUrl), c.token, c.tenant).toString(),
              QString::fromUtf8(c.expected));
  }
  // Values that would break the query travel encoded and come back whole.
  const QUrl odd = invoicePageUrl(u"https://portal.example/i"_s, u"a+b&c=d/e%"_s, u"t 1"_s);
  EXPECT_EQ(QUrlQuery(odd).queryItemValue(u"token"_s, QUrl::FullyDecoded), u"a+b&c=d/e%"_s);
  EXPECT_EQ(QUrlQuery(odd).queryItemValue(u"tenantId"_s, QUrl::FullyDecoded), u"t 1"_s);
  // The three items are token, mode and tenantId. Had the "&" inside the token gone out unencoded,
  // the token would have split in two and the count would be 4.
  EXPECT_EQ(QUrlQuery(odd).queryItems().size(), 3);
}

// Stands in for the browser's handler and only counts or records calls, so the tests can tell a
// reload through the handler from a page loaded again.
class FakeHandler final : public webview::WebviewHandler {
 public:
  void loadUrl(const QUrl& url) override { loaded.push_back(url); }
  void reload() override { ++reloads; }
  void dispose() override {
    ++disposals;
    // The base class still does its own part of the disposal; the counter is added to it rather
    // than replacing it.
    WebviewHandler::dispose();
  }
  QWidget* view() const override { return nullptr; }
  webview::PageState pageState() const override { return webview::PageState::shown; }
  std::vector<QUrl> loaded;
  int reloads = 0;
  int disposals = 0;
};

// Holds one invoice page with its outside inputs under the test's control: the token waits at a
// gate, and the host is a plain widget whose handler is handed over by hand. The lambdas in deps
// capture this, so the rig must stay where it is and outlive the page.
struct InvoiceRig {
  InvoiceRig() {
    deps.invoiceUrl = u"https://portal.example/invoice?lang=vi"_s;
    deps.readAccessToken = [this]() -> QCoro::Task<std::optional<QString>> {
      co_await gate.wait();
      co_return u"tok-1"_s;
    };
    deps.tenantId = [] { return std::optional<QString>(u"tenant-zelcafe"_s); };
    // Keeps the created callback instead of calling it, which leaves the page in the state where a
    // host exists but its handler has not arrived. A filled hostUrl also proves that a host was
    // asked for.
    deps.makeHost = [this](QUrl url, std::function<void(webview::WebviewHandler*)> created) {
      hostUrl = url;
      hand = std::move(created);
      return new QWidget;
    };
  }
  InvoiceScreen* open() {
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    window->setStyleSheet(Theme::styleSheet());
    auto* column = new QVBoxLayout(window.get());
    screen = zelmora_test::mountOnActiveWindow(column, window.get(), new InvoiceScreen(deps));
    return screen;
  }
  // The throttle clock does not move by itself here, so each click steps it 400 ms to let the next
  // one through.
  void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
    throttle.clock->advance(std::chrono::milliseconds(400));
  }
  // Names the page on top of the screen's stacked layout, which tells loading, blank and host
  // states apart without looking at pixels.
  QString bodyShown() const {
    return screen->findChild<QStackedLayout*>()->currentWidget()->objectName();
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  zelmora_test::CoroGate gate;
  InvoiceScreenDeps deps;
  std::optional<QUrl> hostUrl;
  std::function<void(webview::WebviewHandler*)> hand;
  FakeHandler handler;  // outlives the page, which ends it
  std::unique_ptr<QWidget> window;
  // Owned by the window, so this pointer dangles once window is reset; tests must not use it after
  // that.
  InvoiceScreen* screen = nullptr;
};

TEST(InvoiceScreen, BuildsTheAddressOnceReloadsThroughTheHandlerAndDisposesIt) {
  InvoiceRig r;
  r.open();
  EXPECT_EQ(r.bodyShown(), u"invoiceLoading"_s) << "a progress indicator until the address";
  EXPECT_FALSE(r.hostUrl);
  EXPECT_EQ(r.screen->findChild<ElidedLabel*>(u"appBarTitle"_s)->fullText(), u"Hóa đơn"_s);
  r.gate.open();
  // Opening the gate lets the token through, and pumping events gives the waiting coroutine the
  // chance to go on and build the host.
  QCoreApplication::processEvents();
  ASSERT_TRUE(r.hostUrl);
  EXPECT_EQ(
      r.hostUrl->toString(),
      u"https://portal.example/invoice?lang=vi&token=tok-1&mode=invoice&tenantId=tenant-zelcafe"_s);
  EXPECT_EQ(r.screen->pageUrl(), r.hostUrl);
  EXPECT_EQ(r.bodyShown(), u"invoiceHost"_s);

  r.click(r.screen->refreshButton());  // before the host handed its handler: nothing
  r.hand(&r.handler);
  // The earlier click was dropped, not saved up: handing over the handler does not set off a
  // reload.
  EXPECT_EQ(r.handler.reloads, 0);
  r.click(r.screen->refreshButton());
  EXPECT_EQ(r.handler.reloads, 1);
  EXPECT_EQ(r.handler.disposals, 0);
  r.window.reset();
  EXPECT_EQ(r.handler.disposals, 1) << "closing the page ends the handler";
}

TEST(InvoiceScreen, AClosedPageWithATokenStillOnItsWayShowsNothing) {
  InvoiceRig r;
  r.open();
  r.window.reset();
  r.gate.open();  // the token arrives for a page that is gone
  QCoreApplication::processEvents();
  // No host was made, so the late token did not carry on into the destroyed page. The gate belongs
  // to the rig, which is why it can still be opened after the window is gone.
  EXPECT_FALSE(r.hostUrl);
}

TEST(InvoiceScreen, WorksByKeyboardAndItsBarMeetsContrast) {
  InvoiceRig r;
  r.open();
  r.gate.open();
  QCoreApplication::processEvents();
  r.hand(&r.handler);
  QWidget* back = r.screen->findChild<QWidget*>(u"backTap"_s);
  ASSERT_NE(back, nullptr);
  // Focus is placed on the back control so that a single Tab must land on the refresh button,
  // which fixes the order of the two in the bar.
  back->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), r.screen->refreshButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  r.throttle.clock->advance(std::chrono::milliseconds(400));
  EXPECT_EQ(r.handler.reloads, 1);
  EXPECT_GE(r.screen->refreshButton()->width(), Theme::kMinTouchTarget);
  auto* title = r.screen->findChild<ElidedLabel*>(u"appBarTitle"_s);
  // 4.5 to 1 is the WCAG AA minimum for text of normal size.
  EXPECT_GE(contrastRatio(title->palette().color(QPalette::WindowText).rgb(), AppColors::surface),
            4.5);
}

TEST(InvoiceScreen, TheRouteOpensThePage) {
  RouteTable table;
  registerInvoiceRoutes(table);
  EXPECT_FALSE(table.isPlaceholder(RouteName::invoice));
  Navigator navigator;
  navigator.open(table.generateRoute({RouteName::invoice, {}}));
  // The cast gives null if the route built any other kind of widget, so the check below proves
  // which page was opened.
  auto* page = qobject_cast<const InvoiceScreen*>(navigator.top()->widget());
  ASSERT_NE(page, nullptr);
  QCoreApplication::processEvents();
  // The production record has no portal address: the host gets the empty address.
  ASSERT_TRUE(page->pageUrl());
  // A filled optional with an empty QUrl differs from no value: the address has been worked out,
  // and it came out empty.
  EXPECT_TRUE(page->pageUrl()->isEmpty());
}

// The same arrangement as the invoice rig, but the page asks for a complete address instead of a
// token, and each request is counted.
struct ReportRig {
  ReportRig() {
    deps.reportUrl = [this]() -> QCoro::Task<QString> {
      // Counted before the gate, so a request shows up even while its answer is held back.
      ++fetched;
      co_await gate.wait();
      // Read only after the gate has opened, so a test may set the address up to that moment.
      const QString answer = address;
      co_return answer;
    };
    deps.makeHost = [this](QUrl url, std::function<void(webview::WebviewHandler*)> created) {
      hostUrl = url;
      hand = std::move(created);
      return new QWidget;
    };
  }
  ReportScreen* open() {
    // On a second call the assignment destroys the previous window together with its page, so one
    // rig can play the page being closed and opened again.
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    auto* column = new QVBoxLayout(window.get());
    screen = zelmora_test::mountOnActiveWindow(column, window.get(), new ReportScreen(deps));
    return screen;
  }
  void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
    throttle.clock->advance(std::chrono::milliseconds(400));
  }
  QString bodyShown() const {
    return screen->findChild<QStackedLayout*>()->currentWidget()->objectName();
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  zelmora_test::CoroGate gate;
  QString address;
  int fetched = 0;
  ReportScreenDeps deps;
  std::optional<QUrl> hostUrl;
  std::function<void(webview::WebviewHandler*)> hand;
  FakeHandler handler;
  std::unique_ptr<QWidget> window;
  ReportScreen* screen = nullptr;
};

TEST(ReportScreen, BlankWithoutAnAddressElseTheHostWithItReloadedByTheTile) {
  ReportRig r;
  // A user without the report right: the session gives no address, the page stays blank.
  r.open();
  EXPECT_EQ(r.screen->findChild<ElidedLabel*>(u"appBarTitle"_s)->fullText(), u"Report"_s);
  r.gate.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(r.bodyShown(), u"reportBlank"_s);
  EXPECT_FALSE(r.hostUrl);
  r.click(r.screen->refreshButton());  // changes nothing
  EXPECT_EQ(r.bodyShown(), u"reportBlank"_s);
  EXPECT_EQ(r.fetched, 1);

  // Opened again: asked again, once.
  r.address = u"http://127.0.0.1:9/portal/zel-cafe/pos/embed/reports/sales?token=a%2Bb&lang=vi"_s;
  // The gate is not opened again: it was opened for the first page, and this page's request passes
  // it.
  r.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(r.fetched, 2);
  ASSERT_TRUE(r.hostUrl);
  // Compared in fully encoded form so that "%2B" in the token is seen to survive; decoded to a
  // plain "+", it could be read as a space by the server.
  EXPECT_EQ(r.hostUrl->toString(QUrl::FullyEncoded), r.address);
  EXPECT_EQ(r.bodyShown(), u"reportHost"_s);
  r.click(r.screen->refreshButton());  // before the host handed its handler: nothing
  r.hand(&r.handler);
  r.click(r.screen->refreshButton());
  EXPECT_EQ(r.handler.reloads, 1);
  EXPECT_EQ(r.fetched, 2) << "a reload asks for no new address";

  // By keyboard: back, then the refresh tile, which Return presses.
  QWidget* back = r.screen->findChild<QWidget*>(u"backTap"_s);
  ASSERT_NE(back, nullptr);
  back->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), r.screen->refreshButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  r.throttle.clock->advance(std::chrono::milliseconds(400));
  // One reload from the click and one from Return, both through the same handler.
  EXPECT_EQ(r.handler.reloads, 2);
  EXPECT_GE(r.screen->refreshButton()->width(), Theme::kMinTouchTarget);
  auto* title = r.screen->findChild<ElidedLabel*>(u"appBarTitle"_s);
  EXPECT_GE(contrastRatio(title->palette().color(QPalette::WindowText).rgb(), AppColors::surface),
            4.5);
  r.window.reset();
  // The count is 1 although two pages were opened, because the first stayed blank and never
  // received a handler.
  EXPECT_EQ(r.handler.disposals, 1) << "closing the page ends the handler";
}

// The page comes from the registered route with its own dependencies instead of the rig's, so this
// covers the wiring that the other test goes around.
TEST(ReportScreen, TheRouteOpensThePageWithoutAGate) {
  RouteTable table;
  registerReportRoute(table);
  EXPECT_FALSE(table.isPlaceholder(RouteName::report));
  Navigator navigator;
  navigator.open(table.generateRoute({RouteName::report, {}}));
  auto* page = qobject_cast<const ReportScreen*>(navigator.top()->widget());
  ASSERT_NE(page, nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(page->reportUrl().isEmpty()) << "no session: the blank page";
}

}  // namespace
}  // namespace zelmora::invoice_test
