/*
 * Drives a PaymentBloc with events against a fake interactor and checks three traces: the
 * published states, the recorded requests and the callback answers. A request is answered by
 * whatever function the test has put in the matching fake, so answers must be arranged before the
 * event that needs them. Events run to their end inside add unless a CoroGate holds the request,
 * which is why expectations can follow directly. Tables of cases build a fresh rig per case,
 * except the tip steps, which share one. Orders and gift cards count in hundredths of the units
 * used for tip and cash: 2550 owing is 25.5 in cash.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "payment_fakes.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Type = PaymentMethodTypeEnum;
using Answers = std::vector<std::optional<QString>>;

// One answer without an error. This differs from an empty list, which means the callback was never
// run.
const Answers kAccepted{std::nullopt};

// Comparing against a whole list checks the number of answers as well as the text, so a callback
// run twice fails the test.
Answers once(const char* error) {
  return {qs(error)};
}

// A holder over the fake interactor, with every state it publishes and every callback answer.
struct PaymentBlocRig {
  // Runs after all the members below are built, so the fakes already exist. The answer captures
  // this, so a rig has to stay at the address where it was constructed.
  PaymentBlocRig() {
    interactor->shop = Shop{.shopId = qs("shop-1")};
    // The server accepts a re-pricing as asked: the held order with the ids and coupon sent.
    interactor->handled.answer = [this](const HandleDiscountRequest& r) {
      // at throws when the fake holds no order under that id, so a re-pricing of an unknown order
      // fails instead of producing an empty one. A request without an id looks up the empty
      // string.
      Order priced = interactor->orders.at(r.orderId.value_or(QString()));
      priced.discountIds = r.discountIds;
      priced.coupon = r.coupon;
      return BaseResponse<HandleDiscountRes>{.data = HandleDiscountRes{.order = priced},
                                             .isSuccess = true};
    };
  }

  // Puts the order on the fake server, replacing an earlier one with the same id, then loads it.
  // Calling it again with a changed order therefore plays a change made on the server. The order
  // must have an id, since it is dereferenced unchecked.
  void load(const Order& o) {
    interactor->orders[*o.id] = o;
    bloc->add(InitialValue{*o.id});
    // A fatal assertion in a helper returns from the helper alone. The calling test goes on after
    // a failed load, so later failures may just be its consequences.
    ASSERT_EQ(bloc->state().status, PaymentStatus::loadSuccess);
  }

  // Appends to the rig's shared list, so answers from several events end up there in the order
  // they were given.
  Completion callback() {
    return [this](std::optional<QString> error) { answers.push_back(std::move(error)); };
  }

  // The order of these members matters: the bloc is constructed from both fakes, and the listener
  // needs the bloc and the states list to exist before it subscribes.
  std::shared_ptr<FakePaymentInteractor> interactor = std::make_shared<FakePaymentInteractor>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<PaymentBloc> bloc = std::make_shared<PaymentBloc>(analytics, interactor);
  std::vector<PaymentState> states;
  Subscription subscription = bloc->listen([this](const PaymentState& s) { states.push_back(s); });
  Answers answers;
};

// An order of grand total 10000 still owing `unpaid`.
// An answer that fails with `error`.
template <class T>
auto throwing(HttpError error) {
  // The explicit return type is needed because the body only throws: deduced, it would be void,
  // and the lambda would not convert to an answer returning a response. Taking const auto& lets
  // the same helper serve any request type.
  return [error](const auto&) -> T { throw error; };
}

std::vector<QString> ids(std::initializer_list<const char*> list) {
  std::vector<QString> out;
  for (const char* id : list) out.push_back(qs(id));
  return out;
}

// ---- loading ---------------------------------------------------------------------------------

TEST(PaymentBlocLoad, HoldsTheOrderItsKioskDiscountCouponAndCustomer) {
  PaymentBlocRig r;
  Order o = owing("o-1", 2550);
  // Mixes three kinds of id: a plain discount, a kiosk discount and the one that belongs to the
  // coupon. The state is expected to hold them apart.
  o.discountIds = ids({"d-cart", "k-1", "d-coupon"});
  o.coupon = couponFor("SPRING", "d-coupon");
  o.customerId = qs("cu-9");
  o.customerName = qs("Lan");
  o.customerPhone = qs("0901234567");
  o.customerEmail = qs("lan@example.com");
  r.interactor->discounts.answer = [](const DiscountsCall&) {
    return BaseListResponse<Discount>{
        .data = std::vector{discount("d-cart"), discount("k-1", DiscountType::kiosk),
                            discount("k-2", DiscountType::kiosk)},
        .isSuccess = true};
  };
  // Choices made before a reload stay.
  r.bloc->add(SetPaymentMethodEvent{method(Type::credit)});
  r.bloc->add(UpdateTipEvent{1.5});
  r.bloc->add(UpdateCustomerEvent{customerWith("0999", std::nullopt, "Someone else")});
  // Drops the states published by the choices above, so that the indexes below count from the
  // load.
  r.states.clear();

  r.load(o);
  // The lookup asks for the order's whole list, including the id that belongs to the coupon.
  EXPECT_EQ(r.interactor->discounts.calls,
            (std::vector{DiscountsCall{ids({"d-cart", "k-1", "d-coupon"}), qs("shop-1")}}));
  // One state for loading and one for the result, so the order, discount, coupon and customer
  // appear together rather than piece by piece.
  ASSERT_EQ(r.states.size(), 2u);
  EXPECT_EQ(r.states[0].status, PaymentStatus::loading);
  const PaymentState& s = r.bloc->state();
  EXPECT_EQ(s.order, o);
  // 2550 owing gives 25.5 even though a tip of 1.5 is already set: loading takes the cash from the
  // order and does not add the tip.
  EXPECT_EQ(s.cashAdvance, 25.5);
  // Two kiosk discounts come back and the first is taken. k-2 is not among the order's ids, so it
  // does not show up in the remaining ids either.
  EXPECT_EQ(s.discount, discount("k-1", DiscountType::kiosk));
  EXPECT_EQ(s.coupon, o.coupon);
  // k-1 is held as the kiosk discount and d-coupon goes with the coupon, which leaves d-cart.
  EXPECT_EQ(*s.discountIdsWithoutKiosk, ids({"d-cart"}));
  // The attached customer is rebuilt from the customer fields of the order. Unlike the method and
  // the tip, the customer chosen before the load is replaced.
  Customer named;
  named.id = qs("cu-9");
  named.fullName = qs("Lan");
  named.phoneNumber = qs("0901234567");
  named.email = qs("lan@example.com");
  EXPECT_EQ(s.selectCustomer, named);
  EXPECT_EQ(s.method, method(Type::credit));
  EXPECT_EQ(s.tip, 1.5);
}

TEST(PaymentBlocLoad, DiscountLookupCases) {
  // An empty calls list means that no lookup may be sent. The without field holds the ids expected
  // to remain beside the kiosk discount.
  struct Case {
    const char* name;
    std::vector<QString> discountIds;
    std::optional<Shop> shop;
    std::vector<Discount> found;
    std::vector<DiscountsCall> calls;
    std::optional<Discount> kiosk;
    std::vector<QString> without;
  };
  // Orders without discount ids skip the lookup. When nothing is found, no id is kept, not even
  // those the order lists. With two kiosk discounts k1 and k2, k1 becomes the kiosk discount and
  // k2 stays among the ordinary ids, giving d1 and k2.
  const Shop shop{.shopId = qs("shop-1")};
  const Case cases[] = {
      {"no discount ids: no request", {}, shop, {}, {}, std::nullopt, {}},
      {"no shop: empty shop id",
       ids({"d1"}),
       std::nullopt,
       {discount("d1")},
       {{ids({"d1"}), QString()}},
       std::nullopt,
       ids({"d1"})},
      {"the server finds none",
       ids({"d1", "k1"}),
       shop,
       {},
       {{ids({"d1", "k1"}), qs("shop-1")}},
       std::nullopt,
       {}},
      {"the first kiosk discount",
       ids({"k1", "d1", "k2"}),
       shop,
       {discount("k1", DiscountType::kiosk), discount("d1"), discount("k2", DiscountType::kiosk)},
       {{ids({"k1", "d1", "k2"}), qs("shop-1")}},
       discount("k1", DiscountType::kiosk),
       ids({"d1", "k2"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    r.interactor->shop = c.shop;
    r.interactor->discounts.answer = [&](const DiscountsCall&) {
      return BaseListResponse<Discount>{.data = c.found, .isSuccess = true};
    };
    Order o = owing("o-1", 10000);
    o.discountIds = c.discountIds;
    r.load(o);
    EXPECT_EQ(r.interactor->discounts.calls, c.calls);
    EXPECT_EQ(r.bloc->state().discount, c.kiosk);
    // The list has to be set after a successful load even when it is empty, because it is
    // dereferenced here.
    EXPECT_EQ(*r.bloc->state().discountIdsWithoutKiosk, c.without);
  }
}

TEST(PaymentBlocLoad, FailuresEndInLoadFail) {
  struct Case {
    const char* name;
    // Runs after o-1 has been stored, so a case can remove the order or change it in place.
    std::function<void(FakePaymentInteractor&)> arrange;
  };
  const Case cases[] = {
      {"no order in the answer", [](auto& i) { i.orders.clear(); }},
      {"the order request fails",
       [](auto& i) { i.order.answer = throwing<BaseResponse<Order>>(serverRefusal("{}", 500)); }},
      {"the discount request fails",
       [](auto& i) {
         // The order needs a discount id here. Without one the lookup is skipped, and the failing
         // answer would never be reached.
         i.orders.at(qs("o-1")).discountIds = ids({"d1"});
         i.discounts.answer = [](const DiscountsCall&) -> BaseListResponse<Discount> {
           throw std::runtime_error("timeout");
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    r.interactor->orders[qs("o-1")] = owing("o-1", 10000);
    c.arrange(*r.interactor);
    // Adds the event directly because the rig's load asserts success.
    r.bloc->add(InitialValue{qs("o-1")});
    EXPECT_EQ(r.bloc->state().status, PaymentStatus::loadFail);
    // Holds for the discount failure too: the order had already arrived by then, yet it is not
    // shown without its discounts.
    EXPECT_EQ(r.bloc->state().order, std::nullopt);
    // A failed load does not count as the start of a checkout.
    EXPECT_TRUE(r.analytics->events.empty());
  }
}

TEST(PaymentBlocLoad, AReloadFollowsTheServerDroppingTheKioskDiscountAndCoupon) {
  PaymentBlocRig r;
  Order o = owing("o-1", 10000);
  o.discountIds = ids({"k1", "d-coupon"});
  o.coupon = couponFor("SPRING", "d-coupon");
  r.interactor->discounts.answer = [](const DiscountsCall&) {
    return BaseListResponse<Discount>{.data = std::vector{discount("k1", DiscountType::kiosk)},
                                      .isSuccess = true};
  };
  r.load(o);
  ASSERT_TRUE(r.bloc->state().discount);
  ASSERT_TRUE(r.bloc->state().coupon);

  // The copy is edited and loaded again, which replaces the order on the fake server.
  o.discountIds.clear();
  o.coupon.reset();
  r.load(o);
  // With no ids left there is no lookup, so it does not matter that the answer above would still
  // offer k1. The kiosk discount has to be cleared by the load itself.
  EXPECT_EQ(r.bloc->state().discount, std::nullopt);
  EXPECT_EQ(r.bloc->state().coupon, std::nullopt);
  // And the next re-pricing sends neither back.
  r.bloc->add(PaymentHandleDiscountEvent{});
  ASSERT_EQ(r.interactor->handled.calls.size(), 1u);
  EXPECT_TRUE(r.interactor->handled.calls[0].discountIds.empty());
  EXPECT_EQ(r.interactor->handled.calls[0].coupon, std::nullopt);
}

TEST(PaymentBlocLoad, AnOlderLoadAnsweringLastShowsNothing) {
  PaymentBlocRig r;
  CoroGate first;
  // Holds back the first order request. The second finds no gate left and is answered at once, so
  // o-2 overtakes o-1.
  r.interactor->order.gates = {&first};
  r.interactor->orders[qs("o-1")] = owing("o-1", 10000);
  r.interactor->orders[qs("o-2")] = owing("o-2", 5000);
  r.bloc->add(InitialValue{qs("o-1")});
  r.bloc->add(InitialValue{qs("o-2")});
  ASSERT_EQ(r.bloc->state().order->id, qs("o-2"));
  // Counted once o-2 is on screen, so that anything the late answer publishes shows as a
  // difference.
  const size_t published = r.states.size();

  // Lets the answer for o-1 arrive after that for o-2. It must be dropped, or the cashier would
  // see an order they had already left.
  first.open();
  EXPECT_EQ(r.states.size(), published);
  EXPECT_EQ(r.bloc->state().order->id, qs("o-2"));
  // 5000 owing for o-2. The 100 that belongs to o-1 must not come through.
  EXPECT_EQ(r.bloc->state().cashAdvance, 50);
  // The overtaken load reports no checkout either, so the single event comes from o-2.
  EXPECT_EQ(r.analytics->events.size(), 1u);
}

TEST(PaymentBlocLoad, BeginCheckoutOncePerOrderId) {
  struct Case {
    Currency currency;
    const char* text;
  };
  for (const Case& c : {Case{Currency::vnd, "VND"}, Case{Currency::usd, "USD"}}) {
    SCOPED_TRACE(c.text);
    PaymentBlocRig r;
    r.interactor->currency = c.currency;
    Order counted = order("o-1", 123456);
    // The count deliberately differs from the two order items, which shows that itemCount wins
    // when it is set. The other order has none and falls back to the number of its items, 3.
    counted.itemCount = 7;
    counted.orderItems.resize(2);
    Order uncounted = order("o-2", 5000);
    uncounted.orderItems.resize(3);
    // Loads o-1, o-1, o-2 and o-1 again. The last one still sends nothing, so remembering just the
    // previous id would not be enough.
    r.load(counted);
    r.load(counted);
    r.load(uncounted);
    r.load(counted);

    // Fatal because the loop below indexes both events.
    ASSERT_EQ(r.analytics->events.size(), 2u);
    const struct {
      double value;
      qint64 items;
    } expected[] = {{1234.56, 7}, {50, 3}};
    for (size_t i = 0; i < 2; ++i) {
      const AnalyticsEvent& e = r.analytics->events[i];
      EXPECT_EQ(e.name(), qs("begin_checkout"));
      EXPECT_EQ(e.parameter(qs("value")), AnalyticsValue(expected[i].value));
      EXPECT_EQ(e.parameter(qs("currency")), AnalyticsValue(qs(c.text)));
      EXPECT_EQ(e.parameter(qs("item_count")), AnalyticsValue(expected[i].items));
    }
  }
}

// ---- cash and tip ----------------------------------------------------------------------------

TEST(PaymentBlocTip, RaisesTheCashToTheMinimumAndNeverLowersIt) {
  // All the steps run on this one rig, so each starts from the cash and tip the step before it
  // left. Reordering them changes the expected numbers.
  PaymentBlocRig r;
  r.load(owing("o-1", 1000));
  ASSERT_EQ(r.bloc->state().cashAdvance, 10);
  // An empty cashBefore or giftCard leaves that part of the state as the previous step had it.
  struct Step {
    const char* name;
    std::optional<double> cashBefore;
    std::optional<GiftCardCode> giftCard;
    double tip;
    double cash;
    bool emits;
  };
  // The minimum is what is owed less gift cards, plus the tip. A tip of 2 on 1000 makes 12, and
  // cash rises from 10. Back at tip 0 the minimum is 10, but the cash stays at 12. With cash at
  // 30, a tip of 5 needs 15 and changes nothing. In the last step 400 on a card leaves 6, so a tip
  // of 1.25 lifts the cash from 0 to 7.25.
  const Step steps[] = {
      {"raised by 2.00", std::nullopt, std::nullopt, 2.0, 12, true},
      {"lowered back", std::nullopt, std::nullopt, 0.0, 12, true},
      {"the same tip", std::nullopt, std::nullopt, 0.0, 12, false},
      {"cash above the minimum stays", 30.0, std::nullopt, 5.0, 30, true},
      {"gift cards lower the minimum", 0.0, card("g1", 400), 1.25, 7.25, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.cashBefore) r.bloc->add(SetCashAdvance{*s.cashBefore});
    if (s.giftCard) r.bloc->add(EditGiftCardCodeEvent{*s.giftCard, {}});
    // Taken after the cash and gift card events, so that only what the tip publishes is counted.
    const size_t before = r.states.size();
    r.bloc->add(UpdateTipEvent{s.tip});
    EXPECT_EQ(r.states.size() > before, s.emits);
    EXPECT_EQ(r.bloc->state().tip, s.tip);
    EXPECT_EQ(r.bloc->state().cashAdvance, s.cash);
  }
  r.bloc->add(ClearTipEvent{});
  EXPECT_EQ(r.bloc->state().tip, 0.0);
  // Without the tip the minimum falls to 6, but clearing a tip does not lower the cash any more
  // than changing it does.
  EXPECT_EQ(r.bloc->state().cashAdvance, 7.25);
}

// ---- customer --------------------------------------------------------------------------------

TEST(PaymentBlocCustomer, LookupCases) {
  // Three different people, so the checks can tell the customer of an earlier lookup, the one
  // found by this lookup and the one attached to the payment apart.
  const Customer old = customerWith("0901", std::nullopt, "Old");
  const Customer found = customerWith("0902", std::nullopt, "Found");
  const Customer attached = customerWith("0903", std::nullopt, "Attached");
  using Answer = std::function<BaseResponse<Customer>(const QString&)>;
  // The customer field is what the lookup should leave as found, and requested is empty where no
  // request may go out.
  struct Case {
    const char* name;
    const char* code;
    Answer answer;
    std::vector<QString> requested;
    std::optional<Customer> customer;
    Answers answers;
  };
  const auto answering = [](std::optional<Customer> c) -> Answer {
    return [c](const QString&) { return BaseResponse<Customer>{.data = c, .isSuccess = true}; };
  };
  // A code needs at least six characters to be sent. Shorter ones clear the found customer and
  // still count as accepted, and so does a lookup that finds nobody. For a refusal the callback
  // gets the server's message, or its error code when there is no message.
  const Case cases[] = {
      {"five characters", "CU001", answering(found), {}, std::nullopt, kAccepted},
      {"empty", "", answering(found), {}, std::nullopt, kAccepted},
      {"found", "CU0002", answering(found), ids({"CU0002"}), found, kAccepted},
      {"not found", "CU0002", answering(std::nullopt), ids({"CU0002"}), std::nullopt, kAccepted},
      {"refused", "CU0002",
       throwing<BaseResponse<Customer>>(serverRefusal(R"({"message":"Customer is blocked"})")),
       ids({"CU0002"}), std::nullopt, once("Customer is blocked")},
      {"shift closed: still answered once", "CU0002",
       throwing<BaseResponse<Customer>>(serverRefusal(R"({"error":"not_in_shift"})")),
       ids({"CU0002"}), std::nullopt, once("not_in_shift")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    // Seeds an earlier result, so that an empty customer afterwards proves it was cleared and not
    // merely never set.
    r.interactor->customer.answer = answering(old);
    r.bloc->add(GetCustomerEvent{qs("CU0001"), {}});
    r.bloc->add(UpdateCustomerEvent{attached});
    ASSERT_EQ(r.bloc->state().customer, old);
    // Forgets the seeding request, leaving the list to the lookup under test.
    r.interactor->customer.calls.clear();

    r.interactor->customer.answer = c.answer;
    r.bloc->add(GetCustomerEvent{qs(c.code), r.callback()});
    EXPECT_EQ(r.interactor->customer.calls, c.requested);
    EXPECT_EQ(r.bloc->state().customer, c.customer);
    // No outcome of a lookup touches the attached customer. Attaching takes a separate event.
    EXPECT_EQ(r.bloc->state().selectCustomer, attached);
    EXPECT_EQ(r.answers, c.answers);
  }
}

TEST(PaymentBlocCustomer, ALookupInFlightDropsFurtherLookups) {
  PaymentBlocRig r;
  CoroGate gate;
  // There is one gate, so it holds the first request and any later one is answered at once.
  r.interactor->customer.gates = {&gate};
  r.interactor->customer.answer = [](const QString&) {
    return BaseResponse<Customer>{.data = customerWith("0902", std::nullopt, "Found"),
                                  .isSuccess = true};
  };
  r.bloc->add(GetCustomerEvent{qs("CU0001"), r.callback()});
  // Arrives while the first lookup is still waiting. It is dropped, not queued.
  r.bloc->add(GetCustomerEvent{qs("CU0002"), r.callback()});
  gate.open();
  EXPECT_EQ(r.interactor->customer.calls, ids({"CU0001"}));
  // Two callbacks were handed over but one answer comes back: the callback of the dropped lookup
  // is not run at all.
  EXPECT_EQ(r.answers, kAccepted);
  // Once it has ended the next one goes through.
  r.bloc->add(GetCustomerEvent{qs("CU0003"), r.callback()});
  EXPECT_EQ(r.interactor->customer.calls, ids({"CU0001", "CU0003"}));
}

TEST(PaymentBlocCustomer, AttachRemoveAndReattach) {
  PaymentBlocRig r;
  const Customer found = customerWith("0902", std::nullopt, "Found");
  // Nothing found yet: selecting changes nothing.
  r.bloc->add(SelectCustomerEvent{});
  EXPECT_TRUE(r.states.empty());

  r.interactor->customer.answer = [&](const QString&) {
    return BaseResponse<Customer>{.data = found, .isSuccess = true};
  };
  r.bloc->add(GetCustomerEvent{qs("CU0002"), {}});
  r.bloc->add(SelectCustomerEvent{});
  EXPECT_EQ(r.bloc->state().selectCustomer, found);
  // Takes away the attachment but keeps the customer that was found, which is what allows the next
  // selection to attach them again without a new lookup.
  r.bloc->add(RemoveCustomerEvent{});
  EXPECT_EQ(r.bloc->state().selectCustomer, std::nullopt);
  EXPECT_EQ(r.bloc->state().customer, found);
  r.bloc->add(SelectCustomerEvent{});
  EXPECT_EQ(r.bloc->state().selectCustomer, found);

  // An edited copy replaces the attached customer; the same one emits nothing.
  const Customer edited = found.copyWith({.email = qs("found@example.com")});
  r.bloc->add(UpdateCustomerEvent{edited});
  EXPECT_EQ(r.bloc->state().selectCustomer, edited);
  const size_t published = r.states.size();
  r.bloc->add(UpdateCustomerEvent{edited});
  EXPECT_EQ(r.states.size(), published);
}

// ---- coupon ----------------------------------------------------------------------------------

TEST(PaymentBlocCoupon, PhoneSentWithTheLookupByPrecedence) {
  // An empty phone means that source has none. In sent it means the request goes out without a
  // phone.
  struct Case {
    const char* name;
    std::optional<const char*> eventPhone, attachedPhone, foundPhone, orderPhone;
    std::optional<const char*> sent;
  };
  // A customer without a phone does not end the search. In the third case the attached customer
  // has no phone, so the found customer's 3 is sent, ahead of the order's 4.
  const Case cases[] = {
      {"the event's first", "1", "2", "3", "4", "1"},
      {"then the attached customer's", std::nullopt, "2", "3", "4", "2"},
      {"then the found customer's", std::nullopt, std::nullopt, "3", "4", "3"},
      {"then the order's", std::nullopt, std::nullopt, std::nullopt, "4", "4"},
      {"none anywhere", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    Order o = owing("o-1", 10000);
    if (c.orderPhone) o.customerPhone = qs(*c.orderPhone);
    r.load(o);
    if (c.foundPhone) {
      r.interactor->customer.answer = [&](const QString&) {
        return BaseResponse<Customer>{.data = customerWith(*c.foundPhone, std::nullopt, "F"),
                                      .isSuccess = true};
      };
      r.bloc->add(GetCustomerEvent{qs("CU0001"), {}});
    }
    // The load attached the order's customer; replace it with the case's.
    if (c.attachedPhone)
      r.bloc->add(UpdateCustomerEvent{customerWith(*c.attachedPhone, std::nullopt, "A")});
    else
      r.bloc->add(UpdateCustomerEvent{customerWith(std::nullopt, std::nullopt, "A")});
    r.interactor->coupon.answer = [](const CouponCall&) {
      return BaseResponse<Coupon>{.data = couponFor("SPRING", "d-c"), .isSuccess = true};
    };
    std::optional<QString> eventPhone;
    if (c.eventPhone) eventPhone = qs(*c.eventPhone);
    // The coupon lookup goes out with whichever phone wins, and a missing phone does not hold it
    // back.
    r.bloc->add(GetCouponEvent{r.callback(), qs("SPRING"), eventPhone});
    std::optional<QString> sent;
    if (c.sent) sent = qs(*c.sent);
    EXPECT_EQ(r.interactor->coupon.calls, (std::vector{CouponCall{qs("SPRING"), sent}}));
  }
}

TEST(PaymentBlocCoupon, LookupOutcomesAndRemoval) {
  using Answer = std::function<BaseResponse<Coupon>(const CouponCall&)>;
  const Coupon spring = couponFor("SPRING", "d-c");
  // Here repricings counts the re-pricing requests the lookup should cause, apart from the request
  // for the coupon itself.
  struct Case {
    const char* name;
    const char* code;
    Answer answer;
    size_t requests;
    std::optional<Coupon> coupon;
    size_t repricings;
    Answers answers;
  };
  // A found coupon is kept and the order is priced again with it. Unlike a customer lookup,
  // finding nothing is an error, and so is an empty code, although no request is sent for it.
  const Case cases[] = {
      {"found", "SPRING",
       [&](const CouponCall&) { return BaseResponse<Coupon>{.data = spring, .isSuccess = true}; },
       1, spring, 1, kAccepted},
      {"not found", "SPRING",
       [](const CouponCall&) { return BaseResponse<Coupon>{.isSuccess = true}; }, 1, std::nullopt,
       0, once("error")},
      {"refused", "SPRING",
       throwing<BaseResponse<Coupon>>(serverRefusal(R"({"error":"coupon_expire"})")), 1,
       std::nullopt, 0, once("coupon_expire")},
      {"empty code: no request", "",
       [&](const CouponCall&) { return BaseResponse<Coupon>{.data = spring, .isSuccess = true}; },
       0, std::nullopt, 0, once("error")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    r.load(owing("o-1", 10000));
    r.interactor->coupon.answer = c.answer;
    r.bloc->add(GetCouponEvent{r.callback(), qs(c.code), std::nullopt});
    EXPECT_EQ(r.interactor->coupon.calls.size(), c.requests);
    EXPECT_EQ(r.bloc->state().coupon, c.coupon);
    // Fatal because the first call is read just below.
    ASSERT_EQ(r.interactor->handled.calls.size(), c.repricings);
    if (c.repricings) {
      EXPECT_EQ(r.interactor->handled.calls[0].coupon, spring);
    }
    EXPECT_EQ(r.answers, c.answers);
  }

  // A second scenario with a rig of its own: the coupon comes with the order, and taking it off
  // must price the order again without it.
  PaymentBlocRig r;
  Order o = owing("o-1", 10000);
  o.coupon = spring;
  r.load(o);
  r.bloc->add(RemoveCouponEvent{});
  EXPECT_EQ(r.bloc->state().coupon, std::nullopt);
  ASSERT_EQ(r.interactor->handled.calls.size(), 1u);
  EXPECT_EQ(r.interactor->handled.calls[0].coupon, std::nullopt);
}

// ---- kiosk discount and re-pricing -----------------------------------------------------------

TEST(PaymentBlocDiscount, CreateAndUpdateTheKioskDiscount) {
  // The inner lambda takes any request type, so the same answer serves creating and updating.
  const auto answering = [](std::optional<Discount> d) {
    return [d](const auto&) { return BaseResponse<Discount>{.data = d, .isSuccess = true}; };
  };
  const Discount made = discount("k-new", DiscountType::kiosk);
  // In repricedIds there is one inner list per re-pricing request, so an empty outer list means
  // the order must not be priced again.
  struct Case {
    const char* name;
    std::function<void(PaymentBlocRig&)> act;
    std::optional<Discount> discount;
    std::vector<std::vector<QString>> repricedIds;
    Answers answers;
  };
  // Orders start with d1 and the kiosk discount k-old. A new kiosk discount replaces the old one
  // instead of joining it, so d1 and k-new are sent. If the server returns no discount or refuses,
  // k-old stays and nothing is priced again. Taking it off sends d1 alone.
  const Case cases[] = {
      {"created",
       [&](PaymentBlocRig& r) {
         r.interactor->created.answer = answering(made);
         r.bloc->add(PaymentCreateDiscountEvent{CreateDiscountRequest{}, r.callback()});
       },
       made,
       {ids({"d1", "k-new"})},
       kAccepted},
      {"created without data",
       [&](PaymentBlocRig& r) {
         r.interactor->created.answer = answering(std::nullopt);
         r.bloc->add(PaymentCreateDiscountEvent{CreateDiscountRequest{}, r.callback()});
       },
       discount("k-old", DiscountType::kiosk),
       {},
       once("error")},
      {"updated",
       [&](PaymentBlocRig& r) {
         r.interactor->updated.answer = answering(made);
         r.bloc->add(PaymentUpdateDiscountEvent{UpdateDiscountRequest{}, r.callback()});
       },
       made,
       {ids({"d1", "k-new"})},
       kAccepted},
      {"update refused",
       [&](PaymentBlocRig& r) {
         r.interactor->updated.answer =
             throwing<BaseResponse<Discount>>(serverRefusal(R"({"message":"Discount too large"})"));
         r.bloc->add(PaymentUpdateDiscountEvent{UpdateDiscountRequest{}, r.callback()});
       },
       discount("k-old", DiscountType::kiosk),
       {},
       once("Discount too large")},
      {"taken off without a request",
       [&](PaymentBlocRig& r) {
         // An update event without a request means taking the kiosk discount off.
         r.bloc->add(PaymentUpdateDiscountEvent{std::nullopt, r.callback()});
       },
       std::nullopt,
       {ids({"d1"})},
       kAccepted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    r.interactor->discounts.answer = [](const DiscountsCall&) {
      return BaseListResponse<Discount>{
          .data = std::vector{discount("d1"), discount("k-old", DiscountType::kiosk)},
          .isSuccess = true};
    };
    Order o = owing("o-1", 10000);
    o.discountIds = ids({"d1", "k-old"});
    r.load(o);
    c.act(r);
    std::vector<std::vector<QString>> repriced;
    for (const auto& call : r.interactor->handled.calls) repriced.push_back(call.discountIds);
    EXPECT_EQ(repriced, c.repricedIds);
    EXPECT_EQ(r.bloc->state().discount, c.discount);
    EXPECT_EQ(r.answers, c.answers);
  }
}

TEST(PaymentBlocDiscount, RepricingSendsTheKioskIdLastAndKeepsTheHeldStatus) {
  PaymentBlocRig r;
  r.interactor->discounts.answer = [](const DiscountsCall&) {
    return BaseListResponse<Discount>{
        .data = std::vector{discount("d1"), discount("k1", DiscountType::kiosk)},
        .isSuccess = true};
  };
  Order held = owing("o-1", 10000);
  // Differs from the status in the answer below, so the last check can tell which of the two was
  // kept.
  held.status = OrderStatusEnum::processing;
  // The kiosk id stands first and the coupon's last, so both the reordering and the omission in
  // the request become visible.
  held.discountIds = ids({"k1", "d1", "d-c"});
  held.coupon = couponFor("SPRING", "d-c");
  r.load(held);
  ASSERT_EQ(*r.bloc->state().discountIdsWithoutKiosk, ids({"d1"}));

  Order priced = held;
  priced.status = OrderStatusEnum::confirm;
  priced.grandTotal = 9000;
  // Adds d2, which the state has not seen before, to show that the ids are taken over from the
  // answer.
  priced.discountIds = ids({"d1", "d2", "k1", "d-c"});
  // Stops the re-pricing between request and answer, where the loading status can be seen.
  CoroGate gate;
  r.interactor->handled.gates = {&gate};
  r.interactor->handled.answer = [&](const HandleDiscountRequest&) {
    return BaseResponse<HandleDiscountRes>{.data = HandleDiscountRes{.order = priced},
                                           .isSuccess = true};
  };
  r.bloc->add(PaymentHandleDiscountEvent{});
  ASSERT_EQ(r.interactor->handled.calls.size(), 1u);
  const HandleDiscountRequest& sent = r.interactor->handled.calls[0];
  EXPECT_EQ(sent.orderId, qs("o-1"));
  // The held k1, d1, d-c go out as d1, k1. The kiosk id moves to the end, and d-c is left out
  // because the coupon is sent in a field of its own.
  EXPECT_EQ(sent.discountIds, ids({"d1", "k1"}));
  EXPECT_EQ(sent.coupon, held.coupon);
  EXPECT_EQ(r.bloc->state().discountStatus, PaymentDiscountStatus::loading);
  // Waiting for the answer does not disturb the ids already held.
  EXPECT_EQ(*r.bloc->state().discountIdsWithoutKiosk, ids({"d1"}));

  gate.open();
  const PaymentState& s = r.bloc->state();
  EXPECT_EQ(s.discountStatus, PaymentDiscountStatus::success);
  // The answer's d1, d2, k1, d-c lose the kiosk id and the coupon's id, which leaves d1 and d2.
  EXPECT_EQ(*s.discountIdsWithoutKiosk, ids({"d1", "d2"}));
  EXPECT_EQ(s.discount, discount("k1", DiscountType::kiosk));
  EXPECT_EQ(s.order->grandTotal, 9000);
  // The new total is taken from the answer, but its status is not: the order goes on as
  // processing, not confirm.
  EXPECT_EQ(s.order->status, OrderStatusEnum::processing);
}

TEST(PaymentBlocDiscount, RepricingOutcomes) {
  using Answer = std::function<BaseResponse<HandleDiscountRes>(const HandleDiscountRequest&)>;
  // The kioskKept field says whether the kiosk discount is still held afterwards. A failed
  // re-pricing keeps it, while a successful answer that no longer lists its id removes it.
  struct Case {
    const char* name;
    bool loaded;
    Answer answer;  // none: the server accepts as asked
    size_t requests;
    PaymentDiscountStatus status;
    bool kioskKept;
  };
  const Case cases[] = {
      {"no order: no request", false, nullptr, 0, PaymentDiscountStatus::initial, false},
      {"accepted", true, nullptr, 1, PaymentDiscountStatus::success, true},
      {"the server drops the kiosk discount", true,
       [](const HandleDiscountRequest&) {
         Order o = owing("o-1", 10000);
         o.discountIds = ids({"d1"});
         return BaseResponse<HandleDiscountRes>{.data = HandleDiscountRes{.order = o},
                                                .isSuccess = true};
       },
       1, PaymentDiscountStatus::success, false},
      {"no order in the answer", true,
       [](const HandleDiscountRequest&) {
         // A response marked successful but carrying no order still counts as a failure, because
         // there is nothing to take the prices from.
         return BaseResponse<HandleDiscountRes>{.data = HandleDiscountRes{}, .isSuccess = true};
       },
       1, PaymentDiscountStatus::failure, true},
      {"refused", true,
       throwing<BaseResponse<HandleDiscountRes>>(serverRefusal(R"({"message":"no"})")), 1,
       PaymentDiscountStatus::failure, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    r.interactor->discounts.answer = [](const DiscountsCall&) {
      return BaseListResponse<Discount>{.data = std::vector{discount("k1", DiscountType::kiosk)},
                                        .isSuccess = true};
    };
    if (c.loaded) {
      Order o = owing("o-1", 10000);
      o.discountIds = ids({"d1", "k1"});
      r.load(o);
    }
    // Cases without an answer of their own keep the one set by the rig, which returns the order
    // with the ids and coupon it was sent.
    if (c.answer) r.interactor->handled.answer = c.answer;
    r.bloc->add(PaymentHandleDiscountEvent{});
    EXPECT_EQ(r.interactor->handled.calls.size(), c.requests);
    // Without an order the event ends before the status moves, so it is still initial and not
    // failure.
    EXPECT_EQ(r.bloc->state().discountStatus, c.status);
    EXPECT_EQ(r.bloc->state().discount.has_value(), c.kioskKept && c.loaded);
  }
}

// ---- gift cards ------------------------------------------------------------------------------

TEST(PaymentBlocGiftCard, LookupAnswersWithoutChangingTheState) {
  using Answer = std::function<BaseResponse<GiftCardCode>(const QString&)>;
  // Both the error and the card are handed to the callback, so each case states what to expect of
  // the two.
  struct Case {
    const char* name;
    const char* code;
    Answer answer;
    size_t requests;
    std::optional<QString> error;
    bool found;
  };
  // Codes under six characters are not sent here either, but they answer with an error, whereas a
  // short customer code is accepted. An exception that is not a refusal by the server answers with
  // its own text, such as timeout.
  const Case cases[] = {
      {"five characters", "GC001",
       [](const QString&) {
         return BaseResponse<GiftCardCode>{.data = card("g1", 0), .isSuccess = true};
       },
       0, qs("error"), false},
      {"found", "GC0001",
       [](const QString&) {
         return BaseResponse<GiftCardCode>{.data = card("g1", 0), .isSuccess = true};
       },
       1, std::nullopt, true},
      {"unknown", "GC0001", [](const QString&) { return BaseResponse<GiftCardCode>{}; }, 1,
       qs("error"), false},
      {"failed", "GC0001",
       [](const QString&) -> BaseResponse<GiftCardCode> { throw std::runtime_error("timeout"); }, 1,
       qs("timeout"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    r.interactor->giftCard.answer = c.answer;
    std::vector<std::pair<std::optional<QString>, std::optional<GiftCardCode>>> got;
    r.bloc->add(GetGiftCardCodeEvent{qs(c.code), [&](auto error, auto code) {
                                       got.emplace_back(std::move(error), std::move(code));
                                     }});
    EXPECT_EQ(r.interactor->giftCard.calls.size(), c.requests);
    // Fatal because the first answer is read next. It also rules out a callback that is run twice
    // or not at all.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, c.error);
    EXPECT_EQ(got[0].second.has_value(), c.found);
    // No order has been loaded, so this also shows that a lookup works without one and leaves
    // applying the card to a separate event.
    EXPECT_TRUE(r.states.empty());
  }
}

// A card may take what is owed plus the tip, less what the other cards hold. With 7000 owing and
// 3000 on g1, g2 may take 4000, so 4001 is refused. A tip of 1.0 adds 100 and allows 4100. The
// edited card's own earlier amount does not count against it, so g1 can go from 3000 to 7000.
TEST(PaymentBlocGiftCard, EditChecksTheAmountAgainstWhatIsPayable) {
  // Starting from credit makes the change of method visible once gift cards cover the whole
  // payment.
  const PaymentMethodModel card_ = method(Type::credit);
  // Has nothing but its type set, which is the cash method expected when the bloc falls back to it
  // by itself.
  PaymentMethodModel defaultCash;
  defaultCash.type = Type::cash;
  // Reduces a card to its id and applied amount, so that other fields of the card cannot make the
  // comparison fail.
  struct Applied {
    QString id;
    double amount;
    bool operator==(const Applied&) const = default;
  };
  struct Case {
    const char* name;
    double tip;
    // In the case with 2000 and 1500, the second number is the card's balance. The amount would
    // fit into the 4000 payable, but the card itself does not hold it.
    GiftCardCode edit;
    bool accepted;
    std::vector<Applied> applied;
    // Credit stays while something is left to pay, and turns into plain cash once the cards cover
    // everything.
    PaymentMethodModel method;
  };
  // Owing 7000, with g1 holding 3000 of it.
  const Case cases[] = {
      {"one cent over", 0, card("g2", 4001), false, {{qs("g1"), 3000}}, card_},
      {"exactly what is payable",
       0,
       card("g2", 4000),
       true,
       {{qs("g1"), 3000}, {qs("g2"), 4000}},
       defaultCash},
      {"the tip is payable too",
       1.0,
       card("g2", 4100),
       true,
       {{qs("g1"), 3000}, {qs("g2"), 4100}},
       defaultCash},
      {"part of it", 0, card("g2", 1000), true, {{qs("g1"), 3000}, {qs("g2"), 1000}}, card_},
      {"0 takes the card off", 0, card("g1", 0), true, {}, card_},
      {"a negative amount", 0, card("g2", -100), false, {{qs("g1"), 3000}}, card_},
      {"over the card's balance", 0, card("g2", 2000, 1500), false, {{qs("g1"), 3000}}, card_},
      {"the same card gets its new amount",
       0,
       card("g1", 7000),
       true,
       {{qs("g1"), 7000}},
       defaultCash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    r.load(owing("o-1", 7000));
    r.bloc->add(SetPaymentMethodEvent{card_});
    if (c.tip != 0) r.bloc->add(UpdateTipEvent{c.tip});
    // Puts 3000 on g1 with no callback, so that the answers checked below come from the edit under
    // test alone.
    r.bloc->add(EditGiftCardCodeEvent{card("g1", 3000), {}});
    r.bloc->add(EditGiftCardCodeEvent{c.edit, r.callback()});
    // Accepted or not, the edit answers exactly once.
    EXPECT_EQ(r.answers, c.accepted ? kAccepted : once("error"));
    std::vector<Applied> applied;
    for (const GiftCardCode& g : *r.bloc->state().giftCardGroups)
      applied.push_back({*g.id, g.usedAmount});
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(r.bloc->state().method, c.method);
  }
}

// Cash still at the amount due follows it as gift cards come and go; typed cash stays.
TEST(PaymentBlocGiftCard, CashAtTheAmountDueFollowsItTypedCashStays) {
  // An empty typed value means the cash was never entered by hand. From 70 due, a card over 30
  // leaves 40, or 41.5 with a tip of 1.5, and taking the card off again brings back 70. Cash typed
  // as 100 is not the amount due, so it stays.
  struct Case {
    const char* name;
    std::optional<double> typed;  // units
    double tip;                   // units
    std::vector<GiftCardCode> edits;
    double cash;  // units, after the edits
  };
  // Owing 7000.
  const Case cases[] = {
      {"part on a card", std::nullopt, 0, {card("g1", 3000)}, 40},
      {"the tip is due too", std::nullopt, 1.5, {card("g1", 3000)}, 41.5},
      {"all on cards", std::nullopt, 0, {card("g1", 3000), card("g2", 4000)}, 0},
      {"the card taken off again", std::nullopt, 0, {card("g1", 3000), card("g1", 0)}, 70},
      {"typed cash stays", 100.0, 0, {card("g1", 3000)}, 100},
      {"a refused amount changes nothing", std::nullopt, 0, {card("g1", 7001)}, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    r.load(owing("o-1", 7000));
    r.bloc->add(SetPaymentMethodEvent{method(Type::cash)});
    // The tip goes first: it lifts the cash from 70 to 71.5, which is still the amount due, so the
    // cash goes on following it.
    if (c.tip != 0) r.bloc->add(UpdateTipEvent{c.tip});
    if (c.typed) r.bloc->add(SetCashAdvance{*c.typed});
    for (const GiftCardCode& edit : c.edits) r.bloc->add(EditGiftCardCodeEvent{edit, {}});
    EXPECT_DOUBLE_EQ(r.bloc->state().cashAdvance, c.cash);
  }
}

// ---- extra fees, billable time, reset --------------------------------------------------------

TEST(PaymentBlocOrder, ExtraFeesAreSentOnlyWhenTheyChange) {
  using Answer = std::function<BaseResponse<bool>(const UpdateExtraFeesRequest&)>;
  const Answer yes = [](const UpdateExtraFeesRequest&) {
    return BaseResponse<bool>{.data = true, .isSuccess = true};
  };
  // The loads field counts order requests, including the one made by the rig: 1 means no reload
  // and 2 means the order was fetched again.
  struct Case {
    const char* name;
    bool loaded;
    std::vector<QString> fees;
    Answer answer;
    size_t requests;
    size_t loads;
    Answers answers;
  };
  // Ids are compared without regard to their order, so f2, f1 equals the held f1, f2 and is
  // accepted without a request. The order is fetched again only after the server has agreed to a
  // change.
  const Case cases[] = {
      {"the same ids in another order", true, ids({"f2", "f1"}), yes, 0, 1, kAccepted},
      {"changed: sent, then reloaded", true, ids({"f1", "f3"}), yes, 1, 2, kAccepted},
      {"taken off", true, {}, yes, 1, 2, kAccepted},
      {"the server says no", true, ids({"f1"}),
       [](const UpdateExtraFeesRequest&) {
         // The request itself succeeded, but the false in its data is still treated as an error.
         return BaseResponse<bool>{.data = false, .isSuccess = true};
       },
       1, 1, once("error")},
      {"refused", true, ids({"f1"}),
       throwing<BaseResponse<bool>>(serverRefusal(R"({"message":"Fee expired"})")), 1, 1,
       once("Fee expired")},
      {"no order", false, ids({"f1"}), yes, 0, 0, once("error")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    if (c.loaded) {
      Order o = owing("o-1", 10000);
      o.extraFeeIds = ids({"f1", "f2"});
      r.load(o);
    }
    r.interactor->fees.answer = c.answer;
    r.bloc->add(UpdateExtraFeesEvent{c.fees, r.callback()});
    ASSERT_EQ(r.interactor->fees.calls.size(), c.requests);
    if (c.requests) {
      EXPECT_EQ(r.interactor->fees.calls[0].orderId, qs("o-1"));
      // The request carries the complete new list, not what was added or removed. An empty list
      // takes all the fees off.
      EXPECT_EQ(r.interactor->fees.calls[0].extraFeeIds, c.fees);
    }
    EXPECT_EQ(r.interactor->order.calls.size(), c.loads);
    EXPECT_EQ(r.answers, c.answers);
  }
}

TEST(PaymentBlocOrder, CompletingBillableTimeReloadsTheOrder) {
  using Answer = std::function<BaseResponse<bool>(const QString&)>;
  // As with the extra fees, loads includes the rig's own load, so 2 stands for a reload after
  // success.
  struct Case {
    const char* name;
    bool loaded;
    Answer answer;
    size_t requests;
    size_t loads;
    Answers answers;
  };
  const Case cases[] = {
      {"completed", true,
       [](const QString&) { return BaseResponse<bool>{.data = true, .isSuccess = true}; }, 1, 2,
       kAccepted},
      {"not completed", true, [](const QString&) { return BaseResponse<bool>{}; }, 1, 1,
       once("error")},
      {"failed", true,
       [](const QString&) -> BaseResponse<bool> { throw std::runtime_error("socket closed"); }, 1,
       1, once("socket closed")},
      {"no order: no request", false,
       [](const QString&) { return BaseResponse<bool>{.data = true, .isSuccess = true}; }, 0, 0,
       once("error")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentBlocRig r;
    if (c.loaded) r.load(owing("o-1", 10000));
    r.interactor->billable.answer = c.answer;
    r.bloc->add(CompleteBillableItemEvent{r.callback()});
    // A count of 0 builds an empty list, so the same comparison covers the case without an order.
    EXPECT_EQ(r.interactor->billable.calls, std::vector<QString>(c.requests, qs("o-1")));
    EXPECT_EQ(r.interactor->order.calls.size(), c.loads);
    EXPECT_EQ(r.answers, c.answers);
  }
}

TEST(PaymentBlocOrder, ResetClearsThePaymentOutcome) {
  PaymentBlocRig r;
  r.load(owing("o-1", 10000));
  r.bloc->add(ResetPaymentStatusEvent{});
  const PaymentState& s = r.bloc->state();
  EXPECT_EQ(s.status, PaymentStatus::initial);
  EXPECT_EQ(s.transactionId, QString());
  EXPECT_EQ(s.urlPayment, QString());
  EXPECT_TRUE(s.error.isEmpty());
  // The reset clears the outcome of a payment but keeps the loaded order.
  EXPECT_TRUE(s.order);
}

TEST(PaymentBlocOrder, NothingHappensOnceClosed) {
  PaymentBlocRig r;
  r.load(owing("o-1", 10000));
  CoroGate gate;
  // Keeps the fee request waiting so that the bloc can be closed while it is in flight.
  r.interactor->fees.gates = {&gate};
  r.bloc->add(UpdateExtraFeesEvent{ids({"f9"}), r.callback()});
  r.bloc->close();
  // Counted after closing, so that the check covers just what the late answer might publish.
  const size_t published = r.states.size();
  gate.open();
  EXPECT_EQ(r.states.size(), published);
  // The one request is the rig's load. The answer arriving after the close does not start a
  // reload.
  EXPECT_EQ(r.interactor->order.calls.size(), 1u);
  // The waiting callback is dropped, not answered with an error, so a caller cannot count on an
  // answer once the bloc is closed.
  EXPECT_TRUE(r.answers.empty());
}

}  // namespace
}  // namespace zelmora
