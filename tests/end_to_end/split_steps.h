#pragma once

// Steps of the walks that split a payment on the payment screen and count the receipts that
// reach the bill printer: a row's method from its drop-down, its amount through its amount
// sheet, its cash through its cash sheet.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/widgets/split_input_sheets.h"
#include "app/presentation/features/payment/widgets/split_payment_list_widget.h"
#include "app/presentation/features/payment/widgets/split_payment_widget.h"
#include "app/presentation/kit/buttons.h"
#include "tests/end_to_end/program_end_to_end.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"

namespace zelmora_e2e {

template <typename T>
T* shownInWindow() {
  for (T* w : ProgramEndToEndTest::program->window().findChildren<T*>())
    if (w->isVisible()) return w;
  return nullptr;
}

// A tap on the control a row or sheet button draws inside itself.
inline void tapInner(zelmora_test::ScopedThrottleClock& throttle, QWidget* w) {
  ASSERT_TRUE(w);
  if (auto* inkwell = w->findChild<zelmora::InkwellWidget*>()) w = inkwell;
  tap(throttle, w);
  QApplication::processEvents();
}

inline void chooseSplitMethod(zelmora::SplitPaymentWidget* sheet, size_t n, const QString& name) {
  QComboBox* methods = sheet->list()->items().at(n)->methods();
  const int wanted = methods->findText(name);
  ASSERT_GE(wanted, 0) << name.toStdString() << " is offered";
  methods->setFocus(Qt::TabFocusReason);
  for (int i = 0; i <= methods->count() && methods->currentIndex() != wanted; ++i)
    QTest::keyClick(methods, methods->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return sheet->deps().split->state().splitPayments.at(n).paymentMethod.has_value(); },
      5000))
      << name.toStdString();
}

// Row `n`'s amount through its Edit button (on the phone, a tap on the amount) and the amount
// sheet's `shortcut`.
inline void setSplitAmount(zelmora_test::ScopedThrottleClock& throttle,
                           zelmora::SplitPaymentWidget* sheet, size_t n, const char* shortcut) {
  using namespace zelmora;
  SplitPaymentMethodItem* row = sheet->list()->items().at(n);
  if (row->amountTap())
    tap(throttle, row->amountTap());
  else
    tapInner(throttle, row->editButton());
  SplitAmountInputBottomSheet* amount = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (amount = shownInWindow<SplitAmountInputBottomSheet>()) != nullptr; }, 5000));
  QWidget* button = amount->findChild<QWidget*>(QString::fromLatin1(shortcut));
  ASSERT_TRUE(button) << shortcut;
  tapInner(throttle, button);
  tapInner(throttle, amount->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownInWindow<SplitAmountInputBottomSheet>(); }, 5000));
}

inline bool splitRowPaid(zelmora::SplitPaymentWidget* sheet, size_t n) {
  return sheet->deps().split->state().splitPayments.at(n).isPaid.value_or(false);
}

// Pays row `n` in cash through its cash sheet, which opens on the row's amount shown selected:
// `typed` digits, typed on the keyboard, replace it and Return confirms; none: Confirm takes the
// row's amount.
inline void paySplitRowInCash(zelmora_test::ScopedThrottleClock& throttle,
                              zelmora::SplitPaymentWidget* sheet, size_t n,
                              const char* typed = nullptr) {
  using namespace zelmora;
  tapInner(throttle, sheet->list()->items().at(n)->payButton());
  SplitCashReceivedInputBottomSheet* cash = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (cash = shownInWindow<SplitCashReceivedInputBottomSheet>()) != nullptr; },
      5000));
  if (typed) {
    QLineEdit* field = cash->field()->input();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return field->hasSelectedText() && field->selectedText() == field->text(); }, 5000))
        << "the row's amount shown selected: " << field->text().toStdString();
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  } else {
    tapInner(throttle, cash->confirmButton());
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return splitRowPaid(sheet, n); }, 20000)) << shopLog();
}

// Receipts that came out whole at a printer: each ends with its cut. The stream is read again
// only when more of it came: the waits poll on the program's own thread, which is also the
// thread the receipt renderer's browser needs, and a stream of receipt images is long to read.
class ReceiptCount {
 public:
  explicit ReceiptCount(const zelmora_test::FakePrinter& printer) : printer_(printer) {}
  int operator()() {
    const QByteArray bytes = printer_.received();
    if (bytes.size() != read_) {
      read_ = bytes.size();
      cuts_ = zelmora_test::readEscPos(bytes).cuts;
    }
    return cuts_;
  }

 private:
  const zelmora_test::FakePrinter& printer_;
  qsizetype read_ = -1;
  int cuts_ = 0;
};

}  // namespace zelmora_e2e
