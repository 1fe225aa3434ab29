// The order-edit panel over the real order, cart and discount holders: the save's checks in
// order, its outcomes, the generation guard, the three sections, keyboard and contrast.

#include "app/presentation/features/cart/widgets/order_edit_widget.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>

#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/widgets/cart_header_widget.h"
#include "app/presentation/features/cart/widgets/cart_item_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::cart_view_test {
namespace {

using cart_test::serverRefusal;
using order_test::placedOrder;

// Without a customer the order's own customer fields stay as placedOrder made them. The table is
// dropped in either case, since a to-go order is saved without one.
Order toGoOrder(std::optional<Customer> customer) {
  Order order = placedOrder();
  order.toGo = true;
  order.tableId.reset();
  order.tableName.reset();
  if (customer) {
    order.customerName = customer->fullName;
    order.customerPhone = customer->phoneNumber;
  }
  return order;
}

Customer customerNamed(const char* name, const char* phone = nullptr) {
  Customer c;
  // A null argument leaves the field unset, which is not the same as an empty text. The "phone
  // only" case depends on a customer with no name at all.
  if (name) c.fullName = qs(name);
  if (phone) c.phoneNumber = qs(phone);
  return c;
}

// Mounts the panel in the rig's window, without a route. Payment is only recorded here, so a test
// reads from the list whether a save went on to pay.
class OrderEditPanelTest : public CartViewRig {
 protected:
  void signInAt(bool hasTicketNumber) {
    Shop shop = cart_test::shopAllowing(true, true, CartType::dineIn);
    // This shop setting decides whether a to-go save first asks for a ticket number, so each test
    // picks the path it wants through the argument.
    shop.setting.hasTicketNumber = hasTicketNumber;
    UserInfo info;
    info.id = qs("user-1");
    info.firstname = qs("Lan");
    info.rights = {UserPermissionEnum::kiosk_create_order, UserPermissionEnum::kiosk_payment};
    info.role = UserRole::food_runner;
    auth->profile.user = info;
    auth->profile.shop = shop;
    // The user holder reads the profile from the auth fake, so user and shop are both put there
    // first. The task is run to its end before any order is loaded.
    zelmora_test::runTask(user->getUserInfo());
  }

  OrderEditWidget* panel() {
    OrderEditPanelDeps d{.view = deps(),
                         .openPayment = [this](PaymentArgs args) { payments.push_back(args); }};
    // The member always names the latest panel. An earlier one is not deleted here, so a test that
    // builds a second panel deletes the first itself.
    widget = mount(new OrderEditWidget(std::move(d)));
    return widget;
  }
  // This and the two taps go through the member pointer, so panel() has to be called before them.
  BottomOrderInfoWidgetV2* bar() { return widget->footer()->panel(); }
  void tapPayment() { click(bar()->mainButton()); }
  void tapSecond() { click(bar()->secondButton()); }

  // Newest first.
  QStringList toastTexts() {
    QStringList out;
    // No host means no toasts and an empty list. Callers use value(0) for the latest one, which
    // gives an empty string when there is none.
    if (auto* host = ToastHost::of(root))
      for (auto* toast : host->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }
  const RecordingModals::Call* lastCall(const char* op) const {
    // Searches from the end, so the latest call of that kind is found when a sheet was opened more
    // than once. The pointer leads into the list itself: clearing the list ends it, so look the
    // call up again after each step.
    for (auto it = modals->calls.rbegin(); it != modals->calls.rend(); ++it)
      if (it->op == qs(op)) return &*it;
    return nullptr;
  }

  OrderEditWidget* widget = nullptr;
  std::vector<PaymentArgs> payments;
};

TEST_F(OrderEditPanelTest, ToGoWithoutTicketAsksForOneThenChecksTheCustomerSavesAndPays) {
  signInAt(true);
  ASSERT_EQ(load(toGoOrder(customerNamed("An"))), qs("none"));
  panel();
  tapPayment();
  // The ticket comes first of the checks, and the save is held back until the sheet has been
  // answered.
  ASSERT_EQ(modals->ops(), QStringList{qs("ticket")});
  EXPECT_TRUE(interactor->saves.empty());

  // One answer runs the whole rest of the chain: the number is checked with the server, the sheet
  // closes, the order is saved with number 7, and payment opens. The fakes answer at once, so
  // there is nothing to wait for.
  lastCall("ticket")->onTicket(7);
  ASSERT_EQ(interactor->ticketChecks.size(), 1u);
  EXPECT_EQ(interactor->ticketChecks[0].ticketNumber, 7);
  EXPECT_EQ(modals->ops(), (QStringList{qs("ticket"), qs("close")}));
  ASSERT_EQ(interactor->saves.size(), 1u);
  EXPECT_EQ(interactor->saves[0].ticketNumber, 7);
  // The order already had a customer name, so no customer sheet appears among the calls between
  // the ticket and the save.
  EXPECT_EQ(interactor->saves[0].customerName, qs("An"));
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0].orderId, qs("o1"));
  EXPECT_FALSE(payments[0].isGiftCardOrder);
  EXPECT_EQ(toastTexts().value(0), qs("Edit order successfully!"));
  EXPECT_FALSE(bloc->isEditOrder()) << "the edit ends after the save";
}

TEST_F(OrderEditPanelTest, TheHeadersTicketSheetHoldsTheNumberAndItsRemovalClearsIt) {
  signInAt(true);
  Order order = toGoOrder(customerNamed("An"));
  order.ticketNumber = 12;
  ASSERT_EQ(load(order), qs("none"));
  panel();
  // This is the header's way to the sheet. It shows the order's present number and stores the
  // answer, but does not go on to a save as the Payment button's way does.
  widget->chooseTicket(false, false);
  ASSERT_NE(lastCall("ticket"), nullptr);
  EXPECT_EQ(lastCall("ticket")->ticketNumber, 12);
  lastCall("ticket")->onTicket(14);
  EXPECT_EQ(bloc->metadata().ticketNumber, 14);
  EXPECT_TRUE(interactor->saves.empty()) << "from the header no save follows";
  // Removal is a callback of its own and leaves the number unset, not zero.
  lastCall("ticket")->onTicketRemoved();
  EXPECT_EQ(bloc->metadata().ticketNumber, std::nullopt);
  EXPECT_EQ(bloc->metadata().customer->fullName, qs("An")) << "a full metadata copy is sent";
}

TEST_F(OrderEditPanelTest, ATicketCheckThatFailsKeepsTheSheetOpenAndTheNumber) {
  const struct {
    const char* name;
    std::function<BaseResponse<bool>()> answer;
    const char* toast;
  } cases[] = {
      {"taken", [] { return BaseResponse<bool>{.data = false, .isSuccess = true}; },
       "Ticket number is already!"},
      {"server message",
       []() -> BaseResponse<bool> { throw serverRefusal(R"({"message":"Shift is closed"})"); },
       "Shift is closed"},
  };
  signInAt(true);
  ASSERT_EQ(load(toGoOrder(customerNamed("An"))), qs("none"));
  panel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    interactor->ticketAnswer = c.answer;
    // Cleared for each case, so the missing "close" further down is about this case and not an
    // earlier one.
    modals->calls.clear();
    tapPayment();
    ASSERT_NE(lastCall("ticket"), nullptr);
    // The number refused in the case before was not kept, so the sheet opens empty again.
    EXPECT_EQ(lastCall("ticket")->ticketNumber, std::nullopt);
    lastCall("ticket")->onTicket(9);
    EXPECT_EQ(toastTexts().value(0), qs(c.toast));
    EXPECT_EQ(lastCall("close"), nullptr) << "the sheet stays open";
    EXPECT_EQ(bloc->metadata().ticketNumber, std::nullopt);
    EXPECT_TRUE(interactor->saves.empty());
  }
}

TEST_F(OrderEditPanelTest, DineInWithoutTableOpensThePickerAndSavesOnlyOnTheNextTap) {
  signInAt(false);
  Order order = placedOrder();
  order.tableId.reset();
  order.tableName.reset();
  ASSERT_EQ(load(order), qs("none"));
  panel();
  tapPayment();
  // Payment and "Save change" share the table check, so each tap opens the picker and neither one
  // saves.
  tapSecond();
  EXPECT_EQ(modals->ops(), (QStringList{qs("table"), qs("table")}));
  TableInfo picked;
  picked.id = qs("t2");
  picked.name = qs("T2");
  // The picker is answered once, through its latest call. The tap that opened it is not resumed,
  // so the user has to tap again to save.
  lastCall("table")->onTable(picked);
  EXPECT_EQ(bloc->metadata().tableId, qs("t2"));
  EXPECT_EQ(bloc->metadata().tableName, qs("T2"));
  EXPECT_TRUE(interactor->saves.empty()) << "a pick only stores the table";
  tapSecond();
  ASSERT_EQ(interactor->saves.size(), 1u);
  EXPECT_EQ(interactor->saves[0].tableId, qs("t2"));
  EXPECT_TRUE(payments.empty()) << "\"Save change\" does not pay";
}

TEST_F(OrderEditPanelTest, AToGoCustomerWithoutIdOrNameIsAskedForAndSavedOnlyWhenNamed) {
  signInAt(false);
  const struct {
    const char* name;
    std::optional<Customer> entered;
    std::size_t saves;
  } cases[] = {
      {"named", customerNamed("Binh", "0901234567"), 1},
      {"phone only", customerNamed(nullptr, "0907654321"), 0},
      {"dismissed", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Saves and modal calls are cleared for each case but payments are not. The count of one
    // payment below holds because the named case is the first and the only one that pays.
    interactor->saves.clear();
    modals->calls.clear();
    ASSERT_EQ(load(toGoOrder(std::nullopt)), qs("none"));
    // The panel is built once, after the first load. The later cases load a new order under the
    // same panel, which has to follow it.
    if (!widget) panel();
    // The answer must be in place before the tap, because the sheet asks for it during the tap.
    modals->customerInfoAnswer = c.entered;
    tapPayment();
    EXPECT_EQ(modals->ops().value(0), qs("customerInfo"));
    ASSERT_EQ(interactor->saves.size(), c.saves);
    if (c.saves) {
      EXPECT_EQ(interactor->saves[0].customerName, qs("Binh"));
      EXPECT_EQ(payments.size(), 1u);
    } else if (c.entered) {
      // A customer with just a phone number stops the save, but what was typed is kept in the edit
      // and not thrown away.
      ASSERT_TRUE(bloc->metadata().customer);
      EXPECT_EQ(bloc->metadata().customer->phoneNumber, c.entered->phoneNumber);
    }
  }
}

TEST_F(OrderEditPanelTest, EveryLineVoidedDisablesPaymentButSaveChangeSavesTheVoids) {
  signInAt(false);
  ASSERT_EQ(load(), qs("none"));
  panel();
  EXPECT_TRUE(bar()->mainButton()->isEnabled());
  EXPECT_EQ(bar()->mainTitle(), qs("Payment"));
  EXPECT_EQ(bar()->secondTitle(), qs("Save change"));
  // The count is of units: two teas and one cake make 3.
  EXPECT_EQ(bar()->countText(), qs("3 items"));
  bloc->add(OrderRemoveOrderItemEvent{qs("l1"), qs("wrong"), 2, 0, {}, {}});
  bloc->add(OrderRemoveOrderItemEvent{qs("l2"), qs("wrong"), 1, 0, {}, {}});
  EXPECT_FALSE(bar()->mainButton()->isEnabled());
  // Zero takes the singular word, like one.
  EXPECT_EQ(bar()->countText(), qs("0 item"));
  EXPECT_TRUE(widget->activeRows().empty());
  EXPECT_EQ(widget->voidedRows().size(), 2u);
  // The button is disabled, so the click must have no effect. Saving the voids stays possible
  // through the second button.
  tapPayment();
  EXPECT_TRUE(interactor->saves.empty());
  tapSecond();
  ASSERT_EQ(interactor->saves.size(), 1u);
  // Two entries for three voided units: the request lists lines, each with its own quantity, and
  // not single units.
  EXPECT_EQ(interactor->saves[0].deleteOrderItems.size(), 2u);
}

TEST_F(OrderEditPanelTest, ASaveThatFailsShowsItsMessageAndKeepsTheEdit) {
  const struct {
    const char* outcome;
    const char* toast;
  } cases[] = {
      {"service_is_processing", "Service is processing in the order"},
      {"order_invalid", "Order invalid!"},
      {"boom", "boom"},
  };
  signInAt(false);
  ASSERT_EQ(load(), qs("none"));
  panel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome);
    const std::string body = std::string(R"({"message":")") + c.outcome + "\"}";
    // The body is captured by value, because the interactor keeps this function after the loop's
    // local string is gone.
    interactor->saveAnswer = [body]() -> BaseResponse<bool> { throw serverRefusal(body.c_str()); };
    tapSecond();
    EXPECT_EQ(toastTexts().value(0), qs(c.toast));
    // The edit has to survive each failure, which is also what lets the next case tap again
    // without loading the order anew.
    EXPECT_TRUE(bloc->isEditOrder());
    // The overlay must be taken down on the failure path as well, or it would stay over the panel
    // with no request running.
    EXPECT_FALSE(LoadingOverlay::instance().visible());
  }
  EXPECT_TRUE(payments.empty());
}

TEST_F(OrderEditPanelTest, ASaveOutcomeAfterANewEditStartedIsIgnored) {
  signInAt(false);
  ASSERT_EQ(load(), qs("none"));
  panel();
  cart_test::CoroGate gate;
  // The first save stops at this gate, so its answer can be held back until the edit has been
  // replaced.
  interactor->saveGates.byCall = {&gate};
  tapPayment();
  ASSERT_TRUE(gate.hasWaiters());
  bloc->add(ResetOrderEvent{});
  ASSERT_EQ(load(placedOrder("o2")), qs("none"));
  // Counted after the new order is loaded, so that a toast from the steps before is not mistaken
  // for one from the late answer.
  const std::size_t toasts = toastTexts().size();
  // The save of o1 now returns to a panel that shows o2. Its outcome belongs to an edit that is
  // over, so it may not show a toast, open payment or end the edit of o2.
  gate.open();
  EXPECT_EQ(toastTexts().size(), toasts);
  EXPECT_TRUE(payments.empty());
  ASSERT_TRUE(bloc->isEditOrder());
  EXPECT_EQ(order().id, qs("o2"));
}

TEST_F(OrderEditPanelTest, ARecallEndsItsOwnEditOnlyAndReportsItsOutcome) {
  signInAt(false);
  ASSERT_EQ(load(), qs("none"));
  panel();
  widget->onRecall();
  ASSERT_EQ(interactor->recalls.size(), 1u);
  EXPECT_EQ(interactor->recalls[0].orderId, qs("o1"));
  EXPECT_EQ(toastTexts().value(0), qs("Edit order successfully!"));
  EXPECT_FALSE(bloc->isEditOrder());

  ASSERT_EQ(load(), qs("none"));
  // The request succeeds but its data is false, and that counts as a failed recall: an error toast
  // is shown and the edit is kept.
  interactor->recallAnswer = [] { return BaseResponse<bool>{.data = false, .isSuccess = true}; };
  widget->onRecall();
  EXPECT_EQ(toastTexts().value(0), qs("error"));
  EXPECT_TRUE(bloc->isEditOrder());

  // The answer comes after another order was opened: that edit stays.
  interactor->recallAnswer = [] { return BaseResponse<bool>{.data = true, .isSuccess = true}; };
  cart_test::CoroGate gate;
  // Gates go by the number of the call. Two recalls have already run in this test, so the two
  // nulls stand for them and the third one waits.
  interactor->recallGates.byCall = {nullptr, nullptr, &gate};
  widget->onRecall();
  ASSERT_TRUE(gate.hasWaiters());
  bloc->add(ResetOrderEvent{});
  ASSERT_EQ(load(placedOrder("o2")), qs("none"));
  gate.open();
  ASSERT_TRUE(bloc->isEditOrder());
  EXPECT_EQ(order().id, qs("o2"));
  // The late outcome is ignored as far as the edit goes, but the overlay of its request still has
  // to go away.
  EXPECT_FALSE(LoadingOverlay::instance().visible());
}

// The status alone changes what the two footer buttons mean: "Edit" and "Cancel" in place of
// "Payment" and "Save change".
Order completedOrder() {
  Order order = placedOrder();
  order.status = OrderStatusEnum::completed;
  order.incrementId = 1043;
  return order;
}

TEST_F(OrderEditPanelTest, ACompletedOrderOffersCancelAndEditWhichRecalls) {
  signInAt(false);
  ASSERT_EQ(load(completedOrder()), qs("none"));
  panel();
  EXPECT_EQ(bar()->mainTitle(), qs("Edit"));
  EXPECT_EQ(bar()->secondTitle(), qs("Cancel"));
  EXPECT_TRUE(bar()->mainButton()->isEnabled());

  // "Edit" recalls instead of saving, by pointer or by Return.
  bar()->mainButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(bar()->mainButton(), Qt::Key_Return);
  // Moves the throttle's clock on by a second, so that the tap in the second half does not count
  // as too close to this key press.
  throttle.clock->advance(std::chrono::seconds(1));
  ASSERT_EQ(interactor->recalls.size(), 1u);
  EXPECT_EQ(interactor->recalls[0].orderId, qs("o1"));
  EXPECT_TRUE(interactor->saves.empty());
  EXPECT_EQ(toastTexts().value(0), qs("Edit order successfully!"));
  EXPECT_FALSE(bloc->isEditOrder());
  EXPECT_TRUE(payments.empty());

  // "Cancel" only leaves the edit.
  ASSERT_EQ(load(completedOrder()), qs("none"));
  tapSecond();
  EXPECT_FALSE(bloc->isEditOrder());
  // Still the one recall from the first half of the test, so Cancel sent nothing to the server.
  EXPECT_EQ(interactor->recalls.size(), 1u);
  EXPECT_TRUE(interactor->saves.empty());
}

TEST_F(OrderEditPanelTest, SectionsHeaderAndFooterFollowTheEdit) {
  signInAt(false);
  Order order = placedOrder();
  order.incrementId = 1042;
  ASSERT_EQ(load(order), qs("none"));
  panel();
  ASSERT_NE(widget->tabHeader(), nullptr);
  EXPECT_EQ(widget->tabHeader()->numberLabel()->text(), qs("#1042"));
  // One of two teas is voided, so line l1 appears in both the active and the voided section: two
  // active rows with the cake, and one voided row.
  bloc->add(OrderRemoveOrderItemEvent{qs("l1"), qs("wrong"), 1, 0, {}, {}});
  cart->add(AddItemEvent{cart_test::line("juice", 15000), false, {}});
  cart->add(AddItemEvent{cart_test::line("water", 5000), false, {}});
  ASSERT_EQ(widget->newRows().size(), 2u);
  EXPECT_EQ(widget->activeRows().size(), 2u) << "the partly voided tea stays active";
  EXPECT_EQ(widget->voidedRows().size(), 1u);

  // The list holds its rows under a more general type, so the cast also checks that a new line is
  // drawn with the cart's own row widget.
  auto* newest = dynamic_cast<CartItemWidget*>(widget->newRows()[0]);
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->line().id, qs("water")) << "new lines newest first";
  click(bar()->infoChip());
  const RecordingModals::Call* info = lastCall("info");
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->info);
  // The sheet is given the holder's figures and does not work out its own, so the two must agree
  // for this partly voided order too.
  EXPECT_DOUBLE_EQ(info->info->totalAmount, bloc->totalAmount());
  EXPECT_DOUBLE_EQ(info->info->subTotal, bloc->subTotal());

  click(bar()->extraFeeCell());
  const RecordingModals::Call* fee = lastCall("orderExtraFee");
  ASSERT_NE(fee, nullptr);
  // The fee sheet is told the type of the order being edited, which is dine-in here.
  EXPECT_EQ(fee->toGo, false);
  click(bar()->discountCell());
  EXPECT_NE(lastCall("discount"), nullptr);

  // Keyboard: Return on the focused main button saves and pays.
  interactor->saves.clear();
  bar()->mainButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(bar()->mainButton(), Qt::Key_Return);
  EXPECT_EQ(interactor->saves.size(), 1u);
}

TEST_F(OrderEditPanelTest, TabReachesTheControlsAndTextsMeetContrast) {
  signInAt(false);
  ASSERT_EQ(load(), qs("none"));
  panel();
  // The walk starts at the header and is limited to 40 steps, so a focus loop that never reaches
  // the footer fails the test instead of hanging it.
  const QStringList walk = tabWalk(widget->header()->cancelButton(), 40);
  EXPECT_TRUE(walk.contains(qs("mainButton"))) << walk.join(u", ").toStdString();
  EXPECT_TRUE(walk.contains(qs("secondButton"))) << walk.join(u", ").toStdString();
  EXPECT_EQ(lowContrastTexts(widget), QStringList());
  // The header's "Cancel" leaves the edit.
  click(widget->header()->cancelButton());
  // Left to the end of the test, because the checks above need an edit that is still running.
  EXPECT_FALSE(bloc->isEditOrder());
}

TEST_F(OrderEditPanelTest, Screenshots) {
  signInAt(false);
  Order order = placedOrder();
  order.incrementId = 1042;
  ASSERT_EQ(load(order), qs("none"));
  // One void and one new line fill all three sections, so the picture shows each of them.
  bloc->add(OrderRemoveOrderItemEvent{qs("l1"), qs("Item is out of stock"), 1, 0, {}, {}});
  cart->add(AddItemEvent{cart_test::line("juice", 15000), false, {}});
  root->resize(1280, 800);
  panel();
  column->setAlignment(widget, Qt::AlignRight);
  const QString folder = zelmora_test::binPath(u"screenshots");
  // Creates missing parent folders too, and does no harm when the folder is already there.
  QDir().mkpath(folder);
  EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + qs("/order_edit_panel.png")));
  EXPECT_EQ(lowContrastTexts(widget), QStringList());

  // The home screen builds a new panel for the next order.
  bloc->add(ResetOrderEvent{});
  // The old panel goes before the next one is mounted, so the column never holds two. The member
  // dangles until panel() sets it again, so nothing may use it in between.
  delete widget;
  ASSERT_EQ(load(completedOrder()), qs("none"));
  panel();
  column->setAlignment(widget, Qt::AlignRight);
  ASSERT_EQ(bar()->mainTitle(), qs("Edit"));
  EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + qs("/order_edit_completed.png")));
  EXPECT_EQ(lowContrastTexts(widget), QStringList());
}

// The panel of the picture above in a small and a large window, scaled as the program scales
// it with its main window: every text whole, every button inside the window.
TEST_F(OrderEditPanelTest, ScreenshotsAtTheSmallAndTheLargeWindow) {
  signInAt(false);
  Order order = placedOrder();
  order.incrementId = 1042;
  ASSERT_EQ(load(order), qs("none"));
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  for (const QSize size : {QSize(960, 640), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    // The scale is set before the panel is built, so its widgets take their sizes for this window
    // and not for the one before.
    Scale::instance().setWindowSize(size);
    root->resize(size);
    panel();
    column->setAlignment(widget, Qt::AlignRight);
    // Adding the panel and aligning it only posts layout requests. They are sent now, or the
    // picture and the check for cut texts would work on old geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(zelmora_test::writePng(
        root->grab(),
        folder + qs("/order_edit_panel_%1x%2.png").arg(size.width()).arg(size.height())));
    EXPECT_EQ(zelmora_test::cutTexts(widget), QStringList());
    delete widget;
    // Cleared at once, so that after the last size the fixture is not left with a pointer to a
    // deleted panel.
    widget = nullptr;
  }
}

}  // namespace
}  // namespace zelmora::cart_view_test
