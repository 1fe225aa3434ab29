// "/shift-management" over fake holders: the opening loads, the nested navigator and its
// pages, the app bar's back, the header's drawer kick, keyboard and a picture of the home.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/date_time_utils.h"
#include "app/presentation/features/shift_management/blocs/cubit/shift_management_cubit.h"
#include "app/presentation/features/shift_management/screens/shift_management_screen.h"
#include "app/presentation/features/shift_management/widgets/shift_home_panels.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/routes.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"

namespace zelmora {
namespace shift_management_screen_test {

QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// Stations as the header sees them.
struct FakeDrawer {
  // Setting this alone tells nobody; call `stationsChanged` afterwards once the screen is open.
  bool customerStation = false;
  int kicks = 0;
  std::vector<std::function<void()>> listeners;
  // The returned functions point back at this object, so it must stay in place as long as the
  // screen uses them.
  DrawerActions actions() {
    return {.hasCustomerStation = [this] { return customerStation; },
            .listen =
                [this](QObject*, std::function<void()> changed) {
                  // The QObject that comes with the listener is not looked at, so listeners are
                  // never dropped. Call `stationsChanged` only while the screen that registered is
                  // alive.
                  listeners.push_back(std::move(changed));
                },
            .openDrawer = [this] { ++kicks; }};
  }
  void stationsChanged() {
    for (auto& l : listeners) l();
  }
};

struct ScreenRig : payment_test::WidgetRig {
  // Opens the screen as a page over the rig's page.
  void open(QString shop) {
    // The window must be exposed and active before anything else, since visibility and keyboard
    // focus checks depend on it.
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(root));
    report.employee = ShiftEmployee{.firstname = qs("Mia"), .lastname = qs("Cashier")};
    report.itemQuantity = 9;
    // Relative to now, so the shift is always two hours old when a test runs.
    report.checkInTime = DateTimeUtils::now().subtract(std::chrono::hours(2));
    report.categories = {{.id = qs("c1"),
                          .name = qs("Coffee"),
                          .products = {{.id = qs("p1"), .name = qs("Latte"), .quantity = 5},
                                       {.id = qs("p2"), .name = qs("Espresso"), .quantity = 4}}}};
    report.toppings = {{.id = qs("t1"), .name = qs("Oat milk"), .quantity = 3}};
    report.totalTips = 1800;
    report.totalNetTips = 1800;
    report.tipSharing = {
        {.employeeFullname = qs("Mia Cashier"), .tipPercentage = 100, .tipAmount = 1800}};
    report.voidedOrders = 1;
    report.voidedAmount = 450;
    report.ordersTaken = 12;
    // Reads `report` when the fake is called and not here, so a later change to it shows up in the
    // next load.
    fake->shiftV2 = [this] { return BaseResponse<ShiftModel>{.data = report, .isSuccess = true}; };
    root->open(std::make_unique<Route>(RouteSettings{qs("/shift-management")}, [this, shop] {
      screen = new ShiftManagementScreen({.holder = holder,
                                          .shopId = [shop] { return shop; },
                                          .drawer = drawer.actions(),
                                          .timers = timers});
      return screen.data();
    }));
    settle();
    // The pages fade in on real time (150 ms): until then they are dimmed.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          // The order matters: `screen` is null until the route has built its page, and `topPage`
          // goes through `nested()`, so both are checked before they are used. A page counts as
          // faded in once it has no graphics effect left.
          return screen && screen->isVisible() && !screen->graphicsEffect() && nested() &&
                 !topPage()->graphicsEffect();
        },
        2000));
    settle();
  }
  // The navigator is reached through a static call and not through `screen`, so a rig works with
  // one open shift screen at a time. It may be null, and `topPage` must not be called then.
  Navigator* nested() const { return ShiftManagementScreen::navigator(); }
  QWidget* topPage() const { return nested()->top()->widget(); }

  ShiftModel report;
  FakeDrawer drawer;
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftManagementCubit> holder = std::make_shared<ShiftManagementCubit>(fake);
  // Becomes null when the screen is deleted; tests wait for that to know that it has been left.
  QPointer<ShiftManagementScreen> screen;
};

TEST(ShiftManagementScreenTest, OpensLoadingTheShopsShiftAndTheCashSafeSwitch) {
  for (const char* shop : {"shop-sf", ""}) {
    SCOPED_TRACE(shop);
    ScreenRig rig;
    rig.open(qs(shop));
    ASSERT_TRUE(rig.screen);
    // The whole log is compared, so a third call or another order fails too. An empty shop id is
    // still sent on and leaves "getShiftV2 " with nothing after the space.
    EXPECT_EQ(rig.fake->events,
              (std::vector<std::string>{"getShiftV2 " + std::string(shop), "getCashSafeSetting"}));
    EXPECT_EQ(rig.screen->appBar()->titleLabel()->fullText(), qs("Shift Management"));
    ASSERT_NE(rig.nested(), nullptr);
    EXPECT_EQ(rig.nested()->top()->settings().name, qs("/"));
    EXPECT_EQ(rig.topPage()->objectName(), qs("shiftManagementHome"));
  }
}

TEST(ShiftManagementScreenTest, NestedPagesAndTheAppBarsBackLeavingTheScreen) {
  ScreenRig rig;
  rig.open(qs("shop-sf"));
  // An unknown name: the error page.
  rig.nested()->open(rig.screen->pageRoute(RouteSettings{qs("/nowhere")}));
  rig.settle();
  // Even an unknown name yields a page that can be popped, so the steps below start from the home
  // again.
  EXPECT_NE(qobject_cast<ErrorScreen*>(rig.topPage()), nullptr);
  rig.nested()->pop();
  rig.settle();

  // Counts how often a cash-count page reported that it was closed, whichever way that happened.
  int backs = 0;
  ShiftNavigate::pushCashCount([&] { ++backs; });
  rig.settle();
  ShiftNavigate::pushCashCount([&] { ++backs; });
  rig.settle();
  // Home plus one page. The second push replaces the first page, whose callback then brings
  // `backs` to 1; the system back closes the remaining page and brings it to 2.
  EXPECT_EQ(rig.nested()->depth(), 2) << "never two cash-count pages";
  EXPECT_EQ(rig.nested()->top()->settings().name, qs("/cash-count"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return backs == 1; }, 2000)) << "the replaced page closed";
  EXPECT_TRUE(rig.nested()->systemBack());
  ASSERT_TRUE(QTest::qWaitFor([&] { return backs == 2; }, 2000)) << "a system back closes it too";
  EXPECT_EQ(rig.nested()->depth(), 1);

  ShiftNavigate::pushHistory();
  rig.settle();
  EXPECT_EQ(rig.nested()->top()->settings().name, qs("/history"));
  // The app bar's back leaves the whole screen, from a nested page too.
  rig.screen->appBar()->back();
  rig.settle();
  // The screen is deleted some time after the back, so its end is waited for. Depth 1 then means
  // that only the rig's own page is left.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 2000));
  EXPECT_EQ(rig.root->depth(), 1);
  EXPECT_TRUE(rig.holder->isClosed()) << "the route's holder goes with it";
  // With the screen gone there is no nested navigator; the call must simply return.
  ShiftNavigate::pushHistory();  // no screen: nothing
}

TEST(ShiftManagementScreenTest, OpenDrawerFollowsTheStationsAndKicksTheDrawer) {
  ScreenRig rig;
  rig.open(qs("shop-sf"));
  ButtonContainer* open = rig.screen->header()->openDrawerButton();
  EXPECT_FALSE(open->isVisible()) << "no customer-receipt station";
  // The station appears after the screen has opened, so the button has to follow the listener and
  // not only the first reading.
  rig.drawer.customerStation = true;
  rig.drawer.stationsChanged();
  EXPECT_TRUE(open->isVisible());
  rig.click(open);
  EXPECT_EQ(rig.drawer.kicks, 1);
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.screenshot(qs("shift_management_home.png"));
  rig.root->resize(960, 640);
  rig.screenshot(qs("shift_management_home_960x640.png"));
}

TEST(ShiftManagementScreenTest, KeyboardWalksHeaderPanelsTabsAndEscapeGoesBack) {
  ScreenRig rig;
  // Set before opening, so the button is there from the start and takes its place in the tab
  // order.
  rig.drawer.customerStation = true;
  rig.open(qs("shop-sf"));
  QWidget* back = rig.screen->appBar()->backButton();
  ASSERT_NE(back, nullptr);
  // The header's action, the shown tab's list, then the tab bar.
  const QStringList walk = payment_test::WidgetRig::tabWalk(back, 8);
  // The walk is searched for the button, so stops between the back button and it do not matter;
  // eight steps leave room for them before the six names compared.
  const qsizetype drawer = walk.indexOf(qs("shiftOpenDrawer"));
  ASSERT_GE(drawer, 0) << qPrintable(walk.join(u", "_s));
  EXPECT_EQ(walk.mid(drawer, 6),
            (QStringList{qs("shiftOpenDrawer"), qs("soldProductList"), qs("tabScroller"),
                         qs("tab_0"), qs("tab_1"), qs("tab_2")}));

  // Escape on a nested page goes back to the home; on the home it leaves the screen.
  ShiftNavigate::pushHistory();
  rig.settle();
  ASSERT_EQ(rig.nested()->depth(), 2);
  rig.topPage()->setFocus();
  // The key goes to whatever has the focus, as a real one would. The page may not take the focus
  // itself, so it is the fallback when no widget has it.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.topPage(),
                  Qt::Key_Escape);
  rig.settle();
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.nested()->depth() == 1; }, 2000));
  // The first Escape must close the nested page only. If the screen had gone as well, the second
  // half would have nothing to test.
  ASSERT_TRUE(rig.screen);
  rig.topPage()->setFocus();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.topPage(),
                  Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 2000));
}

TEST(ShiftAppBarTest, BackOnlyWhereTheNestedNavigatorCanPop) {
  ScreenRig rig;
  rig.open(qs("shop-sf"));
  // Filled by the route builders, first on the nested navigator and later on the lone one, so it
  // points to the bar built last.
  QPointer<ShiftAppBarWidget> bar;
  // Wraps the bar in a plain page, so the back button is tested apart from the real shift pages.
  const auto push = [&](const char* name) {
    rig.nested()->open(std::make_unique<Route>(RouteSettings{qs(name)}, [&] {
      auto* page = new QWidget;
      auto* column = new QVBoxLayout(page);
      bar = new ShiftAppBarWidget(qs("Clock In/Out History"), new QWidget);
      column->addWidget(bar);
      return page;
    }));
    rig.settle();
  };
  push("/page");
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->backButton()->isVisible());
  EXPECT_EQ(bar->titleLabel()->fullText(), qs("Clock In/Out History"));
  // The expected margins go through the same scaling as the layout, so they are not tied to one
  // window size.
  EXPECT_EQ(bar->layout()->contentsMargins().left(), Scale::px(Scale::w(32)));
  EXPECT_EQ(bar->layout()->contentsMargins().top(), Scale::px(Scale::w(22)));
  rig.click(bar->backButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.nested()->depth() == 1; }, 2000))
      << "back to the home";
  ASSERT_TRUE(rig.screen) << "the screen stays";

  // On a navigator that cannot pop: no back button.
  Navigator alone;
  alone.resize(800, 600);
  // The only route on this navigator: with nothing beneath it there is nowhere to go back to.
  alone.open(std::make_unique<Route>(RouteSettings{qs("/")}, [&] {
    bar = new ShiftAppBarWidget(qs("Alone"), new QWidget);
    return bar.data();
  }));
  // Needed for the last check to mean something: in a window that was never shown, isVisible is
  // false for every widget, with or without a page to go back to.
  alone.show();
  rig.settle();
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->backButton()->isVisible());
}

}  // namespace shift_management_screen_test
}  // namespace zelmora
