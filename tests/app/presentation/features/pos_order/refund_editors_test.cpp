// The step-1 and reason editors of a refund over the real order-detail holder with a fake
// interactor: the type tabs, the amount field and its cap, and the reason list.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/masked_text_controller.h"
#include "app/presentation/features/pos_order/widgets/control_refund_transaction_widget.h"
#include "app/presentation/features/pos_order/widgets/reason_refund_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_amount_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_item_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/pos_order/pos_order_refund_fakes.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using namespace refund_test;

// The buttons report a tap through the callback, and the caller sets the highlight with
// setSelected. That is why the test drives the two separately: clicks fill taps, while colours are
// checked after a direct setSelected call.
TEST(RefundTabs, OneButtonPerTypeAndEveryTapReports) {
  std::vector<RefundTypeEnum> taps;
  // The callback holds taps by reference, so taps is declared before tabs and outlives it.
  RefundTabWidget tabs(RefundTypeEnum::item, [&](RefundTypeEnum t) { taps.push_back(t); },
                       {RefundTypeEnum::item, RefundTypeEnum::amount});
  tabs.resize(600, 60);
  tabs.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
  InkwellWidget* items = tabs.button(RefundTypeEnum::item);
  InkwellWidget* amount = tabs.button(RefundTypeEnum::amount);
  ASSERT_TRUE(items && amount);
  EXPECT_EQ(items->width(), amount->width());
  EXPECT_EQ(items->findChild<ThemedLabel*>()->text(), qs("Items"));
  EXPECT_EQ(amount->findChild<ThemedLabel*>()->text(), qs("Amount"));
  QTest::mouseClick(items, Qt::LeftButton);
  QTest::mouseClick(amount, Qt::LeftButton);
  EXPECT_EQ(taps, (std::vector{RefundTypeEnum::item, RefundTypeEnum::amount}))
      << "the selected one reports too";
  // The selected label is white on dark, the other dark on grey: both readable.
  tabs.setSelected(RefundTypeEnum::amount);
  EXPECT_EQ(amount->findChild<ThemedLabel*>()->palette().color(QPalette::WindowText),
            color(AppColors::surface));
  // 4.5 is the usual minimum contrast ratio for normal-size text. The theme colour pairs are
  // checked here directly, so changing one of these colours in the theme can fail this test.
  EXPECT_GE(contrastRatio(AppColors::surface, AppColors::text), 4.5);
  EXPECT_GE(contrastRatio(AppColors::text, AppColors::disabled), 4.5);
  // By keyboard: a Tab stop that Space presses.
  amount->setFocus();
  QTest::keyClick(amount, Qt::Key_Space);
  EXPECT_EQ(taps.back(), RefundTypeEnum::amount);
  // The last entry was already amount after the mouse clicks, so the count is what proves the
  // Space press arrived. Two clicks and one key press make three, which also shows that
  // setSelected reports nothing by itself.
  EXPECT_EQ(taps.size(), 3u);

  // The callback may be empty here because this bar is not tapped. A type left out of the list has
  // no button, so button() returns null for it and the remaining one takes the whole 600 pixels.
  RefundTabWidget single(RefundTypeEnum::amount, {}, {RefundTypeEnum::amount});
  single.resize(600, 60);
  single.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&single));
  EXPECT_EQ(single.button(RefundTypeEnum::item), nullptr);
  EXPECT_EQ(single.button(RefundTypeEnum::amount)->width(), 600) << "one full-width button";
}

// Holds a refund whose type is already amount, with the editor on top of it. The editor is
// declared after refund, so it is destroyed first, while the bloc it was built on still exists.
struct AmountRig {
  RefundRig refund;
  std::unique_ptr<RefundTabAmountWidget> editor;

  // Left is in hundredths of the currency unit: 4000 is $40.00 and 15000000 is 150.000 dong. The
  // one payment and the order's remaining amount get the same value, so there is a single cap to
  // reason about. The currency and the interactor's answers are set before init(), and the editor
  // is built after it, on a loaded state.
  AmountRig(Currency currency, double left) {
    refund.payment->currency = currency;
    refund.hold(refundableOrder("o1"));
    refund.interactor->lines = {.type = RefundTypeEnum::amount};
    refund.interactor->payments = {
        .data = {paymentToRefund("t1", PaymentMethodTypeEnum::credit, left)}, .remainAmount = left};
    refund.init();
    editor = std::make_unique<RefundTabAmountWidget>(refund.bloc, currency);
    editor->resize(600, 300);
    editor->show();
  }
  QLineEdit* input() const { return editor->field()->input(); }
};

TEST(RefundAmountEditor, TypedAmountsAreCappedAndFollowTheState) {
  AmountRig rig(Currency::usd, 4000);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.editor.get()));
  EXPECT_EQ(rig.editor->totalLine()->text(), qs("Total refundable amount is $40.00"));
  EXPECT_EQ(rig.editor->findChild<ThemedLabel*>(qs("refundAmountSuffix"))->text(), qs("$"));
  rig.input()->setFocus();
  // Digits enter from the right with the last two as cents, so 1250 reads 12.50 and is stored as
  // 1250, with no decimal point typed.
  QTest::keyClicks(rig.input(), "1250");
  EXPECT_EQ(rig.input()->text(), qs("12.50"));
  EXPECT_EQ(rig.refund.state().refundAmount, 1250);
  // Above what is left: the maximum at once, in the field and in the state.
  QTest::keyClicks(rig.input(), "9");
  // The extra 9 would make 125.09, which is above the 40.00 left, so the field jumps to 40.00
  // instead of dropping the digit and staying at 12.50.
  EXPECT_EQ(rig.input()->text(), qs("40.00"));
  EXPECT_EQ(rig.refund.state().refundAmount, 4000);
  // A reset from the holder shows in the field.
  rig.refund.bloc->add(UpdateRefundAmountEvent{725});
  // This is read straight after add() with no wait, so both the state change and the refresh of
  // the field must be finished by the time add() returns.
  EXPECT_EQ(rig.input()->text(), qs("7.25"));
  // Thirteen whole digits are refused: the value before stays.
  rig.editor->controller()->setText(qs("1234567890123.00"));
  // The result tells refusal from capping: an amount that was merely too large would have become
  // 4000, as above, while refused text leaves the 725 of the last event.
  EXPECT_EQ(rig.refund.state().refundAmount, 725);

  // Text and currency on the left, expected hundredths on the right. Text without digits counts as
  // 0. The dot is a decimal point for dollars but a thousands separator for dong, so 150.000 is
  // 150000 dong, or 15000000 hundredths. A trailing dot adds nothing: 12. is 1200.
  const struct {
    const char* text;
    Currency currency;
    std::int64_t cents;
  } typed[] = {{"abc", Currency::usd, 0},
               {"", Currency::usd, 0},
               {"1,234.56", Currency::usd, 123456},
               {"150.000", Currency::vnd, 15000000},
               {"12.", Currency::usd, 1200}};
  for (const auto& c : typed) EXPECT_EQ(typedCents(qs(c.text), c.currency), c.cents) << c.text;
}

// Dong is shown and typed without decimals but stored in hundredths like dollars. Typing 50000
// therefore shows 50.000 and stores 50000 x 100 = 5000000.
TEST(RefundAmountEditor, ADongShopTypesWholeDong) {
  AmountRig rig(Currency::vnd, 15000000);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.editor.get()));
  // A no-break space stands between the number and the currency sign, so an ordinary space in the
  // expected text would not match.
  EXPECT_EQ(rig.editor->totalLine()->text(),
            QString::fromUtf8("Total refundable amount is 150.000\u00A0đ"));
  EXPECT_EQ(rig.editor->findChild<ThemedLabel*>(qs("refundAmountSuffix"))->text(), qs("đ"));
  rig.input()->setFocus();
  QTest::keyClicks(rig.input(), "50000");
  EXPECT_EQ(rig.input()->text(), qs("50.000"));
  EXPECT_EQ(rig.refund.state().refundAmount, 5000000);
}

TEST(RefundReasons, PresetsBuiltInsAndOther) {
  // None configured: the four built-in reasons, then "Other".
  std::vector<QString> reasons;
  ReasonRefundWidget builtIn({}, [&](const QString& r) { reasons.push_back(r); });
  builtIn.show();
  // In Qt isVisible() is true only when the widget and its parents are shown, so the visibility
  // checks below depend on the window having been shown first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&builtIn));
  ASSERT_EQ(builtIn.reasons().size(), 4u);
  EXPECT_EQ(builtIn.reasons()[0].reason, qs("Returned Goods"));
  EXPECT_EQ(builtIn.reasons()[3].reason, qs("Fraudulent Charge"));
  // Row numbers follow reasons() from 0, and the "Other" row comes right after the last reason.
  // With four built-ins that is row 4.
  QTest::mouseClick(builtIn.row(1), Qt::LeftButton);
  EXPECT_EQ(reasons.back(), qs("Accidental Charge"));
  EXPECT_TRUE(builtIn.check(1)->value());
  EXPECT_FALSE(builtIn.otherField()->isVisible());
  // "Other" with nothing typed leaves the reason empty; what is typed is the reason.
  QTest::mouseClick(builtIn.row(4), Qt::LeftButton);
  // Tapping "Other" must report at once. Without that report the last entry would still be
  // "Accidental Charge", and the caller would keep a reason that is no longer checked.
  EXPECT_EQ(reasons.back(), QString());
  EXPECT_TRUE(builtIn.check(4)->value());
  EXPECT_FALSE(builtIn.check(1)->value());
  ASSERT_TRUE(builtIn.otherField()->isVisible());
  EXPECT_TRUE(builtIn.otherField()->hasFocus()) << "focused at once";
  QTest::keyClicks(builtIn.otherField(), "Wrong size");
  EXPECT_EQ(reasons.back(), qs("Wrong size"));
  builtIn.otherField()->setPlainText(QString(250, u'x'));
  // The 250 characters are there to overrun the limit. If kMaxReasonLength is ever raised above
  // 250, this text must grow too, or the reported reason stays shorter than the limit.
  EXPECT_EQ(reasons.back().size(), ReasonRefundWidget::kMaxReasonLength);
  // A preset by keyboard.
  builtIn.row(0)->setFocus();
  QTest::keyClick(builtIn.row(0), Qt::Key_Return);
  EXPECT_EQ(reasons.back(), qs("Returned Goods"));
  // Choosing a preset hides the text field even though it still held a long text, and the preset's
  // own wording is what gets reported.
  EXPECT_FALSE(builtIn.otherField()->isVisible());

  // The shop's presets replace the built-ins; one without id or with the id "other" is "Other".
  const std::vector<RefundSetting> presets = {
      {qs("r1"), qs("Damaged")}, {std::nullopt, qs("No id")}, {qs("other"), qs("Named other")}};
  // Row 1 has no id and row 2 has the id "other". Each pass builds a new widget, so the checked
  // row cannot be left over from the pass before.
  for (size_t row : {1u, 2u}) {
    SCOPED_TRACE(row);
    std::vector<QString> chosen;
    ReasonRefundWidget shop(presets, [&](const QString& r) { chosen.push_back(r); });
    shop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shop));
    // The presets are kept whole and in order, including the two that act as "Other", so row
    // numbers still match the shop's list.
    EXPECT_EQ(shop.reasons(), presets);
    // Tapping a real preset first gives the list a non-empty last entry, so the empty reason
    // expected next has to come from the second tap.
    QTest::mouseClick(shop.row(0), Qt::LeftButton);
    EXPECT_EQ(chosen.back(), qs("Damaged"));
    QTest::mouseClick(shop.row(row), Qt::LeftButton);
    EXPECT_EQ(chosen.back(), QString());
    EXPECT_TRUE(shop.otherField()->isVisible());
    // Three presets occupy rows 0 to 2, so the separate "Other" row is 3. Tapping row 1 or 2 puts
    // the check mark there and not on the tapped row.
    EXPECT_TRUE(shop.check(3)->value()) << "the Other row is checked";
  }
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

// Holds a refund by items and the block that spreads its total over the payments. The block is
// declared last so that it is destroyed before the refund whose bloc it uses.
struct SpreadRig {
  RefundRig refund;
  std::unique_ptr<ControlRefundTransactionWidget> block;

  explicit SpreadRig(std::vector<TransactionToRefund> payments, double left,
                     bool cashOnly = false) {
    refund.hold(refundableOrder("o1"));
    refund.interactor->lines = {.items = {lineToRefund("i1", RefundItemEnum::order_item, 4000),
                                          lineToRefund("i2", RefundItemEnum::order_item, 1000),
                                          lineToRefund("tip", RefundItemEnum::tip, 500)}};
    refund.interactor->payments = {
        .data = std::move(payments), .remainAmount = left, .isAcceptCash = cashOnly};
    refund.init();
    refund.select({0});
    block = std::make_unique<ControlRefundTransactionWidget>(
        RefundTransactionDeps{.bloc = refund.bloc, .currency = Currency::usd});
    block->resize(700, 600);
    block->show();
  }
  QLineEdit* part(size_t i) const { return block->rows().at(i)->field()->input(); }
};

TEST(RefundSpread, PartsAreCappedByTheRestOfTheTotal) {
  SpreadRig rig({paymentToRefund("t1", PaymentMethodTypeEnum::credit, 3000),
                 paymentToRefund("t2", PaymentMethodTypeEnum::cash, 2000)},
                5500);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.block.get()));
  ASSERT_EQ(rig.block->rows().size(), 2u);
  EXPECT_TRUE(rig.block->rows()[0]->isVisible()) << "several payments to spread over";
  rig.part(0)->setFocus();
  QTest::keyClicks(rig.part(0), "3000");
  EXPECT_EQ(rig.refund.state().refundTransactions[0].refundAmount, 3000);
  // The note shows what the payment itself has left, 20.00, and not the 10.00 still missing from
  // the total. The cap on typing is the tighter of the two, as the next step shows.
  EXPECT_EQ(rig.block->rows()[1]->maxLine()->text(),
            qs("Max $20.00 available for refund to Cash."));
  rig.part(1)->setFocus();
  QTest::keyClicks(rig.part(1), "1500");
  // 15.00 is within the payment's own 20.00, so it is the refund total that cuts it to 10.00.
  EXPECT_EQ(rig.part(1)->text(), qs("10.00")) << "40.00 less the 30.00 of the other";
  EXPECT_EQ(rig.refund.state().refundTransactions[1].refundAmount, 1000);
  // The parts now add up to the selected total, 3000 + 1000 = 4000, and each stays within its
  // payment.
  EXPECT_TRUE(PosOrderDetailStateExt::validateTransactions(rig.refund.state()));
  // Some payment is not cash: "OR" and the cash row; cash on dims the list, off restores it.
  EXPECT_TRUE(rig.block->divider()->isVisible());
  ASSERT_TRUE(rig.block->cashRow()->isVisible());
  // Cash stands for the whole 40.00 and not for one payment's share. Turning it on disables the
  // list but keeps the typed parts, so turning it off brings back 30.00 and 10.00.
  EXPECT_EQ(rig.block->findChild<ThemedLabel*>(qs("refundCashAmount"))->text(), qs("$40.00"));
  QTest::mouseClick(rig.block->cashRow(), Qt::LeftButton);
  EXPECT_TRUE(rig.refund.state().isRequestAcceptCash);
  EXPECT_TRUE(rig.block->cashCheck()->value());
  EXPECT_FALSE(rig.block->paymentList()->isEnabled());
  QTest::mouseClick(rig.block->cashRow(), Qt::LeftButton);
  EXPECT_TRUE(rig.block->paymentList()->isEnabled());
  EXPECT_EQ(rig.part(0)->text(), qs("30.00"));
  EXPECT_EQ(rig.part(1)->text(), qs("10.00"));
  rig.block->cashRow()->setFocus();
  QTest::keyClick(rig.block->cashRow(), Qt::Key_Space);
  EXPECT_TRUE(rig.refund.state().isRequestAcceptCash) << "the cash row by keyboard";
  QTest::keyClick(rig.block->cashRow(), Qt::Key_Space);
  EXPECT_FALSE(rig.refund.state().isRequestAcceptCash);

  // The tip line: a tipped payment must take its tip; below it the row is red with its note.
  rig.refund.interactor->payments.data[0].tip = 500;
  // The tip is changed in the interactor's answer, so init() has to run again for the state to
  // pick it up. That also sets the parts back to 0, which puts the row in error before anything is
  // typed.
  rig.refund.init();
  rig.refund.select({0, 2});
  EXPECT_TRUE(rig.block->rows()[0]->inError()) << "0 is below the 5.00 tip";
  EXPECT_EQ(rig.block->rows()[0]->maxLine()->text(),
            qs("Max $30.00 available for refund to Credit. (Min $5.00 tip refund)"));
  EXPECT_EQ(rig.block->rows()[0]->maxLine()->palette().color(QPalette::WindowText),
            color(AppColors::error));
  EXPECT_GE(contrastRatio(AppColors::error, AppColors::surface), 4.5);
  EXPECT_GE(contrastRatio(AppColors::secondaryText, AppColors::surface), 4.5);
}

TEST(RefundSpread, TheCashSituations) {
  // The server takes only cash: no payments, the cash row checked whatever is tapped.
  {
    // One payment is by credit, so the list and the divider would normally show. The cash-only
    // flag overrides that, and a tap cannot clear the check.
    SpreadRig rig({paymentToRefund("t1", PaymentMethodTypeEnum::credit, 3000),
                   paymentToRefund("t2", PaymentMethodTypeEnum::cash, 2000)},
                  5500, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.block.get()));
    EXPECT_FALSE(rig.block->paymentList()->isVisible());
    EXPECT_FALSE(rig.block->divider()->isVisible());
    ASSERT_TRUE(rig.block->cashRow()->isVisible());
    EXPECT_TRUE(rig.block->cashCheck()->value());
    QTest::mouseClick(rig.block->cashRow(), Qt::LeftButton);
    EXPECT_TRUE(rig.block->cashCheck()->value());
  }
  // Paid all in cash: the list alone. One payment: a fixed card with the smaller amount.
  {
    // The second payment has nothing left, so the block treats this as a single payment and has
    // nothing to spread. The card shows the smaller of the 40.00 selected and the 30.00 left on
    // the payment.
    SpreadRig rig({paymentToRefund("t1", PaymentMethodTypeEnum::cash, 3000),
                   paymentToRefund("t2", PaymentMethodTypeEnum::cash, 0)},
                  5500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.block.get()));
    EXPECT_TRUE(rig.block->paymentList()->isVisible());
    EXPECT_FALSE(rig.block->divider()->isVisible());
    EXPECT_FALSE(rig.block->cashRow()->isVisible());
    ASSERT_EQ(rig.block->fixedAmounts().size(), 1u);
    EXPECT_TRUE(rig.block->fixedAmounts()[0]->isVisible());
    EXPECT_EQ(rig.block->fixedAmounts()[0]->text(), qs("$30.00"));
    EXPECT_FALSE(rig.block->rows()[0]->isVisible());
  }
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

// Four lines cover the cases: a tracked bundle, an untracked product, a fee and a tip. Their sum,
// 1000 + 300 + 50 + 100, equals the 1450 paid, so everything can be refunded at once.
TEST(RefundLines, SelectionStockReturnAndTheDimmedLines) {
  RefundRig refund;
  refund.hold(refundableOrder("o1"));
  ItemToRefund combo = lineToRefund("combo", RefundItemEnum::order_item, 1000, "Combo");
  combo.productType = ProductType::bundle;
  combo.isInventoryTracking = true;
  combo.linkedProductGroups = {linkedGroup("g1", {linkedProduct("bun", 0)})};
  refund.interactor->lines = {.items = {combo, lineToRefund("tea", RefundItemEnum::order_item, 300),
                                        lineToRefund("fee", RefundItemEnum::extra_fee, 50),
                                        lineToRefund("tip", RefundItemEnum::tip, 100)}};
  refund.interactor->payments = {.data = {paymentToRefund("t1", PaymentMethodTypeEnum::cash, 1450)},
                                 .remainAmount = 1450};
  refund.init();
  RefundTabItemWidget list(refund.bloc, Currency::usd);
  list.resize(700, 700);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  ASSERT_EQ(list.rows().size(), 4u);
  // This reference is used only before the first tap. Later checks ask refund.state() again, so
  // they read the state as it is after the events.
  const auto& lines = refund.state().refundItems;
  EXPECT_EQ(list.rows()[0]->objectName(), qs("refundLine_") + lines[0].uuid());

  // The fee and the tip are deaf to taps; "Refund all items" takes them with the others.
  QTest::mouseClick(list.rows()[2]->card(), Qt::LeftButton);
  EXPECT_FALSE(refund.state().refundItems[2].item.isSelect);
  QTest::mouseClick(list.allRow(), Qt::LeftButton);
  for (const RefundLine& line : refund.state().refundItems) EXPECT_TRUE(line.item.isSelect);
  EXPECT_TRUE(list.allCheck()->value());
  QTest::mouseClick(list.allRow(), Qt::LeftButton);
  EXPECT_FALSE(refund.state().refundItems[3].item.isSelect);

  // "Return stock" only on a selected tracked line; the bundle's editor follows the switch.
  RefundLineRow* row = list.rows()[0];
  EXPECT_FALSE(row->stockSwitch()->isVisible());
  QTest::mouseClick(row->card(), Qt::LeftButton);
  EXPECT_TRUE(refund.state().refundItems[0].item.isSelect);
  EXPECT_TRUE(row->stockSwitch()->isVisible());
  EXPECT_FALSE(list.rows()[1]->stockSwitch()->isVisible()) << "not tracked";
  // The editor exists only while the switch is on: stockEditor() is null before and after, not a
  // hidden widget. Callers have to check for null.
  EXPECT_EQ(row->stockEditor(), nullptr);
  QTest::mouseClick(row->stockSwitch(), Qt::LeftButton);
  EXPECT_TRUE(refund.state().refundItems[0].item.isRefundIngredient);
  EXPECT_NE(row->stockEditor(), nullptr);
  QTest::mouseClick(row->stockSwitch(), Qt::LeftButton);
  EXPECT_FALSE(refund.state().refundItems[0].item.isRefundIngredient);
  EXPECT_EQ(row->stockEditor(), nullptr);
  // Deselecting a line takes the fee and tip with it (they were selected by the all row).
  QTest::mouseClick(list.allRow(), Qt::LeftButton);
  QTest::mouseClick(list.rows()[1]->card(), Qt::LeftButton);
  // Dropping the tea leaves the combo selected but clears the fee and the tip, which go along only
  // with a complete refund.
  EXPECT_FALSE(refund.state().refundItems[2].item.isSelect);
  EXPECT_FALSE(refund.state().refundItems[3].item.isSelect);
  EXPECT_TRUE(refund.state().refundItems[0].item.isSelect);
  // By keyboard: the rows are Tab stops that Space presses; the dimmed ones take no focus.
  list.rows()[1]->card()->setFocus();
  QTest::keyClick(list.rows()[1]->card(), Qt::Key_Space);
  EXPECT_TRUE(refund.state().refundItems[1].item.isSelect);
  EXPECT_FALSE(list.rows()[2]->card()->isEnabled());
  list.allRow()->setFocus();
  QTest::keyClick(list.allRow(), Qt::Key_Return);
  // The all row must count as off at this point, or the key press would clear the selection as the
  // second tap did above.
  EXPECT_TRUE(refund.state().refundItems[3].item.isSelect);
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

// Each editor alone on a white 1280 x 800 page, as the refund sheet shows it.
TEST(RefundEditorsLook, Screenshots) {
  RefundRig refund;
  refund.hold(refundableOrder("o1"));
  ItemToRefund combo = lineToRefund("combo", RefundItemEnum::order_item, 1250, "Burger combo");
  combo.productType = ProductType::bundle;
  combo.isInventoryTracking = true;
  combo.linkedProductGroups = {
      linkedGroup("g1", {linkedProduct("bun", 0), linkedProduct("patty", 0)})};
  refund.interactor->lines = {
      .items = {combo, lineToRefund("tea", RefundItemEnum::order_item, 450, "Milk tea"),
                lineToRefund("fee", RefundItemEnum::extra_fee, 150, "Service"),
                lineToRefund("tip", RefundItemEnum::tip, 300)}};
  refund.interactor->payments = {
      .data = {paymentToRefund("t1", PaymentMethodTypeEnum::cash, 1000),
               paymentToRefund("t2", PaymentMethodTypeEnum::credit, 1150, 300)},
      .remainAmount = 2150};
  refund.init();
  refund.select({0, 1});
  // The item is copied, changed and sent back as an event, so the change passes through the bloc
  // and is not written into its state directly.
  ItemToRefund returned = refund.state().refundItems[0].item;
  returned.isRefundIngredient = true;
  refund.bloc->add(UpdateItemRefundEvent{returned});
  refund.spread("t1", 1000);
  refund.spread("t2", 700);

  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  // The page takes ownership through setParent and deletes the editor when the lambda ends, so
  // callers pass a bare new. Side margins of 240 leave 800 of the 1280 pixels. A failed ASSERT
  // leaves only this lambda, and the following shots still run.
  const auto shoot = [&](QWidget* editor, const char* file) {
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::white);
    page.setPalette(palette);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(240, 40, 240, 40);
    editor->setParent(&page);
    column->addWidget(editor);
    page.resize(1280, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_TRUE(zelmora_test::writePng(page.grab(), folder + QString::fromUtf8(file)));
    EXPECT_EQ(payment_test::lowContrastTexts(&page), QStringList()) << file;
  };
  shoot(new RefundTabItemWidget(refund.bloc, Currency::usd), "/refund_step1_items.png");
  // The three editors share one bloc, so the order matters: the switch to amount must wait until
  // the item list has been shot. The 1700 equals the total of the selected items.
  refund.bloc->add(UpdateRefundTypeEvent{RefundTypeEnum::amount});
  refund.bloc->add(UpdateRefundAmountEvent{1700});
  shoot(new RefundTabAmountWidget(refund.bloc, Currency::usd), "/refund_step1_amount.png");
  shoot(new ControlRefundTransactionWidget({.bloc = refund.bloc, .currency = Currency::usd}),
        "/refund_spread_two_payments.png");
}

// The same editors on a page of the smallest and the largest window, built at that window's
// scale with the sheet's sides in design units: nothing cut.
TEST(RefundEditorsLook, AtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    // Declared ahead of the refund and the editors, so they are built, and also destroyed, while
    // this scale is in force.
    zelmora_test::ScopedWindowScale scale(size);
    // A new rig for each size, because each pass ends with the refund switched to the amount type
    // while the item list shot needs it by items.
    RefundRig refund;
    refund.hold(refundableOrder("o1"));
    refund.interactor->lines = {
        .items = {lineToRefund("combo", RefundItemEnum::order_item, 1250, "Burger combo"),
                  lineToRefund("tea", RefundItemEnum::order_item, 450, "Milk tea"),
                  lineToRefund("fee", RefundItemEnum::extra_fee, 150, "Service"),
                  lineToRefund("tip", RefundItemEnum::tip, 300)}};
    refund.interactor->payments = {
        .data = {paymentToRefund("t1", PaymentMethodTypeEnum::cash, 1000),
                 paymentToRefund("t2", PaymentMethodTypeEnum::credit, 1150, 300)},
        .remainAmount = 2150};
    refund.init();
    refund.select({0, 1});
    refund.spread("t1", 1000);
    refund.spread("t2", 700);
    const auto shoot = [&](QWidget* editor, const char* stem) {
      QWidget page;
      page.setAutoFillBackground(true);
      QPalette palette = page.palette();
      palette.setColor(QPalette::Window, Qt::white);
      page.setPalette(palette);
      auto* column = new QVBoxLayout(&page);
      // The margins go through the scale and are not fixed pixels, so they shrink and grow with
      // the window and the editor keeps its share of the width.
      const int side = Scale::px(Scale::w(240));
      const int top = Scale::px(Scale::w(40));
      column->setContentsMargins(side, top, side, top);
      editor->setParent(&page);
      column->addWidget(editor);
      page.resize(size);
      page.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
      zelmora_test::edgeShot(&page, QString::fromUtf8(stem));
    };
    shoot(new RefundTabItemWidget(refund.bloc, Currency::usd), "refund_step1_items");
    refund.bloc->add(UpdateRefundTypeEvent{RefundTypeEnum::amount});
    refund.bloc->add(UpdateRefundAmountEvent{1700});
    shoot(new RefundTabAmountWidget(refund.bloc, Currency::usd), "refund_step1_amount");
    shoot(new ControlRefundTransactionWidget({.bloc = refund.bloc, .currency = Currency::usd}),
          "refund_spread_two_payments");
  }
}

}  // namespace
}  // namespace zelmora
