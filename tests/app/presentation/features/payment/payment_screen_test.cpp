/*
 * Drives the payment screen with its own widgets and holders over faked server answers, and checks
 * what the user sees and what the page hands on. The usual test holds an order, opens the page,
 * and then clicks a widget or adds events to the holders directly. The outcome is read from the
 * popup on top, the recorded prints, the toasts and the route's result. Navigator depth is 1 for
 * home, 2 with the payment page and 3 with a popup above it. Closing a route can take several
 * turns of the event loop, so such steps are waited for, up to two seconds.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/features/payment/payment_routes.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/widgets/payment_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/routes/routes.h"
#include "payment_screen_rig.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Type = PaymentMethodTypeEnum;

// An order of `grandTotal` of which `paid` was paid in cash before.
Order payable(const char* id, double grandTotal, double paid = 0) {
  Order o = order(id, grandTotal);
  // Gives the tag "#12" that the print tests expect.
  o.incrementId = 12;
  if (paid > 0) {
    // The last argument is the tip. With 0 the whole of `paid` lowers the debt: 10000 with 4000
    // paid leaves 6000.
    OrderTransaction t = transaction(OrderTransactionStatus::succeeded, paid, 0);
    t.paymentMethod = PaymentMethodTypeEnum::cash;
    o.orderTransactions = {t};
  }
  return o;
}

// Taps the method named `name` in the method dialog on top.
void chooseInDialog(PaymentScreenRig& r, const char* name) {
  // A failed ASSERT ends only this helper and not the test, so callers check the page or the
  // chosen method afterwards.
  ASSERT_EQ(r.dialog(), qs("paymentMethodDialog"));
  QWidget* content = r.inPopup("paymentMethodDialog");
  ASSERT_NE(content, nullptr);
  for (auto* item : content->findChildren<PaymentMethodItemWidget*>())
    if (item->nameLabel()->fullText() == qs(name)) {
      r.click(item);
      // Leaves at once, because the click may close the dialog and take the remaining items of the
      // list with it.
      return;
    }
  FAIL() << "no method " << name;
}

// Chooses cash, gives `cash` and confirms.
void payCash(PaymentScreenRig& r, double cash) {
  // Goes past the dialog and the input field. Paying comes last because it works on the method and
  // the cash already in the state.
  r.bloc->add(SetPaymentMethodEvent{namedMethod(Type::cash, "Cash")});
  // Cash is in units while the order is in cents: 20 covers an order of 2000.
  r.bloc->add(SetCashAdvance{cash});
  r.bloc->add(PayEvent{});
}

TEST(PaymentScreenMethods, OneMethodIsChosenWithoutADialog) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  r.hold(payable("o-1", 2000));
  r.open("o-1");
  EXPECT_EQ(r.bloc->state().status, PaymentStatus::loadSuccess);
  ASSERT_TRUE(r.bloc->state().method);
  EXPECT_EQ(r.bloc->state().method->type, Type::cash);
  EXPECT_TRUE(r.onPage()) << r.dialog().toStdString();
  // The loaded order went to split payment once.
  EXPECT_EQ(r.split->state().order, r.bloc->state().order);
}

TEST(PaymentScreenMethods, TwoMethodsAskAfterTheLoadAndNeverTwice) {
  PaymentScreenRig r;
  r.hold(payable("o-1", 2000));
  r.open("o-1");
  EXPECT_EQ(r.dialog(), qs("paymentMethodDialog"));
  // Taken with the dialog already open, so a second one would show as a greater depth.
  const int depth = r.root->depth();
  // A recalculation while none is chosen and the dialog is open opens no second one.
  r.interactor->handled.answer = [](const HandleDiscountRequest&) {
    return BaseResponse<HandleDiscountRes>{.isSuccess = true};
  };
  r.bloc->add(PaymentHandleDiscountEvent{});
  // Loading the same order again is the other way in which the question could come twice.
  r.bloc->add(InitialValue{qs("o-1")});
  EXPECT_EQ(r.root->depth(), depth);
  chooseInDialog(r, "Cash");
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.onPage(); }, 2000));
  ASSERT_TRUE(r.bloc->state().method);
  EXPECT_EQ(r.bloc->state().method->type, Type::cash);
}

// Escape closes the method dialog choosing nothing, and it is not asked again by itself on the
// next recalculation; a tap beside it does not close it.
TEST(PaymentScreenMethods, EscapeClosesTheMethodDialogAndLeavesTheScreenAsItWas) {
  PaymentScreenRig r;
  r.hold(payable("o-1", 2000));
  r.open("o-1");
  ASSERT_EQ(r.dialog(), qs("paymentMethodDialog"));
  auto* frame = dynamic_cast<ModalFrame*>(r.root->top()->widget());
  ASSERT_NE(frame, nullptr);
  // The point lies in the corner of the frame, which reaches beyond the dialog's content.
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(r.dialog(), qs("paymentMethodDialog")) << "a tap beside it keeps it";
  QWidget* focused = QApplication::focusWidget();
  ASSERT_TRUE(focused && frame->isAncestorOf(focused)) << "the dialog holds the focus";
  // The key goes to the focused widget, as a real key press would; that is why the focus is
  // checked first.
  QTest::keyClick(focused, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.onPage(); }, 2000)) << r.dialog().toStdString();
  EXPECT_FALSE(r.bloc->state().method);
  EXPECT_EQ(r.bloc->state().status, PaymentStatus::loadSuccess);
  r.bloc->add(InitialValue{qs("o-1")});
  QApplication::processEvents();
  EXPECT_TRUE(r.onPage()) << r.dialog().toStdString();
  // The screen's own list still takes a method.
  r.bloc->add(SetPaymentMethodEvent{namedMethod(Type::cash, "Cash")});
  ASSERT_TRUE(r.bloc->state().method);
}

TEST(PaymentScreenMethods, BillableOrderAsksToCompleteFirstThenForTheMethod) {
  PaymentScreenRig r;
  Order billable = payable("o-1", 2000);
  billable.isNeedCompleteItem = true;
  r.hold(billable);
  // Clears the flag on the held order too, so an order loaded after the confirmation no longer
  // asks for completion.
  r.interactor->billable.answer = [&r](const QString& id) {
    r.interactor->orders[id].isNeedCompleteItem = false;
    return BaseResponse<bool>{.data = true, .isSuccess = true};
  };
  r.open("o-1");
  EXPECT_EQ(r.dialog(), qs("completeBillableDialog"));
  // Home, page and one dialog make 3; a method dialog opened at the same time would make it 4.
  EXPECT_EQ(r.root->depth(), 3) << "only the billable dialog";
  EXPECT_TRUE(r.screen->billablePrompted());

  r.click(r.inPopup<ButtonContainer>("confirmButton"));
  ASSERT_EQ(r.interactor->billable.calls.size(), 1u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.dialog() == qs("paymentMethodDialog"); }, 2000));
  // The method dialog has taken the place of the billable one instead of being stacked on it.
  EXPECT_EQ(r.root->depth(), 3);
}

TEST(PaymentScreenMethods, FailedBillableCompletionKeepsTheDialog) {
  PaymentScreenRig r;
  Order billable = payable("o-1", 2000);
  billable.isNeedCompleteItem = true;
  r.hold(billable);
  // The return type is written out because a lambda that only throws would be deduced as returning
  // void.
  r.interactor->billable.answer = [](const QString&) -> BaseResponse<bool> {
    throw serverRefusal(R"({"message":"boom"})");
  };
  r.open("o-1");
  r.click(r.inPopup<ButtonContainer>("confirmButton"));
  EXPECT_EQ(r.dialog(), qs("completeBillableDialog"));
  // The text is fixed: the server's "boom" is not shown.
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Complete billable time failed!")});
}

TEST(PaymentScreenSuccess, PrintsOnceToastsOnceClosesOnce) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  r.hold(payable("o-1", 2000));
  r.open("o-1");
  payCash(r, 20);
  // A second success (a realtime answer after the check) before the page is gone.
  r.bloc->add(ResetPaymentStatusEvent{});
  r.bloc->add(PayEvent{});
  EXPECT_EQ(r.closedWith(), std::optional<bool>(true));
  // Only home is left, so two successes have closed one route and not two.
  EXPECT_EQ(r.root->depth(), 1);
  ASSERT_EQ(r.printed.size(), 1u);
  const StartPrintCustomerReceiptEvent& e = r.printed[0];
  EXPECT_EQ(e.orderId, qs("o-1"));
  EXPECT_FALSE(e.reprint);
  EXPECT_EQ(e.actionType, PrintActionTypeEnum::pay);
  EXPECT_TRUE(e.autoPrint);
  EXPECT_EQ(e.orderStatus, OrderStatusEnum::draft);
  EXPECT_EQ(e.orderTag, std::optional<QString>(qs("#12")));
  EXPECT_TRUE(e.isCashPayment);
  EXPECT_FALSE(e.orderTransactionId);
  EXPECT_FALSE(e.analyticsContext);
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Payment successful")});
}

TEST(PaymentScreenSuccess, PartOfTheOrderPrintsTheReceiptAndAReprint) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  // 6000 of 10000 is still owed and 60 in cash pays exactly that. The earlier payment makes this a
  // part payment, which brings a second print after the usual one.
  r.hold(payable("o-1", 10000, 4000));
  r.open("o-1");
  payCash(r, 60);
  EXPECT_EQ(r.closedWith(), std::optional<bool>(true));
  ASSERT_EQ(r.printed.size(), 2u);
  EXPECT_EQ(r.printed[0].actionType, PrintActionTypeEnum::pay);
  EXPECT_TRUE(r.printed[0].isCashPayment);
  const StartPrintCustomerReceiptEvent& again = r.printed[1];
  EXPECT_TRUE(again.reprint);
  EXPECT_EQ(again.actionType, PrintActionTypeEnum::other);
  // The reprint is tied to this one payment by "tx-1", the id in the rig's default answer; in the
  // full payment test the receipt carries no transaction id.
  EXPECT_EQ(again.orderTransactionId, std::optional<QString>(qs("tx-1")));
  EXPECT_FALSE(again.creditTransactionId);
  EXPECT_EQ(again.orderTag, std::optional<QString>(qs("#12")));
  EXPECT_EQ(again.analyticsContext,
            std::optional(PrintAnalyticsContext{.invocation = PrintInvocation::manual,
                                                .intent = PrintIntent::reprint}));
}

TEST(PaymentScreenSuccess, MissingPrinterStationToastsAfterTheClose) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  r.hold(payable("o-1", 2000));
  r.open("o-1");
  payCash(r, 20);
  ASSERT_EQ(r.closedWith(), std::optional<bool>(true));
  ASSERT_EQ(r.printed.size(), 1u);
  // The test plays the print side and calls back after the page has closed, so the callback must
  // not depend on the screen still being there.
  r.printed[0].callback(qs("no_equipment_setting"));
  r.printed[0].callback(qs("printer_offline"));  // the print side shows its own
  // The newest toast is listed first, and "printer_offline" has added none.
  EXPECT_EQ(r.toastTexts(),
            (std::vector<QString>{qs("No equipment settings!"), qs("Payment successful")}));
}

TEST(PaymentScreenFailure, ByErrorKey) {
  // A null message marks the row that goes through the confirm button and a reload; the other rows
  // are left by the cancel button. An empty `closed` means that the page has to stay open, as for
  // "Card declined", while "order_is_done" closes it with true.
  const struct {
    const char* name;
    const char* body;
    const char* dialog;
    const char* message;  // of the fail dialog
    std::optional<bool> closed;
  } cases[] = {
      {"amount changed", R"({"message":"amount_has_changed"})", "amountChangedDialog", nullptr,
       std::nullopt},
      {"done", R"({"message":"order_is_done"})", "paymentFailDialog", "Order has been done", true},
      {"no key", R"({"code":400})", "paymentFailDialog", "Payment failed!", std::nullopt},
      {"plain text", R"({"message":"Card declined"})", "paymentFailDialog", "Card declined",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A rig for each row lets loads, prints and toasts start from nothing.
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
    r.hold(payable("o-1", 2000));
    const QByteArray body(c.body);
    r.interactor->paid.answer = [body](const PaymentRequest&) -> BaseResponse<PlaceOrderRes> {
      throw serverRefusal(body.constData());
    };
    r.open("o-1");
    payCash(r, 20);
    ASSERT_EQ(r.dialog(), qs(c.dialog));
    if (c.message) {
      auto* text = r.inPopup<QLabel>("message");
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text(), qs(c.message));
      r.click(r.inPopup<ButtonContainer>("cancelButton"));
    } else {
      // Counted right before the click, because opening the page has already loaded the order;
      // only the difference belongs to the button.
      const size_t loads = r.interactor->order.calls.size();
      r.click(r.inPopup<ButtonContainer>("confirmButton"));
      EXPECT_EQ(r.interactor->order.calls.size(), loads + 1) << "reloaded";
      EXPECT_TRUE(r.onPage());
      EXPECT_EQ(r.bloc->state().status, PaymentStatus::loadSuccess);
      continue;
    }
    if (c.closed) {
      EXPECT_EQ(r.closedWith(), c.closed);
    } else {
      // Both conditions are waited for together, since the dialog's closing and the reset of the
      // status need not happen in the same turn.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return r.onPage() && r.bloc->state().status != PaymentStatus::failure; }, 2000))
          << "reset: pay again";
      EXPECT_FALSE(r.result->done);
    }
    EXPECT_TRUE(r.printed.empty());
  }
}

TEST(PaymentScreenLeaving, ResultBySplitPaidAndBillableShown) {
  // The expected result is true when splitPaid or billable is true; systemBack changes only the
  // way out. For example {false, true, false} gives true although nothing was paid, and {false,
  // false, true} gives false.
  const struct {
    bool splitPaid;
    bool billable;
    bool systemBack;
    bool expected;
  } cases[] = {
      {false, false, false, false}, {true, false, false, true},  {false, true, false, true},
      {true, true, false, true},    {false, false, true, false}, {true, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "split " << c.splitPaid << " billable " << c.billable
                                    << " system back " << c.systemBack);
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
    Order o = payable("o-1", 10000);
    o.isNeedCompleteItem = c.billable;
    r.hold(o);
    r.interactor->split.answer = [](const SplitPaymentRequest&) {
      return BaseResponse<SplitPaymentRes>{
          .data = SplitPaymentRes{.orderTransactionId = qs("tx-s")}, .isSuccess = true};
    };
    r.open("o-1");
    if (c.splitPaid) {
      // The split already has a first part after the load, and its id ties the following events to
      // that part.
      const QString id = r.split->state().splitPayments.at(0).id;
      r.split->add(SplitUpdateAmountEvent{.amount = 3000, .id = id});
      r.split->add(SplitUpdatePaymentMethodEvent{.paymentMethod = method(Type::cash), .id = id});
      // Amount and method have been set on the part before it is paid. The check of hasPaidSplit
      // below makes sure that the row really starts from a paid split.
      r.split->add(SplitPayEvent{.id = id, .callback = [](auto) {}});
      r.split->add(SplitPaySuccessEvent{});
      ASSERT_TRUE(r.split->state().hasPaidSplit);
    }
    if (c.systemBack) {
      // The back key opens a question first, so this way needs one more click than the page's own
      // button, and the route is still open in between.
      QTest::keyClick(r.root, Qt::Key_Back);
      ASSERT_EQ(r.dialog(), qs("navigateBackDialog")) << "asks before leaving";
      EXPECT_FALSE(r.result->done);
      r.click(r.inPopup<ButtonContainer>("confirmButton"));
    } else {
      // The click is sent to the button itself and not to a point of the window, so it arrives
      // even if a dialog lies above the page.
      r.click(r.screen->backButton());
    }
    EXPECT_EQ(r.closedWith(), std::optional<bool>(c.expected));
  }
}

TEST(PaymentScreenLeaving, PaymentDialogsRefuseTheSystemBack) {
  PaymentScreenRig r;
  r.hold(payable("o-1", 2000));
  r.open("o-1");
  ASSERT_EQ(r.dialog(), qs("paymentMethodDialog"));
  // True means that the request was dealt with, not that a route was popped; the unchanged dialog
  // shows the refusal.
  EXPECT_TRUE(r.root->systemBack());
  EXPECT_EQ(r.dialog(), qs("paymentMethodDialog"));
  EXPECT_FALSE(r.result->done);
}

TEST(PaymentScreenEditOrder, ManagerCheckThenTheOrderOpensOnHome) {
  // Each row runs the same click on the edit button. Without approval nothing is opened; with it,
  // loadError decides between going to home and staying on the page with a toast.
  const struct {
    const char* name;
    std::optional<QString> approved;  // none: refused
    std::optional<QString> loadError;
    bool onHome;
    const char* toast;
  } cases[] = {
      {"refused", std::nullopt, std::nullopt, false, nullptr},
      {"own right", qs(""), std::nullopt, true, nullptr},
      {"manager", qs("u-manager"), std::nullopt, true, nullptr},
      {"invalid order", qs(""), qs("order_invalid"), false, "invalid"},
      {"other error", qs(""), qs("boom"), false, "Something went wrong, please try again!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
    std::vector<std::pair<std::optional<QString>, QString>> opened;
    // Both callbacks have to be set before open(), which copies them into the page.
    r.editOrder.approve = [&c]() -> QCoro::Task<std::optional<QString>> { co_return c.approved; };
    r.editOrder.open = [&](std::optional<QString> approvedBy, QString id, Completion done) {
      opened.emplace_back(approvedBy, id);
      // Answers within the call, so the result can be checked directly after the click without
      // waiting.
      done(c.loadError);
    };
    r.hold(payable("o-1", 2000));
    r.open("o-1");
    r.click(r.screen->info()->editButton());
    if (!c.approved) {
      EXPECT_TRUE(opened.empty());
      EXPECT_TRUE(r.onPage());
      continue;
    }
    ASSERT_EQ(opened.size(), 1u);
    // An empty string stands for a user who needs no manager and is handed on as no approver,
    // while "u-manager" is handed on unchanged.
    EXPECT_EQ(opened[0].first, c.approved->isEmpty() ? std::nullopt : c.approved);
    EXPECT_EQ(opened[0].second, qs("o-1"));
    if (c.onHome) {
      EXPECT_EQ(r.root->depth(), 1);
      EXPECT_EQ(r.root->top()->settings().name, RouteName::home);
    } else {
      EXPECT_TRUE(r.onPage());
      const auto texts = r.toastTexts();
      ASSERT_EQ(texts.size(), 1u);
      // "invalid" is a marker of this table and not a toast text; it selects the message that
      // belongs to order_invalid.
      if (qs(c.toast) == qs("invalid"))
        EXPECT_EQ(texts[0], msg(OrderEditTypeError::order_invalid));
      else
        EXPECT_EQ(texts[0], qs(c.toast));
    }
  }
}

TEST(PaymentRoute, PaymentArgsOpenTheScreenThatClosesItsHolders) {
  PaymentScreenRig r;
  RouteTable table;
  int built = 0;
  // Hands out the rig's own holders, so that the test can see afterwards whether the page has
  // closed them.
  registerPaymentRoutes(table, [&] {
    ++built;
    return PaymentScreenDeps{.payment = r.bloc, .split = r.split, .setting = r.setting};
  });
  EXPECT_FALSE(table.isPlaceholder(RouteName::payment));
  // A bare id in place of PaymentArgs leads to the error screen before the deps are asked for, so
  // `built` stays 0.
  std::unique_ptr<QWidget> wrong(table.buildPage({RouteName::payment, QString(qs("o-1"))}));
  EXPECT_NE(dynamic_cast<ErrorScreen*>(wrong.get()), nullptr);
  EXPECT_EQ(built, 0);
  std::unique_ptr<QWidget> page(
      table.buildPage({RouteName::payment, PaymentArgs{qs("o-1"), false}}));
  EXPECT_NE(dynamic_cast<PaymentScreen*>(page.get()), nullptr);
  // The page was never pushed or shown: destroying the widget alone has to close its holders. The
  // rig's destructor closes them again, so close() must bear a second call.
  page.reset();
  // Closed with the page: events do nothing any more.
  r.hold(payable("o-1", 2000));
  r.bloc->add(InitialValue{qs("o-1")});
  r.split->add(GetPaymentOrderEvent{qs("o-1")});
  EXPECT_TRUE(r.interactor->order.calls.empty());
}

TEST(PaymentSheets, SignatureSheetLeavesOnlyByItsCloseButton) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  r.hold(payable("o-1", 2000));
  r.open("o-1");
  int closes = 0;
  // The task stays pending while the sheet is open, and the first callback only counts. This lets
  // the test tell a request to close from an actual close.
  auto shown = zelmora_test::start(PaymentModal::showSignatureBottomSheet(
      r.screen, qs("auth-1"), qs("4242"), [&] { ++closes; }, [](const QString&, double) {}, 2000,
      r.setting));
  auto* sheet = r.root->top() ? dynamic_cast<BaseBottomSheet*>(r.root->top()->widget()) : nullptr;
  ASSERT_NE(sheet, nullptr) << "on the root navigator, above the payment route";
  EXPECT_EQ(r.root->depth(), 3);
  EXPECT_NE(sheet->findChild<SignatureBottomSheet*>(), nullptr);
  // Neither a tap outside the content nor the system back may reach the close callback, hence the
  // count of 0 below.
  QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(r.root->systemBack()) << "refused, not popped";
  EXPECT_EQ(r.root->top()->widget(), sheet);
  EXPECT_EQ(closes, 0);
  QTest::keyClick(sheet, Qt::Key_Escape);
  EXPECT_EQ(closes, 1) << "Escape runs the close button";
  auto* close = sheet->findChild<QWidget*>(qs("signatureClose"));
  ASSERT_NE(close, nullptr);
  // The tap is taken by the child inside the named widget, so the click has to go to that child.
  auto* tap = close->findChild<InkwellWidget*>();
  ASSERT_NE(tap, nullptr);
  r.click(tap);
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(r.root->top()->widget(), sheet) << "the caller decides when it goes";
  EXPECT_FALSE(shown->done);
}

TEST(PaymentScreenLoad, FailureShowsTheEmptyViewOnly) {
  // The rig's two default methods would bring up the method dialog after a successful load, which
  // makes its absence here meaningful.
  PaymentScreenRig r;
  r.open("missing");  // answered without data
  EXPECT_EQ(r.bloc->state().status, PaymentStatus::loadFail);
  EXPECT_TRUE(r.screen->emptyView()->isVisible());
  EXPECT_FALSE(r.screen->summary()->isVisible());
  EXPECT_TRUE(r.onPage()) << "no method dialog over a failed load";
}

// The cash handed over is typed at once, without a click: the Received field has the focus and
// shows the amount due selected, so the first digit replaces it; also once cash is chosen in
// the method dialog, whose closing hands the focus back to where it was before.
TEST(PaymentScreenMethods, CashIsTypedWithoutAClick) {
  for (const bool inDialog : {false, true}) {
    SCOPED_TRACE(inDialog ? "cash chosen in the method dialog" : "the one method");
    PaymentScreenRig r(inDialog ? cashAndCustom() : std::vector{namedMethod(Type::cash, "Cash")});
    r.hold(payable("o-1", 820));
    r.open("o-1");
    if (inDialog) {
      chooseInDialog(r, "Cash");
      ASSERT_TRUE(QTest::qWaitFor([&] { return r.onPage(); }, 2000));
    }
    QLineEdit* received = nullptr;
    // The field is looked up again at each poll because it may not exist yet when the wait begins;
    // the last pointer found serves the checks below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          auto* input = r.screen->findChild<PaymentInputWidget*>();
          received = input ? input->receivedField()->input() : nullptr;
          return received && received->hasFocus();
        },
        2000))
        << payment_test::WidgetRig::focusName().toStdString();
    EXPECT_EQ(received->selectedText(), qs("8.20"));
    // The digits are read as cents: 500 shows as 5.00 and reaches the state as 5 units. Had they
    // been added to the selected 8.20 instead of replacing it, the sum would be larger.
    QTest::keyClicks(QApplication::focusWidget(), qs("500"));
    EXPECT_EQ(received->text(), qs("5.00"));
    EXPECT_EQ(r.bloc->state().cashAdvance, 5);
  }
}

}  // namespace
}  // namespace zelmora
