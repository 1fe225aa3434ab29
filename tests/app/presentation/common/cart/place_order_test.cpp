/*
 * Drives the cart bloc through placing an order and checks the request body that reaches the
 * interactor, the state that follows, the callback and the analytics event. The interactor records
 * requests in its own `placed` list and answers from functions, or waits at gates, that a test
 * sets before sending the event that needs them. `fillCart` builds a full dine-in cart from
 * `orderLines`, and `place` sends the order event and keeps the callback's value in the fixture's
 * `placed`. Where no gate is set, the outcome is read straight after `place` returns. The last
 * test covers the mapping from error texts to shown messages.
 */
#include <gtest/gtest.h>

#include "app/presentation/common/cart/cart_error_type.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"

namespace zelmora::cart_test {
namespace {

// Uses one apply type for both dine-in and takeaway, so a fee's treatment in these tests cannot
// depend on the type of the cart.
ExtraFee orderFee(const char* id, double cents, const char* applyType) {
  ExtraFee f;
  f.id = qs(id);
  f.cents = cents;
  f.dineInApplyType = qs(applyType);
  f.takeAwayApplyType = qs(applyType);
  return f;
}

// The id of the entry and the id of the product it links to differ ("a" against "lp-a"), and so do
// price and extra price, so the expected body shows which value lands in which key.
LinkedProduct linked(const char* id, std::int64_t quantity, double extraPrice) {
  LinkedProduct l;
  l.id = qs(id);
  l.productId = qs("tea");
  l.linkedProductId = qs("lp-") + qs(id);
  l.name = qs("Pearl ") + qs(id);
  l.price = 5000;
  l.extraPrice = extraPrice;
  l.quantity = quantity;
  return l;
}

// A large tea with one option chosen, one topping of two taken and a group left empty; and a
// plain cake carrying a discount.
std::vector<Product> orderLines() {
  // The line's 40000 and the chosen size's 35000 differ: the subtotal is built from 40000, while
  // the item in the body carries 35000 as its price.
  Product tea = line("tea", 40000, 2);
  tea.taxAmount = 2000;
  tea.note = qs("hot");
  ProductSize small, large;
  small.id = qs("s");
  small.size = qs("S");
  small.price = 30000;
  large.id = qs("l");
  large.size = qs("L");
  large.price = 35000;
  large.isSelected = true;
  // Just the id of this discount reaches the body, in the item's `discountIds`; its 34000 does not
  // replace the size's price of 35000.
  large.discount = DiscountModel{.id = qs("size-discount"), .price = 34000};
  tea.productSizes = {small, large};
  ProductOption sugar, ice;
  sugar.id = qs("o1");
  sugar.optionId = qs("o1");
  sugar.name = qs("Less sugar");
  sugar.isSelected = true;
  ice.id = qs("o2");
  ice.optionId = qs("o2");
  ice.name = qs("No ice");
  ProductOptionType chosen, untouched;
  chosen.id = qs("pot1");
  // `optionTypeId` differs from `id` because the body must name the group by "ot1", not "pot1".
  // The option inside has equal ids, so the body cannot tell those two apart.
  chosen.optionTypeId = qs("ot1");
  chosen.name = qs("Sugar");
  chosen.productOptions = std::vector<ProductOption>{sugar};
  untouched.id = qs("pot2");
  untouched.optionTypeId = qs("ot2");
  untouched.name = qs("Ice");
  // Ice is never marked as selected, so its whole group has to be missing from the body's
  // `optionTypes`, not sent with an empty list of options.
  untouched.productOptions = std::vector<ProductOption>{ice};
  tea.productOptionTypes = {chosen, untouched};
  LinkedProductGroup toppings, empty;
  toppings.id = qs("g1");
  toppings.name = qs("Toppings");
  // Quantity decides what is sent: "a" with 1 appears in the body and "b" with 0 is left out. A
  // group holding nothing but zero quantities, like the one below, is dropped as a whole.
  toppings.linkedProducts = {linked("a", 1, 6000), linked("b", 0, 0)};
  empty.id = qs("g2");
  empty.name = qs("Jelly");
  empty.linkedProducts = {linked("c", 0, 0)};
  tea.linkedProductGroups = {toppings, empty};

  Product cake = line("cake", 20000);
  cake.taxAmount = 1000;
  cake.discount = DiscountModel{.id = qs("cake-discount"), .price = 20000};
  return {tea, cake};
}

class PlaceOrderTest : public CartFixture {
 protected:
  // Dine-in at table t1 with two guests, a customer, one required fee, a discount priced at
  // 1000 by the server and a coupon.
  void fillCart() {
    // Set before the first event, so the cart finds these two fees whenever it asks. The REQUIRED
    // one ends up in the order, the OPTIONAL one does not.
    interactor->extraFeesAnswer = [] {
      return BaseListResponse<ExtraFee>{
          .data = std::vector<ExtraFee>{orderFee("f1", 500, "REQUIRED"),
                                        orderFee("f2", 700, "OPTIONAL")},
          .isSuccess = true};
    };
    bloc->add(InitCartEvent{});
    bloc->add(UpdateTableEvent{table("t1")});
    bloc->add(EditNumOfPeopleEvent{2});
    bloc->add(UpdateNoteEvent{qs("birthday")});
    Customer customer;
    customer.id = qs("c1");
    customer.fullName = qs("Lan Tran");
    customer.email = qs("lan@example.com");
    customer.phoneNumber = qs("0900000001");
    bloc->add(UpdateCustomerCartEvent{customer});
    for (Product& p : orderLines()) addLine(p);
    // The discount goes in without an amount; the 1000 checked at the end of this helper comes
    // back from pricing it.
    Discount discount;
    discount.id = qs("d1");
    discount.discountType = DiscountType::cart;
    bloc->add(UpdateDiscountEvent{discount});
    interactor->couponAnswer = [] {
      Coupon c;
      c.id = qs("cp1");
      c.discountId = qs("d9");
      c.couponCode = qs("SPRING");
      c.isCustomerCoupon = false;
      return BaseResponse<Coupon>{.data = c, .isSuccess = true};
    };
    bloc->add(CartGetCouponEvent{nullptr, qs("SPRING"), std::nullopt});
    // A failed ASSERT leaves this helper but not the calling test. These two checks make a wrong
    // setup show up here first, before the larger comparison of the body.
    ASSERT_EQ(active().discountAmount, 1000);
    ASSERT_TRUE(active().coupon);
  }

  // Three outcomes: true or false is what the callback was given, and empty means it never ran.
  // The empty case is what the to-go and transport checks rely on.
  std::optional<bool> placed;
  void place() {
    bloc->add(PlaceOrderEvent{[this](bool ok) { placed = ok; }});
  }
};

// Two lines with quantities 2 and 1 give `itemCount` 2 but `itemQuantity` 2 + 1 = 3. Choices that
// were not made (the unselected option, zero quantities, the optional fee) must be absent, while
// unset single values are sent as explicit nulls.
TEST_F(PlaceOrderTest, TheBodyCarriesTheCartAsTheServerReadsIt) {
  fillCart();
  place();
  ASSERT_EQ(interactor->placed.size(), 1u);
  // Lines 2 × 40000 + 20000 with tax 5000; the 500 fee carries 25 of tax; the order discount
  // 1000 takes 50 off the line tax: tax 4950 + 25, total 100000 + 4975 + 500 - 1000.
  Json expected = parseJson(R"({
    "quoteId":null,"customerId":"c1","customerName":"Lan Tran",
    "customerEmail":"lan@example.com","customerPhone":"0900000001","isGuest":false,
    "note":"birthday","subTotal":100000.0,"grandTotal":104475.0,"itemCount":2,
    "itemQuantity":3,"discountAmount":null,"taxAmount":4975.0,"tableId":"t1",
    "tableName":"Table t1","stateId":null,"cityId":null,"address":null,
    "paymentMethod":"pay_later","shopId":"shop-1","toGo":false,
    "orderItems":[
      {"id":null,"productId":"tea","productName":"TEA","productSizeId":"l","productSizeName":"L",
       "qty":2,"price":35000.0,"discountAmount":null,"note":"hot",
       "linkedProductGroups":[{"id":"g1","name":"Toppings","linkedProducts":[
         {"id":"a","name":"Pearl a","productId":"tea","productSizeId":null,
          "linkedProductId":"lp-a","linkedProductSizeId":null,"price":5000.0,"extraPrice":6000.0,
          "qty":1,"discountId":null,"metaData":null,"optionTypes":[]}]}],
       "optionTypes":[{"id":"ot1","name":"Sugar","options":[{"id":"o1","name":"Less sugar"}]}],
       "discountIds":["size-discount"],"metaData":null,"productType":"simple","seat":null},
      {"id":null,"productId":"cake","productName":"CAKE","productSizeId":null,
       "productSizeName":null,"qty":1,"price":20000.0,"discountAmount":null,"note":null,
       "linkedProductGroups":[],"optionTypes":[],"discountIds":["cake-discount"],
       "metaData":null,"productType":"simple","seat":null}],
    "extraFee":500.0,"extraFeeIds":["f1"],"pax":2,"discountIds":["d1"],"ticketNumber":null,
    "orderItemType":"product","coupon":null})");
  // The null in the literal is replaced with the active cart's own coupon JSON, so the comparison
  // proves that the coupon is passed on unchanged, not what its JSON looks like.
  expected["coupon"] = active().coupon->toJson();
  EXPECT_EQ(dumpJson(interactor->placed[0].toJson()), dumpJson(expected));

  EXPECT_EQ(bloc->state().status, CartStatus::success);
  ASSERT_TRUE(bloc->state().order);
  EXPECT_EQ(bloc->state().order->orderId, qs("order-1"));
  EXPECT_EQ(bloc->state().order->grandTotal, 104475);
  EXPECT_EQ(placed, true);
  // Calling `back()` on an empty vector is undefined behaviour, so the test has to stop here if no
  // event was logged.
  ASSERT_FALSE(analytics->events.empty());
  EXPECT_TRUE(analytics->events.back().startsWith(qs("AnalyticsEvent(order_placed")))
      << analytics->events.back().toStdString();
}

TEST_F(PlaceOrderTest, AToGoCartSendsItsTicketAndNoTable) {
  addLine(line("tea", 100));
  bloc->add(UpdateCartTypeEvent{CartType::toGo});
  bloc->add(CheckUniqueTicketEvent{17, nullptr});
  place();
  ASSERT_EQ(interactor->placed.size(), 1u);
  const Json body = interactor->placed[0].toJson();
  EXPECT_EQ(body["toGo"], true);
  EXPECT_EQ(body["ticketNumber"], 17);
  EXPECT_TRUE(body["tableId"].is_null());
  EXPECT_EQ(placed, std::nullopt) << "the callback answers dine-in carts only";
}

// Comparing the whole state with a copy taken before shows that the refusal is silent: no loading
// status, no failure and no error text are left behind.
TEST_F(PlaceOrderTest, ADineInCartWithoutTableIsNeverSent) {
  addLine(line("tea", 100));
  const CartState before = bloc->state();
  place();
  EXPECT_TRUE(interactor->placed.empty());
  EXPECT_EQ(bloc->state(), before);
}

TEST_F(PlaceOrderTest, ASecondPlaceWhileOneRunsIsDropped) {
  addLine(line("tea", 100));
  // The table is needed for this test to work at all, since a dine-in cart without one sends
  // nothing.
  bloc->add(UpdateTableEvent{table("t1")});
  CoroGate gate;
  // Holds the first call open. The request is recorded before the wait, so `placed` already has
  // size 1 while the status is still loading, and the two further calls must not add to it.
  interactor->placeGates.byCall = {&gate};
  place();
  place();
  place();
  EXPECT_EQ(interactor->placed.size(), 1u);
  EXPECT_EQ(bloc->state().status, CartStatus::loading);
  gate.open();
  EXPECT_EQ(bloc->state().status, CartStatus::success);
  EXPECT_EQ(interactor->placed.size(), 1u);

  // Once finished, placing again is possible.
  place();
  EXPECT_EQ(interactor->placed.size(), 2u);
}

// Pairs each failure with the error kept in the state, the text shown for it and the callback's
// value. A refusal by the server answers the callback with false; a transport error does not call
// it, hence the empty optional in the last case.
TEST_F(PlaceOrderTest, ARefusalLeavesTheCartAsItWasWithTheServersReason) {
  fillCart();
  const Cart before = active();
  struct Case {
    const char* name;
    std::function<BaseResponse<PlaceOrderRes>()> answer;
    QString error;
    QString shown;
    std::optional<bool> callback;
  };
  const std::vector<Case> cases = {
      {"error key",
       []() -> BaseResponse<PlaceOrderRes> {
         throw serverRefusal(R"({"message":"out_of_stock"})");
       },
       qs("out_of_stock"), qs("The product is out of stock!"), false},
      {"product error",
       []() -> BaseResponse<PlaceOrderRes> {
         // The structured `response` wins over `message`, so "x" is not shown. Names are listed
         // once each in order of appearance: Tea, Cake, Tea becomes "Tea, Cake".
         throw serverRefusal(
             R"({"message":"x","response":{"key":"out_of_stock","items":[{"productName":"Tea"},{"productName":"Cake"},{"productName":"Tea"}]}})");
       },
       qs("Tea, Cake out of stock"), qs("Tea, Cake out of stock"), false},
      {"plain message",
       []() -> BaseResponse<PlaceOrderRes> {
         throw serverRefusal(R"({"message":"Table is closed"})");
       },
       qs("Table is closed"), qs("Table is closed"), false},
      {"transport",
       []() -> BaseResponse<PlaceOrderRes> { throw std::runtime_error("connection reset"); },
       qs("connection reset"), qs("connection reset"), std::nullopt},
  };
  for (const Case& c : cases) {
    // Without the reset, the false left by an earlier case would hide that the transport case
    // never calls back.
    placed.reset();
    interactor->placeAnswer = [&](const PlaceOrderRequest&) { return c.answer(); };
    place();
    EXPECT_EQ(bloc->state().status, CartStatus::failure) << c.name;
    EXPECT_EQ(bloc->state().error, c.error) << c.name;
    EXPECT_EQ(cartErrorMessage(bloc->state().error), c.shown) << c.name;
    EXPECT_EQ(placed, c.callback) << c.name;
    EXPECT_EQ(active(), before) << c.name << ": lines, discounts and coupon stay";
  }
  EXPECT_TRUE(analytics->events.back().startsWith(qs("AnalyticsEvent(order_place_failed")))
      << analytics->events.back().toStdString();
}

// Keys match by exact case: "out_of_stock" has a message of its own, while "Out_Of_Stock" is
// treated as free text and shown unchanged. A null string gets the same general message as
// "error".
TEST(CartErrorTypeTest, KeysAreNamesAndUnknownTextsShowAsThey) {
  const std::vector<std::pair<QString, QString>> cases = {
      {qs("ticket_number_is_duplicated"), qs("Ticket number is already!")},
      {qs("product_expired"), qs("The product is not within the selling hours")},
      {qs("service_not_support_togo"),
       qs("The service does not support adding to takeaway orders!")},
      {qs("error"), qs("Something went wrong, please try again!")},
      {QString(), qs("Something went wrong, please try again!")},
      {qs("Out_Of_Stock"), qs("Out_Of_Stock")},
  };
  for (const auto& [key, shown] : cases)
    EXPECT_EQ(cartErrorMessage(key), shown) << key.toStdString();
}

}  // namespace
}  // namespace zelmora::cart_test
