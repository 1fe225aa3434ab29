// The step-1 and reason editors of a refund over the real order-detail holder with a fake
// interactor: the type tabs, the amount field and its cap, and the reason list.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "app/basekit/masked_text_controller.h"
#include "app/presentation/features/pos_order/widgets/reason_refund_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_amount_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "tests/app/presentation/features/pos_order/pos_order_refund_fakes.h"

namespace zelmora {
namespace {

using namespace refund_test;

TEST(RefundTabs, OneButtonPerTypeAndEveryTapReports) {
  std::vector<RefundTypeEnum> taps;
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
  EXPECT_GE(contrastRatio(AppColors::surface, AppColors::text), 4.5);
  EXPECT_GE(contrastRatio(AppColors::text, AppColors::disabled), 4.5);
  // By keyboard: a Tab stop that Space presses.
  amount->setFocus();
  QTest::keyClick(amount, Qt::Key_Space);
  EXPECT_EQ(taps.back(), RefundTypeEnum::amount);
  EXPECT_EQ(taps.size(), 3u);

  RefundTabWidget single(RefundTypeEnum::amount, {}, {RefundTypeEnum::amount});
  single.resize(600, 60);
  single.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&single));
  EXPECT_EQ(single.button(RefundTypeEnum::item), nullptr);
  EXPECT_EQ(single.button(RefundTypeEnum::amount)->width(), 600) << "one full-width button";
}

struct AmountRig {
  RefundRig refund;
  std::unique_ptr<RefundTabAmountWidget> editor;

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
  QTest::keyClicks(rig.input(), "1250");
  EXPECT_EQ(rig.input()->text(), qs("12.50"));
  EXPECT_EQ(rig.refund.state().refundAmount, 1250);
  // Above what is left: the maximum at once, in the field and in the state.
  QTest::keyClicks(rig.input(), "9");
  EXPECT_EQ(rig.input()->text(), qs("40.00"));
  EXPECT_EQ(rig.refund.state().refundAmount, 4000);
  // A reset from the holder shows in the field.
  rig.refund.bloc->add(UpdateRefundAmountEvent{725});
  EXPECT_EQ(rig.input()->text(), qs("7.25"));
  // Thirteen whole digits are refused: the value before stays.
  rig.editor->controller()->setText(qs("1234567890123.00"));
  EXPECT_EQ(rig.refund.state().refundAmount, 725);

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

TEST(RefundAmountEditor, ADongShopTypesWholeDong) {
  AmountRig rig(Currency::vnd, 15000000);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.editor.get()));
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
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&builtIn));
  ASSERT_EQ(builtIn.reasons().size(), 4u);
  EXPECT_EQ(builtIn.reasons()[0].reason, qs("Returned Goods"));
  EXPECT_EQ(builtIn.reasons()[3].reason, qs("Fraudulent Charge"));
  QTest::mouseClick(builtIn.row(1), Qt::LeftButton);
  EXPECT_EQ(reasons.back(), qs("Accidental Charge"));
  EXPECT_TRUE(builtIn.check(1)->value());
  EXPECT_FALSE(builtIn.otherField()->isVisible());
  // "Other" with nothing typed leaves the reason empty; what is typed is the reason.
  QTest::mouseClick(builtIn.row(4), Qt::LeftButton);
  EXPECT_EQ(reasons.back(), QString());
  EXPECT_TRUE(builtIn.check(4)->value());
  EXPECT_FALSE(builtIn.check(1)->value());
  ASSERT_TRUE(builtIn.otherField()->isVisible());
  EXPECT_TRUE(builtIn.otherField()->hasFocus()) << "focused at once";
  QTest::keyClicks(builtIn.otherField(), "Wrong size");
  EXPECT_EQ(reasons.back(), qs("Wrong size"));
  builtIn.otherField()->setPlainText(QString(250, u'x'));
  EXPECT_EQ(reasons.back().size(), ReasonRefundWidget::kMaxReasonLength);
  // A preset by keyboard.
  builtIn.row(0)->setFocus();
  QTest::keyClick(builtIn.row(0), Qt::Key_Return);
  EXPECT_EQ(reasons.back(), qs("Returned Goods"));
  EXPECT_FALSE(builtIn.otherField()->isVisible());

  // The shop's presets replace the built-ins; one without id or with the id "other" is "Other".
  const std::vector<RefundSetting> presets = {
      {qs("r1"), qs("Damaged")}, {std::nullopt, qs("No id")}, {qs("other"), qs("Named other")}};
  for (size_t row : {1u, 2u}) {
    SCOPED_TRACE(row);
    std::vector<QString> chosen;
    ReasonRefundWidget shop(presets, [&](const QString& r) { chosen.push_back(r); });
    shop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shop));
    EXPECT_EQ(shop.reasons(), presets);
    QTest::mouseClick(shop.row(0), Qt::LeftButton);
    EXPECT_EQ(chosen.back(), qs("Damaged"));
    QTest::mouseClick(shop.row(row), Qt::LeftButton);
    EXPECT_EQ(chosen.back(), QString());
    EXPECT_TRUE(shop.otherField()->isVisible());
    EXPECT_TRUE(shop.check(3)->value()) << "the Other row is checked";
  }
}

}  // namespace
}  // namespace zelmora
