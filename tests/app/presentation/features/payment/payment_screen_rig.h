/*
 * Sets up everything a payment screen test needs in the constructor, except the page itself, which
 * open() pushes. A test stores its orders with hold(), sets the fake answers and the optional
 * flows, and then calls open(), which copies the flow fields into the page's deps. The callbacks
 * in those deps write into the rig's vectors and counters, and the test reads these together with
 * dialog(), onPage(), toastTexts() and closedWith().
 */
#pragma once

// The payment page on "/payment" above a "/home" page in an active 1280 x 800 window: its
// holders over the fake interactor, the shop's methods, a recording print holder and the
// route's result.

#include <QtTest/QTest>

#include <memory>
#include <vector>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/theme.h"
#include "payment_fakes.h"
#include "payment_widget_rig.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

namespace zelmora::payment_test {

// Success is stated twice, by isSuccess on the response and by result inside the data; the
// transaction id comes back in the reprint event of a partly paid order.
inline BaseResponse<PlaceOrderRes> paidAs(const char* transactionId) {
  PlaceOrderRes res;
  res.result = true;
  res.orderTransactionId = qs(transactionId);
  return {.data = res, .isSuccess = true};
}

inline PaymentMethodModel namedMethod(PaymentMethodTypeEnum type, const char* name) {
  PaymentMethodModel m = method(type);
  m.name = qs(name);
  return m;
}

inline std::vector<PaymentMethodModel> cashAndCustom() {
  return {namedMethod(PaymentMethodTypeEnum::cash, "Cash"),
          namedMethod(PaymentMethodTypeEnum::custom, "Voucher")};
}

struct PaymentScreenRig {
  explicit PaymentScreenRig(std::vector<PaymentMethodModel> methods = cashAndCustom(),
                            Currency currency = Currency::usd) {
    // The same currency goes to the utils context, the interactor and the setting state, so that
    // the three cannot disagree within one test.
    utils.currency_ = currency;
    interactor->currency = currency;
    interactor->paid.answer = [](const PaymentRequest&) { return paidAs("tx-1"); };
    PaymentSetting payment;
    payment.methods = std::move(methods);
    // Built in the body because its state needs the constructor's arguments; split comes after it
    // because it takes the setting.
    setting = std::make_shared<SettingCubit>(
        SettingCubitDeps{}, SettingState{.currency = currency, .paymentSetting = payment});
    split = std::make_shared<SplitPaymentBloc>(interactor, analytics, setting);
    // The scheduler is set on ToastHost as a whole and not on this window, so the destructor has
    // to take it back before the next test.
    ToastHost::setScheduler(timers);
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    root->open(std::make_unique<Route>(RouteSettings{RouteName::home}, [] {
      auto* home = new QWidget;
      home->setObjectName(qs("home"));
      return home;
    }));
    root->show();
    // EXPECT is used because ASSERT cannot return from a constructor. The focus and key tests
    // depend on the window being active.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(root));
  }
  ~PaymentScreenRig() {
    // The widgets go first, while the holders they work with are still open.
    delete root;
    ToastHost::setScheduler(nullptr);
    bloc->close();
    split->close();
    setting->close();
  }
  // The callbacks given to the page capture this, so a copied rig would find its events recorded
  // in the original.
  PaymentScreenRig(const PaymentScreenRig&) = delete;
  PaymentScreenRig& operator=(const PaymentScreenRig&) = delete;

  // Pushes the page for `orderId` (its order held by the interactor) and lets it start.
  void open(const char* orderId, bool giftCard = false) {
    // The fields are read at this moment: setting editOrder, canEdit, actions, pricing or
    // realtimeClient after open() does not reach the page.
    PaymentScreenDeps deps;
    deps.payment = bloc;
    deps.split = split;
    deps.setting = setting;
    deps.print = [this](StartPrintCustomerReceiptEvent e) { printed.push_back(std::move(e)); };
    deps.openDrawer = [this] { ++drawerOpened; };
    deps.editOrder = editOrder;
    deps.canEdit = canEdit;
    deps.actions = actions;
    deps.pricing = pricing;
    deps.timers = timers;
    deps.realtimeClient = realtimeClient;
    deps.shopId = qs("s1");
    deps.announcePaid = [this](double amount) { announced.push_back(amount); };
    deps.printDecline = [this](StartPrintCreditBillDeclineEvent e) {
      declines.push_back(std::move(e));
    };
    deps.printQR = [this](StartPrintQRCodePaymentEvent e) { qrPrints.push_back(std::move(e)); };
    deps.paymentUpdated = [this] { ++paymentUpdated; };
    const QString id = qs(orderId);
    // The builder sets screen when the route makes its widget, and result is done once the route
    // has closed.
    result = zelmora_test::start(root->push<bool>(std::make_unique<Route>(
        RouteSettings{RouteName::payment, PaymentArgs{id, giftCard}}, [this, id, giftCard, deps] {
          screen = new PaymentScreen(id, giftCard, deps);
          return screen;
        })));
    // Lets pending work run, so that tests can check the loaded state and the first dialog right
    // after open().
    QCoreApplication::processEvents();
  }

  // Stores a copy under the order's id, which must be set. Changing the caller's order later has
  // no effect on what is loaded.
  void hold(const Order& o) { interactor->orders[*o.id] = o; }

  // The popup on top of the root navigator, none when the page is on top.
  BasePopup* popup() const {
    return root->top() ? dynamic_cast<BasePopup*>(root->top()->widget()) : nullptr;
  }
  // The content name of the popup on top ("" without one).
  QString dialog() const {
    BasePopup* p = popup();
    if (!p) return {};
    for (const char* name : {"paymentMethodDialog", "completeBillableDialog", "amountChangedDialog",
                             "navigateBackDialog", "paymentFailDialog"})
      if (p->findChild<QWidget*>(qs(name))) return qs(name);
    // Some popup is on top, but none of those listed, so a comparison with a known name or with ""
    // fails and shows it.
    return qs("?");
  }
  bool onPage() const { return root->top() && root->top()->widget() == screen; }
  template <class W = QWidget>
  W* inPopup(const char* name) const {
    BasePopup* p = popup();
    return p ? p->findChild<W*>(qs(name)) : nullptr;
  }
  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    // Taps are throttled on the fake clock, which does not move by itself; without this step the
    // next click could fall into the interval of this one.
    throttle.clock->advance(std::chrono::milliseconds(300));
  }
  // Waits until the route closed; its result.
  std::optional<bool> closedWith() {
    // An empty return can mean a route still open after two seconds or one closed without a
    // result; this check tells them apart.
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
    return result->done ? result->get() : std::nullopt;
  }
  std::vector<QString> toastTexts() { return toastTextsOf(root); }

  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  std::shared_ptr<FakePaymentInteractor> interactor = std::make_shared<FakePaymentInteractor>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<SettingCubit> setting;
  // Members are initialized in the order of declaration, so this has to stay below analytics and
  // interactor.
  std::shared_ptr<PaymentBloc> bloc = std::make_shared<PaymentBloc>(analytics, interactor);
  std::shared_ptr<SplitPaymentBloc> split;
  std::vector<StartPrintCustomerReceiptEvent> printed;
  // The terminal and QR wait: its realtime client (none: checks only) and what it asked for.
  std::function<std::unique_ptr<MQTTClientManager>()> realtimeClient;
  std::vector<double> announced;
  std::vector<StartPrintCreditBillDeclineEvent> declines;
  std::vector<StartPrintQRCodePaymentEvent> qrPrints;
  int drawerOpened = 0;
  int paymentUpdated = 0;  // the order holder told that the payment changed the order
  EditOrderFlow editOrder;
  std::function<bool(const Order&)> canEdit;  // none: always
  PaymentActions actions;
  PaymentPricingDeps pricing;
  Navigator* root = nullptr;
  // Not owned by the rig, so it must not be used after the page has closed.
  PaymentScreen* screen = nullptr;
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> result;
};

}  // namespace zelmora::payment_test
