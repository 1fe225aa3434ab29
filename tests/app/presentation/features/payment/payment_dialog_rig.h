#pragma once

// The payment dialogs over a page of an active 1280 x 800 window: the route's holder over a
// fake interactor, the shop's offered methods, and the popup on top of the root navigator.

#include <QtTest/QTest>

#include <memory>
#include <vector>

#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "payment_fakes.h"
#include "payment_widget_rig.h"

namespace zelmora::payment_test {

// A check that ends when the test opens its gate; each call waits at a gate of its own.
struct CheckGates {
  std::vector<std::unique_ptr<CoroGate>> gates;
  bool instant = false;  // checks end at once
  int started() const { return static_cast<int>(gates.size()); }
  void finishLast() { gates.back()->open(); }

  static QCoro::Task<> waitAt(CoroGate* gate) { co_await gate->wait(); }
  std::function<QCoro::Task<>()> check() {
    return [this] {
      gates.push_back(std::make_unique<CoroGate>());
      if (instant) gates.back()->open();
      return waitAt(gates.back().get());
    };
  }
};

struct DialogRig : WidgetRig {
  DialogRig() { mount(new QWidget); }
  ~DialogRig() { bloc->close(); }

  // The shop offers `methods` from now on.
  void offer(std::vector<PaymentMethodModel> methods) {
    setting->close();
    PaymentSetting payment;
    payment.methods = std::move(methods);
    setting =
        std::make_shared<SettingCubit>(SettingCubitDeps{}, SettingState{.paymentSetting = payment});
  }

  BasePopup* popup() const {
    return root->depth() > 1 && root->top() ? dynamic_cast<BasePopup*>(root->top()->widget())
                                            : nullptr;
  }
  // Waits for the popup's fade-in (real time, 150 ms): until then its texts are dimmed.
  void waitShown() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup() && !popup()->graphicsEffect(); }, 2000));
  }
  template <class W = QWidget>
  W* find(const char* name) const {
    BasePopup* shown = popup();
    return shown ? shown->findChild<W*>(qs(name)) : nullptr;
  }
  ButtonContainer* button(const char* name) const { return find<ButtonContainer>(name); }
  void tap(const char* name) { click(button(name)); }
  // A tap on the barrier beside the dialog.
  void tapOutside() {
    ASSERT_NE(popup(), nullptr);
    QTest::mouseClick(popup(), Qt::LeftButton, {}, QPoint(5, 5));
  }

  std::shared_ptr<FakePaymentInteractor> interactor = std::make_shared<FakePaymentInteractor>();
  std::shared_ptr<PaymentBloc> bloc =
      std::make_shared<PaymentBloc>(std::make_shared<RecordingAnalytics>(), interactor);
};

}  // namespace zelmora::payment_test
