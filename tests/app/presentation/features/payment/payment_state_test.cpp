/*
 * Checks the sums, the validation and the copying of PaymentState alone, with no bloc, widget or
 * server involved. Order totals, transactions and gift cards are in cents, whereas cash and the
 * typed tip are in units, so 2.5 of tip adds 250. The rule tests build their states with stateOf()
 * and run tables of named cases. The copy tests start from filled() and require that a change made
 * through a copy method equals the same change made by hand on a plain copy.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "payment_fakes.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Status = OrderTransactionStatus;
using Type = PaymentMethodTypeEnum;

// An order still owing `unpaid` cents of a grand total of 10000.
Order owing(double unpaid) {
  Order o = order("o-1", 10000);
  // owing(10000) gets no transaction at all rather than one of zero; owing(4000) gets one of 6000
  // without a tip.
  if (unpaid < 10000) o.orderTransactions = {transaction(Status::succeeded, 10000 - unpaid, 0)};
  return o;
}

// Takes cash and tip in units but cards in cents. A tip left out stays unset.
PaymentState stateOf(std::optional<Order> o, std::optional<PaymentMethodModel> m = std::nullopt,
                     double cash = 0, std::optional<double> tip = std::nullopt,
                     std::vector<GiftCardCode> cards = {}) {
  PaymentState s;
  s.order = std::move(o);
  s.method = std::move(m);
  s.cashAdvance = cash;
  s.tip = tip;
  s.giftCardGroups = makeSharedList(std::move(cards));
  return s;
}

TEST(PaymentRules, OnlySucceededTransactionsLowerTheUnpaidAmount) {
  struct Case {
    const char* name;
    Status status;
    double unpaid, tipAmount;
  };
  // The transaction of 3500 includes a tip of 500, so it pays 3000 of the order and 10000 - 3000 =
  // 7000 remains. With the other statuses neither the payment nor its tip counts.
  const Case cases[] = {
      {"succeeded", Status::succeeded, 7000, 500}, {"draft", Status::draft, 10000, 0},
      {"failed", Status::failed, 10000, 0},        {"canceled", Status::canceled, 10000, 0},
      {"refunded", Status::refunded, 10000, 0},    {"recalled", Status::recalled, 10000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Order o = order("o-1", 10000);
    o.orderTransactions = {transaction(c.status, 3500, 500)};
    const PaymentState s = stateOf(o);
    EXPECT_EQ(s.unpaid(), c.unpaid);
    EXPECT_EQ(s.totalTip(), c.tipAmount);
  }
}

TEST(PaymentRules, AmountsOfOnePayment) {
  struct Case {
    const char* name;
    PaymentState state;
    double giftCards, totalPay, total, change, totalTip, subTotalPayment;
  };
  Order tipped = order("o-1", 10000);
  tipped.orderTransactions = {transaction(Status::succeeded, 3500, 500)};  // unpaid 7000
  // In the first row 7000 is unpaid and the tip adds 250, so totalPay is 7250; the card of 2000
  // leaves a total of 5250. Cash of 60 is 6000 and gives back 750. The tip total is the earlier
  // 500 plus 250, which is also 750.
  const Case cases[] = {
      {"tip in units, a card, cash",
       stateOf(tipped, method(Type::cash), 60, 2.5, {card("g1", 2000)}), 2000, 7250, 5250, 750, 750,
       8750},
      {"cash below the total",
       stateOf(tipped, method(Type::cash), 10, std::nullopt, {card("g1", 3000), card("g2", 2500)}),
       5500, 7000, 1500, -500, 500, 5000},
      {"no change for a card", stateOf(tipped, method(Type::credit), 60, 2.5), 0, 7250, 7250, 0,
       750, 10750},
      {"typed tip rounded to cents", stateOf(owing(1000), method(Type::cash), 20, 0.125), 0, 1013,
       1013, 987, 13, 10013},
      {"no order", stateOf(std::nullopt, method(Type::cash), 5, 1.0), 0, 100, 100, 400, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.state.giftCardAmount(), c.giftCards);
    // The tip is rounded to whole cents before it is added: 0.125 becomes 12.5, then 13, so 1000
    // owed gives 1013 and 20 in cash returns 987.
    EXPECT_EQ(c.state.totalPay(), c.totalPay);
    EXPECT_EQ(c.state.total(), c.total);
    // Falls below zero while the cash is short: 1000 - 1500 = -500 in the second row. With a
    // credit method it is 0, whatever cash the state still holds.
    EXPECT_EQ(c.state.change(), c.change);
    EXPECT_EQ(c.state.totalTip(), c.totalTip);
    // The grand total plus all tips less the gift cards: 10000 + 750 - 2000 = 8750. Without an
    // order it is 0 even though a tip was typed.
    EXPECT_EQ(c.state.subTotalPayment(), c.subTotalPayment);
  }
}

TEST(PaymentRules, CashCheckRoundsByCurrency) {
  struct Case {
    const char* name;
    Currency currency;
    double due;  // cents
    double cash;
    std::optional<PaymentMethodModel> method;
    bool valid;
  };
  // Both the amount due and the typed cash are rounded to what the currency can show before they
  // are compared. In dollars 52.499 becomes 52.50 and covers 5250. In dong 5250050 is 52,500.50
  // and rounds to 52,501, so 52,500 is too little, but a typed 52,500.5 rounds up as well and is
  // enough. The check applies to cash only; another method or none passes.
  const Case cases[] = {
      {"a cent short", Currency::usd, 5250, 52.49, method(Type::cash), false},
      {"exact", Currency::usd, 5250, 52.50, method(Type::cash), true},
      {"more than due", Currency::usd, 5250, 100, method(Type::cash), true},
      {"typed past cents rounds to 52.50", Currency::usd, 5250, 52.499, method(Type::cash), true},
      {"dong: 52,500.40 rounds down", Currency::vnd, 5250040, 52500, method(Type::cash), true},
      {"dong: 52,500.50 rounds up", Currency::vnd, 5250050, 52500, method(Type::cash), false},
      {"dong: half a dong typed rounds up", Currency::vnd, 5250050, 52500.5, method(Type::cash),
       true},
      {"not cash", Currency::usd, 5250, 0, method(Type::credit), true},
      {"no method", Currency::usd, 5250, 0, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // There are no transactions, tip or gift cards, so the whole grand total is due.
    Order o = order("o-1", c.due);
    const PaymentState s = stateOf(o, c.method, c.cash);
    EXPECT_EQ(s.validCashAdvance(c.currency), c.valid);
  }
}

TEST(PaymentRules, ValidateInOrder) {
  // Selling a gift card also needs a customer with an e-mail and a name. The rows for it pay 50 in
  // cash, exactly the 5000 owed, so only the customer can make them fail.
  Order giftCardSale = owing(5000);
  giftCardSale.orderItemType = OrderItemTypeEnum::gift_card;
  const auto withCustomer = [](PaymentState s, std::optional<Customer> c) {
    s.selectCustomer = std::move(c);
    return s;
  };
  struct Case {
    const char* name;
    PaymentState state;
    bool valid;
  };
  // A card needs something left of the order itself: 5000 owed less 5000 in gift cards is 0, which
  // is refused even when a tip of 2.0 still leaves 200 to pay. Cash accepts a total of 0, but gift
  // cards of 5001 bring it to -1 and are refused.
  const Case cases[] = {
      {"no order", stateOf(std::nullopt, method(Type::cash), 100), false},
      {"no method", stateOf(owing(5000)), false},
      {"cash covering it", stateOf(owing(5000), method(Type::cash), 50), true},
      {"cash short", stateOf(owing(5000), method(Type::cash), 49.99), false},
      {"card with something left", stateOf(owing(5000), method(Type::credit)), true},
      {"card, gift cards cover it",
       stateOf(owing(5000), method(Type::credit), 0, std::nullopt, {card("g1", 5000)}), false},
      {"card, only the tip left",
       stateOf(owing(5000), method(Type::credit), 0, 2.0, {card("g1", 5000)}), false},
      {"cash after the switch, nothing to pay",
       stateOf(owing(5000), method(Type::cash), 0, std::nullopt, {card("g1", 5000)}), true},
      {"gift cards over the total",
       stateOf(owing(5000), method(Type::cash), 0, std::nullopt, {card("g1", 5001)}), false},
      {"gift-card sale, phone but no e-mail",
       withCustomer(stateOf(giftCardSale, method(Type::cash), 50),
                    customerWith("0901234567", std::nullopt, "Lan")),
       false},
      {"gift-card sale, e-mail but no name",
       withCustomer(stateOf(giftCardSale, method(Type::cash), 50),
                    customerWith(std::nullopt, "lan@example.com", "")),
       false},
      {"gift-card sale, no customer", stateOf(giftCardSale, method(Type::cash), 50), false},
      {"gift-card sale, name from first and last",
       withCustomer(stateOf(giftCardSale, method(Type::cash), 50),
                    [] {
                      // The full name is absent and just the first name is set, which is enough of
                      // a name beside the e-mail.
                      Customer c = customerWith(std::nullopt, "lan@example.com", std::nullopt);
                      c.firstName = qs("Lan");
                      return c;
                    }()),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.state.validate(Currency::usd), c.valid);
  }
}

TEST(PaymentRules, DerivedAccessors) {
  // A transaction id in the state is not enough by itself: the "finix" row exposes it and the
  // "smart_pay" row does not.
  const auto withTransaction = [](PaymentState s) {
    s.transactionId = qs("t-1");
    return s;
  };
  // The minimum is in cents and is itself included: 10000 owed meets a minimum of 10000, while
  // 5000 misses one of 5001.
  const auto signing = [](double minimum) {
    PaymentMethodModel m = method(Type::credit, "smart_pay");
    m.isESignature = true;
    m.minimumAmount = minimum;
    return m;
  };
  struct Case {
    const char* name;
    PaymentState state;
    std::optional<QString> creditTransactionId;
    bool split, signature;
  };
  // The split flag is true when this payment does not carry the whole order, because part was paid
  // before or gift cards take a share. A tip on a wholly unpaid order does not set it, and without
  // an order it is false.
  const Case cases[] = {
      {"finix keeps its transaction",
       withTransaction(stateOf(owing(10000), method(Type::credit, "finix"))), qs("t-1"), false,
       false},
      {"another provider",
       withTransaction(stateOf(owing(10000), method(Type::credit, "smart_pay"))), std::nullopt,
       false, false},
      {"part already paid", stateOf(owing(5000), method(Type::cash)), std::nullopt, true, false},
      {"a tip on the whole order", stateOf(owing(10000), method(Type::cash), 0, 2.5), std::nullopt,
       false, false},
      {"gift cards take part",
       stateOf(owing(10000), method(Type::cash), 0, std::nullopt, {card("g1", 2000)}), std::nullopt,
       true, false},
      {"no order", stateOf(std::nullopt, method(Type::cash)), std::nullopt, false, false},
      {"signature at the minimum", stateOf(owing(10000), signing(10000)), std::nullopt, false,
       true},
      {"signature below the minimum", stateOf(owing(5000), signing(5001)), std::nullopt, true,
       false},
      {"no signature without the flag", stateOf(owing(10000), method(Type::credit)), std::nullopt,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.state.creditTransactionId(), c.creditTransactionId);
    EXPECT_EQ(c.state.isPrintSplitPayment(), c.split);
    EXPECT_EQ(c.state.includedSignature(), c.signature);
  }

  // The form of the address decides which member of the payload is filled: a data:image address
  // goes to imageUrl and a web address to link, with the other one left empty.
  PaymentState s;
  s.urlPayment = qs("data:image/png;base64,iVBORw0KGgo=");
  EXPECT_EQ(s.qrPayload().imageUrl, s.urlPayment);
  EXPECT_EQ(s.qrPayload().link, std::nullopt);
  s.urlPayment = qs("https://pay.example/q/1");
  EXPECT_EQ(s.qrPayload().link, s.urlPayment);
  EXPECT_EQ(s.qrPayload().imageUrl, std::nullopt);
}

// A state with every field set to something other than its initial value.
PaymentState filled() {
  // Were a field left at its initial value, a copy that lost it would still compare equal.
  PaymentState s;
  s.method = method(Type::credit, "finix");
  s.order = owing(4000);
  s.status = PaymentStatus::loadSuccess;
  s.cashAdvance = 40;
  s.tip = 1.5;
  s.discount = discount("k1", DiscountType::kiosk);
  s.discountIdsWithoutKiosk = makeSharedList<QString>({qs("d1")});
  s.discountStatus = PaymentDiscountStatus::success;
  // The two customers differ, so a copy that mixes up customer and selectCustomer is noticed.
  s.customer = customerWith("0901", std::nullopt, "Found");
  s.selectCustomer = customerWith("0902", std::nullopt, "Attached");
  s.giftCardGroups = makeSharedList(std::vector{card("g1", 100)});
  s.transactionId = qs("t-1");
  s.urlPayment = qs("https://pay.example/1");
  s.error = qs("declined");
  s.coupon = couponFor("SPRING", "d-c");
  return s;
}

// One field each: how to give it to copyWith, and the same change made by hand.
struct FieldChange {
  const char* field;
  std::function<void(PaymentStateChanges&)> give;
  std::function<void(PaymentState&)> expect;
};

std::vector<FieldChange> fieldChanges() {
  // Zeros, empty strings and an empty list count as given and replace the old value, as with a tip
  // going from 1.5 to 0.0. The field `customer` has no row here; the copyWithNullable test changes
  // it.
  return {
      {"method", [](auto& c) { c.method = method(Type::cash); },
       [](auto& s) { s.method = method(Type::cash); }},
      {"order", [](auto& c) { c.order = owing(10); }, [](auto& s) { s.order = owing(10); }},
      {"status", [](auto& c) { c.status = PaymentStatus::failure; },
       [](auto& s) { s.status = PaymentStatus::failure; }},
      {"cashAdvance", [](auto& c) { c.cashAdvance = 0.0; }, [](auto& s) { s.cashAdvance = 0; }},
      {"tip", [](auto& c) { c.tip = 0.0; }, [](auto& s) { s.tip = 0.0; }},
      {"discount", [](auto& c) { c.discount = discount("k2", DiscountType::kiosk); },
       [](auto& s) { s.discount = discount("k2", DiscountType::kiosk); }},
      {"discountIdsWithoutKiosk",
       [](auto& c) { c.discountIdsWithoutKiosk = makeSharedList<QString>(); },
       [](auto& s) { s.discountIdsWithoutKiosk = makeSharedList<QString>(); }},
      {"discountStatus", [](auto& c) { c.discountStatus = PaymentDiscountStatus::loading; },
       [](auto& s) { s.discountStatus = PaymentDiscountStatus::loading; }},
      {"selectCustomer", [](auto& c) { c.selectCustomer = Customer(); },
       [](auto& s) { s.selectCustomer = Customer(); }},
      {"giftCardGroups",
       [](auto& c) { c.giftCardGroups = makeSharedList(std::vector{card("g2", 5)}); },
       [](auto& s) { s.giftCardGroups = makeSharedList(std::vector{card("g2", 5)}); }},
      {"transactionId", [](auto& c) { c.transactionId = QString(); },
       [](auto& s) { s.transactionId = QString(); }},
      {"urlPayment", [](auto& c) { c.urlPayment = QString(); },
       [](auto& s) { s.urlPayment = QString(); }},
      {"error", [](auto& c) { c.error = QString(); }, [](auto& s) { s.error.clear(); }},
      {"coupon", [](auto& c) { c.coupon = couponFor("AUTUMN", "d-a"); },
       [](auto& s) { s.coupon = couponFor("AUTUMN", "d-a"); }},
  };
}

TEST(PaymentStateCopy, CopyWithReplacesOnlyWhatItIsGivenAndNeverClears) {
  const PaymentState base = filled();
  // With nothing given the copy has to equal the original, which covers the fields that have no
  // row of their own below.
  EXPECT_EQ(base.copyWith({}), base);
  // A list given as null is not given.
  EXPECT_EQ(base.copyWith({.discountIdsWithoutKiosk = SharedList<QString>(),
                           .giftCardGroups = SharedList<GiftCardCode>()}),
            base);
  for (const FieldChange& f : fieldChanges()) {
    SCOPED_TRACE(f.field);
    PaymentStateChanges changes;
    f.give(changes);
    PaymentState expected = base;
    f.expect(expected);
    // Also catches a row whose new value happens to match filled(); the comparison after it would
    // then prove nothing.
    EXPECT_NE(expected, base) << "equality must see the field";
    EXPECT_EQ(base.copyWith(changes), expected);
  }
}

TEST(PaymentStateCopy, EqualityComparesListsByItems) {
  PaymentState a = filled();
  PaymentState b = filled();
  // The list is built again, so comparing the pointers would make the two states differ.
  b.giftCardGroups = makeSharedList(std::vector{card("g1", 100)});  // another list, same items
  EXPECT_EQ(a, b);
  b.customer = std::nullopt;
  EXPECT_NE(a, b);
}

TEST(PaymentStateCopy, CopyWithNullableClearsWhatItIsGivenAndKeepsTheRest) {
  const PaymentState base = filled();
  EXPECT_EQ(base.copyWithNullable({}), base);
  struct Case {
    const char* field;
    std::function<void(PaymentStateNullableChanges&)> give;
    std::function<void(PaymentState&)> expect;
  };
  // An empty optional counts as given here and clears the field, unlike a member of the changes
  // that is left alone. A null list clears as well, whereas copyWith takes it as not given. An
  // empty discountStatus goes back to initial. The last two rows show that the same members can
  // also set a value.
  const Case cases[] = {
      {"coupon", [](auto& c) { c.coupon = std::optional<Coupon>(); },
       [](auto& s) { s.coupon.reset(); }},
      {"customer", [](auto& c) { c.customer = std::optional<Customer>(); },
       [](auto& s) { s.customer.reset(); }},
      {"discount", [](auto& c) { c.discount = std::optional<Discount>(); },
       [](auto& s) { s.discount.reset(); }},
      {"discountIdsWithoutKiosk",
       [](auto& c) { c.discountIdsWithoutKiosk = SharedList<QString>(); },
       [](auto& s) { s.discountIdsWithoutKiosk = makeSharedList<QString>(); }},
      {"discountStatus", [](auto& c) { c.discountStatus = std::optional<PaymentDiscountStatus>(); },
       [](auto& s) { s.discountStatus = PaymentDiscountStatus::initial; }},
      {"order", [](auto& c) { c.order = std::optional<Order>(); },
       [](auto& s) { s.order.reset(); }},
      {"selectCustomer", [](auto& c) { c.selectCustomer = std::optional<Customer>(); },
       [](auto& s) { s.selectCustomer.reset(); }},
      {"customer set", [](auto& c) { c.customer = std::optional(Customer()); },
       [](auto& s) { s.customer = Customer(); }},
      {"order set", [](auto& c) { c.order = std::optional(owing(1)); },
       [](auto& s) { s.order = owing(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    PaymentStateNullableChanges changes;
    c.give(changes);
    PaymentState expected = base;
    c.expect(expected);
    // The cleared or changed field must differ from the filled one, or the row could pass without
    // any change having been applied.
    EXPECT_NE(expected, base);
    const PaymentState copied = base.copyWithNullable(changes);
    EXPECT_EQ(copied, expected);
    // The list cleared through a null pointer still reads as a list.
    ASSERT_TRUE(copied.discountIdsWithoutKiosk);
  }
}

}  // namespace
}  // namespace zelmora
