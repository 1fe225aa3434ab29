/*
 * Checks how a date and time field turns the pickers' answers into its value, which arguments it
 * opens them with, and how it writes the value as text. Answers plays the pickers: its lambdas
 * record what they were given and finish without suspending, so running onShowPicker gives the
 * outcome in one go. The table test compares the returned result with the stored value and counts
 * time picker calls and change callbacks. The two plain tests read back the recorded arguments and
 * the formatted text.
 */
#include "app/basekit/date_time_field_state.h"

#include <gtest/gtest.h>

#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using zelmora::DateInputType;
using zelmora::DatePickers;
using zelmora::DateTimeFieldState;

namespace {

// Pickers that answer at once with what the test set, and record what they were asked.
struct Answers {
  // No value means that the user cancelled that picker.
  std::optional<QDate> day;
  std::optional<QTime> time;
  int dateCalls = 0;
  int timeCalls = 0;
  QDate dateInitial, first, last;
  QTime timeInitial;

  // Both lambdas capture this, so the Answers object must stay in place and outlive the field that
  // holds the pickers; the tests declare it first for that reason. The answers are read when a
  // picker is called, so a test may still set day after the field has been built.
  DatePickers pickers() {
    return {[this](QDate initial, QDate f, QDate l) -> QCoro::Task<std::optional<QDate>> {
              ++dateCalls;
              dateInitial = initial;
              first = f;
              last = l;
              co_return day;
            },
            [this](QTime initial) -> QCoro::Task<std::optional<QTime>> {
              ++timeCalls;
              timeInitial = initial;
              co_return time;
            }};
  }
};

struct PickCase {
  const char* name;
  DateInputType type;
  // The value the field holds before the pickers open; none stands for an empty field.
  std::optional<QDateTime> current;
  std::optional<QDate> day;
  std::optional<QTime> time;
  std::optional<QDateTime> result;
  // Expected openings of the time picker: 0 for a date-only field, and also 0 when the date picker
  // of a combined field is cancelled, since that ends the whole pick.
  int timeCalls;
};

// Its time is neither midnight nor noon, so a part kept from the old value can be told from one
// the field filled in.
const QDateTime kOld(QDate(2024, 3, 9), QTime(14, 30));

class PickerOutcomes : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickerOutcomes, ResultOfThePickers) {
  const PickCase& c = GetParam();
  Answers answers{c.day, c.time};
  int changes = 0;
  DateTimeFieldState field(u"when"_s, c.current, c.type, answers.pickers(), {},
                           [&](const std::optional<QDateTime>&) { ++changes; });
  const auto result = zelmora_test::runTask(field.onShowPicker());
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(field.value(), c.result);
  EXPECT_EQ(answers.timeCalls, c.timeCalls);
  EXPECT_EQ(changes, 1) << "applied even when nothing changed";
}

// A cancelled time keeps the old one (14:30 on the new day), or gives midnight when there was no
// value. A time-only field puts its time on 1 January of year 1. Seconds from the picker are
// dropped: 8:05:59 becomes 8:05. The names become part of the test names, so they must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, PickerOutcomes,
    ::testing::Values(PickCase{"dayChosen", DateInputType::date, std::nullopt, QDate(2024, 5, 1),
                               std::nullopt, QDateTime(QDate(2024, 5, 1), QTime(0, 0)), 0},
                      PickCase{"dayCancelledEmpty", DateInputType::date, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, 0},
                      PickCase{"newDayTimeCancelled", DateInputType::both, kOld, QDate(2024, 5, 1),
                               std::nullopt, QDateTime(QDate(2024, 5, 1), QTime(14, 30)), 1},
                      PickCase{"dayNoValueTimeCancelled", DateInputType::both, std::nullopt,
                               QDate(2024, 5, 1), std::nullopt,
                               QDateTime(QDate(2024, 5, 1), QTime(0, 0)), 1},
                      PickCase{"dateCancelledKeepsOld", DateInputType::both, kOld, std::nullopt,
                               QTime(9, 0), kOld, 0},
                      PickCase{"both", DateInputType::both, kOld, QDate(2025, 1, 2),
                               QTime(8, 5, 59), QDateTime(QDate(2025, 1, 2), QTime(8, 5)), 1},
                      PickCase{"timeOnYearOne", DateInputType::time, std::nullopt, std::nullopt,
                               QTime(7, 45), QDateTime(QDate(1, 1, 1), QTime(7, 45)), 1},
                      PickCase{"timeCancelledKeepsTime", DateInputType::time,
                               QDateTime(QDate(1, 1, 1), QTime(7, 45)), std::nullopt, std::nullopt,
                               QDateTime(QDate(1, 1, 1), QTime(7, 45)), 1},
                      PickCase{"timeCancelledEmpty", DateInputType::time, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateTimeFieldState, PickersStartFromTheValueWithinTheLimits) {
  Answers answers;
  DateTimeFieldState birthday(u"dob"_s, std::nullopt, DateInputType::both, answers.pickers(), {},
                              {}, std::nullopt, QDate(2026, 12, 15));
  // The time stays unanswered, which counts as cancelled; the time picker is still opened, so its
  // initial time is recorded.
  answers.day = QDate(2000, 2, 29);
  zelmora_test::runTask(birthday.onShowPicker());
  EXPECT_EQ(answers.first, QDate(1900, 1, 1));
  EXPECT_EQ(answers.last, QDate(2026, 12, 15));
  EXPECT_EQ(answers.dateInitial, QDate::currentDate()) << "no value: today";
  EXPECT_EQ(answers.timeInitial, QTime(12, 0)) << "no value: noon";

  // The second field uses the same Answers, so its pick overwrites the recorded arguments; the
  // checks for the first field have to come before it.
  DateTimeFieldState invoice(u"inv"_s, kOld, DateInputType::both, answers.pickers());
  zelmora_test::runTask(invoice.onShowPicker());
  EXPECT_EQ(answers.dateInitial, kOld.date());
  EXPECT_EQ(answers.timeInitial, kOld.time());
  // Without a limit of its own the field lets the date picker run up to this day.
  EXPECT_EQ(answers.last, QDate(2100, 1, 1));
}

TEST(DateTimeFieldState, TextFollowsTheFormat) {
  Answers answers;
  DateTimeFieldState invoice(u"inv"_s, kOld, DateInputType::both, answers.pickers(), {}, {},
                             u"HH:mm, dd/MM/yyyy"_s);
  // The given format replaces the default one, and dd and MM pad to two digits: 9 March is written
  // 09/03.
  EXPECT_EQ(invoice.text(), u"14:30, 09/03/2024"_s);
  invoice.didChange(std::nullopt);
  EXPECT_EQ(invoice.text(), u""_s);

  // The language decides the order of day and month. The time-only default has no seconds, while
  // the combined default has them.
  EXPECT_EQ(DateTimeFieldState::defaultFormat(DateInputType::date, u"en"_s), u"M/d/yyyy"_s);
  EXPECT_EQ(DateTimeFieldState::defaultFormat(DateInputType::date, u"vi"_s), u"d/M/yyyy"_s);
  EXPECT_EQ(DateTimeFieldState::defaultFormat(DateInputType::time, u"en"_s), u"HH:mm"_s);
  EXPECT_EQ(DateTimeFieldState::defaultFormat(DateInputType::both, u"en"_s),
            u"M/d/yyyy HH:mm:ss"_s);
}

}  // namespace
