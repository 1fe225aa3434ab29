// The money and number sheets as the program opens them, typed on the keyboard: what the
// sheet opens with is shown selected and the first typed digit replaces it, and Return
// confirms what the field holds, also with a keypad key or a quick value focused by Tab.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/widgets/split_input_sheets.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/sheets/input_bottom_sheets.h"
#include "payment_fakes.h"
#include "payment_widget_rig.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace payment_test;

// An order of $10.00 owed over two unpaid rows beside one paid row, as the split screen has it.
struct TypedRig : WidgetRig {
  TypedRig() : WidgetRig(Currency::usd) {
    Order o = order("o-1", 1500);
    o.orderTransactions = {transaction(OrderTransactionStatus::succeeded, 500, 0)};
    bloc->add(SetPaymentOrderEvent{o});
    bloc->add(SplitUpdateEvent{SplitUpdateType::add});
    mount(new QWidget);
  }
  ~TypedRig() { bloc->close(); }
  const SplitPayment& row() const { return bloc->state().splitPayments.at(1); }

  std::shared_ptr<SplitPaymentBloc> bloc = std::make_shared<SplitPaymentBloc>(
      std::make_shared<FakePaymentInteractor>(), std::make_shared<RecordingAnalytics>(), setting);
  std::vector<std::shared_ptr<void>> shown;  // the sheets' tasks
};

// What the sheet under test hands on once confirmed; none until then.
using Confirmed = std::function<std::optional<QString>()>;

struct Opened {
  QLineEdit* display;  // where the amount shows
  Confirmed confirmed;
};

struct Case {
  const char* name;
  std::function<Opened(TypedRig&)> open;
  const char* shownAtOpen;
  const char* typed;
  const char* displayed;
  const char* confirmed;
};

Opened guestSheet(TypedRig& r) {
  auto value = std::make_shared<std::optional<QString>>();
  auto* sheet = new EditOrderMemberWidget(
      2, [value](std::int64_t n) { *value = QString::number(n); }, nullptr);
  r.shown.push_back(zelmora_test::start(BaseBottomSheet::show<bool>(r.page, sheet)));
  return {sheet->field()->input(), [value] { return *value; }};
}

Opened ticketSheet(TypedRig& r) {
  auto value = std::make_shared<std::optional<QString>>();
  auto* sheet = new InputTicketBottomSheet(
      12, [value](qint64 n) { *value = QString::number(n); }, [] {}, [] { return false; });
  r.shown.push_back(zelmora_test::start(BaseBottomSheet::show<bool>(r.page, sheet)));
  return {sheet->field(), [value] { return *value; }};
}

Opened splitAmountSheet(TypedRig& r) {
  r.bloc->add(SplitUpdateAmountEvent{.amount = 400, .id = r.row().id});
  r.shown.push_back(zelmora_test::start(
      PaymentModal::showSplitInputAmountModal(r.page, r.row(), r.bloc, r.setting)));
  auto* sheet = r.root->findChild<SplitAmountInputBottomSheet*>();
  const QString id = r.row().id;
  return {sheet->field()->input(), [&r, id]() -> std::optional<QString> {
            if (r.root->findChild<SplitAmountInputBottomSheet*>()) return std::nullopt;
            return QString::number(r.bloc->state().splitPayments.at(1).amount);
          }};
}

Opened splitCashSheet(TypedRig& r) {
  r.bloc->add(SplitUpdateAmountEvent{.amount = 273, .id = r.row().id});
  auto paid = std::make_shared<bool>(false);
  r.shown.push_back(zelmora_test::start(PaymentModal::showCashAdvanceModal(
      r.page, 2.73, r.row().id, r.bloc, r.setting, [paid] { *paid = true; }, r.timers)));
  auto* sheet = r.root->findChild<SplitCashReceivedInputBottomSheet*>();
  return {sheet->field()->input(), [&r, paid]() -> std::optional<QString> {
            if (!*paid) return std::nullopt;
            return QString::number(r.bloc->state().splitPayments.at(1).cashAdvance);
          }};
}

// The first keypad key or quick value of the sheet, as Tab reaches it.
QWidget* firstKeyIn(QWidget* sheet) {
  for (QWidget* w : sheet->findChildren<QWidget*>())
    if (w->property(kKeypadKeyProperty).toBool() && w->isVisible()) return w;
  return nullptr;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"guest count", guestSheet, "2", "3", "3", "3"},
      {"guest count, two digits", guestSheet, "2", "12", "12", "12"},
      {"ticket number", ticketSheet, "12", "42", "42", "42"},
      {"split amount", splitAmountSheet, "4.00", "300", "3.00", "300"},
      {"split cash", splitCashSheet, "2.73", "500", "5.00", "5"},
  };
  return all;
}

TEST(TypedAmounts, TheFirstTypedDigitReplacesWhatTheSheetOpensWithAndReturnConfirmsIt) {
  for (const bool fromKey : {false, true}) {
    for (const Case& c : cases()) {
      SCOPED_TRACE(std::string(c.name) + (fromKey ? ", Return on a key" : ""));
      TypedRig r;
      const Opened opened = c.open(r);
      ASSERT_NE(opened.display, nullptr);
      r.settle();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return opened.display->selectedText() == QString::fromLatin1(c.shownAtOpen); },
          2000))
          << opened.display->selectedText().toStdString() << " / "
          << opened.display->text().toStdString() << " focus "
          << WidgetRig::focusName().toStdString();
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      QTest::keyClicks(focus, QString::fromLatin1(c.typed));
      EXPECT_EQ(opened.display->text(), QString::fromLatin1(c.displayed));
      if (fromKey) {
        QWidget* key = firstKeyIn(opened.display->window());
        ASSERT_NE(key, nullptr);
        key->setFocus(Qt::TabFocusReason);
        focus = key;
      }
      QTest::keyClick(focus, Qt::Key_Return);
      EXPECT_TRUE(QTest::qWaitFor([&] { return opened.confirmed().has_value(); }, 2000));
      EXPECT_EQ(opened.confirmed().value_or(QString()), QString::fromLatin1(c.confirmed));
    }
  }
}

// Space on a focused key presses it: the keypad continues the amount and nothing stays selected.
TEST(TypedAmounts, SpaceOnAKeyContinuesTheAmount) {
  TypedRig r;
  const Opened opened = splitCashSheet(r);
  r.settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.display->hasSelectedText(); }, 2000));
  QWidget* one = opened.display->window()->findChild<QWidget*>(qs("key_1"));
  ASSERT_NE(one, nullptr);
  one->setFocus(Qt::TabFocusReason);
  QTest::keyClick(one, Qt::Key_Space);
  EXPECT_EQ(opened.display->text(), qs("27.31"));
  EXPECT_FALSE(opened.display->hasSelectedText());
}

// A field that can take the focus takes typed digits only while it has it.
TEST(TypedAmounts, DigitsTypedAwayFromTheFieldChangeNothing) {
  TypedRig r;
  const Opened opened = splitAmountSheet(r);
  r.settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  auto* sheet = r.root->findChild<SplitAmountInputBottomSheet*>();
  QWidget* remaining = sheet->findChild<QWidget*>(qs("remaining"));
  ASSERT_NE(remaining, nullptr);
  remaining->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(remaining, qs("100"));
  EXPECT_EQ(opened.display->text(), qs("4.00"));
}

// A split cash tender whose change is far above what is due asks first, as the payment screen
// does; Cancel keeps the sheet and pays nothing.
TEST(TypedAmounts, ALargeSplitChangeAsksBeforeItPays) {
  TypedRig r;
  const Opened opened = splitCashSheet(r);
  r.settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.display->hasSelectedText(); }, 2000));
  QTest::keyClicks(opened.display, qs("50000"));
  EXPECT_EQ(opened.display->text(), qs("500.00"));
  QTest::keyClick(opened.display, Qt::Key_Return);
  QWidget* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (question = r.root->findChild<QWidget*>(qs("confirmDialog"))) != nullptr; },
      2000));
  EXPECT_FALSE(opened.confirmed().has_value());
  r.click(question->findChild<ButtonContainer*>(qs("cancelButton")));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !r.root->findChild<QWidget*>(qs("confirmDialog")); }, 2000));
  EXPECT_FALSE(opened.confirmed().has_value());
  ASSERT_NE(r.root->findChild<SplitCashReceivedInputBottomSheet*>(), nullptr);

  QTest::keyClick(r.root->findChild<SplitCashReceivedInputBottomSheet*>()->confirmButton(),
                  Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (question = r.root->findChild<QWidget*>(qs("confirmDialog"))) != nullptr; },
      2000));
  r.click(question->findChild<ButtonContainer*>(qs("confirmButton")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened.confirmed().has_value(); }, 2000));
  EXPECT_EQ(opened.confirmed().value_or(QString()), qs("500"));
}

}  // namespace
}  // namespace zelmora
