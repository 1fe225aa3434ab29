/*
 * Drives the two bottom sheets of a split payment, the amount sheet and the cash sheet, and the
 * loading placeholder as real widgets. A rig mounts a window over a live bloc, the tests type,
 * click and tab as a user would, and the results are read back from the bloc's rows, the toasts
 * and the sheet itself. Row amounts and order totals are in cents, while the fields and the cash
 * value are in currency units, so 650 on a row shows as 6.50.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/basekit/text_controller.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/split_input_sheets.h"
#include "app/presentation/features/payment/widgets/split_payment_shimmer.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "payment_fakes.h"
#include "payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Type = PaymentMethodTypeEnum;

// A split holder over an order that owes `unpaid` cents, with `unpaidRows` unpaid rows beside
// one paid row of 500 cents.
struct SplitSheetRig : WidgetRig {
  SplitSheetRig(Currency currency, double unpaid, int unpaidRows = 2) : WidgetRig(currency) {
    // The scheduler is set through a static call, so it would outlast this rig. The destructor
    // sets it back to null for that reason.
    ToastHost::setScheduler(timers);
    Order o = order("o-1", unpaid + 500);
    o.orderTransactions = {transaction(OrderTransactionStatus::succeeded, 500, 0)};
    bloc->add(SetPaymentOrderEvent{o});
    // The order event already builds one empty row after the paid one, so the loop starts at 1:
    // unpaidRows = 3 adds two more, and unpaidRows = 1 adds none.
    for (int i = 1; i < unpaidRows; ++i) bloc->add(SplitUpdateEvent{SplitUpdateType::add});
    // The window is up before a sheet opens over it.
    mount(new QWidget);
  }
  ~SplitSheetRig() {
    bloc->close();
    ToastHost::setScheduler(nullptr);
  }
  // The first unpaid row.
  const SplitPayment& row(size_t n = 1) const { return bloc->state().splitPayments.at(n); }
  // Clicks a key found by object name, so the digit takes the keypad's own path into the text
  // instead of being set on the controller.
  void key(NumericKeyboardController* keypad, const char* name) {
    click(keypad->keyboard()->findChild<QWidget*>(qs(name)));
  }
  std::vector<QString> toastTexts() { return toastTextsOf(root); }

  std::shared_ptr<FakePaymentInteractor> interactor = std::make_shared<FakePaymentInteractor>();
  // Must stay below interactor: members are initialised in declaration order, and this initialiser
  // reads it.
  std::shared_ptr<SplitPaymentBloc> bloc = std::make_shared<SplitPaymentBloc>(
      interactor, std::make_shared<RecordingAnalytics>(), setting);
};

// ---- amount sheet ---------------------------------------------------------------------------

TEST(SplitAmountSheet, ShortcutsShareTheUnpaidAmountInWholeUnitsOfTheCurrency) {
  struct Case {
    const char* name;
    Currency currency;
    double unpaid;
    int rows;
    // Empty when a single unpaid row is left, as there is nobody to share with; the sheet then
    // offers the remainder alone.
    std::optional<double> equally;
    const char* firstWrites;  // what a tap on the first button writes
  };
  // Shares are cut down, not rounded to nearest. 1000 cents over three rows is 333.33, so 333. In
  // dong the step is 100 cents: 20000000 / 3 = 6666666.67 becomes 6666600, and three of those make
  // 19999800. Rounding to the nearest dong would give 6666700, and three rows would ask for
  // 20000100, more than the order owes.
  const std::vector<Case> cases = {
      {"three rows leave the odd cent", Currency::usd, 1000, 3, 333, "3.33"},
      {"two rows", Currency::usd, 1001, 2, 500, "5.00"},
      {"one row: only the remainder", Currency::usd, 1000, 1, std::nullopt, "10.00"},
      {"dong in whole dong", Currency::vnd, 10000000, 3, 3333300, "33.333"},
      {"three dong shares stay within the order", Currency::vnd, 20000000, 3, 6666600, "66.666"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SplitSheetRig r(c.currency, c.unpaid, c.rows);
    EXPECT_EQ(splitEqualShare(r.bloc->state(), c.currency), c.equally);
    auto* sheet = r.mount(new SplitAmountInputBottomSheet(r.row(), r.bloc, r.setting));
    const auto buttons = sheet->shortcuts();
    ASSERT_EQ(buttons.size(), c.equally ? 2u : 1u);
    if (c.equally) {
      EXPECT_EQ(buttons[0]->prefixLabel()->text().startsWith(qs("Equally")), true);
      EXPECT_EQ(buttons[0]->value().value, *c.equally);
    }
    EXPECT_EQ(buttons.back()->value().value, c.unpaid);
    EXPECT_TRUE(buttons.back()->prefixLabel()->text().startsWith(qs("Remaining")));
    // With one row the first button is also the last, which is why that case expects the full
    // 10.00 here.
    r.click(buttons[0]);
    EXPECT_EQ(sheet->controller()->text(), qs(c.firstWrites));
    if (c.equally && c.currency == Currency::vnd) {
      // Every row at the share fits the order.
      EXPECT_LE(*c.equally * c.rows, c.unpaid);
    }
    // The sheet goes before the rig's destructor closes the bloc it was given.
    delete sheet;
  }
}

TEST(SplitAmountSheet, ConfirmSetsTheRowOrReportsTheRefusalAndKeepsTheSheet) {
  SplitSheetRig r(Currency::usd, 1000);
  const QString id = r.row().id;
  // Gives the row an amount other than zero, so the opening text shows that the sheet reads the
  // row and does not start blank.
  r.bloc->add(SplitUpdateAmountEvent{.amount = 400, .id = id});
  std::optional<QString> openedWith;
  auto shown = PaymentModal::showSplitInputAmountModal(r.page, r.row(), r.bloc, r.setting);
  auto* sheet = r.root->findChild<SplitAmountInputBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  r.settle();
  EXPECT_EQ(sheet->controller()->text(), qs("4.00")) << "starts at the row's amount";

  // Above the unpaid amount: refused, the typed text kept.
  sheet->controller()->setText(qs("12.00"));
  // 12.00 is 1200 cents against 1000 unpaid. The refusal must leave three things alone: the typed
  // text, the row's 400 and the open sheet.
  r.click(sheet->confirmButton());
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Amount invalid!")});
  EXPECT_EQ(sheet->controller()->text(), qs("12.00"));
  EXPECT_EQ(r.row().amount, 400);
  ASSERT_NE(r.root->findChild<SplitAmountInputBottomSheet*>(), nullptr);

  // Typed on the keypad: 6.50.
  r.click(sheet->field()->clearButton());
  // Digits enter at the cent end and push the others left, so 6, 5, 0 reads as 6.50, with no key
  // for the decimal point.
  for (const char* k : {"key_6", "key_5", "key_0"}) r.key(sheet->keypad(), k);
  EXPECT_EQ(sheet->controller()->text(), qs("6.50"));
  // Return on the focused button must confirm just as a click does.
  QTest::keyClick(sheet->confirmButton(), Qt::Key_Return);
  EXPECT_EQ(r.row().amount, 650);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !r.root->findChild<SplitAmountInputBottomSheet*>(); }, 2000));
}

TEST(SplitAmountSheet, TheCurrentAmountClosesUnchangedAndAPaidRowFails) {
  SplitSheetRig r(Currency::usd, 1000);
  r.bloc->add(SplitUpdateAmountEvent{.amount = 300, .id = r.row().id});
  // A copy, so that the later comparison covers the whole state and not just the row's amount.
  const SplitPaymentState before = r.bloc->state();
  auto same = PaymentModal::showSplitInputAmountModal(r.page, r.row(), r.bloc, r.setting);
  r.settle();
  r.click(r.root->findChild<SplitAmountInputBottomSheet*>()->confirmButton());
  EXPECT_EQ(r.bloc->state(), before);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !r.root->findChild<SplitAmountInputBottomSheet*>(); }, 2000));
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{});

  // The paid row of the fixture stands for a row paid while its sheet was open.
  auto paid = PaymentModal::showSplitInputAmountModal(r.page, r.row(0), r.bloc, r.setting);
  r.settle();
  auto* sheet = r.root->findChild<SplitAmountInputBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  // The sheet opened at the paid row's own 500, so this confirm also asks for an unchanged amount.
  // It must still fail: being paid outweighs being unchanged, and the sheet stays open with the
  // toast.
  r.click(sheet->confirmButton());
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Payment failed!")});
  EXPECT_NE(r.root->findChild<SplitAmountInputBottomSheet*>(), nullptr);
}

// ---- cash sheet -----------------------------------------------------------------------------

TEST(SplitCashSheet, FollowsEveryKeystrokeAndConfirmsOnlyCoveredCash) {
  SplitSheetRig r(Currency::usd, 1000);
  const QString id = r.row().id;
  // 1250 is over the 1000 still unpaid and is refused, so the row ends at the 650 of the next
  // line.
  r.bloc->add(SplitUpdateAmountEvent{.amount = 1250, .id = id});
  r.bloc->add(SplitUpdateAmountEvent{.amount = 650, .id = id});
  int confirmed = 0;
  auto shown = PaymentModal::showCashAdvanceModal(
      r.page, 6.5, id, r.bloc, r.setting, [&] { ++confirmed; }, r.timers);
  r.settle();
  auto* sheet = r.root->findChild<SplitCashReceivedInputBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->controller()->text(), qs("6.50"));
  // Opening the sheet already writes its starting cash to the row, before any key is pressed.
  EXPECT_EQ(r.row().cashAdvance, 6.5);
  EXPECT_FALSE(sheet->field()->hasError());
  EXPECT_TRUE(sheet->confirmButton()->isEnabled() && !sheet->confirmButton()->options().disabled);
  // Focus may arrive only after some event processing, so it is waited for; on failure the message
  // names the widget that holds it instead.
  EXPECT_TRUE(QTest::qWaitFor([] { return WidgetRig::focusName() == qs("cashField"); }, 2000))
      << WidgetRig::focusName().toStdString();

  // An empty field counts as zero cash, which cannot cover 6.50, so the error shows and confirming
  // does nothing.
  r.click(sheet->field()->clearButton());
  EXPECT_EQ(r.row().cashAdvance, 0);
  EXPECT_TRUE(sheet->field()->hasError());
  EXPECT_EQ(sheet->field()->errorLine()->text(), qs("Amount invalid!"));
  EXPECT_TRUE(sheet->confirmButton()->options().disabled);
  r.click(sheet->confirmButton());
  EXPECT_EQ(confirmed, 0);

  SuggestButtonWidget* fifty = sheet->findChild<SuggestButtonWidget*>(qs("suggest_50"));
  SuggestButtonWidget* twenty = sheet->findChild<SuggestButtonWidget*>(qs("suggest_20"));
  ASSERT_NE(fifty, nullptr);
  ASSERT_NE(twenty, nullptr);
  r.click(fifty);
  EXPECT_EQ(sheet->controller()->text(), qs("50.00"));
  // Once the field holds 50.00, the other suggestion turns into an addition, marked by the plus
  // sign: 50 + 20 = 70.
  EXPECT_TRUE(twenty->mainLabel()->text().startsWith(u'+'));
  r.click(twenty);
  EXPECT_EQ(sheet->controller()->text(), qs("70.00"));
  EXPECT_EQ(r.row().cashAdvance, 70);
  EXPECT_FALSE(sheet->confirmButton()->options().disabled);
  QTest::keyClick(sheet->field()->input(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return confirmed == 1; }, 2000));
  EXPECT_EQ(r.interactor->split.calls.size(), 0u) << "the caller pays, not the sheet";
}

TEST(SplitCashSheet, ClosedWithoutConfirmPaysNothingAndKeepsTheCash) {
  SplitSheetRig r(Currency::usd, 1000);
  const QString id = r.row().id;
  r.bloc->add(SplitUpdateAmountEvent{.amount = 500, .id = id});
  int confirmed = 0;
  auto shown = PaymentModal::showCashAdvanceModal(
      r.page, 5, id, r.bloc, r.setting, [&] { ++confirmed; }, r.timers);
  r.settle();
  auto* sheet = r.root->findChild<SplitCashReceivedInputBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  r.key(sheet->keypad(), "key_1");
  // The new digit is appended to the starting 5.00: 500 * 10 + 1 = 5001 cents, or 50.01.
  EXPECT_EQ(sheet->controller()->text(), qs("50.01"));
  QTest::keyClick(sheet->field()->input(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !r.root->findChild<SplitCashReceivedInputBottomSheet*>(); }, 2000));
  EXPECT_EQ(confirmed, 0);
  // Cash is written to the row on each change, so Escape has nothing to roll back; it only skips
  // the confirm callback.
  EXPECT_EQ(r.row().cashAdvance, 50.01);
}

TEST(SplitInputSheets, KeyboardOrderAndContrast) {
  // Three unpaid rows, because the equally button in the expected tab order is absent when just
  // one is left.
  SplitSheetRig r(Currency::usd, 1000, 3);
  auto* amount = r.mount(new SplitAmountInputBottomSheet(r.row(), r.bloc, r.setting));
  const QStringList walk = WidgetRig::tabWalk(amount->field()->input(), 3);
  EXPECT_EQ(walk, (QStringList{qs("amountField"), qs("clear"), qs("equally"), qs("remaining")}));
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());
  r.screenshot(qs("split_amount_sheet.png"));
  // Removed before the cash sheet is mounted, so the contrast check and the picture below cover
  // that sheet alone.
  delete amount;
  auto* cash =
      r.mount(new SplitCashReceivedInputBottomSheet(3.33, r.row().id, r.bloc, r.setting, r.timers));
  r.settle();
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());
  r.screenshot(qs("split_cash_sheet.png"));
  delete cash;
}

// Both sheets built in the smallest and the largest window, at that window's scale: nothing cut.
TEST(SplitInputSheets, AtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    // 20816000000 cents is 208160000 dong, a long figure that puts the text widths under strain in
    // the smallest window.
    SplitSheetRig r(Currency::vnd, 20816000000, 3);
    // The size has to be set before the sheets are built, since they are to be laid out at that
    // window's scale.
    zelmora_test::useWindowSize(r.root, size);
    auto* amount = r.mount(new SplitAmountInputBottomSheet(r.row(), r.bloc, r.setting));
    r.settle();
    zelmora_test::edgeShot(r.root, qs("split_amount_sheet"));
    delete amount;
    auto* cash = r.mount(
        new SplitCashReceivedInputBottomSheet(3.33, r.row().id, r.bloc, r.setting, r.timers));
    r.settle();
    zelmora_test::edgeShot(r.root, qs("split_cash_sheet"));
    delete cash;
  }
}

// ---- placeholder ----------------------------------------------------------------------------

TEST(SplitPaymentShimmer, ThreeRowsUnderHeadingsThatFollowTheLanguage) {
  WidgetRig r;
  auto* shimmer = r.mount(new SplitPaymentShimmer);
  r.settle();
  const auto rows = shimmer->findChildren<QWidget*>(qs("rowShimmer"));
  ASSERT_EQ(rows.size(), 3);
  for (QWidget* row : rows) {
    const auto bars = row->findChildren<QWidget*>(qs("bar"));
    ASSERT_EQ(bars.size(), 3);
    // The outer bars have fixed design widths that go through the scale; the middle one is only
    // required to have some width.
    EXPECT_EQ(bars[0]->width(), Scale::px(Scale::w(240)));
    EXPECT_EQ(bars[2]->width(), Scale::px(Scale::w(160)));
    EXPECT_EQ(bars[1]->height(), Scale::px(Scale::w(48)));
    EXPECT_GT(bars[1]->width(), 0);
  }
  EXPECT_EQ(
      shimmer->findChild<QWidget*>(qs("infoShimmer"))->findChildren<QWidget*>(qs("bar")).size(), 2);
  EXPECT_EQ(shimmer->methodsHeading()->text(), qs("Payment methods"));
  EXPECT_EQ(shimmer->amountHeading()->text(), qs("Amount"));
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());
  r.screenshot(qs("split_payment_shimmer.png"));

  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("vi")));
  // Pending language events are delivered by hand, so the headings have their new texts before the
  // checks below.
  for (int hop = 0; hop < 2; ++hop)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_NE(shimmer->methodsHeading()->text(), qs("Payment methods"));
  EXPECT_NE(shimmer->amountHeading()->text(), qs("Amount"));
  // The locale lives in a process-wide instance. Left on Vietnamese, it would break later tests
  // that expect English texts.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
  for (int hop = 0; hop < 2; ++hop)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(shimmer->methodsHeading()->text(), qs("Payment methods"));
}

}  // namespace
}  // namespace zelmora
