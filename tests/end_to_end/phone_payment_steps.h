#pragma once

// Steps of the phone payment flow by its own buttons: the payment page once it shows, an amount
// typed on the cash or tip sheet's keypad, Confirm to the summary page once it has slid in.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/basekit/text_controller.h"
#include "app/presentation/features/payment/screens/mobile_payment_screen.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/payment_input_mobile_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/numeric_keyboard.h"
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

}  // namespace zelmora_e2e
