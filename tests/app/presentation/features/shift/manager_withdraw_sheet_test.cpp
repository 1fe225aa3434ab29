// Shift management's manager withdrawal and purchase payout sheet over the holder with a fake
// interactor: the fresh sheet, the amount and reason checks, the quick amounts per currency, the
// cash-safe question and what each answer sends, the failure texts, the success callback, the
// success dialog's print, and the keyboard.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/common/network/http_error.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace manager_withdraw_sheet_test {

// Mounts the real sheet over a real ShiftManagementCubit whose interactor is a fake, so that a
// test can follow one press of Confirm from the widget down to the request. A test sets `answer`
// or `fake->write` after construction, types an amount and a reason, and calls confirm(). It then
// reads `asked` for the question, `fake->events` and the fake's last requests for what was sent,
// and `results` for the success callback. These lists only grow, so each scenario needs a rig of
// its own.
struct SheetRig {
  explicit SheetRig(WithdrawalType type, bool safeActive = false, Currency currency = Currency::usd)
      : page(currency) {
    // Captures the flag by value: the fake keeps this function beyond the constructor, when the
    // parameter is gone.
    fake->cashSafe = [safeActive] {
      return BaseResponse<CashSafeSetting>{.data = CashSafeSetting{.isActive = safeActive},
                                           .isSuccess = true};
    };
    // Loads the setting into the holder before the sheet is built, so the sheet starts with the
    // safe already known to be on or off.
    zelmora_test::runTask(holder->getCashSafeSetting());
    WithdrawSheetDeps deps{.holder = holder,
                           .currency = currency,
                           .shopId = [] { return u"shop-sf"_s; },
                           .userName = [] { return u"Lan Nguyễn"_s; },
                           .ask = [this](QWidget*, QString title,
                                         QString message) -> QCoro::Task<std::optional<bool>> {
                             // Stands in for the question dialog: it notes the texts and returns
                             // `answer` as it is at that moment. A test can therefore still change
                             // the answer after the rig is built.
                             asked.push_back({title, message});
                             co_return answer;
                           }};
    sheet = page.mount(new ManagerWithdrawBottomSheet(
        deps, u"user-manager"_s, type, [this](WithdrawResult r) { results.push_back(r); }));
    // Forgets the setting load above, so that `events` holds only what the sheet itself sends and
    // can be compared as a whole.
    fake->events.clear();
  }
  // The body runs before any member is destroyed, so the holder closes while the page and its
  // sheet still exist.
  ~SheetRig() { holder->close(); }
  // Presses one keypad key per character. The digits count from the cents, so "4000" in dollars
  // means $40.00.
  void typeAmount(const QString& keys) {
    for (const QChar key : keys) sheet->keypad()->press(QString(key));
  }
  void typeReason(const QString& text) {
    // Selecting everything first makes the new text replace the old one. An empty text has no key
    // to click, so Backspace on the selection empties the field through a real edit, which is what
    // brings up the reason error.
    QLineEdit* input = sheet->reasonField()->input();
    input->setFocus();
    input->selectAll();
    if (text.isEmpty())
      QTest::keyClick(input, Qt::Key_Backspace);
    else
      QTest::keyClicks(input, text);
  }
  // The extra turn of the event loop lets work queued by the click finish, so the caller can read
  // the outcome straight away.
  void confirm() {
    page.click(sheet->confirmButton());
    QCoreApplication::processEvents();
  }

  payment_test::WidgetRig page;
  // Must stay above `holder`, whose initializer takes it: members are built in the order of their
  // declaration.
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftManagementCubit> holder = std::make_shared<ShiftManagementCubit>(fake);
  ManagerWithdrawBottomSheet* sheet = nullptr;
  // One pair per question, the title first and the message second. Empty means that the sheet
  // never asked.
  std::vector<std::pair<QString, QString>> asked;
  // Three answers are possible: true for Yes, false for No, and no value when the question is
  // closed without choosing.
  std::optional<bool> answer = true;
  // One entry per run of the success callback, so an empty list after confirm() means that the
  // sheet reported no success.
  std::vector<WithdrawResult> results;
};

// Gives the labels in button order, so one comparison checks the amounts, their format and their
// order together.
QStringList quickTexts(ManagerWithdrawBottomSheet* sheet) {
  QStringList out;
  // The money format puts a no-break space before the symbol.
  for (SuggestButtonWidget* b : sheet->quickAmounts())
    out << b->mainLabel()->text().replace(QChar(0x00A0), u' ');
  return out;
}

TEST(ManagerWithdrawSheetTest, FreshChecksAndQuickAmounts) {
  SheetRig rig(WithdrawalType::managerWithdrawal);
  // An untouched sheet shows no error although both fields are empty. Only the disabled Confirm
  // tells that something is missing; the errors wait for the first edit.
  EXPECT_FALSE(rig.sheet->amountField()->hasError());
  EXPECT_FALSE(rig.sheet->reasonError()->isVisible());
  EXPECT_TRUE(rig.sheet->confirmButton()->options().disabled) << "nothing entered";
  EXPECT_EQ(quickTexts(rig.sheet),
            (QStringList{u"$10.00"_s, u"$20.00"_s, u"$50.00"_s, u"$100.00"_s}));

  // A quick amount writes the field; emptied, it is invalid.
  rig.page.click(rig.sheet->quickAmounts()[2]);
  // Index 2 is the $50.00 button, and cents() counts in hundredths: 50 * 100 = 5000.
  EXPECT_EQ(rig.sheet->cents(), 5000);
  // Changes the text through its controller without a key press, so the check has to follow the
  // text and not the keypad.
  rig.sheet->amount()->clear();
  EXPECT_TRUE(rig.sheet->amountField()->hasError());
  EXPECT_EQ(rig.sheet->amountField()->errorLine()->text(), u"Amount invalid!"_s);
  // The keypad types like a till: the digits fill from the cents.
  rig.typeAmount(u"115"_s);
  EXPECT_FALSE(rig.sheet->amountField()->hasError());
  // The keys 1, 1, 5 read as 0.01, then 0.11, then 1.15.
  EXPECT_EQ(rig.sheet->amount()->text(), u"1.15"_s);
  // In binary floating point 1.15 * 100 comes out just below 115, so cutting off the fraction
  // would give 114. This amount shows whether the conversion rounds.
  EXPECT_EQ(rig.sheet->cents(), 115) << "typed units become whole cents";

  rig.typeReason(u"Bank"_s);
  EXPECT_FALSE(rig.sheet->reasonError()->isVisible());
  rig.typeReason(QString());
  EXPECT_TRUE(rig.sheet->reasonError()->isVisible());
  EXPECT_EQ(rig.sheet->reasonError()->text(), u"Reason is required!"_s);
  // The amount is valid by now, so the missing reason alone must hold the request back.
  rig.confirm();
  EXPECT_TRUE(rig.fake->events.empty()) << "no reason: nothing sent";

  SheetRig dong(WithdrawalType::purchasePayout, false, Currency::vnd);
  EXPECT_EQ(quickTexts(dong.sheet),
            (QStringList{u"10.000 đ"_s, u"20.000 đ"_s, u"50.000 đ"_s, u"100.000 đ"_s}));
  dong.page.click(dong.sheet->quickAmounts()[3]);
  // The dong labels show no decimals, yet cents() still counts in hundredths: 100.000 đ gives
  // 100000 * 100 = 10000000.
  EXPECT_EQ(dong.sheet->cents(), 10000000);
}

// A confirmed withdrawal becomes exactly one request: a cash-safe deposit after Yes, otherwise a
// manager withdrawal. Closing the question sends neither. Each block builds a new rig, so no
// request or toast of one scenario can satisfy the checks of another.
TEST(ManagerWithdrawSheetTest, TheCashSafeQuestionAndWhatEachAnswerSends) {
  {
    SCOPED_TRACE("safe on, Yes: only the deposit");
    SheetRig rig(WithdrawalType::managerWithdrawal, true);
    rig.typeAmount(u"4000"_s);
    rig.typeReason(u"Bank deposit"_s);
    rig.confirm();
    ASSERT_EQ(rig.asked.size(), 1u);
    EXPECT_EQ(rig.asked[0].first,
              u"Would you like to deposit your withdrawn cash into the cash safe?"_s);
    // The message shows the amount as money leaving the drawer, with a minus, while the request
    // below carries it as a positive 4000.
    EXPECT_EQ(rig.asked[0].second, u"Withdrawal: -$40.00"_s);
    // Comparing the whole list also proves that no withdrawal goes out beside the deposit, which
    // would book the same cash twice.
    EXPECT_EQ(rig.fake->events, (std::vector<std::string>{"addCashSafe"}));
    // Has to be an ASSERT, because the next check dereferences the value.
    ASSERT_TRUE(rig.fake->lastCashSafe);
    // The approver is the manager id handed to the sheet, not the name of the signed-in user.
    EXPECT_EQ(*rig.fake->lastCashSafe,
              (CashSafeRequest{.type = CashSafeTransactionType::deposits,
                               .actionType = CashSafeType::manager_withdraw,
                               .amount = 4000,
                               .reason = u"Bank deposit"_s,
                               .approvedById = u"user-manager"_s}));
    // The callback gets the amount in cents, the reason as typed, and the name from the `userName`
    // dependency, where the request carries an id.
    EXPECT_EQ(rig.results,
              (std::vector<WithdrawResult>{{4000, u"Bank deposit"_s, u"Lan Nguyễn"_s}}));
    EXPECT_EQ(payment_test::toastTextsOf(rig.page.root),
              (std::vector<QString>{u"Cash Safe Deposit Successfully"_s}));
  }
  {
    SCOPED_TRACE("safe on, No: the withdrawal");
    SheetRig rig(WithdrawalType::managerWithdrawal, true);
    // No turns down only the deposit. The withdrawal still goes out, and the success callback and
    // toast belong to it.
    rig.answer = false;
    rig.typeAmount(u"4000"_s);
    rig.typeReason(u"Bank"_s);
    rig.confirm();
    EXPECT_EQ(rig.asked.size(), 1u);
    ASSERT_TRUE(rig.fake->lastManagerWithdrawal);
    EXPECT_EQ(*rig.fake->lastManagerWithdrawal,
              (ShiftAddWithdrawalRequest{.shopId = u"shop-sf"_s,
                                         .reason = u"Bank"_s,
                                         .amount = 4000,
                                         .type = WithdrawalType::managerWithdrawal,
                                         .approvedById = u"user-manager"_s}));
    EXPECT_FALSE(rig.fake->lastCashSafe);
    EXPECT_EQ(payment_test::toastTextsOf(rig.page.root),
              (std::vector<QString>{u"Successfully withdrawal"_s}));
  }
  {
    SCOPED_TRACE("safe on, the question closed: nothing");
    SheetRig rig(WithdrawalType::managerWithdrawal, true);
    // No value is not the same as No: here the withdrawal must not be sent either, and the success
    // callback must not run.
    rig.answer = std::nullopt;
    rig.typeAmount(u"4000"_s);
    rig.typeReason(u"Bank"_s);
    rig.confirm();
    EXPECT_TRUE(rig.fake->events.empty());
    EXPECT_TRUE(rig.results.empty());
  }
  // The question needs both an active safe and a manager withdrawal. Each pass takes one of the
  // two away: a payout with the safe on, then a withdrawal with the safe off. Both must send the
  // request directly.
  for (const bool safe : {true, false}) {
    SCOPED_TRACE(safe ? "a purchase payout never asks" : "safe off: no question");
    SheetRig rig(safe ? WithdrawalType::purchasePayout : WithdrawalType::managerWithdrawal, safe);
    rig.typeAmount(u"1250"_s);
    rig.typeReason(u"Milk"_s);
    rig.confirm();
    EXPECT_TRUE(rig.asked.empty());
    ASSERT_TRUE(rig.fake->lastManagerWithdrawal);
    EXPECT_EQ(rig.fake->lastManagerWithdrawal->amount, 1250);
    EXPECT_EQ(rig.results.size(), 1u);
    // The payout has a success text of its own; the withdrawal's text is checked in the No block
    // above.
    if (safe)
      EXPECT_EQ(payment_test::toastTextsOf(rig.page.root),
                (std::vector<QString>{u"Payout Successfully"_s}));
  }
}

TEST(ManagerWithdrawSheetTest, FailuresKeepTheSheetWithItsInput) {
  const struct {
    const char* name;
    // Used as the answer to the question, and so picks the request that fails: true sends the
    // deposit, false the withdrawal.
    bool deposit;
    // What the fake does when the write reaches it: throw a refusal, or answer normally but
    // without success. Both must end as a failure.
    shift_test::Outcome outcome;
    QString shown;
  } cases[] = {
      {"withdrawal: shift ended", false,
       []() -> BaseResponse<bool> {
         // This error key has a text of its own. The key in the next case has none and falls back
         // to the general text.
         throw shift_test::shiftRefusal(R"({"error":"shift_has_ended"})");
       },
       u"Shift has ended!"_s},
      {"withdrawal: another key", false,
       []() -> BaseResponse<bool> {
         throw shift_test::shiftRefusal(R"({"error":"invalid_amount"})");
       },
       u"Something went wrong, please try again!"_s},
      {"deposit: not done", true, [] { return shift_test::answered(false); },
       u"Something went wrong, please try again!"_s},
      {"deposit: the server's message", true,
       []() -> BaseResponse<bool> {
         // A refusal that carries a message instead of a key is shown word for word.
         throw shift_test::shiftRefusal(R"({"message":"Safe is locked"})");
       },
       u"Safe is locked"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetRig rig(WithdrawalType::managerWithdrawal, true);
    rig.answer = c.deposit;
    rig.fake->write = c.outcome;
    rig.typeAmount(u"4000"_s);
    rig.typeReason(u"Bank"_s);
    rig.confirm();
    EXPECT_EQ(payment_test::toastTextsOf(rig.page.root), (std::vector<QString>{c.shown}));
    // On failure the success callback must not run, and the sheet keeps the typed 4000 so the user
    // can try again without entering it anew.
    EXPECT_TRUE(rig.results.empty());
    EXPECT_TRUE(rig.sheet->isVisible()) << "the sheet stays";
    EXPECT_EQ(rig.sheet->cents(), 4000);
  }
}

TEST(ManagerWithdrawSheetTest, KeyboardAndContrast) {
  SheetRig rig(WithdrawalType::managerWithdrawal);
  // Typed digits go to the amount through the keypad.
  rig.sheet->amountField()->input()->setFocus();
  // The keys go to the line edit, not to the keypad, and must still fill from the cents: 2500 is
  // $25.00.
  QTest::keyClicks(rig.sheet->amountField()->input(), u"2500"_s);
  EXPECT_EQ(rig.sheet->cents(), 2500);
  // With a valid amount and a reason Confirm is enabled, which both the focus walk and the Return
  // key below rely on.
  rig.typeReason(u"Float"_s);
  // Tab: the quick amounts, then the reason, then Confirm.
  const QStringList walk =
      payment_test::WidgetRig::tabWalk(rig.sheet->amountField()->clearButton(), 4);
  const qsizetype first = walk.indexOf(u"suggest_10"_s);
  // indexOf gives -1 for a missing name. Stopping here prints the whole walk instead of comparing
  // a meaningless slice.
  ASSERT_GE(first, 0) << walk.join(u", "_s).toStdString();
  EXPECT_EQ(walk.mid(first, 4),
            (QStringList{u"suggest_10"_s, u"suggest_20"_s, u"suggest_50"_s, u"suggest_100"_s}));
  // Starts from the last quick amount, so a single Tab has to reach the reason and the next one
  // Confirm.
  rig.sheet->quickAmounts().back()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), rig.sheet->reasonField()->editor());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), rig.sheet->confirmButton());
  rig.sheet->reasonField()->input()->setFocus();
  // The safe is off in this rig, so Return leads to the request without a question in between.
  QTest::keyClick(rig.sheet->reasonField()->input(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.results.size(), 1u) << "Return confirms";
  EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
}

TEST(WithdrawSuccessDialogTest, EachPrintAddsOneVoucherAndConfirmCloses) {
  payment_test::WidgetRig page;
  int prints = 0;
  auto* dialog = page.mount(
      new WithdrawSuccessDialog(WithdrawalType::purchasePayout, 1250, [&] { ++prints; }));
  // The dialog takes cents and formats them itself: 1250 becomes $12.50.
  EXPECT_EQ(dialog->amountText(), u"$12.50"_s);
  EXPECT_EQ(dialog->findChild<ThemedLabel*>(u"withdrawSuccessTitle"_s)->text(),
            u"Purchase payout successfully"_s);
  page.click(dialog->printButton());
  page.click(dialog->printButton());
  // The second click must count as well: the button stays usable after the first print, so a lost
  // voucher can be printed again.
  EXPECT_EQ(prints, 2);
  EXPECT_TRUE(dialog->isVisible()) << "Print leaves it open";
  EXPECT_EQ(payment_test::lowContrastTexts(page.root), QStringList());
  page.screenshot(u"purchase_payout_success.png"_s);

  // A second window keeps the question apart from the first dialog, so each contrast check and
  // picture covers one dialog alone.
  payment_test::WidgetRig question;
  // SheetRig answers the question without showing anything, so the look of the real dialog is
  // checked here, with the same texts that the rig records.
  auto* ask = question.mount(new ShiftMgmConfirmDialog(
      u"Would you like to deposit your withdrawn cash into the cash safe?"_s,
      u"Withdrawal: -$40.00"_s));
  EXPECT_EQ(payment_test::lowContrastTexts(question.root), QStringList());
  EXPECT_TRUE(ask->yesButton()->isVisible() && ask->noButton()->isVisible());
  question.screenshot(u"cash_safe_question.png"_s);
}

}  // namespace manager_withdraw_sheet_test
}  // namespace zelmora
