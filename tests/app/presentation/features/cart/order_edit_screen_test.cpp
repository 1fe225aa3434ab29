// The phone order editor over the real order, cart and discount holders: its line sections and
// their collapse, the phone lines, what a save, a recall and leaving do to the route and the
// edit, the header's type and table, keyboard, contrast and pictures at both phone sizes.

#include "app/presentation/features/cart/screens/order_edit_screen.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>

#include "app/common/utils/money_utils.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_item_mobile_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_item_mobile_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"
#include "app/presentation/widgets/order/order_edit_floating_action_widget.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"

namespace zelmora::cart_view_test {
namespace {

using order_test::orderLine;
using order_test::placedOrder;

// Tea 2 (one voided in this edit, "wrong"), cake 1.
Order phoneOrderWithAVoid() {
  Order o = placedOrder();
  // This counts the units voided, not the units left: of two teas, 1 leaves one active and one
  // voided, so a single order line feeds two sections of the screen.
  o.orderItems[0].deleteQty = 1;
  o.orderItems[0].reason = qs("wrong");
  return o;
}

// Holds what a test reads after the screen has acted: the payments it asked for, the times it
// opened the add page, and the outcome of its route. The gate keeps a payment open for as long as
// a test wants to look at the editor behind it.
class OrderEditScreenTest : public CartViewRig {
 protected:
  OrderEditScreenTest() { root->resize(390, 844); }
  // The screen's callbacks capture this fixture, so every route above the first is popped while
  // the gate, the payments and the outcome still exist. Members are destroyed after this body has
  // run.
  ~OrderEditScreenTest() override {
    while (root->depth() > 1) root->pop();
    QApplication::processEvents();
  }

  // The screen as the top route over a page that awaits its result.
  OrderEditScreen* open(bool fromPayment = false) {
    // Each call pushes a new screen and replaces the outcome. The returned pointer is good only
    // while that route lives, so a test that opens again must take the new pointer.
    OrderEditScreenDeps d;
    d.view = deps();
    // The arguments are stored before the wait, so a test can read them while the editor is still
    // suspended. Opening the gate plays the part of the user leaving the payment page.
    d.openPayment = [this](PaymentArgs args) -> QCoro::Task<> {
      payments.push_back(args);
      co_await paymentGate->wait();
    };
    d.openAddItems = [this] { ++addItemsOpened; };
    auto* screen = new OrderEditScreen(std::move(d), fromPayment);
    // The push is started but not waited for, since it finishes only when the route is popped. Its
    // result lands in the shared outcome, where the test can poll it.
    result = zelmora_test::start(root->push<bool>(
        std::make_unique<Route>(RouteSettings{RouteName::editOrder}, [screen] { return screen; })));
    root->show();
    // Keyboard tests ask the application for its focus widget, which is null unless a window is
    // active, so the window is exposed and activated before the screen is handed back.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    QApplication::processEvents();
    return screen;
  }

  QString topRoute() const { return root->top() ? root->top()->settings().name : QString(); }
  static QStringList ids(const std::vector<OrderEditItemMobileWidget*>& rows) {
    QStringList out;
    // A line without an id gives an empty string instead of being dropped, so the list stays as
    // long as the row list and a comparison also checks the number of rows.
    for (auto* row : rows) out << row->line().id.value_or(QString());
    return out;
  }
  QStringList toastTexts() {
    QStringList out;
    // Without a toast host the list is empty. Callers read it with value(0), which then gives an
    // empty string, so a missing toast fails the comparison instead of crashing.
    if (auto* host = ToastHost::of(root))
      for (auto* toast : host->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }
  BottomOrderInfoMobileWidgetV2* bar(OrderEditScreen* s) { return s->footer()->panel(); }
  // The popped screen destroyed and what it sends on its way out taken.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      // Qt does not run deferred deletes from a plain processEvents at this level, so they are
      // sent by hand. The rounds repeat because a destroyed screen can post further events that
      // need a turn of their own.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QApplication::processEvents();
    }
  }
  // Being done is not enough, as leaving with Escape also completes the push. The value must be
  // there and must be true.
  bool closedWithTrue() const { return result->done && result->value && *result->value == true; }

  std::vector<PaymentArgs> payments;
  // Kept by pointer so that a loop can put a new, closed gate in place once the old one has been
  // opened.
  std::unique_ptr<cart_test::CoroGate> paymentGate = std::make_unique<cart_test::CoroGate>();
  int addItemsOpened = 0;
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> result;
};

TEST_F(OrderEditScreenTest, CollapsedShowsTheFirstActiveLineAndMoreShowsAllThreeSections) {
  signIn({UserPermissionEnum::kiosk_by_pass_verify_pin});
  ASSERT_EQ(load(phoneOrderWithAVoid()), qs("none"));
  // Lines added during an edit go to the cart holder, not into the order, and the screen lists
  // them in its section of new rows.
  cart->add(AddItemEvent{cart_test::line("juice", 15000, 2), false, {}});
  auto* s = open();
  // One void and one new line exist already, yet collapsed the card holds a single active row and
  // leaves the other two sections empty.
  EXPECT_EQ(ids(s->activeRows()), (QStringList{qs("l1")}));
  EXPECT_TRUE(s->voidedRows().empty());
  EXPECT_TRUE(s->newRows().empty());
  ASSERT_TRUE(s->showMore()->isVisibleTo(s));

  s->onShowAllItems();
  // The tea voided in part is listed twice: what is left and what this edit voids.
  EXPECT_EQ(ids(s->activeRows()), (QStringList{qs("l1"), qs("l2")}));
  EXPECT_EQ(ids(s->voidedRows()), (QStringList{qs("l1")}));
  ASSERT_EQ(s->newRows().size(), 1u);
  EXPECT_EQ(s->newRows()[0]->line().id, qs("juice"));
  // Two teas less one voided is 1 left, and the voided part is also 1, so both rows of line l1
  // read "1x".
  EXPECT_EQ(s->activeRows()[0]->quantityBox()->text(), qs("1x"));
  EXPECT_EQ(s->voidedRows()[0]->quantityBox()->text(), qs("1x"));

  // The same call folds the card again, so it is a toggle and not a one-way expansion.
  s->onShowAllItems();
  EXPECT_EQ(s->activeRows().size(), 1u);
  // With every line voided, the collapsed card shows the first voided one.
  bloc->add(OrderRemoveOrderItemEvent{qs("l1"), qs("wrong"), 1, 0, {}, {}});
  // Voids add up: l1 had 1 of 2 voided and the event before brought it to 2 of 2, and this one
  // takes the single cake. No active row is left, so the card falls back to the voided section.
  bloc->add(OrderRemoveOrderItemEvent{qs("l2"), qs("wrong"), 1, 0, {}, {}});
  EXPECT_TRUE(s->activeRows().empty());
  EXPECT_EQ(ids(s->voidedRows()), (QStringList{qs("l1")}));
}

TEST_F(OrderEditScreenTest, TheRowsAndTheFooterShowTheOrdersOneSummary) {
  signIn({});
  ASSERT_EQ(load(phoneOrderWithAVoid()), qs("none"));
  // Amounts are in minor units: 2 x 15000 = 30000, the $300.00 that the sum below counts for the
  // juices.
  cart->add(AddItemEvent{cart_test::line("juice", 15000, 2), false, {}});
  auto* s = open();
  const OrderSummaryRows rows = bloc->summaryRows();
  // The expected texts come from the holder's own summary, so a total worked out separately by the
  // screen would show up as a difference. The discount carries a minus sign even when it is
  // nothing.
  const std::vector<OrderEditScreen::TotalRow> expected = {
      {qs("Sub-total"), formatCurrency(rows.subTotal)},
      {qs("Extra fee"), formatCurrency(rows.extraFee)},
      {qs("Discount"), qs("-") + formatCurrency(rows.discount)},
      {qs("Tax amount"), formatCurrency(rows.tax)},
      {qs("Total amount"), formatCurrency(rows.total)}};
  EXPECT_EQ(s->totalRows(), expected);
  // Tea 1 left ($300.00), cake ($200.00), two juices ($300.00).
  EXPECT_EQ(formatCurrency(rows.subTotal), formatCurrency(80000));
  // The footer is checked against the same summary as the rows, so the two places cannot drift
  // apart on one screen.
  EXPECT_EQ(bar(s)->totalText(), formatCurrency(rows.total));
  EXPECT_EQ(bar(s)->mainTitle(), qs("Payment"));
  EXPECT_EQ(bar(s)->secondTitle(), qs("Save change"));
}

TEST_F(OrderEditScreenTest, SaveChangeSavesEndsTheEditAndClosesWithTrue) {
  signIn({});
  ASSERT_EQ(load(), qs("none"));
  auto* s = open();
  click(bar(s)->secondButton());
  // The save has already reached the interactor when the click returns. Closing the route takes
  // turns of the event loop, hence the bounded wait that follows.
  ASSERT_EQ(interactor->saves.size(), 1u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  EXPECT_TRUE(closedWithTrue());
  EXPECT_FALSE(bloc->isEditOrder());
  EXPECT_TRUE(payments.empty());
  // The toast is looked up on the root window, so it can still be read after the editor's route
  // has closed.
  EXPECT_EQ(toastTexts().value(0), qs("Edit order successfully!"));
}

TEST_F(OrderEditScreenTest, PaymentAfterTheSaveClosesOnlyWhenPaymentIsLeftAndTheEditIsTheSame) {
  signIn({});
  // Both passes leave payment in the same way. They differ in whether the edit was replaced while
  // payment was open, which decides if the waiting editor may close itself.
  for (const bool newEdit : {false, true}) {
    SCOPED_TRACE(newEdit ? "a new edit meanwhile" : "the same edit");
    ASSERT_EQ(load(), qs("none"));
    payments.clear();
    auto* s = open();
    click(bar(s)->mainButton());
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].orderId, qs("o1"));
    EXPECT_FALSE(payments[0].isGiftCardOrder);
    EXPECT_FALSE(result->done) << "the editor waits for payment";
    EXPECT_TRUE(bloc->isEditOrder()) << "the edit stays while payment is open";
    if (newEdit) {
      // Order o1's edit ends and o2's begins while the editor is still suspended on the gate, so
      // it wakes up to an edit that is not its own.
      bloc->add(ResetOrderEvent{});
      ASSERT_EQ(load(placedOrder("o2")), qs("none"));
    }
    paymentGate->open();
    QApplication::processEvents();
    if (!newEdit) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
      EXPECT_TRUE(closedWithTrue());
      // The edit is ended on the screen's way out, so the check has to wait until the popped
      // screen is really destroyed.
      settle();
      EXPECT_FALSE(bloc->isEditOrder()) << "closing ends the edit";
    } else {
      EXPECT_FALSE(result->done);
      // This editor did not close itself, so the test pops it. Its departure must not reset o2,
      // which it never saved.
      root->pop();
      settle();
      ASSERT_TRUE(bloc->isEditOrder()) << "leaving the old editor keeps the newer edit";
      EXPECT_EQ(order().id, qs("o2"));
      bloc->add(ResetOrderEvent{});
    }
    // The old gate is open by now and its waiter has resumed, so it can go. The next pass needs a
    // closed one to hold its payment.
    paymentGate = std::make_unique<cart_test::CoroGate>();
  }
}

TEST_F(OrderEditScreenTest, LeavingEndsTheEditItShowedButNotOneStartedAfterItEnded) {
  signIn({});
  ASSERT_EQ(load(), qs("none"));
  open();
  // Focus arrives through the event loop, and the key press on the next line would otherwise be
  // sent to a null widget.
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 2000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000)) << "Escape leaves";
  settle();
  EXPECT_FALSE(bloc->isEditOrder()) << "leaving ends the edit";

  ASSERT_EQ(load(), qs("none"));
  auto* s = open();
  click(bar(s)->secondButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  // The saved editor must be gone before the next order is loaded, so that nothing it sends while
  // leaving falls into the new edit.
  settle();
  // A newer edit started after the saved one ended: an editor still open would not end it.
  ASSERT_EQ(load(placedOrder("o2")), qs("none"));
  auto* again = open();
  // The o2 edit ends under an open editor, and the events are run so that the editor can take
  // notice. The o3 edit that follows does not belong to it, so popping it must leave o3 in place.
  bloc->add(ResetOrderEvent{});
  QApplication::processEvents();
  ASSERT_EQ(load(placedOrder("o3")), qs("none"));
  root->pop();
  settle();
  (void)again;
  ASSERT_TRUE(bloc->isEditOrder());
  EXPECT_EQ(order().id, qs("o3"));
}

TEST_F(OrderEditScreenTest, ACompletedOrderCancelsInPlaceAndEditRecallsAndCloses) {
  signIn({});
  Order done = placedOrder();
  done.status = OrderStatusEnum::completed;
  ASSERT_EQ(load(done), qs("none"));
  auto* s = open();
  EXPECT_EQ(bar(s)->mainTitle(), qs("Edit"));
  EXPECT_EQ(bar(s)->secondTitle(), qs("Cancel"));
  // On a completed order the main button recalls the order instead of saving and paying, and a
  // successful recall closes the route with true just as a save does.
  click(bar(s)->mainButton());
  ASSERT_EQ(interactor->recalls.size(), 1u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  EXPECT_TRUE(closedWithTrue());
  EXPECT_EQ(toastTexts().value(0), qs("Edit order successfully!"));

  ASSERT_EQ(load(done), qs("none"));
  s = open();
  // Cancel differs from "Save change": it ends the edit but does not pop the route, so the push is
  // still pending and the editor is still on top.
  click(bar(s)->secondButton());
  EXPECT_FALSE(bloc->isEditOrder()) << "Cancel ends the edit";
  EXPECT_FALSE(result->done) << "and the screen stays until back";
  EXPECT_EQ(topRoute(), RouteName::editOrder);
}

TEST_F(OrderEditScreenTest, TheHeaderChangesTheOrdersTypeAndASaveWithoutATableOpensThePicker) {
  signIn({});
  Order o = placedOrder();
  // Id and name are both cleared, so the header falls back to its plain "Table" text and the save
  // has no table to send.
  o.tableId.reset();
  o.tableName.reset();
  ASSERT_EQ(load(o), qs("none"));
  auto* s = open();
  CartHeaderInfoMobileWidget* info = s->header()->info();
  EXPECT_EQ(info->cartTabs(), nullptr) << "no strip of carts over an order";
  EXPECT_FALSE(info->guestButton()->isVisibleTo(info));
  EXPECT_EQ(info->tableText(), qs("Table"));
  click(bar(s)->secondButton());
  EXPECT_EQ(modals->ops(), QStringList{qs("table")});
  EXPECT_TRUE(interactor->saves.empty());
  TableInfo t2;
  t2.id = qs("t2");
  t2.name = qs("T2");
  // Calling the recorded callback plays the user's pick. It stores the table in the edit, and the
  // header follows from there.
  modals->calls.back().onTable(t2);
  EXPECT_EQ(info->tableText(), qs("T2"));

  QWidget* toGo = nullptr;
  // The tab is searched by object name, so the test does not depend on the order of the tabs. The
  // null check comes before the click.
  for (auto* tab : info->typeTabs()->tabs())
    if (tab->objectName() == qs("tab_CartType.toGo")) toGo = tab;
  ASSERT_NE(toGo, nullptr);
  click(toGo);
  EXPECT_TRUE(bloc->metadata().toGo);
  EXPECT_EQ(bloc->metadata().tableName, qs("T2")) << "only the type changes";
  EXPECT_TRUE(info->ticketButton()->isVisibleTo(info));
  EXPECT_FALSE(cart->activeCart().type == CartType::toGo) << "the sale cart is not touched";

  click(s->addItemButton());
  EXPECT_EQ(addItemsOpened, 1);
}

TEST_F(OrderEditScreenTest, PhoneLinesVoidUndoDuplicateAndOpenAsTheTabletRowsDo) {
  signIn({UserPermissionEnum::kiosk_by_pass_verify_pin});
  Order o = phoneOrderWithAVoid();
  o.orderItems[0] = order_test::teaLine();
  // Three teas less one voided leaves two: the row reads "2x", its total is for two, and its two
  // pearls a tea come to 2 x 2 = 4.
  o.orderItems[0].qty = 3;
  o.orderItems[0].deleteQty = 1;
  o.orderItems[0].reason = qs("wrong");
  ASSERT_EQ(load(o), qs("none"));
  // Made before the screen opens, so it covers both the opening and the unfolding of the rows.
  zelmora_test::StrayWindows strays;
  auto* s = open();
  s->onShowAllItems();
  EXPECT_TRUE(strays.shown().isEmpty()) << strays.shown().join(u',').toStdString();
  OrderEditItemMobileWidget* active = s->activeRows()[0];
  OrderEditItemMobileWidget* voided = s->voidedRows()[0];
  EXPECT_EQ(active->quantityBox()->text(), qs("2x"));
  EXPECT_EQ(active->totalText(),
            formatCurrency(editOrderItemDisplayTotal(order().orderItems[0], 2, bloc->pricing())));
  // Two pearls a tea, for the two left.
  EXPECT_TRUE(active->detailTexts().join(u'|').contains(qs("4")))
      << active->detailTexts().join(u'|').toStdString();
  EXPECT_NE(active->duplicateButton(), nullptr);
  EXPECT_EQ(active->undoButton(), nullptr);
  EXPECT_TRUE(voided->nameLabel()->font().strikeOut());
  EXPECT_EQ(voided->slidable(), nullptr) << "a voided line does not swipe";
  EXPECT_TRUE(voided->detailTexts().contains(qs("Reason  wrong")))
      << voided->detailTexts().join(u'|').toStdString();

  active->handleVoid();
  EXPECT_EQ(modals->ops().value(0), qs("void"));
  EXPECT_EQ(modals->calls[0].orderLine->id, qs("l1"));

  click(active->row());
  ASSERT_TRUE(QTest::qWaitFor([&] { return modals->ops().contains(qs("product")); }, 2000));
  EXPECT_TRUE(modals->calls.back().isEdit);
  // The product sheet gets the 2 units still active, not the 3 that were ordered. It opens after a
  // delay, so the wait above comes first.
  EXPECT_EQ(modals->calls.back().line->quantity, 2);

  click(voided->undoButton());
  // The order is read here and not the row, because undoing the void takes away the reason for the
  // voided row to exist.
  EXPECT_EQ(order().orderItems[0].deleteQty.value_or(0), 0);
}

TEST_F(OrderEditScreenTest, TheAddedBarCountsTheUnitsAddedAndWhatTheyComeTo) {
  ASSERT_EQ(load(), qs("none"));
  // The bar is mounted alone, without the editor. The local name hides the fixture's helper of the
  // same name, which needs an open screen.
  auto* bar = mount(new OrderEditFloatingActionWidget(bloc, [] {}));
  cart->add(AddItemEvent{cart_test::line("juice", 15000, 1), false, {}});
  EXPECT_EQ(bar->button()->titleText(), qs("Added"));
  EXPECT_EQ(bar->button()->subtitleText(), qs("1 item"));
  EXPECT_EQ(bar->button()->amountText(), formatCurrency(15000));
  // One more unit of the same line, then another line: the units, not the lines, count.
  cart->add(AddItemEvent{cart_test::line("juice", 15000, 1), false, {}});
  EXPECT_EQ(bar->button()->subtitleText(), qs("2 items"));
  cart->add(AddItemEvent{cart_test::line("cake", 20000, 1), false, {}});
  EXPECT_EQ(bar->button()->subtitleText(), qs("3 items"));
  // Three units in two lines: 2 x 15000 + 20000 = 50000.
  EXPECT_EQ(bar->button()->amountText(), formatCurrency(50000));
}

TEST_F(OrderEditScreenTest, KeyboardWalksInReadingOrderAndReturnSaves) {
  signIn({});
  ASSERT_EQ(load(phoneOrderWithAVoid()), qs("none"));
  auto* s = open();
  QApplication::processEvents();
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->objectName(), qs("tab_CartType.dineIn"));
  const QStringList walk = tabWalk(focus, 16);
  // A name that is not reached gives -1, which would pass a "less than" check on its left side.
  // The first expectation therefore demands 0 or more, and the rising chain after it proves that
  // each later stop was reached too.
  const auto at = [&](const char* name) { return walk.indexOf(qs(name)); };
  EXPECT_GE(at("chooseTable"), 0) << walk.join(u',').toStdString();
  EXPECT_LT(at("chooseTable"), at("orderEditItemRow")) << walk.join(u',').toStdString();
  EXPECT_LT(at("orderEditItemRow"), at("orderEditShowMore")) << walk.join(u',').toStdString();
  EXPECT_LT(at("orderEditShowMore"), at("secondButton")) << walk.join(u',').toStdString();
  EXPECT_LT(at("secondButton"), at("mainButton")) << walk.join(u',').toStdString();

  // The menu key opens a line's pane on its "Delete".
  OrderEditItemMobileWidget* row = s->activeRows()[0];
  row->row()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(row->row(), Qt::Key_Menu);
  EXPECT_TRUE(row->slidable()->isOpen());
  EXPECT_EQ(QApplication::focusWidget(), row->slidable()->deleteAction());
  // The pane is closed again so that it does not stay open over the row while focus moves to the
  // footer.
  row->slidable()->close();

  bar(s)->secondButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !interactor->saves.empty(); }, 2000));
  EXPECT_EQ(lowContrastTexts(root), QStringList{});
}

// The editor at both phone sizes: one line collapsed, three sections expanded, a take-away order;
// dollars and dong; nothing cut and every text readable.
TEST_F(OrderEditScreenTest, NothingIsCutAtBothPhoneSizes) {
  zelmora_test::ScopedCompactLayout compact;
  signIn({});
  for (const Currency currency : {Currency::usd, Currency::vnd}) {
    // The currency is set before the order is loaded and the screen built, so the texts are
    // formatted in it from the start.
    useCurrency(currency);
    const char* stem = currency == Currency::usd ? "usd" : "vnd";
    for (const QSize size : zelmora_test::kPhoneWindowSizes) {
      SCOPED_TRACE(testing::Message() << stem << " " << size.width());
      zelmora_test::useWindowSize(root, size);
      ASSERT_EQ(load(phoneOrderWithAVoid()), qs("none"));
      cart->add(AddItemEvent{cart_test::line("Croissant", 4500, 3), false, {}});
      auto* s = open();
      const auto shot = [&](const char* what) {
        QApplication::processEvents();
        zelmora_test::edgeShot(root, qs("order_edit_screen_%1_%2").arg(qs(what), qs(stem)));
        // Each part on its own: the chips float over the card's end (its list gap scrolls it
        // clear), and the whole card is read, also what is scrolled out of view.
        for (QWidget* part : std::initializer_list<QWidget*>{s->header(), s->scroller()->widget(),
                                                             s->chips(), s->footer()})
          EXPECT_EQ(lowContrastTexts(part), QStringList{}) << part->objectName().toStdString();
      };
      shot("collapsed");
      s->onShowAllItems();
      shot("expanded");
      // The event carries the whole metadata, so a copy is changed and sent back. A fresh value
      // with just the type set would lose the table and the customer.
      EditOrderMetadata m = bloc->metadata();
      m.toGo = true;
      bloc->add(UpdateOrderMetadataEvent{m});
      shot("to_go");
      root->pop();
      ASSERT_TRUE(QTest::qWaitFor([&] { return zelmora_test::routesSettled(root); }, 2000));
      // Without this the croissants would be carried into the next size, where adding 3 more to
      // the same line would make 6 and change the pictures.
      cart->add(ClearCartEvent{});
    }
  }
}

}  // namespace
}  // namespace zelmora::cart_view_test
