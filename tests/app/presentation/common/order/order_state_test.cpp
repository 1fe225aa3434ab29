/*
 * Checks the money totals and header rules of an edited order. The totals cases build an order
 * with one line, pass it to the OrderStateExt functions with a pricing built by the fixture, and
 * compare subtotal, fees, tax and total as one value. Those functions are called on plain states,
 * so no bloc runs there. Only the last test drives a loaded bloc, sending it header changes and
 * reading its validity getters.
 */
#include <gtest/gtest.h>

#include "app/presentation/common/order/order_bloc.h"
#include "tests/app/presentation/common/order/order_fakes.h"

namespace zelmora::order_test {
namespace {

// REQUIRED makes the fee count without being selected, so a case only has to put it in extraFees.
ExtraFee percentFee(const char* id, double percent) {
  ExtraFee fee;
  fee.id = qs(id);
  fee.isPercent = true;
  fee.percent = percent;
  fee.dineInApplyType = qs("REQUIRED");
  return fee;
}

ExtraFee fixedFee(const char* id, double cents) {
  ExtraFee fee;
  fee.id = qs(id);
  fee.isPercent = false;
  fee.cents = cents;
  fee.dineInApplyType = qs("REQUIRED");
  return fee;
}

// Equality is exact on doubles, so a case must expect fully rounded amounts; a fraction left in
// one field fails it.
struct Totals {
  double subTotal, extraFee, totalTax, total;
  bool operator==(const Totals&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Totals; without it a failed case would print raw bytes.
void PrintTo(const Totals& t, std::ostream* os) {
  *os << "{sub " << t.subTotal << ", fee " << t.extraFee << ", tax " << t.totalTax << ", total "
      << t.total << "}";
}

class OrderTotals : public ::testing::Test {
 protected:
  OrderPricing pricing(bool includesTax) {
    // Set before the sessions are taken on the next line, so that they are built with this case's
    // tax mode.
    settings.pricesIncludeTax = includesTax;
    return {settings.priceSession(), settings.orderSession(), nullptr};
  }
  // One line of `qty` at `price` whose catalogue record carries `taxPercent`.
  static OrderState stateOf(double price, std::int64_t qty, double taxPercent) {
    OrderState s;
    Order order = placedOrder();
    order.orderItems = {orderLine("l1", "tea", qty, price)};
    s.order = order;
    // The record shares the id "tea" with the order line; that link is how the line gets its tax
    // rate.
    Product tea = record("tea", price);
    tea.tax = taxPercent;
    s.products = makeSharedItems<Product>({tea});
    return s;
  }
  FakeOrderEditSettings settings;
};

TEST_F(OrderTotals, TotalsOfAnEditedOrder) {
  struct Case {
    const char* name;
    bool includesTax;
    std::function<OrderState()> state;
    Totals expected;
  };
  const std::vector<Case> cases = {
      // As the cart: the fee on the discounted lines, the discount's share of tax (2000) off.
      {"a discount takes its tax share off, prices without tax",
       false,
       [] {
         // Fee: 5 % of 80000 is 4000. Tax: 10000 less 2000, plus 400 on the fee, is 8400. Total:
         // 80000 + 4000 + 8400 = 92400.
         OrderState s = stateOf(100000, 1, 10);
         s.discountAmount = 20000;
         s.extraFees = makeSharedList<ExtraFee>({percentFee("f", 5)});
         return s;
       },
       {100000, 4000, 8400, 92400}},
      // The line stored net with its tax beside it: 5 % of the discounted 88000 is 4400, of
      // which 400 is tax.
      {"a discount takes its tax share off, prices with tax",
       true,
       [] {
         OrderState s = stateOf(100000, 1, 10);
         s.order->orderItems[0].taxAmount = 10000;
         s.discountAmount = 20000;
         s.extraFees = makeSharedList<ExtraFee>({percentFee("f", 5)});
         return s;
       },
       {100000, 4000, 8400, 92400}},
      {"the server's tax stands for the line tax after the discount",
       false,
       [] {
         OrderState s = stateOf(100000, 1, 10);
         s.discountAmount = 20000;
         // Replaces the 8000 of line tax only; the fee's own 400 is still added, giving 7400.
         s.taxAmount = 7000;
         s.extraFees = makeSharedList<ExtraFee>({percentFee("f", 5)});
         return s;
       },
       {100000, 4000, 7400, 91400}},
      {"every line voided",
       false,
       [] {
         OrderState s = stateOf(100000, 2, 10);
         // With no quantity left even the fixed fee of 3000 is dropped, and the discount does not
         // push the total below zero.
         s.order->orderItems[0].deleteQty = 2;
         s.discountAmount = 20000;
         s.extraFees = makeSharedList<ExtraFee>({percentFee("f", 5), fixedFee("x", 3000)});
         return s;
       },
       {0, 0, 0, 0}},
      {"a line voided in part counts what remains",
       false,
       [] {
         OrderState s = stateOf(50000, 2, 10);
         // One of two remains: 50000, a fee of 2500, and tax of 5000 + 250.
         s.order->orderItems[0].deleteQty = 1;
         s.extraFees = makeSharedList<ExtraFee>({percentFee("f", 5)});
         return s;
       },
       {50000, 2500, 5250, 57750}},
      {"a discount above the subtotal leaves fixed fees and no negative total",
       false,
       [] {
         OrderState s = stateOf(100000, 1, 10);
         // The discounted base stops at zero, so the 5 % fee is 0 while the fixed 3000 stays with
         // 300 tax. The sum would be 100000 - 150000 + 3300 = -46700, and is held at 0.
         s.discountAmount = 150000;
         s.extraFees = makeSharedList<ExtraFee>({percentFee("f", 5), fixedFee("x", 3000)});
         return s;
       },
       {100000, 3000, 300, 0}},
      {"percentage fees are rounded one by one",
       false,
       [] {
         OrderState s = stateOf(100100, 1, 0);
         // Each fee is 500.5 and rounds to 501, together 1002; rounding the sum instead would give
         // 1001.
         s.extraFees = makeSharedList<ExtraFee>({percentFee("a", 0.5), percentFee("b", 0.5)});
         return s;
       },
       {100100, 1002, 0, 101102}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OrderState s = c.state();
    const OrderPricing p = pricing(c.includesTax);
    EXPECT_EQ((Totals{OrderStateExt::subTotal(s, p), OrderStateExt::extraFee(s, p),
                      OrderStateExt::totalTaxAmount(s, p), OrderStateExt::totalAmount(s, p)}),
              c.expected);
  }
}

TEST_F(OrderTotals, ExistingLinesKeepTheirPriceButTakeTheCataloguesCurrentTaxRate) {
  OrderState s = stateOf(100000, 1, 10);
  s.order->orderItems[0].productTax = 5;  // the rate when the line was placed
  const OrderPricing p = pricing(false);
  ASSERT_EQ(OrderStateExt::items(s, p).size(), 1u);
  // 10 % from the catalogue record, not the 5000 that the line's own rate of 5 would give.
  EXPECT_DOUBLE_EQ(OrderStateExt::items(s, p)[0].taxAmount, 10000);
  Product changed = s.products->front();
  changed.price = 999;
  s.products = makeSharedItems<Product>({changed});
  EXPECT_DOUBLE_EQ(OrderStateExt::subTotal(s, p), 100000);
}

TEST_F(OrderTotals, AToGoOrderHasNoGuestsAndNoTableInItsFeeContext) {
  OrderState s = stateOf(100000, 1, 10);
  TableInfo table;
  table.id = qs("t1");
  table.tableGroupId = qs("g1");
  OrderPricing p = pricing(false);
  // The table group is not part of the metadata; it is looked up by table id through this
  // callback.
  p.tables = [table] { return std::vector<TableInfo>{table}; };
  s.metadata.tableId = qs("t1");
  const OrderContext dineIn = OrderStateExt::orderContext(s, p);
  EXPECT_EQ(dineIn.guestCount, 2);
  EXPECT_EQ(dineIn.tableGroupId, qs("g1"));
  // tableId stays set to t1 on purpose: the to-go flag alone must hide the table and the guests.
  s.metadata.toGo = true;
  const OrderContext toGo = OrderStateExt::orderContext(s, p);
  EXPECT_EQ(toGo.channel, OrderChannel::takeAway);
  EXPECT_EQ(toGo.guestCount, std::nullopt);
  EXPECT_EQ(toGo.tableId, std::nullopt);
}

TEST_F(OrderTotals, ADefaultAppliedFeeStaysUntilDeselectedAndCopiesKeepTheDeselection) {
  OrderState s = stateOf(100000, 1, 0);
  ExtraFee fee = fixedFee("d", 2000);
  fee.dineInApplyType = qs("DEFAULT_APPLIED");
  s.extraFees = makeSharedList<ExtraFee>({fee});
  const OrderPricing p = pricing(false);
  EXPECT_DOUBLE_EQ(OrderStateExt::extraFee(s, p), 2000);
  s.extraFeeIdsDeselected = makeSharedList<QString>({qs("d")});
  // Names only the coupon, so the deselected ids have to come through the copy untouched; losing
  // them would bring the 2000 back.
  const OrderState copied = s.copyWithNullable({.coupon = std::nullopt});
  EXPECT_DOUBLE_EQ(OrderStateExt::extraFee(copied, p), 0);
  const OrderState reset = copied.reset();
  EXPECT_EQ(reset.extraFees, s.extraFees);
  EXPECT_FALSE(reset.order);
}

// The to-go and customer checks are separate: ticket 3 with an empty customer clears the first and
// still fails the second until the customer has a name.
TEST_F(OrderFixture, ValidityOfTheEditedHeader) {
  struct Case {
    const char* name;
    EditOrderMetadata metadata;
    bool dineInInvalid, toGoInvalid, customerInvalid;
  };
  Customer named;
  named.fullName = qs("An");
  const std::vector<Case> cases = {
      {"dine-in without a table", {.toGo = false}, true, false, false},
      {"dine-in with a table", {.toGo = false, .tableId = qs("t1")}, false, false, false},
      {"to-go without ticket or customer", {.toGo = true}, false, true, true},
      {"to-go with a nameless customer",
       {.toGo = true, .ticketNumber = 3, .customer = Customer{}},
       false,
       false,
       true},
      {"to-go with a named customer",
       {.toGo = true, .ticketNumber = 3, .customer = named},
       false,
       false,
       false},
  };
  load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The getters are read right after the add with no wait, so the header change has to take
    // effect within this call.
    bloc->add(UpdateOrderMetadataEvent{c.metadata});
    EXPECT_EQ(bloc->invalidDineIn(), c.dineInInvalid);
    EXPECT_EQ(bloc->invalidTogo(), c.toGoInvalid);
    EXPECT_EQ(bloc->invalidCustomer(), c.customerInvalid);
  }
}

}  // namespace
}  // namespace zelmora::order_test
