#pragma once

// Steps of the phone payment flow by its own buttons: a to-go order placed from the phone cart
// onto "/payment", the payment page once it shows, an amount typed on the cash or tip sheet's
// keypad, Confirm to the summary page once it has slid in.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <QtCore/QScopeGuard>

#include <vector>

#include "app/basekit/text_controller.h"
#include "app/common/di/service_locator.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/payment/screens/mobile_payment_screen.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/payment_input_mobile_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "tests/end_to_end/program_end_to_end.h"

namespace zelmora_e2e {

// The phone payment page of `payment` once it shows; null when it did not.
inline zelmora::MobilePaymentScreen* shownPhonePaymentPage(zelmora::PaymentScreen* payment) {
  zelmora::MobilePaymentScreen* page = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        page = payment->mobile() ? payment->mobile()->paymentPage() : nullptr;
        return page && page->isVisible();
      },
      10000);
  return page;
}

// The shown input sheet `name` ("cashInputSheet", "tipInputSheet") once it shows; null when
// none did.
inline zelmora::PaymentInputBottomSheet* shownPhoneInputSheet(const QString& name) {
  zelmora::PaymentInputBottomSheet* sheet = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
          for (auto* s : top->findChildren<zelmora::PaymentInputBottomSheet*>())
            if (s->objectName() == name && s->isVisible()) sheet = s;
        return sheet != nullptr;
      },
      10000);
  return sheet;
}

inline bool phoneInputSheetsGone() {
  return QTest::qWaitFor(
      [] {
        for (QWidget* top : QApplication::topLevelWidgets())
          if (!top->findChildren<zelmora::PaymentInputBottomSheet*>().isEmpty()) return false;
        return true;
      },
      10000);
}

// The sheet's amount cleared, then `keys` tapped on its keypad ("2000": $20.00 in a dollar
// shop, the keypad entering from the right).
inline void typeOnPhoneKeypad(zelmora_test::ScopedThrottleClock& throttle,
                              zelmora::PaymentInputBottomSheet* sheet, const QString& keys) {
  tap(throttle, sheet->field()->clearButton());
  ASSERT_EQ(sheet->controller()->text(), QString()) << "the amount shown is cleared";
  for (const QChar key : keys) {
    QWidget* k = sheet->keypad()->findChild<QWidget*>(QStringLiteral("key_") + key);
    ASSERT_TRUE(k) << QString(key).toStdString();
    tap(throttle, k);
  }
}

// Confirm on the payment page: the summary page once it has slid in; null when it did not.
inline zelmora::PaymentSummaryScreen* openPhoneSummary(zelmora_test::ScopedThrottleClock& throttle,
                                                       zelmora::PaymentScreen* payment,
                                                       zelmora::MobilePaymentScreen* page) {
  if (!QTest::qWaitFor([&] { return !page->confirmButton()->options().disabled; }, 5000))
    return nullptr;
  tap(throttle, page->confirmButton());
  zelmora::PaymentSummaryScreen* summary = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        summary = payment->mobile()->summaryPage();
        return summary && summary->isVisible() && summary->pos() == QPoint(0, 0);
      },
      10000);
  return summary;
}

// A to-go order of what the cart holds and one unit per tap on the rows of the quick-add products
// `taps` in the phone sale list, placed from the cart the cart bar opens with ticket `ticket`: the
// placed order's id once "/payment" is on top; empty on a failure.
inline QString placeToGoOnThePhone(ProgramInProcess& program,
                                   zelmora_test::ScopedThrottleClock& throttle,
                                   const std::vector<QString>& taps, const QString& ticket) {
  using namespace zelmora;
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  EXPECT_NE(sale, nullptr) << program.topRoute().toStdString();
  if (!sale) return {};
  auto cart = ServiceLocator::instance().get<CartBloc>();
  const auto inCart = [&] {
    std::int64_t n = 0;
    for (const Product& line : *cart->activeCart().items) n += line.quantity;
    return n;
  };
  // Units already in the cart stay in the order.
  std::int64_t unit = inCart();
  for (const QString& productId : taps) {
    ++unit;
    tapPhoneRow(throttle, sale->productList(), productId);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inCart() == unit; }, 10000)) << unit;
    if (inCart() != unit) return {};
  }
  tapCartBar(throttle, sale);
  if (::testing::Test::HasFatalFailure()) return {};
  CartScreen* screen = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<CartScreen*>();
        return screen && screen->isVisible() && program.topRoute() == RouteName::cart;
      },
      10000))
      << program.topRoute().toStdString();
  if (!screen) return {};
  QWidget* toGo = nullptr;
  for (auto* tab : screen->header()->info()->typeTabs()->tabs())
    if (tab->objectName() ==
        QStringLiteral("tab_") + CartHeaderInfoMobileWidget::idOf(CartType::toGo))
      toGo = tab;
  EXPECT_NE(toGo, nullptr);
  if (!toGo) return {};
  tap(throttle, toGo);
  EXPECT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  ProgramInProcess* before = std::exchange(ProgramEndToEndTest::program, &program);
  const auto restore = qScopeGuard([before] { ProgramEndToEndTest::program = before; });
  EXPECT_TRUE(placeWithTicket(throttle, screen->footer()->panel()->mainButton(), ticket))
      << "no ticket sheet";
  EXPECT_TRUE(program.waitForRoute(RouteName::payment, 20000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();
  Navigator* navigator = program.window().findChild<AppRoot*>()->navigator();
  const auto* args =
      navigator->top() ? routeArgument<PaymentArgs>(navigator->top()->settings()) : nullptr;
  return args ? args->orderId : QString();
}

// `units` times the quick-add product `productId`, as above.
inline QString placeToGoOnThePhone(ProgramInProcess& program,
                                   zelmora_test::ScopedThrottleClock& throttle,
                                   const QString& productId, const QString& ticket,
                                   std::int64_t units = 1) {
  return placeToGoOnThePhone(
      program, throttle, std::vector<QString>(static_cast<std::size_t>(units), productId), ticket);
}

}  // namespace zelmora_e2e
