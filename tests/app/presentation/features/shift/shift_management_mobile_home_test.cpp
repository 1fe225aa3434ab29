// "/shift-management" in the phone layout over fake holders: the home's app bar and its side
// drawer (which entries it lists for whom, each closing the drawer before its action), the
// folding summary card, keyboard, contrast and pictures at both phone sizes.

#include "app/presentation/features/shift/screens/shift_management_mobile_home.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>

#include "app/common/utils/date_time_utils.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/shift/bloc/close_batch_bloc.h"
#include "app/presentation/features/shift/bloc/shift_history_cubit.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/screens/shift_history_screen.h"
#include "app/presentation/features/shift/screens/shift_management_screen.h"
#include "app/presentation/features/shift/widgets/close_batch_sheet.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/features/shift/widgets/shift_summary_report_widget.h"
#include "app/presentation/features/shift/widgets/tip_break_down_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace shift_mobile_home_test {

// The day's card totals with two employees to share the tips.
BaseResponse<CloseBatchData> closeBatchWithStaff() {
  // The two employees become the two rows the sheet must list once its tip distribution is opened.
  // Tests check that count before they reach for a row.
  return {.data =
              CloseBatchData{
                  .transactionTotalAmount = 25000,
                  .tipTotal = 1000,
                  .employees = {{.id = u"e1"_s, .firstname = u"Minh"_s, .lastname = u"Trần Văn"_s},
                                {.id = u"e2"_s, .firstname = u"Hạnh"_s, .lastname = u"Võ Thị"_s}}},
          .isSuccess = true};
}

// What a test varies. The rig keeps its own copy and its callbacks read that copy on each call, so
// a test may still change a fact after the screen is up, as the last part of the drawer test does.
struct Facts {
  QSize size{390, 844};
  bool customerStation = false;
  bool staffBank = false;
  // Feeds only the screen's closeBatchShown callback. It is not an argument of
  // shiftMenuEntryNames, so that function cannot let it alter the drawer's entries.
  bool batchMethod = false;
};

// Puts the real ShiftManagementScreen on the root navigator over a fake interactor. The screen has
// a navigator of its own whose top page is the home, so sheets are looked for on page.root and
// pages such as the cash count on screen->navigator().
struct PhoneHomeRig {
  explicit PhoneHomeRig(Facts f = {}) : facts(f) {
    // Sized before it is shown, so the first layout already has the phone's width.
    zelmora_test::useWindowSize(page.root, facts.size);
    report.employee = ShiftEmployee{.firstname = u"Mia"_s, .lastname = u"Cashier"_s};
    // Taken relative to now, so the shift is two hours old whenever the test runs.
    report.checkInTime = DateTimeUtils::now().subtract(std::chrono::hours(2));
    report.payments = {{.name = u"Cash"_s, .total = 4200}};
    report.grossSale = 4200;
    report.netSale = 4000;
    report.startingCash = 5000;
    // Starting cash plus the cash taken: 5000 + 4200 = 9200. Amounts are in cents, so the opened
    // card reads "Net cash: $92.00".
    report.netCash = 9200;
    report.totalTips = 300;
    report.totalNetTips = 300;
    // One share holding all of the tips: 100 % of 300, which the tip breakdown draws as 100.0% and
    // ($3.00).
    report.tipSharing = {
        {.employeeFullname = u"Mia Cashier"_s, .tipPercentage = 100, .tipAmount = 300}};
    // Must be set before the route opens, since opening it already loads the shift. The report is
    // read from the rig at each call, so a reload returns whatever it holds by then.
    fake->shiftV2 = [this] { return BaseResponse<ShiftModel>{.data = report, .isSuccess = true}; };
    page.root->show();
    // EXPECT and not ASSERT: gtest's fatal assertions contain a return statement that a
    // constructor does not accept.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.root));
    // The keyboard tests send their keys to QApplication::focusWidget(), which needs an active
    // window to point at a widget.
    page.root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(page.root));
    // The builder runs when the route makes its page. The rig keeps just a QPointer to the screen,
    // which turns null once the screen is destroyed; tests use that to see that the page was left.
    page.root->open(std::make_unique<Route>(RouteSettings{u"/shift-management"_s}, [this] {
      screen = new ShiftManagementScreen(
          {.holder = holder,
           .shopId = [] { return u"shop-sf"_s; },
           .drawer = {.hasCustomerStation = [this] { return facts.customerStation; },
                      .listen =
                          [this](QObject*, std::function<void()> changed) {
                            // Nothing calls these by itself: a test runs them by hand to play a
                            // change of the station's setup. The context object passed along is
                            // ignored here.
                            stationListeners.push_back(std::move(changed));
                          },
                      .openDrawer = [this] { ++kicks; }},
           .timers = page.timers,
           .summaryPrint = {.isStaffBank = [this] { return facts.staffBank; }},
           .historyHolder = [this] { return std::make_shared<ShiftHistoryCubit>(fake); },
           .closeBatchShown = [this] { return facts.batchMethod; }});
      return screen.data();
    }));
    // The home sits on the nested navigator, so both the screen and that navigator's top page have
    // to exist before it can be found.
    EXPECT_TRUE(QTest::qWaitFor([&] { return home() && home()->isVisible(); }, 2000));
    settle();
  }
  // The destructor's body runs before the members go, so the screen's routes are popped while
  // facts, fake and holder, which its callbacks reach through this, are still alive.
  ~PhoneHomeRig() { page.root->popUntil(u"payment"_s); }
  // Waiting for the window runs the event loop and may bring new work, so the page is settled once
  // more after it.
  void settle() {
    page.settle();
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(page.root));
    page.settle();
  }
  // Null when the screen is gone, when its navigator is empty and also when another page, such as
  // the cash count, is on top. Callers that cross such a change keep their own QPointer to the
  // home.
  ShiftManagementMobileHome* home() const {
    if (!screen || !screen->navigator()->top()) return nullptr;
    return qobject_cast<ShiftManagementMobileHome*>(screen->navigator()->top()->widget());
  }
  // Object names in the drawer's order, so a comparison with a list checks the order as well as
  // the entries. Needs the home on top.
  std::vector<QString> entryNames() const {
    std::vector<QString> out;
    for (InkwellWidget* item : home()->drawer()->items()) out.push_back(item->objectName());
    return out;
  }

  // Declared first, so the compact layout is on before any widget of the page is built and stays
  // on until the page has been destroyed; members are destroyed in reverse order.
  zelmora_test::ScopedCompactLayout compact;
  payment_test::WidgetRig page;
  Facts facts;
  ShiftModel report;
  std::vector<std::function<void()>> stationListeners;
  int kicks = 0;
  // Has to stay above holder, whose initializer takes it: members are initialized in the order of
  // their declaration.
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftManagementCubit> holder = std::make_shared<ShiftManagementCubit>(fake);
  QPointer<ShiftManagementScreen> screen;
};

TEST(ShiftManagementMobileHomeTest, OnlyTheNestedNavigatorAndAHomeWithItsOwnBar) {
  PhoneHomeRig rig;
  ASSERT_TRUE(rig.screen);
  EXPECT_EQ(rig.screen->appBar(), nullptr) << "no tablet bar";
  EXPECT_EQ(rig.screen->header(), nullptr) << "the actions live in the drawer";
  ASSERT_TRUE(rig.home());
  EXPECT_EQ(rig.home()->appBar()->titleLabel()->fullText(), u"Shift Management"_s);
  // The whole list is compared, so opening the screen must make these two requests in this order
  // and no third one.
  EXPECT_EQ(rig.fake->events,
            (std::vector<std::string>{"getShiftV2 shop-sf", "getCashSafeSetting"}));
  // The home is the nested navigator's first page, so its back button has to take the whole screen
  // off the root navigator. The QPointer turning null proves it.
  rig.page.click(rig.home()->appBar()->backButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 2000)) << "back leaves the screen";
}

// Each case is checked twice: on the plain function that picks the names, and on the drawer built
// from the same facts, so that the two cannot drift apart.
TEST(ShiftManagementMobileHomeTest, TheDrawerListsItsEntriesByTheHeadersRights) {
  struct Case {
    const char* name;
    Facts facts;
    std::vector<QString> entries;
  };
  const QString drawer = u"shiftMenuOpenDrawer"_s, count = u"shiftMenuCashCount"_s,
                withdraw = u"shiftMenuManagerWithdraw"_s, payout = u"shiftMenuPurchasePayout"_s,
                batch = u"shiftMenuCloseBatch"_s;
  const Case cases[] = {
      {"a cashier, no station, no batch method", {}, {count, withdraw, payout, batch}},
      {"a customer-receipt station",
       {.customerStation = true},
       {drawer, count, withdraw, payout, batch}},
      // The header denies a staff-bank user the count: so does the phone.
      {"a staff-bank user", {.staffBank = true}, {withdraw, payout, batch}},
      {"a batch method changes nothing", {.batchMethod = true}, {count, withdraw, payout, batch}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The function takes the station and the staff-bank fact alone. The rig below also feeds the
    // batch method to the screen, which shows that the built drawer ignores it too.
    EXPECT_EQ(shiftMenuEntryNames(c.facts.customerStation, c.facts.staffBank), c.entries);
    // A fresh rig for each case, since the screen is built from the facts given here.
    PhoneHomeRig rig(c.facts);
    EXPECT_FALSE(rig.home()->isDrawerOpen());
    rig.page.click(rig.home()->drawerButton());
    EXPECT_TRUE(rig.home()->isDrawerOpen());
    EXPECT_EQ(rig.entryNames(), c.entries);
    // 80 % of the page's width.
    EXPECT_NEAR(rig.home()->drawer()->width(), rig.home()->width() * 0.8, 1);
    // The same button must still be reachable while the drawer is open, or this click could not
    // close it.
    rig.page.click(rig.home()->drawerButton());
    EXPECT_FALSE(rig.home()->isDrawerOpen()) << "the button closes it again";
  }
  // A station configured later adds "Open drawer".
  PhoneHomeRig rig;
  // The fact changes before the listeners run, because the drawer asks hasCustomerStation again
  // when it is told of a change. In the other order it would read the old answer.
  rig.facts.customerStation = true;
  for (auto& changed : rig.stationListeners) changed();
  EXPECT_EQ(rig.entryNames().front(), drawer);
}

TEST(ShiftManagementMobileHomeTest, AnEntryClosesTheDrawerThenRunsItsAction) {
  // Without a station the drawer has no "shiftMenuOpenDrawer" entry to click.
  PhoneHomeRig rig({.customerStation = true});
  rig.page.click(rig.home()->drawerButton());
  rig.page.click(rig.home()->drawer()->item(u"shiftMenuOpenDrawer"_s));
  EXPECT_FALSE(rig.home()->isDrawerOpen());
  EXPECT_EQ(rig.kicks, 1);

  // "Enter cash count": the page, and the shift loaded again once it closes.
  QPointer<ShiftManagementMobileHome> home = rig.home();
  rig.page.click(home->drawerButton());
  // Drops the requests made when the screen opened, so the list compared at the end holds just
  // what closing the cash count asks for.
  rig.fake->events.clear();
  rig.page.click(home->drawer()->item(u"shiftMenuCashCount"_s));
  ASSERT_TRUE(home);
  // Checked right after the click and before the wait for the new page: the drawer must not stay
  // open behind the cash count.
  EXPECT_FALSE(home->isDrawerOpen());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return rig.screen->navigator()->top()->settings().name == u"/cash-count"_s; }, 2000));
  rig.settle();
  // Popped on the nested navigator, where the cash-count page was opened; the root navigator would
  // take away the whole screen.
  rig.screen->navigator()->pop();
  // Equality with a one-entry list also shows that the cash-safe setting is not fetched again with
  // the shift.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return rig.fake->events == std::vector<std::string>{"getShiftV2 shop-sf"}; }, 2000))
      << "reloaded once";
}

TEST(ShiftManagementMobileHomeTest, TheSummaryCardFoldsItsDrawerBlockAndKeepsItsFold) {
  PhoneHomeRig rig;
  MobileShiftSummaryReportWidget* card = rig.home()->report();
  ASSERT_TRUE(card);
  // Reads the card's lines anew at each call, so the same lambda serves before and after a fold or
  // a reload.
  const auto hasDrawerRows = [&] {
    for (const QString& line : card->lineTexts())
      if (line.startsWith(u"Start Cash Drawer"_s)) return true;
    return false;
  };
  EXPECT_FALSE(card->expanded()) << "folded when made";
  EXPECT_FALSE(hasDrawerRows());
  // The payment line belongs to the part that shows while folded: 4200 cents read as $42.00.
  EXPECT_TRUE(card->lineTexts().contains(u"Cash: $42.00"_s))
      << card->lineTexts().join(u" | "_s).toStdString();
  rig.page.click(card->expandTab());
  EXPECT_TRUE(card->expanded());
  EXPECT_TRUE(hasDrawerRows());
  EXPECT_TRUE(card->lineTexts().contains(u"Net cash: $92.00"_s))
      << card->lineTexts().join(u" | "_s).toStdString();
  // A new state rebuilds the lines; the fold stays open.
  zelmora_test::runTask(rig.holder->getShift(u"shop-sf"_s));
  // The card follows the holder's state, so the window has to settle before its lines are read
  // again.
  rig.settle();
  EXPECT_TRUE(card->expanded());
  EXPECT_TRUE(hasDrawerRows());
  rig.page.click(card->expandTab());
  EXPECT_FALSE(hasDrawerRows());
}

TEST(ShiftManagementMobileHomeTest, KeyboardOpensWalksAndClosesTheDrawer) {
  PhoneHomeRig rig;
  ShiftManagementMobileHome* home = rig.home();
  // F10 is sent to whichever widget has the focus, so one inside the home is focused first.
  home->drawerButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
  ASSERT_TRUE(home->isDrawerOpen());
  // Opening by key has to move the focus into the drawer; Tab then walks the entries in the order
  // they are listed.
  EXPECT_EQ(QApplication::focusWidget(), home->drawer()->items().front());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), home->drawer()->items()[1]);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(home->isDrawerOpen()) << "Escape closes the drawer first";
  ASSERT_TRUE(rig.screen);
  // Goes to the widget that holds the focus after the drawer has closed, so closing must hand the
  // focus back to something inside the page for Escape to reach it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 2000)) << "then the page";
}

TEST(ShiftManagementMobileHomeTest, ReturnOnAnEntryRunsIt) {
  PhoneHomeRig rig({.customerStation = true});
  // Opened directly and not by a click, so the test rests on the entry's own handling of Return.
  rig.home()->toggleDrawer();
  rig.home()->drawer()->item(u"shiftMenuOpenDrawer"_s)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(rig.kicks, 1);
  EXPECT_FALSE(rig.home()->isDrawerOpen());
}

TEST(ShiftManagementMobileSheetsTest, TheCashSheetsTakeThePhonesForm) {
  for (const bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "tablet");
    // The optional lets the scoped layout exist for the phone pass only. It stands before the
    // page, so the widgets are built under it, and it ends with the pass, which leaves the other
    // form untouched.
    std::optional<zelmora_test::ScopedCompactLayout> compact;
    if (phone) compact.emplace();
    payment_test::WidgetRig page;
    page.root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.root));
    auto fake = std::make_shared<shift_test::FakeShiftInteractor>();
    auto holder = std::make_shared<ShiftManagementCubit>(fake);
    // The cash-safe sheet: the reasons over the amount on a phone, beside it on a tablet.
    auto* safe = page.mount(new CashSafeBottomSheet(holder, Currency::usd, u"m-1"_s, true));
    page.settle();
    // The expected height goes through the same scaling as the widget's, so the check holds at
    // whatever scale the window gives: 104 design units on a phone, 124 on a tablet.
    EXPECT_EQ(safe->chip(0)->height(), Scale::px(Scale::w(phone ? 104 : 124)));
    auto* halves = qobject_cast<QBoxLayout*>(safe->layout());
    ASSERT_TRUE(halves);
    EXPECT_EQ(halves->direction(), phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // The withdrawal sheet: no quick amounts on a phone, 16 at each side.
    auto* withdraw = page.mount(new ManagerWithdrawBottomSheet(
        {.holder = holder}, u"m-1"_s, WithdrawalType::managerWithdrawal, {}));
    page.settle();
    // The flag itself is the expected value: the phone must have no quick amounts and the tablet
    // at least one.
    EXPECT_EQ(withdraw->quickAmounts().empty(), phone);
    EXPECT_EQ(withdraw->layout()->contentsMargins().left(), phone ? Scale::px(Scale::w(16)) : 0);
    // The close-batch sheet: on a phone the share is as wide as the person (2 : 2, not 2 : 5),
    // its amount 32 units (40 on a tablet) and the totals in a smaller text.
    auto bloc = std::make_shared<CloseBatchBloc>(nullptr, fake);
    // Set before the sheet is mounted, so the load finds the two employees whenever it starts.
    fake->closeBatchData = [] { return closeBatchWithStaff(); };
    auto* batch = page.mount(new CloseBatchBottomSheet(bloc, Currency::usd, page.timers));
    ASSERT_TRUE(QTest::qWaitFor([&] { return batch->shown() == u"content"_s; }, 2000));
    page.settle();
    page.click(batch->tipDistribution());
    page.settle();
    // Fatal, because the lines below take the first row without asking whether there is one.
    ASSERT_EQ(batch->items().size(), 2u);
    auto* row = qobject_cast<QBoxLayout*>(batch->items().front()->layout());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->stretch(0), 2);
    // Stretch factors share the width: 2 : 2 gives the amount half of the row, 2 : 5 gives it five
    // sevenths.
    EXPECT_EQ(row->stretch(1), phone ? 2 : 5);
    EXPECT_EQ(batch->items().front()->input()->font().pixelSize(),
              Theme::font(phone ? 32 : 40, false).pixelSize());
    EXPECT_EQ(batch->findChild<QWidget*>(u"closeBatchValue0"_s)->font().pixelSize(),
              Theme::font(phone ? TextRole::titleSmall : TextRole::titleMedium).pixelSize());
    // No rig owns this holder, so each pass closes its own.
    holder->close();
  }
}

// The parameter is the window size. Every TEST_P of this suite runs once for each size named in
// the instantiation at the end.
class ShiftManagementMobilePictures : public ::testing::TestWithParam<QSize> {};

TEST_P(ShiftManagementMobilePictures, TheHistoryPageIsOneColumnWithoutAReport) {
  PhoneHomeRig rig({.size = GetParam()});
  std::vector<ShiftClockInOutHistory> records;
  for (int i = 1; i <= 3; ++i)
    records.push_back({.id = u"h-%1"_s.arg(i),
                       .checkInTime = DateTimeUtils::now().subtract(std::chrono::hours(10 * i)),
                       .incrementId = i,
                       .employeeFullname = u"Mia Cashier"_s});
  // Only h-1 is checked out. h-2 and h-3 stay open shifts, which the check of the gap line below
  // relies on.
  records[0].checkOutTime = DateTimeUtils::now();
  // The records are copied into the answer here, so the check-out has to be set on the line
  // before; a later change would not reach the page.
  rig.fake->history = [records] {
    return BaseListResponse<ShiftClockInOutHistory>{.data = records, .isSuccess = true};
  };
  auto* card = rig.home()->findChild<CurrentShiftInfoWidget*>();
  ASSERT_TRUE(card);
  rig.page.click(card->historyButton());
  ShiftHistoryMobileScreen* page = nullptr;
  // The page is made after the click and its records arrive later still, so each poll looks it up
  // again and waits until the list shows its cards.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        page = rig.screen->findChild<ShiftHistoryMobileScreen*>();
        return page && page->isVisible() && page->list()->shown() == u"cards"_s;
      },
      2000));
  rig.settle();
  EXPECT_EQ(page->appBar()->titleLabel()->fullText(), u"Clock In/Out History"_s);
  EXPECT_FALSE(rig.screen->findChild<ShiftHistoryReportWidget*>()) << "no report panel";
  EXPECT_FALSE(page->dateFilter()->findChild<QWidget*>(u"dateFilterCaption"_s)->isVisible());
  // One card a row.
  QListView* view = page->list()->view();
  const QRect first = view->visualRect(page->list()->model()->index(0, 0));
  const QRect second = view->visualRect(page->list()->model()->index(1, 0));
  // The same left edge and a lower top: the second card lies under the first and not beside it.
  EXPECT_EQ(first.x(), second.x());
  EXPECT_GT(second.y(), first.y());
  // The phone's cards: the number bold, a gap where an open shift has no check-out, and a rule
  // between two cards (none under the last).
  auto* delegate = qobject_cast<ShiftHistoryItemDelegate*>(view->itemDelegate());
  ASSERT_TRUE(delegate);
  EXPECT_TRUE(delegate->compact());
  EXPECT_TRUE(ShiftHistoryItemDelegate::numberFont(true).bold());
  EXPECT_FALSE(ShiftHistoryItemDelegate::numberFont(false).bold());
  // The title role holds a card's lines joined by line breaks. Index 2 is the check-out line,
  // empty for an open shift.
  const auto lines = [&](int row) {
    return page->list()->model()->index(row, 0).data(TitleRole).toString().split(u'\n');
  };
  EXPECT_TRUE(lines(0)[2].startsWith(u"End Shift: "_s)) << lines(0).join(u" | "_s).toStdString();
  EXPECT_EQ(lines(1)[2], QString()) << "the gap of an open shift";
  // The empty line is kept and not dropped, so open and finished shifts have the same number of
  // lines.
  EXPECT_EQ(lines(1).size(), lines(0).size());
  const QImage painted = view->viewport()->grab().toImage();
  const QRect third = view->visualRect(page->list()->model()->index(2, 0));
  const int middle = first.center().x();
  // QRect::bottom() is the last pixel row still inside the card, so the rule is drawn within the
  // item's own area. It is sampled at the card's middle.
  EXPECT_EQ(painted.pixelColor(middle, first.bottom()), color(AppColors::switchTrackOff))
      << "the rule under the first card";
  // On a short window the third card can run past the grabbed picture, so the row is held to the
  // last one the image has.
  EXPECT_NE(painted.pixelColor(middle, std::min(third.bottom(), painted.height() - 1)),
            color(AppColors::switchTrackOff))
      << "no rule under the last";
  // A tap selects the record.
  rig.fake->events.clear();
  // Row 1 is the second record, so the request to look for is the one for h-2.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Searched for anywhere in the list, since other requests may be recorded around it.
        return std::find(rig.fake->events.begin(), rig.fake->events.end(), "detail h-2") !=
               rig.fake->events.end();
      },
      2000));
  EXPECT_EQ(cart_view_test::lowContrastTexts(page), QStringList());
  zelmora_test::edgeShot(rig.page.root, u"phone_shift_history"_s);
  // The range sheet: half to 70 % of the window's height. With a range already chosen its button
  // is active (until then it is drawn inactive, as a disabled control).
  auto task = zelmora_test::start(ShiftManagementModal::showSelectDateFilterModal(
      page, {QDate(2026, 2, 24), QDate(2026, 3, 2)}));
  BaseBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* top = rig.page.root->top();
        // The sheet opens on the root navigator, above the whole screen, and its route may not be
        // up at the first polls.
        sheet = top ? dynamic_cast<BaseBottomSheet*>(top->widget()) : nullptr;
        return sheet != nullptr;
      },
      2000));
  rig.settle();
  const int height = sheet->box()->height();
  // One pixel of slack on each side allows for rounding. A window 844 high accepts 421 to 591: 844
  // / 2 - 1 and 844 * 7 / 10 + 1 in whole numbers.
  EXPECT_GE(height, rig.page.root->height() / 2 - 1);
  EXPECT_LE(height, rig.page.root->height() * 7 / 10 + 1);
  EXPECT_EQ(cart_view_test::lowContrastTexts(sheet->box()), QStringList());
  zelmora_test::edgeShot(rig.page.root, u"phone_shift_history_range_sheet"_s);
  rig.page.root->pop();
  // Popping the sheet must also finish the call that showed it, so nothing of it is left waiting
  // when the rig goes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return task->done; }, 2000));
}

// The shown sheet's content of that type, once the sheet has come up.
template <class Sheet>
Sheet* shownSheet(PhoneHomeRig& rig) {
  // Stays null if no such sheet comes up in time: EXPECT reports that but does not stop, so every
  // caller asserts the result before using it.
  Sheet* sheet = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = rig.page.root->findChild<Sheet*>();
        return sheet && sheet->isVisible();
      },
      2000));
  rig.settle();
  return sheet;
}

// The manager's PIN into the check that opens a cash sheet.
void typeManagerPin(PhoneHomeRig& rig) {
  // The ASSERT below ends this helper alone, not the test. Callers therefore ask HasFatalFailure()
  // straight after it.
  QLineEdit* pin = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // A field that already has text is passed over, so a PIN typed for an earlier sheet cannot
        // be picked. If several empty ones show, the last one found wins.
        for (QLineEdit* input : rig.page.root->findChildren<QLineEdit*>(u"pinInput"_s))
          if (input->isVisible() && input->text().isEmpty()) pin = input;
        return pin != nullptr;
      },
      2000));
  pin->setFocus();
  QTest::keyClicks(pin, u"111111"_s);
  // Past the confirm button's throttle of the last check.
  rig.page.throttle.clock->advance(std::chrono::seconds(1));
  QTest::keyClick(pin, Qt::Key_Return);
  rig.settle();
}

TEST_P(ShiftManagementMobilePictures, TheCashSheetsReadWellAndNothingIsCut) {
  PhoneHomeRig rig({.size = GetParam()});
  // Checks the sheet on top, takes its picture and closes it again, so that each of the three
  // sheets starts from the bare home. Its ASSERTs leave only the lambda.
  const auto check = [&](QWidget* sheet, const QString& stem) {
    ASSERT_TRUE(sheet);
    // The sheet's box, whose face is under the texts (the page behind lies under the barrier).
    auto* frame = dynamic_cast<BaseBottomSheet*>(rig.page.root->top()->widget());
    ASSERT_TRUE(frame);
    EXPECT_EQ(cart_view_test::lowContrastTexts(frame->box()), QStringList()) << stem.toStdString();
    zelmora_test::edgeShot(rig.page.root, stem);
    // Taken before the pop: the pointer turning null shows that the sheet was destroyed and not
    // just hidden.
    QPointer<QWidget> gone(sheet);
    rig.page.root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 2000)) << stem.toStdString();
    rig.settle();
  };
  const auto verifier = std::make_shared<shift_test::AcceptingVerifier>();
  // Started without waiting for its end, as the call finishes only once the sheet is closed. The
  // test meanwhile works the PIN check and the sheet, and asks for done at the end.
  auto withdraw = zelmora_test::start(ShiftManagementModal::showManagerWithdrawModal(
      rig.home(), {.holder = rig.holder}, verifier, {}, WithdrawalType::managerWithdrawal));
  typeManagerPin(rig);
  if (HasFatalFailure()) return;
  auto* withdrawSheet = shownSheet<ManagerWithdrawBottomSheet>(rig);
  ASSERT_TRUE(withdrawSheet);
  // Pressed key by key on the sheet's own keypad, so the picture has an amount in it.
  for (const QChar key : u"4000"_s) withdrawSheet->keypad()->press(QString(key));
  rig.settle();
  check(withdrawSheet, u"phone_shift_withdraw_sheet"_s);
  EXPECT_TRUE(QTest::qWaitFor([&] { return withdraw->done; }, 2000));

  auto safe = zelmora_test::start(ShiftManagementModal::showCashSafeModal(
      rig.home(), rig.holder, Currency::usd, verifier, true));
  typeManagerPin(rig);
  if (HasFatalFailure()) return;
  auto* safeSheet = shownSheet<CashSafeBottomSheet>(rig);
  ASSERT_TRUE(safeSheet);
  // A reason is chosen first, so the contrast check also covers a selected chip.
  rig.page.click(safeSheet->chip(0));
  rig.settle();
  check(safeSheet, u"phone_shift_cash_safe_sheet"_s);
  EXPECT_TRUE(QTest::qWaitFor([&] { return safe->done; }, 2000));

  rig.fake->closeBatchData = [] { return closeBatchWithStaff(); };
  auto batch = zelmora_test::start(ShiftManagementModal::showCloseBatchModal(
      rig.home(), std::make_shared<CloseBatchBloc>(nullptr, rig.fake), Currency::usd));
  // This modal is given no verifier, so its sheet is awaited directly, with no PIN before it.
  auto* batchSheet = shownSheet<CloseBatchBottomSheet>(rig);
  ASSERT_TRUE(batchSheet);
  // The sheet is visible before its data has arrived; the tip distribution can be clicked once the
  // content shows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return batchSheet->shown() == u"content"_s; }, 2000));
  rig.page.click(batchSheet->tipDistribution());
  rig.settle();
  ASSERT_EQ(batchSheet->items().size(), 2u);
  check(batchSheet, u"phone_shift_close_batch_sheet"_s);
  EXPECT_TRUE(QTest::qWaitFor([&] { return batch->done; }, 2000));
}

TEST_P(ShiftManagementMobilePictures, HomeFoldedOpenAndTheDrawerReadWell) {
  PhoneHomeRig rig({.size = GetParam(), .customerStation = true});
  // Unlike the sheets' check this one reads the whole window, as nothing lies over the home at
  // that moment.
  const auto check = [&](const QString& stem) {
    rig.settle();
    EXPECT_EQ(cart_view_test::lowContrastTexts(rig.page.root), QStringList()) << stem.toStdString();
    zelmora_test::edgeShot(rig.page.root, stem);
  };
  check(u"phone_shift_management_home"_s);
  MobileShiftSummaryReportWidget* card = rig.home()->report();
  rig.page.click(card->expandTab());
  rig.settle();
  // Open, the card runs below the fold: the page scrolls to its print button.
  auto* scroll = rig.home()->findChild<QScrollArea*>(u"shiftManagementMobileScroll"_s);
  ASSERT_TRUE(scroll);
  // A scroll area paints only what is in view, so each part is brought into view before its
  // picture is taken.
  scroll->ensureWidgetVisible(card->printButton());
  rig.settle();
  EXPECT_EQ(cart_view_test::lowContrastTexts(card), QStringList());
  EXPECT_EQ(zelmora_test::cutTexts(card), QStringList());
  zelmora_test::saveShot(rig.page.root, zelmora_test::sizedShotName(
                                            u"phone_shift_management_home_open"_s, GetParam()));
  // Below it, the tip breakdown in the phone's form with its share.
  auto* tips = rig.home()->findChild<TipBreakDownMobileWidget*>();
  ASSERT_TRUE(tips);
  scroll->ensureWidgetVisible(tips);
  rig.settle();
  ASSERT_EQ(tips->shareItems().size(), 1u);
  // Whole, whether or not the name wraps onto a second line; the cut check finds no ellipsis.
  EXPECT_EQ(tips->shareItems()[0]->text().remove(QRegularExpression(u"\\s"_s)),
            u"MiaCashier100.0%($3.00)"_s);
  EXPECT_EQ(cart_view_test::lowContrastTexts(tips), QStringList());
  EXPECT_EQ(zelmora_test::cutTexts(tips), QStringList());
  zelmora_test::saveShot(rig.page.root, zelmora_test::sizedShotName(
                                            u"phone_shift_management_home_tips"_s, GetParam()));
  // Back to the top and folded again, so the drawer is pictured over the home in the state it
  // first had.
  scroll->ensureVisible(0, 0);
  rig.page.click(card->expandTab());
  rig.page.click(rig.home()->drawerButton());
  rig.settle();
  EXPECT_EQ(cart_view_test::lowContrastTexts(rig.home()->drawer()), QStringList());
  zelmora_test::edgeShot(rig.page.root, u"phone_shift_management_drawer"_s);
}

// Runs each picture test at every size of kPhoneWindowSizes; edgeSizeName supplies the part of the
// test's name that tells the sizes apart.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, ShiftManagementMobilePictures,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace shift_mobile_home_test
}  // namespace zelmora
