// The change of payment method: the method codes, what the dialog offers and shows, what "Save
// change" hands on, its keyboard and contrast, and the flow from the manager's check to the
// request and the refresh.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_error_type.h"
#include "app/presentation/features/pos_order/sheets/change_payment_method_dialog.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"
#include "tests/app/presentation/features/payment/payment_dialog_rig.h"
#include "tests/app/presentation/features/pos_order/refund_sheet_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace change_payment_test {

using payment_test::qs;
using Type = PaymentMethodTypeEnum;

// A name of std::nullopt leaves the model's name unset, while "" sets an empty one. The code table
// below needs both, since a custom method has to come out without a code either way.
PaymentMethodModel shopMethod(Type type, std::optional<const char*> name, bool active = true) {
  PaymentMethodModel m;
  m.type = type;
  m.isActive = active;
  if (name) m.name = qs(*name);
  return m;
}

// Cash, a card, the counter terminal, the custom "Voucher", a custom method without a name and
// an inactive custom one.
std::vector<PaymentMethodModel> shopMethods() {
  // The tests rely on this order. The drop-down is expected to list the offered ones as Cash,
  // Counter terminal, Voucher, and the keyboard steps count their Down presses by it.
  return {shopMethod(Type::cash, std::nullopt),
          shopMethod(Type::credit, "Card"),
          shopMethod(Type::traditional_terminal, "Counter terminal"),
          shopMethod(Type::custom, "Voucher"),
          shopMethod(Type::custom, ""),
          shopMethod(Type::custom, "Old coupon", false)};
}

// Builds a succeeded payment. The amount is in cents, so 500 shows as "$5.00". A null id leaves
// tx.id unset, which completedOrder() uses for a payment that must not reach the dialog, and a
// method of std::nullopt stands for a payment whose method is unknown.
OrderTransaction paid(const char* id, std::optional<Type> method, double cents) {
  OrderTransaction tx;
  if (id) tx.id = qs(id);
  tx.status = OrderTransactionStatus::succeeded;
  tx.amount = cents;
  tx.paymentMethod = method;
  return tx;
}

// What the drop-down of row `index` offers and shows as chosen ("" for nothing).
struct RowView {
  QString title;
  QString amount;
  QString current;
  QStringList offered;
  QString chosen;
};

// The object names count from 0 while the titles count from 1, so row 0 is "Payment 1". An index
// past the last row gives nullptr, and the flow test uses that to prove that no third row was
// built.
QWidget* rowOf(QWidget* dialog, int index) {
  return dialog->findChild<QWidget*>(qs("transactionPaymentRow_%1").arg(index));
}
// The search starts at the row and not at the dialog, because the drop-down of each row has the
// same object name, "dropdown".
QComboBox* comboOf(QWidget* dialog, int index) {
  QWidget* row = rowOf(dialog, index);
  return row ? row->findChild<QComboBox*>(qs("dropdown")) : nullptr;
}
// Takes a snapshot of the texts, so it has to be called again after a key press to see the new
// choice. A missing row gives an empty view. A row that exists must hold the three labels and the
// drop-down.
RowView viewOf(QWidget* dialog, int index) {
  QWidget* row = rowOf(dialog, index);
  if (!row) return {};
  RowView v;
  v.title = row->findChild<ThemedLabel*>(qs("paymentTitle"))->text();
  v.amount = row->findChild<ThemedLabel*>(qs("paymentAmount"))->text();
  v.current = row->findChild<ThemedLabel*>(qs("currentPaymentMethod"))->text();
  QComboBox* combo = comboOf(dialog, index);
  for (int i = 0; i < combo->count(); ++i) v.offered << combo->itemText(i);
  // Index -1 is Qt's "no selection". It becomes an empty string, which the tests compare with
  // QString() when the payment's own method is not among the offered ones.
  v.chosen = combo->currentIndex() >= 0 ? combo->currentText() : QString();
  return v;
}

// Shows the dialog straight from the page, without the actions panel and the manager's check. What
// Save hands on piles up in `submitted`, and `shown` tells when the dialog's task has ended. The
// callback holds `this`, so the rig must stay where it is while a dialog is open.
struct ChangeDialogRig : payment_test::DialogRig {
  // Opens the dialog over the shop's methods for `payments`.
  void open(std::vector<OrderTransaction> payments) {
    shown = zelmora_test::start(ChangePaymentMethodDialog::show(
        page, shopMethods(),
        [this](std::vector<TransactionPaymentMethodChange> changes) {
          // One entry for each submission, so an empty `submitted` proves that nothing was handed
          // on and a second Save would show up as a second entry.
          submitted.push_back(std::move(changes));
        },
        std::move(payments)));
    waitShown();
  }
  ChangePaymentMethodDialog* dialog() const {
    return find<ChangePaymentMethodDialog>("changePaymentMethodDialog");
  }
  // The button can be off in two ways, as a disabled widget or through its own options, and it
  // counts as enabled only when neither applies.
  bool saveEnabled() const {
    ButtonContainer* save = dialog()->saveButton();
    return save->isEnabled() && !save->options().disabled;
  }
  // The pairs handed on by each submission, "id=code".
  std::vector<QStringList> sent() const {
    // One inner list for each submission, with the pairs in the order received. An id "tx-cash"
    // with the code "custom-Voucher" becomes "tx-cash=custom-Voucher", so a comparison covers the
    // grouping, the order and the codes at once.
    std::vector<QStringList> out;
    for (const auto& changes : submitted) {
      QStringList pairs;
      for (const auto& c : changes) pairs << c.id + u'=' + c.paymentMethod;
      out.push_back(pairs);
    }
    return out;
  }

  std::shared_ptr<zelmora_test::TaskOutcome<void>> shown;
  std::vector<std::vector<TransactionPaymentMethodChange>> submitted;
};

// Checks two mappings to the same kind of code: one from a method the shop offers, the other from
// a payment already made. They have to agree, "custom-Voucher" in both for example, or the dialog
// could not match a payment with its entry in the drop-down.
TEST(ChangePaymentMethodDialog, CodesOfMethodsAndOfPaymentsMade) {
  const struct {
    const char* name;
    PaymentMethodModel method;
    const char* code;
  } methods[] = {
      {"cash", shopMethod(Type::cash, std::nullopt), "cash"},
      {"terminal", shopMethod(Type::traditional_terminal, "Counter"), "traditional_terminal"},
      {"credit", shopMethod(Type::credit, "Card"), "credit"},
      {"named custom", shopMethod(Type::custom, "Voucher"), "custom-Voucher"},
      {"custom with an empty name", shopMethod(Type::custom, ""), ""},
      {"custom without a name", shopMethod(Type::custom, std::nullopt), ""},
      {"no type", PaymentMethodModel{}, ""},
  };
  for (const auto& c : methods) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChangePaymentMethodDialog::methodCode(c.method), qs(c.code));
  }

  // Varies just the three inputs that decide the code. As in shopMethod(), std::nullopt leaves a
  // field unset, which is a different case from an empty name.
  const auto made = [](std::optional<Type> method, std::optional<const char*> name,
                       std::optional<const char*> paymentType) {
    OrderTransaction tx = paid("t", method, 100);
    if (name) tx.paymentMethodName = qs(*name);
    if (paymentType) tx.paymentType = qs(*paymentType);
    return tx;
  };
  // The order of precedence, case by case: a custom payment goes by its name, then by a payment
  // type of the form "custom-Gift", and is plain "custom" if neither helps. Cash and credit ignore
  // the payment type, which counts by itself only when there is no method.
  const struct {
    const char* name;
    OrderTransaction transaction;
    const char* code;
  } payments[] = {
      {"named custom", made(Type::custom, "Voucher", std::nullopt), "custom-Voucher"},
      {"custom named by its type", made(Type::custom, "", "custom-Gift"), "custom-Gift"},
      {"custom without any name", made(Type::custom, std::nullopt, "finix"), "custom"},
      {"cash", made(Type::cash, "Cash", "custom-Gift"), "cash"},
      {"credit", made(Type::credit, std::nullopt, "finix"), "credit"},
      {"no method: the payment type", made(std::nullopt, std::nullopt, "finix"), "finix"},
      {"nothing", made(std::nullopt, std::nullopt, std::nullopt), ""},
  };
  for (const auto& c : payments) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChangePaymentMethodDialog::transactionMethodCode(c.transaction), qs(c.code));
  }
}

// Follows one cash and one card payment from opening to Save. The card is the special case: the
// dialog does not offer it as a new method, yet the payment has to keep it when the user leaves
// that row alone.
TEST(ChangePaymentMethodDialog, TwoPaymentsOneChangedSendsBothAndAnUnofferedOneShowsNothingChosen) {
  ChangeDialogRig rig;
  OrderTransaction card = paid("tx-card", Type::credit, 300);
  rig.open({paid("tx-cash", Type::cash, 500), card});
  ChangePaymentMethodDialog* dialog = rig.dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(rig.find<ThemedLabel>("changePaymentMethodTitle")->text(), qs("Change Payment Method"));
  EXPECT_EQ(rig.find<ThemedLabel>("selectNewPaymentMethod")->text(),
            qs("Select new payment method:"));
  // Active cash, the terminal and the named custom method; never the card, the nameless or the
  // inactive custom method.
  const QStringList offered = {qs("Cash"), qs("Counter terminal"), qs("Voucher")};
  const RowView cash = viewOf(dialog, 0);
  EXPECT_EQ(cash.title, qs("Payment 1"));
  EXPECT_EQ(cash.amount, qs("$5.00"));
  EXPECT_EQ(cash.current, qs("Current payment method: Cash"));
  EXPECT_EQ(cash.offered, offered);
  EXPECT_EQ(cash.chosen, qs("Cash"));
  const RowView byCard = viewOf(dialog, 1);
  EXPECT_EQ(byCard.title, qs("Payment 2"));
  EXPECT_EQ(byCard.amount, qs("$3.00"));
  EXPECT_EQ(byCard.current, qs("Current payment method: Card")) << "the shop's name of it";
  EXPECT_EQ(byCard.offered, offered);
  EXPECT_EQ(byCard.chosen, QString()) << "not offered: nothing chosen";
  // Save is on although the second row shows nothing chosen, because the untouched card payment
  // still has its own code, "credit", to send.
  EXPECT_TRUE(rig.saveEnabled());

  rig.screenshot(qs("change_payment_method_dialog.png"));
  // The helper lists the texts that fail the contrast check, so an empty list is a pass and a
  // failure prints the texts concerned.
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());

  // The cash payment becomes the voucher, by keyboard as a person would.
  QComboBox* first = comboOf(dialog, 0);
  first->setFocus(Qt::TabFocusReason);
  // Each Down moves the choice by one entry without opening the list: from Cash to Counter
  // terminal, then to Voucher.
  QTest::keyClick(first, Qt::Key_Down);
  QTest::keyClick(first, Qt::Key_Down);
  EXPECT_EQ(viewOf(dialog, 0).chosen, qs("Voucher"));
  // The selections are keyed by the payment's id and not by its row, and they hold the code that
  // is sent, not the text that is shown.
  EXPECT_EQ(dialog->selections().at(qs("tx-cash")), qs("custom-Voucher"));
  rig.tap("saveChangeButton");
  // The opener's page alone is depth 1 and the open dialog makes it 2.
  EXPECT_EQ(rig.root->depth(), 1) << "saved: closed";
  // One submission with both payments in row order: the changed one with its new code and the
  // untouched card with its old one.
  EXPECT_EQ(rig.sent(),
            (std::vector<QStringList>{{qs("tx-cash=custom-Voucher"), qs("tx-card=credit")}}));
  // The task of show() ends a little after the page is popped, so the wait keeps the event loop
  // running for up to two seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.shown->done; }, 2000));
}

// Built in the smallest and the largest window, at that window's scale: nothing cut.
TEST(ChangePaymentMethodDialog, AtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    ChangeDialogRig rig;
    // The size has to be set before the dialog opens, since the dialog is built at the scale of
    // the window it finds.
    zelmora_test::useWindowSize(rig.root, size);
    rig.open({paid("tx-cash", Type::cash, 500), paid("tx-card", Type::credit, 300)});
    ASSERT_NE(rig.dialog(), nullptr);
    zelmora_test::edgeShot(rig.root, qs("change_payment_method_dialog"));
    // Popping the page closes the dialog without a Save. Waiting for its task keeps the coroutine
    // from outliving this round's rig and window.
    rig.root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.shown->done; }, 2000));
  }
}

// One payment without a method is enough to block Save for the whole dialog, even though the
// terminal payment beside it is complete.
TEST(ChangePaymentMethodDialog, APaymentWithoutAMethodKeepsSaveDisabledUntilOneIsChosen) {
  ChangeDialogRig rig;
  OrderTransaction unknown = paid("tx-x", std::nullopt, 250);
  OrderTransaction terminal = paid("tx-t", Type::traditional_terminal, 100);
  rig.open({unknown, terminal});
  ChangePaymentMethodDialog* dialog = rig.dialog();
  ASSERT_NE(dialog, nullptr);
  // With neither a method nor a payment type the code is "", so nothing follows the colon.
  EXPECT_EQ(viewOf(dialog, 0).current, qs("Current payment method: "));
  EXPECT_EQ(viewOf(dialog, 0).chosen, QString());
  EXPECT_EQ(viewOf(dialog, 1).current, qs("Current payment method: Counter terminal"));
  EXPECT_FALSE(rig.saveEnabled());
  // Return and a direct submit() both go past the disabled button, so submit() itself has to
  // refuse while a payment has no code.
  QTest::keyClick(dialog, Qt::Key_Return);
  dialog->submit();
  EXPECT_EQ(rig.root->depth(), 2) << "nothing to send: it stays";
  EXPECT_TRUE(rig.submitted.empty());

  QComboBox* combo = comboOf(dialog, 0);
  combo->setFocus(Qt::TabFocusReason);
  // Nothing is chosen yet, so the first Down goes from index -1 to index 0, which is Cash.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(viewOf(dialog, 0).chosen, qs("Cash"));
  EXPECT_TRUE(rig.saveEnabled());
  // Return in the drop-down is Save change.
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(rig.root->depth(), 1);
  // The terminal payment was never touched and is still sent, under the code it came with.
  EXPECT_EQ(rig.sent(),
            (std::vector<QStringList>{{qs("tx-x=cash"), qs("tx-t=traditional_terminal")}}));
}

// Opens the same eight payments three times, once for each way out. Every way has to drop a change
// already made in a drop-down and hand nothing on.
TEST(ChangePaymentMethodDialog, SizesTabOrderAndClosingWithoutSaving) {
  std::vector<OrderTransaction> many;
  // Eight payments, "tx-0" to "tx-7", are enough rows to exceed the list's height limit, so that
  // its scrolling can be checked.
  for (int i = 0; i < 8; ++i)
    many.push_back(paid(qPrintable(qs("tx-%1").arg(i)), Type::cash, 100 + i));
  for (const char* close : {"escape", "back", "outside"}) {
    SCOPED_TRACE(close);
    ChangeDialogRig rig;
    rig.open(many);
    ChangePaymentMethodDialog* dialog = rig.dialog();
    ASSERT_NE(dialog, nullptr);
    // The sizes are read only once the dialog has come to rest.
    rig.settle();
    EXPECT_EQ(rig.popup()->box()->width(), Scale::px(Scale::w(560)));
    auto* scroll = rig.find<QScrollArea>("paymentRowsScroll");
    // At its limit the list is exactly 420 units high. The scale turns units into pixels, so the
    // expected value goes through the same conversion.
    EXPECT_EQ(scroll->height(), Scale::px(Scale::w(420))) << "eight rows scroll";
    EXPECT_EQ(rig.find<QWidget>("paymentRows")->layout()->spacing(), Scale::px(Scale::w(12)));

    // Tab goes through each drop-down and its arrow, then Back and Save change.
    QComboBox* last = comboOf(dialog, 7);
    ASSERT_NE(last, nullptr);
    scroll->ensureWidgetVisible(last);
    // Three Tab presses give four names, because the walk begins with the widget it starts on. The
    // last row is used since the footer buttons come right after it.
    const QStringList walk = payment_test::WidgetRig::tabWalk(last, 3);
    EXPECT_EQ(walk,
              (QStringList{qs("dropdown"), qs("arrow"), qs("backButton"), qs("saveChangeButton")}));
    QTest::keyClick(comboOf(dialog, 2), Qt::Key_Down);  // a change that is then dropped
    // `close` is a plain char pointer. Wrapping the literal in std::string compares the text and
    // not the addresses.
    if (close == std::string("escape"))
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (close == std::string("back"))
      rig.tap("backButton");
    else
      rig.tapOutside();
    EXPECT_EQ(rig.root->depth(), 1);
    EXPECT_TRUE(rig.submitted.empty());
  }
}

// ---- the flow ----

PosOrder completedOrder() {
  // Five transactions, of which two may be changed: tx-cash and tx-card. The tip drops out by its
  // type, tx-failed by its status and the last one by its missing id. tx-cash gets no transaction
  // type here, so a payment must not need one to be listed.
  PosOrder o = refund_test::refundableOrder("o-7");
  o.createdAt = DateTime::utc(2026, 3, 2, 10);
  OrderTransaction tip = paid("tx-tip", Type::cash, 100);
  tip.transactionType = TransactionTypeEnum::tip;
  OrderTransaction failed = paid("tx-failed", Type::cash, 800);
  failed.status = OrderTransactionStatus::failed;
  OrderTransaction card = paid("tx-card", Type::credit, 300);
  card.transactionType = TransactionTypeEnum::payment;
  // tx-cash has to stay first, because the manager test rewrites orderTransactions[0] to tell the
  // changed order from the old one.
  o.orderTransactions = {paid("tx-cash", Type::cash, 500), card, tip, failed,
                         paid(nullptr, Type::cash, 50)};
  return o;
}

// Adds to the refund rig what this flow needs: a settings cubit that knows shopMethods() and a
// history cubit. A test signs in, sets the manager's answer and the fake server's, builds the
// panel, and then starts handleChangePayment().
struct ChangeFlowRig : refund_test::RefundSheetRig {
  ChangeFlowRig() {
    // The base rig's cubit is closed before its pointer is replaced, so it is not dropped while
    // still open.
    setting->close();
    PaymentSetting payment;
    payment.methods = shopMethods();
    setting =
        std::make_shared<SettingCubit>(SettingCubitDeps{}, SettingState{.paymentSetting = payment});
  }
  // The destructor body runs before the members and the base rig are destroyed, so the cubit
  // closes while the interactor it reads from still exists.
  ~ChangeFlowRig() { orders->close(); }

  // The order goes into the rig's holder before the panel is built on it. The host becomes the
  // panel's parent and owns it, which lets a test close the panel by deleting the host.
  PosOrderActions* panel(const PosOrder& order) {
    refund.hold(order);
    PosOrderActionsDeps deps = actionsDeps();
    deps.orders = orders;
    deps.isDetail = true;
    return new PosOrderActions(host, std::move(deps));
  }
  // Gives nullptr both without a popup and with a popup of another kind, so the tests can poll it
  // until the manager's check has given way to the dialog.
  ChangePaymentMethodDialog* changeDialog() const {
    BasePopup* popup = dialog();
    return popup ? popup->findChild<ChangePaymentMethodDialog*>() : nullptr;
  }
  // The toasts as "title|message", newest first.
  std::vector<QString> titledToasts() const {
    // A toast without a title starts with the bar, as in "|Payment method invalid". The full text
    // is read because the visible label may be shortened to fit.
    std::vector<QString> out;
    for (ToastWidget* toast : ToastHost::of(root)->toasts())
      out.push_back((toast->titleLabel() ? toast->titleLabel()->fullText() : QString()) + u'|' +
                    toast->messageLabel()->fullText());
    return out;
  }

  // The base is constructed first, so its interactor exists by now. The panel's flow and the
  // history share this one fake, and an order changed in it is what the history reads next.
  std::shared_ptr<PosOrderCubit> orders = std::make_shared<PosOrderCubit>(refund.interactor);
};

// Even a manager who may skip the PIN is asked once, and the request carries the id the check
// returned. A dismissed check has to end the flow before any dialog, request, refresh or toast.
TEST(PosOrderActionsChangePayment, AManagerIsAlwaysAskedThenEveryPaymentIsSentUnderHim) {
  const struct {
    const char* name;
    std::vector<UserPermissionEnum> rights;
    const char* manager;  // "" dismisses the check
  } cases[] = {
      {"a kiosk manager who may skip the PIN",
       {UserPermissionEnum::kiosk_manager, UserPermissionEnum::kiosk_by_pass_verify_pin},
       "mgr-3"},
      {"a cashier", {UserPermissionEnum::kiosk_payment}, "mgr-3"},
      {"check dismissed", {UserPermissionEnum::kiosk_manager}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeFlowRig rig;
    rig.signIn(c.rights);
    rig.prompt->answer = qs(c.manager);
    PosOrder order = completedOrder();
    // Besides answering yes, the fake server stores a changed copy of the order. The dialog below
    // sends the methods unchanged, so the name "Voucher" can reach the history only through a
    // fresh read of that copy.
    rig.refund.interactor->changePayment.answer = [&rig, order](const auto&) {
      PosOrder changed = order;
      changed.orderTransactions[0].paymentMethod = Type::custom;
      changed.orderTransactions[0].paymentMethodName = qs("Voucher");
      rig.refund.interactor->orders[qs("o-7")] = changed;
      return refund_test::answeredWith(true);
    };
    PosOrderActions* actions = rig.panel(order);
    auto flow = zelmora_test::start(actions->handleChangePayment());
    EXPECT_EQ(rig.prompt->asked, 1);
    // An empty manager string begins with its terminating zero, which marks the dismissed case.
    if (!*c.manager) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return flow->done; }, 2000));
      EXPECT_EQ(rig.changeDialog(), nullptr);
      EXPECT_TRUE(rig.refund.interactor->changePayment.calls.empty());
      EXPECT_TRUE(rig.refreshes.empty());
      EXPECT_TRUE(rig.toasts().empty());
      continue;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.changeDialog() != nullptr; }, 2000));
    ChangePaymentMethodDialog* dialog = rig.changeDialog();
    // Only the paid payments with an id: no tip, no failed one.
    EXPECT_NE(rowOf(dialog, 1), nullptr);
    EXPECT_EQ(rowOf(dialog, 2), nullptr);
    // The popup has to be at rest before the click, or the button could still be moving under the
    // pointer.
    rig.waitStill();
    rig.click(dialog->saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.refreshes.empty(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return flow->done; }, 2000));
    EXPECT_FALSE(rig.host->loaderVisible());
    ASSERT_EQ(rig.refund.interactor->changePayment.calls.size(), 1u);
    const auto& call = rig.refund.interactor->changePayment.calls[0];
    // The approver is the manager from the check, not the user who signed in.
    EXPECT_EQ(call.approvedById, qs("mgr-3"));
    EXPECT_EQ(call.orderId, qs("o-7"));
    ASSERT_EQ(call.changes.size(), 2u) << "unchanged ones too";
    EXPECT_EQ(call.changes[0].id, qs("tx-cash"));
    EXPECT_EQ(call.changes[0].paymentMethod, qs("cash"));
    EXPECT_EQ(call.changes[1].id, qs("tx-card"));
    EXPECT_EQ(call.changes[1].paymentMethod, qs("credit"));
    EXPECT_EQ(rig.titledToasts(), std::vector<QString>{qs("|Changed payment method successfully")});
    // Exactly one refresh, with true.
    EXPECT_EQ(rig.refreshes, std::vector<bool>{true});
    // The history's row is read again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rig.orders->state().mapOrders && !rig.orders->state().mapOrders->empty(); },
        3000));
    const PosOrder& row = rig.orders->state().mapOrders->at(0).orders->at(0);
    EXPECT_EQ(row.orderTransactions[0].paymentMethodName, qs("Voucher"));
  }
}

// Both cases go through the check and the dialog, and part only after Save. The refused one gets
// the server's answer, the stale one is stopped before the request. Neither refreshes, and both
// have to lower the loader.
TEST(PosOrderActionsChangePayment, ARefusalShowsItsTextAndAStaleOrderItsNotice) {
  const struct {
    const char* name;
    bool stale;
    std::vector<QString> toasts;
  } cases[] = {
      {"refused", false, {qs("|Payment method invalid")}},
      {"changed meanwhile", true, {qs("Notification|") + msg(PosOrderErrorType::order_changed)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeFlowRig rig;
    rig.signIn({});
    rig.prompt->answer = qs("mgr-3");
    // The return type is written out because the body only throws, and the compiler would
    // otherwise deduce void. In the stale case this answer must not be reached at all.
    rig.refund.interactor->changePayment.answer = [](const auto&) -> BaseResponse<bool> {
      throw payment_test::serverRefusal(
          R"({"error":"payment_method_invalid","message":"Payment method invalid"})");
    };
    PosOrderActions* actions = rig.panel(completedOrder());
    // The panel still holds the completed order while the interactor now serves a refunded one,
    // which is the mismatch the flow has to notice.
    if (c.stale) {
      PosOrder moved = completedOrder();
      moved.status = OrderStatusEnum::refunded;
      rig.refund.interactor->orders[qs("o-7")] = moved;
    }
    auto flow = zelmora_test::start(actions->handleChangePayment());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.changeDialog() != nullptr; }, 2000));
    rig.waitStill();
    rig.click(rig.changeDialog()->saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 3000));
    EXPECT_FALSE(rig.host->loaderVisible());
    EXPECT_EQ(rig.titledToasts(), c.toasts);
    EXPECT_TRUE(rig.refreshes.empty());
    // No call for the stale order, one for the refused change.
    EXPECT_EQ(rig.refund.interactor->changePayment.calls.size(), c.stale ? 0u : 1u);
  }
}

// The panel closes while the change is on its way: no toast and no refresh, and the overlay it
// raised does not stay over the window.
TEST(PosOrderActionsChangePayment, APanelGoneMeanwhileEndsQuietlyAndDropsItsOverlay) {
  ChangeFlowRig rig;
  rig.signIn({});
  rig.prompt->answer = qs("mgr-3");
  zelmora_test::CoroGate server;
  // The request stops at the gate until server.open(), which keeps it under way while the panel is
  // deleted.
  rig.refund.interactor->changePayment.gates = {&server};
  rig.refund.interactor->changePayment.answer = [](const auto&) {
    return refund_test::answeredWith(true);
  };
  PosOrderActions* actions = rig.panel(completedOrder());
  auto flow = zelmora_test::start(actions->handleChangePayment());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.changeDialog() != nullptr; }, 2000));
  rig.waitStill();
  rig.click(rig.changeDialog()->saveButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasWaiters(); }, 3000));
  EXPECT_TRUE(LoadingOverlay::instance().visible());
  // Deleting the host takes the panel with it. The rig's pointer is cleared at once because it
  // would otherwise point to a deleted widget.
  delete rig.host;
  rig.host = nullptr;
  server.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !LoadingOverlay::instance().visible(); }, 3000));
  // Something that must not happen cannot be polled for, so a late toast or refresh gets 50 ms to
  // show itself.
  QTest::qWait(50);
  EXPECT_TRUE(rig.toasts().empty());
  EXPECT_TRUE(rig.refreshes.empty());
  // The request did go out once. Only what would have followed it is dropped.
  EXPECT_EQ(rig.refund.interactor->changePayment.calls.size(), 1u);
}

}  // namespace change_payment_test
}  // namespace zelmora
