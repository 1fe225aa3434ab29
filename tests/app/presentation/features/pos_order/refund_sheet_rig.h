#pragma once

// The refund start and sheet over a host screen on a page of an active 1280 x 800 window: the
// real order-detail holder over the fake interactor, a signed-in user, a scripted manager PIN
// popup, and the panel's operations on that host.

#include <QtTest/QTest>
#include <QtWidgets/QGraphicsEffect>

#include <memory>
#include <vector>

#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/features/pos_order/widgets/refund_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/refund_transaction_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/refund_view.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/pos_order/pos_order_refund_fakes.h"
#include "tests/support/task_runner.h"

namespace zelmora::refund_test {

// Two payments of the sample kind: $5.00 cash and $3.00 by card.
inline TransactionRefundRes twoPayments() {
  TransactionRefundRes res;
  res.data = {paymentToRefund("t-cash", PaymentMethodTypeEnum::cash, 500),
              paymentToRefund("t-card", PaymentMethodTypeEnum::credit, 300)};
  res.remainAmount = 800;
  return res;
}

struct RefundSheetRig : payment_test::WidgetRig {
  RefundSheetRig() {
    // The shop's two reason presets.
    setting->close();
    SettingState shop;
    shop.refundSetting =
        makeSharedList<RefundSetting>({{.id = qs("r1"), .reason = qs("Returned Goods")},
                                       {.id = qs("r2"), .reason = qs("Accidental Charge")}});
    setting = std::make_shared<SettingCubit>(SettingCubitDeps{}, shop);
    host = mount(new ScreenBase);
    host->setObjectName(qs("host"));
    host->setMinimumSize(400, 300);
    refund.interactor->payments = twoPayments();
    refund.interactor->lines.items = {lineToRefund("l1", RefundItemEnum::order_item, 500, "Pho"),
                                      lineToRefund("l2", RefundItemEnum::order_item, 300, "Tea")};
    refund.hold(refundableOrder("o-1"));
  }
  ~RefundSheetRig() {
    if (host) host->hideLoading();
    user->close();
  }

  // Signs in a user with these rights (no manager override).
  void signIn(std::vector<UserPermissionEnum> rights) {
    UserInfo info;
    info.id = qs("user-1");
    info.firstname = qs("Lan");
    info.rights = std::move(rights);
    info.role = UserRole::food_runner;
    auth->profile.user = info;
    zelmora_test::runTask(user->getUserInfo());
  }
  // A cashier who may refund without the PIN.
  void signInWithBypass() {
    signIn({UserPermissionEnum::kiosk_refund_order, UserPermissionEnum::kiosk_by_pass_verify_pin});
  }

  // The panel's holders, its refreshes landing in `refreshes`; the rest as a test sets it.
  PosOrderActionsDeps actionsDeps() {
    PosOrderActionsDeps deps;
    deps.detail = refund.bloc;
    deps.user = user;
    deps.pinPrompt = prompt;
    deps.setting = setting;
    deps.refreshOrders = [this](bool refresh) { refreshes.push_back(refresh); };
    return deps;
  }
  // The panel's operations; `opener` none: the real sheet.
  PosOrderActions* actions(RefundSheetOpener opener = {}) {
    PosOrderActionsDeps deps = actionsDeps();
    deps.analytics = analytics;
    deps.showRefundView = std::move(opener);
    return new PosOrderActions(host, std::move(deps));
  }

  // Runs `task` to its end on the event loop.
  void runToEnd(QCoro::Task<> task) {
    auto done = zelmora_test::start(std::move(task));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 3000));
  }

  std::vector<QString> toasts() const { return payment_test::toastTextsOf(root); }

  // Starts a refund as the Refund button does and waits for the sheet's first step.
  void open(bool canRefundPartial) {
    PosOrderActions* panel = actions();
    runToEnd(panel->handleRefund(canRefundPartial));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page() != nullptr; }, 2000));
    waitStill();
  }

  BaseBottomSheet* sheet() const {
    for (QWidget* w : root->findChildren<BaseBottomSheet*>())
      if (w->isVisible()) return static_cast<BaseBottomSheet*>(w);
    return nullptr;
  }
  BasePopup* dialog() const {
    const Route* top = root->top();
    return root->depth() > 1 && top ? dynamic_cast<BasePopup*>(top->widget()) : nullptr;
  }
  // The step on top of the refund navigator.
  QWidget* page() const {
    RefundView* view = RefundView::shownOver(root);
    Navigator* steps = view ? view->navigator() : nullptr;
    return steps && steps->top() ? steps->top()->widget() : nullptr;
  }
  RefundBottomSheet* step1() const { return dynamic_cast<RefundBottomSheet*>(page()); }
  RefundTransactionBottomSheet* step2() const {
    return dynamic_cast<RefundTransactionBottomSheet*>(page());
  }
  // Waits until no entry animation is running (they dim the texts).
  void waitStill() {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (QWidget* w : root->findChildren<QWidget*>())
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
                fade && w->isVisible() && fade->isEnabled() && fade->opacity() < 1)
              return false;
          return true;
        },
        3000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  // Taps a button of the result dialog.
  void tapInDialog(const char* name) {
    ASSERT_NE(dialog(), nullptr);
    click(dialog()->findChild<ButtonContainer*>(qs(name)));
  }
  QString dialogTitle() const {
    auto* title = dialog() ? dialog()->findChild<ThemedLabel*>(qs("refundResponseTitle")) : nullptr;
    return title ? title->text() : QString();
  }

  RefundRig refund;
  std::shared_ptr<cart_view_test::ProfileAuth> auth =
      std::make_shared<cart_view_test::ProfileAuth>();
  std::shared_ptr<UserCubit> user = std::make_shared<UserCubit>(nullptr, auth, nullptr);
  std::shared_ptr<cart_view_test::ScriptedPinPrompt> prompt =
      std::make_shared<cart_view_test::ScriptedPinPrompt>();
  std::shared_ptr<AnalyticsService> analytics;  // none: no observers
  ScreenBase* host = nullptr;
  std::vector<bool> refreshes;
};

}  // namespace zelmora::refund_test
