/*
 * Checks the conversions between a placed order line, the editable product and the rows sent when
 * the order is saved. A line is first rebuilt on its product record; the rebuilt product then
 * serves as an addition to an order, and calculateItems and calculateVoidOrder turn that state
 * into request rows. The tests share the tea samples, whose ids and prices must line up for
 * choices to be found and for additions to join an existing line.
 */
#include <gtest/gtest.h>

#include "app/presentation/common/order/order_lines.h"
#include "tests/app/presentation/common/order/order_fakes.h"

namespace zelmora::order_test {
namespace {

class OrderLinesTest : public ::testing::Test {
 protected:
  FakeOrderEditSettings settings;
  int ids = 0;
  // Counts up across all calls within one test and starts again in the next, because each test
  // gets a new fixture. Expected ids therefore depend on how many were handed out earlier in the
  // same test.
  OrderLines::NewId newId = [this] { return qs("new-%1").arg(++ids); };
};

TEST_F(OrderLinesTest, RebuildSelectsTheLinesChoicesAndFlagsWhatIsGone) {
  struct Case {
    const char* name;
    std::function<void(Product&, OrderItem&)> change;
    bool matches;
  };
  // teaLine has chosen L, Less and Pearl. Each removal takes away exactly that choice: L is the
  // last size, while Less and Pearl are first in their lists. A missing size only counts as a
  // mismatch while the record still has sizes.
  const std::vector<Case> cases = {
      {"everything still offered", [](Product&, OrderItem&) {}, true},
      {"size removed", [](Product& p, OrderItem&) { p.productSizes.pop_back(); }, false},
      {"option removed",
       [](Product& p, OrderItem&) {
         p.productOptionTypes[0].productOptions->erase(
             p.productOptionTypes[0].productOptions->begin());
       },
       false},
      {"topping removed",
       [](Product& p, OrderItem&) {
         p.linkedProductGroups[0].linkedProducts.erase(
             p.linkedProductGroups[0].linkedProducts.begin());
       },
       false},
      {"line without size, record with sizes",
       [](Product&, OrderItem& l) { l.productSizeId.reset(); }, false},
      {"line and record without sizes",
       [](Product& p, OrderItem& l) {
         l.productSizeId.reset();
         p.productSizes.clear();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so one case's removals do not reach the next.
    Product p = teaRecord();
    OrderItem line = teaLine();
    c.change(p, line);
    EXPECT_EQ(OrderLines::mergeOrderItemToProduct(line, p, settings.priceSession()).second,
              c.matches);
  }

  const auto [rebuilt, matched] =
      OrderLines::mergeOrderItemToProduct(teaLine(), teaRecord(), settings.priceSession());
  ASSERT_TRUE(matched);
  // The product stands for a single unit even though the line holds two.
  EXPECT_EQ(rebuilt.quantity, 1);
  EXPECT_TRUE(rebuilt.productSizes[1].isSelected);
  EXPECT_FALSE(rebuilt.productSizes[0].isSelected);
  EXPECT_TRUE((*rebuilt.productOptionTypes[0].productOptions)[0].isSelected);
  EXPECT_EQ(rebuilt.linkedProductGroups[0].linkedProducts[0].quantity, 2);
  EXPECT_EQ(rebuilt.note, qs("hot"));
  // The line stores the seat as the text "3"; the product holds it as a number.
  EXPECT_EQ(rebuilt.seat, 3);
  EXPECT_EQ(rebuilt.orderItemId, qs("l1"));
  // L at 35000 and two pearls at 5000.
  EXPECT_DOUBLE_EQ(rebuilt.totalPrice, 45000);
  EXPECT_DOUBLE_EQ(rebuilt.priceWithoutDiscount, 45000);
}

TEST_F(OrderLinesTest, AManualPercentDiscountRebuildsWithItsRoundedPrice) {
  Product p = record("cake", 45000);
  // 45000 less 10 percent is 40500, the same price the rebuilt discount must show.
  OrderItem line = orderLine("l9", "cake", 1, 40500);
  OrderItemDiscount manual;
  manual.id = qs("m1");
  manual.discountType = DiscountType::kiosk;
  manual.discountAction = DiscountAction::fixed_percent;
  manual.discountActionSetting = DiscountActionSetting{.discountValue = 10};
  manual.description = qs("regular");
  line.discounts = {manual};
  const Product out = OrderLines::withManualDiscount(line, p, settings.priceSession());
  ASSERT_TRUE(out.manualDiscount);
  EXPECT_DOUBLE_EQ(out.manualDiscount->price, 40500);
  EXPECT_EQ(out.manualDiscount->reason, qs("regular"));
}

TEST_F(OrderLinesTest, OrderToCartLinesToRequestRows) {
  OrderState s;
  Order order = placedOrder();
  OrderItem service = orderLine("l3", "pc", 1, 20000);
  service.productType = ProductType::billable;
  // Nothing is added to this line, so the flag is what gets it into the rows to save.
  service.isUpdateMetadata = true;
  OrderItem bundle = orderLine("l2", "combo", 2, 60000);
  bundle.productType = ProductType::bundle;
  // One of the two combos is removed, which should produce a delete row that carries the reason.
  bundle.deleteQty = 1;
  bundle.reason = qs("wrong");
  // Only the first component meets both conditions for a refund: it is inventory tracked and has a
  // refund quantity. The second is not tracked and the third has no quantity.
  OrderLinkProduct tracked, untracked, none;
  tracked.id = qs("a");
  tracked.isInventoryTracking = true;
  tracked.qtyRefundIngredient = 1;
  untracked.id = qs("b");
  untracked.qtyRefundIngredient = 1;
  none.id = qs("c");
  none.isInventoryTracking = true;
  OrderLinkedProductGroup parts;
  parts.id = qs("cg");
  parts.linkedProducts = {tracked, untracked, none};
  bundle.linkedProductGroups = std::vector{parts};
  order.orderItems = {teaLine(), bundle, service};
  s.order = order;
  Product pc = record("pc", 20000);
  pc.type = ProductType::billable;
  // The combo has no record here, and neither item list below expects a row for it.
  s.products = makeSharedItems<Product>({teaRecord(), pc});

  // The same dish added again, and one that differs by its note.
  Product again =
      OrderLines::mergeOrderItemToProduct(teaLine(), teaRecord(), settings.priceSession()).first;
  // Without the order item id the product counts as a new addition rather than as the placed line
  // it was rebuilt from.
  again.orderItemId.reset();
  again.metaData.reset();
  again.uuid = qs("u1");
  Product other = again;
  other.note = qs("cold");
  other.uuid = qs("u2");
  s.addOrderItems = makeSharedItems<Product>({again, other});

  // With false the rows hold only what changes: l1 appears with the one added tea, not with its
  // full quantity. The tea with the other note cannot join l1 and gets a new id.
  const auto saved = OrderLines::calculateItems(s, settings.priceSession(), false, newId);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].id, qs("l3"));  // the service line whose times changed
  EXPECT_EQ(saved[0].qty, 1);
  EXPECT_EQ(saved[1].id, qs("l1"));  // added into the existing line
  EXPECT_EQ(saved[1].qty, 1);
  EXPECT_EQ(saved[2].id, qs("new-1"));
  EXPECT_EQ(saved[2].productSizeId, qs("L"));
  ASSERT_TRUE(saved[2].linkedProductGroups && saved[2].optionTypes);
  EXPECT_EQ(saved[2].linkedProductGroups->at(0).linkedProducts.at(0).qty, 2);
  EXPECT_EQ(saved[2].optionTypes->at(0).options.at(0).id, qs("o1"));

  // With true the rows describe the order as it will stand, so l1 counts 2 + 1 = 3. The other tea
  // takes new-2 because new-1 went to the call above.
  const auto priced = OrderLines::calculateItems(s, settings.priceSession(), true, newId);
  ASSERT_EQ(priced.size(), 3u);  // the tea folded into l1, the service, the other tea
  EXPECT_EQ(priced[0].id, qs("l1"));
  EXPECT_EQ(priced[0].qty, 3);  // two remaining and one added
  EXPECT_EQ(priced[1].id, qs("l3"));
  EXPECT_EQ(priced[2].id, qs("new-2"));

  const OrderPricing pricing{settings.priceSession(), settings.orderSession(), nullptr};
  const VoidOrderRequest body = OrderLines::calculateVoidOrder(s, pricing, newId);
  EXPECT_EQ(body.orderId, qs("o1"));
  ASSERT_EQ(body.deleteOrderItems.size(), 1u);
  EXPECT_EQ(body.deleteOrderItems[0].id, qs("l2"));
  EXPECT_EQ(body.deleteOrderItems[0].reason, qs("wrong"));
  ASSERT_EQ(body.deleteOrderItems[0].linkedProductGroups.size(), 1u);
  // The component list is cut down to the refundable one, not sent whole.
  ASSERT_EQ(body.deleteOrderItems[0].linkedProductGroups[0].linkedProducts.size(), 1u);
  EXPECT_EQ(body.deleteOrderItems[0].linkedProductGroups[0].linkedProducts[0].id, qs("a"));
  // The same three as in saved: the service, the addition to l1 and the new tea.
  EXPECT_EQ(body.orderItems.size(), 3u);
}

TEST_F(OrderLinesTest, APriceChangeKeepsAnAdditionApartFromTheExistingLine) {
  OrderState s;
  Order order = placedOrder();
  OrderItem placed = teaLine();
  // The record sells L at 35000, so the new tea and the placed one no longer cost the same.
  placed.metaData->discountedPrice = 33000;  // placed before the price went up
  order.orderItems = {placed};
  s.order = order;
  s.products = makeSharedItems<Product>({teaRecord()});
  Product again =
      OrderLines::mergeOrderItemToProduct(placed, teaRecord(), settings.priceSession()).first;
  again.orderItemId.reset();
  s.addOrderItems = makeSharedItems<Product>({again});
  const auto saved = OrderLines::calculateItems(s, settings.priceSession(), false, newId);
  // A single row under a new id: the addition did not join l1, and l1 itself is unchanged and so
  // is not sent.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].id, qs("new-1"));
}

}  // namespace
}  // namespace zelmora::order_test
