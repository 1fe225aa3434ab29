// The report page's phone bar: "Report" with back and the refresh icon, which reloads the page
// without asking for a new address.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/crm/screens/report_screen.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Drives the report page's refresh by mouse and by keyboard at each phone size and counts what
// reaches the web view's handler. No web view is started: the screen asks for an address, then for
// a host, and the test keeps the callback passed with that request. Calling it with this handler
// plays the moment the view is created, after which refreshes arrive as reloads. Closing the
// window must dispose of the handler once.
class PhoneReportHandler final : public webview::WebviewHandler {
 public:
  void loadUrl(const QUrl&) override {}
  void reload() override { ++reloads; }
  // Counts the call and still runs the base class's own disposal.
  void dispose() override {
    ++disposals;
    WebviewHandler::dispose();
  }
  QWidget* view() const override { return nullptr; }
  // Reports the page as already shown, so the refresh is tried on a loaded page.
  webview::PageState pageState() const override { return webview::PageState::shown; }
  int reloads = 0;
  int disposals = 0;
};

class CrmPhoneReportTest : public ::testing::TestWithParam<QSize> {};

TEST_P(CrmPhoneReportTest, TheMainBarWithBackAndTheRefreshIcon) {
  zelmora_test::ScopedCompactLayout compact;
  zelmora_test::ScopedWindowScale scale(GetParam());
  zelmora_test::ScopedThrottleClock throttle;
  int fetched = 0;
  std::function<void(webview::WebviewHandler*)> hand;
  // Declared before the window, so it outlives the screen that is given its address.
  PhoneReportHandler handler;
  ReportScreenDeps deps;
  deps.reportUrl = [&]() -> QCoro::Task<QString> {
    ++fetched;
    co_return u"http://127.0.0.1:9/portal/zel-cafe/pos/embed/reports/sales?token=a%2Bb&lang=vi"_s;
  };
  deps.makeHost = [&](QUrl, std::function<void(webview::WebviewHandler*)> created) {
    hand = std::move(created);
    return new QWidget;
  };
  auto window = std::make_unique<QWidget>();
  zelmora_test::useWindowSize(window.get(), GetParam());
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  ReportScreen* screen =
      zelmora_test::mountOnActiveWindow(column, window.get(), new ReportScreen(deps));
  // Lets the address request finish and the host be made, which is what fills `hand`.
  QCoreApplication::processEvents();
  auto* bar = screen->findChild<MainAppBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->titleLabel()->fullText(), u"Report"_s);
  EXPECT_EQ(screen->findChild<TabletAppBar*>(), nullptr);
  EXPECT_EQ(screen->refreshButton(), nullptr);
  AppBarIconButton* refresh = screen->phoneRefreshButton();
  ASSERT_NE(refresh, nullptr);
  // Calling an empty std::function throws, so the test stops here if no host was asked for.
  ASSERT_TRUE(hand);
  hand(&handler);
  QTest::mouseClick(refresh->tapArea(), Qt::LeftButton);
  // Without this step the Return press below would follow the click at the same throttle time.
  throttle.clock->advance(std::chrono::milliseconds(400));
  EXPECT_EQ(handler.reloads, 1);
  EXPECT_EQ(fetched, 1) << "a reload asks for no new address";

  // By keyboard: back, then the refresh icon, which Return presses.
  bar->backButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), refresh->tapArea());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  throttle.clock->advance(std::chrono::milliseconds(400));
  EXPECT_EQ(handler.reloads, 2);
  EXPECT_TRUE(showsFocusFrame(refresh->tapArea()));
  EXPECT_EQ(cart_view_test::lowContrastTexts(window.get()), QStringList());
  zelmora_test::edgeShot(window.get(), u"phone_report_bar"_s);
  // Closed by hand while the handler still exists, so its count can be read afterwards.
  window.reset();
  EXPECT_EQ(handler.disposals, 1) << "closing the page ends the handler";
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, CrmPhoneReportTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora
