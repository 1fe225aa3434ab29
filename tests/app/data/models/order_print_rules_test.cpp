/*
 * Pins down what order printing derives from its models: unit tax and prices, names and addresses,
 * payment totals, the lines a kitchen ticket shows, and the order of refunds. Print models are
 * mostly decoded from small JSON literals and passed to the rule functions, whose results are
 * compared with worked values. The later tests turn a full sale order into a print order, once
 * through its JSON and once through the field copy used when the print reader refuses that JSON.
 * The last one takes a prepared kitchen print through text and back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/data/models/order_print.h"
#include "app/data/models/prepared_kitchen_print.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::qs;

// The unit tax is the line's tax less that of its linked products, divided by the quantity; the
// price and subtotal build on it.
TEST(OrderItemPrintRules, UnitTaxAndPricesFollowTheTaxFlag) {
  struct Case {
    const char* name;
    const char* line;
    bool shopIncludesTax;
    double productTax, productPrice, subTotal;
  };
  // In the first case 100 - 150 is held at 0 rather than going negative. With quantity 0 the
  // remainder 300 - 100 = 200 is not divided, yet the subtotal is 1200 x 0 = 0. Otherwise 300 / 2
  // = 150 is added to 1000 or left out. The subtotal is unit price times quantity, not the stored
  // total: the first case gives 2000 beside a total of 2200. A positive origin price of 1500
  // replaces the price and gets no tax added.
  const std::vector<Case> cases = {
      {"linked products carrying more tax leave the line none",
       R"({"qty":2,"price":1000,"taxAmount":100,"total":2200,)"
       R"("linkedProductGroups":[{"linkedProducts":[{"taxAmount":150}]}]})",
       true, 0, 1000, 2000},
      {"quantity 0 keeps the whole remainder",
       R"({"qty":0,"price":1000,"taxAmount":300,)"
       R"("linkedProductGroups":[{"linkedProducts":[{"taxAmount":100}]}]})",
       true, 200, 1200, 0},
      {"tax per unit added when prices include it",
       R"({"qty":2,"price":1000,"taxAmount":300,"total":2300})", true, 150, 1150, 2300},
      {"tax left out when they do not", R"({"qty":2,"price":1000,"taxAmount":300,"total":2300})",
       false, 150, 1000, 2000},
      {"a positive origin price whatever the flag",
       R"({"qty":2,"price":1000,"taxAmount":300,"originPrice":1500,"total":3000})", true, 150, 1500,
       3000},
      {"a positive origin price without tax included",
       R"({"qty":2,"price":1000,"taxAmount":300,"originPrice":1500,"total":3000})", false, 150,
       1500, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OrderItemPrint line = OrderItemPrint::fromJson(parseJson(c.line));
    EXPECT_DOUBLE_EQ(OrderItemPrintExt::productTax(line), c.productTax);
    EXPECT_DOUBLE_EQ(OrderItemPrintExt::productPrice(line, c.shopIncludesTax), c.productPrice);
    EXPECT_DOUBLE_EQ(OrderItemPrintExt::subTotal(line, c.shopIncludesTax), c.subTotal);
  }
  // The line's own flag wins over the shop's.
  OrderItemPrint flagged = OrderItemPrint::fromJson(parseJson(R"({"price":1000,"taxAmount":80})"));
  // Following the shop's flag instead would give 1000 + 80 = 1080.
  flagged.isPriceIncludedTax = false;
  EXPECT_DOUBLE_EQ(OrderItemPrintExt::productPrice(flagged, true), 1000);
  EXPECT_TRUE(OrderItemPrintExt::isCombo(
      OrderItemPrint::fromJson(parseJson(R"({"productType":"bundle"})"))));
  EXPECT_FALSE(OrderItemPrintExt::isCombo(OrderItemPrint{}));
}

TEST(LinkedProductPrintRules, PriceAndDisplayName) {
  struct Case {
    const char* json;
    bool includesTax;
    double price;
    const char* displayName;
  };
  // The linked tax is divided by the quantity, 500 + 100 / 2 = 550, and quantity 0 keeps it whole,
  // 600. Name and size are trimmed and the size goes in brackets, unless the name already carries
  // it, as "Pearl L" does. A blank size with no name gives an empty text, not empty brackets.
  const std::vector<Case> cases = {
      {R"({"name":" Pearl ","productSizeName":" L ","qty":2,"price":500,"taxAmount":100})", true,
       550, "Pearl (L)"},
      {R"({"name":"Pearl","qty":0,"price":500,"taxAmount":100})", true, 600, "Pearl"},
      {R"({"name":"Pearl L","productSizeName":"L","price":500,"taxAmount":100})", false, 500,
       "Pearl L"},
      {R"({"productSizeName":"  ","price":500})", false, 500, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const LinkedProductPrint linked = LinkedProductPrint::fromJson(parseJson(c.json));
    EXPECT_DOUBLE_EQ(LinkedProductPrintExt::productPrice(linked, c.includesTax), c.price);
    EXPECT_EQ(LinkedProductPrintExt::displayName(linked), qs(c.displayName));
  }
}

TEST(OrderPrintRules, AddressLines) {
  struct Case {
    const char* json;
    const char* street;
    const char* addressName;
  };
  // For VN the ward joins the street and the postal code is left out, though it is given. The US
  // form puts state and postal code after the city. With no country code the space before the
  // postal code stays even when the code is missing, so trimming the result would break "Austin ".
  const std::vector<Case> cases = {
      {R"({"countryCode":"VN","orderingAddress":"12 Le Loi","ward":"Ben Nghe",)"
       R"("district":"Q1","city":"HCM","postalCode":"70000"})",
       "12 Le Loi, Ben Nghe", "Q1, HCM"},
      {R"({"countryCode":"US","orderingAddress":"1 Main St","city":"Austin",)"
       R"("stateName":"TX","postalCode":"78701"})",
       "1 Main St", "Austin, TX 78701"},
      {R"({"city":"Austin"})", "", "Austin "},
      // No address at all still writes the space before the missing postal code.
      {"{}", "", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const OrderPrint order = OrderPrint::fromJson(parseJson(c.json));
    EXPECT_EQ(OrderPrintExt::street(order), qs(c.street));
    EXPECT_EQ(OrderPrintExt::addressName(order), qs(c.addressName));
  }
}

TEST(OrderPrintRules, PrintTransactionsKeepSucceededPositiveTotalsWithCashLast) {
  // Totals are kept per payment method. Cash comes first in the list but last in the result, as
  // 500 + 200 = 700. The refunded 1000 is skipped, not subtracted from the terminal's 1000. Credit
  // sums to 300 - 300 = 0 and drops out, as do the gift card without an amount and the 700 without
  // a method.
  const OrderPrint order = OrderPrint::fromJson(parseJson(R"({"orderTransactions":[
      {"status":"succeeded","paymentMethod":"cash","amount":500},
      {"status":"succeeded","paymentMethod":"traditional_terminal","amount":1000},
      {"status":"refunded","paymentMethod":"traditional_terminal","amount":1000},
      {"status":"succeeded","paymentMethod":"credit","amount":300},
      {"status":"succeeded","paymentMethod":"credit","amount":-300},
      {"status":"succeeded","amount":700},
      {"status":"succeeded","paymentMethod":"cash","amount":200},
      {"status":"succeeded","paymentMethod":"gift_card"}]})"));
  const PrintTransactions expected = {{PaymentMethodTypeEnum::traditional_terminal, 1000},
                                      {PaymentMethodTypeEnum::cash, 700}};
  EXPECT_EQ(OrderPrintExt::printTransactions(order), expected);
  EXPECT_TRUE(OrderPrintExt::printTransactions(OrderPrint{}).empty());
}

TEST(OrderPrintRules, CustomerInfoJoinsNameAndFormattedPhone) {
  struct Case {
    std::optional<QString> name, phone;
    const char* info;
  };
  // A blank name is not the same as an absent one: its two spaces are kept in front of the phone,
  // but the " - " is left out.
  const std::vector<Case> cases = {
      {qs("An"), qs("+84912345678"), "An - +84 912 345 678"},
      {qs("An"), std::nullopt, "An"},
      {std::nullopt, qs("+84912345678"), "+84 912 345 678"},
      {qs("  "), qs("+84912345678"), "  +84 912 345 678"},
      {std::nullopt, std::nullopt, ""},
  };
  // The fields are set directly, so an absent value and a blank text stay distinct.
  for (const Case& c : cases) {
    OrderPrint order;
    order.customerName = c.name;
    order.customerPhone = c.phone;
    EXPECT_EQ(OrderPrintExt::customerInfo(order), qs(c.info));
  }
}

TEST(OrderPrintRules, KitchenDataLeavesOutTimeBilledAndVoidedLines) {
  // Line "a" is billed by time and "b" is voided, so both drop out. Line "d" has no product type
  // and stays: the filter removes known exclusions rather than asking for a known type.
  const Json items = parseJson(R"([{"id":"a","productType":"billable"},
      {"id":"b","deletedAt":"2026-12-01T10:00:00.000Z"},{"id":"c","productType":"simple"},
      {"id":"d"}])");
  const OrderPrint order = OrderPrint::fromJson(Json{{"id", "o1"}, {"orderItems", items}});
  const OrderPrint kitchen = OrderPrintExt::kitchenData(order);
  ASSERT_EQ(kitchen.orderItems.size(), 2u);
  EXPECT_EQ(kitchen.orderItems[0].id, qs("c"));
  EXPECT_EQ(kitchen.orderItems[1].id, qs("d"));
  EXPECT_EQ(kitchen.id, qs("o1"));

  OrderPrint onlyExcluded = order;
  // Keeps just "a" and "b", both excluded, so the kitchen gets an empty list.
  onlyExcluded.orderItems.resize(2);
  EXPECT_TRUE(OrderPrintExt::kitchenData(onlyExcluded).orderItems.empty());
  // The served-order form applies the same filter and keeps its ticket number.
  const ServedOrderPrint served =
      ServedOrderPrint::fromJson(Json{{"ticketNumber", 4}, {"orderItems", items}});
  EXPECT_EQ(ServedOrderPrintExt::kitchenData(served).orderItems, kitchen.orderItems);
  EXPECT_EQ(ServedOrderPrintExt::kitchenData(served).ticketNumber, 4);

  EXPECT_TRUE(OrderPrintExt::canPrint(OrderPrint{}));
  // A gift card order has to wait until it is completed, while the default order above prints at
  // once.
  OrderPrint gift;
  gift.orderItemType = OrderItemTypeEnum::gift_card;
  gift.status = OrderStatusEnum::waiting;
  EXPECT_FALSE(OrderPrintExt::canPrint(gift));
  gift.status = OrderStatusEnum::completed;
  EXPECT_TRUE(OrderPrintExt::canPrint(gift));
}

TEST(OrderPrintRules, RefundedTransactionsSortStablyWithOneNow) {
  // Half of them undated: they all count as the one "now" and keep their list order.
  const DateTime now = DateTime::utc(2026, 12, 16, 8);
  OrderPrint order;
  for (int i = 0; i < 200; ++i) {
    OrderTransaction t;
    t.id = QString::number(i);
    t.status = i % 7 == 0 ? OrderTransactionStatus::succeeded : OrderTransactionStatus::refunded;
    // Even ids are dated from 1 to 15 December, before the fixed now on the 16th; for i = 2 the
    // day is 1 + 74 % 15 = 15. Days repeat, which creates ties, and ids rise with the list
    // position, so a tie out of id order reveals an unstable sort.
    if (i % 2 == 0) t.updatedAt = DateTime::utc(2026, 12, 1 + (i * 37) % 15);
    order.orderTransactions.push_back(t);
  }
  const auto refunded = OrderPrintExt::refundedTransactions(order, now);
  const auto count =
      std::count_if(order.orderTransactions.begin(), order.orderTransactions.end(),
                    [](const auto& t) { return t.status == OrderTransactionStatus::refunded; });
  // Must stop the test on a mismatch, because back() below needs a non-empty list.
  ASSERT_EQ(static_cast<std::ptrdiff_t>(refunded.size()), count);
  for (size_t i = 1; i < refunded.size(); ++i) {
    // Undated entries are compared as now, the same value that was passed to the sort.
    const DateTime a = refunded[i - 1].updatedAt.value_or(now);
    const DateTime b = refunded[i].updatedAt.value_or(now);
    ASSERT_FALSE(b.isBefore(a)) << i;
    if (a == b) {
      ASSERT_LT(refunded[i - 1].id->toInt(), refunded[i].id->toInt()) << i;
    }
  }
  EXPECT_FALSE(refunded.back().updatedAt);  // undated ones come after every dated one
  // Compares sizes alone, as no fixed time is passed for the undated entries.
  EXPECT_EQ(OrderPrintExt::refundedTransactions(order).size(), refunded.size());
}

TEST(PrintActionType, TextFormAndWireNames) {
  // The display text carries the enum's type name as a prefix; the JSON name is the bare value.
  EXPECT_EQ(printActionText(PrintActionTypeEnum::split_payment),
            qs("PrintActionTypeEnum.split_payment"));
  EXPECT_EQ(toJson(PrintActionTypeEnum::place_order), "place_order");
  EXPECT_EQ(fromJson<PrintActionTypeEnum>("confirm"), PrintActionTypeEnum::confirm);
}

TEST(ToOrderPrint, ReadsTheOrdersJsonWithItsCoupon) {
  Order order = Order::fromJson(parseJson(test::fixtureText("order.json")));
  // Edits the order in place: option records left on a line or a linked product would make the
  // print reader refuse the JSON, and the conversion would take the field copy instead.
  for (OrderItem& line : order.orderItems) {
    line.optionTypes.reset();  // the sale side's option records are not print options
    if (line.linkedProductGroups)
      for (auto& group : *line.linkedProductGroups)
        for (auto& linked : group.linkedProducts) linked.optionTypes.clear();
  }
  ASSERT_TRUE(order.coupon);
  const OrderPrint print = toOrderPrint(order);
  const Json written = print.toJson();
  EXPECT_EQ(written.size(), 45u);
  EXPECT_EQ(written["coupon"]["couponCode"], "WELCOME10");
  EXPECT_EQ(print.id, order.id);
  EXPECT_EQ(print.orderItems.size(), order.orderItems.size());
  EXPECT_EQ(print.orderItems.at(0).linkedProductGroups.at(0).linkedProducts.at(0).name,
            qs("Iced tea"));
  EXPECT_EQ(print.orderTransactions, order.orderTransactions);
}

TEST(ToOrderPrint, FallsBackToAFieldCopyWhenTheReaderRefusesTheJson) {
  const Order order = Order::fromJson(parseJson(test::fixtureText("order.json")));
  // Option records where the print reader expects texts.
  ASSERT_THROW(OrderPrint::fromJson(order.toJson()), JsonError);
  const OrderPrint print = toOrderPrint(order);
  EXPECT_EQ(print.id, order.id);
  EXPECT_EQ(print.grandTotal, order.grandTotal);
  EXPECT_EQ(print.tableName, order.tableName);
  EXPECT_EQ(print.pax, order.pax);
  EXPECT_EQ(print.coupon, order.coupon);
  EXPECT_EQ(print.orderTransactions, order.orderTransactions);
  // Fields the copy does not fill keep their defaults: zero, empty texts and empty lists.
  EXPECT_EQ(print.totalChange, 0.0);
  EXPECT_TRUE(print.city.isEmpty() && print.ward.isEmpty() && print.postalCode.isEmpty());
  EXPECT_TRUE(print.tipOptions.empty() && print.extraFees.empty() && print.discounts.empty());
  ASSERT_EQ(print.orderItems.size(), order.orderItems.size());
  const OrderItemPrint& line = print.orderItems.at(0);
  EXPECT_EQ(line.productName, qs("Pool table"));
  EXPECT_EQ(line.qty, 2);
  EXPECT_EQ(line.productType, ProductType::billable);
  ASSERT_EQ(line.optionTypes.size(), 1u);
  // The copy turns each option record into a text, the form the print side holds.
  EXPECT_EQ(line.optionTypes[0].options, (std::vector<QString>{qs("Long")}));
  EXPECT_EQ(line.linkedProductGroups.at(0).linkedProducts.at(0).taxAmount, 200.0);
}

TEST(PreparedKitchenPrintCodec, RoundTripsAndAbsentCurrencyMeansTheShops) {
  PreparedKitchenPrint prepared;
  prepared.orderPrint = OrderPrint::fromJson(
      parseJson(R"({"id":"o1","orderItems":[{"id":"l1","productName":"Tea","qty":2}]})"));
  prepared.employeeName = qs("Mai");
  prepared.currency = Currency::usd;
  const Json written = prepared.toJson();
  EXPECT_EQ(written["currency"], "usd");
  EXPECT_EQ(written["orderPrint"].size(), 45u);
  // Goes through text, not just the Json value, so number and text formatting are covered by the
  // comparison too.
  EXPECT_EQ(PreparedKitchenPrint::fromJson(parseJson(dumpJson(written))), prepared);

  // An unknown currency decodes to none instead of failing, and an empty orderPrint object is
  // accepted. Leaving out orderPrint altogether is refused, as the last check shows.
  const PreparedKitchenPrint bare =
      PreparedKitchenPrint::fromJson(parseJson(R"({"orderPrint":{},"currency":"yen"})"));
  EXPECT_EQ(bare.currency, std::nullopt);
  EXPECT_EQ(bare.employeeName, std::nullopt);
  EXPECT_THROW(PreparedKitchenPrint::fromJson(parseJson(R"({"employeeName":"Mai"})")), JsonError);
}

}  // namespace
}  // namespace zelmora
