// The change of payment method end to end against the sample shop: an order paid in this shift
// partly by gift card and partly in cash; the cashier asks, a manager types the PIN, the cash
// part becomes the custom "Voucher", and the next load shows it with the gift card untouched.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <cmath>

#include "app/common/di/service_locator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "app/presentation/features/pos_order/sheets/change_payment_method_dialog.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/app_navigate.h"
#include "tests/end_to_end/walk_steps.h"

namespace {

using namespace zelmora_e2e;

constexpr const char* kChangedOrder = "sf-open-togo";
constexpr double kGiftCardCents = 100;

// A sample shop of its own: the walk pays and changes an order the other walks read.
class ChangePaymentWalk : public OwnShopWalk {};

// The methods of the order's succeeded payments as the shop holds them, "method/name".
QStringList paidMethodsAtTheShop() {
  const Json order = managerGet(
      "shop-sf", QStringLiteral("/api/v1/kiosk/orders/") + QString::fromLatin1(kChangedOrder));
  QStringList methods;
  if (!order.is_object()) return methods;
  for (const Json& t : order.value("orderTransactions", Json::array()))
    if (t.value("status", std::string()) == "succeeded")
      methods << QString::fromStdString(t.value("paymentMethod", std::string()) + "/" +
                                        (t.value("paymentMethodName", Json()).is_string()
                                             ? t["paymentMethodName"].get<std::string>()
                                             : std::string()));
  methods.sort();
  return methods;
}

TEST_F(ChangePaymentWalk, AManagersPinTurnsTheCashPartIntoTheVoucher) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the change walk";
  ASSERT_TRUE(shopReady) << shopNotStarted();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "ChangePaymentStep"))
      << shop->output().toStdString();
  EXPECT_EQ(paidMethodsAtTheShop().join(u',').toStdString(), "custom/Voucher,gift_card/");
}

// Pays the order from outside as the shop's manager: the gift card part, the rest in cash.
bool payWithGiftCardAndCash() {
  const QByteArray token = managerToken("shop-sf");
  const Json order = managerGet(
      "shop-sf", QStringLiteral("/api/v1/kiosk/orders/") + QString::fromLatin1(kChangedOrder));
  if (token.isEmpty() || !order.is_object() || !order["grandTotal"].is_number()) return false;
  const double cash = std::round(order["grandTotal"].get<double>()) - kGiftCardCents;
  const Json answer =
      callShop("PUT", QStringLiteral("/api/v1/kiosk/orders/payment"),
               {{"orderId", kChangedOrder},
                {"paymentMethod", "cash"},
                {"proceeds", cash},
                {"giftCardAmount", kGiftCardCents},
                {"giftCardGroups",
                 Json::array({{{"balance", kGiftCardCents}, {"giftCardCodeId", "sf-gc-partly"}}})}},
               token);
  EXPECT_TRUE(answer.is_object() && answer["data"].is_object() && answer["data"]["result"] == true)
      << answer.dump();
  return answer.is_object() && answer["data"].is_object() && answer["data"]["result"] == true;
}

// The held order's succeeded payments by method code.
QStringList heldPaymentCodes(const zelmora::PosOrderDetailBloc& detail) {
  QStringList codes;
  if (!detail.state().order) return codes;
  for (const auto& t : detail.state().order->paidTransactions())
    codes << zelmora::ChangePaymentMethodDialog::transactionMethodCode(t);
  codes.sort();
  return codes;
}

TEST_F(ProgramEndToEndTest, ChangePaymentStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the change walk as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInCashierToTheDollarShop(throttle);  // opens the shift the payment falls in
  if (HasFatalFailure()) return;
  ASSERT_TRUE(payWithGiftCardAndCash()) << shopLog();

  auto& l = ServiceLocator::instance();
  auto detail = l.get<PosOrderDetailBloc>();
  auto orders = std::make_shared<PosOrderCubit>(l.get<PosOrderInteractor>());
  auto* host = openOrderDetailStandIn();
  std::vector<bool> refreshes;
  PosOrderActionsDeps deps = standInActionsDeps(detail, refreshes);
  deps.orders = orders;
  deps.isDetail = true;
  auto* actions = new PosOrderActions(host, deps);

  const QString orderId = QString::fromLatin1(kChangedOrder);
  detail->add(PosGetOrderEvent{orderId});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return detail->state().orderId() == orderId && detail->state().order &&
               detail->state().order->status == OrderStatusEnum::completed;
      },
      10000));
  EXPECT_EQ(heldPaymentCodes(*detail).join(u',').toStdString(), "cash,gift_card");

  host->run(actions->handleChangePayment());
  ASSERT_EQ(managerTypesThePin(throttle), std::string());
  QWidget* shown = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (shown = shownWidget(QStringLiteral("changePaymentMethodDialog"))); }, 10000));
  auto* dialog = qobject_cast<ChangePaymentMethodDialog*>(shown);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(routesSettle());  // the popup's fade-in

  // The cash row, whose method is offered and so chosen, goes to the voucher by keyboard; the
  // gift card row, offered nothing it has, shows nothing chosen and keeps its method.
  QComboBox* cashChoice = nullptr;
  QStringList rows;
  for (int i = 0; i < 2; ++i) {
    QWidget* row = dialog->findChild<QWidget*>(QStringLiteral("transactionPaymentRow_%1").arg(i));
    ASSERT_NE(row, nullptr) << i;
    auto* choice = row->findChild<QComboBox*>(QStringLiteral("dropdown"));
    rows << row->findChild<ThemedLabel*>(QStringLiteral("currentPaymentMethod"))->text() +
                QStringLiteral(" -> ") + choice->currentText();
    if (choice->currentIndex() >= 0) cashChoice = choice;
  }
  EXPECT_EQ(rows.size(), 2);
  ASSERT_NE(cashChoice, nullptr) << rows.join(QStringLiteral(" | ")).toStdString();
  const int voucher = cashChoice->findText(QStringLiteral("Voucher"));
  ASSERT_GT(voucher, cashChoice->currentIndex());
  cashChoice->setFocus(Qt::TabFocusReason);
  while (cashChoice->currentIndex() < voucher) QTest::keyClick(cashChoice, Qt::Key_Down);
  ASSERT_TRUE(dialog->saveButton()->isEnabled());
  tap(throttle, dialog->saveButton());

  QStringList toasts;
  EXPECT_TRUE(waitForToast(host, t().posOrder().changePaymentMethodSuccess(), toasts))
      << toasts.join(QStringLiteral(" | ")).toStdString() << "\n"
      << shopLog();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !refreshes.empty(); }, 10000));
  EXPECT_EQ(refreshes, std::vector<bool>{true});
  // The history's row of the order, read again.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return orders->state().mapOrders && !orders->state().mapOrders->empty(); }, 10000));
  const PosOrder& row = orders->state().mapOrders->at(0).orders->at(0);
  EXPECT_EQ(row.id, orderId);

  // The next load shows the voucher beside the untouched gift card.
  detail->add(PosGetOrderEvent{orderId});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return heldPaymentCodes(*detail) ==
               QStringList{QStringLiteral("custom-Voucher"), QStringLiteral("gift_card")};
      },
      10000))
      << heldPaymentCodes(*detail).join(u',').toStdString();
  orders->close();
  AppNavigate::pop();
}

}  // namespace
