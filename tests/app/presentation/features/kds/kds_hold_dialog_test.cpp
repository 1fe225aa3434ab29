// The put-on-hold dialog on a fixed clock: what "Confirm" sends for a preset, a timer and a
// chosen moment, the read-outs, what a switch of type keeps and resets, a moment that passes
// while the dialog is open, keys, contrast and screenshots.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpinBox>

#include "app/presentation/features/kds/widgets/kds_hold_dialogs.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora_test {
namespace {

using namespace zelmora;

constexpr qint64 kHoldNowMs = 1'772'445'600'000;  // 2026-03-02 10:00:00 UTC

class KdsHoldDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = std::make_unique<KDSPutOrderOnHoldModal>(
        [this](DateTime until) { sent.push_back(until.millisecondsSinceEpoch()); }, timers);
    dialog->resize(1000, 620);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  void choose(KDSOrderOnHoldType type) {
    throttle.clock->advance(std::chrono::seconds(1));
    QWidget* card = dialog->optionCard(type);
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
  }
  bool confirmEnabled() const { return !dialog->confirmButton()->options().disabled; }
  void confirm() {
    throttle.clock->advance(std::chrono::seconds(1));  // past the tap throttle's window
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton, {},
                      dialog->confirmButton()->rect().center());
  }
  // Moves the clock and lets the dialog's one-second re-check run.
  void wait(std::chrono::milliseconds by) {
    clock->advance(std::chrono::duration_cast<std::chrono::microseconds>(by).count());
    timers->advance(by);
  }
  static QString local(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s);
  }

  ScopedThrottleClock throttle;
  ScopedFixedClock clock{kHoldNowMs * 1000};
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::unique_ptr<KDSPutOrderOnHoldModal> dialog;
  std::vector<qint64> sent;
};

TEST_F(KdsHoldDialogTest, PresetsSendNowPlusTheirMinutes) {
  EXPECT_EQ(dialog->choice().type(), KDSOrderOnHoldType::preset);
  EXPECT_EQ(dialog->readOutText(), u"5:00"_s);
  ASSERT_TRUE(confirmEnabled());
  confirm();
  ASSERT_EQ(sent, std::vector<qint64>{kHoldNowMs + 5 * 60'000});
  confirm();  // once only
  EXPECT_EQ(sent.size(), 1u);

  SetUp();
  sent.clear();
  QListWidget* presets = dialog->presetPicker();
  EXPECT_EQ(presets->count(), 12);
  presets->setCurrentRow(11);
  EXPECT_EQ(dialog->readOutText(), u"60:00"_s);
  wait(10s);
  confirm();
  EXPECT_EQ(sent, std::vector<qint64>{kHoldNowMs + 10'000 + 60 * 60'000});
}

TEST_F(KdsHoldDialogTest, TheTimerNeedsAMinuteAndReadsHoursAndMinutes) {
  choose(KDSOrderOnHoldType::custom_time);
  EXPECT_EQ(dialog->readOutText(), u"00:00"_s);
  EXPECT_FALSE(confirmEnabled());
  confirm();
  EXPECT_TRUE(sent.empty());
  dialog->minutesPicker()->setValue(1);
  EXPECT_EQ(dialog->readOutText(), u"00:01"_s);
  EXPECT_TRUE(confirmEnabled());
  dialog->hoursPicker()->setValue(1);
  dialog->minutesPicker()->setValue(30);
  EXPECT_EQ(dialog->readOutText(), u"01:30"_s);
  confirm();
  EXPECT_EQ(sent, std::vector<qint64>{kHoldNowMs + 90 * 60'000});
}

TEST_F(KdsHoldDialogTest, AChosenMomentStartsFiveMinutesAheadAndIgnoresThePast) {
  dialog->presetPicker()->setCurrentRow(2);
  choose(KDSOrderOnHoldType::custom_time);
  dialog->minutesPicker()->setValue(20);
  choose(KDSOrderOnHoldType::custom_date_time);
  EXPECT_EQ(dialog->readOutText(), local(kHoldNowMs + 5 * 60'000));
  EXPECT_TRUE(confirmEnabled());
  // A moment already past on the wheel is not taken.
  dialog->dateTimePicker()->setDateTime(QDateTime::fromMSecsSinceEpoch(kHoldNowMs - 60'000));
  EXPECT_EQ(dialog->readOutText(), local(kHoldNowMs + 5 * 60'000));
  dialog->dateTimePicker()->setDateTime(QDateTime::fromMSecsSinceEpoch(kHoldNowMs + 3'600'000));
  EXPECT_EQ(dialog->readOutText(), local(kHoldNowMs + 3'600'000));

  // The other types kept their values; back on the moment it starts afresh from now.
  choose(KDSOrderOnHoldType::preset);
  EXPECT_EQ(dialog->readOutText(), u"15:00"_s);
  choose(KDSOrderOnHoldType::custom_time);
  EXPECT_EQ(dialog->readOutText(), u"00:20"_s);
  wait(2min);
  choose(KDSOrderOnHoldType::custom_date_time);
  EXPECT_EQ(dialog->readOutText(), local(kHoldNowMs + 7 * 60'000));
  confirm();
  EXPECT_EQ(sent, std::vector<qint64>{kHoldNowMs + 7 * 60'000});
}

TEST_F(KdsHoldDialogTest, AMomentThatPassesWhileOpenCannotBeSent) {
  choose(KDSOrderOnHoldType::custom_date_time);
  ASSERT_TRUE(confirmEnabled());
  wait(4min);
  EXPECT_TRUE(confirmEnabled());
  wait(61s);  // the chosen moment is behind now
  EXPECT_FALSE(confirmEnabled());
  dialog->onConfirm();  // and a tap that raced the re-check sends nothing
  EXPECT_TRUE(sent.empty());
}

// The moment sent is the minute the field shows, with zero seconds, though the clock is not on a
// whole minute; digits typed into a section count once the entry is done, so a day typed "1",
// "5" does not stop at the 1st, already past.
TEST_F(KdsHoldDialogTest, AChosenMomentIsTheMinuteShownAndTakesTypedDigits) {
  wait(17'713ms);
  choose(KDSOrderOnHoldType::custom_date_time);
  EXPECT_EQ(dialog->choice().selectedMs(), kHoldNowMs + 5 * 60'000);
  QDateTimeEdit* picker = dialog->dateTimePicker();
  picker->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->hasFocus(); }, 1000));
  picker->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClick(picker, Qt::Key_1);
  wait(1s);  // the re-check each second leaves the typing alone
  QTest::keyClick(picker, Qt::Key_5);
  QTest::keyClick(picker, Qt::Key_Tab);  // done
  QDateTime wanted = QDateTime::fromMSecsSinceEpoch(kHoldNowMs + 5 * 60'000).toLocalTime();
  wanted.setDate(QDate(wanted.date().year(), wanted.date().month(), 15));
  EXPECT_EQ(dialog->readOutText(), local(wanted.toMSecsSinceEpoch()));
  confirm();
  ASSERT_EQ(sent, std::vector<qint64>{wanted.toMSecsSinceEpoch()});
  EXPECT_EQ(sent[0] % 60'000, 0);
}

// The moment confirmed is the one the field shows, though the typing ended in its last section
// and the field still has the focus (its entry not yet taken), by the pointer and by Return; a
// moment typed that is already past is put back in the field and nothing is sent.
TEST_F(KdsHoldDialogTest, AMomentTypedUpToTheLastSectionIsTheOneConfirmed) {
  struct Case {
    const char* name;
    bool byReturn;
    int days;  // from today
  };
  for (const Case& c :
       {Case{"pointer", false, 1}, Case{"Return", true, 1}, Case{"past, pointer", false, -1}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    sent.clear();
    choose(KDSOrderOnHoldType::custom_date_time);
    const qint64 chosen = dialog->choice().selectedMs();
    QDateTimeEdit* picker = dialog->dateTimePicker();
    picker->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->hasFocus(); }, 1000));
    QDateTime wanted = QDateTime::fromMSecsSinceEpoch(kHoldNowMs).toLocalTime().addDays(c.days);
    wanted.setTime(QTime(8, 30));
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(picker, wanted.toString(u"dd"_s));
    picker->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(picker, u"08"_s);
    picker->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(picker, u"30"_s);
    ASSERT_TRUE(picker->hasFocus());
    if (c.byReturn) {
      QTest::keyClick(picker, Qt::Key_Return);
    } else {
      confirm();  // a pointer tap leaves the focus where it is
    }
    if (c.days > 0) {
      EXPECT_EQ(sent, std::vector<qint64>{wanted.toMSecsSinceEpoch()});
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(picker->dateTime().toMSecsSinceEpoch(), chosen);
    }
  }
}

TEST_F(KdsHoldDialogTest, KeysChooseAndReturnConfirms) {
  dialog->optionCard(KDSOrderOnHoldType::preset)->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return dialog->optionCard(KDSOrderOnHoldType::preset)->hasFocus(); }, 2000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog->optionCard(KDSOrderOnHoldType::custom_time));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(dialog->choice().type(), KDSOrderOnHoldType::custom_time);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // a zero timer: nothing
  EXPECT_TRUE(sent.empty());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(dialog->choice().type(), KDSOrderOnHoldType::custom_date_time);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(sent, std::vector<qint64>{kHoldNowMs + 5 * 60'000});
}

TEST_F(KdsHoldDialogTest, TextsReadAndScreenshots) {
  for (auto [name, fg, bg] :
       {std::tuple{"chosen card", AppColors::primary, KDSPutOrderOnHoldModal::kSelectedFill},
        std::tuple{"idle title", AppColors::text, KDSPutOrderOnHoldModal::kIdleFill},
        std::tuple{"idle description", AppColors::secondaryText, KDSPutOrderOnHoldModal::kIdleFill},
        std::tuple{"read-out", AppColors::primary, KDSPutOrderOnHoldModal::kIdleFill}})
    EXPECT_GE(contrastRatio(fg, bg), 4.5) << name;
  const QString folder = binPath(u"screenshots");
  QDir().mkpath(folder);
  for (QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    Scale::instance().setWindowSize(size);
    SetUp();
    dialog->resize(size.width() * 8 / 10, size.height() * 7 / 10);
    for (auto [type, name] : {std::pair{KDSOrderOnHoldType::preset, "preset"},
                              std::pair{KDSOrderOnHoldType::custom_time, "timer"},
                              std::pair{KDSOrderOnHoldType::custom_date_time, "moment"}}) {
      choose(type);
      QCoreApplication::processEvents();
      EXPECT_TRUE(zelmora_test::writePng(
          dialog->grab(), folder + u"/kds_hold_dialog_%1_%2x%3.png"_s.arg(QLatin1String(name))
                                       .arg(size.width())
                                       .arg(size.height())));
    }
  }
  Scale::instance().setWindowSize(Scale::kDesignSize);
}

}  // namespace
}  // namespace zelmora_test
