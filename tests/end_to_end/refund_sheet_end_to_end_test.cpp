// Refunds of the order history end to end against the sample shop: the cashier, who needs a
// manager's PIN for a refund, refunds the two-payment order in full through step 2, then a card
// order whose refund stays in "remain" and goes through on a retry with a new approval.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/features/pos_order/widgets/reason_refund_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_transaction_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/refund_view.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/app_navigate.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/task_runner.h"

namespace {

using namespace zelmora_e2e;

// A sample shop of its own: the refunds change the orders the other walks read.
class RefundSheetWalk : public OwnShopWalk {};

TEST_F(RefundSheetWalk, ACashierRefundsWithAManagersPinAndRetriesTheCardPart) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the refund walk";
  ASSERT_TRUE(shopReady) << shopNotStarted();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "RefundSheetStep")) << shop->output().toStdString();
  // What the shop holds afterwards.
  for (const char* id : {"sf-two-payments", "sf-card-retry"}) {
    const Json order =
        managerGet("shop-sf", QStringLiteral("/api/v1/kiosk/orders/") + QString::fromLatin1(id));
    ASSERT_TRUE(order.is_object()) << id;
    EXPECT_EQ(order.value("status", std::string()), "refunded") << id;
  }
}

// The toasts shown now, for failure messages.
QString toastsShown() {
  QStringList shown;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* toast : top->findChildren<zelmora::ToastWidget*>())
      shown << toast->messageLabel()->fullText();
  return shown.join(QStringLiteral(" | "));
}

zelmora::RefundTransactionBottomSheet* shownStep2() {
  zelmora::Navigator* steps = nestedNavigatorOf<zelmora::RefundView>();
  const zelmora::Route* top = steps ? steps->top() : nullptr;
  auto* page = top ? dynamic_cast<zelmora::RefundTransactionBottomSheet*>(top->widget()) : nullptr;
  return page && page->isVisible() ? page : nullptr;
}

// The result dialog's title once it shows; empty when none did.
QString resultTitle() {
  QWidget* title = nullptr;
  (void)QTest::qWaitFor(
      [&] { return (title = shownWidget(QStringLiteral("refundResponseTitle"))); }, 10000);
  auto* label = qobject_cast<zelmora::ThemedLabel*>(title);
  return label ? label->text() : QString();
}

QWidget* resultButton(const char* name) {
  QWidget* dialog = shownWidget(QStringLiteral("refundResponseDialog"));
  return dialog ? dialog->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

TEST_F(ProgramEndToEndTest, RefundSheetStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the refund walk as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInCashierToTheDollarShop(throttle);
  if (HasFatalFailure()) return;

  // The order detail stands in as a page over "/home" holding the shared holder.
  auto& l = ServiceLocator::instance();
  auto detail = l.get<PosOrderDetailBloc>();
  auto* host = openOrderDetailStandIn();
  std::vector<bool> refreshes;
  PosOrderActionsDeps deps = standInActionsDeps(detail, refreshes);
  deps.analytics = l.tryGet<AnalyticsService>();
  auto* actions = new PosOrderActions(host, deps);

  std::string failedAt;
  const auto refundInFull = [&](const char* orderId) -> RefundTransactionBottomSheet* {
    detail->add(PosGetOrderEvent{QString::fromLatin1(orderId)});
    failedAt = "the order's load";
    if (!QTest::qWaitFor([&] { return detail->state().orderId() == QString::fromLatin1(orderId); },
                         10000))
      return nullptr;
    host->run(actions->handleRefund(false));
    failedAt = managerTypesThePin(throttle);
    if (!failedAt.empty()) return nullptr;
    failedAt = "step 2";
    RefundTransactionBottomSheet* step = nullptr;
    (void)QTest::qWaitFor([&] { return (step = shownStep2()) != nullptr; }, 10000);
    return step;
  };
  const auto submit = [&](RefundTransactionBottomSheet* step) {
    EXPECT_TRUE(routesSettle());  // the page's fade-in
    tap(throttle, step->reasons()->row(0));
    EXPECT_FALSE(step->reason().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return step->refundButton()->isEnabled() && !step->refundButton()->options().disabled;
        },
        5000));
    tap(throttle, step->refundButton());
  };

  // The two-payment order, $5.00 cash and $3.00 card, in full.
  RefundTransactionBottomSheet* step = refundInFull("sf-two-payments");
  ASSERT_TRUE(step) << failedAt << "\n" << toastsShown().toStdString();
  EXPECT_TRUE(step->isFirstPage());
  EXPECT_EQ(detail->state().approvedById, QStringLiteral("user-manager"));
  // The program speaks the shop's language: its own texts.
  EXPECT_EQ(step->title()->text(), t().posOrder().refundOrder() + u' ' + formatCurrency(800));
  submit(step);
  if (HasFatalFailure()) return;
  EXPECT_EQ(resultTitle(), t().posOrder().refundSuccess()) << shopLog();
  ASSERT_TRUE(resultButton("confirmButton"));
  tap(throttle, resultButton("confirmButton"));
  ASSERT_TRUE(QTest::qWaitFor([] { return nestedNavigatorOf<RefundView>() == nullptr; }, 10000));
  EXPECT_EQ(refreshes, std::vector<bool>{true});

  // The card order: the first refund stays in "remain"; Re-try asks for the PIN again.
  step = refundInFull("sf-card-retry");
  ASSERT_TRUE(step) << failedAt << "\n" << toastsShown().toStdString();
  submit(step);
  if (HasFatalFailure()) return;
  EXPECT_EQ(resultTitle(), t().posOrder().refundFailed()) << shopLog();
  ASSERT_TRUE(resultButton("retryButton"));
  tap(throttle, resultButton("retryButton"));
  ASSERT_EQ(managerTypesThePin(throttle), std::string()) << "a new approval for the rest";
  ASSERT_TRUE(
      QTest::qWaitFor([] { return !shownWidget(QStringLiteral("refundResponseDialog")); }, 10000));
  EXPECT_EQ(shownStep2(), step) << "step 2 stays with the payments loaded again";
  submit(step);
  if (HasFatalFailure()) return;
  EXPECT_EQ(resultTitle(), t().posOrder().refundSuccess()) << shopLog();
  tap(throttle, resultButton("confirmButton"));
  ASSERT_TRUE(QTest::qWaitFor([] { return nestedNavigatorOf<RefundView>() == nullptr; }, 10000));
  EXPECT_EQ(refreshes, (std::vector<bool>{true, true}));
  AppNavigate::pop();
}

}  // namespace
