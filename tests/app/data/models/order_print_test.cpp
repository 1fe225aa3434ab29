/*
 * Checks how the order records for printing are read from JSON, written back and compared. Each
 * test builds JSON text, decodes it through parseJson and fromJson, then looks at single fields or
 * at the dumpJson text of toJson. Written forms are compared as whole strings, so key order and
 * number forms such as 500.0 are part of what is fixed here. Bad input goes through decodeFailure,
 * whose text gives the kind of failure and the path to the value that caused it.
 */
#include <gtest/gtest.h>

#include "app/data/models/order_print.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

TEST(OrderPrintTest, FixtureRoundTripsByteForByteWithNestedRecords) {
  // The order's transaction and coupon are the fixtures of their own records.
  Json fixture = parseJson(test::fixtureText("order_print.json"));
  // The nested records go in before the dump, so the text holds a complete transaction and coupon
  // and the byte comparison below covers how they are written too.
  fixture["orderTransactions"] =
      Json::array({parseJson(test::fixtureText("order_transaction.json"))});
  fixture["coupon"] = parseJson(test::fixtureText("coupon.json"));
  const std::string text = dumpJson(fixture);

  const OrderPrint order = OrderPrint::fromJson(parseJson(text));
  EXPECT_EQ(order.status, OrderStatusEnum::completed);
  EXPECT_EQ(order.paymentMethod, PaymentMethodTypeEnum::cash);
  EXPECT_EQ(order.countryCode, CountryEnum::VN);
  EXPECT_EQ(order.tipOptions, (std::vector<std::int64_t>{10, 15}));
  EXPECT_EQ(order.orderTransactions.at(0).id, qs("tx1"));
  EXPECT_EQ(order.coupon->couponCode, qs("WELCOME10"));
  // The discount is kept as the JSON it arrived in, so even an array mixing a number and a text
  // comes through unchanged.
  EXPECT_EQ(order.discounts.at(0), parseJson(R"({"id":"d1","amount":[1,"x"]})"));
  const OrderItemPrint& line = order.orderItems.at(0);
  EXPECT_EQ(line.productType, ProductType::simple);
  EXPECT_EQ(line.linkedProductGroups.at(0).linkedProducts.at(0).taxAmount, 40.0);
  EXPECT_EQ(line.isPriceIncludedTax, std::nullopt);
  EXPECT_EQ(dumpJson(order.toJson()), text);
  // Line equality leaves the codes out, so a code lost in writing would show only in the text
  // comparison above, not here.
  EXPECT_EQ(OrderPrint::fromJson(order.toJson()), order);
}

// An explicit null and an absent key end alike: city and totalChange are null, the other keys are
// missing, and both kinds fall back to the default of their field.
TEST(OrderPrintTest, MissingValuesTakeTheirDefaults) {
  const OrderPrint order = OrderPrint::fromJson(parseJson(R"({"city":null,"totalChange":null})"));
  // Qt treats a null QString and an empty one as equal, so this loop accepts either form.
  for (const QString& part : {order.city, order.country, order.stateName, order.orderingAddress,
                              order.postalCode, order.ward, order.district})
    EXPECT_EQ(part, QString());
  EXPECT_EQ(order.totalChange, 0.0);
  EXPECT_TRUE(order.orderItems.empty());
  EXPECT_EQ(order.status, std::nullopt);
  // An unknown enum text reads as none rather than failing.
  EXPECT_EQ(OrderPrint::fromJson(parseJson(R"({"status":"later"})")).status, std::nullopt);

  const OrderItemPrint bare = OrderItemPrint::fromJson(Json::object());
  // Quantities default to 1 while amounts default to 0.0, so a line sent without a quantity still
  // counts as one unit.
  EXPECT_EQ(bare.qty, 1);
  EXPECT_EQ(bare.total, 0.0);
  // A fractional quantity loses its fraction instead of being rounded or refused: 2.9 becomes 2,
  // not 3.
  EXPECT_EQ(OrderItemPrint::fromJson(parseJson(R"({"qty":2.9})")).qty, 2);
  const LinkedProductPrint linked = LinkedProductPrint::fromJson(Json::object());
  EXPECT_EQ(linked.qty, 1);
  EXPECT_EQ(linked.price, 0.0);
  EXPECT_FALSE(OptionTypePrint::fromJson(Json::object()).isHideNameOnBill);
}

// One bad value deep inside a line rejects the entire order; the line is not dropped or given a
// default. A "type" failure means the wrong JSON type, while "format" means a text that cannot be
// read, as with "yesterday" for a date.
TEST(OrderPrintTest, WrongTypesFailTheWholeRead) {
  struct Case {
    const char* json;
    const char* failure;
  };
  // The path spells each key as the input did, not as the field is usually named. A quantity read
  // through "items" and "Qty" is reported at items[0].Qty, so the reader has to keep track of
  // which alternative key it took.
  const std::vector<Case> cases = {
      {R"({"orderItems":[{"qty":"2"}]})", "type at orderItems[0].qty"},
      {R"({"tipOptions":["10"]})", "type at tipOptions[0]"},
      {R"({"orderItems":[{"optionTypes":[{"options":[1]}]}]})",
       "type at orderItems[0].optionTypes[0].options[0]"},
      {R"({"orderItems":[{"linkedProductGroups":[{"items":[{"Qty":"2"}]}]}]})",
       "type at orderItems[0].linkedProductGroups[0].items[0].Qty"},
      {R"({"orderItems":[{"linked_products":{"name":"x"}}]})",
       "type at orderItems[0].linked_products"},
      {R"({"createdAt":"yesterday"})", "format at createdAt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeFailure([&] { OrderPrint::fromJson(parseJson(c.json)); }), c.failure) << c.json;
  }
}

TEST(OrderPrintTest, LinkedProductsAndGroupsReadTheFirstKeyThatHoldsAValue) {
  // Alternative keys are tried in a fixed order and a null passes on to the next one. Both name
  // and productName are null, so Item_Name supplies "Egg" and title is not used; Qty wins over
  // quantity, giving 2 and not 5.
  const LinkedProductPrint p = LinkedProductPrint::fromJson(
      parseJson(R"({"name":null,"productName":null,"Item_Name":"Egg","title":"ignored","size":"L",)"
                R"("Qty":2,"quantity":5,"Price":500,"Tax_Amount":40,)"
                R"("options":[{"name":"Cook","options":["soft"]}]})"));
  EXPECT_EQ(p.name, qs("Egg"));
  EXPECT_EQ(p.productSizeName, qs("L"));
  EXPECT_EQ(p.qty, 2);
  EXPECT_EQ(p.price, 500.0);
  EXPECT_EQ(p.taxAmount, 40.0);
  // Stops the test here if the list is not of size one, because indexing an empty vector below
  // would be undefined.
  ASSERT_EQ(p.optionTypes.size(), 1u);
  EXPECT_EQ(p.optionTypes[0].options, (std::vector<QString>{qs("soft")}));
  // The flag that is not in JSON is not written either.
  EXPECT_EQ(dumpJson(p.toJson()),
            R"({"name":"Egg","productSizeName":"L","qty":2,"price":500.0,"taxAmount":40.0,)"
            R"("optionTypes":[{"name":"Cook","options":["soft"],"isHideNameOnBill":false}]})");

  struct GroupCase {
    const char* json;
    LinkedProductType type;
    size_t products;
  };
  // The type match is case-sensitive: "Modifiers", the number 7 and an absent type all end as
  // addons without failing the read. For the products, a null list passes on to the next key but
  // an empty one counts as found, so linkedProducts null beside one item gives 1 and
  // linkedProducts [] beside one item gives 0.
  const std::vector<GroupCase> groups = {
      {R"({"type":"modifiers","linked_products":[{}]})", LinkedProductType::modifiers, 1},
      {R"({"type":"Modifiers","products":[{},{}]})", LinkedProductType::addons, 2},
      {R"({"type":7,"items":[{}]})", LinkedProductType::addons, 1},
      {R"({"linkedProducts":null,"items":[{}]})", LinkedProductType::addons, 1},
      {R"({"linkedProducts":[],"items":[{}]})", LinkedProductType::addons, 0},
  };
  for (const GroupCase& c : groups) {
    const auto g = LinkedProductGroupPrint::fromJson(parseJson(c.json));
    EXPECT_EQ(g.type, c.type) << c.json;
    EXPECT_EQ(g.linkedProducts.size(), c.products) << c.json;
  }
  EXPECT_EQ(dumpJson(LinkedProductGroupPrint{}.toJson()),
            R"({"name":null,"type":"addons","linkedProducts":[]})");
}

TEST(OrderPrintTest, LineGroupsFallBackToOtherKeysOnlyWhenTheUsualOneGivesNone) {
  struct Case {
    const char* json;
    std::vector<const char*> groups;  // names
  };
  // The group names show which key was read. In the third case both lists hold a value and C wins,
  // so linked_product_groups is tried before linkedProducts.
  const std::vector<Case> cases = {
      {R"({"linked_products":[{"name":"A"}]})", {"A"}},
      {R"({"linkedProductGroups":null,"linkedProductGroup":[{"name":"B"}]})", {"B"}},
      {R"({"linked_product_groups":[{"name":"C"}],"linkedProducts":[{"name":"D"}]})", {"C"}},
      // An empty usual list is the first value found: the other keys are not read.
      {R"({"linkedProductGroups":[],"linked_products":[{"name":"E"}]})", {}},
      {R"({"linkedProductGroups":[{"name":"F"}],"linked_products":[{"name":"G"}]})", {"F"}},
  };
  for (const Case& c : cases) {
    const OrderItemPrint line = OrderItemPrint::fromJson(parseJson(c.json));
    std::vector<QString> names;
    // The dereference needs a name on the group, so a new case above has to name the groups it
    // expects.
    for (const LinkedProductGroupPrint& g : line.linkedProductGroups) names.push_back(*g.name);
    std::vector<QString> expected;
    for (const char* name : c.groups) expected.push_back(qs(name));
    EXPECT_EQ(names, expected) << c.json;
  }
}

TEST(OrderPrintTest, LinesThatDifferOnlyInTheirCodesAreEqual) {
  OrderItemPrint a;
  a.id = qs("i1");
  a.codes = {qs("K1")};
  // Copied after the first code is set, so b differs from a in nothing but its codes: one against
  // two.
  OrderItemPrint b = a;
  b.codes = {qs("K2"), qs("K3")};
  EXPECT_EQ(a, b);
  OrderItemPrint c = a;
  c.seat = qs("2");
  EXPECT_NE(a, c);
  OrderItemPrint d = a;
  d.isPriceIncludedTax = true;
  EXPECT_NE(a, d);
}

TEST(OrderPrintTest, ServedOrderRoundTrips) {
  // Spells out the exact written form, with nulls, empty lists and 0.0 included, because the dump
  // below has to reproduce it character for character.
  const std::string text =
      R"({"id":"o1","incrementId":7,"toGo":true,"tableName":null,"orderItems":[{"id":"i1",)"
      R"("productName":"Tea","note":null,"productSizeName":null,"qty":1,"total":0.0,"price":0.0,)"
      R"("taxAmount":0.0,"originPrice":0.0,"categoryId":null,"productId":null,)"
      R"("linkedProductGroups":[],"optionTypes":[],"codes":[],"productType":"billable",)"
      R"("seat":null,"deletedAt":"2026-11-02T09:00:00.000Z","metaData":null}],)"
      R"("createdAt":"2026-11-02T08:00:00.000Z","ticketNumber":12})";
  const ServedOrderPrint served = ServedOrderPrint::fromJson(parseJson(text));
  EXPECT_EQ(served.orderItems.at(0).productType, ProductType::billable);
  EXPECT_EQ(served.orderItems.at(0).deletedAt, DateTime::utc(2026, 11, 2, 9));
  EXPECT_EQ(dumpJson(served.toJson()), text);
  EXPECT_TRUE(ServedOrderPrint::fromJson(Json::object()).orderItems.empty());
  // The first line decodes and the second does not, which still fails the whole order; the index
  // in the path is the zero-based position in the list.
  EXPECT_EQ(decodeFailure([] {
              ServedOrderPrint::fromJson(parseJson(R"({"orderItems":[{"id":"i1"},{"qty":"2"}]})"));
            }),
            "type at orderItems[1].qty");
}

}  // namespace
}  // namespace zelmora
