// The shift receipt print dialog over a recording print holder: the rows and the order of the
// ticked modes, each answer of the print holder, keyboard and contrast, and the end-of-shift
// log out that opens it.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/home/widgets/logout_widget.h"
#include "app/presentation/features/shift/sheets/print_shift_dialog.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/app/presentation/features/payment/payment_dialog_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace shift_print_dialog_test {

using Mode = ShiftReceiptModeType;
using Modes = std::vector<ShiftReceiptModeType>;
using payment_test::qs;

// Keeps every request; the test answers them.
struct RecordingPrint {
  // Requests stay here after they are answered, so a test can still read their modes and shift id.
  std::vector<StartPrintShiftEvent> requests;
  // The returned function captures this, so the recorder must outlive the dialog that sends to it.
  // Nothing is answered by itself: the dialog waits until answer() is called.
  ShiftPrintRequest sink() {
    return [this](StartPrintShiftEvent event) { requests.push_back(std::move(event)); };
  }
  // Answers the latest request; no value means success, a text is the error. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void answer(std::optional<QString> error) {
    ASSERT_FALSE(requests.empty());
    requests.back().callback(std::move(error));
  }
};

struct PrintDialogRig : payment_test::DialogRig {
  // Starts the dialog's task without waiting for its end, as it runs until the dialog closes. From
  // then on shown->done is true, which is what the tests wait for.
  void open(std::optional<QString> shiftId) {
    shown = zelmora_test::start(printShiftDialog(page, std::move(shiftId), print.sink()));
    waitShown();
    settle();
  }
  PrintShiftWidget* dialog() const { return find<PrintShiftWidget>("printShiftWidget"); }
  // Needs an open dialog, as dialog() is not checked. Gives null for a mode that the dialog does
  // not list, such as Mode::staffBank.
  ReceiptModeWidget* row(Mode mode) const {
    for (ReceiptModeWidget* r : dialog()->rows())
      if (r->mode() == mode) return r;
    return nullptr;
  }
  bool confirmEnabled() const { return dialog()->confirmButton()->isEnabled(); }
  // The overlay is one instance for the whole process, hence static: it does not belong to a
  // single rig.
  static bool loaderShown() { return LoadingOverlay::instance().visible(); }

  RecordingPrint print;
  std::shared_ptr<zelmora_test::TaskOutcome<void>> shown;
};

// Covers all five modes, although the shift dialog offers only the first three as rows.
TEST(ShiftReceiptModeTest, NamesOfEveryMode) {
  EXPECT_EQ(getName(Mode::total), qs("Print summary"));
  EXPECT_EQ(getName(Mode::product), qs("Print items & Add-ons"));
  EXPECT_EQ(getName(Mode::ingredient), qs("Print stock"));
  EXPECT_EQ(getName(Mode::managerWithdrawal), qs("Print Manager Withdrawal"));
  EXPECT_EQ(getName(Mode::staffBank), qs("Print Staff Bank"));
}

TEST(PrintShiftDialogTest, ModesGoOutInTheOrderTickedWithTheShiftId) {
  PrintDialogRig rig;
  rig.open(qs("shift-7"));
  PrintShiftWidget* dialog = rig.dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(rig.popup()->closeButton(), nullptr) << "no close icon";
  EXPECT_EQ(rig.find<ThemedLabel>("printShiftTitle")->text(), qs("Print shift receipt"));
  ASSERT_EQ(dialog->rows().size(), 3u);
  QStringList names;
  for (ReceiptModeWidget* row : dialog->rows()) {
    names << row->findChild<ThemedLabel*>(qs("receiptModeName"))->text();
    EXPECT_FALSE(row->isSelected());
    // The constant is a design size; what is on screen is that size scaled for the window and
    // rounded to pixels.
    EXPECT_EQ(row->height(), Scale::px(Scale::w(ReceiptModeWidget::kHeight)));
  }
  EXPECT_EQ(names,
            (QStringList{qs("Print summary"), qs("Print items & Add-ons"), qs("Print stock")}));
  // With no row ticked there is nothing to send, so confirm stays disabled until the first tick.
  EXPECT_FALSE(rig.confirmEnabled());

  // Ticked and unticked: nothing to print again.
  rig.click(rig.row(Mode::product));
  EXPECT_TRUE(rig.confirmEnabled());
  EXPECT_TRUE(rig.row(Mode::product)->findChild<QWidget*>(qs("receiptModeCheck"))->isVisible());
  rig.click(rig.row(Mode::product));
  EXPECT_FALSE(rig.confirmEnabled());
  EXPECT_FALSE(rig.row(Mode::product)->findChild<QWidget*>(qs("receiptModeCheck"))->isVisible());

  // Ticked against the order of the rows, where the summary stands first. The request must then
  // read ingredient, total; sorting by row would give total, ingredient.
  rig.click(rig.row(Mode::ingredient));
  rig.click(rig.row(Mode::total));
  rig.screenshot(qs("print_shift_dialog.png"));  // 1280 x 800
  rig.click(dialog->confirmButton());
  ASSERT_EQ(rig.print.requests.size(), 1u);
  EXPECT_EQ(rig.print.requests[0].modes, (Modes{Mode::ingredient, Mode::total}));
  EXPECT_EQ(rig.print.requests[0].shiftId, qs("shift-7"));
  // The request has not been answered yet, so the loader is still up.
  EXPECT_TRUE(rig.loaderShown());
}

// Built in the smallest and the largest window, at that window's scale: nothing cut.
TEST(PrintShiftDialogTest, AtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    PrintDialogRig rig;
    zelmora_test::useWindowSize(rig.root, size);
    rig.open(qs("shift-7"));
    ASSERT_NE(rig.dialog(), nullptr);
    rig.click(rig.row(Mode::total));
    zelmora_test::edgeShot(rig.root, qs("print_shift_dialog"));
    // Closes the dialog from outside its own buttons; its task has to end here too, before the
    // next size starts.
    rig.root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.shown->done; }, 2000));
  }
}

TEST(PrintShiftDialogTest, EachAnswerHidesTheLoaderAndOnlyASuccessCloses) {
  struct Case {
    const char* name;
    std::optional<QString> answer;
    std::vector<QString> toasts;
    bool closes;
  };
  // Only "no_equipment_setting" is turned into a message. Any other error text gives no toast at
  // all, yet it still keeps the dialog open.
  const Case cases[] = {
      {"queued", std::nullopt, {qs("Printer is connecting!")}, true},
      {"no station", qs("no_equipment_setting"), {qs("No equipment settings!")}, false},
      {"another failure", qs("Connection refused"), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintDialogRig rig;
    rig.open(std::nullopt);
    rig.click(rig.row(Mode::product));
    rig.click(rig.dialog()->confirmButton());
    ASSERT_EQ(rig.print.requests.size(), 1u);
    EXPECT_EQ(rig.print.requests[0].shiftId, std::nullopt) << "no shift id: none is sent";
    rig.print.answer(c.answer);
    // Checked before settle(), so the loader has to go within the callback itself and not in a
    // later event.
    EXPECT_FALSE(rig.loaderShown());
    rig.settle();
    EXPECT_EQ(payment_test::toastTextsOf(rig.root), c.toasts);
    if (c.closes) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return rig.shown->done; }, 2000));
      // Only the rig's page is left, so the dialog's route is gone and not merely hidden.
      EXPECT_EQ(rig.root->depth(), 1);
    } else {
      ASSERT_NE(rig.dialog(), nullptr);
      EXPECT_EQ(rig.dialog()->selected(), Modes{Mode::product}) << "kept for another try";
      EXPECT_FALSE(rig.shown->done);
    }
  }
}

TEST(PrintStockTest, TheStockReceiptOfTheCurrentShiftUnderTheLoaderAndItsAnswer) {
  {
    PrintDialogRig rig;
    // The false says that there is no shift. It must end the call before the loader is shown,
    // since no answer would ever come to hide it.
    printStock(rig.page, false, rig.print.sink());
    EXPECT_TRUE(rig.print.requests.empty()) << "no shift: nothing";
    EXPECT_FALSE(rig.loaderShown());
  }
  struct Case {
    const char* name;
    std::optional<QString> answer;
    std::vector<QString> toasts;
  };
  const Case cases[] = {
      {"queued", std::nullopt, {qs("Printer is connecting!")}},
      {"no station", qs("no_equipment_setting"), {qs("No equipment settings!")}},
      {"another failure", qs("exceed_device_limit"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintDialogRig rig;
    printStock(rig.page, true, rig.print.sink());
    // There is no dialog in between: the request is out as soon as printStock() returns, without
    // settle().
    ASSERT_EQ(rig.print.requests.size(), 1u);
    EXPECT_EQ(rig.print.requests[0].modes, Modes{Mode::ingredient});
    // The current shift is meant by leaving the id out, even though a shift exists.
    EXPECT_EQ(rig.print.requests[0].shiftId, std::nullopt);
    EXPECT_TRUE(rig.loaderShown());
    rig.print.answer(c.answer);
    EXPECT_FALSE(rig.loaderShown());
    rig.settle();
    EXPECT_EQ(payment_test::toastTextsOf(rig.root), c.toasts);
  }
}

TEST(PrintShiftDialogTest, ALanguageSwitchRelabelsEveryButton) {
  PrintDialogRig rig;
  rig.open(qs("shift-7"));
  PrintShiftWidget* dialog = rig.dialog();
  ASSERT_NE(dialog, nullptr);
  // Looks the label up on every call, so the check holds even if the switch replaces the label
  // instead of changing its text.
  const auto closeText = [&] { return dialog->closeButton()->findChild<ThemedLabel*>()->text(); };
  EXPECT_EQ(closeText(), qs("Close"));
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("vi")));
  // A null receiver means the queued LanguageChange events of all objects in this thread; events
  // of other types stay in the queue.
  for (int hop = 0; hop < 2; ++hop)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(closeText(), qs("Đóng"));
  // Restores the process-wide locale for later tests and shows that an already switched dialog can
  // be relabelled again.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
  for (int hop = 0; hop < 2; ++hop)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(closeText(), qs("Close"));
}

TEST(PrintShiftDialogTest, KeyboardTicksWithSpaceConfirmsWithReturnAndClosesWithEscape) {
  PrintDialogRig rig;
  rig.open(qs("shift-7"));
  PrintShiftWidget* dialog = rig.dialog();
  ReceiptModeWidget* first = rig.row(Mode::total);
  first->setFocus(Qt::TabFocusReason);
  // The key goes to a row and not to the confirm button: Return confirms from anywhere in the
  // list, while Space ticks the focused row.
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_TRUE(rig.print.requests.empty()) << "nothing ticked: Return does nothing";
  QTest::keyClick(first, Qt::Key_Space);
  EXPECT_EQ(dialog->selected(), Modes{Mode::total});
  // Five steps give six names, the start included, and the last one shows the wrap back to the
  // first row. Confirm takes part only because a mode is ticked; Tab skips disabled widgets.
  EXPECT_EQ(payment_test::WidgetRig::tabWalk(first, 5),
            (QStringList{qs("receiptMode_0"), qs("receiptMode_1"), qs("receiptMode_2"),
                         qs("printShiftClose"), qs("printShiftConfirm"), qs("receiptMode_0")}));
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());

  // The walk moved the focus, so it is set again before Return is pressed.
  first->setFocus(Qt::TabFocusReason);
  QTest::keyClick(first, Qt::Key_Return);
  ASSERT_EQ(rig.print.requests.size(), 1u);
  // A failure hides the loader but keeps the dialog, which leaves something for Escape to close.
  rig.print.answer(qs("Connection refused"));

  QTest::keyClick(first, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.shown->done; }, 2000));

  // "Close" and a tap outside close it too, sending nothing.
  for (int way = 0; way < 2; ++way) {
    PrintDialogRig again;
    again.open(qs("shift-7"));
    // With a row ticked a request would be possible, so an empty list at the end shows that
    // closing sends nothing even then.
    again.click(again.row(Mode::total));
    if (way == 0)
      again.click(again.dialog()->closeButton());
    else
      again.tapOutside();
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.shown->done; }, 2000));
    EXPECT_TRUE(again.print.requests.empty());
  }
}

// ---- the end-of-shift log out -------------------------------------------------------------------

class EndShiftPrintTest : public home_test::HomeRig {};

TEST_F(EndShiftPrintTest, TheClosedShiftsDialogOpensAndTheLogOutFollowsItsClose) {
  signInAs({UserPermissionEnum::kiosk_create_order}, UserRole::manager);
  openShift();
  addShiftReportStation();
  RecordingPrint print;
  // The recorder takes the place of the printer behind the shift report, so the test decides when
  // and how the print ends.
  LogoutDeps deps{.user = sessionUser,
                  .printers = printers,
                  .shiftReport = std::make_shared<ShiftReportPrintDialog>(print.sink())};
  auto* page = new QWidget;
  mount(page);
  auto shown = zelmora_test::start(logoutDialog(page, deps));
  settle();
  auto* logout = frame() ? frame()->findChild<LogoutWidget*>() : nullptr;
  ASSERT_NE(logout, nullptr);
  click(logout->endShiftButton());
  // Asks for frame() anew on each poll, since it can be null or change while the log out makes way
  // for the print dialog.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return frame() && frame()->findChild<PrintShiftWidget*>() != nullptr; }, 2000));
  auto* dialog = frame()->findChild<PrintShiftWidget*>();
  // The user must stay signed in until the print dialog closes; signing out earlier would end the
  // session in the middle of printing.
  EXPECT_TRUE(sessionUser->state().user.has_value()) << "signed in while the dialog is open";
  settle();
  click(dialog->rows().front());
  click(dialog->confirmButton());
  ASSERT_EQ(print.requests.size(), 1u);
  EXPECT_EQ(print.requests[0].shiftId, qs("shift-7")) << "the closed shift";
  // A failed print leaves the dialog open, so Close is what ends it. The log out then goes on
  // without a printed receipt.
  print.answer(qs("Connection refused"));
  click(dialog->closeButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sessionUser->state().user; }, 2000));
  // One check-out in all: neither the failed print nor the closing of the dialog ends the shift a
  // second time.
  EXPECT_EQ(shifts->checkOuts, 1);
}

}  // namespace shift_print_dialog_test
}  // namespace zelmora
