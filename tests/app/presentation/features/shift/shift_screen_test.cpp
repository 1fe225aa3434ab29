// The shift screen of "/shift" over a fake interactor: the load with the shop's id, its failure
// and "Not in shift" views, the header's buttons, the sold items panel with its tabs and prints,
// the history sheet of one day, keyboard, contrast and pictures.
#include "app/presentation/features/shift/screens/shift_screen.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/common/utils/date_time_utils.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_history_bloc.h"
#include "app/presentation/features/shift/widgets/shift_history_sheet.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/features/shift/widgets/sold_info_widget.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The id is read as Latin-1 but the name as UTF-8, because the names here are Vietnamese. A
// quantity of std::nullopt stays absent rather than becoming 0, so the panel has to turn it into
// text itself.
ShiftProduct sold(const char* id, const char* name, std::optional<std::int64_t> quantity) {
  return {.id = QString::fromLatin1(id), .name = QString::fromUtf8(name), .quantity = quantity};
}

// The default shift of the rigs: thirteen products, one topping and a stock log that is present
// but holds nothing. Tests depend on these shapes. The product count has to overflow the list, row
// 12 has to lack a quantity, and the empty log has to keep the stock print disabled. Each call
// builds a fresh value, so a test may change its copy.
Shift openShift() {
  Shift shift;
  shift.id = u"shift-1"_s;
  shift.checkInTime = DateTime::utc(2026, 3, 2, 1, 15);  // 08:15 in Ho Chi Minh City
  shift.employee = ShiftEmployee{.firstname = u"Minh"_s, .lastname = u"Trần"_s};
  shift.soldOrders = 7;
  // Ids p0 to p11 fill rows 0 to 11, which puts the product without a quantity on row 12.
  for (int i = 0; i < 12; ++i)
    shift.products.push_back(sold(("p" + std::to_string(i)).c_str(), "Cà phê sữa đá", 12));
  shift.products.push_back(sold("p-none", "Trà đào", std::nullopt));
  shift.toppings = {sold("t1", "Trân châu", 3)};
  shift.stockLog = StockLog{};  // an empty stock log
  return shift;
}

// Which print dialog the screen opened, and with which shift id.
struct Opened {
  std::vector<std::optional<QString>> dialogs;
  std::vector<StartPrintShiftEvent> prints;
};

// What varies between screen tests. The defaults describe a loaded shift in a shop without a
// customer station, so a case names only what differs.
struct RigOptions {
  bool customerStation = false;
  QString shop = u"shop-hcm"_s;
  // With fail set, the interactor throws. With shift empty, it answers successfully but without
  // data. The screen shows a different view for each.
  bool fail = false;
  std::optional<Shift> shift = openShift();
};

// Builds the real ShiftCubit and ShiftScreen over a fake interactor and replaces every action that
// would leave the screen with a counter or a list. The screen is opened as a route, so that
// leaving it can be tested too. Callbacks capture this, so a rig has to stay where it was
// constructed.
struct ScreenRig {
  // Only the shift is moved out of the options; the shop and the station flag are still read
  // below, and are copied into their lambdas because options ends with the constructor.
  explicit ScreenRig(RigOptions options = {})
      : shift(std::move(options.shift)), fail(options.fail) {
    // Pins "now" to 15:30 local time, which is 08:30 UTC. The zone member is already in force
    // here, since members are constructed before this body runs.
    clock->set(DateTime::local(2026, 3, 2, 15, 30).microsecondsSinceEpoch());
    // The lambda reads shift and fail when the interactor is called, not when the rig is built. A
    // test can therefore assign rig.shift and load again to get a different answer.
    fake->shift = [this] {
      if (fail) throw std::runtime_error("offline");
      return BaseResponse<Shift>{.data = shift, .isSuccess = true};
    };
    // The coroutine callbacks finish without waiting for anything, so no dialog or sheet holds the
    // screen up. The timers are those of the page, which lets settle() drive the screen's delays.
    ShiftScreenDeps deps{
        .holder = holder,
        .shopId = [shop = options.shop] { return shop; },
        .hasCustomerStation = [station = options.customerStation] { return station; },
        .openDrawer = [this] { ++drawerKicks; },
        .showHistory = [this](QWidget*) -> QCoro::Task<> {
          ++historyOpened;
          co_return;
        },
        .print = [this](StartPrintShiftEvent event) { prints.push_back(std::move(event)); },
        .printDialog = [this](QWidget*, std::optional<QString> id) -> QCoro::Task<> {
          dialogs.push_back(std::move(id));
          co_return;
        },
        .timers = page.timers};
    page.root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.root));
    // The builder takes deps by copy, so it does not refer to a local of this constructor when the
    // navigator runs it.
    page.root->open(std::make_unique<Route>(RouteSettings{u"/shift"_s}, [this, deps] {
      screen = new ShiftScreen(deps);
      // What the info card shows while the load runs (the card renders before this listener).
      holder->listen(screen, [this](const ShiftState& s) {
        if (s.status == ShiftStatus::loading)
          rowsLoading = screen->info()->row(0)->loading() && screen->info()->row(3)->loading();
      });
      return screen.data();
    }));
    settle();
  }
  // Two passes are needed: the first advances the page, the event loop then delivers what that
  // queued, and the second pass finishes what those events started.
  void settle() {
    page.settle();
    QCoreApplication::processEvents();  // what the advanced timers queued
    page.settle();
  }

  // Declared first so that it is constructed before, and destroyed after, everything that converts
  // between local time and UTC.
  zelmora_test::ScopedTimeZone zone{"Asia/Ho_Chi_Minh"};
  ScopedFixedClock clock;
  std::optional<Shift> shift;
  bool fail = false;
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  // Shared between the rig and the screen's dependencies, so a test can load again through the
  // same cubit the screen listens to.
  std::shared_ptr<ShiftCubit> holder = std::make_shared<ShiftCubit>(fake);
  payment_test::WidgetRig page;
  // Becomes null when the screen is destroyed, which is how the tests tell a closed screen from an
  // open one.
  QPointer<ShiftScreen> screen;
  std::vector<std::optional<QString>> dialogs;
  std::vector<StartPrintShiftEvent> prints;
  int drawerKicks = 0;
  int historyOpened = 0;
  bool rowsLoading = false;
};

// Each case pairs the rig's options with the one call the interactor must receive and the name of
// the view that results. The rig is local to the loop body, so the cases share no state.
TEST(ShiftScreenTest, TheLoadAndTheViewsOfItsOutcome) {
  struct Case {
    const char* name;
    RigOptions options;
    const char* event;
    QString shown;
  };
  // Without a shop the request is still sent, with nothing after the space in "getShift ", and the
  // panels still appear when a shift comes back.
  const Case cases[] = {
      {"a shift", {}, "getShift shop-hcm", u"panels"_s},
      {"no shop: an empty id", {.shop = QString()}, "getShift ", u"panels"_s},
      {"failure", {.fail = true}, "getShift shop-hcm", u"failure"_s},
      {"no shift", {.shift = std::nullopt}, "getShift shop-hcm", u"notInShift"_s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig(c.options);
    ASSERT_TRUE(rig.screen);
    // The whole list is compared, so a second load fails the check just as a wrong shop id does.
    EXPECT_EQ(rig.fake->events, std::vector<std::string>{c.event});
    EXPECT_EQ(rig.screen->shown(), c.shown);
    EXPECT_TRUE(rig.rowsLoading) << "the info rows hold placeholders while loading";
    // Real time passes here, unlike in settle(), to give a repeated load the chance to show up in
    // the events.
    QTest::qWait(50);
    EXPECT_EQ(rig.fake->events.size(), 1u) << "a failure is not loaded again";
  }
  ScreenRig rig;
  // The first name comes before the last name, built from two separate fields.
  EXPECT_EQ(rig.screen->info()->row(0)->value(), u"Minh Trần"_s);
  // The expected text goes through the same formatter with the same instant, 01:15 UTC, so the
  // check is about which time and options the row uses and not about the date format.
  EXPECT_EQ(rig.screen->info()->row(1)->value(),
            DateTimeUtils::getDate(DateTime::utc(2026, 3, 2, 1, 15), {.isShowHhMM = true}));
  EXPECT_EQ(rig.screen->appBar()->titleLabel()->fullText(), u"Shift Management"_s);
}

// The history button is there in both cases; the drawer button is created only for a shop with a
// customer station.
TEST(ShiftScreenTest, TheHeaderShowsTheDrawerOnlyWithACustomerStation) {
  for (const bool station : {false, true}) {
    SCOPED_TRACE(station);
    ScreenRig rig({.customerStation = station});
    ShiftHeaderWidget* header = rig.screen->header();
    // The accessor returns null when there is no button, so it must not be clicked outside the
    // station branch.
    EXPECT_EQ(header->openDrawerButton() != nullptr, station);
    rig.page.click(header->historyButton());
    rig.settle();
    EXPECT_EQ(rig.historyOpened, 1);
    if (station) {
      rig.page.click(header->openDrawerButton());
      EXPECT_EQ(rig.drawerKicks, 1);
      EXPECT_EQ(header->openDrawerButton()->size(), QSize(48, 48));
    }
  }
}

// Walks one bill panel through its states in order: sold items, the stock tab with an empty log,
// back again, then the stock tab after a reload. Tabs are selected by key, "0" for the sold items
// and "2" for the stock. Later steps build on earlier ones, for example the recorded dialogs and
// prints are never cleared.
TEST(ShiftScreenTest, TheSoldItemsPanelFollowsItsTabsAndPrints) {
  ScreenRig rig;
  BillItemWidget* bill = rig.screen->bill();
  EXPECT_EQ(bill->selected(), u"0"_s);
  EXPECT_EQ(bill->title()->text(), u"Order items & Add-ons"_s);
  EXPECT_EQ(bill->printText()->text(), u"Print summary"_s);
  EXPECT_TRUE(bill->printButton()->isEnabled() && !bill->printButton()->options().disabled);
  EXPECT_EQ(bill->products()->shown(), u"list"_s);
  // In Fatal mode an inconsistent model signal aborts the run. Both testers stay attached to the
  // end of the test, so the reload further down is checked as well.
  QAbstractItemModelTester tester(bill->products()->list()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester toppings(bill->toppings()->list()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Reads the quantity from the model's trailing text, so it works for rows that are scrolled out
  // of view.
  const auto quantity = [&](int row) {
    return bill->products()->list()->model()->index(row, 0).data(TrailingRole).toString();
  };
  EXPECT_EQ(quantity(0), u"x12"_s);
  EXPECT_EQ(quantity(12), u"x0"_s) << "a missing quantity reads 0";

  // "Print summary" opens the dialog without a shift id and prints nothing itself.
  rig.page.click(bill->printButton());
  rig.settle();
  ASSERT_EQ(rig.dialogs.size(), 1u);
  EXPECT_EQ(rig.dialogs[0], std::nullopt);
  EXPECT_TRUE(rig.prints.empty());

  // The products scrolled, then the stock tab: its title and "Print stock", disabled by the
  // empty stock log; back at "Sold Items" the scroll is where it was.
  QScrollBar* scroll = bill->products()->list()->verticalScrollBar();
  // Without overflow the position would be 0 before and after the tab change, and the comparison
  // below would prove nothing.
  ASSERT_GT(scroll->maximum(), 0) << "thirteen tiles overflow the panel";
  scroll->setValue(scroll->maximum());
  const int position = scroll->value();
  bill->select(u"2"_s);
  rig.settle();
  EXPECT_EQ(bill->title()->text(), u"Stock management"_s);
  EXPECT_EQ(bill->printText()->text(), u"Print stock"_s);
  // The log exists but lists no current stock, which is enough to disable the print. The click
  // that follows shows that the flag really blocks the action.
  EXPECT_TRUE(bill->printButton()->options().disabled);
  rig.page.click(bill->printButton());
  EXPECT_TRUE(rig.prints.empty()) << "nothing to print";
  bill->select(u"0"_s);
  rig.settle();
  EXPECT_EQ(bill->products()->list()->verticalScrollBar()->value(), position);

  // A stock log: "Print stock" sends the stock receipt of the current shift.
  Shift stocked = openShift();
  // One default ingredient is enough: the button depends on the list having an entry, not on what
  // the entry contains.
  stocked.stockLog->currentStock = std::vector<IngredientStock>{IngredientStock{}};
  // Has to be assigned before the load, because the fake copies rig.shift when getShift reaches
  // it.
  rig.shift = stocked;
  zelmora_test::runTask(rig.holder->getShift(u"shop-hcm"_s));
  bill->select(u"2"_s);
  rig.settle();
  EXPECT_FALSE(bill->printButton()->options().disabled);
  rig.page.click(bill->printButton());
  rig.settle();
  ASSERT_EQ(rig.prints.size(), 1u);
  // The stock print asks for the ingredient receipt alone, and leaves the shift id empty to mean
  // the current shift.
  EXPECT_EQ(rig.prints[0].modes,
            std::vector<ShiftReceiptModeType>{ShiftReceiptModeType::ingredient});
  EXPECT_EQ(rig.prints[0].shiftId, std::nullopt);
  // The rig only stores the event, so nobody else calls this callback. It is invoked while the rig
  // and its screen are still alive.
  rig.prints[0].callback(std::nullopt);
}

// The screen shows "Not in shift" here, yet the bill panel exists and is fed the same state, so
// its buttons and lists have to cope with a missing shift.
TEST(ShiftScreenTest, WithoutAShiftBothPrintsAreDisabledAndTheListsEmpty) {
  ScreenRig rig({.shift = std::nullopt});
  // The panels behind "Not in shift" still follow the state.
  BillItemWidget* bill = rig.screen->bill();
  // Checked on the first tab and again on the stock tab, since each tab decides for its own print.
  EXPECT_TRUE(bill->printButton()->options().disabled);
  EXPECT_EQ(bill->products()->shown(), u"empty"_s);
  EXPECT_EQ(bill->toppings()->shown(), u"empty"_s);
  bill->select(u"2"_s);
  EXPECT_TRUE(bill->printButton()->options().disabled);
  bill->select(u"0"_s);
}

// Needs a customer station, because the walk starts at the drawer button, which does not exist
// otherwise.
TEST(ShiftScreenTest, KeyboardContrastAndPictures) {
  ScreenRig rig({.customerStation = true});
  rig.page.root->resize(1280, 800);
  rig.settle();
  // The header's buttons, the info card's "History", the panel's print, the tabs, the list.
  const QStringList walk =
      payment_test::WidgetRig::tabWalk(rig.screen->header()->openDrawerButton(), 8);
  // Eight Tab presses from the first button give nine names, the starting widget included. The
  // order is part of the check, so moving a widget in the tab chain breaks it.
  EXPECT_EQ(walk, (QStringList{u"shiftOpenDrawer"_s, u"shiftHistoryOpen"_s, u"shiftHistoryButton"_s,
                               u"billItemPrint"_s, u"tabScroller"_s, u"tab_0"_s, u"tab_1"_s,
                               u"tab_2"_s, u"list"_s}))
      << qPrintable(walk.join(u", "_s));
  EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
  // Each pass selects "0" explicitly, because the previous one ended on the stock tab.
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    rig.page.root->resize(size);
    rig.screen->bill()->select(u"0"_s);
    rig.page.screenshot(u"shift_screen_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    rig.screen->bill()->select(u"2"_s);
    rig.page.screenshot(u"shift_screen_stock_%1x%2.png"_s.arg(size.width()).arg(size.height()));
  }
  // The key goes to a button inside the header, so Escape has to work from a focused child. The
  // wait ends when the screen has been destroyed, not merely hidden.
  QTest::keyClick(rig.screen->header()->historyButton(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 3000)) << "Escape leaves the screen";
}

// ---- the history sheet --------------------------------------------------------------------------

Shift dayShift(const char* id, DateTime in, std::optional<DateTime> out) {
  Shift shift;
  if (id) shift.id = QString::fromLatin1(id);
  shift.checkInTime = in;
  shift.checkOutTime = out;
  return shift;
}

// Mounts the sheet's content directly on the page, without the shift screen or the modal around
// it. The day picker and the print dialog are replaced by recorders, and picked decides what the
// picker answers.
struct SheetRig {
  SheetRig() {
    clock->set(DateTime::local(2026, 3, 2, 15, 30).microsecondsSinceEpoch());
    // Reads shifts at the time of the call, so a test can empty the list before it loads another
    // day.
    fake->dayShifts = [this] { return BaseListResponse<Shift>{.data = shifts, .isSuccess = true}; };
    page.root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.root));
    // The content is created but not yet mounted, so that its initial texts can be read before any
    // load has started.
    content = new ShiftHistorySheetContent(
        {.holder = holder,
         .pickDay = [this](QWidget*, QDate initial,
                           QDate last) -> QCoro::Task<std::optional<QDate>> {
           // Records the day the picker would open on and the last day it would allow, also when
           // the answer is a cancel.
           offered.emplace_back(initial, last);
           const std::optional<QDate> answer = picked;
           co_return answer;
         },
         .printDialog = [this](QWidget*, std::optional<QString> id) -> QCoro::Task<> {
           dialogs.push_back(std::move(id));
           co_return;
         }});
    // Taken before mount() and settle(); afterwards the loaded day has already replaced both
    // values.
    firstDate = content->dateText();
    firstShown = content->shown();
    page.mount(content);
    settle();
  }
  void settle() {
    page.settle();
    QCoreApplication::processEvents();  // what the advanced timers queued
    page.settle();
  }

  zelmora_test::ScopedTimeZone zone{"Asia/Ho_Chi_Minh"};
  ScopedFixedClock clock;
  // Three rows for three situations: a finished shift, a running one, and one without an id. These
  // are local times, so the zone has to be declared above this member.
  std::vector<Shift> shifts = {
      dayShift("s1", DateTime::local(2026, 3, 2, 6), DateTime::local(2026, 3, 2, 11, 45)),
      dayShift("s2", DateTime::local(2026, 3, 2, 12), std::nullopt),
      dayShift(nullptr, DateTime::local(2026, 3, 2, 13), std::nullopt)};
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftHistoryBloc> holder = std::make_shared<ShiftHistoryBloc>(fake);
  payment_test::WidgetRig page;
  ShiftHistorySheetContent* content = nullptr;
  QString firstDate;
  QString firstShown;
  std::vector<std::pair<QDate, QDate>> offered;
  // Empty by default, which the picker returns as a cancel.
  std::optional<QDate> picked;
  std::vector<std::optional<QString>> dialogs;
};

// Follows one sheet through its first load, the prints of its rows, and three answers of the day
// picker: a cancel, an earlier day and a day in the future.
TEST(ShiftHistorySheetTest, TheDayItsRowsAndTheirPrints) {
  SheetRig rig;
  EXPECT_EQ(rig.firstDate, u"--:--"_s) << "before the first load starts";
  EXPECT_EQ(rig.firstShown, u"placeholders"_s);
  EXPECT_EQ(rig.content->findChild<QWidget*>(u"placeholders"_s)
                ->findChildren<basekit::Skeleton*>()
                .size(),
            5);
  // Local midnight of 2 March is seven hours ahead of UTC, so the request carries 17:00 on 1
  // March.
  EXPECT_EQ(rig.fake->events, std::vector<std::string>{"day 2026-03-01T17:00:00.000Z"})
      << "today, from local midnight";
  EXPECT_EQ(rig.content->dateText(), DateTimeUtils::getDate(DateTime::local(2026, 3, 2)));
  ASSERT_EQ(rig.content->shown(), u"rows"_s);
  QAbstractItemModelTester tester(rig.content->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  const auto line = [&](int row, int role) {
    return rig.content->model()->index(row).data(role).toString();
  };
  EXPECT_EQ(line(0, TitleRole), u"No. 1"_s);
  EXPECT_EQ(line(2, TitleRole), u"No. 3"_s) << "numbered in the server's order";
  EXPECT_EQ(line(0, SubtitleRole),
            u"Check-in: "_s +
                DateTimeUtils::getDate(DateTime::local(2026, 3, 2, 6), {.isShowHhMM = true}));
  EXPECT_EQ(line(0, TrailingRole),
            u"Check-out: "_s +
                DateTimeUtils::getDate(DateTime::local(2026, 3, 2, 11, 45), {.isShowHhMM = true}));
  EXPECT_EQ(line(1, TrailingRole), u"Still in shift"_s);

  // A row's print icon: the dialog with that shift's id; a row without one: nothing.
  QListView* view = rig.content->view();
  // The click position comes from the delegate's own printRect, applied to the row's rectangle in
  // viewport coordinates, so the test follows the icon if its layout changes.
  const QRect second = view->visualRect(rig.content->model()->index(1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    ShiftHistoryRowDelegate::printRect(second).center());
  // Row 2 has no id. It is printed before the dialogs are compared, so the single entry expected
  // below covers both the clicked row and the refused one.
  rig.content->printRow(2);
  rig.settle();
  EXPECT_EQ(rig.dialogs, (std::vector<std::optional<QString>>{u"s2"_s}));

  // A cancelled picker changes nothing; a picked day loads it; today is the last day offered.
  rig.fake->events.clear();
  rig.content->pickDay();
  rig.settle();
  EXPECT_TRUE(rig.fake->events.empty());
  // The list is emptied together with the new day, so the view must end on "empty". The request
  // again starts at local midnight: 1 March becomes 17:00 UTC on 28 February.
  rig.picked = QDate(2026, 3, 1);
  rig.shifts.clear();
  rig.content->pickDay();
  rig.settle();
  // The cancelled picker counts as an offer too, hence two entries. The first one opened on today,
  // which was also the last day allowed.
  ASSERT_EQ(rig.offered.size(), 2u);
  EXPECT_EQ(rig.offered[0], (std::pair{QDate(2026, 3, 2), QDate(2026, 3, 2)}));
  EXPECT_EQ(rig.fake->events, std::vector<std::string>{"day 2026-02-28T17:00:00.000Z"});
  EXPECT_EQ(rig.content->dateText(), DateTimeUtils::getDate(DateTime::local(2026, 3, 1)));
  EXPECT_EQ(rig.content->shown(), u"empty"_s);
  // A day after today handed back is refused.
  rig.fake->events.clear();
  // One day after the pinned date of 2 March. The picker now opens on 1 March, the day chosen
  // before, while the last day offered is still today; the refused answer triggers no request.
  rig.picked = QDate(2026, 3, 3);
  rig.content->pickDay();
  rig.settle();
  EXPECT_EQ(rig.offered.back(), (std::pair{QDate(2026, 3, 1), QDate(2026, 3, 2)}));
  EXPECT_TRUE(rig.fake->events.empty());
}

TEST(ShiftHistorySheetTest, KeyboardContrastAndPicture) {
  SheetRig rig;
  const QStringList walk = payment_test::WidgetRig::tabWalk(rig.content->dateBox(), 2);
  EXPECT_EQ(walk, (QStringList{u"shiftHistoryDateBox"_s, u"rows"_s, u"shiftHistoryConfirm"_s}))
      << qPrintable(walk.join(u", "_s));
  // The picker answers with a cancel in this test, so the rows stay loaded for the row print that
  // follows.
  rig.content->dateBox()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(rig.content->dateBox(), Qt::Key_Return);
  rig.settle();
  EXPECT_EQ(rig.offered.size(), 1u) << "Return on the date box opens the picker";
  rig.content->view()->setFocus(Qt::TabFocusReason);
  // Return prints the current row, so one has to be set first; row 0 is the shift "s1".
  rig.content->view()->setCurrentIndex(rig.content->model()->index(0));
  QTest::keyClick(rig.content->view(), Qt::Key_Return);
  rig.settle();
  EXPECT_EQ(rig.dialogs, (std::vector<std::optional<QString>>{u"s1"_s}));
  EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
  rig.page.screenshot(u"shift_screen_history_sheet.png"_s);
}

// Runs the sheet inside the real modal above a real shift screen, once per way of closing it.
TEST(ShiftHistorySheetTest, TheSheetClosesWithConfirmAndEscape) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape);
    ScreenRig rig;
    // Replaces the content the modal would create, so the sheet loads through this rig's fake
    // interactor. The factory holds the rig by reference.
    ShiftModal::setHistoryContent([&] {
      return new ShiftHistorySheetContent({.holder = std::make_shared<ShiftHistoryBloc>(rig.fake)});
    });
    // Started but not awaited: the task stays open as long as the sheet does, and done turns true
    // when it has closed.
    const auto shown = zelmora_test::start(ShiftModal::showShiftHistory(rig.screen));
    const auto closed = [&] { return shown->done; };
    ShiftHistorySheetContent* sheet = nullptr;
    // The predicate also stores the pointer it finds, so sheet is set as soon as the wait
    // succeeds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = rig.page.root->findChild<ShiftHistorySheetContent*>()); }, 3000));
    rig.settle();
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.page.root));
    if (escape)
      QTest::keyClick(sheet->dateBox(), Qt::Key_Escape);
    else
      rig.page.click(sheet->confirmButton());
    EXPECT_TRUE(QTest::qWaitFor(closed, 3000));
    EXPECT_TRUE(rig.screen) << "the sheet closes, the screen stays";
    // The setting outlives the loop body, while the rig its factory refers to does not, so it is
    // reset before the next pass.
    ShiftModal::setHistoryContent({});
  }
}

}  // namespace
}  // namespace zelmora
