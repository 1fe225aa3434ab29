// The order actions end to end against the sample shop, in programs of their own: the cashier
// of the dollar shop confirms one online order, rejects the other and cancels an open order with
// a reason once the manager typed the PIN; the next program's load shows all three.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <memory>
#include <string>
#include <vector>

#include "app/common/di/service_locator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/widgets/sheets/reason_cancel_widget.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/task_runner.h"

namespace order_actions_walk {
namespace {

using namespace zelmora_e2e;

// Two processes share one shop: the step "act" changes three orders through PosOrderActions, and
// "reload" signs in afresh and checks what the shop kept. In "act", the detail holder loads an
// order, an action runs on the order it holds, and the result is checked by toast and by a
// separate load through the interactor. The ids and the reason stand here because both steps must
// agree on them. Cancelling comes last and passes through the manager's PIN and the reason sheet
// before its answer arrives.
const QString kShopName = QStringLiteral("Zel Café Mission Street");
const QString kConfirmed = QStringLiteral("sf-online-togo");
const QString kRejected = QStringLiteral("sf-online-table");
const QString kCanceled = QStringLiteral("sf-open-table");
const QString kReason = QStringLiteral("Guest left before the food");

class OrderActionsEndToEndTest : public ::testing::Test {};

TEST_F(OrderActionsEndToEndTest, ConfirmRejectAndCancelWithAReasonShowInTheNextLoad) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the order actions walk";
  // The order of the steps matters: "reload" expects the statuses and the reason that "act" left
  // in the shop.
  walkInSteps("OrderActionsEndToEndTest", "OrderActionsWalkStep", {"act", "reload"});
}

// The walk above, one step in the program of its own process.
TEST_F(OrderActionsEndToEndTest, OrderActionsWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the order actions walk";
  using namespace zelmora;
  const QString step = qEnvironmentVariable("ZELMORA_E2E_STEP");
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  auto& l = ServiceLocator::instance();

  if (step == QStringLiteral("reload")) {
    signInManager(program, throttle, kShopName);
    if (HasFatalFailure()) return;
    auto interactor = l.get<PosOrderInteractor>();
    const struct {
      QString id;
      OrderStatusEnum status;
    } expected[] = {{kConfirmed, OrderStatusEnum::confirm},
                    {kRejected, OrderStatusEnum::reject},
                    {kCanceled, OrderStatusEnum::canceled}};
    for (const auto& e : expected) {
      SCOPED_TRACE(e.id.toStdString());
      const auto loaded = zelmora_test::runTask(interactor->getPosOrderDetail(e.id));
      // Stops before the dereference below when the load brought no order; the trace above names
      // the id that failed.
      ASSERT_TRUE(loaded.data);
      EXPECT_EQ(loaded.data->status, e.status);
    }
    // Only the cancellation carries typed text, so this order is also checked for its reason,
    // which must come back exactly as kReason.
    const auto canceled = zelmora_test::runTask(interactor->getPosOrderDetail(kCanceled));
    ASSERT_TRUE(canceled.data);
    EXPECT_EQ(canceled.data->reason, kReason);
    return;
  }

  // The cashier may not skip the PIN: the manager approves the cancellation.
  signInCashier(program, throttle, kShopName);
  if (HasFatalFailure()) return;
  // The order detail stands in as a page over "/home" holding the shared holder.
  auto detail = l.get<PosOrderDetailBloc>();
  auto* host = openOrderDetailStandIn();
  // Gathers the flags reported by the actions, in order. It outlives each single action, so its
  // size tells how many have reported so far.
  std::vector<bool> refreshes;
  PosOrderActionsDeps deps = standInActionsDeps(detail, refreshes);
  deps.orderEdit = l.get<OrderBloc>();
  deps.isDetail = true;
  auto* actions = new PosOrderActions(host, deps);

  // Loads an order into the shared holder and waits until id, order and status all match. The
  // holder may still show the previous order right after the event is added: going from kConfirmed
  // to kRejected, the id check keeps the wait from ending on the old one.
  const auto holdOrder = [&](const QString& id, OrderStatusEnum status) {
    detail->add(PosGetOrderEvent{id});
    return QTest::qWaitFor(
        [&] {
          const auto& order = detail->state().order;
          return detail->state().orderId() == id && order && order->status == status;
        },
        10000);
  };
  // The order as the shop gives it now.
  auto interactor = l.get<PosOrderInteractor>();
  // Asks the interactor directly instead of reading the holder, so the answer does not depend on
  // what the detail shows. A failed load gives an empty optional, which equals no status and so
  // fails the comparison.
  const auto statusAtTheShop = [&](const QString& id) {
    const auto loaded = zelmora_test::runTask(interactor->getPosOrderDetail(id));
    return loaded.data ? loaded.data->status : std::nullopt;
  };
  QStringList toasts;

  // onConfirm() takes no id, so the holder must have this order, still waiting, before the action
  // is called.
  ASSERT_TRUE(holdOrder(kConfirmed, OrderStatusEnum::waiting));
  actions->onConfirm();
  EXPECT_TRUE(waitForToast(host, t().posOrder().confirmOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString() << "\n"
      << shopLog();
  EXPECT_EQ(statusAtTheShop(kConfirmed), OrderStatusEnum::confirm) << "the next load";

  ASSERT_TRUE(holdOrder(kRejected, OrderStatusEnum::waiting));
  actions->onReject();
  EXPECT_TRUE(waitForToast(host, t().posOrder().rejectOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString() << "\n"
      << shopLog();
  EXPECT_EQ(statusAtTheShop(kRejected), OrderStatusEnum::reject) << "the next load";

  // Unlike the two online orders, this one starts out as confirm, and the wait makes sure of that
  // before the cancellation begins.
  ASSERT_TRUE(holdOrder(kCanceled, OrderStatusEnum::confirm));
  // Started without waiting for its end, because the task needs the PIN and the reason that the
  // lines below type in.
  host->run(actions->handlePermissionCancel());
  // An empty string means the PIN went through; any other text appears in the failure message.
  ASSERT_EQ(managerTypesThePin(throttle), std::string());
  ReasonCancelWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (sheet = qobject_cast<ReasonCancelWidget*>(
                    shownWidget(QStringLiteral("reasonCancel")))) != nullptr;
      },
      10000));
  ASSERT_TRUE(routesSettle());  // the sheet's slide-in
  sheet->field()->setFocus();
  QTest::keyClicks(sheet->field(), kReason);
  tap(throttle, sheet->buttons()->confirmButton());
  // Confirm and reject account for the first two entries, so the third is the cancellation's.
  // Waiting for it comes before the status is read from the shop, which could otherwise still give
  // the old one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes.size() == 3; }, 10000))
      << "the cancellation's answer; toasts: " << toasts.join(u'|').toStdString();
  EXPECT_TRUE(waitForToast(host, t().common().cancelOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString() << "\n"
      << shopLog();
  EXPECT_EQ(statusAtTheShop(kCanceled), OrderStatusEnum::canceled) << "the next load";
  EXPECT_TRUE(holdOrder(kCanceled, OrderStatusEnum::canceled)) << "the detail reloads it";
  // One true for each of the three actions, with no extra report from any of them.
  EXPECT_EQ(refreshes, (std::vector<bool>{true, true, true}));
  AppNavigate::pop();
}

}  // namespace
}  // namespace order_actions_walk
