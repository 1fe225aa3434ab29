/*
 * Runs the payment route in the phone layout, from loading an order to its receipt, by tapping and
 * typing on real widgets over fake interactors. The pages /customerInfo, /payment and /summary
 * live on an inner navigator, the flow, where the question dialogs and the online waits open too;
 * the discount, split and signature sheets open on the root navigator. Tests judge by the blocs'
 * state, the calls the fakes recorded, the top route and the route's result. The usual order is to
 * hold an order and set the fakes' answers, open the route, confirm to reach the summary, and then
 * pay.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/basekit/phone_field_state.h"
#include "app/basekit/text_controller.h"
#include "app/presentation/features/payment/payment_result_watch.h"
#include "app/presentation/features/payment/screens/mobile_payment_screen.h"
#include "app/presentation/features/payment/sheets/payment_qr_code_dialog.h"
#include "app/presentation/features/payment/sheets/wait_for_payment_dialog.h"
#include "app/presentation/features/payment/widgets/gc_input_customer_info_mobile_widget.h"
#include "app/presentation/features/payment/widgets/gc_payment_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_mobile_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/features/payment/widgets/qrcode_payment_widget.h"
#include "app/presentation/features/payment/widgets/signature_bottom_sheet.h"
#include "app/presentation/features/payment/widgets/split_input_sheets.h"
#include "app/presentation/features/payment/widgets/split_payment_list_widget.h"
#include "app/presentation/features/payment/widgets/split_payment_shimmer.h"
#include "app/presentation/features/payment/widgets/split_payment_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/signature_pad.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "payment_broker_suite.h"
#include "payment_screen_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Type = PaymentMethodTypeEnum;

// `grandTotal` and `paid` are in hundredths. A `paid` above 0 adds one succeeded cash transaction,
// which makes the order count as partly paid; with 0 the transactions stay as order() made them.
Order payable(const char* id, double grandTotal, double paid = 0) {
  Order o = order(id, grandTotal);
  o.incrementId = 12;
  o.toGo = true;
  o.ticketNumber = 7;
  if (paid > 0) {
    OrderTransaction t = transaction(OrderTransactionStatus::succeeded, paid, 0);
    t.paymentMethod = PaymentMethodTypeEnum::cash;
    o.orderTransactions = {t};
  }
  return o;
}

// Object names of the dialogs that dialog() can tell apart. A further dialog on the flow needs its
// name here, or it is reported as "?".
const char* const kDialogs[] = {"paymentMethodDialog", "completeBillableDialog",
                                "amountChangedDialog", "navigateBackDialog", "paymentFailDialog"};

// The payment route in the phone layout: the rig's holders, a phone-sized window.
struct PhoneRig {
  // The window is resized before a test calls open(), so the pages are laid out at the phone's
  // size from the start. By default there is a single cash method, which is chosen without asking.
  explicit PhoneRig(std::vector<PaymentMethodModel> methods = {namedMethod(Type::cash, "Cash")},
                    Currency currency = Currency::usd, QSize size = {390, 844})
      : r(std::move(methods), currency) {
    zelmora_test::useWindowSize(r.root, size);
  }

  Navigator* flow() const { return r.screen->mobile()->navigator(); }
  // Null as long as the flow has not reached the payment page, as while a gift-card sale is still
  // on the buyer's page.
  MobilePaymentScreen* page() const { return r.screen->mobile()->paymentPage(); }
  PaymentSummaryScreen* summaryPage() const { return r.screen->mobile()->summaryPage(); }
  QString topName() const { return flow()->top() ? flow()->top()->settings().name : QString(); }
  // The dialog on top of the flow's navigator ("" without one).
  QString dialog() const {
    // Looks at the top route alone, so a dialog lying under another route is not reported. An
    // empty answer means that the top is no popup, which the tests use to state that nothing was
    // asked.
    auto* popup = flow()->top() ? dynamic_cast<BasePopup*>(flow()->top()->widget()) : nullptr;
    if (!popup) return {};
    for (const char* name : kDialogs)
      if (popup->findChild<QWidget*>(qs(name))) return qs(name);
    // A popup without a listed name gives this instead of an empty string, so an unexpected dialog
    // cannot pass for no dialog.
    return qs("?");
  }
  // With a name this searches inside the popup; without one it casts the popup itself to W. The
  // result is null when the top route is no popup or nothing matches.
  template <class W = QWidget>
  W* inDialog(const char* name = nullptr) const {
    auto* popup = flow()->top() ? dynamic_cast<BasePopup*>(flow()->top()->widget()) : nullptr;
    if (!popup) return nullptr;
    return name ? popup->findChild<W*>(qs(name)) : qobject_cast<W*>(popup);
  }
  // Waits up to 2 seconds for the summary to become the top route. A failed ASSERT returns from
  // this helper but not from the test that called it.
  void confirmAndSummary() {
    r.click(page()->confirmButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == qs("/summary"); }, 2000));
  }
  // Needs the summary to be open, so confirmAndSummary() or openSummary() comes first.
  void pay() {
    ASSERT_NE(summaryPage(), nullptr);
    r.click(summaryPage()->summary()->confirmButton());
  }

  // Must stay above `r`: members are built in the order of declaration, so the compact layout is
  // on before the screen's rig exists, and it is switched off after the rig is destroyed.
  zelmora_test::ScopedCompactLayout compact;
  PaymentScreenRig r;
};

TEST(MobilePaymentListener, MethodBillableAndLoadingOnTheFlow) {
  struct Case {
    const char* name;
    std::vector<PaymentMethodModel> methods;
    bool billable;
    const char* dialog;
  };
  // Two questions can be due on opening. The billable one comes first even when there are two
  // methods to choose from, and a single method is selected without a dialog.
  const Case cases[] = {
      {"one method: chosen, nothing asked", {namedMethod(Type::cash, "Cash")}, false, ""},
      {"two methods: asked", cashAndCustom(), false, "paymentMethodDialog"},
      {"billable first", cashAndCustom(), true, "completeBillableDialog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneRig p(c.methods);
    Order o = payable("o-1", 2000);
    o.isNeedCompleteItem = c.billable;
    p.r.hold(o);
    p.r.open("o-1");
    ASSERT_NE(p.r.screen->mobile(), nullptr);
    EXPECT_EQ(p.r.screen->actions(), nullptr) << "no desktop body";
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.dialog() == qs(c.dialog); }, 2000));
    EXPECT_EQ(p.r.popup(), nullptr) << "dialogs open on the flow's navigator";
    EXPECT_EQ(p.r.interactor->order.calls.size(), 2u) << "the route's load and the page's";
    ASSERT_TRUE(p.r.split->state().order);
    EXPECT_EQ(p.r.split->state().order->id, std::optional<QString>(qs("o-1")));
    if (c.methods.size() == 1)
      EXPECT_EQ(p.r.bloc->state().method, std::optional(c.methods.front()));
    if (c.billable) {
      // Later status changes do not ask again.
      p.r.bloc->add(SetPaymentMethodEvent{c.methods.front()});
      p.r.bloc->add(InitialValue{qs("o-1")});
      QCoreApplication::processEvents();
      // A method was chosen and the order loaded again in between. A depth of 3 shows that neither
      // step pushed a second dialog over the first.
      EXPECT_EQ(p.flow()->depth(), 3) << "blank root, /payment, one dialog";
    }
  }
}

TEST(MobilePaymentSuccess, TwiceGivesOneReceiptOneToastOneCloseOneSignal) {
  PhoneRig p;
  p.r.hold(payable("o-1", 2000));
  p.r.open("o-1");
  // Cash is given in whole currency units while the order is kept in hundredths, so 20 covers the
  // 2000 due exactly.
  p.r.bloc->add(SetCashAdvance{20});
  p.confirmAndSummary();
  p.pay();
  // The first payment has already succeeded. The reset takes the status off success, so the second
  // PayEvent can bring a fresh change to it; receipt, toast, closing and update signal must still
  // happen once.
  p.r.bloc->add(ResetPaymentStatusEvent{});
  p.r.bloc->add(PayEvent{});
  EXPECT_EQ(p.r.closedWith(), std::optional<bool>(true));
  // The root's first route is all that is left, so closing popped the payment route and nothing
  // below it.
  EXPECT_EQ(p.r.root->depth(), 1);
  EXPECT_EQ(p.r.printed.size(), 1u);
  EXPECT_EQ(p.r.toastTexts(), std::vector<QString>{qs("Payment successful")});
  EXPECT_EQ(p.r.paymentUpdated, 1);
}

TEST(MobilePaymentSuccess, SecondConfirmWithinTheGuardSendsNothing) {
  PhoneRig p;
  p.r.hold(payable("o-1", 2000));
  // Held, so the first payment is still in flight at the second tap.
  p.r.interactor->paid.answer = [](const PaymentRequest&) -> BaseResponse<PlaceOrderRes> {
    throw serverRefusal(R"({"message":"Card declined"})");
  };
  p.r.open("o-1");
  p.r.bloc->add(SetCashAdvance{20});
  p.confirmAndSummary();
  ButtonContainer* confirm = p.summaryPage()->summary()->confirmButton();
  // Both clicks go straight to the button and this test does not advance the throttle's clock
  // between them, so the second falls within the guard. One recorded payment and one fail dialog
  // are the proof.
  QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
  QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
  QCoreApplication::processEvents();
  EXPECT_EQ(p.r.interactor->paid.calls.size(), 1u);
  EXPECT_EQ(p.dialog(), qs("paymentFailDialog"));
}

TEST(MobilePaymentFailure, AmountChangedAndOrderDone) {
  // The message in the server's refusal decides the dialog, and `closes` tells whether leaving
  // that dialog also ends the route. A changed amount can be retried after a reload; a finished
  // order cannot.
  const struct {
    const char* body;
    const char* dialog;
    bool closes;
  } cases[] = {
      {R"({"message":"amount_has_changed"})", "amountChangedDialog", false},
      {R"({"message":"order_is_done"})", "paymentFailDialog", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    PhoneRig p;
    p.r.hold(payable("o-1", 2000));
    // The bytes are copied into the answer, which the fake keeps and calls later during pay().
    const QByteArray body(c.body);
    p.r.interactor->paid.answer = [body](const PaymentRequest&) -> BaseResponse<PlaceOrderRes> {
      throw serverRefusal(body.constData());
    };
    p.r.open("o-1");
    p.r.bloc->add(SetCashAdvance{20});
    p.confirmAndSummary();
    p.pay();
    ASSERT_EQ(p.dialog(), qs(c.dialog));
    if (!c.closes) {
      // Counted just before the button is pressed, so the loads made on opening do not blur the
      // one reload expected here.
      const size_t loads = p.r.interactor->order.calls.size();
      p.r.click(p.inDialog<ButtonContainer>("confirmButton"));
      EXPECT_EQ(p.r.interactor->order.calls.size(), loads + 1) << "reloaded";
      EXPECT_EQ(p.topName(), qs("/payment")) << "back on the payment page, no dialog";
      EXPECT_FALSE(p.r.result->done);
      EXPECT_EQ(p.r.paymentUpdated, 0);
    } else {
      // Even dismissing this dialog closes the route with true and sends one update signal,
      // because the order is already done on the server. No receipt is printed in either case, as
      // this device took no payment.
      p.r.click(p.inDialog<ButtonContainer>("cancelButton"));
      EXPECT_EQ(p.r.closedWith(), std::optional<bool>(true));
      EXPECT_EQ(p.r.paymentUpdated, 1);
    }
    EXPECT_TRUE(p.r.printed.empty());
  }
}

TEST(MobilePaymentLeaving, ResultBySplitPaidEditedAndBillable) {
  enum class Way { header, systemBack, escape };
  // The route is left with true as soon as one of the flags is set, since each means that the
  // order may differ from what the caller knows, and with false when none is. The three ways out
  // are spread over the rows, and each of them also occurs once without a flag.
  const struct {
    bool splitPaid;
    bool edited;
    bool billable;
    Way way;
    bool expected;
  } cases[] = {
      {false, false, false, Way::header, false},     {true, false, false, Way::header, true},
      {false, true, false, Way::systemBack, true},   {false, false, true, Way::escape, true},
      {false, false, false, Way::systemBack, false}, {false, false, false, Way::escape, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "split " << c.splitPaid << " edited " << c.edited
                                    << " billable " << c.billable << " way " << int(c.way));
    PhoneRig p;
    Order o = payable("o-1", 10000);
    o.isNeedCompleteItem = c.billable;
    p.r.hold(o);
    p.r.interactor->split.answer = [](const SplitPaymentRequest&) {
      return BaseResponse<SplitPaymentRes>{
          .data = SplitPaymentRes{.orderTransactionId = qs("tx-s")}, .isSuccess = true};
    };
    p.r.open("o-1");
    if (c.billable) {
      // The billable question was shown; it is left open under the leave question.
      ASSERT_EQ(p.dialog(), qs("completeBillableDialog"));
      // Popped so that the payment page is on top again; the leave question checked further down
      // must come from Escape on that page.
      p.flow()->pop();
    }
    if (c.splitPaid) {
      // A split row is paid through the bloc instead of the sheet. Amount and method are set
      // before SplitPayEvent, and the state is asserted at the end so that a failed setup is not
      // mistaken for a wrong result.
      const QString id = p.r.split->state().splitPayments.at(0).id;
      p.r.split->add(SplitUpdateAmountEvent{.amount = 3000, .id = id});
      p.r.split->add(SplitUpdatePaymentMethodEvent{.paymentMethod = method(Type::cash), .id = id});
      p.r.split->add(SplitPayEvent{.id = id, .callback = [](auto) {}});
      p.r.split->add(SplitPaySuccessEvent{});
      ASSERT_TRUE(p.r.split->state().hasPaidSplit);
    }
    if (c.edited) p.r.screen->setOrderEdited();
    switch (c.way) {
      case Way::header:
        p.r.click(p.page()->header()->appBar()->backButton());
        break;
      case Way::systemBack:
        QTest::keyClick(p.r.root, Qt::Key_Back);
        break;
      case Way::escape:
        // Keys are sent to the focused widget, so the focus is first placed inside the page whose
        // Escape is being tested.
        p.page()->confirmButton()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    }
    ASSERT_EQ(p.dialog(), qs("navigateBackDialog")) << "asks before leaving";
    EXPECT_FALSE(p.r.result->done);
    p.r.click(p.inDialog<ButtonContainer>("confirmButton"));
    EXPECT_EQ(p.r.closedWith(), std::optional<bool>(c.expected));
    // The signal goes out together with a true result and is absent with a false one.
    EXPECT_EQ(p.r.paymentUpdated, c.expected ? 1 : 0);
  }
}

// Back on the summary is a step inside the flow: it asks nothing and leaves the route open. The
// summary is opened twice, so that the key and the header's button are both tried.
TEST(MobilePaymentLeaving, BackOnTheSummaryReturnsToThePayment) {
  PhoneRig p;
  p.r.hold(payable("o-1", 2000));
  p.r.open("o-1");
  p.confirmAndSummary();
  QTest::keyClick(p.r.root, Qt::Key_Back);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.topName() == qs("/payment"); }, 2000));
  EXPECT_EQ(p.dialog(), QString());
  p.confirmAndSummary();
  p.r.click(p.summaryPage()->header()->appBar()->backButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.topName() == qs("/payment"); }, 2000));
  EXPECT_FALSE(p.r.result->done);
}

TEST(MobilePaymentLeaving, LoadFailureShowsTheEmptyViewWhoseBackCloses) {
  PhoneRig p;
  // No order was held under this id, so the load fails. There is nothing to lose here, which is
  // why the empty view's Back closes the route without the leave question and without an update
  // signal.
  p.r.open("missing");
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.page()->emptyView()->isVisible(); }, 2000));
  EXPECT_FALSE(p.page()->confirmButton()->isVisible());
  ASSERT_TRUE(triggerBackControl(p.page()->emptyView()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.r.result->done; }, 2000));
  EXPECT_EQ(p.r.paymentUpdated, 0);
}

TEST(MobilePaymentActions, PaidOrderHidesDiscountAndExtraFee) {
  for (double paid : {0.0, 500.0}) {
    SCOPED_TRACE(paid);
    PhoneRig p;
    // An approver is installed in both rounds, so the paid amount is the one thing that differs
    // between them.
    p.r.pricing.approveDiscount = []() -> QCoro::Task<std::optional<QString>> { co_return {}; };
    p.r.hold(payable("o-1", 2000, paid));
    p.r.open("o-1");
    const bool pricing = paid == 0;
    EXPECT_EQ(p.page()->action(qs("discount"))->isVisible(), pricing);
    EXPECT_EQ(p.page()->action(qs("extraFee"))->isVisible(), pricing);
    EXPECT_TRUE(p.page()->action(qs("giftCard"))->isVisible());
    EXPECT_TRUE(p.page()->action(qs("splitPayment"))->isVisible());
  }
}

TEST(MobilePaymentActions, DiscountOpensItsSheetOnlyWhenApproved) {
  const struct {
    const char* name;
    // Three outcomes in one type: an empty string means approved without a manager, a text is the
    // manager's id, and nullopt means the question was dismissed. The sheet depends on whether
    // there is a value, not on whether the text is empty.
    std::optional<QString> approval;
  } cases[] = {{"own right, no PIN", qs("")},
               {"a manager approved", qs("m-1")},
               {"dismissed", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneRig p;
    int asked = 0;
    const std::optional<QString> approval = c.approval;
    p.r.pricing.approveDiscount = [&asked, approval]() -> QCoro::Task<std::optional<QString>> {
      ++asked;
      co_return approval;
    };
    p.r.hold(payable("o-1", 2000));
    p.r.open("o-1");
    p.r.click(p.page()->action(qs("discount")));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    // The discount sheet is looked for on the root navigator, above the whole flow.
    const bool sheet = p.r.root->top() && p.r.root->top()->settings().name == qs("paymentDiscount");
    EXPECT_EQ(sheet, c.approval.has_value());
  }
}

TEST(MobilePaymentInputs, SheetsSetCashAndTipAndRefuseTooLittleCash) {
  PhoneRig p;
  p.r.hold(payable("o-1", 2000));
  p.r.open("o-1");
  // Set up before the first tap, so that a separate top-level window opened by it would be
  // noticed.
  zelmora_test::StrayWindows strays;
  // Cash: typed over the keypad; too little cash is refused.
  p.r.click(p.page()->inputs()->cashRow()->tap());
  auto* sheet = p.r.root->findChild<PaymentInputBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(strays.shown().isEmpty())
      << "the sheet opens in the program's window: " << strays.shown().join(u',').toStdString();
  // The order owes $20.00: 15 is too little and marks the field, 25 clears the mark.
  sheet->controller()->setText(qs("15"));
  EXPECT_TRUE(sheet->field()->hasError());
  sheet->controller()->setText(qs("25"));
  EXPECT_FALSE(sheet->field()->hasError());
  p.r.click(sheet->doneButton());
  // The cash sheet has to be gone before the tip sheet is opened; both are found by the same type,
  // so the search below could otherwise return the old one.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !p.r.root->findChild<PaymentInputBottomSheet*>(); }, 2000));
  EXPECT_DOUBLE_EQ(p.r.bloc->state().cashAdvance, 25);
  EXPECT_EQ(p.page()->inputs()->cashRow()->valueLabel()->text(), qs("$25.00"));
  // Tip: 0 is accepted, the cash received stays.
  p.r.click(p.page()->inputs()->tipRow()->tap());
  sheet = p.r.root->findChild<PaymentInputBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->field()->hasError());
  p.r.click(sheet->doneButton());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !p.r.root->findChild<PaymentInputBottomSheet*>(); }, 2000));
  // An unset tip and a tip of 0 are both accepted.
  EXPECT_DOUBLE_EQ(p.r.bloc->state().tip.value_or(0), 0);
  EXPECT_DOUBLE_EQ(p.r.bloc->state().cashAdvance, 25);
}

// The same order and entries on the desktop screen and the phone summary give the same rows.
TEST(MobilePaymentSummary, SameTextsAsTheDesktopInDollarsAndDong) {
  // Object names of the summary's rows. A row that is absent or hidden is skipped, so both layouts
  // must also agree on which rows they show.
  const char* const rows[] = {
      "grossTotal", "extraFee", "tax",          "discount",       "giftCard",
      "tip",        "total",    "cashReceived", "creditReceived", "balanceRemaining"};
  for (Currency currency : {Currency::usd, Currency::vnd}) {
    SCOPED_TRACE(int(currency));
    // The total is in hundredths, cash and tip in whole units. In dollars 23.45 + 1.50 stays below
    // 30; in dong 70350 + 5000 stays below 80000. So cash covers the order and there is change to
    // compare in both currencies.
    const double total = currency == Currency::usd ? 2345 : 7035000;
    const double cash = currency == Currency::usd ? 30 : 80000;
    const double tip = currency == Currency::usd ? 1.5 : 5000;
    auto texts = [&](bool phone) {
      // Declared before the rig and set for the phone alone, so one lambda can build either
      // layout, and the compact form ends with the lambda.
      std::optional<zelmora_test::ScopedCompactLayout> compact;
      if (phone) compact.emplace();
      PaymentScreenRig r({namedMethod(Type::cash, "Cash")}, currency);
      if (phone) zelmora_test::useWindowSize(r.root, {390, 844});
      r.hold(payable("o-1", total));
      r.open("o-1");
      r.bloc->add(SetCashAdvance{cash});
      r.bloc->add(UpdateTipEvent{tip});
      PaymentSummaryWidget* summary = nullptr;
      if (phone) {
        r.screen->mobile()->openSummary();
        summary = r.screen->mobile()->summaryPage()->summary();
      } else {
        summary = r.screen->summary();
      }
      QCoreApplication::processEvents();
      QStringList out;
      // Visibility is taken relative to the summary, so it does not matter whether the window
      // around it is on screen. The last label of a row is read as its value.
      for (const char* name : rows)
        if (auto* row = summary->row(qs(name)); row && row->isVisibleTo(summary))
          out << qs(name) + u'=' + row->findChildren<QLabel*>().last()->text();
      out << summary->change()->findChildren<QLabel*>().last()->text();
      return out;
    };
    const QStringList desktop = texts(false);
    // Guards the comparison below, which two empty lists would also pass.
    EXPECT_GE(desktop.size(), 3);
    EXPECT_EQ(texts(true), desktop);
  }
}

TEST(MobilePaymentKeyboard, ReturnConfirmsOnBothPages) {
  PhoneRig p;
  p.r.hold(payable("o-1", 2000));
  p.r.open("o-1");
  p.r.bloc->add(SetCashAdvance{20});
  QCoreApplication::processEvents();
  p.page()->confirmButton()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.topName() == qs("/summary"); }, 2000));
  // Moves the hand-driven clock on between the two confirms, so that Return on the summary is not
  // taken for a repeat of the first press.
  p.r.throttle.clock->advance(std::chrono::milliseconds(300));
  p.summaryPage()->summary()->confirmButton()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(p.r.closedWith(), std::optional<bool>(true));
}

TEST(MobilePaymentKeyboard, TabWalksThePageAndTextsContrast) {
  for (Currency currency : {Currency::usd, Currency::vnd}) {
    SCOPED_TRACE(int(currency));
    PhoneRig p({namedMethod(Type::cash, "Cash")}, currency);
    p.r.hold(payable("o-1", currency == Currency::usd ? 2345 : 7035000));
    p.r.open("o-1");
    MobilePaymentScreen* page = p.page();
    std::vector<QWidget*> order;
    page->methods()->items().front()->setFocus(Qt::TabFocusReason);
    // Collects widgets in Tab order until one comes up a second time, which means that the chain
    // has closed. The bound of 30 ends the walk if it never does.
    for (int i = 0; i < 30 && QApplication::focusWidget(); ++i) {
      QWidget* now = QApplication::focusWidget();
      if (std::find(order.begin(), order.end(), now) != order.end()) break;
      order.push_back(now);
      QTest::keyClick(now, Qt::Key_Tab);
    }
    // Gives the position in the walk, or the size of the list for a widget that was never focused.
    // This is why "reached" is tested as being less than `end`.
    const auto at = [&](QWidget* w) {
      return std::find(order.begin(), order.end(), w) - order.begin();
    };
    const std::ptrdiff_t end = std::ptrdiff_t(order.size());
    // Only the relative order of these is required; other widgets may take the focus between them.
    QWidget* const walk[] = {page->methods()->items().front(), page->inputs()->cashRow()->tap(),
                             page->inputs()->tipRow()->tap(),  page->action(qs("giftCard")),
                             page->action(qs("splitPayment")), page->confirmButton()};
    for (size_t i = 0; i < std::size(walk); ++i) {
      EXPECT_LT(at(walk[i]), end) << "not reached by Tab: " << i;
      if (i > 0) EXPECT_LT(at(walk[i - 1]), at(walk[i])) << "reading order at " << i;
    }
    EXPECT_EQ(lowContrastTexts(p.r.root), QStringList());
    p.r.screen->mobile()->openSummary();
    // The summary slides in, and a position of 0,0 marks the end of the slide. Contrast is read
    // after that.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return p.summaryPage() && p.summaryPage()->pos() == QPoint(0, 0); }, 2000));
    EXPECT_EQ(lowContrastTexts(p.r.root), QStringList());
  }
}

// ---- the split sheet on the phone -------------------------------------------------------------

class MobilePaymentSplitSheet : public testing::TestWithParam<QSize> {};

TEST_P(MobilePaymentSplitSheet, ByPaymentMethodsOnTheRootStackedAtMost80PercentHigh) {
  PhoneRig p({namedMethod(Type::cash, "Cash")}, Currency::usd, GetParam());
  p.r.hold(payable("o-1", 10000));
  p.r.open("o-1");
  p.r.click(p.page()->action(qs("splitPayment")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return p.r.root->top() && p.r.root->top()->settings().name == qs("splitPayment"); },
      2000))
      << "a sheet on the root navigator";
  QWidget* sheet = p.r.root->top()->widget();
  auto* split = sheet->findChild<SplitPaymentWidget*>();
  ASSERT_NE(split, nullptr);
  // Height and position are measured below, so the opening animation must have ended.
  ASSERT_TRUE(QTest::qWaitFor([&] { return zelmora_test::routesSettledNow(p.r.root); }, 3000));
  QStringList titles;
  // Labels inside the split widget are left out, so the title found here belongs to the sheet
  // around it.
  for (auto* label : sheet->findChildren<QLabel*>())
    if (label->isVisibleTo(sheet) && !split->isAncestorOf(label)) titles << label->text();
  EXPECT_TRUE(titles.contains(qs("By payment methods"))) << titles.join(u'|').toStdString();
  EXPECT_EQ(sheet->findChild<SplitPaymentHeader*>(), nullptr) << "no place or total beside it";
  auto* frame = qobject_cast<BaseBottomSheet*>(sheet);
  ASSERT_NE(frame, nullptr);
  EXPECT_LE(frame->box()->height(), GetParam().height() * 0.8 + 1);
  auto* unpaid = split->findChild<QWidget*>(qs("unpaidPanel"));
  auto* times = split->findChild<QWidget*>(qs("timesPanel"));
  ASSERT_TRUE(unpaid && times);
  // Measured in the split widget's coordinates, because y() alone would be relative to each
  // panel's own parent.
  EXPECT_LT(unpaid->mapTo(split, QPoint()).y(), times->mapTo(split, QPoint()).y()) << "stacked";
  EXPECT_EQ(unpaid->width(), times->width()) << "both at full width";
  zelmora_test::edgeShot(p.r.root, qs("mobile_split_sheet"));
}

TEST(MobilePaymentSplit, ClosingTheSheetReloadsOnlyAfterARowWasPaid) {
  for (bool paid : {false, true}) {
    SCOPED_TRACE(paid ? "a row paid" : "nothing paid");
    PhoneRig p;
    p.r.hold(payable("o-1", 10000));
    p.r.interactor->split.answer = [](const SplitPaymentRequest&) {
      return BaseResponse<SplitPaymentRes>{
          .data = SplitPaymentRes{.orderTransactionId = qs("tx-s")}, .isSuccess = true};
    };
    p.r.open("o-1");
    p.r.click(p.page()->action(qs("splitPayment")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return p.r.root->top() && p.r.root->top()->settings().name == qs("splitPayment"); },
        2000));
    // The row is paid through the bloc while the sheet stays open, so closing the sheet is what
    // has to notice it.
    if (paid) {
      const QString id = p.r.split->state().splitPayments.at(0).id;
      p.r.split->add(SplitUpdateAmountEvent{.amount = 3000, .id = id});
      p.r.split->add(SplitUpdatePaymentMethodEvent{.paymentMethod = method(Type::cash), .id = id});
      p.r.split->add(SplitPayEvent{.id = id, .callback = [](auto) {}});
      QCoreApplication::processEvents();
    }
    // Taken after the payment and before the pop, so that a load counted below was caused by
    // closing the sheet.
    const size_t loads = p.r.interactor->order.calls.size();
    p.r.root->pop();
    QCoreApplication::processEvents();
    // One comparison covers both rounds: there must be a reload when a row was paid, and there
    // must be none when nothing was.
    EXPECT_EQ(p.r.interactor->order.calls.size() > loads, paid);
    EXPECT_FALSE(p.r.result->done) << "the payment stays open";
  }
}

// The split sheet open over the phone payment of an order of 100.00 with `rows` rows.
struct PhoneSplitRig : PhoneRig {
  // A split opens with two rows, so the loop starts at 2 and adds what is missing: 3 rows send one
  // add event. The order and the answer to a split payment are set before the route opens. The
  // wait makes sure that the list exists before rows are added.
  explicit PhoneSplitRig(int rows = 2, QSize size = {390, 844})
      : PhoneRig({namedMethod(Type::cash, "Cash")}, Currency::usd, size) {
    r.hold(payable("o-1", 10000));
    r.interactor->split.answer = [](const SplitPaymentRequest&) {
      return BaseResponse<SplitPaymentRes>{
          .data = SplitPaymentRes{.orderTransactionId = qs("tx-s")}, .isSuccess = true};
    };
    r.open("o-1");
    r.click(page()->action(qs("splitPayment")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list() && !rowAt(0).empty(); }, 2000));
    for (int n = 2; n < rows; ++n) r.split->add(SplitUpdateEvent{SplitUpdateType::add});
    QCoreApplication::processEvents();
  }
  SplitPaymentListWidget* list() const { return r.root->findChild<SplitPaymentListWidget*>(); }
  // Gives an empty vector while there is no list, which lets the constructor poll it. row() has no
  // such guard and needs the sheet to be open.
  std::vector<SplitPaymentMethodItem*> rowAt(int) const {
    return list() ? list()->items() : std::vector<SplitPaymentMethodItem*>{};
  }
  SplitPaymentMethodItem* row(size_t i) const { return list()->items().at(i); }
  // A drag of the row's card to the left, as a finger swipes.
  void swipe(SplitPaymentMethodItem* item) {
    // Starts 20 pixels inside the right edge, at half the card's height, and moves 120 pixels to
    // the left. The points are in the card's own coordinates, so the same drag works for a row at
    // any place in the list.
    const QPoint from(item->width() - 20, item->height() / 2);
    QTest::mousePress(item, Qt::LeftButton, {}, from);
    QTest::mouseMove(item, from - QPoint(120, 0));
    QTest::mouseRelease(item, Qt::LeftButton, {}, from - QPoint(120, 0));
  }
  // Pays 30.00 of the 100.00 on the first row, leaving the others unpaid. Amount and method go
  // first, since SplitPayEvent carries nothing but the row's id and a callback.
  void payFirstInCash() {
    const QString id = r.split->state().splitPayments.at(0).id;
    r.split->add(SplitUpdateAmountEvent{.amount = 3000, .id = id});
    r.split->add(SplitUpdatePaymentMethodEvent{.paymentMethod = method(Type::cash), .id = id});
    r.split->add(SplitPayEvent{.id = id, .callback = [](auto) {}});
    QCoreApplication::processEvents();
  }
};

TEST_P(MobilePaymentSplitSheet, RowsAre124HighCards) {
  PhoneSplitRig p(3, GetParam());
  ASSERT_EQ(p.list()->items().size(), 3u);
  for (SplitPaymentMethodItem* item : p.list()->items()) {
    // The expected height goes through the same scaling calls as a layout value, so the test holds
    // at every phone size it is run with.
    EXPECT_EQ(item->height(), Scale::px(Scale::w(SplitPaymentMethodItem::kPhoneHeight)));
    EXPECT_LE(item->width(), GetParam().width());
    ASSERT_NE(item->amountTap(), nullptr);
    EXPECT_FALSE(item->editButton()->isVisible()) << "the amount itself is tapped";
    EXPECT_FALSE(item->removeButton()->isVisible()) << "Delete is swiped out";
  }
}

// The adjust sheet over three rows, at the phone's own scale: nothing cut, readable.
TEST_P(MobilePaymentSplitSheet, TheAdjustSheetPicture) {
  PhoneSplitRig p(3, GetParam());
  p.r.click(p.row(1)->amountTap());
  ASSERT_EQ(p.r.root->top()->settings().name, qs("splitInputAmount"));
  auto* sheet = p.r.root->top()->widget()->findChild<SplitAmountInputBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return zelmora_test::routesSettledNow(p.r.root); }, 3000));
  EXPECT_EQ(lowContrastTexts(sheet), QStringList{});
  // The split sheet's rows below it scroll out of the window by design: the adjust sheet's own.
  EXPECT_EQ(zelmora_test::cutTexts(p.r.root->top()->widget()), QStringList{});
  zelmora_test::saveShot(p.r.root,
                         zelmora_test::sizedShotName(qs("mobile_split_adjust"), GetParam()));
}

TEST(MobilePaymentSplit, RowsSwipeTapAndRemoveByTheirState) {
  enum class Act { swipe, tapAmount, swipeAndDelete };
  const struct {
    const char* name;
    int rows;
    bool paid;  // the first row paid first
    Act act;
    // Read for the two swipe actions; the taps are judged by the top route instead.
    bool opens;
    const char* sheet;  // the top route of the root afterwards
    // Swiping needs more than two rows and an unpaid one: with two rows or a paid row the card
    // stays shut, and the count does not change.
    size_t rowsAfter;
  } cases[] = {
      {"three unpaid rows: a swipe shows Delete", 3, false, Act::swipe, true, "splitPayment", 3},
      {"Delete removes the row", 3, false, Act::swipeAndDelete, true, "splitPayment", 2},
      {"two rows: no swipe", 2, false, Act::swipe, false, "splitPayment", 2},
      {"a paid row: no swipe", 3, true, Act::swipe, false, "splitPayment", 3},
      {"an unpaid amount opens Adjust amount", 3, false, Act::tapAmount, false, "splitInputAmount",
       3},
      {"a paid amount ignores the tap", 3, true, Act::tapAmount, false, "splitPayment", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneSplitRig p(c.rows);
    if (c.paid) {
      p.payFirstInCash();
      ASSERT_TRUE(p.r.split->state().splitPayments.at(0).isPaid.value_or(false));
      EXPECT_TRUE(p.row(0)->payButton()->options().disabled);
    }
    SplitPaymentMethodItem* item = p.row(0);
    switch (c.act) {
      case Act::swipe:
      // Shares the swipe with the case above; Delete is pressed after the open state was checked,
      // as the row is gone afterwards.
      case Act::swipeAndDelete:
        p.swipe(item);
        EXPECT_EQ(item->isSwipeOpen(), c.opens);
        EXPECT_EQ(item->deleteButton()->isVisible(), c.opens);
        if (c.act == Act::swipeAndDelete) p.r.click(item->deleteButton());
        break;
      case Act::tapAmount:
        // An unpaid amount is clicked directly. For a paid one the click goes to the window at the
        // amount's position, and the expectation is that nothing opens.
        if (!c.paid)
          p.r.click(item->amountTap());
        else
          QTest::mouseClick(
              p.list()->window(), Qt::LeftButton, {},
              item->amountTap()->mapTo(p.list()->window(), item->amountTap()->rect().center()));
        break;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(p.r.root->top()->settings().name, qs(c.sheet));
    EXPECT_EQ(p.r.split->state().splitPayments.size(), c.rowsAfter);
    if (qs(c.sheet) == qs("splitInputAmount")) {
      auto* frame = qobject_cast<BaseBottomSheet*>(p.r.root->top()->widget());
      ASSERT_NE(frame, nullptr);
      ASSERT_TRUE(QTest::qWaitFor([&] { return zelmora_test::routesSettledNow(p.r.root); }, 3000));
      // 844 is the rig's default window height, so the limit is 675.2 plus one pixel for rounding.
      EXPECT_LE(frame->box()->height(), 844 * 0.8 + 1) << "at most 80 % high";
    }
  }
}

TEST(MobilePaymentSplit, ASecondSwipeClosesTheFirstAndKeysOpenDelete) {
  PhoneSplitRig p(3);
  p.swipe(p.row(0));
  ASSERT_TRUE(p.row(0)->isSwipeOpen());
  // The second swipe starts on another card while the first is still open, so opening one has to
  // close the other.
  p.swipe(p.row(1));
  EXPECT_TRUE(p.row(1)->isSwipeOpen());
  EXPECT_FALSE(p.row(0)->isSwipeOpen()) << "one Delete at a time";
  // A tap on the open card closes it.
  QTest::mouseClick(p.row(1), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(p.row(1)->isSwipeOpen());
  // The menu key opens it from the keyboard with the focus on Delete; Escape closes it.
  p.row(2)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(p.row(2), Qt::Key_Menu);
  EXPECT_TRUE(p.row(2)->isSwipeOpen());
  EXPECT_EQ(QApplication::focusWidget(), p.row(2)->deleteButton());
  QTest::keyClick(p.row(2), Qt::Key_Escape);
  EXPECT_FALSE(p.row(2)->isSwipeOpen());
}

// A tap anywhere but the open row closes its Delete and still reaches what was tapped; a tap on
// Delete removes the row.
TEST(MobilePaymentSplit, ATapElsewhereClosesAnOpenDelete) {
  // Both targets lie outside the rows, one in the list and one in the frame around it, so closing
  // cannot depend on the tap landing on another card.
  const struct {
    const char* name;
    const char* target;  // objectName in the split sheet
  } cases[] = {{"the list's heading", "splitPaymentList"}, {"the sheet's title", "sheetTitleRow"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneSplitRig p(3);
    p.swipe(p.row(0));
    ASSERT_TRUE(p.row(0)->isSwipeOpen());
    auto* target = p.r.root->top()->widget()->findChild<QWidget*>(qs(c.target));
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(p.row(0)->isSwipeOpen());
    EXPECT_FALSE(p.row(0)->deleteButton()->isVisible());
    EXPECT_EQ(p.r.root->top()->settings().name, qs("splitPayment")) << "the sheet stays";
  }
  PhoneSplitRig p(3);
  p.swipe(p.row(2));
  ASSERT_TRUE(p.row(2)->isSwipeOpen());
  // Delete belongs to the open row. A press on it must not count as a tap elsewhere, or it would
  // be hidden before the click could remove the row.
  p.r.click(p.row(2)->deleteButton());
  QCoreApplication::processEvents();
  EXPECT_EQ(p.r.split->state().splitPayments.size(), 2u) << "Delete itself removes the row";
}

// The rows are laid out again only when the rows change: the split's step moving to the wait
// leaves them be.
TEST(MobilePaymentSplit, TheRowsRebuildOnlyWhenTheyChange) {
  PhoneSplitRig p(3);
  SplitPaymentMethodItem* first = p.row(0);
  const QString id = p.r.split->state().splitPayments.at(0).id;
  int builds = p.list()->builds();
  p.r.split->add(SplitUpdateAmountEvent{.amount = 3000, .id = id});
  QCoreApplication::processEvents();
  EXPECT_GT(p.list()->builds(), builds) << "a new amount";
  // The same widget is still in the first place, so a rebuild reuses the item of a known row
  // instead of making a new one.
  EXPECT_EQ(p.row(0), first) << "kept by id";
  // An online method, so that paying moves the split to the wait for a result instead of finishing
  // the row at once.
  PaymentMethodModel qr = method(Type::credit, "gpay");
  qr.name = qs("VietQR");
  p.r.split->add(SplitUpdatePaymentMethodEvent{.paymentMethod = qr, .id = id});
  QCoreApplication::processEvents();
  // Read again, because setting the method above is a change of the rows and may have built them
  // anew.
  builds = p.list()->builds();
  // A copy, kept to compare against the state after the step has moved on.
  const std::vector<SplitPayment> rows = p.r.split->state().splitPayments;
  p.r.split->add(SplitPayEvent{.id = id, .callback = [](auto) {}});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return p.r.split->state().paymentStep == SplitPaymentStep::waitOnlineResponse; },
      2000));
  // Asserted before the count: had the rows changed, a rebuild would be right and the next check
  // would mean nothing.
  ASSERT_EQ(p.r.split->state().splitPayments, rows);
  EXPECT_EQ(p.list()->builds(), builds) << "the same rows";
}

TEST(MobilePaymentSplit, ThePlaceholderIsThePhoneLayout) {
  // Comes before the shimmer, which is built on its own here without a rig and has to find the
  // compact layout already on.
  zelmora_test::ScopedCompactLayout compact;
  SplitPaymentShimmer shimmer;
  shimmer.resize(390, 844);
  EXPECT_EQ(shimmer.amountHeading(), nullptr) << "the methods heading alone";
  EXPECT_EQ(shimmer.methodsHeading()->text(), qs("Payment methods"));
  QList<QWidget*> cards = shimmer.findChildren<QWidget*>(qs("rowShimmer"));
  ASSERT_EQ(cards.size(), SplitPaymentShimmer::kRows);
  for (QWidget* card : cards)
    EXPECT_EQ(card->height(), Scale::px(Scale::w(SplitPaymentShimmer::kPhoneRowHeight)));
  // Shown and given a round of events, so that the layout has placed the bars before their
  // positions are compared.
  shimmer.show();
  QCoreApplication::processEvents();
  auto* info = shimmer.findChild<QWidget*>(qs("infoShimmer"));
  const auto bars = info->findChildren<QWidget*>(qs("bar"));
  ASSERT_EQ(bars.size(), 2);
  EXPECT_LT(bars[0]->y(), bars[1]->y()) << "stacked";
  EXPECT_EQ(bars[0]->width(), info->width()) << "at full width";
}

INSTANTIATE_TEST_SUITE_P(Phone, MobilePaymentSplitSheet,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

// ---- the buyer's page of a gift-card sale -----------------------------------------------------

Order giftCardSale() {
  // The item type makes this a gift-card sale. It owes 50.00 and is used together with the second
  // argument of open() in BuyerPhoneRig.
  Order o = order("o-1", 5000);
  o.orderItemType = OrderItemTypeEnum::gift_card;
  o.toGo = true;
  return o;
}

Customer codedBuyer() {
  // Carries an id and a code besides the contact data. These two tell a picked customer from a
  // buyer who was typed in, and the tests check that they survive an edit.
  Customer c;
  c.id = qs("cus-7");
  c.code = qs("CUS007");
  c.fullName = qs("Jordan Lee");
  c.email = qs("jl@example.test");
  c.phoneNumber = qs("+12025550123");
  return c;
}

// A gift-card sale opened on the phone: the flow starts on the buyer's page.
struct BuyerPhoneRig : PhoneRig {
  // The order is held before the route opens. The flow then starts on /customerInfo, and the
  // payment page does not exist until the form is confirmed.
  explicit BuyerPhoneRig(QSize size = {390, 844})
      : PhoneRig({namedMethod(Type::cash, "Cash")}, Currency::usd, size) {
    r.hold(giftCardSale());
    r.open("o-1", true);
  }
  PaymentCustomerInfoScreen* buyerPage() const { return r.screen->mobile()->customerInfoPage(); }
  GCInputCustomerInfoMobileWidget* form() const { return buyerPage()->form(); }
  // A null argument leaves that field as it is. Name and e-mail replace the whole text through
  // their controllers, while the phone is typed key by key through the input, so it passes the
  // field's own handling of keys.
  void type(const char* name, const char* email, const char* phone) {
    if (name) form()->nameField()->controller().setText(qs(name));
    if (email) form()->emailField()->controller().setText(qs(email));
    if (phone) {
      QLineEdit* input = form()->phoneField()->input();
      input->setFocus();
      QTest::keyClicks(input, qs(phone));
    }
  }
  // Reads the form's checked state rather than the text in the input. A field without a value
  // reads as an empty string, and a name other than "phone" or "name" means the e-mail.
  QString field(const char* name) const {
    if (qs(name) == qs("phone")) return form()->phoneField()->state().value().value_or(QString());
    auto* field = qs(name) == qs("name") ? form()->nameField() : form()->emailField();
    return field->state().value().value_or(QString());
  }
};

TEST(MobilePaymentBuyer, TheFormIsCheckedOnEveryChange) {
  // A name and a valid e-mail are enough. The phone may be missing, but once typed it must be
  // valid for the region: "123" blocks a form that would otherwise pass and is the one case with a
  // message at the phone field.
  const struct {
    const char* name;
    bool picked;
    const char* typedName;
    const char* typedEmail;
    const char* typedPhone;
    bool valid;
    const char* phoneError;
  } cases[] = {
      {"opened empty", false, nullptr, nullptr, nullptr, false, nullptr},
      {"a name and a valid e-mail, no phone", false, "Walk In", "walk@example.test", nullptr, true,
       nullptr},
      {"an e-mail that is not one", false, "Walk In", "walk-at-example", nullptr, false, nullptr},
      {"a phone not valid for the region", false, "Walk In", "walk@example.test", "123", false,
       "Please enter a valid phone number"},
      {"a picked customer", true, nullptr, nullptr, nullptr, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BuyerPhoneRig p;
    ASSERT_EQ(p.topName(), qs("/customerInfo")) << "the buyer's page first";
    ASSERT_NE(p.buyerPage(), nullptr);
    EXPECT_EQ(p.buyerPage()->heading()->fullText(), qs("Customer information"));
    EXPECT_EQ(p.page(), nullptr) << "no payment page yet";
    // The customer is set before anything is typed. In that case the texts are null, so what the
    // fields show comes from the customer alone.
    if (c.picked) p.r.bloc->add(UpdateCustomerEvent{codedBuyer()});
    p.type(c.typedName, c.typedEmail, c.typedPhone);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.form()->isValid(), c.valid);
    EXPECT_EQ(p.form()->confirmButton()->options().disabled, !c.valid);
    EXPECT_EQ(p.form()->phoneField()->state().errorText(),
              c.phoneError ? std::optional<QString>(qs(c.phoneError)) : std::nullopt);
    if (c.picked) {
      EXPECT_EQ(p.field("name"), qs("Jordan Lee"));
      EXPECT_EQ(p.field("email"), qs("jl@example.test"));
      EXPECT_FALSE(p.field("phone").isEmpty());
      ASSERT_NE(p.form()->codeBand(), nullptr) << "the customer's code with its close mark";
    }
  }
}

// The close mark on the code band clears the customer in the bloc, and the form follows: band,
// fields and the confirm button all return to the state of an empty form. The band is looked up
// again afterwards because the old one is gone.
TEST(MobilePaymentBuyer, DetachingThePickedCustomerEmptiesTheFields) {
  BuyerPhoneRig p;
  p.r.bloc->add(UpdateCustomerEvent{codedBuyer()});
  QCoreApplication::processEvents();
  ASSERT_NE(p.form()->codeBand(), nullptr);
  p.r.click(p.form()->codeBand()->closeButton());
  QCoreApplication::processEvents();
  EXPECT_EQ(p.r.bloc->state().selectCustomer, std::nullopt);
  EXPECT_EQ(p.form()->codeBand(), nullptr);
  for (const char* name : {"name", "email", "phone"}) EXPECT_EQ(p.field(name), QString()) << name;
  EXPECT_TRUE(p.form()->confirmButton()->options().disabled);
}

TEST(MobilePaymentBuyer, ConfirmSendsWhatWasTypedKeepsTheIdAndOpensThePayment) {
  for (bool picked : {true, false}) {
    SCOPED_TRACE(picked ? "a picked customer renamed" : "a new buyer");
    BuyerPhoneRig p;
    if (picked) p.r.bloc->add(UpdateCustomerEvent{codedBuyer()});
    // The spaces around the name show that it is trimmed before it is sent. For the picked
    // customer the e-mail is left alone, so it has to come from the customer's data.
    p.type("  Jordan L.  ", picked ? nullptr : "walk@example.test", nullptr);
    p.r.click(p.form()->confirmButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.topName() == qs("/payment"); }, 2000));
    const std::optional<Customer>& sent = p.r.bloc->state().selectCustomer;
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->fullName, qs("Jordan L.")) << "trimmed";
    // Renaming a picked customer keeps the id and code, so the same customer is sent on with a new
    // name. A typed buyer has neither.
    EXPECT_EQ(sent->id, picked ? std::optional<QString>(qs("cus-7")) : std::nullopt);
    EXPECT_EQ(sent->code, picked ? std::optional<QString>(qs("CUS007")) : std::nullopt);
    EXPECT_EQ(sent->email, qs(picked ? "jl@example.test" : "walk@example.test"));
    // The payment page of a gift-card sale: no tip, no actions, Back under Confirm.
    ASSERT_NE(p.page(), nullptr);
    EXPECT_EQ(p.page()->inputs()->tipRow(), nullptr);
    EXPECT_EQ(p.page()->action(qs("giftCard")), nullptr);
    ASSERT_NE(p.page()->backButton(), nullptr);
    // Both heights are taken in the page's coordinates, so a larger y means further down the page
    // whatever holds the buttons.
    EXPECT_GT(p.page()->backButton()->mapTo(p.page(), QPoint()).y(),
              p.page()->confirmButton()->mapTo(p.page(), QPoint()).y())
        << "stacked under Confirm";
    p.r.click(p.page()->backButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.topName() == qs("/customerInfo"); }, 2000))
        << "Back returns to the buyer's page";
    EXPECT_EQ(p.dialog(), QString()) << "nothing asked on the way back";
    EXPECT_FALSE(p.r.result->done);
  }
}

TEST(MobilePaymentBuyer, BackOnTheBuyersPageAsksBeforeLeaving) {
  BuyerPhoneRig p;
  QTest::keyClick(p.r.root, Qt::Key_Back);
  ASSERT_EQ(p.dialog(), qs("navigateBackDialog"));
  EXPECT_FALSE(p.r.result->done);
  p.r.click(p.inDialog<ButtonContainer>("confirmButton"));
  // Checked as "not true", since a result of false and a missing one mean the same here.
  EXPECT_NE(p.r.closedWith(), std::optional<bool>(true)) << "nothing to reload";
  EXPECT_EQ(p.r.paymentUpdated, 0);
}

TEST(MobilePaymentBuyer, TheSummaryShowsTheBuyer) {
  const struct {
    // Without a phone the row's label is still read and has to be empty, so the third text is an
    // empty string and not a missing entry. With one, the stored +12025550123 is shown grouped.
    const char* name;
    bool withPhone;
    QStringList shown;
  } cases[] = {
      {"name, e-mail and phone",
       true,
       {qs("Jordan Lee"), qs("jl@example.test"), qs("+1 (202)-555-0123")}},
      {"no phone", false, {qs("Jordan Lee"), qs("jl@example.test"), QString()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BuyerPhoneRig p;
    Customer picked = codedBuyer();
    // The phone is removed before the customer is set. The form still confirms, because a phone is
    // not required.
    if (!c.withPhone) picked.phoneNumber.reset();
    p.r.bloc->add(UpdateCustomerEvent{picked});
    p.r.click(p.form()->confirmButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.topName() == qs("/payment"); }, 2000));
    p.r.screen->mobile()->openSummary();
    PaymentSummaryWidget* summary = p.summaryPage()->summary();
    ASSERT_NE(summary->customerBlock(), nullptr);
    EXPECT_TRUE(summary->customerBlock()->isVisibleTo(summary));
    QStringList shown;
    for (const char* name : {"name", "email", "phone"})
      shown << summary->contactValue(qs(name))->text();
    EXPECT_EQ(shown, c.shown);
  }
  // Any other sale shows no buyer.
  PhoneRig other;
  other.r.hold(payable("o-2", 2000));
  other.r.open("o-2");
  other.r.screen->mobile()->openSummary();
  EXPECT_FALSE(
      other.summaryPage()->summary()->customerBlock()->isVisibleTo(other.summaryPage()->summary()));
}

TEST(MobilePaymentBuyer, TabWalksTheFormReturnConfirmsAndTextsContrast) {
  // The walk starts in the code search above the form and works as on the payment page: it
  // collects the focused widgets until one repeats, then compares the positions of the fields that
  // matter.
  BuyerPhoneRig p;
  GCInputCustomerInfoMobileWidget* form = p.form();
  std::vector<QWidget*> order;
  form->search()->field()->editor()->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 20 && QApplication::focusWidget(); ++i) {
    QWidget* now = QApplication::focusWidget();
    if (std::find(order.begin(), order.end(), now) != order.end()) break;
    order.push_back(now);
    QTest::keyClick(now, Qt::Key_Tab);
  }
  const auto at = [&](QWidget* w) {
    return std::find(order.begin(), order.end(), w) - order.begin();
  };
  QWidget* const walk[] = {form->search()->field()->editor(), form->nameField()->input(),
                           form->emailField()->input(), form->phoneField()->input()};
  for (size_t i = 0; i < std::size(walk); ++i) {
    EXPECT_LT(at(walk[i]), std::ptrdiff_t(order.size())) << "not reached by Tab: " << i;
    if (i > 0) EXPECT_LT(at(walk[i - 1]), at(walk[i])) << "reading order at " << i;
  }
  // The code search's result popup closes once the focus has left it.
  form->nameField()->input()->setFocus();
  // The popup closes on the rig's own timers, which move when the test advances them. Without this
  // step its texts could still be part of the contrast check.
  p.r.timers->advance(std::chrono::milliseconds(200));
  EXPECT_EQ(lowContrastTexts(p.r.root), QStringList());
  p.type("Walk In", "walk@example.test", nullptr);
  EXPECT_TRUE(form->isValid());
  // Return in the last field confirms the valid form.
  form->phoneField()->input()->setFocus();
  QTest::keyClick(form->phoneField()->input(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.topName() == qs("/payment"); }, 2000));
  p.r.screen->mobile()->openSummary();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return p.summaryPage() && p.summaryPage()->pos() == QPoint(0, 0); }, 2000));
  EXPECT_EQ(lowContrastTexts(p.r.root), QStringList());
}

class MobilePaymentBuyerShots : public testing::TestWithParam<QSize> {};

// Takes three pictures along one route: the form before a customer is set, the form filled from
// the customer, and the summary once it has slid in.
TEST_P(MobilePaymentBuyerShots, TheFormEmptyAndFilledAndTheSummaryNothingCut) {
  BuyerPhoneRig p(GetParam());
  zelmora_test::edgeShot(p.r.root, qs("mobile_payment_buyer_empty"));
  p.r.bloc->add(UpdateCustomerEvent{codedBuyer()});
  QCoreApplication::processEvents();
  zelmora_test::edgeShot(p.r.root, qs("mobile_payment_buyer_filled"));
  p.r.click(p.form()->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.topName() == qs("/payment"); }, 2000));
  p.r.screen->mobile()->openSummary();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return p.summaryPage() && p.summaryPage()->pos() == QPoint(0, 0); }, 2000));
  zelmora_test::edgeShot(p.r.root, qs("mobile_payment_buyer_summary"));
}

INSTANTIATE_TEST_SUITE_P(Phone, MobilePaymentBuyerShots,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

// ---- the online wait on the phone ------------------------------------------------------------

// Order "o-1" paid on the phone pages with a terminal card or a QR method, its wait subscribed
// on a private broker; the server's transaction as set.
class MobilePaymentWaitTest : public PaymentBrokerSuite {
 protected:
  // The second argument of method() is what separates this from qrMethod(): paying with this one
  // leads to the waiting view, with the other to the QR view. Both are of the type credit.
  static PaymentMethodModel terminalCard() {
    PaymentMethodModel m = method(Type::credit, "finix");
    m.name = qs("Card");
    return m;
  }
  static PaymentMethodModel qrMethod() {
    PaymentMethodModel m = method(Type::credit, "gpay");
    m.name = qs("VietQR");
    return m;
  }
  // The id must be the one that the payment answer and the published message carry, "tx-9", as all
  // three speak of the same transaction.
  static OrderTransaction onTheServer(OrderTransactionStatus status) {
    OrderTransaction t = transaction(status, 2500, 0);
    t.id = qs("tx-9");
    return t;
  }

  // Brings the test to the open wait: sets the client and the answers, opens the order, chooses
  // the method, confirms and pays. It returns once the client's log shows the subscription,
  // because a message published before that would not reach it.
  void payOnThePages(PaymentMethodModel method, const char* clientSecret = "") {
    p.r.realtimeClient = [this] {
      // Starts from the production settings and replaces what the test needs: the private broker's
      // address, a short connect timeout and a log that the test can read.
      MqttClientOptions options = productionMqttOptions(broker_->wsUrl());
      options.brokerUrl = QUrl(broker_->wsUrl());
      options.connectTimeout = std::chrono::milliseconds(2000);
      options.logSink = [this](LogLevel, const QString& line) { clientLog << line; };
      return std::make_unique<MQTTClientManager>(options);
    };
    // Holds the bare pointer, so the text behind `clientSecret` has to live until the payment is
    // made, as a string literal does.
    p.r.interactor->paid.answer = [clientSecret](const PaymentRequest&) {
      auto answer = paidAs("tx-9");
      answer.data->clientSecret = qs(clientSecret);
      return answer;
    };
    // Reads `server` at the moment of the check, so a test changes the result by assigning the
    // member, with no need to replace this answer.
    p.r.interactor->checked.answer = [this](const QString&) {
      return BaseResponse<OrderTransaction>{.data = server, .isSuccess = true};
    };
    p.r.hold(payable("o-1", 2500));
    p.r.open("o-1");
    p.r.bloc->add(SetPaymentMethodEvent{std::move(method)});
    p.confirmAndSummary();
    p.pay();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return clientLog.filter(qs("onSubscribed")).size() >= 1; }, 5000));
  }
  // The view of type W on top of the flow's navigator; null without one.
  template <class W>
  W* onTheFlow() const {
    const Route* top = p.flow()->top();
    return top && top->widget() ? top->widget()->findChild<W*>() : nullptr;
  }
  // Sends the message that a result is there, in the form the client listens for. `server` is set
  // before this is called, because the transaction is then read through the interactor's check,
  // which has to agree with the message.
  void publish(const char* status) {
    ASSERT_TRUE(
        broker_->publish(qs("payment_shop_s1"),
                         QByteArray(R"({"orderId":"o-1","orderTransactionId":"tx-9","status":")") +
                             status + R"(","amount":2500})"));
  }

  // Declared before the page: a wait still open when the test ends logs its disconnect here.
  QStringList clientLog;
  PhoneRig p{{namedMethod(Type::cash, "Cash"), terminalCard()}};
  // Starts as a draft, so a check made before the test sets a result does not find a finished
  // payment.
  OrderTransaction server = onTheServer(OrderTransactionStatus::draft);
};

TEST_F(MobilePaymentWaitTest, TheTerminalWaitOpensOnTheFlowAndItsResultPaysOnce) {
  payOnThePages(terminalCard());
  ASSERT_NE(onTheFlow<WaitingPaymentWidget>(), nullptr) << "the waiting view on the flow";
  EXPECT_EQ(p.r.popup(), nullptr) << "nothing on the root navigator";
  EXPECT_EQ(p.r.interactor->paid.calls.size(), 1u);
  EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(p.r.root));
  EXPECT_EQ(lowContrastTexts(onTheFlow<WaitingPaymentWidget>()), QStringList{});
  zelmora_test::edgeShot(p.r.root, qs("mobile_payment_waiting"));

  // The server's answer is changed first and the message sent second; the other way round the
  // check could still find the draft.
  server = onTheServer(OrderTransactionStatus::succeeded);
  publish("succeeded");
  ASSERT_EQ(p.r.closedWith(), std::optional<bool>(true));
  EXPECT_EQ(p.r.printed.size(), 1u);
  // The amount is announced in hundredths, once, as one receipt is printed and one toast is shown.
  EXPECT_EQ(p.r.announced, std::vector<double>{2500});
  EXPECT_EQ(p.r.toastTexts(), std::vector<QString>{qs("Payment successful")});
  EXPECT_EQ(p.r.paymentUpdated, 1) << "the order holder is told once";
}

// A card that asks for a signature: after the terminal's result the signature sheet opens on the
// top-level navigator over the whole phone screen; signed and confirmed, the route closes paid.
TEST_F(MobilePaymentWaitTest, TheSignatureSheetCoversThePhoneOnTheRootNavigator) {
  PaymentMethodModel signing = terminalCard();
  signing.isESignature = true;
  // Equal to the amount paid, so this also covers the edge: reaching the minimum is enough to ask
  // for a signature.
  signing.minimumAmount = 2500;
  p.r.interactor->signed_.answer = [](const SignCall&) {
    return BaseResponse<bool>{.data = true, .isSuccess = true};
  };
  payOnThePages(signing);
  ASSERT_NE(onTheFlow<WaitingPaymentWidget>(), nullptr);
  server = onTheServer(OrderTransactionStatus::succeeded);
  publish("succeeded");
  SignatureBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The sheet opens when the message has arrived, so the top of the root is read anew on
        // each poll, and `sheet` is set by the poll that finds it.
        auto* top = p.r.root->top() ? p.r.root->top()->widget() : nullptr;
        return top && (sheet = top->findChild<SignatureBottomSheet*>()) != nullptr;
      },
      5000))
      << "the signature sheet on the root navigator";
  EXPECT_EQ(p.flow()->findChild<SignatureBottomSheet*>(), nullptr) << "not on the flow";
  auto* frame = qobject_cast<BaseBottomSheet*>(p.r.root->top()->widget());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(p.r.root));
  // The rig's default window is 390 by 844, so the sheet fills it completely and is not held to
  // the height limit of the other sheets.
  EXPECT_EQ(frame->box()->width(), 390);
  EXPECT_EQ(frame->box()->height(), 844);
  zelmora_test::edgeShot(p.r.root, qs("mobile_payment_signature"));
  EXPECT_FALSE(p.r.result->done) << "not paid before it is signed";

  SignaturePad* pad = sheet->pad();
  // The stroke starts 60 pixels left of the pad's centre and ends 60 pixels right of it. The six
  // moves of 20 pixels jump between 0 and 15 in height, so a real line is drawn and not a single
  // point.
  const QPoint from = pad->rect().center() - QPoint(60, 0);
  QTest::mousePress(pad, Qt::LeftButton, {}, from);
  for (int i = 1; i <= 6; ++i) QTest::mouseMove(pad, from + QPoint(i * 20, (i % 2) * 15));
  QTest::mouseRelease(pad, Qt::LeftButton, {}, from + QPoint(120, 0));
  ASSERT_TRUE(sheet->isSigned());
  // Delivers the layout requests still waiting, so that the sheet is laid out for its signed state
  // before the contrast is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_EQ(lowContrastTexts(sheet), QStringList{});
  p.r.click(sheet->confirmButton());
  EXPECT_EQ(p.r.closedWith(), std::optional<bool>(true));
  EXPECT_EQ(p.r.interactor->signed_.calls.size(), 1u);
  EXPECT_EQ(p.r.printed.size(), 1u);
}

TEST_F(MobilePaymentWaitTest, ADeclineEndsTheWaitOnTheSummaryWithTheFailDialog) {
  payOnThePages(terminalCard());
  ASSERT_NE(onTheFlow<WaitingPaymentWidget>(), nullptr);
  server = onTheServer(OrderTransactionStatus::failed);
  publish("failed");
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.dialog() == qs("paymentFailDialog"); }, 5000));
  EXPECT_EQ(onTheFlow<WaitingPaymentWidget>(), nullptr) << "one dialog on the flow at a time";
  // The watch has to be stopped when the wait ends, so that it is not still listening while the
  // user makes another try.
  EXPECT_TRUE(p.r.screen->resultWatch()->isStopped());
  p.r.click(p.inDialog<ButtonContainer>("cancelButton"));
  // Closing the dialog uncovers the summary: the waiting view was taken off before the dialog came
  // up.
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.topName() == qs("/summary"); }, 2000));
  EXPECT_FALSE(p.r.result->done) << "the page stays for another try";
  EXPECT_TRUE(p.r.printed.empty());
}

// The route closed while the terminal still works: the wait's listener goes with the page, so a
// result published afterwards lands nowhere.
TEST_F(MobilePaymentWaitTest, LeavingDuringTheWaitEndsItsListener) {
  payOnThePages(terminalCard());
  ASSERT_NE(onTheFlow<WaitingPaymentWidget>(), nullptr);
  // A guarded pointer turns null when the watch is deleted. The check below can therefore accept
  // either ending, deleted or merely stopped, without touching freed memory.
  QPointer<PaymentResultWatch> watch(p.r.screen->resultWatch());
  ASSERT_TRUE(watch);
  // Counted before leaving, so that a check caused by the late message would show as a difference.
  const size_t checks = p.r.interactor->checked.calls.size();
  ASSERT_TRUE(p.r.root->pop());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Delivers pending deleteLater() calls, so the poll can see the screen's deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return p.r.root->findChild<PaymentScreen*>() == nullptr;
      },
      3000))
      << "the payment screen is gone";
  EXPECT_TRUE(!watch || watch->isStopped());
  // The disconnect is awaited before the result is published, so the message goes out when this
  // client is no longer there to receive it.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !clientLog.filter(qs("onDisconnected")).isEmpty(); }, 5000))
      << "the wait's client left the broker";
  server = onTheServer(OrderTransactionStatus::succeeded);
  publish("succeeded");
  QCoreApplication::processEvents();
  EXPECT_TRUE(p.r.printed.empty()) << "no receipt for a closed route";
  EXPECT_TRUE(p.r.announced.empty());
  EXPECT_EQ(p.r.interactor->checked.calls.size(), checks) << "nobody asked the server";
}

TEST_F(MobilePaymentWaitTest, TheQRWaitOpensOnTheFlowAndItsCloseReturnsToTheSummary) {
  payOnThePages(qrMethod(), "http://127.0.0.1:1/_sample/pay/tx-9");
  auto* code = onTheFlow<PaymentQRCodeWidget>();
  ASSERT_NE(code, nullptr) << "the QR view on the flow";
  EXPECT_EQ(p.r.popup(), nullptr);
  // The phone's gaps: 32 around the code and its text, 16 above and between the lower buttons.
  EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(p.r.root));
  // Edges are taken in the view's coordinates. A gap is the top of the lower widget less the
  // bottom of the upper one, which does not depend on how the widgets are nested.
  const auto top = [code](const QWidget* w) { return w->mapTo(code, QPoint(0, 0)).y(); };
  const auto bottom = [&](const QWidget* w) { return top(w) + w->height(); };
  auto* text = code->findChild<ThemedLabel*>(qs("description"));
  ASSERT_NE(text, nullptr);
  const int gap32 = Scale::px(Scale::w(32));
  const int gap16 = Scale::px(Scale::w(16));
  EXPECT_EQ(top(text) - bottom(code->code()), gap32);
  EXPECT_EQ(top(code->checkButton()) - bottom(text), gap32);
  EXPECT_EQ(top(code->printButton()) - bottom(code->checkButton()), gap16);
  // The horizontal gap between the two lower buttons: the left edge of Cancel less the right edge
  // of Print.
  EXPECT_EQ(code->cancelButton()->mapTo(code, QPoint(0, 0)).x() -
                (code->printButton()->mapTo(code, QPoint(0, 0)).x() + code->printButton()->width()),
            gap16);
  // The phone's dialog is narrower than the square: the code takes the width it has, square.
  EXPECT_EQ(code->code()->width(), code->width());
  EXPECT_LT(code->code()->width(), Scale::px(Scale::w(320)));
  EXPECT_EQ(code->code()->height(), code->code()->width());
  EXPECT_EQ(code->code()->codeRect().width(), code->code()->codeRect().height());
  EXPECT_LE(code->code()->codeRect().width(), code->code()->width());
  zelmora_test::edgeShot(p.r.root, qs("mobile_payment_qr"));
  // Taken before Cancel is pressed, and asked afterwards whether it has stopped. The payment
  // screen stays open here, so the pointer remains valid.
  PaymentResultWatch* watch = p.r.screen->resultWatch();
  p.r.click(code->cancelButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.topName() == qs("/summary"); }, 5000));
  EXPECT_TRUE(watch->isStopped());
  // Leaving the wait also has to take the status off waiting, or the bloc would still count a
  // payment as under way on the summary.
  EXPECT_NE(p.r.bloc->state().status, PaymentStatus::waitOnlineResponse);
  EXPECT_FALSE(p.r.result->done);
}

class MobilePaymentShots : public testing::TestWithParam<QSize> {};

TEST_P(MobilePaymentShots, PaymentAndSummaryNothingCut) {
  const struct {
    const char* stem;
    Currency currency;
    bool loadFail;
    bool loading = false;
  } cases[] = {{"mobile_payment_usd", Currency::usd, false},
               {"mobile_payment_vnd", Currency::vnd, false},
               {"mobile_payment_load_failed", Currency::usd, true},
               {"mobile_payment_loading", Currency::usd, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    PhoneRig p({namedMethod(Type::cash, "Cash"), namedMethod(Type::custom, "Voucher")}, c.currency,
               GetParam());
    // An order that is not held makes the load fail, which is all the failed case needs.
    if (!c.loadFail) p.r.hold(payable("o-1", c.currency == Currency::usd ? 2345 : 7035000));
    CoroGate held;
    if (c.loading) {
      // Both loads held: the page under the overlay, nothing of the order yet.
      p.r.interactor->order.gates = {&held, &held};
      p.r.open("o-1");
      ASSERT_TRUE(QTest::qWaitFor([&] { return LoadingOverlay::instance().visible(); }, 2000));
      EXPECT_EQ(p.dialog(), QString()) << "nothing is asked before the order is there";
      EXPECT_TRUE(p.page()->confirmButton()->options().disabled);
      EXPECT_FALSE(p.page()->header()->info()->dineIn()->isVisible()) << "no place yet";
      EXPECT_FALSE(p.page()->header()->info()->toGo()->isVisible());
      zelmora_test::edgeShot(p.r.root, qs(c.stem));
      // Opened before the round ends, so that the waiting loads can finish while the gate and the
      // rig still exist.
      held.open();
      EXPECT_TRUE(QTest::qWaitFor([&] { return !LoadingOverlay::instance().visible(); }, 2000));
      continue;
    }
    p.r.open("o-1");
    if (!c.loadFail) {
      // There are two methods here, so the question comes up first and is answered by the item's
      // name.
      ASSERT_EQ(p.dialog(), qs("paymentMethodDialog"));
      for (auto* item : p.inDialog()->findChildren<PaymentMethodItemWidget*>())
        if (item->nameLabel()->fullText() == qs("Cash")) p.r.click(item);
      // An empty dialog() speaks for the top route alone. The second condition waits until no
      // popup is left in the flow at all, so a closing one does not get into the picture.
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return p.dialog().isEmpty() && !p.flow()->findChild<BasePopup*>(); }, 2000));
    }
    QCoreApplication::processEvents();
    zelmora_test::edgeShot(p.r.root, qs(c.stem));
    if (c.loadFail) continue;
    p.r.screen->mobile()->openSummary();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return p.summaryPage() && p.summaryPage()->pos() == QPoint(0, 0); }, 2000))
        << "slid in";
    zelmora_test::edgeShot(p.r.root, qs(c.stem) + qs("_summary"));
  }
}

// The waiting and the QR views on the flow at each phone size: nothing cut, readable.
TEST_P(MobilePaymentShots, TheWaitingViewsNothingCut) {
  for (const bool qr : {false, true}) {
    SCOPED_TRACE(qr ? "QR" : "waiting");
    PhoneRig p({namedMethod(Type::cash, "Cash")}, Currency::usd, GetParam());
    p.r.hold(payable("o-1", 2500));
    p.r.open("o-1");
    // The views are opened directly from the payment page, without a payment or a broker, so this
    // test can cover their looks at each size cheaply. `shown` keeps the started task.
    auto shown = zelmora_test::start(
        qr ? showPaymentQRCodeDialog(p.page(), std::nullopt, {}, {}, {},
                                     qs("http://127.0.0.1:1/_sample/pay/tx-9"), p.r.timers)
           : waitForPaymentDialog(p.page(), {}, {}, p.r.timers));
    QWidget* view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const Route* top = p.flow()->top();
          QWidget* w = top ? top->widget() : nullptr;
          // Both branches are cast to QWidget* because the conditional needs one common type, and
          // the two widget types have none by themselves.
          view = !w   ? nullptr
                 : qr ? static_cast<QWidget*>(w->findChild<PaymentQRCodeWidget*>())
                      : static_cast<QWidget*>(w->findChild<WaitingPaymentWidget*>());
          return view != nullptr;
        },
        2000))
        << "on the flow";
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(p.r.root));
    EXPECT_EQ(lowContrastTexts(view), QStringList{});
    zelmora_test::edgeShot(p.r.root,
                           qs(qr ? "mobile_payment_qr_view" : "mobile_payment_wait_view"));
  }
}

INSTANTIATE_TEST_SUITE_P(Phone, MobilePaymentShots,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

// "Edit order" on the phone: the manager check, the order into the edit holder, then the phone
// editor; a save there loads the page again, a plain back does not; an order that may not be
// edited leaves the button inert.
TEST(MobilePaymentEditOrder, TheEditorOpensOverPaymentAndASaveReloadsThePage) {
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "saved" : "left");
    PhoneRig p;
    std::vector<QString> opened;
    int editors = 0;
    // The empty string counts as approval without a manager; nullopt would stop the edit here.
    p.r.editOrder.approve = []() -> QCoro::Task<std::optional<QString>> { co_return qs(""); };
    // Stands in for loading the order into the edit holder. It notes the id and completes at once
    // without an error, after which the editor is expected to open.
    p.r.editOrder.open = [&](std::optional<QString>, QString id, Completion done) {
      opened.push_back(id);
      done(std::nullopt);
    };
    // The returned value is the editor's answer: true for a save, false for a plain back.
    p.r.editOrder.openEditor = [&, saved]() -> QCoro::Task<bool> {
      ++editors;
      co_return saved;
    };
    p.r.hold(payable("o-1", 2000));
    p.r.open("o-1");
    // The two loads of opening must be over before the edit starts, so that a third can be put
    // down to the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.r.interactor->order.calls.size() == 2u; }, 2000));
    ButtonContainer* edit = p.page()->header()->editButton();
    ASSERT_TRUE(edit->isVisible());
    p.r.click(edit);
    EXPECT_EQ(opened, std::vector<QString>{qs("o-1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return editors == 1; }, 2000));
    QApplication::processEvents();
    EXPECT_EQ(p.r.interactor->order.calls.size(), saved ? 3u : 2u);
    EXPECT_TRUE(p.r.onPage()) << "payment stays under the editor";
  }
  PhoneRig p;
  int opened = 0;
  p.r.editOrder.approve = []() -> QCoro::Task<std::optional<QString>> { co_return qs(""); };
  p.r.editOrder.open = [&](std::optional<QString>, QString, Completion done) {
    ++opened;
    done(std::nullopt);
  };
  // Both the approver and the opener are in place in this rig, so the refusal here is the one
  // thing that can keep `opened` at 0.
  p.r.canEdit = [](const Order&) { return false; };
  p.r.hold(payable("o-1", 2000));
  p.r.open("o-1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.page() && p.page()->isVisible(); }, 2000));
  p.r.click(p.page()->header()->editButton());
  EXPECT_EQ(opened, 0) << "an order that may not be edited";
}

}  // namespace
}  // namespace zelmora
