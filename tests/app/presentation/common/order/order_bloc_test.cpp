/*
 * Exercises the order edit holder from opening a placed order to saving, recalling or leaving it.
 * Opening an order creates an edit cart beside any draft cart and loads the product records; new
 * lines then come from that cart, while voids are kept on the order lines. A save turns both into
 * one request, and when it is accepted it prints, moves the table and clears the edit cart. Each
 * load or reset starts a new generation, and answers belonging to an earlier one are dropped.
 * Gates in the fake interactor hold an answer back so that tests can put other events before it.
 */
#include <gtest/gtest.h>

#include "app/presentation/common/cart/cart_utils.h"
#include "tests/app/presentation/common/order/order_fakes.h"

namespace zelmora::order_test {
namespace {

using cart_test::serverRefusal;

// Gives an empty optional both for a missing order and for an order without an id, so a comparison
// never dereferences a missing one.
std::optional<QString> idOf(const std::optional<Order>& order) {
  return order ? order->id : std::nullopt;
}

// ---- loading --------------------------------------------------------------------------------

TEST_F(OrderFixture, LoadOpensAnEditCartWithTheOrdersHeaderAndLoadsItsCatalogueRecords) {
  EXPECT_EQ(load(), qs("none"));
  const Cart& edit = cart->activeCart();
  EXPECT_TRUE(edit.isEdit);
  EXPECT_EQ(edit.type, CartType::dineIn);
  EXPECT_EQ(edit.numOfPeople, 2);
  EXPECT_EQ(bloc->state().metadata.tableId, qs("t1"));
  EXPECT_TRUE(bloc->isEditOrder());
  ASSERT_EQ(interactor->productCalls.size(), 1u);
  // Both products are asked for in a single call, in the order of the lines, not one call per
  // line.
  EXPECT_EQ(interactor->productCalls[0], (std::vector<QString>{qs("tea"), qs("cake")}));
  EXPECT_EQ(bloc->state().products->size(), 2u);
  // Two teas at 30000 and a cake at 20000.
  EXPECT_DOUBLE_EQ(bloc->subTotal(), 80000);
}

// Refused orders must leave neither an edit nor an edit cart behind. All cases run on the same
// holder, so each also shows that the refusal before it left nothing that gets in the way.
TEST_F(OrderFixture, LoadRefusals) {
  struct Case {
    const char* name;
    std::function<Order()> order;
    const char* outcome;
    bool leavesAnEdit;
  };
  const std::vector<Case> cases = {
      {"canceled order",
       [] {
         Order o = placedOrder();
         o.status = OrderStatusEnum::canceled;
         return o;
       },
       "order_invalid", false},
      {"completed gift-card sale",
       [] {
         Order o = placedOrder();
         o.status = OrderStatusEnum::completed;
         o.orderItemType = OrderItemTypeEnum::gift_card;
         return o;
       },
       "order_invalid", false},
      {"no lines",
       [] {
         Order o = placedOrder();
         o.orderItems.clear();
         return o;
       },
       "order_invalid", false},
      {"every line refunded",
       [] {
         Order o = placedOrder();
         // With the whole quantity of each line refunded, no unit is left to edit. The lines still
         // exist, so this is reported as "error" and not as the invalid order that an empty list
         // gives.
         for (OrderItem& line : o.orderItems) line.qtyRefunded = line.qty.value_or(0);
         return o;
       },
       "error", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load(c.order()), qs(c.outcome));
    EXPECT_EQ(bloc->isEditOrder(), c.leavesAnEdit);
    EXPECT_FALSE(cart->activeCart().isEdit);
  }
}

// Order history hands over completed orders too: they are held so that they can be recalled,
// but never saved.
TEST_F(OrderFixture, ACompletedOrderIsHeldForRecallButNotSaved) {
  Order completed = placedOrder();
  completed.status = OrderStatusEnum::completed;
  EXPECT_EQ(load(completed), qs("none"));
  ASSERT_TRUE(bloc->isEditOrder());
  EXPECT_EQ(order().status, OrderStatusEnum::completed);
  EXPECT_TRUE(cart->activeCart().isEdit);

  // The refusal happens before anything is sent, as the empty list of saves shows. The same held
  // order can still be recalled.
  EXPECT_EQ(save(), qs("order_invalid"));
  EXPECT_TRUE(interactor->saves.empty());
  QString outcome = qs("not called");
  bloc->add(OrderRecallEvent{[&](std::optional<QString> e) { outcome = e.value_or(qs("none")); }});
  EXPECT_EQ(outcome, qs("none"));
  ASSERT_EQ(interactor->recalls.size(), 1u);
  EXPECT_EQ(interactor->recalls[0].orderId, qs("o1"));
}

TEST_F(OrderFixture, LoadByIdOfAnUnknownOrderSaysSo) {
  QString outcome = qs("not called");
  bloc->add(AddOrderWithIdEvent{
      qs("nope"), [&](std::optional<QString> e) { outcome = e.value_or(qs("none")); }});
  EXPECT_EQ(outcome, qs("order_not_found"));
  EXPECT_FALSE(bloc->isEditOrder());
}

// ---- stale answers --------------------------------------------------------------------------

TEST_F(OrderFixture, ProductsAnsweredAfterAResetAreDroppedAndNoCallbackRuns) {
  // The product answer is held, the edit is reset, and only then does the answer arrive. It must
  // not bring back products for an order that is no longer open.
  CoroGate held;
  interactor->productGates.byCall = {&held};
  const QString outcome = load();
  bloc->add(ResetOrderEvent{});
  held.open();
  EXPECT_EQ(outcome, qs("not called"));
  EXPECT_TRUE(bloc->state().products->empty());
  EXPECT_FALSE(bloc->isEditOrder());
}

TEST_F(OrderFixture, AnswersOfAnEarlierLoadNeverReachTheOrderOnScreen) {
  CoroGate heldOrder, heldProducts;
  interactor->orderGates.byCall = {&heldOrder};
  // Gates are taken by call number: the first order call and the first product call wait, later
  // ones pass. That lets the third load finish while the first two are still pending.
  interactor->productGates.byCall = {&heldProducts};
  interactor->orderAnswer = [](const QString& id) {
    return BaseResponse<Order>{.data = placedOrder(id.toUtf8().constData()), .isSuccess = true};
  };
  QString first = qs("not called");
  bloc->add(AddOrderWithIdEvent{qs("o1"),
                                [&](std::optional<QString> e) { first = e.value_or(qs("none")); }});
  EXPECT_EQ(load(placedOrder("o2")), qs("not called"));  // its products are held
  const QString third = load(placedOrder("o3"));
  EXPECT_EQ(third, qs("none"));

  heldOrder.open();
  // Changed before the held answers are let go, so a late answer that got through could be
  // recognised by the product "stale".
  interactor->products = {record("stale", 1)};
  heldProducts.open();
  EXPECT_EQ(first, qs("not called"));
  EXPECT_EQ(idOf(bloc->state().order), qs("o3"));
  // Both old answers have arrived by now, the order of the first load and the products of the
  // second. The screen must still show o3 with its own two records.
  ASSERT_EQ(bloc->state().products->size(), 2u);
  EXPECT_EQ(bloc->state().products->front().id, qs("tea"));
}

TEST_F(OrderFixture, AResetCarryingAnOlderGenerationLeavesTheNewerEdit) {
  load(placedOrder("o1"));
  // A reset may be sent for an edit that has since been replaced. Carrying the generation it was
  // meant for makes it harmless to the newer edit, while a reset without one clears whatever is
  // open.
  const std::uint64_t before = bloc->generation();
  load(placedOrder("o2"));
  bloc->add(ResetOrderEvent{before});
  EXPECT_EQ(idOf(bloc->state().order), qs("o2"));
  bloc->add(ResetOrderEvent{});
  EXPECT_FALSE(bloc->isEditOrder());
}

TEST_F(OrderFixture, APricingAnswerForAnEarlierEditIsDropped) {
  Discount manual;
  manual.id = qs("d1");
  manual.discountType = DiscountType::kiosk;
  interactor->discounts = {manual};
  Order first = placedOrder("o1");
  // The discount on the order makes loading ask the server for a price, and that answer is held.
  first.discountIds = {qs("d1")};
  CoroGate held;
  interactor->pricingGates.byCall = {&held};
  load(first);
  ASSERT_EQ(interactor->priced.size(), 1u);
  // The status stays loading while the price is awaited, so the reset below lands in the middle of
  // the request.
  EXPECT_EQ(bloc->state().status, OrderStatus::loading);
  bloc->add(ResetOrderEvent{});
  load(placedOrder("o2"));
  held.open();
  EXPECT_EQ(idOf(bloc->state().order), qs("o2"));
  // The late price belongs to o1. Neither its discount nor its end of loading may touch o2, which
  // has no discount of its own.
  EXPECT_DOUBLE_EQ(bloc->state().discountAmount, 0);
  EXPECT_EQ(bloc->state().status, OrderStatus::initial);
}

// ---- the edit cart --------------------------------------------------------------------------

TEST_F(OrderFixture, NewLinesComeOnlyFromTheCurrentEditCart) {
  load();
  cart->add(AddItemEvent{cart_test::line("juice", 15000), false, {}});
  ASSERT_EQ(bloc->state().addOrderItems->size(), 1u);
  EXPECT_EQ(bloc->state().addOrderItems, cart->activeCart().items);  // the same list object
  // 80000 from the placed lines plus 15000 for the juice.
  EXPECT_DOUBLE_EQ(bloc->subTotal(), 95000);

  cart->add(CreateNewCartEvent{});  // an ordinary cart becomes active
  cart->add(AddItemEvent{cart_test::line("water", 5000), false, {}});
  // The water went to the ordinary cart, so the edit still has the juice alone. Following
  // whichever cart is active would have put it on the order.
  EXPECT_EQ(bloc->state().addOrderItems->size(), 1u);
}

TEST_F(OrderFixture, ADuplicatedLineRefreshesOnlyItsOwnRecordAndGoesToTheEditCart) {
  ASSERT_EQ(load(), qs("none"));
  const SharedItemList<Product> before = bloc->state().products;
  ASSERT_EQ(before->size(), 2u);
  // The price rises from 30000 to 32000 so that the refreshed record can be told from the loaded
  // one.
  interactor->productByIdAnswer = [] {
    return BaseResponse<Product>{.data = record("tea", 32000), .isSuccess = true};
  };
  QString outcome = qs("not called");
  bloc->add(OrderDuplicateItemEvent{
      qs("l1"), qs("shop-1"), [&](std::optional<QString> e) { outcome = e.value_or(qs("none")); }});
  EXPECT_EQ(outcome, qs("none"));
  const SharedItemList<Product> after = bloc->state().products;
  ASSERT_EQ(after->size(), 2u);
  EXPECT_EQ((*after)[0].price, 32000);
  // Compares addresses, not values: an untouched record must be the same object in both lists. The
  // older list must also keep its old price, because states that were already published still
  // point to it.
  EXPECT_EQ(&(*after)[1], &(*before)[1]) << "the other record was copied";
  EXPECT_EQ((*before)[0].price, 30000) << "the earlier state changed";
  ASSERT_EQ(bloc->state().addOrderItems->size(), 1u);
  EXPECT_EQ((*bloc->state().addOrderItems)[0].id, qs("tea"));
}

// A cart being filled when an order is opened for editing is still there, lines and all, after
// the edit is saved and after one is left unsaved, and the till comes back to it.
TEST_F(OrderFixture, TheDraftCartOutlivesAnEditOfAnOrder) {
  cart->add(AddItemEvent{cart_test::line("juice", 15000), false, {}});
  const QString draftId = cart->state().activeCartId;
  // Looks the draft up again by its id on each call, since the list of carts is replaced as the
  // state changes. A vanished draft reads as 0 lines and fails the check for 1.
  const auto draftLines = [&] {
    const Cart* draft = cart->state().cartById(draftId);
    return draft ? draft->items->size() : 0u;
  };
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "saved" : "left");
    ASSERT_EQ(load(), qs("none"));
    EXPECT_NE(cart->state().activeCartId, draftId);
    cart->add(AddItemEvent{cart_test::line("water", 5000), false, {}});
    if (saved) EXPECT_EQ(save(), qs("none"));
    // Sent both after a save and without one, so the reset must also work once a save has already
    // cleared the edit cart.
    bloc->add(ResetOrderEvent{bloc->generation()});
    EXPECT_FALSE(bloc->isEditOrder());
    EXPECT_EQ(cart->state().activeCartId, draftId);
    // Still only the juice: the water added during the edit went to the edit cart and did not
    // reach the draft.
    EXPECT_EQ(draftLines(), 1u);
    EXPECT_FALSE(std::any_of(cart->state().carts->begin(), cart->state().carts->end(),
                             [](const CartEntry& e) { return e.cart.isEdit; }));
  }
}

// ---- voids and undo -------------------------------------------------------------------------

TEST_F(OrderFixture, VoidBoundsAndReasons) {
  load();
  // Sends one void and returns its outcome. The callback must run before the event returns,
  // otherwise the result stays "not called".
  const auto voidLine = [&](const char* id, std::int64_t qty, std::int64_t refund,
                            const char* reason) {
    QString outcome = qs("not called");
    bloc->add(OrderRemoveOrderItemEvent{
        qs(id), qs(reason), qty, refund, {}, [&](std::optional<QString> e) {
          outcome = e.value_or(qs("none"));
        }});
    return outcome;
  };
  // The line has two teas, so voiding 3 is too many. Voiding 2 while returning 3 to stock is
  // refused as well, since no more can be returned than is voided. Neither attempt may change the
  // line.
  EXPECT_EQ(voidLine("l1", 3, 0, "too many"), qs("qty_remove_invalid"));
  EXPECT_EQ(voidLine("l1", 2, 3, "stock"), qs("qty_remove_invalid"));
  EXPECT_EQ(voidLine("nope", 1, 0, "x"), qs("item_remove_not_found"));
  EXPECT_EQ(voidLine("l1", 1, 1, "wrong"), qs("none"));
  EXPECT_EQ(voidLine("l1", 1, 0, "cold"), qs("none"));
  const OrderItem& line = order().orderItems[0];
  // Voids of one line add up, 1 + 1, and so do the returned units, 1 + 0. The reason is that of
  // the latest void.
  EXPECT_EQ(line.deleteQty, 2);
  EXPECT_EQ(line.reason, qs("cold"));
  EXPECT_EQ(line.qtyRefundIngredient, 1);
  // Both units are gone, so even a void of one exceeds what is left.
  EXPECT_EQ(voidLine("l1", 1, 0, "more"), qs("qty_remove_invalid"));
  EXPECT_DOUBLE_EQ(bloc->subTotal(), 20000);

  // Undo takes back all voids of the line at once, not only the last one, and the subtotal returns
  // from 20000 to 80000.
  bloc->add(OrderUndoOrderItemEvent{qs("l1"), {}});
  EXPECT_EQ(order().orderItems[0].deleteQty, 0);
  EXPECT_EQ(order().orderItems[0].reason, QString());
  EXPECT_DOUBLE_EQ(bloc->subTotal(), 80000);
}

TEST_F(OrderFixture, ABundleReturnsAtMostItsVoidedUnitsOfALinkedProduct) {
  Order o = placedOrder();
  OrderLinkProduct part;
  part.id = qs("lp1");
  // Each bundle holds one unit of this part, so voiding two bundles frees at most 1 x 2 = 2 units.
  // The request for 5 is cut to that and not refused.
  part.qty = 1;
  part.isInventoryTracking = true;
  OrderLinkedProductGroup group;
  group.id = qs("g1");
  group.linkedProducts = {part};
  o.orderItems[0].productType = ProductType::bundle;
  o.orderItems[0].linkedProductGroups = std::vector{group};
  load(o);
  OrderLinkProduct asked = part;
  asked.qtyRefundIngredient = 5;
  OrderLinkedProductGroup askedGroup = group;
  askedGroup.linkedProducts = {asked};
  bloc->add(OrderRemoveOrderItemEvent{qs("l1"), qs("void"), 2, 0, {askedGroup}, {}});
  EXPECT_EQ((*order().orderItems[0].linkedProductGroups)[0].linkedProducts[0].qtyRefundIngredient,
            2);
}

TEST_F(OrderFixture, UndoOfAServiceLineInAToGoOrderIsRefused) {
  Order o = placedOrder();
  o.orderItems[1].productType = ProductType::billable;
  load(o);
  // The order was not taken away when it was loaded; the edited header makes it so. The undo must
  // therefore look at the edited header, because bringing the service line back would put a
  // service on a takeaway order.
  EditOrderMetadata toGo = bloc->metadata();
  toGo.toGo = true;
  bloc->add(UpdateOrderMetadataEvent{toGo});
  QString outcome = qs("not called");
  bloc->add(OrderUndoOrderItemEvent{
      qs("l2"), [&](std::optional<QString> e) { outcome = e.value_or(qs("none")); }});
  EXPECT_EQ(outcome, qs("service_not_support_togo"));
}

TEST_F(OrderFixture, AGuestCountTheServerRefusesKeepsTheOldOne) {
  load();
  // The call itself succeeds but carries false. That counts as a refusal, so the count stays at 2
  // and the status does not remain in loading.
  interactor->paxAnswer = [] { return BaseResponse<bool>{.data = false, .isSuccess = true}; };
  QString outcome = qs("not called");
  bloc->add(
      OrderUpdatePaxEvent{5, [&](std::optional<QString> e) { outcome = e.value_or(qs("none")); }});
  EXPECT_EQ(outcome, qs("error"));
  EXPECT_EQ(order().pax, 2);
  EXPECT_EQ(bloc->state().status, OrderStatus::initial);
}

// ---- saving ---------------------------------------------------------------------------------

class OrderSaveFixture : public OrderFixture {
 protected:
  OrderSaveFixture() {
    // Listening begins before the load, so the watcher sees the edit cart appear and can later
    // notice that it is gone.
    clearedWatch = cart->listen([this](const CartState& s) {
      const bool anyEdit = std::any_of(s.carts->begin(), s.carts->end(),
                                       [](const CartEntry& e) { return e.cart.isEdit; });
      // Logs only the change from having an edit cart to having none. Other cart updates pass
      // silently, so the entry marks the exact moment of clearing within the order of events.
      if (hadEdit && !anyEdit) log.push_back(qs("cleared"));
      hadEdit = anyEdit;
    });
    load();
    bloc->add(OrderRemoveOrderItemEvent{qs("l1"), qs("wrong"), 1, 0, {}, {}});
    cart->add(AddItemEvent{cart_test::line("juice", 15000), false, {}});
  }
  bool hadEdit = false;
  // Keeps the listener registered for as long as the fixture lives.
  Subscription clearedWatch;
};

TEST_F(OrderSaveFixture, AnAcceptedSavePrintsThenMovesTheTableThenClearsTheCartThenReports) {
  EditOrderMetadata moved = bloc->metadata();
  moved.tableId = qs("t2");
  moved.tableName = qs("T2");
  // Only the header changes here; the table itself is moved when the save is accepted.
  bloc->add(UpdateOrderMetadataEvent{moved});
  bloc->add(VoidOrderEvent{[&](std::optional<QString> e) { log.push_back(e.value_or(qs("done"))); },
                           bloc->generation()});
  // Printing, the table move, the clearing and the callback write to one shared log, so this
  // single comparison fixes their order. The caller hears of success only after everything else is
  // done.
  EXPECT_EQ(log,
            (std::vector<QString>{qs("kitchen"), qs("move T1 -> T2"), qs("cleared"), qs("done")}));
  ASSERT_EQ(interactor->saves.size(), 1u);
  const VoidOrderRequest& sent = interactor->saves[0];
  ASSERT_EQ(sent.deleteOrderItems.size(), 1u);
  EXPECT_EQ(sent.deleteOrderItems[0].id, qs("l1"));
  EXPECT_EQ(sent.deleteOrderItems[0].qty, 1);
  ASSERT_EQ(sent.orderItems.size(), 1u);
  EXPECT_EQ(sent.orderItems[0].productId, qs("juice"));
  EXPECT_EQ(sent.tableId, qs("t2"));
  // The two tickets stay separate because juice and tea are different dishes and cannot cancel
  // each other.
  ASSERT_TRUE(printer->added && printer->voided);
  EXPECT_EQ(printer->added->orderPrint.orderItems.at(0).productId, qs("juice"));
  EXPECT_EQ(printer->voided->orderPrint.orderItems.at(0).productId, qs("tea"));
  EXPECT_EQ(printer->voided->orderPrint.orderItems.at(0).qty, 1);
  EXPECT_EQ(printer->added->employeeName, qs("Mai"));
  EXPECT_FALSE(bloc->isSaving());
}

TEST_F(OrderSaveFixture, AFailedSaveKeepsTheEditAsItWasAndCanBeSentAgain) {
  struct Case {
    const char* name;
    std::function<BaseResponse<bool>()> answer;
    const char* outcome;
  };
  const std::vector<Case> cases = {
      {"refused", [] { return BaseResponse<bool>{.data = false, .isSuccess = true}; }, "error"},
      {"server message",
       []() -> BaseResponse<bool> { throw serverRefusal(R"({"message":"Shift is busy"})"); },
       "Shift is busy"},
      {"product error",
       []() -> BaseResponse<bool> {
         // Tea is listed twice by the server but must be named once, giving "Tea, Cake out of
         // stock". The key decides the wording, and the plain message "m" is not shown.
         throw serverRefusal(
             R"({"message":"m","response":{"key":"out_of_stock","items":[{"productName":"Tea"},)"
             R"({"productName":"Tea"},{"productName":"Cake"}]}})");
       },
       "Tea, Cake out of stock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case. Comparing the whole state afterwards shows that a failed save
    // loses no void, no new line and no header change.
    const OrderState before = bloc->state();
    interactor->saveAnswer = c.answer;
    EXPECT_EQ(save(), qs(c.outcome));
    EXPECT_EQ(bloc->state(), before);
    EXPECT_FALSE(bloc->isSaving());
    EXPECT_TRUE(cart->activeCart().isEdit);
    // An empty log means nothing was printed, no table was moved and the cart was not cleared.
    EXPECT_TRUE(log.empty());
  }
  interactor->saveAnswer = [] { return BaseResponse<bool>{.data = true, .isSuccess = true}; };
  EXPECT_EQ(save(), qs("none"));
  // Three failed attempts and the accepted one were all sent, so an earlier failure does not block
  // the next try.
  EXPECT_EQ(interactor->saves.size(), cases.size() + 1);
}

TEST_F(OrderSaveFixture, ARecallSendsTheSaveBodyAndReportsItsOutcome) {
  struct Case {
    const char* name;
    std::function<BaseResponse<bool>()> answer;
    const char* outcome;
  };
  const std::vector<Case> cases = {
      {"accepted", [] { return BaseResponse<bool>{.data = true, .isSuccess = true}; }, "none"},
      {"refused", [] { return BaseResponse<bool>{.data = false, .isSuccess = true}; }, "error"},
      {"server message",
       []() -> BaseResponse<bool> { throw serverRefusal(R"({"message":"Order has paid"})"); },
       "Order has paid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer changes between cases while the edit stays open, since neither an accepted nor a
    // refused recall ends it.
    interactor->recallAnswer = c.answer;
    QString outcome = qs("not called");
    bloc->add(
        OrderRecallEvent{[&](std::optional<QString> e) { outcome = e.value_or(qs("none")); }});
    EXPECT_EQ(outcome, qs(c.outcome));
  }
  ASSERT_EQ(interactor->recalls.size(), cases.size());
  // The body is built as for a save: the voided tea as a removal and the juice as a new line.
  const VoidOrderRequest& sent = interactor->recalls[0];
  EXPECT_EQ(sent.orderId, qs("o1"));
  ASSERT_EQ(sent.deleteOrderItems.size(), 1u);
  EXPECT_EQ(sent.deleteOrderItems[0].id, qs("l1"));
  ASSERT_EQ(sent.orderItems.size(), 1u);
  EXPECT_EQ(sent.orderItems[0].productId, qs("juice"));
  // A recall is not a save: nothing printed, the edit stays as it was.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(interactor->saves.empty());

  // Without an open edit there is no order to recall. The request count must stay where it was,
  // which shows the refusal comes before sending.
  bloc->add(ResetOrderEvent{});
  QString outcome;
  bloc->add(OrderRecallEvent{[&](std::optional<QString> e) { outcome = e.value_or(qs("none")); }});
  EXPECT_EQ(outcome, qs("order_invalid"));
  EXPECT_EQ(interactor->recalls.size(), cases.size());
}

TEST_F(OrderSaveFixture, ASecondSaveWhileOneWaitsIsRefusedAndNothingIsSentTwice) {
  CoroGate held;
  interactor->saveGates.byCall = {&held};
  QString first = qs("not called");
  // Takes the outcome by reference because the answer comes later; a returned value would be read
  // before the gate opens.
  saveInto(first);
  // The first save is still waiting, so this one is turned away at once and does not queue. After
  // the gate opens, the first finishes normally and remains the only request.
  EXPECT_EQ(save(), qs("service_is_processing"));
  held.open();
  EXPECT_EQ(first, qs("none"));
  EXPECT_EQ(interactor->saves.size(), 1u);
}

TEST_F(OrderSaveFixture, ASaveForAnEarlierEditIsRefused) {
  // The generation taken here belongs to the edit opened by the fixture. Loading o2 makes it out
  // of date, so a save carrying it must not send o2 in its place.
  const std::uint64_t before = bloc->generation();
  load(placedOrder("o2"));
  EXPECT_EQ(save(before), qs("order_invalid"));
  EXPECT_TRUE(interactor->saves.empty());
}

// ---- approvals ------------------------------------------------------------------------------

TEST_F(OrderFixture, AnApprovalGoesWithOneSaveOfTheOrderItWasGivenFor) {
  // The approval is given before the order is opened and must survive that one load.
  bloc->add(UpdateApprovedEvent{qs("m1")});
  load(placedOrder("o1"));
  EXPECT_EQ(save(), qs("none"));
  // The first save used the approval up, so the second goes out without it even though the same
  // order is still held.
  EXPECT_EQ(save(), qs("none"));
  ASSERT_EQ(interactor->saves.size(), 2u);
  EXPECT_EQ(interactor->saves[0].approvedById, qs("m1"));
  EXPECT_EQ(interactor->saves[1].approvedById, std::nullopt);
}

TEST_F(OrderFixture, AnApprovalIsNotCarriedToAnotherOrder) {
  bloc->add(UpdateApprovedEvent{qs("m1")});
  load(placedOrder("o1"));
  // Opening o2 drops the approval that went with o1. Otherwise a manager's consent for one order
  // would be sent with another.
  load(placedOrder("o2"));
  EXPECT_EQ(save(), qs("none"));
  ASSERT_EQ(interactor->saves.size(), 1u);
  EXPECT_EQ(interactor->saves[0].approvedById, std::nullopt);
}

// ---- the time-billed check ------------------------------------------------------------------

TEST_F(OrderFixture, ARunningServiceOrAToGoEditRefusesAnotherService) {
  Order o = placedOrder();
  // The second line becomes a service already running on the placed order, which the product pc
  // below then repeats.
  o.orderItems[1].productId = qs("pc");
  o.orderItems[1].productType = ProductType::billable;
  load(o);
  Product pc = cart_test::line("pc", 10000);
  pc.type = ProductType::billable;
  Product other = cart_test::line("karaoke", 10000);
  other.type = ProductType::billable;
  QString shown;
  const auto check = [&](const Product& p) {
    // Cleared first, so a message left from an earlier check can't be taken for the result of this
    // one.
    shown.clear();
    return CartUtils::checkBillable(p, *cart, bloc.get(), [&](const QString& m) { shown = m; });
  };
  EXPECT_FALSE(check(pc));
  EXPECT_EQ(shown, qs("Service is processing in the order"));
  // A different service is accepted while pc runs: at a table only the same service is refused.
  EXPECT_TRUE(check(other));
  EditOrderMetadata toGo = bloc->metadata();
  toGo.toGo = true;
  bloc->add(UpdateOrderMetadataEvent{toGo});
  // The service that passed a moment ago is now refused, because the edited header turned the
  // order into a takeaway.
  EXPECT_FALSE(check(other));
  EXPECT_EQ(shown, qs("The service does not support adding to takeaway orders!"));
  // An ordinary product is not bound by either rule, even in a takeaway edit.
  EXPECT_TRUE(check(cart_test::line("tea", 1)));
}

}  // namespace
}  // namespace zelmora::order_test
