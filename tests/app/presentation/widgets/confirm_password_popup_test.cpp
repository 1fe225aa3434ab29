/*
 * Runs the PIN dialogs as coroutine tasks on a real Navigator, with a fake verifier in place of
 * the session holder. Each test starts a check, reaches the dialog as the top route's frame, types
 * and taps in it, and then waits for the task to finish. The fake stores the submitted PINs and
 * holds back its answers, so a test can look at the dialog while a check is pending. Toasts and
 * button throttling run on manual clocks shared through the fixture.
 */
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/widgets/digit_keypad.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using namespace std::chrono_literals;

// The session holder as the PIN checks see it: every call is recorded and answered by the test.
class FakeVerifier : public PinVerifier {
 public:
  // The callback is parked, not called, so the dialog stays in its waiting state until the test
  // answers with an error key or a manager id.
  void verifyManager(ManagerCallback callback, QString password) override {
    pins << password;
    managerCallback = std::move(callback);
  }
  QCoro::Task<bool> verifyPassword(QString pin) override {
    pins << pin;
    // Suspends the check until the test opens the gate, which leaves time to observe the loading
    // overlay.
    co_await gate.wait();
    // Read after the wait, so the answer is the value set at the moment the check resumes, not
    // when it began.
    co_return passwordAnswer;
  }
  void switchAccount(QString pin, std::function<void(std::optional<QString>)> callback) override {
    pins << pin;
    switchCallback = std::move(callback);
  }

  QStringList pins;
  // Tests take this out with std::exchange, which leaves the slot empty. A later check that it is
  // set therefore proves that a new request was made.
  ManagerCallback managerCallback;
  std::function<void(std::optional<QString>)> switchCallback;
  zelmora_test::CoroGate gate;
  bool passwordAnswer = false;
};

// Keeps pause and resume in one list, so a test can check their order as well as their number.
class FakeIdle : public IdlePause {
 public:
  void pauseForDialog() override { calls << u"pause"_s; }
  void resumeFromDialog() override { calls << u"resume"_s; }
  QStringList calls;
};

class PinTest : public testing::Test {
 protected:
  PinTest() {
    // The scheduler is set on the ToastHost class, not on one instance, so the destructor has to
    // reset it or it would carry over into the next test.
    ToastHost::setScheduler(toastClock);
    root = new Navigator;
    root->resize(Scale::kDesignSize);
    // The route's builder fills in page, which the tests pass to the dialogs as their starting
    // widget.
    root->open(
        std::make_unique<Route>(RouteSettings{u"home"_s}, [this] { return page = new QWidget; }));
    root->show();
  }
  ~PinTest() override {
    // The widgets go first, while the manual toast clock is still installed and the scoped scale
    // and throttle members are still alive.
    delete root;
    ToastHost::setScheduler(nullptr);
  }

  // Depth 1 is the home route alone, so null means that no dialog is open or that the top widget
  // is not a modal frame.
  ModalFrame* frame() const {
    return root->depth() > 1 ? dynamic_cast<ModalFrame*>(root->top()->widget()) : nullptr;
  }
  // Needs an open dialog, because the result of frame() is used without a null check. The same
  // holds for button() and key().
  QLineEdit* pinInput() const { return frame()->findChild<QLineEdit*>(u"pinInput"_s); }
  ButtonContainer* button(const char* name) const {
    return frame()->findChild<ButtonContainer*>(QString::fromLatin1(name));
  }
  // The throttle clock moves by hand, so 300 ms are added after each click to let the next one
  // through. A failed ASSERT here leaves only this helper, not the calling test.
  void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
    throttle.clock->advance(300ms);
  }
  void key(const QString& k) { tap(frame()->findChild<InkwellWidget*>(u"key_"_s + k)); }
  // Callers read the result with value(0), which gives an empty string when there is no toast, so
  // a missing message fails the comparison instead of indexing past the end.
  QStringList toastTexts() {
    QStringList out;
    for (auto* toast : ToastHost::of(root)->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> toastClock =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  std::shared_ptr<FakeVerifier> verifier = std::make_shared<FakeVerifier>();
  Navigator* root;
  QWidget* page = nullptr;
};

TEST_F(PinTest, PopupFieldKeepsDigitsHidesThemAndRequiresAValue) {
  auto done = zelmora_test::start(verifyManager(page, verifier));
  ASSERT_NE(frame(), nullptr);
  auto* input = pinInput();
  auto* confirm = button("confirmButton");
  auto* error = frame()->findChild<ThemedLabel*>(u"pinError"_s);
  // isVisibleTo asks about the label relative to the frame, so the answer doesn't depend on the
  // frame itself being on screen.
  EXPECT_FALSE(error->isVisibleTo(frame())) << "an untouched field shows no error";
  EXPECT_TRUE(confirm->options().disabled);
  EXPECT_EQ(input->echoMode(), QLineEdit::Password);

  input->setFocus();
  QTest::keyClicks(input, u"1a2-3"_s);
  EXPECT_EQ(input->text(), u"123"_s);
  // QLineEdit::setText is not held back by a validator, so the digit filter must also act on text
  // set in one go: 12x34 becomes 1234.
  input->setText(u"12x34"_s);  // a paste
  EXPECT_EQ(input->text(), u"1234"_s);
  EXPECT_FALSE(confirm->options().disabled);

  tap(frame()->findChild<QWidget*>(u"togglePin"_s));
  EXPECT_EQ(input->echoMode(), QLineEdit::Normal);
  tap(frame()->findChild<QWidget*>(u"togglePin"_s));
  EXPECT_EQ(input->echoMode(), QLineEdit::Password);

  // Emptying a field that has held text counts as touched, so the error now shows, unlike at the
  // start.
  input->clear();
  EXPECT_TRUE(error->isVisibleTo(frame()));
  EXPECT_TRUE(confirm->options().disabled);
  tap(confirm);
  EXPECT_TRUE(verifier->pins.isEmpty()) << "nothing is sent without a PIN";

  // Return with no PIN sends nothing either.
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_TRUE(verifier->pins.isEmpty());

  tap(button("cancelButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  EXPECT_EQ(done->get(), QString()) << "a cancelled check grants nothing";
}

TEST_F(PinTest, ManagerPopupStaysOpenOnErrorsAndAnswersTheApprovingManager) {
  struct Case {
    const char* errorKey;
    QString message;
  } errors[] = {{"user_not_manager", u"User not manager!"_s},
                {"user_incorrect_password", u"Incorrect PIN, please try again!"_s},
                {"error", u"Something went wrong, please try again!"_s}};
  auto done = zelmora_test::start(verifyManager(page, verifier));
  ASSERT_NE(frame(), nullptr);
  // The frame also covers the area around the dialog, so a point near its corner is a tap outside.
  QTest::mouseClick(frame(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(root->depth(), 2) << "a tap outside does not close it";
  pinInput()->setText(u"2468"_s);
  for (const auto& c : errors) {
    SCOPED_TRACE(c.errorKey);
    tap(button("confirmButton"));
    ASSERT_TRUE(verifier->managerCallback);
    // An error key with no manager id is a refusal. Emptying the slot before the call makes the
    // next pass wait for its own request.
    std::exchange(verifier->managerCallback, {})(QString::fromLatin1(c.errorKey), {});
    EXPECT_EQ(root->depth(), 2);
    EXPECT_EQ(toastTexts().value(0), c.message);
    EXPECT_EQ(pinInput()->text(), u"2468"_s) << "the PIN stays for another try";
  }
  // Return in the field confirms as the button does.
  QTest::keyClick(pinInput(), Qt::Key_Return);
  // This key press did not go through tap(), so the throttle clock has to be moved here.
  throttle.clock->advance(300ms);
  ASSERT_TRUE(verifier->managerCallback);
  // No error together with an id means approval, and that id becomes the result of the task.
  std::exchange(verifier->managerCallback, {})(std::nullopt, u"manager-7"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  EXPECT_EQ(done->get(), u"manager-7"_s);
  // Three refused attempts and the one sent with Return make four submissions of the same PIN.
  EXPECT_EQ(verifier->pins, QStringList(4, u"2468"_s));
}

TEST_F(PinTest, OwnPinCheckAnswersTrueOnlyWhenAccepted) {
  auto done = zelmora_test::start(verifyPassword(page, verifier));
  ASSERT_NE(frame(), nullptr);
  auto* popup = frame()->findChild<VerifyPasswordPopup*>();
  pinInput()->setText(u"1111"_s);
  verifier->passwordAnswer = false;
  tap(button("confirmButton"));
  EXPECT_TRUE(popup->loaderVisible()) << "the overlay covers the check";
  verifier->gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->loaderVisible(); }, 2000));
  EXPECT_EQ(toastTexts().value(0), u"Incorrect PIN!"_s);
  EXPECT_EQ(root->depth(), 2);

  // The gate was opened once and is not closed again, so the second check runs straight through
  // and only the answer has to change.
  verifier->passwordAnswer = true;
  pinInput()->setText(u"2222"_s);
  tap(button("confirmButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  EXPECT_TRUE(done->get());
  EXPECT_EQ(verifier->pins, (QStringList{u"1111"_s, u"2222"_s}));
}

TEST_F(PinTest, CancelledOwnPinCheckIsFalse) {
  auto done = zelmora_test::start(verifyPassword(page, verifier));
  tap(button("cancelButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  EXPECT_FALSE(done->get());
}

TEST_F(PinTest, NonDismissibleSwitchClosesOnlyOnAnAcceptedPin) {
  FakeIdle idle;
  auto done =
      zelmora_test::start(switchAccountWithIdlePause(page, verifier, [&idle] { return &idle; }));
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(idle.calls, QStringList{u"pause"_s});
  EXPECT_EQ(button("cancelButton"), nullptr);
  EXPECT_EQ(static_cast<BasePopup*>(frame())->closeButton(), nullptr);
  QTest::mouseClick(frame(), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::keyClick(frame(), Qt::Key_Escape);
  EXPECT_EQ(root->depth(), 2);

  pinInput()->setText(u"5555"_s);
  tap(button("confirmButton"));
  std::exchange(verifier->switchCallback, {})(u"user_not_found"_s);
  EXPECT_EQ(toastTexts().value(0), u"User not found, please try again!"_s);
  EXPECT_EQ(root->depth(), 2);
  tap(button("confirmButton"));
  std::exchange(verifier->switchCallback, {})(std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  done->get();
  EXPECT_EQ(idle.calls, (QStringList{u"pause"_s, u"resume"_s}));
}

TEST_F(PinTest, SwitchWithoutAnIdleDetectorStillWorks) {
  // The getter throws, which must neither stop the popup from opening nor reach the caller. The
  // final true brings back the cancel button that the previous test, without it, finds missing.
  auto done = zelmora_test::start(switchAccountWithIdlePause(
      page, verifier, []() -> IdlePause* { throw std::runtime_error("no detector"); }, true));
  ASSERT_NE(frame(), nullptr);
  tap(button("cancelButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  EXPECT_NO_THROW(done->get());
}

TEST_F(PinTest, ManagerSheetTakesTheKeypadOnlyAndForgetsThePinWhenClosed) {
  auto done = zelmora_test::start(verifyManagerV2(page, verifier));
  ASSERT_NE(dynamic_cast<BaseBottomSheet*>(frame()), nullptr);
  auto* input = pinInput();
  EXPECT_TRUE(input->isReadOnly());
  EXPECT_EQ(input->placeholderText(), u"Input manager PIN"_s);
  // The keyboard types through the keypad's rules, as its keys do.
  QTest::keyClicks(input, u"7a7"_s);
  EXPECT_EQ(input->text(), u"77"_s);
  QTest::keyClick(input, Qt::Key_Backspace);
  QTest::keyClick(input, Qt::Key_Backspace);
  EXPECT_EQ(input->text(), QString());

  // Traced key by key: 1, then 100, 1009, 100 after the delete, and 1003. The 00 key adds two
  // digits while delete removes one.
  for (const char* k : {"1", "00", "9", "delete", "3"}) key(QString::fromLatin1(k));
  EXPECT_EQ(input->text(), u"1003"_s);
  // Ten presses of 00 would add twenty digits, so the length must stop at the keypad's limit.
  for (int i = 0; i < 10; ++i) key(u"00"_s);
  EXPECT_EQ(input->text().size(), DigitKeypad::kMaxLength);
  // The empty-field error expected next relies on twelve deletes being enough for a full field.
  for (int i = 0; i < 12; ++i) key(u"delete"_s);
  EXPECT_TRUE(frame()->findChild<ThemedLabel*>(u"pinError"_s)->isVisibleTo(frame()));
  EXPECT_TRUE(button("confirmButton")->options().disabled);

  key(u"4"_s);
  key(u"2"_s);
  tap(button("confirmButton"));
  ASSERT_TRUE(verifier->managerCallback);
  EXPECT_EQ(verifier->pins, QStringList{u"42"_s});
  // The field may be destroyed along with the sheet. QPointer turns null in that case, so both a
  // deleted field and an emptied one pass.
  QPointer<QLineEdit> watched(input);
  std::exchange(verifier->managerCallback, {})(std::nullopt, u"m-1"_s);
  EXPECT_TRUE(!watched || watched->text().isEmpty()) << "the PIN is gone once the sheet closes";
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  EXPECT_EQ(done->get(), u"m-1"_s);
}

TEST_F(PinTest, ManagerSheetDismissedGrantsNothingAndALateAnswerIsIgnored) {
  auto done = zelmora_test::start(verifyManagerV2(page, verifier));
  key(u"8"_s);
  tap(button("confirmButton"));
  // The callback is kept beyond the life of the sheet, to be called after the dismissal.
  auto late = std::exchange(verifier->managerCallback, {});
  static_cast<ModalFrame*>(frame())->dismiss();
  // Waits for the result and for the route to leave the stack, since either could come first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done && root->depth() == 1; }, 2000));
  EXPECT_EQ(done->get(), QString());
  late(std::nullopt, u"m-2"_s);  // the sheet is gone: nothing happens
  EXPECT_EQ(root->depth(), 1);
  ScreenBase().hideLoading();
}

}  // namespace
}  // namespace zelmora
