// The price of an order changed at checkout, end to end against the sample shop: the kiosk
// discount after a manager's PIN, the coupons and the extra fees, then the payment in cash.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/presentation/common/extra_fee/extra_fee_bloc.h"
#include "app/presentation/features/cart/widgets/discount_bottom_sheet.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_discount_bottom_sheet.h"
#include "app/presentation/features/payment/widgets/payment_extra_fee_bottom_sheet.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/coupon_bottom_sheet.h"
#include "app/presentation/widgets/order/discount_at_payment_bottom_sheet.h"
#include "app/presentation/widgets/order/extra_fee_item_widget.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/task_runner.h"

namespace {

using namespace zelmora_e2e;

// A sample shop of its own, so that the walk's refusals and its payment of the seeded order stay
// out of the shop the other walks share. The walk itself is a program of its own against it.
class PaymentPricingWalk : public OwnShopWalk {};

// The cashier's checkout of the dollar shop's $2.30 to-go order.
TEST_F(PaymentPricingWalk, ACashierRepricesAnOrderAtCheckoutAndPaysItInCash) {
  // This body and the step below test the same flag in opposite ways. In the process that the
  // parent starts, the parent skips itself, so it cannot start a further process.
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the re-priced payment";
  ASSERT_TRUE(shopReady) << shopNotStarted();
  // The directory is deleted when this object goes out of scope, so it has to outlive the run of
  // the step that uses it as its home.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "RepricedPaymentStep"))
      << shop->output().toStdString();
}

// The parent asks for this test by its name as a string, so a rename has to be made in both places
// or the parent no longer runs it.
TEST_F(ProgramEndToEndTest, RepricedPaymentStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the re-priced payment as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInCashierToTheDollarShop(throttle);
  // A failed ASSERT inside a helper returns only from that helper. Without this check the step
  // would go on without a signed-in cashier.
  if (HasFatalFailure()) return;

  // The route's result stays pending while the payment screen is open. It is kept here and read at
  // the very end, once the payment closes the screen.
  auto paid = zelmora_test::start(AppNavigate::pushNamed<bool>(
      RouteName::payment, PaymentArgs{QStringLiteral("sf-order-togo")}));
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  PaymentMethodItemWidget* cash = shownPaymentMethod(QStringLiteral("Cash"));
  ASSERT_TRUE(cash) << "the method dialog";
  // Cash is picked before any price change and no method is picked again, so the choice has to
  // last through every reload of the order.
  tap(throttle, cash);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("paymentMethodDialog")); }, 5000));
  PaymentSummaryWidget* summary = payment->summary();
  // The row is looked up anew on each call, since the discount and fee rows may come and go with
  // the order. A missing row gives a text that matches no amount, so a check fails readably and no
  // null pointer is followed.
  const auto amountOf = [&](const char* row) {
    PriceInfoWidget* w = summary->row(QString::fromLatin1(row));
    return w ? w->amount()->text() : QStringLiteral("(no row)");
  };
  // A new price arrives only after the shop has answered, so the total is polled for up to ten
  // seconds. On a timeout this returns false and the caller prints the amount last shown.
  const auto waitForTotal = [&](const char* total) {
    return QTest::qWaitFor([&] { return amountOf("total") == QString::fromLatin1(total); }, 10000);
  };
  ASSERT_TRUE(waitForTotal("$2.30")) << amountOf("total").toStdString();
  PaymentActionListWidget* actions = payment->actions()->actionList();

  // The cashier may discount but not skip the PIN: the manager types it.
  const auto openDiscount = [&]() -> PaymentDiscountBottomSheet* {
    // Both openings of the sheet go through here, and each one types the PIN again. Null means
    // that the popup, its input or the sheet was not found, which the callers assert on.
    tap(throttle, actions->row(QStringLiteral("discount")));
    QWidget* pinPopup = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (pinPopup = shownWidget(QStringLiteral("verifyPasswordPopup"))); }, 10000))
      return nullptr;
    auto* pin = pinPopup->findChild<QLineEdit*>(QStringLiteral("pinInput"));
    if (!pin) return nullptr;
    pin->setFocus();
    QTest::keyClicks(pin, QStringLiteral("111111"));
    QTest::keyClick(pin, Qt::Key_Return);
    PaymentDiscountBottomSheet* sheet = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          // The sheet can be found as a child before it is on screen, so its visibility is awaited
          // as well before anything is tapped in it.
          sheet = program->window().findChild<PaymentDiscountBottomSheet*>();
          return sheet && sheet->isVisible();
        },
        10000);
    return sheet;
  };
  PaymentDiscountBottomSheet* sheet = openDiscount();
  ASSERT_TRUE(sheet) << "the discount sheet after the manager's PIN\n" << shopLog();
  DiscountAtPaymentBottomSheet* kiosk = sheet->discountTab();
  tap(throttle, kiosk->findChild<QWidget*>(QStringLiteral("suggest_10")));
  auto* reason = kiosk->findChild<QWidget*>(QStringLiteral("reason"))->findChild<QLineEdit*>();
  ASSERT_TRUE(reason);
  reason->setFocus();
  QTest::keyClicks(reason, QStringLiteral("Late order"));
  EXPECT_EQ(kiosk->reason().text(), QStringLiteral("Late order"));
  tap(throttle, kiosk->findChild<QWidget*>(QStringLiteral("confirmButton")));
  // The wait is for the sheet to be gone from the window, not just hidden. From here on the old
  // sheet and its tab must not be used; the variable gets a new sheet before its next use.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !program->window().findChild<PaymentDiscountBottomSheet*>(); }, 10000))
      << "the sheet closes once the discount is made\n"
      << shopLog();
  // The shop's price: 10 % of $2.30 off.
  ASSERT_TRUE(waitForTotal("$2.07")) << amountOf("total").toStdString() << "\n" << shopLog();
  // A tenth of 230 cents is 23, which leaves 207.
  EXPECT_EQ(amountOf("discount"), QStringLiteral("-$0.23"));
  Json order = managerGet("shop-sf", QStringLiteral("/api/v1/kiosk/orders/sf-order-togo"));
  ASSERT_TRUE(order.is_object()) << order.dump();
  ASSERT_EQ(order["discountIds"].size(), 1u) << order.dump();
  // The order lists discounts by id only, so the reason and the value are read from the discount
  // itself. The escaped characters in the query are the brackets of "ids[]".
  const std::string kioskId = order["discountIds"][0];
  const Json made = managerGet(
      "shop-sf", QStringLiteral("/api/v1/kiosk/management/discounts?shopId=shop-sf&ids%5B%5D=") +
                     QString::fromStdString(kioskId));
  ASSERT_EQ(made.size(), 1u) << made.dump();
  EXPECT_EQ(made[0].value("reason", std::string()), "Late order");
  // This value is the percentage, not an amount in cents.
  EXPECT_EQ(made[0]["discountActionSetting"].value("discountValue", 0.0), 10.0);

  // The open coupon, then the one that ended.
  sheet = openDiscount();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->currentTab(), OrderDiscountTypeEnum::discount) << "a kiosk discount is on";
  tap(throttle, sheet->tabs()->button(OrderDiscountTypeEnum::coupon));
  CouponBottomSheet* coupons = sheet->couponTab();
  const auto applyCode = [&](const char* code) {
    QLineEdit* input = coupons->codeField()->input();
    input->setFocus();
    // Selecting the old text makes the typing replace it; otherwise the second code could be added
    // to the end of the first.
    input->selectAll();
    QTest::keyClicks(input, QString::fromLatin1(code));
    tap(throttle, coupons->findChild<QWidget*>(QStringLiteral("applyCode")));
  };
  applyCode("ZEL10");
  // The coupon takes a further 23 cents, a tenth of the full $2.30 and not of the lowered $2.07.
  // Together that is 46 cents off, and 230 - 46 = 184.
  ASSERT_TRUE(waitForTotal("$1.84")) << amountOf("total").toStdString() << "\n" << shopLog();
  EXPECT_EQ(amountOf("discount"), QStringLiteral("-$0.46"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return coupons->findChild<QWidget*>(QStringLiteral("selectedCouponRow")); }, 5000))
      << "the applied coupon shows";
  applyCode("SPRING20");
  QStringList shown;
  // The program speaks the cashier's language.
  EXPECT_TRUE(waitForToast(payment, kitText("payment.couponInvalid"), shown))
      << shown.join(u'|').toStdString();
  EXPECT_EQ(amountOf("total"), QStringLiteral("$1.84")) << "the ended coupon changes nothing";
  // Escape leaves the sheet without a confirm, yet the applied coupon stays: the fee below is
  // counted from $1.84.
  QTest::keyClick(sheet, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !program->window().findChild<PaymentDiscountBottomSheet*>(); }, 5000));

  // The service charge is optional to go: switched on, the order reloads with it.
  tap(throttle, actions->row(QStringLiteral("extraFee")));
  PaymentExtraFeeBottomSheet* fees = nullptr;
  // The sheet can appear before its fees are loaded, so the wait also asks for all three tiles.
  // The loop below relies on this when it takes tiles by index.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        fees = program->window().findChild<PaymentExtraFeeBottomSheet*>();
        return fees && fees->tiles().size() == 3;
      },
      10000))
      << shopLog();
  ExtraFeeItemWidget* service = nullptr;
  QStringList names;
  const std::vector<ExtraFee>& listed = *fees->bloc().state().extraFees;
  for (size_t i = 0; i < listed.size(); ++i) {
    names << listed[i].id.value_or(QString());
    // Tile i stands for fee i, so both lists must keep the same order. A fee without an id never
    // matches and shows as an empty name in the failure text.
    if (listed[i].id == QStringLiteral("sf-fee-service")) service = fees->tiles().at(i);
  }
  ASSERT_TRUE(service) << names.join(u',').toStdString();
  EXPECT_FALSE(service->required());
  tap(throttle, service);
  // Confirm is tapped only once the tile shows as selected, so that the choice is part of what is
  // sent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return service->selected(); }, 5000));
  tap(throttle, fees->buttons()->confirmButton());
  EXPECT_TRUE(waitForToast(payment, kitText("payment.updateExtraFeeSuccessfully"), shown))
      << shown.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !program->window().findChild<PaymentExtraFeeBottomSheet*>(); }, 5000));
  // 5 % of the discounted $1.84 is 9.2 cents: 9. The fee shows on a row of its own.
  ASSERT_TRUE(waitForTotal("$1.93")) << amountOf("total").toStdString() << "\n" << shopLog();
  order = managerGet("shop-sf", QStringLiteral("/api/v1/kiosk/orders/sf-order-togo"));
  EXPECT_EQ(order["extraFeeIds"], Json::array({"sf-fee-service"})) << order.dump();
  // The shop counts in cents while the screen shows dollars, so 9.0 here is the $0.09 of the row.
  EXPECT_EQ(order.value("extraFee", 0.0), 9.0);
  // The gross total keeps the price before discounts and fee: 230 - 46 + 9 = 193.
  EXPECT_EQ(amountOf("grossTotal"), QStringLiteral("$2.30"));
  EXPECT_EQ(amountOf("extraFee"), QStringLiteral("$0.09"));

  // Paid in cash: the re-priced amount.
  ButtonContainer* confirm = summary->confirmButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
  tap(throttle, confirm);
  ASSERT_TRUE(QTest::qWaitFor([&] { return paid->done; }, 20000)) << shopLog();
  EXPECT_EQ(paid->get(), std::optional<bool>(true));
  // The order is fetched again because the earlier copy dates from before the payment.
  order = managerGet("shop-sf", QStringLiteral("/api/v1/kiosk/orders/sf-order-togo"));
  ASSERT_EQ(order["orderTransactions"].size(), 1u) << order.dump();
  EXPECT_EQ(order["orderTransactions"][0].value("status", std::string()), "succeeded");
  EXPECT_EQ(order["orderTransactions"][0].value("amount", 0.0), 193.0);

  // The manager's PIN stays out of the log.
  const QString logged = programLog();
  // The log is read last, so it covers both times the PIN was typed.
  EXPECT_FALSE(containsWord(logged, QStringLiteral("111111")));
}

}  // namespace
