#pragma once

// Steps the shift walks share: the manager's PIN in its sheet, the own PIN, the cash-count page
// with its keypad, the dollar shop's count with its deposit into the cash safe, the header's
// withdrawal sheet with a manager withdrawal kept out of the safe, and the close-batch question
// after the manager's PIN.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/screens/shift_cash_count_screen.h"
#include "app/presentation/features/shift/screens/shift_management_screen.h"
#include "app/presentation/features/shift/widgets/close_batch_sheet.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"

namespace zelmora_e2e {

// The manager types the PIN into the sheet that asks for it and the sheet goes.
inline void managerTypesPinInSheet(zelmora_test::ScopedThrottleClock& throttle) {
  QWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = shownWidget(QStringLiteral("verifyPasswordSheet"))); }, 10000));
  auto* pin = sheet->findChild<QLineEdit*>(QStringLiteral("pinInput"));
  ASSERT_TRUE(pin);
  pin->setFocus();
  QTest::keyClicks(pin, QStringLiteral("111111"));
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::keyClick(pin, Qt::Key_Return);
  ASSERT_TRUE(
      QTest::qWaitFor([] { return !shownWidget(QStringLiteral("verifyPasswordSheet")); }, 10000));
}

// The signed-in user types `pin` into the popup that asks for the own PIN and the popup goes.
inline void typesPinInPopup(zelmora_test::ScopedThrottleClock& throttle, const QString& pin) {
  QWidget* popup = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (popup = shownWidget(QStringLiteral("verifyPasswordPopup"))); }, 10000));
  auto* input = popup->findChild<QLineEdit*>(QStringLiteral("pinInput"));
  ASSERT_TRUE(input);
  input->setFocus();
  QTest::keyClicks(input, pin);
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::keyClick(input, Qt::Key_Return);
  ASSERT_TRUE(
      QTest::qWaitFor([] { return !shownWidget(QStringLiteral("verifyPasswordPopup")); }, 10000));
}

// Taps the keys of a keypad for `keys`.
inline void tapKeypad(QWidget* keypad, zelmora_test::ScopedThrottleClock& throttle,
                      const QString& keys) {
  for (const QChar key : keys) {
    auto* button = keypad->findChild<QWidget*>(QStringLiteral("key_") + key);
    ASSERT_TRUE(button) << "key " << QString(key).toStdString();
    tap(throttle, button);
  }
}

// The cash-count page after a tap on the header's "Enter cash count".
inline zelmora::ShiftCashCountScreen* openCashCount(zelmora::ShiftManagementScreen* screen,
                                                    zelmora_test::ScopedThrottleClock& throttle) {
  zelmora::ButtonContainer* button = screen->header()->cashCountButton();
  EXPECT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 10000));
  tap(throttle, button);
  zelmora::ShiftCashCountScreen* page = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return (page = screen->findChild<zelmora::ShiftCashCountScreen*>()) != nullptr; },
      10000));
  EXPECT_TRUE(routesSettle());  // the page fades in
  return page;
}

inline zelmora::DenominationItemWidget* cellOf(zelmora::ShiftCashCountScreen* page,
                                               zelmora::DenominationType type) {
  for (auto* cell : page->cells())
    if (cell->type() == type) return cell;
  return nullptr;
}

// In the dollar shop: 3 x $20, 1 x $5 and 7 quarters counted ($66.75), and the positive net cash
// deposited into the cash safe ($20.00) under the manager's PIN; the page closes with the sheet.
inline void countAndDepositDollars(zelmora::ShiftManagementScreen* screen,
                                   zelmora_test::ScopedThrottleClock& throttle) {
  using namespace zelmora;
  // The count is set against the loaded shift's net cash and the shop's cash-safe switch.
  const auto holder = screen->deps().holder;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return holder->state().shift && holder->state().cashSafeSetting; }, 20000));
  ShiftCashCountScreen* page = openCashCount(screen, throttle);
  ASSERT_TRUE(page);
  const std::pair<DenominationType, const char*> counted[] = {{DenominationType::twentyDollar, "3"},
                                                              {DenominationType::fiveDollar, "1"},
                                                              {DenominationType::quarter, "7"}};
  for (const auto& [type, count] : counted) {
    tap(throttle, cellOf(page, type));
    tapKeypad(page->keypad(), throttle, QString::fromLatin1(count));
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_EQ(page->totalText(), QStringLiteral("$66.75"));
  tap(throttle, page->confirmButton());

  QWidget* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (question = shownWidget(QStringLiteral("shiftMgmConfirmDialog"))) != nullptr; },
      10000));
  ASSERT_TRUE(routesSettle());
  tap(throttle, question->findChild<QWidget*>(QStringLiteral("confirmYes")));
  managerTypesPinInSheet(throttle);
  if (::testing::Test::HasFatalFailure()) return;
  CashSafeBottomSheet* deposit = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        deposit = qobject_cast<CashSafeBottomSheet*>(shownWidget(QStringLiteral("cashSafeSheet")));
        return deposit != nullptr;
      },
      10000));
  ASSERT_TRUE(routesSettle());
  tapKeypad(deposit->keypad(), throttle, QStringLiteral("2000"));
  if (::testing::Test::HasFatalFailure()) return;
  tap(throttle, deposit->confirmButton());
  QStringList shown;
  EXPECT_TRUE(waitForToast(screen, kitText("shiftManagement.cashSafeDepositSuccessfully"), shown))
      << shown.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->findChild<ShiftCashCountScreen*>(); }, 10000));
}

// Fills the withdrawal sheet once it shows and confirms it; the amount's keys fill it from the
// cents, as on a till.
inline void fillWithdrawSheet(zelmora_test::ScopedThrottleClock& throttle, const QString& amount,
                              const QString& reason) {
  zelmora::ManagerWithdrawBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = qobject_cast<zelmora::ManagerWithdrawBottomSheet*>(
            shownWidget(QStringLiteral("managerWithdrawSheet")));
        return sheet != nullptr;
      },
      10000));
  ASSERT_TRUE(routesSettle());  // the sheet slides in
  QLineEdit* amountInput = sheet->amountField()->input();
  amountInput->setFocus();
  QTest::keyClicks(amountInput, amount);
  QLineEdit* reasonInput = sheet->reasonField()->input();
  reasonInput->setFocus();
  QTest::keyClicks(reasonInput, reason);
  tap(throttle, sheet->confirmButton());
}

// After "Manager Withdraw": the manager's PIN, `amount` for `reason` in the sheet, "No" to the
// cash safe's question; `done` is the success dialog, shown and settled.
inline void withdrawKeptOutOfSafe(zelmora_test::ScopedThrottleClock& throttle,
                                  const QString& amount, const QString& reason, QWidget*& done) {
  done = nullptr;
  managerTypesPinInSheet(throttle);
  if (::testing::Test::HasFatalFailure()) return;
  fillWithdrawSheet(throttle, amount, reason);
  if (::testing::Test::HasFatalFailure()) return;
  QWidget* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (question = shownWidget(QStringLiteral("shiftMgmConfirmDialog"))) != nullptr; },
      10000));
  ASSERT_TRUE(routesSettle());
  tap(throttle, question->findChild<QWidget*>(QStringLiteral("confirmNo")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (done = shownWidget(QStringLiteral("managerWithdrawalSuccessDialog"))) != nullptr;
      },
      10000));
  ASSERT_TRUE(routesSettle());
}

// After "Close Batch": the manager's PIN when the right needs one, then the question with the
// shop's methods, shown and settled.
inline void closeBatchMethodsShown(ProgramWindow& program,
                                   zelmora_test::ScopedThrottleClock& throttle,
                                   zelmora::ShiftMgmConfirmMethodWidget*& methods) {
  methods = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (QWidget* sheet = shownWidget(QStringLiteral("verifyPasswordSheet"))) {
          if (auto* pin = sheet->findChild<QLineEdit*>(QStringLiteral("pinInput"));
              pin && pin->text().isEmpty()) {
            pin->setFocus();
            QTest::keyClicks(pin, QStringLiteral("111111"));
            throttle.clock->advance(std::chrono::seconds(1));
            QTest::keyClick(pin, Qt::Key_Return);
          }
        }
        methods = program.window().findChild<zelmora::ShiftMgmConfirmMethodWidget*>();
        return methods && methods->isVisible() && !methods->methods().empty();
      },
      15000));
  ASSERT_TRUE(routesSettle());
}

// After the method is confirmed: the sheet with the day's card totals, their tips the sample
// shop's 54 cents, and the tip split opened with a share for each employee.
inline void closeBatchSplitShown(ProgramWindow& program,
                                 zelmora_test::ScopedThrottleClock& throttle,
                                 zelmora::CloseBatchBottomSheet*& sheet) {
  sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = program.window().findChild<zelmora::CloseBatchBottomSheet*>();
        return sheet && sheet->isVisible() && sheet->shown() == QStringLiteral("content");
      },
      20000));
  ASSERT_TRUE(routesSettle());
  EXPECT_TRUE(sheet->rowTexts()[1].endsWith(QStringLiteral("$0.54")))
      << sheet->rowTexts()[1].toStdString();
  tap(throttle, sheet->tipDistribution());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->items().size() >= 2; }, 10000));
}

}  // namespace zelmora_e2e
