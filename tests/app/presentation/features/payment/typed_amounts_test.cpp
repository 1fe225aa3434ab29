// The money and number sheets and fields as the program opens them, typed on the keyboard:
// what the field shows when it takes the focus (by opening, by a click, by Return from the field
// before) is selected and the first typed digit replaces it, and Return confirms what the field
// holds, also with a keypad key or a quick value focused by Tab.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include "app/basekit/text_controller.h"
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"
#include "app/presentation/features/home/widgets/create_quick_sale_widget.h"
#include "app/presentation/features/kds/sheets/kds_transition_time_modal.h"
#include "app/presentation/features/kds/widgets/kds_hold_dialogs.h"
#include "app/presentation/features/onboarding/widgets/start_new_shift_input_widget.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/widgets/gift_card_sheets.h"
#include "app/presentation/features/payment/widgets/split_input_sheets.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_amount_widget.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_option_fields.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/order/apply_item_discount_bottom_sheet.h"
#include "app/presentation/widgets/order/discount_at_payment_bottom_sheet.h"
#include "app/presentation/widgets/order/discount_sheet_parts.h"
#include "app/presentation/widgets/sheets/input_bottom_sheets.h"
#include "payment_fakes.h"
#include "payment_widget_rig.h"
#include "tests/app/presentation/features/catalogue/catalogue_fakes.h"
#include "tests/app/presentation/features/pos_order/pos_order_refund_fakes.h"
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
  std::vector<std::shared_ptr<void>> shown;  // the sheets' tasks and the holders they use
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
  bool hasKeys = true;  // a keypad or quick values beside the field
};

// Gives `field` the focus by a click, as a cashier coming back to it does.
void clickInto(QLineEdit* field) {
  QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
}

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

// An amount discount of $20.00 carried by the payment, changed in its sheet.
Opened paymentDiscountSheet(TypedRig& r) {
  auto updates = std::make_shared<std::vector<UpdateDiscountRequest>>();
  Discount current;
  current.id = qs("d-9");
  current.discountType = DiscountType::kiosk;
  current.discountAction = DiscountAction::fixed_amount;
  current.discountActionSetting = DiscountActionSetting{.discountValue = 2000};
  PaymentDiscountActions actions;
  actions.currentDiscount = [current] { return std::optional(current); };
  actions.updateDiscount = [updates](std::optional<UpdateDiscountRequest> request,
                                     Completion done) {
    if (request) updates->push_back(*request);
    done(std::nullopt);
  };
  actions.baseCents = 5000;
  auto* sheet = new DiscountAtPaymentBottomSheet(current, qs("m1"), actions,
                                                 {qs("shop-1"), Currency::usd, nullptr});
  r.shown.push_back(zelmora_test::start(BaseBottomSheet::show<bool>(r.page, sheet)));
  r.settle();
  QLineEdit* value = sheet->findChild<DiscountOutlinedField*>(qs("value"))->input();
  clickInto(value);
  return {value, [updates]() -> std::optional<QString> {
            if (updates->empty()) return std::nullopt;
            return QString::number(updates->back().value);
          }};
}

// A line of three units with $1.50 off each, its discount sheet's quantity clicked: Return
// confirms with the quantity typed (the question before the discount is sent comes).
Opened itemDiscountQuantity(TypedRig& r) {
  OrderItem line;
  line.id = qs("line-1");
  line.productName = qs("Latte");
  line.qty = 3;
  line.originPrice = 1000;
  OrderItemDiscount manual;
  manual.discountType = DiscountType::kiosk;
  manual.discountAction = DiscountAction::fixed_amount;
  manual.discountActionSetting = DiscountActionSetting{.discountValue = 150};
  line.discounts.push_back(manual);
  Order placed;
  placed.orderItems = {line};
  ItemDiscountActions actions;
  actions.loadOrder = [placed](QString) -> QCoro::Task<BaseResponse<Order>> {
    co_return BaseResponse<Order>{.data = placed, .isSuccess = true};
  };
  r.shown.push_back(zelmora_test::start(ApplyItemDiscountBottomSheet::show(
      r.page, line, qs("o-1"), qs("m1"), actions, {qs("shop-1"), Currency::usd, nullptr})));
  auto* sheet = r.root->findChild<ApplyItemDiscountBottomSheet*>();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, 2000));
  r.settle();
  QLineEdit* quantity = sheet->findChild<DiscountOutlinedField*>(qs("quantity"))->input();
  clickInto(quantity);
  return {quantity, [&r, sheet]() -> std::optional<QString> {
            if (!r.root->findChild<QWidget*>(qs("confirmDialog"))) return std::nullopt;
            return sheet->quantity().text();
          }};
}

// The quick-sale form: a name, Return, then the price field, typed once and typed again.
Opened quickSalePrice(TypedRig& r) {
  auto shelf = std::make_shared<catalogue_test::CatalogueFixture>();
  shelf->fake->createAnswer = [](const CreateProductRequest& request) {
    return BaseResponse<Product>{.data = catalogue_test::item("quick-1", "", request.price),
                                 .isSuccess = true};
  };
  r.shown.push_back(shelf);
  auto* form = r.mount(new CreateQuickSaleWidget({.products = shelf->bloc}));
  QLineEdit* name = form->nameField()->input();
  name->setFocus(Qt::OtherFocusReason);
  QTest::keyClicks(name, qs("Tra da"));
  QTest::keyClick(name, Qt::Key_Return);
  QLineEdit* price = form->priceField()->input();
  QTest::keyClicks(price, qs("1200"));
  clickInto(name);
  clickInto(price);
  return {price, [shelf]() -> std::optional<QString> {
            if (shelf->fake->createRequests.empty()) return std::nullopt;
            return QString::number(shelf->fake->createRequests.back().price);
          }};
}

// A gift card's amount sheet opened on the $0.65 applied before, over an order owing $10.00.
Opened giftCardAmount(TypedRig& r) {
  auto interactor = std::make_shared<FakePaymentInteractor>();
  interactor->shop = Shop{.shopId = qs("shop-1")};
  interactor->orders[qs("o-1")] = order("o-1", 1000);
  auto payment = std::make_shared<PaymentBloc>(std::make_shared<RecordingAnalytics>(), interactor);
  payment->add(InitialValue{qs("o-1")});
  payment->add(SetPaymentMethodEvent{method(PaymentMethodTypeEnum::custom)});
  r.shown.push_back(std::shared_ptr<void>(payment.get(), [payment](void*) { payment->close(); }));
  GiftCardCode card;
  card.id = qs("g-1");
  card.balance = 5000;
  card.remainingBalance = 5000;
  GiftCard product;
  product.name = qs("Card g-1");
  card.giftCard = product;
  r.shown.push_back(zelmora_test::start(
      PaymentModal::showEditGiftCardModal(r.page, card, payment, r.setting, 65)));
  r.settle();
  auto* sheet = r.root->findChild<GCEditBottomSheet*>();
  return {sheet->findChild<QLineEdit*>(qs("amount")), [payment]() -> std::optional<QString> {
            for (const GiftCardCode& c : *payment->state().giftCardGroups)
              if (c.id == qs("g-1")) return QString::number(c.usedAmount);
            return std::nullopt;
          }};
}

// The refund amount of an order with $40.00 left to refund, set to $7.25 before; Return keeps
// what was typed.
Opened refundAmount(TypedRig& r) {
  auto refund = std::make_shared<refund_test::RefundRig>();
  refund->hold(refund_test::refundableOrder("o1"));
  refund->interactor->lines = {.type = RefundTypeEnum::amount};
  refund->interactor->payments = {
      .data = {refund_test::paymentToRefund("t1", PaymentMethodTypeEnum::credit, 4000)},
      .remainAmount = 4000};
  refund->init();
  r.shown.push_back(refund);
  auto* editor = r.mount(new RefundTabAmountWidget(refund->bloc, Currency::usd));
  refund->bloc->add(UpdateRefundAmountEvent{725});
  QLineEdit* field = editor->field()->input();
  clickInto(field);
  auto returned = std::make_shared<bool>(false);
  QObject::connect(field, &QLineEdit::returnPressed, field, [returned] { *returned = true; });
  return {field, [refund, returned]() -> std::optional<QString> {
            if (!*returned) return std::nullopt;
            return QString::number(refund->state().refundAmount);
          }};
}

// The start of a shift: $10.00 typed, a keypad key reached by Tab, then the field clicked again.
Opened startingCash(TypedRig& r) {
  auto value = std::make_shared<std::optional<QString>>();
  auto* widget = r.mount(new StartNewShiftInputWidget(
      Currency::usd, false, [value](const QString& text) { *value = text; }));
  auto* field = widget->findChild<QLineEdit*>(qs("startingCash"));
  clickInto(field);
  QTest::keyClicks(field, qs("1000"));
  widget->findChild<QWidget*>(qs("key_1"))->setFocus(Qt::TabFocusReason);
  clickInto(field);
  return {field, [value] { return *value; }};
}

// A printer's number of bill copies, 2 before, clicked to change it.
Opened printerCopies(TypedRig& r) {
  auto copies = std::make_shared<std::optional<QString>>();
  PrinterNumberConsecutive counts;
  counts.customerReceipt = 2;
  auto* widget = r.mount(new ConsecutiveWidget(
      BillType::customer_receipt, counts,
      [copies](PrinterNumberConsecutive now) { *copies = QString::number(now.customerReceipt); }));
  QLineEdit* field = widget->field()->input();
  clickInto(field);
  return {field, [copies] { return *copies; }};
}

// A kitchen display's wait of 2 h 5 min 7 s, one of its spin boxes clicked: the focus stays on
// the box while the click lands on the line inside it.
std::function<Opened(TypedRig&)> durationPart(const char* part) {
  return [part](TypedRig& r) -> Opened {
    auto seconds = std::make_shared<std::optional<QString>>();
    auto* picker = r.mount(new KdsDurationPicker(
        2 * 3600 + 5 * 60 + 7, [seconds](std::int64_t now) { *seconds = QString::number(now); }));
    auto* box = picker->findChild<QSpinBox*>(QString::fromLatin1(part));
    auto* line = box->findChild<QLineEdit*>();
    clickInto(line);
    return {line, [seconds] { return *seconds; }};
  };
}

// An order held for 1 h 30 min on the kitchen display, the minutes clicked to change them.
Opened holdMinutes(TypedRig& r) {
  auto* modal = r.mount(new KDSPutOrderOnHoldModal([](DateTime) {}));
  modal->selectOnHoldType(KDSOrderOnHoldType::custom_time);
  modal->hoursPicker()->setValue(1);
  modal->minutesPicker()->setValue(30);
  auto* line = modal->minutesPicker()->findChild<QLineEdit*>();
  clickInto(line);
  return {line, [modal]() -> std::optional<QString> {
            return QString::number(modal->choice().customDuration().count());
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
      {"payment discount amount", paymentDiscountSheet, "20.00", "500", "5.00", "500"},
      {"item discount quantity", itemDiscountQuantity, "3", "2", "2", "2", false},
      {"quick-sale price", quickSalePrice, "12.00", "350", "3.50", "350", false},
      {"gift-card amount", giftCardAmount, "0.65", "300", "3.00", "300", false},
      {"refund amount", refundAmount, "7.25", "300", "3.00", "300", false},
      {"starting cash", startingCash, "10.00", "2500", "25.00", "25.00"},
      {"printer copies", printerCopies, "2", "3", "3", "3", false},
      {"kitchen wait hours", durationPart("hours"), "2", "3", "3 h", "11107", false},
      {"kitchen wait minutes", durationPart("minutes"), "5", "42", "42 min", "9727", false},
      {"kitchen wait seconds", durationPart("seconds"), "7", "30", "30 s", "7530", false},
      {"kitchen hold minutes", holdMinutes, "30", "45", "45 min", "105", false},
  };
  return all;
}

TEST(TypedAmounts, TheFirstTypedDigitReplacesWhatTheSheetOpensWithAndReturnConfirmsIt) {
  for (const bool fromKey : {false, true}) {
    for (const Case& c : cases()) {
      if (fromKey && !c.hasKeys) continue;
      SCOPED_TRACE(std::string(c.name) + (fromKey ? ", Return on a key" : ""));
      TypedRig r;
      const Opened opened = c.open(r);
      ASSERT_NE(opened.display, nullptr);
      r.settle();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return opened.display->selectedText() == QString::fromLatin1(c.shownAtOpen); },
          2000))
          << opened.display->selectedText().toStdString() << " / "
          << opened.display->text().toStdString() << " focus "
          << WidgetRig::focusName().toStdString();
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      EXPECT_FALSE(focus->property(kKeypadKeyProperty).toBool())
          << "a key is never the first focus: " << focus->objectName().toStdString();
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
