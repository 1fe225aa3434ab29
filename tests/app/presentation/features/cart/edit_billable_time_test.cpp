/*
 * Checks how start and end times picked for a billable cart line are turned into UTC and reported.
 * The first two tests call the static functions directly: a table runs the update step, then the
 * display pattern is compared per currency. The fixture tests mount the real widget and click or
 * key its fields, while scripted pickers log their arguments and return preset answers. What the
 * widget reports lands in a vector that the tests read afterwards. A fixed zone seven hours ahead
 * and a fixed clock make each expected value exact.
 */
#include "app/presentation/features/cart/widgets/edit_billable_time_widget.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/widgets/picker/input_time_picker.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora::cart_view_test {
namespace {

using zelmora_test::ScopedTimeZone;

std::optional<DateTime> none() {
  return std::nullopt;
}

TEST(BillableTimeUpdate, TheUpdateStepSetsStartAndEndInUtc) {
  // Local time seven hours ahead of UTC, so a local pick and its UTC value differ.
  ScopedTimeZone zone("ICT-7");
  // The 42 seconds and 500 milliseconds are there to be dropped: the row that falls back to now
  // expects exactly 08:30:00.
  const FixedClock clock(DateTime::utc(2025, 3, 3, 8, 30, 42, 500).microsecondsSinceEpoch());
  const auto utc = [](int h, int m, int s = 0) { return DateTime::utc(2025, 3, 3, h, m, s); };
  const auto local = [](int h, int m) { return DateTime::local(2025, 3, 3, h, m); };
  struct Case {
    const char* name;
    // The order time and the current times are given in UTC, the two new ones in local time as a
    // picker yields them. The expected start and end further down are UTC again.
    std::optional<DateTime> orderTime, currentStart, currentEnd, newStart, newEnd;
    bool reported;
    std::optional<DateTime> start, end;
  };
  // Two rows show the clamping. A start picked at 16:00 local is 09:00 UTC, later than the end at
  // 08:00, so both become 09:00. An end picked at 13:00 local is 06:00 UTC, earlier than the start
  // at 07:00, so the end becomes 07:00.
  const std::vector<Case> cases = {
      {"nothing picked", none(), utc(7, 0), utc(8, 0), none(), none(), false, none(), none()},
      {"a start on a line without times", none(), none(), none(), local(14, 5), none(), true,
       utc(7, 5), none()},
      {"an end, no start: the order time without seconds", utc(6, 10, 37), none(), none(), none(),
       local(16, 0), true, utc(6, 10), utc(9, 0)},
      {"an end, no start, no order time: now without seconds", none(), none(), none(), none(),
       local(16, 0), true, utc(8, 30), utc(9, 0)},
      {"a start after the end moves the end", none(), utc(7, 0), utc(8, 0), local(16, 0), none(),
       true, utc(9, 0), utc(9, 0)},
      {"an end before the start becomes the start", none(), utc(7, 0), none(), none(), local(13, 0),
       true, utc(7, 0), utc(7, 0)},
      {"the current start stays", utc(1, 0), utc(7, 0), none(), none(), local(16, 0), true,
       utc(7, 0), utc(9, 0)},
      {"the current end stays", none(), utc(7, 0), utc(10, 0), local(15, 0), none(), true,
       utc(8, 0), utc(10, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = EditBillableTimeWidget::onUpdateTime(c.orderTime, c.currentStart, c.currentEnd,
                                                          c.newStart, c.newEnd, clock);
    // An assert, because the lines below dereference the result. The row with nothing picked
    // expects no value and leaves through the continue.
    ASSERT_EQ(out.has_value(), c.reported);
    if (!out) continue;
    EXPECT_EQ(out->startTime, c.start);
    EXPECT_EQ(out->endTime, c.end);
    // Every reported row expects a start, even those where only an end was picked, so there is a
    // start to look at here.
    EXPECT_TRUE(out->startTime->isUtc());
    // Only the two times: price, log and discounted prices are the line's business.
    EXPECT_EQ(out->price, std::nullopt);
    EXPECT_EQ(out->log, std::nullopt);
    EXPECT_EQ(out->discountedPrice, std::nullopt);
  }
}

TEST(BillableTimeUpdate, FieldsShowTheShopsShortPatternInLocalTime) {
  ScopedTimeZone zone("ICT-7");
  const DateTime at = DateTime::utc(2025, 3, 3, 7, 5);  // 14:05 local
  // The currency decides the order: vnd puts the time first, usd the date. A missing time gives
  // dashes in place of both.
  EXPECT_EQ(DateTimePickerWidget::display(at, Currency::vnd), qs("14:05 03/03/25"));
  EXPECT_EQ(DateTimePickerWidget::display(at, Currency::usd), qs("03/03/25 14:05"));
  EXPECT_EQ(DateTimePickerWidget::display(std::nullopt, Currency::vnd), qs("--:--"));
}

// Pickers that record what they were opened with and answer what the test set.
struct PickerScript {
  // One entry per opening, so the size of the vector also tells how often a picker was opened.
  struct TimeCall {
    QTime initial;
    QString help;
  };
  struct DateCall {
    QDate initial, first, last;
  };
  std::vector<TimeCall> timeCalls;
  std::vector<DateCall> dateCalls;
  // When set, the time step asks for the date step before it answers, as a user would who switches
  // to the date from the time input.
  bool selectDate = false;
  // Empty stands for a picker closed without a choice; the same holds for the time.
  std::optional<QDate> date;
  std::optional<QTime> time;

  // A static coroutine that takes the script as a parameter: parameters are copied into the
  // coroutine frame, whereas the captures of a lambda coroutine would be gone once the lambda is.
  static QCoro::Task<std::optional<QTime>> timeStep(PickerScript* s, QTime initial,
                                                    std::function<void()> onSelectDate,
                                                    QString help) {
    s->timeCalls.push_back({initial, help});
    if (s->selectDate) onSelectDate();
    std::optional<QTime> answer = s->time;
    co_return answer;
  }
  static QCoro::Task<std::optional<QDate>> dateStep(PickerScript* s, QDate initial, QDate first,
                                                    QDate last) {
    s->dateCalls.push_back({initial, first, last});
    std::optional<QDate> answer = s->date;
    co_return answer;
  }
  // The functions keep a pointer to this script, so it must stay in place as long as a picker can
  // open. They read the answers when called, which lets a test change them between two clicks.
  BillableTimePickers pickers() {
    return {.time =
                [this](QWidget*, QTime initial, std::function<void()> onSelectDate, QString help) {
                  return timeStep(this, initial, std::move(onSelectDate), std::move(help));
                },
            .date = [this](QWidget*, QDate initial, QDate first,
                           QDate last) { return dateStep(this, initial, first, last); }};
  }
};

class BillableEditorTest : public CartViewRig {
 protected:
  // Mounts an editor wired to the script, with its reports appended to the fixture's vector. Sign
  // in first: the rights decide whether its fields react.
  EditBillableTimeWidget* editor(std::optional<DateTime> start, std::optional<DateTime> end,
                                 std::optional<DateTime> orderTime = std::nullopt) {
    return mount(new EditBillableTimeWidget(
        user, setting, orderTime, start, end,
        [this](BillableProductMetadata m) { reported.push_back(m); }, script.pickers()));
  }
  ScopedTimeZone zone{"ICT-7"};
  ScopedFixedClock clock{DateTime::utc(2025, 3, 3, 8, 30).microsecondsSinceEpoch()};
  PickerScript script;
  std::vector<BillableProductMetadata> reported;
};

TEST_F(BillableEditorTest, AStartPickedWithItsDateStepReportsTheLocalChoiceInUtc) {
  signIn({UserPermissionEnum::kiosk_change_time_service});
  // The end lies on 6 March so that the start picked for 5 March stays before it and the end is
  // reported unchanged.
  auto* w = editor(DateTime::utc(2025, 3, 3, 7, 5), DateTime::utc(2025, 3, 6, 1, 0));
  script.selectDate = true;
  script.date = QDate(2025, 3, 5);
  script.time = QTime(9, 30);
  click(w->startField());

  ASSERT_EQ(script.timeCalls.size(), 1u);
  EXPECT_EQ(script.timeCalls[0].initial, QTime(14, 5));
  EXPECT_EQ(script.timeCalls[0].help, qs("Enter start time"));
  ASSERT_EQ(script.dateCalls.size(), 1u);
  // The pickers open on the current start in local time: 07:05 UTC is 14:05 on 3 March. The day
  // range is the wide one, not cut off at the end time.
  EXPECT_EQ(script.dateCalls[0].initial, QDate(2025, 3, 3));
  EXPECT_EQ(script.dateCalls[0].first, QDate(1900, 1, 1));
  EXPECT_EQ(script.dateCalls[0].last, QDate(2100, 1, 1));
  ASSERT_EQ(reported.size(), 1u);
  // 5 March 09:30 local less seven hours is 02:30 UTC on the same day.
  EXPECT_EQ(reported[0].startTime, DateTime::utc(2025, 3, 5, 2, 30));
  EXPECT_EQ(reported[0].endTime, DateTime::utc(2025, 3, 6, 1, 0));
}

TEST_F(BillableEditorTest, TheEndPickerCannotGoBeforeTheStartAndADismissalChangesNothing) {
  signIn({UserPermissionEnum::kiosk_change_time_service});
  // No start: the cart line's editor shows now as the start, the end "--:--".
  auto* w = editor(std::nullopt, std::nullopt);
  // The fixed clock's 08:30 UTC, seven hours on.
  EXPECT_EQ(w->startField()->text(), qs("03/03/25 15:30"));
  EXPECT_EQ(w->endField()->text(), qs("--:--"));
  script.selectDate = true;
  script.date = std::nullopt;  // the date picker closed without a day
  script.time = std::nullopt;  // and the time input was dismissed
  click(w->endField());
  ASSERT_EQ(script.dateCalls.size(), 1u);
  EXPECT_EQ(script.timeCalls[0].help, qs("Enter end time"));
  // The earliest day offered is that of the shown start, although the line itself has none.
  EXPECT_EQ(script.dateCalls[0].first, QDate(2025, 3, 3));
  EXPECT_EQ(script.dateCalls[0].last, QDate(2100, 1, 1));
  EXPECT_TRUE(reported.empty());

  // Picking only an end on a line without a start takes now without seconds as the start.
  script.time = QTime(18, 0);
  // The date step still runs and still gives no day, so the end keeps 3 March: 18:00 local is
  // 11:00 UTC.
  click(w->endField());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].startTime, DateTime::utc(2025, 3, 3, 8, 30));
  EXPECT_EQ(reported[0].endTime, DateTime::utc(2025, 3, 3, 11, 0));
}

TEST_F(BillableEditorTest, OnlyTheRightOrTheManagerRoleOpensThePickers) {
  struct Case {
    const char* name;
    std::vector<UserPermissionEnum> rights;
    UserRole role;
    bool canEdit;
  };
  const std::vector<Case> cases = {
      {"the right", {UserPermissionEnum::kiosk_change_time_service}, UserRole::food_runner, true},
      {"a manager without the right", {}, UserRole::manager, true},
      {"neither", {UserPermissionEnum::kiosk_discount}, UserRole::food_runner, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(c.rights, false, c.role);
    // The script is shared by all rows, so earlier openings must be cleared for the count below to
    // belong to this row. The reports are left to add up.
    script.timeCalls.clear();
    script.time = QTime(10, 0);
    auto* w = editor(DateTime::utc(2025, 3, 3, 7, 0), std::nullopt);
    EXPECT_EQ(w->canEdit(), c.canEdit);
    click(w->startField());
    EXPECT_EQ(script.timeCalls.size(), c.canEdit ? 1u : 0u);
    // A field that cannot be edited is also out of the tab order, not just deaf to clicks.
    EXPECT_EQ(w->startField()->focusPolicy() == Qt::NoFocus, !c.canEdit);
    // Greyed or not, the times read on the shop's face.
    EXPECT_EQ(lowContrastTexts(w), QStringList());
    delete w;
  }
  // One report from each of the two rows that may edit, none from the third.
  EXPECT_EQ(reported.size(), 2u);
}

TEST_F(BillableEditorTest, KeyboardReachesBothFieldsAndEscapeClosesTheRealTimeInput) {
  signIn({UserPermissionEnum::kiosk_change_time_service});
  useCurrency(Currency::vnd);
  // No pickers are passed here, so the widget falls back on the application's own, which this test
  // needs.
  auto* w = mount(new EditBillableTimeWidget(
      user, setting, std::nullopt, DateTime::utc(2025, 3, 3, 7, 5), std::nullopt,
      [this](BillableProductMetadata m) { reported.push_back(m); }));
  EXPECT_EQ(w->startField()->text(), qs("14:05 03/03/25"));
  EXPECT_EQ(tabWalk(w->startField(), 1), QStringList({qs("billableStart"), qs("billableEnd")}));
  EXPECT_TRUE(w->endField()->ringShown());
  EXPECT_FALSE(w->startField()->ringShown());

  // Return opens the application's time input over the page; Escape closes it unanswered.
  const int depth = root->depth();
  QTest::keyClick(w->endField(), Qt::Key_Return);
  ASSERT_EQ(root->depth(), depth + 1);
  auto* picker = root->findChild<InputTimePicker*>();
  ASSERT_NE(picker, nullptr);
  QTest::keyClick(root->top()->widget(), Qt::Key_Escape);
  // Closing may need some turns of the event loop, hence the wait instead of a direct check.
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == depth; }, 2000));
  EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace zelmora::cart_view_test
