// Shift management's summary report over the holder with a fake interactor: the lines in order
// with placeholders while loading, the cash-safe pair and the over/short line by case, the
// purchase payouts' reasons, and "Print summary" with its modes and answers.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/features/shift/widgets/shift_summary_report_widget.h"
#include "app/presentation/kit/buttons.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace shift_summary_report_test {

QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// One mounted report with the fake, the holder and a record of the print events. The lambdas given
// to the widget and to the fake keep `this`, so a rig must stay where it was built and not be
// copied or moved. `page` is declared first and so destroyed last, after the destructor has closed
// the holder.
struct ReportRig {
  explicit ReportRig(bool staffBank = false) {
    report = page.mount(new ShiftSummaryReportWidget(
        holder,
        {.isStaffBank = [staffBank] { return staffBank; },
         .print = [this](StartPrintShiftEvent event) { prints.push_back(std::move(event)); }}));
  }
  ~ReportRig() { holder->close(); }
  // Runs one whole load through the holder with `shift` as the answer. An empty `shift` is
  // answered with isSuccess false, so it stands for a load that failed and not for a shift full of
  // zeros. It may be called again on the same rig: the new answer replaces the old one, and
  // `whileLoading` is taken anew.
  void load(std::optional<ShiftModel> shift) {
    fake->shiftV2 = [this, shift] {
      // The report as it shows while the load runs.
      whileLoading = report->lineTexts();
      return BaseResponse<ShiftModel>{.data = shift, .isSuccess = shift.has_value()};
    };
    zelmora_test::runTask(holder->getShift(qs("shop-sf")));
    page.settle();
  }
  QStringList tail(qsizetype n) const {
    return report->lineTexts().mid(report->lineTexts().size() - n);
  }

  payment_test::WidgetRig page;
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftManagementCubit> holder = std::make_shared<ShiftManagementCubit>(fake);
  ShiftSummaryReportWidget* report = nullptr;
  std::vector<StartPrintShiftEvent> prints;
  // The lines as they stood at the moment the fake was asked in the latest load; empty until the
  // fake is asked.
  QStringList whileLoading;
};

// Amounts are in cents (570 shows as $5.70) and agree with each other: 10570 in the drawer less
// the starting 10000 is 570; payouts 1250 + 400 make 1650; withdrawals 2000 + 1650 + 54 make 3704;
// net cash is 10570 - 3704 = 6866. The cash count, cash safe and over/short fields stay unset for
// the tests to fill. Change one figure and the expected lines must follow.
ShiftModel sampleShift() {
  ShiftModel s;
  s.id = qs("shift-7");
  // The second payment has no name on purpose: its line keeps the colon and the amount, ": $1.95".
  s.payments = {{.name = qs("Cash"), .total = 570}, {.name = std::nullopt, .total = 195}};
  s.extraFee = 25;
  s.grossSale = 1140;
  s.taxes = 40;
  s.netSale = 1100;
  s.startingCash = 10000;
  s.drawerCashSale = 10570;
  s.lessStartCash = 570;
  s.managerWithdrawals = 2000;
  s.purchasePayout = 1650;
  s.purchasePayouts = {{.reason = qs("Milk"), .amount = 1250},
                       {.reason = std::nullopt, .amount = 400}};
  s.totalTipWithdrawal = 54;
  s.totalAmountWithdrawal = 3704;
  s.netCash = 6866;
  return s;
}

TEST(ShiftSummaryReportTest, TheLinesInOrderWithPlaceholdersWhileLoading) {
  ReportRig rig;
  rig.load(sampleShift());
  const QStringList lines = rig.report->lineTexts();
  // Two payment lines come first, then the 13 fixed ones. The sample has no cash count, so the
  // last line ends in a dash and nothing follows it.
  EXPECT_EQ(lines,
            (QStringList{qs("Cash: $5.70"), qs(": $1.95"), qs("Extra Fee(s): $0.25"),
                         qs("Gross Sale: $11.40"), qs("Taxes: $0.40"), qs("Net Sale: $11.00"),
                         qs("Start Cash Drawer: $100.00"), qs("Cash Drawer: $105.70"),
                         qs("Less start cash: $5.70"), qs("Manager Withdrawal: $20.00"),
                         qs("Purchase Payout: $16.50"), qs("Total Tip Withdrawal: $0.54"),
                         qs("Total Withdrawal Amount: $37.04"), qs("Net cash: $68.66"),
                         qs("Cash Count: -")}));
  // While the load ran, every figure was a placeholder.
  ASSERT_FALSE(rig.whileLoading.isEmpty());
  // An empty list would pass this loop without a single check, which is why it is first asserted
  // that lines were captured.
  for (const QString& line : rig.whileLoading)
    EXPECT_TRUE(line.endsWith(u"…"_s)) << line.toStdString();

  PurchasePayoutReasonWidget* reasons = rig.report->reasons();
  ASSERT_NE(reasons, nullptr);
  EXPECT_TRUE(reasons->isVisible());
  // A payout without a reason keeps its row, with nothing before the bar.
  EXPECT_EQ(reasons->lines(), (QStringList{qs("Milk | $12.50"), qs(" | $4.00")}));
  EXPECT_TRUE(reasons->expanded()) << "open at first";
  // Looked up once while open and used after both toggles, so the body has to be hidden and shown
  // again, not rebuilt.
  QWidget* body = reasons->findChild<QWidget*>(qs("purchasePayoutReasonBody"));
  rig.page.click(reasons->toggle());
  EXPECT_FALSE(reasons->expanded());
  EXPECT_FALSE(body->isVisible());
  QTest::keyClick(reasons->toggle(), Qt::Key_Space);
  EXPECT_TRUE(body->isVisible()) << "the keyboard opens it again";
  EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());

  // Without payouts, no reasons card.
  ShiftModel none = sampleShift();
  // Loading again on the same rig shows that a card already on screen is taken away, not just that
  // none is built. `reasons` must not be used after this load.
  none.purchasePayouts.clear();
  rig.load(none);
  EXPECT_EQ(rig.report->reasons(), nullptr);
}

TEST(ShiftSummaryReportTest, WithoutAShiftZerosADashAndNoPrint) {
  ReportRig rig;
  rig.load(std::nullopt);
  for (const QString& line : rig.report->lineTexts())
    EXPECT_TRUE(line.endsWith(qs(": $0.00")) || line == qs("Cash Count: -")) << line.toStdString();
  // The sample's 15 lines less its two payments.
  EXPECT_EQ(rig.report->lineTexts().size(), 13) << "no payment lines, no pair, no over/short";
  EXPECT_EQ(rig.report->reasons(), nullptr);
  // The button is still there to click, but with no shift loaded the click must not send an event.
  rig.page.click(rig.report->printButton());
  EXPECT_TRUE(rig.prints.empty());
}

TEST(ShiftSummaryReportTest, CashSafePairAndOverShortByCase) {
  struct Case {
    const char* name;
    // Unset and 0 are different cases: a cash safe of 0 brings the pair of lines, an unset one
    // brings none.
    std::optional<double> cashCount, cashSafeUsed, shortOver;
    double netCash;
    QStringList tail;  // after "Cash Count"
  };
  // The sign of `shortOver` picks the word and the amount is shown without it: -350 gives "Short:
  // $3.50", 0 "Balanced", 500 "Over: $5.00". Without a count neither the pair nor the over/short
  // line shows, though the second case sets both fields. What the manager owes comes from the net
  // cash, -1200 as $12.00, not from the safe's -500.
  const Case cases[] = {
      {"a count alone", 5000, std::nullopt, std::nullopt, 6866, {}},
      {"no count", std::nullopt, 0, -350, 6866, {}},
      {"safe used 0", 5000, 0, std::nullopt, 6866, {qs("CASH SAFE USED: $0.00"), qs("BALANCED")}},
      {"safe not used",
       5000,
       -500,
       std::nullopt,
       -1200,
       {qs("CASH SAFE NOT USED"), qs("MANAGER OWES: $12.00")}},
      {"short", 5000, std::nullopt, -350, 6866, {qs("Short: $3.50")}},
      {"balanced", 5000, std::nullopt, 0, 6866, {qs("Balanced: $0.00")}},
      {"over",
       5000,
       250,
       500,
       6866,
       {qs("CASH SAFE USED: $2.50"), qs("BALANCED"), qs("Over: $5.00")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRig rig;
    ShiftModel s = sampleShift();
    s.cashCount = c.cashCount;
    s.cashSafeUsed = c.cashSafeUsed;
    s.shortOverAmount = c.shortOver;
    s.netCash = c.netCash;
    rig.load(s);
    const QStringList lines = rig.report->lineTexts();
    // indexOf gives -1 when the line is missing; the assertion then ends the whole test, not just
    // this case.
    const qsizetype count =
        lines.indexOf(c.cashCount ? qs("Cash Count: $50.00") : qs("Cash Count: -"));
    ASSERT_GE(count, 0) << lines.join(u" | "_s).toStdString();
    // Comparing all that follows the count also catches extra lines; when the count is the last
    // line, `mid` gives an empty list.
    EXPECT_EQ(lines.mid(count + 1), c.tail);
  }

  // A short drawer reads "Thiếu" (short) in Vietnamese, a surplus "Dư".
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("vi")));
  {
    // The rig is built after the switch to Vietnamese and is gone, at the end of this block,
    // before the locale is put back.
    ReportRig rig;
    ShiftModel s = sampleShift();
    s.cashCount = 5000;
    s.shortOverAmount = -350;
    rig.load(s);
    EXPECT_TRUE(rig.report->lineTexts().last().startsWith(qs("Thiếu:")))
        << rig.report->lineTexts().last().toStdString();
    s.shortOverAmount = 350;
    rig.load(s);
    EXPECT_TRUE(rig.report->lineTexts().last().startsWith(qs("Dư:")))
        << rig.report->lineTexts().last().toStdString();
  }
  // The locale belongs to one shared instance, and the other tests expect English. The checks in
  // the block are EXPECT, which carries on after a failure, so this line is still reached.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
}

TEST(ShiftSummaryReportTest, PrintSummaryModesAndAnswers) {
  for (const bool staffBank : {false, true}) {
    ReportRig rig(staffBank);
    rig.load(sampleShift());
    rig.page.click(rig.report->printButton());
    ASSERT_EQ(rig.prints.size(), 1u);
    EXPECT_EQ(rig.prints[0].shiftId, qs("shift-7"));
    EXPECT_EQ(rig.prints[0].modes, staffBank ? summaryPrintModes(true) : summaryPrintModes(false));
  }
  // The loop takes its expected modes from this same helper; here the staff bank list itself is
  // spelled out, order included.
  EXPECT_EQ(summaryPrintModes(true),
            (std::vector{ShiftReceiptModeType::total, ShiftReceiptModeType::staffBank}));

  // What the printing side may answer through the event's callback, and the toasts that follow. No
  // answer at all has a message of its own; codes other than "no_equipment_setting" show nothing.
  const struct {
    std::optional<QString> answer;
    std::vector<QString> toasts;
  } answers[] = {
      {std::nullopt, {qs("Printer is connecting!")}},
      {qs("no_equipment_setting"), {qs("No equipment settings!")}},
      {qs("printer_busy"), {}},
      {qs("error"), {}},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.answer.value_or(qs("(none)")).toStdString());
    ReportRig rig;
    rig.load(sampleShift());
    // By keyboard: Return on the focused button.
    rig.report->printButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rig.report->printButton(), Qt::Key_Return);
    ASSERT_EQ(rig.prints.size(), 1u);
    // The test plays the printer here. The size is asserted first because indexing an empty vector
    // is undefined.
    rig.prints[0].callback(a.answer);
    EXPECT_EQ(payment_test::toastTextsOf(rig.page.root), a.toasts);
  }
}

TEST(ShiftSummaryReportTest, PicturesWithTheCashSafePair) {
  ReportRig rig;
  ShiftModel s = sampleShift();
  s.cashCount = 6500;
  s.cashSafeUsed = 0;
  // Agrees with the other figures: 6500 counted less 6866 net cash is -366, so the pair and a
  // "Short" line are both in the picture.
  s.shortOverAmount = -366;
  rig.load(s);
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    rig.page.root->resize(size);
    rig.page.screenshot(u"shift_summary_report_%1x%2.png"_s.arg(size.width()).arg(size.height()));
  }
  EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
}

}  // namespace shift_summary_report_test
}  // namespace zelmora
