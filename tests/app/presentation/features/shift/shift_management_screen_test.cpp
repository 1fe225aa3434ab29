// "/shift-management" over fake holders: the opening loads, the nested navigator and its
// pages, the app bar's back, the header's drawer kick, keyboard and a picture of the home.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/screens/shift_cash_count_screen.h"
#include "app/presentation/features/shift/screens/shift_management_screen.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace shift_management_screen_test {

QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// Stations as the header sees them.
struct FakeDrawer {
  // Read through a lambda at each call, so a test may flip it after the screen is built. The flip
  // alone tells nobody; stationsChanged() has to follow.
  bool customerStation = false;
  int kicks = 0;
  std::vector<std::function<void()>> listeners;
  // The lambdas capture this, so the object must stay alive and at its address for as long as the
  // returned actions are used.
  DrawerActions actions() {
    return {.hasCustomerStation = [this] { return customerStation; },
            .listen =
                [this](QObject*, std::function<void()> changed) {
                  // The owner object is ignored here and callbacks are only ever added, so call
                  // stationsChanged() only while the screen that registered them exists.
                  listeners.push_back(std::move(changed));
                },
            .openDrawer = [this] { ++kicks; }};
  }
  void stationsChanged() {
    for (auto& l : listeners) l();
  }
};

// Fill the dependency members before open(), because the route's builder hands them to the screen
// there. What has to change later goes through the lambdas instead: the report is read again on
// each load, and the drawer's station flag on each question.
struct ScreenRig : payment_test::WidgetRig {
  // Opens the screen as a page over the rig's page.
  void open(QString shop) {
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    // QApplication::focusWidget() and tab order work on the active window, so activation is
    // awaited here, once for all tests that type or walk the focus.
    root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(root));
    report.employee = ShiftEmployee{.firstname = qs("Mia"), .lastname = qs("Cashier")};
    // Agrees with the products below: 5 lattes and 4 espressos make 9. Change them together.
    report.itemQuantity = 9;
    // Taken relative to the present, so the check-in lies two hours back whenever the test runs.
    report.checkInTime = DateTimeUtils::now().subtract(std::chrono::hours(2));
    report.categories = {{.id = qs("c1"),
                          .name = qs("Coffee"),
                          .products = {{.id = qs("p1"), .name = qs("Latte"), .quantity = 5},
                                       {.id = qs("p2"), .name = qs("Espresso"), .quantity = 4}}}};
    report.toppings = {{.id = qs("t1"), .name = qs("Oat milk"), .quantity = 3}};
    // One employee holds 100 percent of the sharing, so the single tip share below equals the
    // whole 1800.
    report.totalTips = 1800;
    report.totalNetTips = 1800;
    report.tipSharing = {
        {.employeeFullname = qs("Mia Cashier"), .tipPercentage = 100, .tipAmount = 1800}};
    report.voidedOrders = 1;
    report.voidedAmount = 450;
    report.ordersTaken = 12;
    // Copies the report at the moment of each request, so an edit to it after open() shows up at
    // the next load.
    fake->shiftV2 = [this] { return BaseResponse<ShiftModel>{.data = report, .isSuccess = true}; };
    // The shop is copied into the builder and from there into shopId, since the screen may ask for
    // it after open() has returned.
    root->open(std::make_unique<Route>(RouteSettings{qs("/shift-management")}, [this, shop] {
      screen = new ShiftManagementScreen({.holder = holder,
                                          .shopId = [shop] { return shop; },
                                          .drawer = drawer.actions(),
                                          .timers = timers,
                                          .summaryPrint = summaryPrint,
                                          .withdraw = withdraw,
                                          .listenUser = listenUser,
                                          .closeBatchShown = closeBatchShown});
      return screen.data();
    }));
    settle();
    // The pages fade in on real time (150 ms): until then they are dimmed.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          // The order of the checks matters: topPage() dereferences the nested navigator, so
          // screen and nested() must be known to be non-null first. Two fades have to end, the one
          // of the screen itself and the one of the page inside it.
          return screen && screen->isVisible() && !screen->graphicsEffect() && nested() &&
                 !topPage()->graphicsEffect();
        },
        2000));
    settle();
  }
  // Null before open() and again once the screen has been deleted.
  Navigator* nested() const { return screen ? screen->navigator() : nullptr; }
  // Has no null check of its own, unlike nested(): call it only while the screen is alive.
  QWidget* topPage() const { return nested()->top()->widget(); }

  ShiftModel report;
  FakeDrawer drawer;
  WithdrawFlowDeps withdraw;
  SummaryPrintDeps summaryPrint;
  // Stays an empty std::function unless a test assigns it before open(); the same goes for
  // closeBatchShown.
  std::function<void(QObject*, std::function<void()>)> listenUser;
  std::function<bool()> closeBatchShown;
  // Must be declared before holder, whose initializer uses it: members are initialized in the
  // order of their declaration.
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  // The rig keeps its own reference, so a test can still ask isClosed() after the screen and its
  // route are gone.
  std::shared_ptr<ShiftManagementCubit> holder = std::make_shared<ShiftManagementCubit>(fake);
  // Set by the route's builder and reset to null by Qt when the widget is deleted, which is how
  // the tests see that the screen was left.
  QPointer<ShiftManagementScreen> screen;
};

TEST(ShiftManagementScreenTest, OpensLoadingTheShopsShiftAndTheCashSafeSwitch) {
  // An empty shop id is no reason to skip the load: the request is still expected, recorded as
  // "getShiftV2 " with nothing after the space.
  for (const char* shop : {"shop-sf", ""}) {
    SCOPED_TRACE(shop);
    ScreenRig rig;
    rig.open(qs(shop));
    ASSERT_TRUE(rig.screen);
    // Comparing the whole list fixes the order of the two loads and also rules out a third or a
    // repeated request.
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
  EXPECT_NE(qobject_cast<ErrorScreen*>(rig.topPage()), nullptr);
  rig.nested()->pop();
  rig.settle();

  // Shared by both pushes, so it counts closed pages: 0 after the first push, 1 when the second
  // push replaces the first page, 2 after the system back.
  int backs = 0;
  rig.screen->pushCashCount([&] { ++backs; });
  rig.settle();
  rig.screen->pushCashCount([&] { ++backs; });
  rig.settle();
  // Home plus one cash count. A second push that stacked up instead of replacing would give 3.
  EXPECT_EQ(rig.nested()->depth(), 2) << "never two cash-count pages";
  EXPECT_EQ(rig.nested()->top()->settings().name, qs("/cash-count"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return backs == 1; }, 2000)) << "the replaced page closed";
  EXPECT_TRUE(rig.nested()->systemBack());
  ASSERT_TRUE(QTest::qWaitFor([&] { return backs == 2; }, 2000)) << "a system back closes it too";
  EXPECT_EQ(rig.nested()->depth(), 1);

  // The current shift's history button opens the nested history page.
  rig.click(rig.topPage()->findChild<CurrentShiftInfoWidget*>()->historyButton());
  rig.settle();
  EXPECT_EQ(rig.nested()->top()->settings().name, qs("/history"));
  // The app bar's back leaves the whole screen, from a nested page too.
  rig.screen->appBar()->back();
  rig.settle();
  // The widget may be deleted some time after the route is popped, so the null pointer is waited
  // for instead of checked at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 2000));
  // Only the rig's own page is left, so the back removed the screen as a whole and not just its
  // history page.
  EXPECT_EQ(rig.root->depth(), 1);
  EXPECT_TRUE(rig.holder->isClosed()) << "the route's holder goes with it";
}

TEST(ShiftManagementScreenTest, OpenDrawerFollowsTheStationsAndKicksTheDrawer) {
  ScreenRig rig;
  rig.open(qs("shop-sf"));
  // The button exists while hidden, and the pointer is used again after the change: the header
  // must toggle this same widget, not build a new one.
  ButtonContainer* open = rig.screen->header()->openDrawerButton();
  EXPECT_FALSE(open->isVisible()) << "no customer-receipt station";
  // The flag goes first, because the notification carries no value and the header can learn the
  // new state only by asking again.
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

// Every action of the header in Vietnamese, the dollar shop's five (the drawer, the count, the
// batch close and both withdrawals), lies whole inside the bar in a common laptop's window; in
// the smallest one they scroll sideways, each whole once scrolled to, never under the scroll bar.
TEST(ShiftManagementScreenTest, EveryHeaderActionIsWholeInVietnameseAt1366And960) {
  // Runs to its end before any rig is built, so each screen below is created with Vietnamese texts
  // from the start.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  for (const QSize size : {QSize(1366, 768), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    ScreenRig rig;
    // The flag, closeBatchShown and the window size are all set before open(), so the header comes
    // up with its five actions at the final width.
    rig.drawer.customerStation = true;
    rig.closeBatchShown = [] { return true; };
    rig.root->resize(size);
    rig.open(qs("shop-sf"));
    ASSERT_TRUE(rig.screen);
    ShiftMgmHeaderWidget* header = rig.screen->header();
    QWidget* bar = rig.screen->appBar();
    auto* scroll = header->findChild<QScrollArea*>(u"shiftMgmHeaderScroll"_s);
    ASSERT_TRUE(scroll);
    const bool laptop = size.width() == 1366;
    // A scroll range above 0 means that the row is wider than its view. At 1366 the maximum must
    // be 0, at 960 it must be positive.
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum() > 0, !laptop);
    for (ButtonContainer* action :
         {header->openDrawerButton(), header->cashCountButton(), header->closeBatchButton(),
          header->purchasePayoutButton(), header->managerWithdrawButton()}) {
      ASSERT_TRUE(action->isVisible()) << action->objectName().toStdString();
      if (!laptop) {
        // With zero margins the area scrolls only as far as needed, which leaves the button flush
        // with the edge of the view, the tightest position for the two checks that follow.
        scroll->ensureWidgetVisible(action, 0, 0);
        rig.settle();
      }
      // The button sits inside the scroll area's content, so its position is mapped to the bar
      // before the two rectangles can be compared.
      const QRect at(action->mapTo(bar, QPoint()), action->size());
      EXPECT_TRUE(bar->rect().contains(at))
          << action->objectName().toStdString() << " at " << at.x() << "," << at.y() << " "
          << at.width() << "x" << at.height();
      // The rectangle check above knows nothing of clipping. visibleRegion() is cut by the scroll
      // view, so a button that is only half scrolled in gives a smaller bounding rectangle here.
      EXPECT_EQ(action->visibleRegion().boundingRect(), action->rect())
          << action->objectName().toStdString() << " is partly hidden";
    }
    // Checked only where the whole row fits; in the small window some buttons lie outside the view
    // at any scroll position.
    if (laptop) EXPECT_EQ(zelmora_test::cutTexts(bar), QStringList());
    EXPECT_TRUE(rig.screen->appBar()->titleLabel()->isVisible());
    rig.screenshot(u"shift_management_header_vi_%1x%2.png"_s.arg(size.width()).arg(size.height()));
  }
  // The locale instance is shared by the whole process, so English has to come back for the tests
  // that compare English texts such as "Shift Management".
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
}

using shift_test::AcceptingVerifier;

// The voucher is requested in both rounds, with and without an automatic station. The station
// decides only whether the "Printer is connecting!" toast appears.
TEST(ShiftManagementScreenTest, AWithdrawalShowsItsDialogBesideTheAutomaticVoucher) {
  for (const bool autoStation : {true, false}) {
    SCOPED_TRACE(autoStation ? "a station prints vouchers by itself" : "no such station");
    ScreenRig rig;
    std::vector<StartPrintWithdrawalEvent> vouchers;
    rig.withdraw = {.verifier = std::make_shared<AcceptingVerifier>(),
                    .userName = [] { return qs("Lan"); },
                    .printVoucher =
                        [&](StartPrintWithdrawalEvent e) {
                          vouchers.push_back(e);
                          // Answers inside the request itself, with no error. The callback is
                          // optional in the event, and calling an empty std::function would throw.
                          if (e.callback) e.callback(std::nullopt);
                        },
                    .autoVoucherStation = [autoStation] { return autoStation; }};
    rig.open(qs("shop-sf"));
    rig.click(rig.screen->header()->purchasePayoutButton());
    rig.settle();
    // The manager's PIN, then the sheet.
    QWidget* pin = nullptr;
    // Each poll assigns pin, so after the wait it points at the input that was found. Existing is
    // not enough: it must be visible before keys are sent to it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (pin = rig.root->findChild<QWidget*>(qs("pinInput"))) && pin->isVisible(); },
        2000));
    QTest::keyClicks(pin, qs("111111"));
    QTest::keyClick(pin, Qt::Key_Return);
    rig.settle();
    ManagerWithdrawBottomSheet* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = rig.root->findChild<ManagerWithdrawBottomSheet*>()) != nullptr; },
        2000));
    rig.settle();
    // The keys 1, 2, 5 and 0 must arrive as the amount 1250, which the voucher check further down
    // compares without any conversion.
    for (const QChar key : qs("1250")) sheet->keypad()->press(QString(key));
    sheet->reasonField()->input()->setFocus();
    QTest::keyClicks(sheet->reasonField()->input(), qs("Milk"));
    rig.click(sheet->confirmButton());
    rig.settle();
    ASSERT_TRUE(rig.fake->lastManagerWithdrawal);
    // The type follows from the header button clicked above; the manager withdrawal button leads
    // through the same kind of check and sheet.
    EXPECT_EQ(rig.fake->lastManagerWithdrawal->type, WithdrawalType::purchasePayout);
    EXPECT_EQ(rig.fake->lastManagerWithdrawal->approvedById, qs("user-manager"));

    WithdrawSuccessDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = rig.root->findChild<WithdrawSuccessDialog*>()) != nullptr; }, 2000));
    rig.settle();
    ASSERT_EQ(vouchers.size(), 1u) << "the automatic voucher";
    EXPECT_TRUE(vouchers[0].isAuto);
    EXPECT_EQ(vouchers[0].amount, 1250);
    EXPECT_EQ(vouchers[0].reason, qs("Milk"));
    EXPECT_EQ(vouchers[0].staffName, qs("Lan"));
    const std::vector<QString> toasts = payment_test::toastTextsOf(rig.root);
    // Counts this one text instead of comparing the full list, so other toasts do not disturb the
    // check.
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), qs("Printer is connecting!")),
              autoStation ? 1 : 0);
    // Print leaves the dialog open, so the same button takes a second click: 1 automatic voucher
    // and 2 asked for by hand make 3. Only confirm closes the dialog.
    rig.click(dialog->printButton());
    rig.click(dialog->printButton());
    ASSERT_EQ(vouchers.size(), 3u) << "each Print adds one";
    EXPECT_FALSE(vouchers[1].isAuto);
    rig.click(dialog->confirmButton());
    rig.settle();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !rig.root->findChild<WithdrawSuccessDialog*>(); }, 2000));
  }
}

TEST(ShiftManagementScreenTest, EnterCashCountOpensThePageAndReloadsWhenItCloses) {
  ScreenRig rig;
  bool staffBank = false;
  std::function<void()> userChanged;
  rig.summaryPrint.isStaffBank = [&] { return staffBank; };
  // Keeps the screen's callback so that the test can play a change of user. Only the last
  // registration is held.
  rig.listenUser = [&](QObject*, std::function<void()> changed) { userChanged = changed; };
  rig.open(qs("shop-sf"));
  ButtonContainer* count = rig.screen->header()->cashCountButton();
  EXPECT_TRUE(count->isVisible());
  staffBank = true;
  // Calling an empty std::function throws, so a screen that never registered has to stop the test
  // here.
  ASSERT_TRUE(userChanged);
  userChanged();
  EXPECT_FALSE(count->isVisible()) << "a staff-bank user does not count";
  staffBank = false;
  userChanged();
  ASSERT_TRUE(count->isVisible());

  // Drops the requests of the opening, so that the count at the end sees only what closing the
  // cash count causes.
  rig.fake->events.clear();
  rig.click(count);
  rig.settle();
  ASSERT_EQ(rig.nested()->depth(), 2);
  EXPECT_NE(qobject_cast<ShiftCashCountScreen*>(rig.topPage()), nullptr);
  // Opening the page asks for nothing; the reload belongs to its closing.
  EXPECT_TRUE(rig.fake->events.empty());
  // Popped without entering or saving a count, so the reload cannot depend on a result.
  rig.nested()->pop();
  rig.settle();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return std::count(rig.fake->events.begin(), rig.fake->events.end(), "getShiftV2 shop-sf") ==
               1;
      },
      2000))
      << "the report is asked again, saved or not";
}

TEST(ShiftManagementScreenTest, ADismissedManagerCheckOpensNoSheet) {
  ScreenRig rig;
  // The same verifier as in the withdrawal test, where the sheet does open, so its absence here
  // comes from the Escape.
  rig.withdraw.verifier = std::make_shared<AcceptingVerifier>();
  rig.open(qs("shop-sf"));
  rig.click(rig.screen->header()->managerWithdrawButton());
  rig.settle();
  QWidget* pin = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (pin = rig.root->findChild<QWidget*>(qs("pinInput"))) && pin->isVisible(); },
      2000));
  pin->setFocus();
  QTest::keyClick(pin, Qt::Key_Escape);
  rig.settle();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !rig.root->findChild<QWidget*>(qs("pinInput")); }, 2000));
  // Gives a late sheet the time to appear; without it the check for absence could pass too early.
  rig.settle();
  EXPECT_EQ(rig.root->findChild<ManagerWithdrawBottomSheet*>(), nullptr);
}

TEST(ShiftManagementScreenTest, KeyboardWalksHeaderPanelsTabsAndEscapeGoesBack) {
  ScreenRig rig;
  rig.drawer.customerStation = true;
  rig.open(qs("shop-sf"));
  QWidget* back = rig.screen->appBar()->backButton();
  ASSERT_NE(back, nullptr);
  // The header's action, the shown tab's list, then the tab bar.
  const QStringList walk = payment_test::WidgetRig::tabWalk(back, 13);
  const qsizetype drawer = walk.indexOf(qs("shiftOpenDrawer"));
  // indexOf() gives -1 for a missing name, which would make the slice below meaningless; the
  // message prints the walk that was found.
  ASSERT_GE(drawer, 0) << qPrintable(walk.join(u", "_s));
  // The batch close is absent from the list because closeBatchShown was left empty in this test.
  EXPECT_EQ(
      walk.mid(drawer, 10),
      (QStringList{qs("shiftOpenDrawer"), qs("shiftEnterCashCount"), qs("shiftPurchasePayout"),
                   qs("shiftManagerWithdraw"), qs("shiftClockInOutHistory"), qs("soldProductList"),
                   qs("tabScroller"), qs("tab_0"), qs("tab_1"), qs("tab_2")}));

  // Escape on a nested page goes back to the home; on the home it leaves the screen.
  rig.screen->pushHistory();
  rig.settle();
  ASSERT_EQ(rig.nested()->depth(), 2);
  rig.topPage()->setFocus();
  // Keys go to the widget that really has the focus, as it may be another one than the page; the
  // page itself is the fallback, since keyClick() needs a non-null widget.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.topPage(),
                  Qt::Key_Escape);
  rig.settle();
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.nested()->depth() == 1; }, 2000));
  // The first Escape must be used up by the nested navigator, or the second would have no screen
  // left to leave.
  ASSERT_TRUE(rig.screen);
  rig.topPage()->setFocus();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.topPage(),
                  Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 2000));
}

TEST(ShiftAppBarTest, BackOnlyWhereTheNestedNavigatorCanPop) {
  ScreenRig rig;
  rig.open(qs("shop-sf"));
  // Points at the bar built last, first on the nested page and then on the lone navigator, and
  // turns null when its page is deleted.
  QPointer<ShiftAppBarWidget> bar;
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
  // Both margins go through the width scale, the top one too, so they keep their proportion when
  // the window changes shape.
  EXPECT_EQ(bar->layout()->contentsMargins().left(), Scale::px(Scale::w(32)));
  EXPECT_EQ(bar->layout()->contentsMargins().top(), Scale::px(Scale::w(22)));
  // This bar pops one nested page, while the back of the screen's own app bar leaves the whole
  // screen.
  rig.click(bar->backButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.nested()->depth() == 1; }, 2000))
      << "back to the home";
  ASSERT_TRUE(rig.screen) << "the screen stays";

  // On a navigator that cannot pop: no back button.
  Navigator alone;
  alone.resize(800, 600);
  // Its first route is its only one, so the depth is 1 and there is nothing to go back to.
  alone.open(std::make_unique<Route>(RouteSettings{qs("/")}, [&] {
    bar = new ShiftAppBarWidget(qs("Alone"), new QWidget);
    return bar.data();
  }));
  alone.show();
  rig.settle();
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->backButton()->isVisible());
}

}  // namespace shift_management_screen_test
}  // namespace zelmora
