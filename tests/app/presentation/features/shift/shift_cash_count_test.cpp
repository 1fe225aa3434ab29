// Shift management's cash-count page over the holders with a fake interactor: counting cells or
// typing a total, the header's figures, Confirm and the cash-safe balancing after it (each
// answer, a dismissed manager, a failed withdrawal retried without a second count), and the
// cash-safe sheet.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/screens/shift_cash_count_screen.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace shift_cash_count_test {

// Opens the tablet page over the real holder, with the three steps that would need a person
// replaced by members: the question, the manager check and the deposit sheet. Each one records
// that it was called, and the first two answer from answer and manager, which a test may change
// until Confirm is pressed.
struct PageRig {
  // Net cash is in cents and may be negative: -2500 is shown as -$25.00. The safe is off by
  // default, and then no question follows a count.
  explicit PageRig(double netCash = 0, bool safeActive = false, Currency currency = Currency::usd)
      : page(currency) {
    fake->cashSafe = [safeActive] {
      return BaseResponse<CashSafeSetting>{.data = CashSafeSetting{.isActive = safeActive},
                                           .isSuccess = true};
    };
    // The safe setting and the shift are both in the holder before the page opens, so the page
    // starts from loaded data.
    zelmora_test::runTask(holder->getCashSafeSetting());
    ShiftModel report;
    report.id = u"shift-1"_s;
    report.netCash = netCash;
    // 1700 cents is the $17.00 that a test expects as the first header figure.
    report.totalAmountWithdrawal = 1700;
    fake->shiftV2 = [report] {
      return BaseResponse<ShiftModel>{.data = report, .isSuccess = true};
    };
    zelmora_test::runTask(holder->getShift(u"shop-sf"_s));
    // These callbacks capture the rig by pointer, so the rig must stay where it is and outlive the
    // page. They are coroutines reading that pointer through their closure, and the route's
    // builder holds a copy of them.
    CashCountPageDeps deps{.holder = holder,
                           .count = std::make_shared<CashCountCubit>(currency),
                           .shopId = [] { return u"shop-sf"_s; },
                           .ask = [this](QWidget*, QString title,
                                         QString message) -> QCoro::Task<std::optional<bool>> {
                             asked.push_back({title, message});
                             co_return answer;
                           },
                           .verifyManager = [this](QWidget*) -> QCoro::Task<QString> {
                             ++managerChecks;
                             const QString approver = manager;  // a member would be moved from
                             co_return approver;
                           },
                           .depositSheet = [this](QWidget*) -> QCoro::Task<> {
                             ++depositSheets;
                             co_return;
                           }};
    page.root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.root));
    page.root->open(std::make_unique<Route>(RouteSettings{u"/cash-count"_s}, [this, deps] {
      screen = new ShiftCashCountScreen(deps);
      return screen.data();
    }));
    page.settle();
    // Drops the calls made while loading, so the first event a test finds is its own.
    fake->events.clear();
  }
  ~PageRig() { holder->close(); }

  // Returns null for a type the page does not show; most callers use the result directly, so they
  // must ask for a type of the rig's currency.
  DenominationItemWidget* cell(DenominationType type) const {
    for (auto* c : screen->cells())
      if (c->type() == type) return c;
    return nullptr;
  }
  // Presses the on-screen keypad once per character and sends no keyboard events, so the focus
  // plays no part here.
  void keys(const QString& keys) {
    for (const QChar key : keys) screen->keypad()->press(QString(key));
  }
  // What follows the click runs in coroutines, so the event loop is given a turn and the page is
  // settled before a test looks at the outcome.
  void confirm() {
    page.click(screen->confirmButton());
    QCoreApplication::processEvents();
    page.settle();
  }
  // The page closes some time after Confirm, so this waits up to two seconds for the pointer to
  // become null. A page that stays open makes it return false.
  bool closed() {
    return QTest::qWaitFor([&] { return !screen; }, 2000);
  }

  payment_test::WidgetRig page;
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftManagementCubit> holder = std::make_shared<ShiftManagementCubit>(fake);
  QPointer<ShiftCashCountScreen> screen;
  std::vector<std::pair<QString, QString>> asked;
  // Stands for Yes; a test sets false for No.
  std::optional<bool> answer = true;
  // The approver's id that ends up in the withdrawal request. An empty string means that the
  // manager check was dismissed.
  QString manager = u"user-manager"_s;
  int managerChecks = 0;
  int depositSheets = 0;
};

// Follows one page through both ways of entering cash and shows that the last one used wins:
// counts add up to a total, a typed total zeroes the counts, and a new count drops the typed
// total. Each step starts from the page as the previous one left it.
TEST(ShiftCashCountTest, CellsOrATypedTotal) {
  PageRig rig;
  ASSERT_TRUE(rig.screen);
  EXPECT_EQ(rig.screen->headerFigures(), (QStringList{u"$17.00"_s, u"$0.00"_s, u"$0.00"_s}));
  // Three $1 bills and two quarters.
  rig.page.click(rig.cell(DenominationType::oneDollar));
  EXPECT_TRUE(rig.cell(DenominationType::oneDollar)->focusedCell());
  EXPECT_EQ(rig.screen->countEntry()->text(), QString()) << "a count of 0 writes nothing";
  rig.keys(u"3"_s);
  rig.page.click(rig.cell(DenominationType::quarter));
  rig.keys(u"2"_s);
  EXPECT_EQ(rig.cell(DenominationType::oneDollar)->subtotalText(), u"$3.00"_s);
  EXPECT_EQ(rig.cell(DenominationType::quarter)->subtotalText(), u"$0.50"_s);
  EXPECT_EQ(rig.cell(DenominationType::dime)->countText(), u"0"_s);
  EXPECT_EQ(rig.cell(DenominationType::dime)->subtotalText(), QString());
  // 3 x $1.00 + 2 x $0.25 = $3.50.
  EXPECT_EQ(rig.screen->totalText(), u"$3.50"_s);
  EXPECT_EQ(rig.screen->headerFigures()[1], u"$3.50"_s) << "the header follows the count";

  // The focused cell tapped again: no focus, the count stays, the entry is cleared.
  rig.page.click(rig.cell(DenominationType::quarter));
  EXPECT_FALSE(rig.cell(DenominationType::quarter)->focusedCell());
  EXPECT_EQ(rig.cell(DenominationType::quarter)->countText(), u"2"_s);
  EXPECT_EQ(rig.screen->countEntry()->text(), QString());

  // A typed total zeroes the counts; a count after it drops the total.
  rig.keys(u"5000"_s);
  // The last two digits are cents, so 5000 reads $50.00. It goes to the total because the second
  // tap on the quarter left no cell focused.
  EXPECT_EQ(rig.screen->totalText(), u"$50.00"_s);
  EXPECT_EQ(rig.cell(DenominationType::oneDollar)->countText(), u"0"_s);
  rig.page.click(rig.cell(DenominationType::fiveDollar));
  rig.keys(u"1"_s);
  // One $5 bill alone: the typed $50.00 is gone and is not added to.
  EXPECT_EQ(rig.screen->totalText(), u"$5.00"_s);
  // A tap on the total box empties it and zeroes everything.
  rig.page.click(rig.screen->totalBox());
  EXPECT_EQ(rig.screen->totalText(), u"$0.00"_s);
  EXPECT_EQ(rig.cell(DenominationType::fiveDollar)->countText(), u"0"_s);
  EXPECT_FALSE(rig.screen->confirmButton()->options().disabled) << "0 may be saved";

  // Counted again, since the tap on the total box zeroed everything.
  rig.page.click(rig.cell(DenominationType::oneDollar));
  rig.keys(u"3"_s);
  rig.page.click(rig.cell(DenominationType::quarter));
  rig.keys(u"2"_s);
  rig.confirm();
  // The count must be the first write; with the safe off nothing is asked after it.
  EXPECT_EQ(rig.fake->events.front(), "addCashCount");
  EXPECT_TRUE(rig.asked.empty()) << "the safe is off";
  EXPECT_TRUE(rig.closed()) << "closed after the toast";
  EXPECT_EQ(payment_test::toastTextsOf(rig.page.root).front(), u"Update cash count successfully"_s);
}

// Each block builds its own rig with the safe on and varies the net cash or the answers. Zero asks
// nothing, a negative amount leads to a withdrawal and a positive one to the deposit sheet. In
// each case the count is saved before the safe is dealt with.
TEST(ShiftCashCountTest, TheCashSafeStepAfterTheCount) {
  {
    SCOPED_TRACE("net cash 0: no question");
    PageRig rig(0, true);
    rig.confirm();
    EXPECT_TRUE(rig.asked.empty());
    EXPECT_TRUE(rig.closed());
  }
  {
    SCOPED_TRACE("negative: Yes and a manager withdraw it");
    PageRig rig(-2500, true);
    rig.confirm();
    ASSERT_EQ(rig.asked.size(), 1u);
    EXPECT_EQ(rig.asked[0].first, u"Net Cash is NEGATIVE. Withdraw from Cash Safe?"_s);
    EXPECT_EQ(rig.asked[0].second, u"Net cash: -$25.00"_s);
    // Guards the read of the stored request below. The amount there is positive, 2500 for a net
    // cash of -2500, as the type already says which way the money moves.
    ASSERT_TRUE(rig.fake->lastCashSafe);
    EXPECT_EQ(*rig.fake->lastCashSafe, (CashSafeRequest{.type = CashSafeTransactionType::withdraws,
                                                        .actionType = CashSafeType::cash_count,
                                                        .amount = 2500,
                                                        .reason = u"Balanced"_s,
                                                        .approvedById = u"user-manager"_s}));
    EXPECT_TRUE(rig.closed());
  }
  {
    SCOPED_TRACE("negative: the manager check dismissed");
    PageRig rig(-2500, true);
    // With no approver the withdrawal is not sent, yet the count already saved remains and the
    // page closes.
    rig.manager.clear();
    rig.confirm();
    EXPECT_EQ(rig.managerChecks, 1);
    EXPECT_FALSE(rig.fake->lastCashSafe);
    EXPECT_EQ(std::count(rig.fake->events.begin(), rig.fake->events.end(), "addCashCount"), 1)
        << "the count is kept";
    EXPECT_TRUE(rig.closed());
  }
  {
    SCOPED_TRACE("negative: a failed withdrawal, retried alone");
    PageRig rig(-2500, true);
    int writes = 0;
    // Fails the second write only: the first is the count, the second the withdrawal, and the
    // third is the withdrawal tried again.
    rig.fake->write = [&writes] { return shift_test::answered(++writes != 2); };
    rig.confirm();
    EXPECT_TRUE(rig.screen) << "the page stays";
    // The second press must pick up at the withdrawal. The events then hold one addCashCount and
    // two addCashSafe; sending the count again would record it twice.
    rig.confirm();
    EXPECT_EQ(std::count(rig.fake->events.begin(), rig.fake->events.end(), "addCashCount"), 1)
        << "the same count is not sent again";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return std::count(rig.fake->events.begin(), rig.fake->events.end(), "addCashSafe") == 2;
        },
        2000))
        << testing::PrintToString(rig.fake->events);
    EXPECT_TRUE(rig.closed());
  }
  {
    SCOPED_TRACE("positive: the deposit sheet");
    PageRig rig(4000, true);
    rig.confirm();
    ASSERT_EQ(rig.asked.size(), 1u);
    EXPECT_EQ(rig.asked[0].first, u"Net Cash is POSITIVE. Deposit to Cash Safe?"_s);
    EXPECT_EQ(rig.asked[0].second, u"Net cash: $40.00"_s);
    // For a positive amount the rig only counts that the sheet was opened. What the sheet sends is
    // tested separately at the end.
    EXPECT_EQ(rig.depositSheets, 1);
    EXPECT_TRUE(rig.closed());
  }
  {
    SCOPED_TRACE("No");
    PageRig rig(4000, true);
    // No leaves the safe alone, but the count has been saved, so the page still closes.
    rig.answer = false;
    rig.confirm();
    EXPECT_EQ(rig.depositSheets, 0);
    EXPECT_TRUE(rig.closed());
  }
}

TEST(ShiftCashCountTest, DongNotesKeyboardAndPictures) {
  PageRig rig(0, false, Currency::vnd);
  ASSERT_FALSE(rig.screen->cells().empty());
  EXPECT_TRUE(rig.screen->cells()
                  .front()
                  ->findChild<ThemedLabel*>(u"denominationLabel"_s)
                  ->text()
                  .contains(u"đ"_s));
  // Space on a cell focuses it; typed digits count.
  DenominationItemWidget* first = rig.screen->cells().front();
  first->setFocus(Qt::TabFocusReason);
  QTest::keyClick(first, Qt::Key_Space);
  EXPECT_TRUE(first->focusedCell());
  QTest::keyClicks(first, u"42"_s);
  // 42 less its last digit is 4.
  QTest::keyClick(first, Qt::Key_Backspace);
  EXPECT_EQ(first->countText(), u"4"_s) << "typed digits and Backspace go through the keypad";
  EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
  rig.page.screenshot(u"shift_cash_count_dong.png"_s);

  PageRig dollars;
  // The contrast check comes after the loop and so covers only the last size, 960 x 640; both
  // sizes get a picture.
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    dollars.page.root->resize(size);
    dollars.page.screenshot(u"shift_cash_count_%1x%2.png"_s.arg(size.width()).arg(size.height()));
  }
  EXPECT_EQ(payment_test::lowContrastTexts(dollars.page.root), QStringList());
}

// The expected moves rest on two columns, with cells 0 and 1 in the first row and 2 and 3 in the
// second.
TEST(ShiftCashCountTest, ArrowsMoveThroughTheCellsTabReachesTheInputAndEscapeLeaves) {
  PageRig rig;
  const std::vector<DenominationItemWidget*> cells = rig.screen->cells();
  ASSERT_GE(cells.size(), 4u);
  cells[0]->setFocus(Qt::TabFocusReason);
  // Walks round the first four cells: 0 to 1, down to 3, left to 2, up to 0. The last Left has
  // nowhere to go and must leave the focus on cell 0 without wrapping.
  const std::pair<Qt::Key, DenominationItemWidget*> moves[] = {{Qt::Key_Right, cells[1]},
                                                               {Qt::Key_Down, cells[3]},
                                                               {Qt::Key_Left, cells[2]},
                                                               {Qt::Key_Up, cells[0]},
                                                               {Qt::Key_Left, cells[0]}};
  for (const auto& [key, to] : moves) {
    // Each key goes to the widget that has the focus now, so each move starts where the previous
    // one ended. One wrong step therefore makes the later ones fail too.
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(QApplication::focusWidget(), to) << "key " << int(key);
  }
  QTest::keyClick(cells[0], Qt::Key_Return);
  EXPECT_TRUE(cells[0]->focusedCell());

  // From the last cell Tab reaches the total box, the keypad's keys and Confirm.
  const QStringList walk = payment_test::WidgetRig::tabWalk(cells.back(), 20);
  for (const QString& name : {u"cashCountTotalBox"_s, u"key_1"_s, u"cashCountConfirm"_s})
    EXPECT_TRUE(walk.contains(name)) << qPrintable(name + u" in "_s + walk.join(u", "_s));

  // Sent to whichever widget the walk stopped on, so Escape has to work from there and not only
  // from the cells.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.screen; }, 3000)) << "Escape leaves the page";
}

// Mounts the sheet on its own with a manager's id already given, so no count and no manager check
// come before it. Confirm stays disabled until the amount is above zero and the reason is
// complete.
TEST(CashSafeSheetTest, ReasonAmountAndTheMoveItSends) {
  payment_test::WidgetRig page;
  auto fake = std::make_shared<shift_test::FakeShiftInteractor>();
  auto holder = std::make_shared<ShiftManagementCubit>(fake);
  auto* sheet = page.mount(new CashSafeBottomSheet(holder, Currency::usd, u"user-manager"_s, true));
  EXPECT_EQ(sheet->amountField()->input()->text(), u"0.00"_s);
  // The starting amount of 0.00 already counts as an error, which is why Confirm is disabled
  // before anything is typed.
  EXPECT_TRUE(sheet->amountField()->hasError());
  EXPECT_TRUE(sheet->confirmButton()->options().disabled);
  EXPECT_FALSE(sheet->reasonField()->isVisible()) << "a chip's reason needs no text";
  page.click(sheet->chip(2));
  EXPECT_TRUE(sheet->reasonError()->isVisible()) << "Other without text";
  // Leaves Other for a chip with a fixed reason; its text, Tip Payout, is what the request
  // carries.
  page.click(sheet->chip(1));
  // As with the count, the digits are cents: 2500 is $25.00 and is sent as 2500.
  for (const QChar key : u"2500"_s) sheet->keypad()->press(QString(key));
  EXPECT_FALSE(sheet->confirmButton()->options().disabled);
  EXPECT_EQ(payment_test::lowContrastTexts(page.root), QStringList());
  page.screenshot(u"cash_safe_sheet.png"_s);
  page.click(sheet->confirmButton());
  // Lets the send run before the fake is read.
  QCoreApplication::processEvents();
  ASSERT_TRUE(fake->lastCashSafe);
  EXPECT_EQ(*fake->lastCashSafe, (CashSafeRequest{.type = CashSafeTransactionType::deposits,
                                                  .actionType = CashSafeType::cash_count,
                                                  .amount = 2500,
                                                  .reason = u"Tip Payout"_s,
                                                  .approvedById = u"user-manager"_s}));
  // No PageRig is used here, so the test closes the holder itself.
  holder->close();
}

}  // namespace shift_cash_count_test
}  // namespace zelmora
