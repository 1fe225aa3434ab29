/*
 * Drives the shift history page over a fake interactor, with the clock and the time zone pinned so
 * that date ranges and worked hours come out as exact values. The rig fills in the fake's answers,
 * opens the page as a route and settles it, so each test begins with the list and the first report
 * already loaded. Tests then act through the date filter, the cards and the report, and compare
 * the fake's event log with the requests they expect. The answers are read from the rig's fields
 * at each call, so changing a field affects the next load and not the one already shown.
 */
#include "app/presentation/features/shift/screens/shift_history_screen.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/features/shift/bloc/shift_history_cubit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/range_calendar.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/png_file.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Builds one card's record. Without a check-out time the shift counts as still open, and its hours
// then run up to the clock.
ShiftClockInOutHistory record(const char* id, std::int64_t number, DateTime in,
                              std::optional<DateTime> out, const char* name) {
  return {.id = QString::fromLatin1(id),
          .checkInTime = in,
          .checkOutTime = out,
          .incrementId = number,
          .employeeFullname = QString::fromUtf8(name)};
}

struct HistoryRig {
  // The clock is set before the page opens, because the first request covers "today". The flag
  // decides what the print step is told about the staff bank right.
  explicit HistoryRig(bool staffBank = false) {
    clock->set(DateTime::local(2026, 3, 2, 15, 30).microsecondsSinceEpoch());
    // Captures the rig and not the values, so clearing the records or setting the failure flag
    // later takes effect on the next request.
    fake->history = [this] {
      if (failList) throw std::runtime_error("offline");
      return BaseListResponse<ShiftClockInOutHistory>{.data = records, .isSuccess = true};
    };
    fake->detail = [](const QString& id) {
      // The same report for every id, apart from the id itself. The check-in is 1 March 08:00 even
      // for "open", whose card says 2 March 14:00, so the report's hours and the card's hours
      // differ on purpose in the checks. The two payments add up to the net sale: 8000 + 4500 =
      // 12500.
      ShiftClockInOutDetail report{
          .id = id,
          .incrementId = 41,
          .checkInTime = DateTime::local(2026, 3, 1, 8),
          .checkOutTime = DateTime::local(2026, 3, 2, 10, 5, 9),
          .employee = ShiftEmployee{.firstname = u"Minh"_s, .lastname = u"Trần"_s},
          .netSale = 12500,
          .extraFee = 300,
          .generatedReportOn = DateTime::local(2026, 3, 2, 15),
          .soldOrders = 9,
          .payments = {{.name = u"Cash"_s, .total = 8000}, {.name = u"Card"_s, .total = 4500}}};
      // The open shift's report has no end either, so its hours must be taken from the clock.
      if (id == u"open"_s) report.checkOutTime.reset();
      return BaseResponse<ShiftClockInOutDetail>{.data = report, .isSuccess = true};
    };
    // Printing and picking are replaced by recorders: print events are only stored, and the picker
    // notes the range it was offered and returns whatever the test put in the rig.
    ShiftHistoryPageDeps deps{
        .holder = holder,
        .shopName = [] { return u"Zel Café Mission Street"_s; },
        .print = {.isStaffBank = [staffBank] { return staffBank; },
                  .print = [this](StartPrintShiftEvent event) { prints.push_back(event); }},
        .pick = [this](QWidget*, std::vector<QDate> initial)
            -> QCoro::Task<std::optional<std::vector<QDate>>> {
          offered = initial;
          const std::optional<std::vector<QDate>> answer = picked;  // a member would be moved
          co_return answer;
        }};
    page.root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.root));
    // The builder keeps its own copy of the dependencies, since the local one ends with this
    // constructor.
    page.root->open(std::make_unique<Route>(RouteSettings{u"/history"_s}, [this, deps] {
      screen = new ShiftHistoryScreen(deps);
      return screen.data();
    }));
    page.settle();
    QCoreApplication::processEvents();  // what the advanced timers queued
    page.settle();
  }

  // Has to come before the records: their local times are built by the initialisers below, and
  // those should already run in this zone, seven hours ahead of UTC.
  zelmora_test::ScopedTimeZone zone{"Asia/Ho_Chi_Minh"};
  ScopedFixedClock clock;
  // The untouched originals, for comparing card texts even after a test has changed the list. The
  // first name has spaces around it and the second is nothing but spaces, to exercise trimming and
  // the blank case.
  const std::vector<ShiftClockInOutHistory> kDay = {
      record("closed", 41, DateTime::local(2026, 3, 1, 8), DateTime::local(2026, 3, 2, 10, 5, 9),
             "  Minh Trần  "),
      record("open", 42, DateTime::local(2026, 3, 2, 14), std::nullopt, "   ")};
  // The copy that the fake serves and that tests may clear.
  std::vector<ShiftClockInOutHistory> records = kDay;
  bool failList = false;
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftHistoryCubit> holder = std::make_shared<ShiftHistoryCubit>(fake);
  payment_test::WidgetRig page;
  // Turns null when the page is deleted, which is how a test sees that the page was left.
  QPointer<ShiftHistoryScreen> screen;
  std::vector<StartPrintShiftEvent> prints;
  std::vector<QDate> offered;
  // Without a value the picker answers as if it had been dismissed.
  std::optional<std::vector<QDate>> picked;
};

TEST(ShiftHistoryScreenTest, TodayTheFirstCardAndItsReport) {
  HistoryRig rig;
  ASSERT_TRUE(rig.screen);
  // Guards the two index accesses below.
  ASSERT_GE(rig.fake->events.size(), 2u);
  // Local midnight of 2 March is 17:00 UTC on the day before, and 23:59:59 is 16:59:59 UTC.
  EXPECT_EQ(rig.fake->events[0], "history 2026-03-01T17:00:00.000Z 2026-03-02T16:59:59.000Z");
  // Nobody tapped a card: the page selects the first one itself and requests its report.
  EXPECT_EQ(rig.fake->events[1], "detail closed");
  const QString today = DateTimeUtils::getDate(DateTime::local(2026, 3, 2, 15, 30));
  EXPECT_EQ(rig.screen->dateFilter()->rangeText(), today + u" - "_s + today);

  ShiftHistoryListWidget* list = rig.screen->list();
  EXPECT_EQ(list->shown(), u"cards"_s);
  // Watches the model until the end of the test and aborts on a broken contract, so the selection
  // changes made further down are checked as well.
  QAbstractItemModelTester tester(list->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(list->model()->rowCount(), 2);
  EXPECT_TRUE(list->model()->index(0).data(ShiftHistoryItemDelegate::SelectedRole).toBool());
  EXPECT_FALSE(list->model()->index(1).data(ShiftHistoryItemDelegate::SelectedRole).toBool());
  const QStringList closed = ShiftHistoryListWidget::cardLines(rig.kDay[0]);
  EXPECT_EQ(closed.first(), u"Shift Report ID #: 41"_s);
  EXPECT_TRUE(closed.contains(u"Employee: Minh Trần"_s)) << qPrintable(closed.join(u'|'));
  // From 1 March 08:00 to 2 March 10:05:09. The hours run past 24 and do not turn into days.
  EXPECT_TRUE(closed.contains(u"Hours Reporting: 26:05:09"_s)) << qPrintable(closed.join(u'|'));
  const QStringList open = ShiftHistoryListWidget::cardLines(rig.kDay[1]);
  EXPECT_FALSE(open.join(u'|').contains(u"End Shift"_s)) << "no end line without a check-out";
  EXPECT_FALSE(open.join(u'|').contains(u"Employee"_s)) << "no employee line for a blank name";
  // Check-in at 14:00 and the clock at 15:30.
  EXPECT_TRUE(open.contains(u"Hours Reporting: 01:30:00"_s))
      << "up to the clock: " << qPrintable(open.join(u'|'));
  // A missing number leaves the label with nothing after it, and the line itself stays.
  ShiftClockInOutHistory unnumbered = rig.kDay[0];
  unnumbered.incrementId.reset();
  EXPECT_EQ(ShiftHistoryListWidget::cardLines(unnumbered).first(), u"Shift Report ID #: "_s);

  ShiftHistoryReportWidget* report = rig.screen->report();
  EXPECT_EQ(report->shown(), u"report"_s);
  const QStringList lines = report->lineTexts();
  for (const QString& line : {u"Employee: Minh Trần"_s, u"Hours Reporting: 26:05:09"_s,
                              u"Shift Report ID #: 41"_s, u"Sold orders: 9"_s, u"Cash: $80.00"_s,
                              u"Card: $45.00"_s, u"Extra Fee(s): $3.00"_s, u"Net Sale: $125.00"_s})
    EXPECT_TRUE(lines.contains(line)) << qPrintable(line + u" in "_s + lines.join(u" | "_s));

  // The selected card again: nothing; the other: its report.
  rig.fake->events.clear();
  // Card 0 is already selected, so choosing it must not send a request.
  list->choose(0);
  rig.page.settle();
  EXPECT_TRUE(rig.fake->events.empty());
  list->choose(1);
  rig.page.settle();
  EXPECT_EQ(rig.fake->events, std::vector<std::string>{"detail open"});
  EXPECT_TRUE(list->model()->index(1).data(ShiftHistoryItemDelegate::SelectedRole).toBool());
  const QStringList openLines = rig.screen->report()->lineTexts();
  // Unlike the card, the report keeps its end line for an open shift.
  EXPECT_TRUE(openLines.contains(u"End Shift:"_s)) << qPrintable(openLines.join(u" | "_s));
  // From 1 March 08:00, the report's own check-in, to 2 March 15:30 is 31 and a half hours.
  EXPECT_TRUE(openLines.contains(u"Hours Reporting: 31:30:00"_s))
      << "to the moment it was built: " << qPrintable(openLines.join(u" | "_s));
  // An hour later a fresh computation would give 32:30:00. The short wait lets the event loop run,
  // so a refresh would have had its chance to show.
  rig.clock->set(DateTime::local(2026, 3, 2, 16, 30).microsecondsSinceEpoch());
  QTest::qWait(50);
  EXPECT_EQ(rig.screen->report()->lineTexts(), openLines) << "computed once";
}

TEST(ShiftHistoryScreenTest, ThePickedRangeReloadsAndEmptyOrFailedLoadsShowTheEmptyPicture) {
  HistoryRig rig;
  ASSERT_TRUE(rig.screen);
  // Changed after the first load, so the cards stay on screen until the picked range asks again.
  rig.records.clear();
  rig.picked = std::vector<QDate>{QDate(2026, 2, 27), QDate(2026, 3, 1)};
  rig.fake->events.clear();
  rig.screen->dateFilter()->open();
  rig.page.settle();
  // The picker opens on the range in force, which is today at both ends.
  EXPECT_EQ(rig.offered, (std::vector<QDate>{QDate(2026, 3, 2), QDate(2026, 3, 2)}));
  // The last day counts in full: the range ends at 23:59:59 local time on 1 March. The log holds
  // nothing else, so an empty list requests no report.
  EXPECT_EQ(rig.fake->events,
            std::vector<std::string>{"history 2026-02-26T17:00:00.000Z 2026-03-01T16:59:59.000Z"});
  EXPECT_EQ(rig.screen->list()->shown(), u"empty"_s);
  EXPECT_EQ(rig.screen->report()->shown(), u"empty"_s);
  const QString first = DateTimeUtils::getDate(DateTime::local(2026, 2, 27));
  const QString last = DateTimeUtils::getDate(DateTime::local(2026, 3, 1));
  EXPECT_EQ(rig.screen->dateFilter()->rangeText(), first + u" - "_s + last);

  // A failure: the empty list, the header back at today.
  rig.failList = true;
  rig.picked = std::vector<QDate>{QDate(2026, 2, 20), QDate(2026, 2, 21)};
  rig.screen->dateFilter()->open();
  rig.page.settle();
  EXPECT_EQ(rig.screen->list()->shown(), u"empty"_s);
  const QString today = DateTimeUtils::getDate(DateTime::local(2026, 3, 2));
  EXPECT_EQ(rig.screen->dateFilter()->rangeText(), today + u" - "_s + today);

  // One date handed back changes nothing.
  rig.fake->events.clear();
  // A range needs two dates; with a single one the page sends no request at all.
  rig.picked = std::vector<QDate>{QDate(2026, 2, 20)};
  rig.screen->dateFilter()->open();
  rig.page.settle();
  EXPECT_TRUE(rig.fake->events.empty());
}

TEST(ShiftHistoryScreenTest, ThePickersButtonFollowsTheTaps) {
  // This test uses no rig, so it pins the zone and the clock itself. Today is 9 March here, which
  // matters for the last tap.
  zelmora_test::ScopedTimeZone zone{"Asia/Ho_Chi_Minh"};
  ScopedFixedClock clock(DateTime::local(2026, 3, 9, 9).microsecondsSinceEpoch());
  SelectDateFilterContentWidget content({QDate(2026, 3, 8), QDate(2026, 3, 8)});
  // When both ends are the same day, the text names it once.
  EXPECT_EQ(content.buttonText(), u"Select 08 Mar"_s);
  // Emits the calendar's signal directly, so the test does not depend on where a day is drawn. The
  // first tap starts a new range, and with only one end known the button falls back to its general
  // text.
  emit content.calendar()->clicked(QDate(2026, 3, 5));
  EXPECT_EQ(content.buttonText(), u"Select Date Range"_s);
  EXPECT_FALSE(content.selectButton()->isEnabled() && content.calendar()->range().size() >= 2);
  // The second tap completes the range, and both ends appear on the button.
  emit content.calendar()->clicked(QDate(2026, 3, 8));
  EXPECT_EQ(content.buttonText(), u"Select 05 Mar - 08 Mar"_s);
  emit content.calendar()->clicked(QDate(2026, 3, 10));
  // The refused day leaves the finished range as it was and does not start a new one.
  EXPECT_EQ(content.calendar()->range(), (std::vector<QDate>{QDate(2026, 3, 5), QDate(2026, 3, 8)}))
      << "a day after today is refused";
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
  int paints = 0;
  // Returning false lets the event go on to the widget, so counting does not stop the painting.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(ShiftHistoryScreenTest, ALanguageSwitchRenamesTheMonthsAndRedrawsTheTexts) {
  HistoryRig rig;
  ASSERT_TRUE(rig.screen);
  // The range crosses a month, so the button shows two month names to be translated. The picker is
  // a window of its own and has to be shown separately from the rig's page.
  SelectDateFilterContentWidget picker({QDate(2026, 2, 24), QDate(2026, 3, 2)});
  picker.resize(800, 520);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  PaintCounter cards;
  // An item view paints its cards on the viewport, so that is where the paint events arrive.
  rig.screen->list()->view()->viewport()->installEventFilter(&cards);
  // The counter is reset before the switch, so only paints that follow it count. Posted events are
  // then delivered by hand, so the change reaches the widgets before the page settles.
  const auto switchTo = [&](const QString& code) {
    cards.paints = 0;
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(code));
    QCoreApplication::sendPostedEvents();
    rig.page.settle();
  };
  struct Case {
    QString code;
    QString button;
    QLocale::Language calendar;
    QString caption;
  };
  // English comes last: the setting is one shared instance, and the other tests expect English
  // texts.
  const Case cases[] = {
      {u"vi"_s, u"Chọn 24 thg 2 - 02 thg 3"_s, QLocale::Vietnamese, u"Chọn khoảng thời gian"_s},
      {u"en"_s, u"Select 24 Feb - 02 Mar"_s, QLocale::English, u"Select Date Range"_s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.toStdString());
    switchTo(c.code);
    // The language reaches every text and the cards are painted again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return picker.selectButton()->findChild<ThemedLabel*>()->text() == c.button &&
                 picker.calendar()->locale().language() == c.calendar &&
                 rig.screen->dateFilter()
                         ->findChild<ThemedLabel*>(u"dateFilterCaption"_s)
                         ->text() == c.caption &&
                 cards.paints > 0;
        },
        3000));
    // Checked again one by one after the wait, so a failure names the part that kept the old
    // language.
    EXPECT_EQ(picker.buttonText(), c.button);
    EXPECT_EQ(picker.selectButton()->findChild<ThemedLabel*>()->text(), c.button);
    EXPECT_EQ(picker.calendar()->locale().language(), c.calendar) << "the month bar's names";
    EXPECT_EQ(rig.screen->dateFilter()->findChild<ThemedLabel*>(u"dateFilterCaption"_s)->text(),
              c.caption);
    EXPECT_GT(cards.paints, 0) << "the cards are painted again in the new language";
    // kitText gives the title in the language in force, so the model has to build its text anew
    // and cannot serve a stored one.
    EXPECT_TRUE(rig.screen->list()->model()->index(0).data(TitleRole).toString().startsWith(
        kitText("shiftManagement.shiftHistoryReportId")));
  }
}

TEST(ShiftHistoryScreenTest, PrintSummaryWithAndWithoutTheStaffBankRight) {
  for (const bool staffBank : {false, true}) {
    HistoryRig rig(staffBank);
    ASSERT_TRUE(rig.screen);
    rig.page.click(rig.screen->report()->printButton());
    rig.page.settle();
    ASSERT_EQ(rig.prints.size(), 1u);
    // The right reaches the event through the modes, compared here with the same function for both
    // values of the flag.
    EXPECT_EQ(rig.prints[0].modes, summaryPrintModes(staffBank));
    EXPECT_EQ(rig.prints[0].shiftId, std::optional<QString>(u"closed"_s));
    // The recorder only stored the event, so the test calls the callback itself to finish the
    // print.
    rig.prints[0].callback(std::nullopt);
  }
  // A report without an id: no print.
  HistoryRig rig;
  rig.fake->detail = [](const QString&) {
    return BaseResponse<ShiftClockInOutDetail>{.data = ShiftClockInOutDetail{}, .isSuccess = true};
  };
  // The other card is chosen because choosing the selected one again would not load the new
  // answer.
  rig.screen->list()->choose(1);
  rig.page.settle();
  EXPECT_FALSE(rig.screen->report()->printButton()->isVisible());
  // Called directly, past the hidden button, to show that the method itself also refuses to print
  // without an id.
  rig.screen->report()->printSummary();
  EXPECT_TRUE(rig.prints.empty());
}

TEST(ShiftHistoryScreenTest, KeyboardContrastAndPictures) {
  HistoryRig rig;
  ASSERT_TRUE(rig.screen);
  rig.page.root->resize(1280, 800);
  rig.page.settle();
  // The walk starts at the date filter and takes eight steps; only the presence of the cards and
  // the print button is checked, not their order.
  const QStringList walk = payment_test::WidgetRig::tabWalk(rig.screen->dateFilter()->box(), 8);
  for (const QString& name : {u"cards"_s, u"shiftHistoryPrintSummary"_s})
    EXPECT_TRUE(walk.contains(name)) << qPrintable(name + u" in "_s + walk.join(u", "_s));
  // Arrows move between the cards, Return selects one.
  QListView* cards = rig.screen->list()->view();
  cards->setFocus(Qt::TabFocusReason);
  // Gives the arrow key a known starting point, so Right must land on row 1.
  cards->setCurrentIndex(cards->model()->index(0, 0));
  QTest::keyClick(cards, Qt::Key_Right);
  EXPECT_EQ(cards->currentIndex().row(), 1);
  rig.fake->events.clear();
  QTest::keyClick(cards, Qt::Key_Return);
  rig.page.settle();
  // Right moved only the current index. Had it also selected the card, Return would have met an
  // already selected card and requested nothing.
  EXPECT_EQ(rig.fake->events, std::vector<std::string>{"detail open"});
  EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    rig.page.root->resize(size);
    rig.page.screenshot(u"shift_history_%1x%2.png"_s.arg(size.width()).arg(size.height()));
  }

  // A separate window that the page's contrast check and screenshots do not cover, so it gets its
  // own check and picture.
  SelectDateFilterContentWidget picker({QDate(2026, 2, 24), QDate(2026, 3, 2)});
  picker.resize(800, 520);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  EXPECT_EQ(payment_test::lowContrastTexts(&picker), QStringList());
  const QString folder = zelmora_test::binPath(u"screenshots");
  EXPECT_TRUE(zelmora_test::writePng(picker.grab(), folder + u"/shift_history_picker.png"_s));

  // The key goes straight to the card view. Leaving the page deletes the screen, which the rig's
  // pointer shows by turning null; the view must not be used after this.
  QTest::keyClick(cards, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 3000)) << "Escape leaves the page";
}

}  // namespace
}  // namespace zelmora
