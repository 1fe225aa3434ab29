/*
 * Drives a CartBloc through discount, coupon and extra-fee events, then checks both the cart it
 * ends with and the requests that reached the fake interactor. An event posted with bloc->add is
 * checked on the very next statement, because the fakes answer within the call unless a CoroGate
 * holds them. Scripted answers live on the shared interactor and stay in force until replaced, so
 * each must be set before the event that needs it. The fee tests at the end start from a second
 * init that loads three fees, and follow how the cart records departures from each fee's default.
 */
#include <gtest/gtest.h>

#include "tests/app/presentation/common/cart/cart_fakes.h"

namespace zelmora::cart_test {
namespace {

// With the defaults this is a cart-type discount with a minimum spend of 0, so only tests that
// pass a minimum exercise the spend rule.
Discount discount(const char* id, DiscountType type = DiscountType::cart, double minimum = 0) {
  Discount d;
  d.id = qs(id);
  d.discountType = type;
  d.discountActionSetting = DiscountActionSetting{.minimumSpendRequired = minimum};
  return d;
}

// The second argument is the id of the discount the coupon grants. That link is what makes a
// refused discount take its coupon along, and what blocks choosing the same discount by hand.
Coupon coupon(const char* id, const char* grants, bool forCustomer = false) {
  Coupon c;
  c.id = qs(id);
  c.discountId = qs(grants);
  c.isCustomerCoupon = forCustomer;
  return c;
}

// Keeps the cart's order, so comparisons also check where a newly chosen discount lands. A
// discount without an id shows up as "-" instead of vanishing from the result. The cart's list
// pointer must not be null.
std::vector<QString> selectedIds(const Cart& cart) {
  std::vector<QString> ids;
  for (const Discount& d : *cart.discountsSelected) ids.push_back(d.id.value_or(qs("-")));
  return ids;
}

using Ids = std::vector<QString>;

class CartDiscountTest : public CartFixture {
 protected:
  // Attaches a coupon the way the app does, through a lookup event, so the bloc's own pricing and
  // checks run. The fake ignores the code, and the answer stays scripted for later lookups in the
  // same test.
  void giveCoupon(Coupon c) {
    // Captured by value because the function outlives this call.
    interactor->couponAnswer = [c] { return BaseResponse<Coupon>{.data = c, .isSuccess = true}; };
    bloc->add(CartGetCouponEvent{nullptr, qs("CODE"), std::nullopt});
  }
};

TEST_F(CartDiscountTest, OneDiscountPerTypeAndChoosingAgainDeselects) {
  addLine(line("tea", 50000));
  bloc->add(UpdateDiscountEvent{discount("d1")});
  bloc->add(UpdateDiscountEvent{discount("k1", DiscountType::kiosk)});
  EXPECT_EQ(selectedIds(active()), (Ids{qs("d1"), qs("k1")}));
  // d2 shares the cart type with d1, so it replaces it and is appended: d1, k1 becomes k1, d2. The
  // kiosk discount has its own slot and stays.
  bloc->add(UpdateDiscountEvent{discount("d2")});
  EXPECT_EQ(selectedIds(active()), (Ids{qs("k1"), qs("d2")}));
  bloc->add(UpdateDiscountEvent{discount("k1", DiscountType::kiosk)});
  EXPECT_EQ(selectedIds(active()), (Ids{qs("d2")}));

  // Each change was priced; the last request names what was selected then.
  ASSERT_EQ(interactor->priced.size(), 4u);
  // The four requests came from d1, k1, d2 and the removal of k1. Adding the line priced nothing,
  // since no discount was selected yet.
  EXPECT_EQ(interactor->priced.back().discountIds, (Ids{qs("d2")}));
  EXPECT_EQ(interactor->priced.back().shopId, qs("shop-1"));
  EXPECT_EQ(interactor->priced.back().orderItems.size(), 1u);
  // 1000 is the fake's standing answer whatever is selected, so this shows that an answer was
  // stored, not how it was worked out.
  EXPECT_EQ(active().discountAmount, 1000);
  EXPECT_EQ(bloc->state().status, CartStatus::initial);

  // Deselecting the last one clears the amount without asking the server.
  bloc->add(UpdateDiscountEvent{discount("d2")});
  // Still four: an empty selection with no coupon leaves nothing to price.
  EXPECT_EQ(interactor->priced.size(), 4u);
  EXPECT_EQ(active().discountAmount, 0);
  EXPECT_EQ(active().taxAmount, std::nullopt);
}

// Offers one discount per case to a cart holding a single 50000 line and checks whether it was
// taken.
TEST_F(CartDiscountTest, SelectionRulesFollowSpendCustomerAndCoupon) {
  Discount customerOnly = discount("vip");
  customerOnly.isCustomerDiscount = true;
  struct Case {
    const char* name;
    Discount offered;
    bool withCustomer;
    // Put on the cart before the discount is offered, as the last case depends on that order.
    std::optional<Coupon> held;
    bool selectable;
  };
  // The spend limit is inclusive: with 50000 in the cart a minimum of 50000 passes and 50001 does
  // not. A kiosk discount passes even with a minimum of 1e9.
  const std::vector<Case> cases = {
      {"within minimum spend", discount("d1", DiscountType::cart, 50000), false, {}, true},
      {"above minimum spend", discount("d1", DiscountType::cart, 50001), false, {}, false},
      {"kiosk ignores the minimum", discount("k", DiscountType::kiosk, 1e9), false, {}, true},
      {"customer only, no customer", customerOnly, false, {}, false},
      {"customer only, customer", customerOnly, true, {}, true},
      {"granted by the coupon", discount("d9"), false, coupon("cp", "d9"), false},
  };
  for (const Case& c : cases) {
    // Starts each case over, so that a customer or coupon from one case cannot decide the next.
    bloc->add(InitCartEvent{});
    addLine(line("tea", 50000));
    if (c.withCustomer) {
      Customer customer;
      customer.id = qs("c1");
      bloc->add(UpdateCustomerCartEvent{customer});
    }
    if (c.held) giveCoupon(*c.held);
    bloc->add(UpdateDiscountEvent{c.offered});
    // The case name is printed on failure, since all cases share this one check. In the coupon
    // case d9 is turned away because the coupon already grants it.
    EXPECT_EQ(active().discountsSelected->size(), c.selectable ? 1u : 0u) << c.name;
  }
}

// Follows a selection through two later changes, first of the lines and then of the customer, to
// see which discounts still qualify.
TEST_F(CartDiscountTest, LineAndCustomerChangesRevalidateTheSelection) {
  addLine(line("tea", 30000));
  addLine(line("cake", 30000));
  Discount vip = discount("vip");
  vip.isCustomerDiscount = true;
  Customer customer;
  customer.id = qs("c1");
  customer.phoneNumber = qs("0900");
  bloc->add(UpdateCustomerCartEvent{customer});
  bloc->add(UpdateDiscountEvent{discount("spend", DiscountType::cart, 50000)});
  bloc->add(UpdateDiscountEvent{discount("k", DiscountType::kiosk, 50000)});
  bloc->add(UpdateDiscountEvent{vip});  // replaces "spend": same type
  ASSERT_EQ(selectedIds(active()), (Ids{qs("k"), qs("vip")}));
  EXPECT_EQ(interactor->priced.back().customerPhone, qs("0900"));

  // The spend falls from 60000 to 30000, under the 50000 that k asks for, yet k stays because the
  // minimum is not applied to the kiosk type.
  bloc->add(RemoveItemCartEvent{lines()[1]});
  EXPECT_EQ(selectedIds(active()), (Ids{qs("k"), qs("vip")})) << "no minimum on vip; kiosk stays";

  // Choosing the same customer again removes it; the shop's discounts are reloaded and the
  // customer-only discount goes.
  discountInteractor->discounts = {vip};
  bloc->add(UpdateCustomerCartEvent{customer});
  EXPECT_EQ(active().customer, std::nullopt);
  // A single entry in total: neither the fixture's init nor choosing the customer the first time
  // had loaded any discounts.
  EXPECT_EQ(discountInteractor->shopIds, (Ids{qs("shop-1")}));
  EXPECT_EQ(selectedIds(active()), (Ids{qs("k")}));
}

// The counterpart of the kiosk case above: a cart-type discount loses its place once 60000 drops
// to 30000 against a minimum of 50000.
TEST_F(CartDiscountTest, ADiscountBelowTheMinimumIsDroppedWhenLinesGo) {
  addLine(line("tea", 30000));
  addLine(line("cake", 30000));
  bloc->add(UpdateDiscountEvent{discount("spend", DiscountType::cart, 50000)});
  ASSERT_EQ(selectedIds(active()), (Ids{qs("spend")}));
  bloc->add(RemoveItemCartEvent{lines()[1]});
  EXPECT_TRUE(active().discountsSelected->empty());
  // The amount has to go with the last discount, or the total would stay reduced by a discount
  // nobody has.
  EXPECT_EQ(active().discountAmount, 0);
}

TEST_F(CartDiscountTest, TheServersRefusalsDropOnlyWhatItRefused) {
  addLine(line("tea", 50000));
  // The same ids are refused in every answer, including the first, when the cart holds neither d2
  // nor a coupon granting g9. Refused ids that the cart does not hold change nothing.
  interactor->pricingAnswer = [](const ApplyDiscountRequest&) {
    return BaseResponse<ApplyDiscountRes>{
        .data = ApplyDiscountRes{.discountedAmount = 2500,
                                 .taxAmount = 120,
                                 .discountErrorIds = {qs("d2"), qs("g9")}},
        .isSuccess = true};
  };
  bloc->add(UpdateDiscountEvent{discount("d1")});
  bloc->add(UpdateDiscountEvent{discount("d2", DiscountType::kiosk)});
  // d2 was selected, priced and then removed by the answer to its own pricing. The amounts of that
  // same answer are still stored.
  EXPECT_EQ(selectedIds(active()), (Ids{qs("d1")}));
  EXPECT_EQ(active().discountAmount, 2500);
  EXPECT_EQ(active().taxAmount, 120);

  // A coupon whose granted discount is refused goes as well.
  giveCoupon(coupon("cp1", "g9"));
  EXPECT_EQ(active().coupon, std::nullopt);
  EXPECT_EQ(selectedIds(active()), (Ids{qs("d1")}));
}

// When pricing throws, the cart gives up its discounts and coupon rather than showing amounts the
// server did not confirm, but it keeps its lines.
TEST_F(CartDiscountTest, AFailedPricingClearsDiscountsAndCoupon) {
  addLine(line("tea", 50000));
  giveCoupon(coupon("cp1", "g1"));
  bloc->add(UpdateDiscountEvent{discount("d1")});
  // Both must be there beforehand, otherwise the checks after the failure would also pass on a
  // cart that never had them.
  ASSERT_TRUE(active().coupon);
  ASSERT_EQ(active().discountAmount, 1000);
  interactor->pricingAnswer = [](const ApplyDiscountRequest&) -> BaseResponse<ApplyDiscountRes> {
    throw std::runtime_error("timeout");
  };
  // With a discount selected, adding a line triggers a new pricing, which now throws.
  addLine(line("cake", 10000));
  EXPECT_TRUE(active().discountsSelected->empty());
  EXPECT_EQ(active().coupon, std::nullopt);
  EXPECT_EQ(active().discountAmount, 0);
  // The failure does not stay behind in the status, and the new line was added all the same.
  EXPECT_EQ(bloc->state().status, CartStatus::initial);
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(CartDiscountTest, AnOlderPricingAnsweredLateIsDropped) {
  addLine(line("tea", 50000));
  CoroGate first;
  // Only the first pricing waits. The line above was added with nothing selected, so it used up no
  // call number, and calls past the end of the list have no gate.
  interactor->pricingGates.byCall = {&first};
  int call = 0;
  interactor->pricingAnswer = [&](const ApplyDiscountRequest&) {
    ++call;
    return BaseResponse<ApplyDiscountRes>{
        .data = ApplyDiscountRes{.discountedAmount = call == 1 ? 7000.0 : 3000.0},
        .isSuccess = true};
  };
  bloc->add(UpdateDiscountEvent{discount("d1")});  // waits at the gate
  EXPECT_EQ(bloc->state().status, CartStatus::loading);
  addLine(line("tea", 50000));  // a newer pricing, answered at once
  EXPECT_EQ(active().discountAmount, 3000);
  EXPECT_EQ(bloc->state().status, CartStatus::loading) << "the first is still in flight";

  first.open();
  EXPECT_EQ(active().discountAmount, 3000) << "the late answer priced the old lines";
  EXPECT_EQ(bloc->state().status, CartStatus::initial);
}

// The answer arrives after the cashier has moved to another cart, and must land on the cart that
// asked.
TEST_F(CartDiscountTest, APricingStoresOnTheCartItWasAskedFor) {
  addLine(line("tea", 50000));
  // Read before the new cart is created, because active() then refers to the new one.
  const QString asked = bloc->activeCartId();
  CoroGate gate;
  interactor->pricingGates.byCall = {&gate};
  bloc->add(UpdateDiscountEvent{discount("d1")});
  bloc->add(CreateNewCartEvent{});
  gate.open();
  EXPECT_EQ(active().discountAmount, 0);
  // The default answer of 1000 is found through the saved id, while the active cart stays at 0.
  EXPECT_EQ(bloc->state().cartById(asked)->discountAmount, 1000);
}

TEST_F(CartDiscountTest, CouponLookupsAttachFoundCouponsAndReportTheRest) {
  addLine(line("tea", 50000));
  Customer customer;
  customer.id = qs("c1");
  customer.phoneNumber = qs("0900");
  bloc->add(UpdateCustomerCartEvent{customer});

  // A sentinel, because success is reported as nullopt: an untouched value would otherwise be hard
  // to tell from a callback that ran.
  std::optional<QString> outcome = qs("not called");
  const auto record = [&](std::optional<QString> e) { outcome = e; };
  // The fake's default answer has no data and is not successful, which reaches the callback as the
  // generic "error".
  bloc->add(CartGetCouponEvent{record, qs("NOPE"), std::nullopt});
  EXPECT_EQ(outcome, qs("error"));
  ASSERT_EQ(interactor->couponCalls.size(), 1u);
  EXPECT_EQ(interactor->couponCalls[0].second, qs("0900")) << "the customer's phone by default";

  interactor->couponAnswer = []() -> BaseResponse<Coupon> {
    throw serverRefusal(R"({"error":"coupon_expired","message":"Coupon has expired"})");
  };
  bloc->add(CartGetCouponEvent{record, qs("OLD"), qs("0911")});
  // The callback gets the message of the server's body, not its error code.
  EXPECT_EQ(outcome, qs("Coupon has expired"));
  EXPECT_EQ(interactor->couponCalls.back().second, qs("0911"));
  EXPECT_EQ(active().coupon, std::nullopt);

  // Counted from here, so the check below does not depend on how many pricings the steps before it
  // made.
  const size_t pricings = interactor->priced.size();
  giveCoupon(coupon("cp1", "g1", true));
  ASSERT_TRUE(active().coupon);
  // A coupon is priced on its own, with no discount selected, and travels in the request.
  EXPECT_EQ(interactor->priced.size(), pricings + 1);
  ASSERT_TRUE(interactor->priced.back().coupon);
  EXPECT_EQ(interactor->priced.back().coupon->id, qs("cp1"));

  // A customer's coupon goes with the customer.
  bloc->add(UpdateCustomerCartEvent{customer});
  EXPECT_EQ(active().coupon, std::nullopt);

  // This coupon is not tied to a customer, so it attaches although the customer has just been
  // removed.
  giveCoupon(coupon("cp2", "g2"));
  bloc->add(CartRemoveCouponEvent{});
  EXPECT_EQ(active().coupon, std::nullopt);
  EXPECT_EQ(active().discountAmount, 0);
}

// Asks the server for a discount on one line and hands it to the callback. Applying it is left to
// the caller, so the cart must compare equal at the end.
TEST_F(CartDiscountTest, LineDiscountsAreCreatedWithoutTouchingTheCart) {
  Product tea = line("tea", 50000);
  // The line and its selected size each carry a discount with a different id and price, so the
  // checks below can tell which of the two is used.
  tea.discount = DiscountModel{.id = qs("own"), .price = 45000};
  ProductSize large;
  large.id = qs("l");
  large.isSelected = true;
  large.discount = DiscountModel{.id = qs("size-own"), .price = 48000};
  tea.productSizes = {large};
  addLine(tea);
  // A copy, since active() returns a reference into the bloc's state.
  const Cart before = active();

  std::optional<QString> error = qs("not called");
  std::optional<DiscountModel> made;
  const auto record = [&](std::optional<QString> e, std::optional<DiscountModel> d) {
    error = e;
    made = d;
  };
  DiscountRequest request{.value = 2000, .reason = qs("regular")};
  bloc->add(CreateDiscountItemEvent{lines()[0], request, qs("shop-1"), record, qs("manager-1")});
  EXPECT_EQ(error, qs("error"));
  ASSERT_EQ(interactor->discountItems.size(), 1u);
  // Checked as JSON because the field names are what the server sees. The size's discount is named
  // there, not the line's own.
  const Json body = interactor->discountItems[0].toJson();
  EXPECT_EQ(body["productId"], "tea");
  EXPECT_EQ(body["productSizeId"], "l");
  EXPECT_EQ(body["applyDiscountedId"], "size-own");
  EXPECT_EQ(body["approvedById"], "manager-1");

  interactor->discountItemAnswer = [] {
    return BaseResponse<DiscountItemRes>{
        .data = DiscountItemRes{.price = 48000, .discountId = qs("manual-1")}, .isSuccess = true};
  };
  bloc->add(CreateDiscountItemEvent{lines()[0], request, qs("shop-1"), record, std::nullopt});
  EXPECT_EQ(error, std::nullopt);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->id, qs("manual-1"));
  // 48000 equals the price of the selected size's discount and is still accepted. One more, 48001,
  // is refused below, so the limit is inclusive.
  EXPECT_EQ(made->price, 48000);
  // The scripted answer holds no reason; it is carried over from the request.
  EXPECT_EQ(made->reason, qs("regular"));

  // An answer above the line's sale price would raise it: refused, nothing made.
  made.reset();
  interactor->discountItemAnswer = [] {
    return BaseResponse<DiscountItemRes>{
        .data = DiscountItemRes{.price = 48001, .discountId = qs("manual-2")}, .isSuccess = true};
  };
  bloc->add(CreateDiscountItemEvent{lines()[0], request, qs("shop-1"), record, std::nullopt});
  EXPECT_EQ(error, qs("amount_out_of_range"));
  EXPECT_FALSE(made);

  interactor->discountItemAnswer = []() -> BaseResponse<DiscountItemRes> {
    throw std::runtime_error("refused");
  };
  bloc->add(CreateDiscountItemEvent{lines()[0], request, qs("shop-1"), record, std::nullopt});
  // The text of a plain exception is passed on as it is.
  EXPECT_EQ(error, qs("refused"));
  EXPECT_EQ(active(), before);
}

// One apply type serves both dine-in and take-away, so the cart's type does not affect these
// tests.
ExtraFee fee(const char* id, const char* applyType, double cents = 1000) {
  ExtraFee f;
  f.id = qs(id);
  f.cents = cents;
  f.dineInApplyType = qs(applyType);
  f.takeAwayApplyType = qs(applyType);
  return f;
}

class CartFeeTest : public CartFixture {
 protected:
  // The base fixture has already run an init with an empty fee list, so the answer is set first
  // and a second init loads these three fees.
  CartFeeTest() {
    interactor->extraFeesAnswer = [] {
      return BaseListResponse<ExtraFee>{
          .data =
              std::vector<ExtraFee>{fee("req", "REQUIRED", 100), fee("def", "DEFAULT_APPLIED", 200),
                                    fee("opt", "OPTIONAL", 400)},
          .isSuccess = true};
    };
    bloc->add(InitCartEvent{});
    addLine(line("tea", 10000));
  }
  // Posts the fee object as the state lists it, with the cart's current order context. An id that
  // is not listed posts nothing.
  void toggle(const char* id) {
    for (const ExtraFee& f : *bloc->state().extraFees)
      if (f.id == qs(id)) bloc->add(UpdateExtraFeeEvent{f, active().getOrderContext(session())});
  }
  PriceSession session() { return settings->priceSession(); }
};

// The cart stores only departures from the defaults: an optional fee switched on goes into the
// selected list, and a default fee switched off goes into the deselected ids.
TEST_F(CartFeeTest, SwitchingFeesMovesThemBetweenTheCartsLists) {
  EXPECT_EQ(bloc->state().statusExtraFee, CartStatus::success);
  // The required 100 and the default 200 apply without any choice; the optional 400 does not.
  EXPECT_EQ(bloc->extraFee(), 300);
  EXPECT_EQ(bloc->totalAmount(), 10300);

  toggle("def");
  EXPECT_EQ(*active().extraFeeIdsDeselected, (Ids{qs("def")}));
  EXPECT_EQ(bloc->extraFee(), 100);
  toggle("def");
  EXPECT_TRUE(active().extraFeeIdsDeselected->empty());

  toggle("opt");
  toggle("def");
  ASSERT_EQ(active().extraFeesSelected->size(), 1u);
  // The required 100 plus the optional 400; the default 200 is switched off at this point.
  EXPECT_EQ(bloc->extraFee(), 500);
  toggle("opt");
  EXPECT_TRUE(active().extraFeesSelected->empty());

  // A required fee cannot be switched off: nothing is published.
  const size_t published = states.size();
  toggle("req");
  EXPECT_EQ(states.size(), published);
  // Only the required fee is left, as def was last switched off and opt was removed again.
  EXPECT_EQ(bloc->extraFee(), 100);
}

TEST_F(CartFeeTest, ChoicesCarriedFromAnOrderKeepOnlyKnownFees) {
  const auto before = active().extraFeesSelected;
  // The first list holds fees to select, the second default fees to switch off. "gone" matches no
  // loaded fee and is dropped, which leaves 100 + 400.
  bloc->add(SelectExtraFeeEvent{{qs("opt"), qs("gone")}, {qs("def")}});
  EXPECT_NE(active().extraFeesSelected, before) << "a change is a new list";
  ASSERT_EQ(active().extraFeesSelected->size(), 1u);
  EXPECT_EQ((*active().extraFeesSelected)[0].id, qs("opt"));
  EXPECT_EQ(*active().extraFeeIdsDeselected, (Ids{qs("def")}));
  EXPECT_EQ(bloc->extraFee(), 500);
}

TEST_F(CartFeeTest, AFailedFeeLoadKeepsTheListAndReportsTheMessage) {
  interactor->extraFeesAnswer = []() -> BaseListResponse<ExtraFee> {
    throw serverRefusal(R"({"message":"Shop not found"})", 404);
  };
  std::optional<QString> outcome;
  bloc->add(CartGetExtraFeesEvent{[&](std::optional<QString> e) { outcome = e; }});
  EXPECT_EQ(outcome, qs("Shop not found"));
  EXPECT_EQ(bloc->state().statusExtraFee, CartStatus::failure);
  // The three fees from the constructor's load survive, so a failed reload does not take the
  // charges off an open cart.
  EXPECT_EQ(bloc->state().extraFees->size(), 3u);
}

}  // namespace
}  // namespace zelmora::cart_test
