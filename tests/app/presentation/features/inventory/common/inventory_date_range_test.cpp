// The inventory's date-range field over a fixed clock: what it shows, the range its dialog opens
// on, the bounds of the calendar, confirm and cancel, the owner's new parameters, keyboard,
// contrast and pictures.
#include <gtest/gtest.h>

#include <QtGui/QTextCharFormat>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QPushButton>

#include "app/presentation/features/inventory/common/widgets/date_range_picker_widget.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/range_calendar.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/inventory/inventory_picker_rig.h"
#include "tests/support/fixed_clock.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace inventory_date_range_test {

using Rig = inventory_test::PickerRig<DateRangePanel>;

// Midnight in local time is the form in which the field is expected to report and return its days,
// so whole values can be compared.
QDateTime day(int y, int m, int d) {
  return QDate(y, m, d).startOfDay();
}

struct RangeRig : Rig {
  // This makes 20 March 2024 the current day before any field is mounted. The expected default
  // range, 13 to 20 March, and the last selectable day both follow from it.
  RangeRig() { clock->setUtc(QDateTime(QDate(2024, 3, 20), QTime(15, 30), Qt::UTC)); }
  zelmora::ScopedFixedClock clock;
  // One entry is added for each call of the field's callback, so the size also proves that nothing
  // was reported twice or after a cancel.
  std::vector<std::pair<QDateTime, QDateTime>> reported;
  // The callback captures this rig, so the rig has to outlive the use of the field.
  DateRangePickerWidget* mount(std::optional<QDateTime> from, std::optional<QDateTime> to) {
    return Rig::mount(new DateRangePickerWidget(
        u"Date"_s, std::move(from), std::move(to),
        [this](const QDateTime& a, const QDateTime& b) { reported.emplace_back(a, b); }));
  }
};

TEST(InventoryDateRangeTest, TheFieldShowsACompleteRangeAndOpensOnItOrOnTheLastSevenDays) {
  struct Case {
    const char* name;
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    QString text;
    QDate openFrom;
    QDate openTo;
  };
  // A range with only one end counts as no range: the field shows its hint and the dialog would
  // open on the last seven days, 20 - 7 = 13 March to 20 March. The single given day is not
  // carried over.
  const std::vector<Case> cases = {
      {"both",
       day(2024, 3, 5),
       day(2024, 3, 12),
       u"05/03/2024 - 12/03/2024"_s,
       {2024, 3, 5},
       {2024, 3, 12}},
      {"only a start",
       day(2024, 3, 5),
       std::nullopt,
       u"Select date range"_s,
       {2024, 3, 13},
       {2024, 3, 20}},
      {"only an end",
       std::nullopt,
       day(2024, 3, 12),
       u"Select date range"_s,
       {2024, 3, 13},
       {2024, 3, 20}},
      {"none", std::nullopt, std::nullopt, u"Select date range"_s, {2024, 3, 13}, {2024, 3, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RangeRig rig;
    auto* field = rig.mount(c.from, c.to);
    EXPECT_EQ(field->text()->text(), c.text);
    EXPECT_EQ(field->caption()->palette().color(QPalette::WindowText),
              color(kInventoryCaptionOrange));
    // Only the dates are compared, so the time of day in the initial range is left open.
    EXPECT_EQ(field->initialRange().from.date(), c.openFrom);
    EXPECT_EQ(field->initialRange().to.date(), c.openTo);
  }
}

TEST(InventoryDateRangeTest, TwoPickedDaysAreStoredShownAndReportedAndCancelChangesNothing) {
  RangeRig rig;
  auto* field = rig.mount(std::nullopt, std::nullopt);
  rig.click(field->field());
  auto* panel = rig.waitForSheet();
  ASSERT_NE(panel, nullptr);
  // The lower bound is a fixed day, while the upper one is the current day of the fixed clock.
  EXPECT_EQ(panel->calendar()->minimumDate(), QDate(2020, 1, 1));
  EXPECT_EQ(panel->calendar()->maximumDate(), QDate(2024, 3, 20));
  EXPECT_EQ(panel->size(), QSize(350, 400));
  // Weekend days are drawn in the text colour (the calendar's red is below 4.5:1).
  for (Qt::DayOfWeek d : {Qt::Saturday, Qt::Sunday})
    EXPECT_EQ(panel->calendar()->weekdayTextFormat(d).foreground().color(), color(AppColors::text));
  // It opens on the last 7 days; days outside the bounds are refused; one day alone cannot be
  // confirmed.
  EXPECT_EQ(panel->start(), QDate(2024, 3, 13));
  EXPECT_EQ(panel->end(), QDate(2024, 3, 20));
  // These two picks lie one day outside each bound, the nearest days that must be ignored.
  panel->pick(QDate(2019, 12, 31));
  panel->pick(QDate(2024, 3, 21));
  EXPECT_EQ(panel->start(), QDate(2024, 3, 13));
  EXPECT_EQ(panel->end(), QDate(2024, 3, 20));
  // With a complete range showing, an accepted pick starts a new one. The opening range is dropped
  // and 12 March stands alone, so confirming is blocked until a second day is picked.
  panel->pick(QDate(2024, 3, 12));
  EXPECT_FALSE(panel->confirmButton()->isEnabled());
  panel->pick(QDate(2024, 3, 5));  // before the start: the range runs 5 to 12
  EXPECT_EQ(panel->start(), QDate(2024, 3, 5));
  EXPECT_EQ(panel->end(), QDate(2024, 3, 12));
  QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
  rig.flush();
  ASSERT_EQ(rig.reported.size(), 1u);
  EXPECT_EQ(rig.reported[0].first, day(2024, 3, 5));
  EXPECT_EQ(rig.reported[0].second, day(2024, 3, 12));
  EXPECT_EQ(field->text()->text(), u"05/03/2024 - 12/03/2024"_s);

  // Cancel, and Escape: nothing changes and nothing is reported.
  rig.click(field->field());
  panel = rig.waitForSheet();
  ASSERT_NE(panel, nullptr);
  // The dialog reopens on the confirmed range and not on the default one, which would start on 13
  // March.
  EXPECT_EQ(panel->start(), QDate(2024, 3, 5));
  // These picks form a complete range that could be confirmed, so the check after Cancel shows
  // that a finished choice is discarded too.
  panel->pick(QDate(2024, 1, 1));
  panel->pick(QDate(2024, 1, 2));
  QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
  rig.flush();
  rig.click(field->field());
  ASSERT_NE(rig.waitForSheet(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  rig.flush();
  EXPECT_EQ(rig.sheet(), nullptr);
  EXPECT_EQ(rig.reported.size(), 1u);
  EXPECT_EQ(field->fromDate(), day(2024, 3, 5));
  EXPECT_EQ(field->text()->text(), u"05/03/2024 - 12/03/2024"_s);

  // The owner's parameters: the same as before keep the pick, different ones replace it.
  field->setRange(std::nullopt, std::nullopt);
  EXPECT_EQ(field->text()->text(), u"05/03/2024 - 12/03/2024"_s);
  // The comparison is with the parameters last given by the owner, not with the range on show. The
  // field was mounted with none, so passing none above kept the pick, whereas these days differ
  // and replace it.
  field->setRange(day(2024, 2, 1), day(2024, 2, 2));
  EXPECT_EQ(field->text()->text(), u"01/02/2024 - 02/02/2024"_s);
  // The same call kept the pick earlier. Now the last parameters are 1 and 2 February, so passing
  // none is a change and clears the field.
  field->setRange(std::nullopt, std::nullopt);
  EXPECT_EQ(field->text()->text(), u"Select date range"_s);
}

TEST(InventoryDateRangeTest, TheDialogWorksByArrowsReturnAndEscape) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    RangeRig rig;
    rig.root->resize(size);
    auto* field = rig.mount(day(2024, 3, 5), day(2024, 3, 12));
    rig.settle();
    // The page is measured before the dialog covers it; the dialog gets its own check further
    // down.
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    field->field()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field->field(), Qt::Key_Return);
    auto* panel = rig.waitForSheet();
    ASSERT_NE(panel, nullptr);
    // The day grid is a view inside the calendar widget, and the arrow keys are sent to it
    // directly.
    QWidget* grid = panel->calendar()->findChild<QAbstractItemView*>();
    ASSERT_NE(grid, nullptr);
    grid->setFocus(Qt::TabFocusReason);
    // The calendar opens on the end day: Left twice, Return; Left, Return.
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Return);
    // From 12 March two steps left reach the 10th, which Return picks, and one more reaches the
    // 9th. The second pick is earlier than the first, so the ends are swapped into 9 to 10.
    EXPECT_EQ(panel->start(), QDate(2024, 3, 9));
    EXPECT_EQ(panel->end(), QDate(2024, 3, 10));
    rig.screenshot(u"inventory_date_range_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    // The cast relies on the dialog being the top route, so this has to run before it is
    // confirmed. Only the box is measured, not the page behind it.
    EXPECT_EQ(
        payment_test::lowContrastTexts(static_cast<ModalFrame*>(rig.root->top()->widget())->box()),
        QStringList());
    // Confirming by Return on the focused button completes a run that uses no mouse at all.
    panel->confirmButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel->confirmButton(), Qt::Key_Return);
    rig.flush();
    ASSERT_EQ(rig.reported.size(), 1u);
    EXPECT_EQ(rig.reported[0].first, day(2024, 3, 9));
  }
}

}  // namespace inventory_date_range_test
}  // namespace zelmora
