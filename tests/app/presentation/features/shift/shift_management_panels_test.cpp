// Shift management's panels: the hours-worked counter on virtual time and a test clock, and the
// tip breakdown over the holder with a fake interactor.

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <optional>

#include "app/common/utils/date_time_utils.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/widgets/hour_worked_widget.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/features/shift/widgets/sold_info_widget.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/features/shift/widgets/tip_break_down_widget.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace shift_management_panels_test {

// Takes a pointer known only at run time, which a string literal suffix could not: the lambdas
// below pass widget names through it.
QString qs(const char* text) {
  return QString::fromUtf8(text);
}
using namespace std::chrono_literals;

// Microseconds in a second, the unit in which both DateTime and the test clock are set here.
constexpr qint64 kSecond = 1'000'000;
// The instant at which the test clock starts. Check-in times are counted from this constant and
// not from the clock, so they stay put when the clock moves.
constexpr qint64 kNow = 1'765'000'000LL * kSecond;

// A clock and the kit's timers moving together.
struct CounterRig {
  // The clock goes first because the counter reads it when its timer fires. The other way round, a
  // check-in 90 s ago would show 01:30 at the first tick and not 01:31.
  void tick(std::chrono::seconds by = 1s) {
    clock->advance(by.count() * kSecond);
    timers->advance(std::chrono::duration_cast<std::chrono::milliseconds>(by));
  }
  ScopedFixedClock clock{kNow};
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
};

// Counts back from kNow, even after the clock has advanced. A negative number gives a time after
// kNow.
DateTime secondsBefore(qint64 seconds) {
  return DateTime::fromMicrosecondsSinceEpoch(kNow - seconds * kSecond, true);
}

TEST(HourWorkedTest, ReadsTheClockOnEveryTick) {
  struct Case {
    const char* name;
    qint64 secondsBefore;
    QString afterFirstTick;
  };
  // The expected text includes the tick's own second: 5 * 60 + 6 = 306 s becomes 307 s, "05:07".
  // Minutes, hours and days appear only when there are some, so 6 s reads just "07".
  const Case cases[] = {
      {"under a minute", 6, qs("07")},
      {"90 s", 90, qs("01:31")},
      {"under an hour", 5 * 60 + 6, qs("05:07")},
      {"an hour and 5 s", 3600 + 4, qs("01:00:05")},
      {"2 days 3 hours", 2 * 86400 + 3 * 3600, qs("02:03:00:01")},
      {"a check-in 60 s after the clock", -60, qs("01:01")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CounterRig rig;
    HourWorkedWidget counter(secondsBefore(c.secondsBefore), rig.timers);
    // The counter works out nothing when it is made; its first figure comes with the first tick.
    EXPECT_EQ(counter.shownText(), qs("...")) << "the first second";
    rig.tick();
    EXPECT_EQ(counter.shownText(), c.afterFirstTick);
  }
}

TEST(HourWorkedTest, AClockJumpShowsAtTheNextTickAndANewCheckInRestarts) {
  CounterRig rig;
  // Held by pointer so that the test can destroy the widget and then look at the timers that are
  // left.
  auto counter = std::make_unique<HourWorkedWidget>(secondsBefore(90), rig.timers);
  rig.tick();
  EXPECT_EQ(counter->shownText(), qs("01:31"));
  // Moves the clock alone. With no timer firing, the text has to stay as it was.
  rig.clock->advance(10 * 60 * kSecond);
  EXPECT_EQ(counter->shownText(), qs("01:31")) << "until the tick";
  rig.tick();
  // 90 + 1 + 600 + 1 = 692 s, which is 11 minutes and 32 seconds: the jump is counted in full.
  EXPECT_EQ(counter->shownText(), qs("11:32"));

  // A late tick still reads the clock.
  rig.clock->advance(5 * kSecond);
  rig.tick();
  // Five seconds without a tick and one with it: 692 + 6 = 698 s. A counter that merely added one
  // per tick would show 11:33.
  EXPECT_EQ(counter->shownText(), qs("11:38"));

  // Checked in 60 s before the clock now reads.
  counter->setCheckIn(secondsBefore(-548));
  EXPECT_EQ(counter->shownText(), qs("11:38")) << "the parts follow at the next tick";
  rig.tick();
  // The clock stands 609 s after kNow and the check-in 548 s after it, so 61 s have passed.
  EXPECT_EQ(counter->shownText(), qs("01:01"));

  // The same time keeps the count going.
  counter->setCheckIn(secondsBefore(-548));
  rig.tick();
  EXPECT_EQ(counter->shownText(), qs("01:02"));

  counter.reset();
  // A timer still pending here would fire into a destroyed widget.
  EXPECT_EQ(rig.timers->pending(), 0u) << "the timer stops with the widget";
}

TEST(TipBreakDownTest, TotalsAndSharesOfTheReport) {
  // At least one decimal is shown and a second one is kept: 50 gives "50.0", 33.25 stays as it is.
  EXPECT_EQ(tipPercentText(12.5), qs("12.5"));
  EXPECT_EQ(tipPercentText(50), qs("50.0"));
  EXPECT_EQ(tipPercentText(33.25), qs("33.25"));

  // The same figures in both forms; the phone's has one rule, no filler and a smaller title.
  for (const bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "tablet");
    std::optional<zelmora_test::ScopedCompactLayout> compact;
    if (phone) compact.emplace();
    payment_test::WidgetRig page;
    if (phone) zelmora_test::useWindowSize(page.root, QSize(360, 640));
    auto fake = std::make_shared<shift_test::FakeShiftInteractor>();
    auto holder = std::make_shared<ShiftManagementCubit>(fake);
    // The phone's panel derives from the tablet's, so one pointer serves both passes and the
    // checks are written once.
    TipBreakDownWidget* panel =
        phone ? new TipBreakDownMobileWidget(holder) : new TipBreakDownWidget(holder);
    page.mount(panel);
    const auto text = [&](const char* name) {
      return panel->findChild<ThemedLabel*>(qs(name))->text();
    };
    // False for a widget that is hidden and for one that was never made, so the phone's form may
    // do either with the parts it leaves out.
    const auto shown = [&](const char* name) {
      const QWidget* w = panel->findChild<QWidget*>(qs(name));
      return w && w->isVisible();
    };
    // No report: zeros, no shares; the tablet's two rules with the filler between them, the
    // phone's one rule under the total tips and nothing in the shares' place.
    EXPECT_EQ(text("tipBreakDownTitle"), qs("Tip Breakdown"));
    EXPECT_EQ(panel->title()->font().pixelSize(),
              Theme::font(phone ? TextRole::titleSmall : TextRole::titleMedium).pixelSize());
    EXPECT_EQ(text("currentCreditTip"), qs("$0.00"));
    EXPECT_FALSE(shown("tipShares"));
    EXPECT_TRUE(shown("tipRuleTop"));
    EXPECT_EQ(shown("tipRuleBottom"), !phone);
    EXPECT_EQ(shown("tipNoShares"), !phone);
    // The net tips are mapped into the panel's coordinates, as their label may sit inside a row
    // with an origin of its own.
    EXPECT_LT(panel->findChild<QWidget*>(qs("tipRuleTop"))->y(),
              panel->findChild<QWidget*>(qs("totalNetTips"))->mapTo(panel, QPoint()).y())
        << "the net tips come last";

    ShiftModel report;
    report.totalCreditTip = 1250;
    report.totalTips = 4000;
    report.totalNetTips = 3650;
    // The second share has no name. Its line then starts with the space that would follow one: "
    // 50.0%  ($20.00)".
    report.tipSharing = {
        {.employeeFullname = qs("Ana Lee"), .tipPercentage = 12.5, .tipAmount = 500},
        {.employeeFullname = std::nullopt, .tipPercentage = 50, .tipAmount = 2000}};
    // Captures the report by reference, which holds because each load runs to its end within this
    // pass.
    fake->shiftV2 = [&] { return BaseResponse<ShiftModel>{.data = report, .isSuccess = true}; };
    zelmora_test::runTask(holder->getShift(qs("shop-sf")));
    page.settle();
    EXPECT_EQ(text("currentCreditTip"), qs("$12.50"));
    EXPECT_EQ(text("totalTips"), qs("$40.00"));
    EXPECT_EQ(text("totalNetTips"), qs("$36.50"));
    EXPECT_TRUE(shown("tipShares"));
    EXPECT_EQ(text("tipShareLabel"), qs("Tip Share:"));
    QStringList lines;
    QStringList read;
    for (TipSharingItem* item : panel->shareItems()) {
      // fullText() is the line as composed and text() the line as shown; the comparison below
      // tells whether anything was lost between them.
      lines << item->fullText();
      read << item->text();
      EXPECT_TRUE(item->isVisible());
    }
    EXPECT_EQ(lines, (QStringList{qs("Ana Lee 12.5%  ($5.00)"), qs(" 50.0%  ($20.00)")}));
    // Read whole in both forms, on a small phone too: there a name may wrap onto a second line
    // (so the line is compared without its spaces), never cut.
    const auto unbroken = [](QStringList texts) {
      for (QString& text : texts) text.remove(QRegularExpression(qs("\\s")));
      return texts;
    };
    if (phone) {
      EXPECT_EQ(unbroken(read), unbroken(lines));
      EXPECT_EQ(zelmora_test::cutTexts(panel), QStringList());
    } else {
      EXPECT_EQ(read, lines);
    }

    // Other shares while the list shows: the new lines show too.
    report.tipSharing.pop_back();
    fake->shiftV2 = [&] { return BaseResponse<ShiftModel>{.data = report, .isSuccess = true}; };
    zelmora_test::runTask(holder->getShift(qs("shop-sf")));
    // The list must shrink with the report: the share that was removed may not stay behind as a
    // second row.
    ASSERT_EQ(panel->shareItems().size(), 1u);
    EXPECT_TRUE(panel->shareItems()[0]->isVisible());
    EXPECT_EQ(payment_test::lowContrastTexts(page.root), QStringList());
    holder->close();
  }
}

// The holder with a fake interactor that answers `report`.
struct HolderRig {
  HolderRig() { page.mount(new QWidget); }
  // Closes the holder before the members are destroyed, while the page and the panels that listen
  // to it still exist.
  ~HolderRig() { holder->close(); }
  // Answers with its own copy of the report, so a test's later edits reach the panel only through
  // another load(). Returns once the load has ended and the page has settled.
  void load(std::optional<ShiftModel> report) {
    fake->shiftV2 = [report] {
      return BaseResponse<ShiftModel>{.data = report, .isSuccess = true};
    };
    zelmora_test::runTask(holder->getShift(qs("shop-sf")));
    page.settle();
  }
  payment_test::WidgetRig page;
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftManagementCubit> holder = std::make_shared<ShiftManagementCubit>(fake);
};

TEST(CurrentShiftInfoTest, NameStartAndCounterFollowTheShiftOnly) {
  // Declared before the other rig, so the clock is already fixed when the panel is built and stays
  // fixed until the panel is gone.
  CounterRig clock;
  HolderRig rig;
  auto* panel = rig.page.mount(new CurrentShiftInfoWidget(rig.holder, clock.timers));
  const auto text = [&](const char* name) {
    return panel->findChild<ThemedLabel*>(qs(name))->text();
  };
  // No report: no name, the current time, no counter.
  EXPECT_EQ(text("waitressLabel"), qs("Waitress"));
  EXPECT_EQ(text("waitressName"), QString());
  // The clock stands still here, so both sides format the same instant and the minute cannot
  // change between them.
  EXPECT_EQ(text("startShiftTime"),
            DateTimeUtils::getDate(DateTimeUtils::now(), {.isShowHhMM = true}));
  EXPECT_EQ(panel->counter(), nullptr);

  ShiftModel report;
  report.employee = ShiftEmployee{.firstname = qs("Mia"), .lastname = qs("Cashier")};
  report.checkInTime = secondsBefore(90);
  rig.load(report);
  EXPECT_EQ(text("waitressName"), qs("Mia Cashier"));
  EXPECT_EQ(text("startShiftTime"),
            DateTimeUtils::getDate(*report.checkInTime, {.isShowHhMM = true}));
  ASSERT_NE(panel->counter(), nullptr);
  EXPECT_TRUE(panel->counter()->isVisible());
  // The check-in lies 90 s before kNow and the tick adds one: 91 s, "01:31". The counter runs on
  // the timers handed to the panel.
  clock.tick();
  EXPECT_EQ(panel->counter()->shownText(), qs("01:31"));

  // A reload of the same shift changes only the status: nothing is rebuilt.
  const int renders = panel->renders();
  // The report is equal to the last one, so the render count must not move; a rebuild would also
  // throw away the running counter.
  rig.load(report);
  EXPECT_EQ(panel->renders(), renders);
  EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());

  report.checkInTime.reset();
  report.employee.reset();
  rig.load(report);
  EXPECT_EQ(text("waitressName"), QString());
  // The counter depends on the check-in time: once that is missing the widget is removed and not
  // left showing its last value.
  EXPECT_EQ(panel->counter(), nullptr);
}

TEST(CurrentShiftInfoTest, APhonesCardIsTighterWithASmallerHistoryButtonText) {
  for (const bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "tablet");
    std::optional<zelmora_test::ScopedCompactLayout> compact;
    if (phone) compact.emplace();
    HolderRig rig;
    auto* panel = rig.page.mount(new CurrentShiftInfoWidget(rig.holder));
    auto* history = panel->historyButton()->findChild<ThemedLabel*>();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->text(), qs("Clock In/Out History"));
    // 12 design units on a phone and 16 on a tablet, scaled the way the panel scales them.
    EXPECT_EQ(panel->layout()->contentsMargins().left(), Scale::px(Scale::w(phone ? 12 : 16)));
    EXPECT_EQ(history->font().pixelSize(),
              Theme::font(phone ? TextRole::labelMedium : TextRole::labelLarge).pixelSize());
  }
}

TEST(StatisticsInfoTest, NineFiguresOfTheReportInOrder) {
  HolderRig rig;
  auto* panel = rig.page.mount(new StatisticsInfoWidget(rig.holder));
  EXPECT_EQ(panel->findChild<ThemedLabel*>(qs("statisticsTitle"))->text(), qs("Statistics"));
  EXPECT_EQ(panel->labels(),
            (QStringList{qs("Voided Orders"), qs("Voided Amount"), qs("Discounted Orders"),
                         qs("Discounted Amount"), qs("Refunded Orders"), qs("Refunded Amount"),
                         qs("Open Orders"), qs("Open Order Amount"), qs("Orders Taken")}));
  // Without a report the nine rows are still there: counts read "0" and amounts "$0.00".
  EXPECT_EQ(panel->values(), (QStringList{qs("0"), qs("$0.00"), qs("0"), qs("$0.00"), qs("0"),
                                          qs("$0.00"), qs("0"), qs("$0.00"), qs("0")}));
  ShiftModel report;
  // The nine values all differ, so two figures in each other's place would fail the comparison.
  // Amounts are in cents: 12345 reads $123.45 and 99 reads $0.99.
  report.voidedOrders = 2;
  report.voidedAmount = 12345;
  report.discountedOrders = 3;
  report.discountedAmount = 250;
  report.refundedOrders = 1;
  report.refundedAmount = 1000;
  report.openOrders = 4;
  report.openOrderAmount = 99;
  report.ordersTaken = 17;
  rig.load(report);
  EXPECT_EQ(panel->values(), (QStringList{qs("2"), qs("$123.45"), qs("3"), qs("$2.50"), qs("1"),
                                          qs("$10.00"), qs("4"), qs("$0.99"), qs("17")}));
  EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
}

TEST(ShiftInfoListTileTest, TitleColonValueAndPlaceholder) {
  payment_test::WidgetRig page;
  struct Case {
    const char* name;
    ShiftInfoListTileWidget::Options options;
    QString title;
    bool placeholder;
  };
  const Case cases[] = {
      {"defaults", {}, qs("Net sales:"), false},
      {"no colon", {.colon = false}, qs("Net sales"), false},
      {"loading", {.loading = true}, qs("Net sales:"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* row = page.mount(new ShiftInfoListTileWidget(qs("Net sales"), qs("$12.00"), c.options));
    EXPECT_EQ(row->titleText(), c.title);
    // The text is kept while loading; only the widget that shows it is hidden, as the check two
    // lines down confirms.
    EXPECT_EQ(row->valueText(), qs("$12.00"));
    EXPECT_EQ(row->loading(), c.placeholder);
    EXPECT_EQ(row->findChild<QWidget*>(qs("shiftInfoValue"))->isVisible(), !c.placeholder);
    // Removed by hand, so that the rows of earlier cases do not pile up on the page.
    delete row;
  }
}

TEST(SoldInfoTest, ProductsByCategoryAddOnsAndTheTabs) {
  // The lines: empty categories give none, a missing name or quantity reads "" or 0.
  ShiftModel report;
  report.itemQuantity = 7;
  report.categories = {
      {.id = qs("c1"),
       .name = qs("Drinks"),
       .products = {{.id = qs("p1"), .name = qs("Latte"), .quantity = 3},
                    {.id = qs("p2"), .name = qs("Tea"), .quantity = std::nullopt}}},
      {.id = qs("c2"), .name = qs("Empty"), .products = {}},
      {.id = qs("c3"),
       .name = std::nullopt,
       .products = {{.id = qs("p3"), .name = qs("Cake"), .quantity = 4}}},
  };
  report.toppings = {{.id = qs("t1"), .name = qs("Oat milk"), .quantity = 2}};
  QStringList lines;
  // soldRowsOf flattens the categories into one list, each heading followed by its products.
  // Headings are put in brackets here to tell them from products, so a category without a name
  // reads "[]".
  for (const SoldRow& row : soldRowsOf(report.categories))
    lines << (row.kind == SoldRow::Kind::category ? qs("[%1]").arg(row.name)
                                                  : row.name + u' ' + row.quantityText());
  EXPECT_EQ(lines,
            (QStringList{qs("[Drinks]"), qs("Latte x3"), qs("Tea x0"), qs("[]"), qs("Cake x4")}));

  HolderRig rig;
  auto* card = rig.page.mount(new SoldInfoWidget(rig.holder));
  // Attached before the first load, so the testers watch every reset and insertion from then on.
  // In Fatal mode a broken model rule ends the run at once.
  QAbstractItemModelTester products(card->products()->list()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester toppings(card->toppings()->list()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(card->tabs()->selectedId(), qs("0"));
  EXPECT_EQ(card->selected(), SoldType::item);
  // No report: the empty pictures.
  EXPECT_TRUE(card->products()->emptyPicture()->isVisible());
  EXPECT_FALSE(card->products()->list()->isVisible());

  rig.load(report);
  EXPECT_TRUE(card->products()->list()->isVisible());
  // The badge matches the report's itemQuantity of 7.
  EXPECT_EQ(card->products()->badge()->text(), qs("7"));
  // Two headings and three products; the category without products adds no row.
  EXPECT_EQ(card->products()->list()->model()->rowCount(), 5);
  // A report whose categories have no products: the header and badge alone.
  ShiftModel bare = report;
  // Works on a copy, so the full report stays as it was.
  for (auto& c : bare.categories) c.products.clear();
  rig.load(bare);
  EXPECT_TRUE(card->products()->badge()->isVisible());
  // With every category empty the headings go too, yet the panel does not fall back to the state
  // it has without a report: its badge stays.
  EXPECT_EQ(card->products()->list()->model()->rowCount(), 0);

  ASSERT_EQ(card->tabs()->tabs().size(), 3u);
  // The tabs carry the ids "0", "1" and "2" for items, toppings and stock. This switch goes
  // through a click, the next ones through select().
  rig.page.click(card->tabs()->tabs()[1]);
  EXPECT_EQ(card->tabs()->selectedId(), qs("1"));
  EXPECT_EQ(card->selected(), SoldType::topping);
  EXPECT_TRUE(card->toppings()->list()->isVisible());
  EXPECT_EQ(card->toppings()->list()->model()->index(0, 0).data(TrailingRole).toString(), qs("x2"));
  card->select(qs("2"));
  EXPECT_EQ(card->selected(), SoldType::stock);
  EXPECT_TRUE(card->stock()->isVisible());
  // An id that no tab has leaves the selection where it was.
  card->select(qs("7"));
  EXPECT_EQ(card->selected(), SoldType::stock) << "no such tab";
  EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
}

}  // namespace shift_management_panels_test
}  // namespace zelmora
