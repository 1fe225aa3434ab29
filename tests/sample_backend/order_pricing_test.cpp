#include <gtest/gtest.h>

#include <cmath>

#include "app/data/models/cart.h"
#include "sample_backend/order_pricing.h"
#include "tests/support/fixed_clock.h"

namespace sample_backend {
namespace {

using zelmora::Cart;
using zelmora::CartTotals;
using zelmora::Currency;
using zelmora::ExtraFee;
using zelmora::PriceSession;
using zelmora::Product;

Cart pricedCartOf(double unitGross, double unitTax, std::int64_t quantity) {
  Product line;
  line.id = QStringLiteral("p1");
  line.price = unitGross;
  line.totalPrice = unitGross;
  line.priceWithoutDiscount = unitGross;
  line.taxAmount = unitTax;
  line.quantity = quantity;
  Cart cart;
  cart.items = zelmora::makeSharedItems(std::vector<Product>{line});
  return cart;
}

ExtraFee pricingPercentFee(double percent) {
  ExtraFee fee;
  fee.id = QStringLiteral("f");
  fee.isPercent = true;
  fee.percent = percent;
  return fee;
}

PriceSession pricingSessionOf(bool included, Currency currency, const zelmora::Clock& clock) {
  PriceSession session;
  session.clock = &clock;
  session.isPriceIncludedTax = included;
  session.currency = currency;
  return session;
}

// The shop stores what the till shows: its figures are the client's, rounded to the same unit,
// the subtotal included.
TEST(SampleOrderPricing, StoresTheFiguresOfTheClientsRulesInTheCurrencysUnit) {
  zelmora::FixedClock clock;
  const Cart cart = pricedCartOf(2505000, 2505000.0 / 108 * 8, 2);
  const std::vector<ExtraFee> fees{pricingPercentFee(2.5)};
  for (const Currency currency : {Currency::usd, Currency::vnd}) {
    SCOPED_TRACE(zelmora::toJson(currency));
    const PriceSession session = pricingSessionOf(true, currency, clock);
    const double unit = currency == Currency::vnd ? 100 : 1;
    Cart discounted = cart;
    discounted.discountAmount = 1851852;
    const CartTotals client = CartTotals::of(discounted, fees, session);
    const OrderFigures stored = figuresOf(cart, 1851852, fees, session);
    EXPECT_EQ(stored.grandTotal, client.totalAmount);
    EXPECT_EQ(stored.taxAmount, client.totalTaxAmount);
    EXPECT_EQ(stored.extraFee, client.extraFee);
    for (const double figure :
         {stored.subTotal, stored.taxAmount, stored.extraFee, stored.grandTotal})
      EXPECT_EQ(std::fmod(figure, unit), 0) << figure;
  }
}

// A fixed discount saves its face value whether or not the prices hold the tax; a percentage
// is of the subtotal, in the currency's unit.
TEST(SampleOrderPricing, AnOrderDiscountSavesWhatItSays) {
  struct Case {
    const char* name;
    const char* action;
    double value;
    bool included;
    Currency currency;
    double saved;  // off the total the cart's rules give
  };
  zelmora::FixedClock clock;
  // Three 39,000 dong (or $390.00) lines, 8 % of tax in or on the price.
  for (const Case& c : {
           Case{"fixed, tax in the price, dong", "fixed_amount", 2000000, true, Currency::vnd,
                2000000},
           Case{"fixed, tax on the price, dollars", "fixed_amount", 100, false, Currency::usd, 108},
           Case{"percent, tax in the price, dong", "fixed_percent", 10, true, Currency::vnd,
                1170000},
       }) {
    SCOPED_TRACE(c.name);
    const PriceSession session = pricingSessionOf(c.included, c.currency, clock);
    const double unitTax = c.included ? 3900000.0 / 108 * 8 : 3900000.0 / 100 * 8;
    const Cart cart = pricedCartOf(3900000, unitTax, 3);
    const double before = CartTotals::of(cart, {}, session).totalAmount;
    Cart discounted = cart;
    discounted.discountAmount =
        orderDiscountOff(QString::fromLatin1(c.action), c.value, cart, session);
    EXPECT_EQ(before - CartTotals::of(discounted, {}, session).totalAmount, c.saved);
  }
}

}  // namespace
}  // namespace sample_backend
