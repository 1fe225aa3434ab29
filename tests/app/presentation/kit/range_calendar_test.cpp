/*
 * Drives RangeCalendar through its clicked signal, direct calls and keys sent to its inner view,
 * then compares range() and the recorded rangeChanged signals. A first pick gives one day, a
 * second completes the range, and a third starts again. All days are counted from the current
 * date, which the rig also sets as the last selectable day.
 */
#include "app/presentation/kit/form/range_calendar.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QVBoxLayout>

#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Records the keys that reach it past the calendar.
class KeyHost : public QWidget {
 public:
  // Qt hands a key event on to the parent when a child ignores it, so only keys the calendar
  // leaves alone arrive here.
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

struct CalendarRig {
  CalendarRig() {
    auto* column = new QVBoxLayout(&host);
    calendar = new RangeCalendar;
    column->addWidget(calendar);
    calendar->setBounds(QDate(1970, 1, 1), today);
    // The slot captures this, so a rig must stay where it was constructed.
    QObject::connect(calendar, &RangeCalendar::rangeChanged, calendar,
                     [this](const std::vector<QDate>& days) { changes.push_back(days); });
    host.resize(480, 360);
    host.show();
    // An ASSERT would not compile here, since it returns from the function and a constructor
    // cannot return a value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  QAbstractItemView* view() const { return calendar->findChild<QAbstractItemView*>(); }

  // Read once, so the bound and the expected days agree even if midnight passes during a test.
  const QDate today = QDate::currentDate();
  KeyHost host;
  RangeCalendar* calendar = nullptr;
  std::vector<std::vector<QDate>> changes;
};

TEST(RangeCalendarTest, TwoClicksPickARangeInCalendarOrder) {
  CalendarRig rig;
  const QDate later = rig.today.addDays(-2);
  const QDate earlier = rig.today.addDays(-9);
  emit rig.calendar->clicked(later);
  EXPECT_EQ(rig.calendar->range(), std::vector<QDate>{later});
  emit rig.calendar->clicked(earlier);
  EXPECT_EQ(rig.calendar->range(), (std::vector<QDate>{earlier, later}))
      << "the later day tapped first becomes the end";
  emit rig.calendar->clicked(rig.today);
  EXPECT_EQ(rig.calendar->range(), std::vector<QDate>{rig.today}) << "a third tap starts again";
  emit rig.calendar->clicked(rig.today);
  EXPECT_EQ(rig.calendar->range(), (std::vector<QDate>{rig.today, rig.today})) << "one day";
  // Four accepted clicks, one signal each; the refused pick below must leave this count as it is.
  EXPECT_EQ(rig.changes.size(), 4u);

  rig.calendar->pick(rig.today.addDays(1));
  EXPECT_EQ(rig.calendar->range(), (std::vector<QDate>{rig.today, rig.today}))
      << "days after the last selectable one are refused";
  EXPECT_EQ(rig.changes.size(), 4u);

  // Today, today - 2 and today + 3 go in; today - 2 and today come out.
  rig.calendar->setRange({rig.today, later, rig.today.addDays(3)});
  EXPECT_EQ(rig.calendar->range(), (std::vector<QDate>{later, rig.today}))
      << "a range handed in is ordered and kept in bounds";
  const QString folder = zelmora_test::binPath(u"screenshots");
  // writePng reports failure when the folder does not exist.
  QDir().mkpath(folder);
  EXPECT_TRUE(zelmora_test::writePng(rig.host.grab(), folder + u"/range_calendar.png"_s));
}

TEST(RangeCalendarTest, ArrowsMoveSpaceAndReturnPickEscapeGoesOn) {
  CalendarRig rig;
  // Far enough back that the moves below, eight days in all, stay before the upper bound.
  const QDate start = rig.today.addDays(-20);
  // This moves the cursor without picking: after Space the range holds only the day after it.
  rig.calendar->setSelectedDate(start);
  QAbstractItemView* view = rig.view();
  ASSERT_TRUE(view);
  view->setFocus(Qt::TabFocusReason);
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(rig.calendar->selectedDate(), start.addDays(1));
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(rig.calendar->range(), std::vector<QDate>{start.addDays(1)});
  // Down moves one week: start + 1 becomes start + 8.
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(rig.calendar->selectedDate(), start.addDays(8));
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(rig.calendar->range(), (std::vector<QDate>{start.addDays(1), start.addDays(8)}));
  QTest::keyClick(view, Qt::Key_Escape);
  // Stops the test here when no key arrived, because back() on an empty vector is undefined.
  ASSERT_FALSE(rig.host.keys.empty());
  EXPECT_EQ(rig.host.keys.back(), Qt::Key_Escape)
      << "Escape is left to the sheet around the calendar";
}

}  // namespace
}  // namespace zelmora
