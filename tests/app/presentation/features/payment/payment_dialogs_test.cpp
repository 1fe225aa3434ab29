/*
 * Opens the payment dialogs over a page in a test window, checks their texts, buttons, keyboard,
 * countdown and closing, and then takes pictures of them at three window sizes. An open dialog
 * sits on the root navigator above the page, so depth 2 means open and depth 1 means closed, which
 * shows whether the dialog or its caller does the closing. The functions that open dialogs are
 * coroutines whose done flag turns true once the popup has gone, so a test pops a dialog that
 * stays open before waiting for that flag. The countdown and the tap throttle run on virtual
 * clocks that the tests advance, while the fade-in and the end of a coroutine are awaited in real
 * time.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/features/payment/sheets/amount_changed_dialog.h"
#include "app/presentation/features/payment/sheets/complete_billable_time_dialog.h"
#include "app/presentation/features/payment/sheets/handle_navigate_payment_dialog.h"
#include "app/presentation/features/payment/sheets/payment_fail_dialog.h"
#include "app/presentation/features/payment/sheets/payment_method_dialog.h"
#include "app/presentation/features/payment/sheets/payment_qr_code_dialog.h"
#include "app/presentation/features/payment/sheets/wait_for_payment_dialog.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/themed_label.h"
#include "payment_dialog_rig.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace payment_test;
using namespace std::chrono_literals;

// ---- notice dialogs -------------------------------------------------------------------------

TEST(PaymentNoticeDialogs, TextsButtonsAndWhoClosesWhat) {
  // Callbacks that ran, each with the root navigator's depth when it ran (1: after the dialog
  // closed; 2: with it open).
  using Ran = std::vector<std::pair<QString, int>>;
  struct Dialog {
    const char* name;  // the content's object name
    // The second argument records a callback by name. The dialogs that take callbacks wrap it in
    // them; the failure dialogs have none to pass and ignore it.
    std::function<QCoro::Task<>(QWidget*, std::function<void(const char*)>)> open;
    const char* message;
    std::vector<const char*> buttons;  // object names, in reading order
    QStringList labels;
  };
  // An empty message makes the dialog show its default text, "Payment failed!".
  const Dialog fail{"paymentFailDialog",
                    [](QWidget* c, auto) { return paymentFailDialog(c, QString()); },
                    "Payment failed!",
                    {"cancelButton"},
                    {"Cancel"}};
  const Dialog failWithText{
      "paymentFailDialog",
      [](QWidget* c, auto) { return paymentFailDialog(c, qs("Card declined")); },
      "Card declined",
      {"cancelButton"},
      {"Cancel"}};
  // The callback only records its name and pops nothing, so a depth of 2 after the tap shows that
  // the dialog did not close itself.
  const Dialog amount{
      "amountChangedDialog",
      [](QWidget* c, auto ran) { return amountChangedDialog(c, [ran] { ran("confirm"); }); },
      "The order amount has been changed, please try again!",
      {"confirmButton"},
      {"Confirm"}};
  const Dialog back{"navigateBackDialog",
                    [](QWidget* c, auto ran) {
                      return handlePaymentNavigateBackDialog(c, [ran] { ran("confirm"); });
                    },
                    "Want to cancel a payment?",
                    {"cancelButton", "confirmButton"},
                    {"Close", "Confirm"}};
  // This dialog takes two callbacks, Back first and Confirm second. The differing recorded names
  // would reveal a swap.
  const Dialog billable{"completeBillableDialog",
                        [](QWidget* c, auto ran) {
                          return completeBillableTimeDialog(
                              c, [ran] { ran("back"); }, [ran] { ran("confirm"); });
                        },
                        "You need to complete billable time before payment",
                        {"cancelButton", "confirmButton"},
                        {"Back", "Confirm"}};
  // Each case taps one button of one dialog. The dialog member is a reference to a constant above,
  // so both variants of a two-button dialog share one description.
  const struct {
    const char* name;
    const Dialog& dialog;
    const char* tapped;
    bool closes;
    Ran ran;
  } cases[] = {
      {"empty failure message", fail, "cancelButton", true, {}},
      {"failure message as given", failWithText, "cancelButton", true, {}},
      {"amount changed: Confirm leaves closing to the caller",
       amount,
       "confirmButton",
       false,
       {{"confirm", 2}}},
      {"leaving: Close only closes", back, "cancelButton", true, {}},
      {"leaving: Confirm closes, then runs", back, "confirmButton", true, {{"confirm", 1}}},
      {"billable: Back runs and stays", billable, "cancelButton", false, {{"back", 2}}},
      {"billable: Confirm runs and stays", billable, "confirmButton", false, {{"confirm", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogRig rig;
    Ran ran;
    // The recorder reads the depth while the callback runs, not afterwards. That is how
    // {"confirm", 1} (closed first, then ran) differs from {"confirm", 2} (ran with the dialog
    // still open).
    auto done = zelmora_test::start(c.dialog.open(
        rig.page, [&](const char* what) { ran.emplace_back(qs(what), rig.root->depth()); }));
    ASSERT_NE(rig.popup(), nullptr) << "on the root navigator";
    EXPECT_NE(rig.find(c.dialog.name), nullptr);
    EXPECT_EQ(rig.popup()->closeButton(), nullptr) << "no close icon";
    EXPECT_EQ(rig.find<ThemedLabel>("message")->text(), qs(c.dialog.message));
    QStringList labels;
    for (const char* name : c.dialog.buttons) {
      ASSERT_NE(rig.button(name), nullptr) << name;
      labels << rig.button(name)->text();
    }
    // The labels were gathered in the order of the button names, so this also ties each text to
    // its object name: cancelButton reads "Close" in one dialog and "Back" in another.
    EXPECT_EQ(labels, c.dialog.labels);
    rig.waitShown();
    EXPECT_EQ(lowContrastTexts(rig.root), QStringList());

    // This comes before the button tap, while the dialog is certainly open, so the depth of 2 and
    // the empty list can only be the result of the outside tap.
    rig.tapOutside();
    EXPECT_EQ(rig.root->depth(), 2) << "a tap outside closes nothing";
    EXPECT_TRUE(ran.empty());
    rig.tap(c.tapped);
    EXPECT_EQ(rig.root->depth(), c.closes ? 1 : 2);
    EXPECT_EQ(ran, c.ran);
    // A dialog that leaves closing to its caller still has its coroutine waiting here. The test
    // plays the caller and pops it, or the wait below would run into its 2000 ms limit.
    if (!c.closes) {
      EXPECT_FALSE(done->done);
      rig.root->pop();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

TEST(PaymentNoticeDialogs, KeyboardTabReturnAndEscape) {
  {
    // Tab goes from Close to Confirm; Escape is Close: it closes and confirms nothing.
    DialogRig rig;
    int confirmed = 0;
    auto done =
        zelmora_test::start(handlePaymentNavigateBackDialog(rig.page, [&] { ++confirmed; }));
    // One step of the walk gives two names, because the starting button is listed too.
    EXPECT_EQ(WidgetRig::tabWalk(rig.button("cancelButton"), 1),
              QStringList({"cancelButton", "confirmButton"}));
    // The key goes to the widget that holds the focus after the walk, so Escape has to work from
    // inside the dialog and not just on the popup itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(rig.root->depth(), 1);
    EXPECT_EQ(confirmed, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
    // Return, with the dialog's own focus where it opened, is Confirm.
    rig.throttle.clock->advance(300ms);
    // The counter is still 0 from the first opening, so the 1 expected below comes from this
    // Return alone.
    done = zelmora_test::start(handlePaymentNavigateBackDialog(rig.page, [&] { ++confirmed; }));
    QTest::keyClick(rig.popup(), Qt::Key_Return);
    EXPECT_EQ(rig.root->depth(), 1);
    EXPECT_EQ(confirmed, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
  {
    // The amount-changed dialog has no way back: Escape does nothing, Return confirms.
    DialogRig rig;
    int confirmed = 0;
    auto done = zelmora_test::start(amountChangedDialog(rig.page, [&] { ++confirmed; }));
    QTest::keyClick(rig.popup(), Qt::Key_Escape);
    EXPECT_EQ(rig.root->depth(), 2);
    QTest::keyClick(rig.popup(), Qt::Key_Return);
    EXPECT_EQ(confirmed, 1);
    // Confirming leaves this dialog open, so the test pops it to let the coroutine end.
    rig.root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
  {
    // The failure dialog closes on Escape.
    DialogRig rig;
    auto done = zelmora_test::start(paymentFailDialog(rig.page, QString()));
    QTest::keyClick(rig.popup(), Qt::Key_Escape);
    EXPECT_EQ(rig.root->depth(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

// ---- waiting views and their countdown ------------------------------------------------------

// The two waiting views, opened through their functions with the rig's virtual timers.
struct WaitingView {
  const char* name;
  // The gates are taken by reference and the check callback keeps a pointer to them, so they must
  // outlive the open view. The last argument is the caller's Cancel.
  std::function<QCoro::Task<>(DialogRig&, CheckGates&, std::function<void()>)> open;
};

// The order matters: a later test picks the waiting view by index 0.
const WaitingView kWaitingViews[] = {
    {"waiting view",
     [](DialogRig& rig, CheckGates& gates, std::function<void()> onCancel) {
       return waitForPaymentDialog(rig.page, std::move(onCancel), gates.check(), rig.timers);
     }},
    {"QR view",
     [](DialogRig& rig, CheckGates& gates, std::function<void()> onCancel) {
       // The empty braces stand for the print callback, which the shared tests never use.
       return showPaymentQRCodeDialog(rig.page, std::nullopt, std::move(onCancel), gates.check(),
                                      {}, qs("http://127.0.0.1:18480/_sample/pay/t1"), rig.timers);
     }},
};

TEST(PaymentCheckCountdown, CountsFifteenSecondsThenChecksUntilTheCallerIsDone) {
  for (const auto& view : kWaitingViews) {
    SCOPED_TRACE(view.name);
    DialogRig rig;
    CheckGates gates;
    auto done = zelmora_test::start(view.open(rig, gates, {}));
    ButtonContainer* check = rig.button("checkButton");
    ASSERT_NE(check, nullptr);
    QStringList labels;
    // The label is read before the clock moves, so tick 0 sees 15s and tick 14 sees 1s. The
    // fifteenth advance ends the count and enables the button.
    for (int tick = 0; tick < 15; ++tick) {
      labels << check->text();
      EXPECT_FALSE(check->isEnabled()) << "disabled while counting, at tick " << tick;
      rig.click(check);  // ignored while counting
      rig.timers->advance(1s);
    }
    QStringList expected;
    for (int s = 15; s >= 1; --s) expected << qs("Check payment (%1s)").arg(s);
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(check->text(), qs("Check payment"));
    EXPECT_TRUE(check->isEnabled());
    // None of the fifteen clicks made during the count reached the check callback, nor were they
    // kept for later.
    EXPECT_EQ(gates.started(), 0);
    EXPECT_EQ(rig.timers->pending(), 0u) << "the timer ends with the count";

    // Two taps within 300 ms start one check, even one that has already finished.
    gates.instant = true;
    // The throttle's clock is not advanced between these two clicks, so the second falls within
    // the 300 ms. With instant set the first check's gate is already open, so it is the throttle
    // that stops the second click and not a running check.
    QTest::mouseClick(check, Qt::LeftButton);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(gates.started(), 1);
    EXPECT_FALSE(check->isLoading());

    // A press shows the spinner until the caller's check has finished.
    gates.instant = false;
    // Moves past the throttle window of the taps above, so that the next click counts.
    rig.throttle.clock->advance(300ms);
    rig.click(check);
    EXPECT_EQ(gates.started(), 2);
    EXPECT_TRUE(check->isLoading());
    rig.click(check);
    EXPECT_EQ(gates.started(), 2) << "no second check while one runs";
    // Opens the newest gate, which is the second check's. At least one check must have started
    // before this call, since it takes the last element of the list.
    gates.finishLast();
    EXPECT_FALSE(check->isLoading());
    EXPECT_EQ(check->text(), qs("Check payment")) << "the count does not restart";
    rig.click(check);
    EXPECT_EQ(gates.started(), 3) << "pressed again at once";
    // Lets the third check finish before the view is popped, so no check is left waiting at a gate
    // when the gates are destroyed.
    gates.finishLast();
    rig.root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

TEST(PaymentCheckCountdown, ReopeningCountsAnewAndClosingStopsTheTimer) {
  for (const auto& view : kWaitingViews) {
    SCOPED_TRACE(view.name);
    DialogRig rig;
    CheckGates gates;
    auto first = zelmora_test::start(view.open(rig, gates, {}));
    // Six of the fifteen seconds pass, which leaves the 9s in the label.
    rig.timers->advance(6s);
    EXPECT_EQ(rig.button("checkButton")->text(), qs("Check payment (9s)"));
    // A QPointer turns null when its widget is destroyed, so the wait below covers the popup's
    // deletion as well as the coroutine's end. The timer count is only meaningful after that.
    QPointer<QWidget> shown(rig.popup());
    rig.root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->done && !shown; }, 2000));
    EXPECT_EQ(rig.timers->pending(), 0u) << "disposal cancels the timer";

    // Opens the view again on the same rig and timers. A count carried over from the first opening
    // would show 9s here and not 15s.
    auto again = zelmora_test::start(view.open(rig, gates, {}));
    EXPECT_EQ(rig.button("checkButton")->text(), qs("Check payment (15s)"));
    rig.timers->advance(1s);
    EXPECT_EQ(rig.button("checkButton")->text(), qs("Check payment (14s)"));
    rig.root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->done; }, 2000));
  }
}

// By keyboard: once counted down, Tab reaches Check and Return on it checks; Escape is the view's
// Cancel. The texts stay readable with the Check enabled.
TEST(PaymentWaitingViews, CheckAndCancelByKeyboard) {
  for (const auto& view : kWaitingViews) {
    SCOPED_TRACE(view.name);
    DialogRig rig;
    CheckGates gates;
    gates.instant = true;
    int cancels = 0;
    auto done = zelmora_test::start(view.open(rig, gates, [&] { ++cancels; }));
    rig.waitShown();
    ButtonContainer* check = rig.button("checkButton");
    ASSERT_NE(check, nullptr);
    // One second more than the whole count, so the button is surely enabled before the keyboard
    // part starts.
    rig.timers->advance(std::chrono::seconds(CheckCountdown::kSeconds + 1));
    ASSERT_TRUE(check->isEnabled());
    EXPECT_EQ(lowContrastTexts(rig.root), QStringList());
    // The two views have different buttons, so this asks only that Check is among the stops of a
    // four-step walk, not for an exact order.
    EXPECT_TRUE(WidgetRig::tabWalk(rig.button("cancelButton"), 4).contains(qs("checkButton")));
    check->setFocus(Qt::TabFocusReason);
    QTest::keyClick(check, Qt::Key_Return);
    EXPECT_EQ(gates.started(), 1);
    // Escape with the focus inside the view, past the buttons' shared tap throttle.
    rig.throttle.clock->advance(300ms);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    // The waiting view stays open after Cancel, but the QR view has closed itself by now. Popping
    // without this test would hit the page below in the second case.
    if (rig.root->depth() > 1) rig.root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

TEST(PaymentWaitingViews, CancelAndPrint) {
  {
    // The waiting view's Cancel only asks the caller; the view stays.
    DialogRig rig;
    CheckGates gates;
    int cancels = 0;
    auto done = zelmora_test::start(kWaitingViews[0].open(rig, gates, [&] { ++cancels; }));
    EXPECT_NE(rig.find<HourglassIndicator>("hourglass"), nullptr);
    EXPECT_EQ(rig.find<HourglassIndicator>("hourglass")->cycleMs(), 2400);
    EXPECT_EQ(rig.find<ThemedLabel>("title")->text(), qs("Wait for payment"));
    EXPECT_EQ(rig.button("cancelButton")->text(), qs("Cancel"));
    rig.waitShown();
    EXPECT_EQ(lowContrastTexts(rig.root), QStringList());
    rig.tapOutside();
    rig.tap("cancelButton");
    // A count of exactly 1 also shows that the tap outside just before did not act as a Cancel.
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(rig.root->depth(), 2);
    // Escape is that Cancel too.
    QTest::keyClick(rig.popup(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(rig.root->depth(), 2);
    rig.root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
  {
    // The QR view's Print leaves it open; its Cancel closes it first, then tells the caller.
    DialogRig rig;
    CheckGates gates;
    int prints = 0;
    // The value -1 means that Cancel has not been called. The callback then stores 1 if the view
    // closed first, or 2 if it was still open.
    int depthAtCancel = -1;
    auto done = zelmora_test::start(showPaymentQRCodeDialog(
        rig.page, std::nullopt, [&] { depthAtCancel = rig.root->depth(); }, gates.check(),
        [&] { ++prints; }, qs("http://127.0.0.1:18480/_sample/pay/t1"), rig.timers));
    EXPECT_EQ(rig.find<ThemedLabel>("description")->text(), qs("Please scan the QR Code to pay!"));
    EXPECT_EQ(rig.button("printButton")->text(), qs("Print QR"));
    rig.waitShown();
    EXPECT_EQ(lowContrastTexts(rig.root), QStringList());
    // Check is not among the stops because it is still disabled: no virtual time has passed since
    // the view opened.
    EXPECT_EQ(WidgetRig::tabWalk(rig.button("printButton"), 1),
              QStringList({"printButton", "cancelButton"}));
    rig.tapOutside();
    rig.tap("printButton");
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(rig.root->depth(), 2);
    rig.tap("cancelButton");
    EXPECT_EQ(depthAtCancel, 1);
    // No pop is needed before this wait, since the QR view's Cancel has already closed it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

// ---- pictures -------------------------------------------------------------------------------

TEST(PaymentDialogScreenshots, EveryDialogAt1280x800AndTheEdgeSizes) {
  // Each dialog built in a window of each size, at that window's scale, as the program does.
  const auto shoot = [](const char* file, auto open, auto prepare) {
    // An ASSERT that fails in here leaves only this lambda, so the dialogs after it still get
    // their pictures.
    for (const QSize size : {Scale::kDesignSize, QSize(960, 640), QSize(1920, 1080)}) {
      SCOPED_TRACE(
          qPrintable(qs("%1 at %2x%3").arg(qs(file)).arg(size.width()).arg(size.height())));
      DialogRig rig;
      // The scale and the root's size are set before the dialog is opened, so it is built at the
      // new scale from the start.
      Scale::instance().setWindowSize(size);
      rig.root->resize(size);
      CheckGates gates;
      // Runs before the opening because it may replace the rig's setting, and the method dialog is
      // handed whichever setting the rig holds when it opens.
      prepare(rig);
      auto done = zelmora_test::start(open(rig, gates));
      ASSERT_NE(rig.popup(), nullptr);
      // Six seconds leave "Check payment (9s)" in the pictures. The other dialogs are not given
      // these timers.
      rig.timers->advance(std::chrono::seconds(6));  // the waiting views mid-count
      rig.waitShown();
      // The popup's box fits the window whole.
      if (auto* frame = dynamic_cast<ModalFrame*>(rig.root->top()->widget()))
        EXPECT_TRUE(QRect(QPoint(), size).contains(frame->box()->geometry()))
            << frame->box()->geometry().height() << " high";
      // The design size keeps the plain name. For the others the last four characters, ".png", are
      // cut and the size is put in: payment_fail_dialog.png becomes
      // payment_fail_dialog_960x640.png.
      rig.screenshot(size == Scale::kDesignSize
                         ? qs(file)
                         : qs(file).chopped(4) +
                               qs("_%1x%2.png").arg(size.width()).arg(size.height()));
      rig.root->pop();
      EXPECT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
    }
  };
  const auto nothing = [](DialogRig&) {};
  shoot(
      "payment_fail_dialog.png",
      [](DialogRig& rig, CheckGates&) { return paymentFailDialog(rig.page, QString()); }, nothing);
  shoot(
      "payment_amount_changed_dialog.png",
      [](DialogRig& rig, CheckGates&) { return amountChangedDialog(rig.page, {}); }, nothing);
  shoot(
      "payment_navigate_back_dialog.png",
      [](DialogRig& rig, CheckGates&) { return handlePaymentNavigateBackDialog(rig.page, {}); },
      nothing);
  shoot(
      "payment_complete_billable_dialog.png",
      [](DialogRig& rig, CheckGates&) { return completeBillableTimeDialog(rig.page, {}, {}); },
      nothing);
  shoot(
      "payment_method_dialog.png",
      [](DialogRig& rig, CheckGates&) {
        return paymentMethodDialog(rig.page, rig.bloc, rig.setting);
      },
      [](DialogRig& rig) {
        std::vector<PaymentMethodModel> methods;
        // Only the first entry spells out std::pair. It fixes the element type, to which the bare
        // braces of the others are converted.
        for (auto [type, name] : {std::pair{PaymentMethodTypeEnum::cash, "Cash"},
                                  {PaymentMethodTypeEnum::traditional_terminal, "Card terminal"},
                                  {PaymentMethodTypeEnum::credit, "Credit card"},
                                  {PaymentMethodTypeEnum::gift_card, "Gift card"}}) {
          auto m = method(type);
          m.name = qs(name);
          methods.push_back(m);
        }
        rig.offer(methods);
        // Card terminal is chosen before the dialog opens, so the picture shows a list with a
        // current method. The list was passed to offer as a copy, so it can still be read here.
        rig.bloc->add(SetPaymentMethodEvent{methods[1]});
      });
  shoot(
      "payment_wait_for_payment_dialog.png",
      [](DialogRig& rig, CheckGates& gates) {
        return waitForPaymentDialog(rig.page, {}, gates.check(), rig.timers);
      },
      nothing);
  shoot(
      "payment_qr_code_dialog.png",
      [](DialogRig& rig, CheckGates& gates) {
        // The cancel and print callbacks are left empty, as the picture presses no button.
        return showPaymentQRCodeDialog(rig.page, std::nullopt, {}, gates.check(), {},
                                       qs("http://127.0.0.1:18480/_sample/pay/t1"), rig.timers);
      },
      nothing);
}

}  // namespace
}  // namespace zelmora
