/*
 * Checks how serving answers grouped by product, order and table are decoded, judged and written
 * back. JSON text is parsed and handed to ServingOrderRes, whose element type selects the view.
 * The tests then read the nested optionals, ask isServing or isValid, and compare the dumped JSON
 * with the source. Copies replace a nested list or a quantity, and the serving state follows from
 * the new content because it is derived from the lines. The tests share no state, so they can run
 * in any order.
 */
#include <gtest/gtest.h>

#include "app/data/models/serving_order.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

TEST(ServingOrderTest, ByProductAnswerRoundTripsByteForByte) {
  const std::string text = test::fixtureText("serving_by_product.json");
  const auto res = ServingOrderRes<ServingItemProduct>::fromJson(parseJson(text));
  EXPECT_EQ(res.unservedItems, 3);
  // The size is asserted, not just expected, because the next line indexes the list and must not
  // run on an empty one.
  ASSERT_EQ(res.data->size(), 1u);
  const ServingItemProduct& pho = (*res.data)[0];
  EXPECT_EQ(pho.productId, qs("p-1"));
  ASSERT_EQ(pho.orders->size(), 2u);
  // Rows from the server carry no product on their line, even under a product with one.
  const ServingOrderItemByItems& line = *(*pho.orders)[0].item;
  EXPECT_EQ(line.productId, std::nullopt);
  EXPECT_EQ(line.productName, std::nullopt);
  EXPECT_EQ((*pho.orders)[1].ticketNumber, 12);
  // Comparing text and not parsed values also pins key order, explicit nulls and number
  // formatting.
  EXPECT_EQ(dumpJson(res.toJson()), text);
  EXPECT_TRUE(pho.isServing());

  // Fields set by the screen neither travel nor survive a served-quantity copy.
  ServingOrderItemByItems built = line;
  built.productId = qs("p-1");
  built.productName = qs("Phở bò");
  // The two records differ, yet their JSON is the same, because the line's encoder leaves both
  // product fields out.
  EXPECT_EQ(dumpJson(built.toJson()), dumpJson(line.toJson()));
  const ServingOrderItemByItems served = built.copyWith(2);
  EXPECT_EQ(served.deliveryQty, 2);
  EXPECT_EQ(served.productId, qs("p-1"));
  EXPECT_EQ(served.productName, qs("Phở bò"));
  // Equality does count the product fields, so two lines with the same served quantity still
  // differ when only one carries a product.
  EXPECT_NE(served, line.copyWith(2));
}

TEST(ServingOrderTest, OrderAndTableViews) {
  const char* byOrder =
      R"({"data":[{"id":"o-1","incrementId":7,"itemQuantity":2,"orderItems":[{"id":"l-1",)"
      R"("productId":"p","productName":"Tea","productSizeName":null,"qty":2,"deliveryQty":2,)"
      R"("note":null,"optionTypes":null,"linkedProducts":null}],)"
      R"("createdAt":"2026-12-15T09:00:00.000Z","toGo":null,"tableId":null,"tableName":null,)"
      R"("ticketNumber":12.0,"note":"x"}]})";
  const auto orders = ServingOrderRes<ServingOrder>::fromJson(parseJson(byOrder));
  // A missing counter stays absent, so it can be told apart from a reported zero.
  EXPECT_EQ(orders.unservedItems, std::nullopt);
  const ServingOrder& o = (*orders.data)[0];
  EXPECT_EQ(o.ticketNumber, 12);
  EXPECT_EQ(o.toGo, std::nullopt);
  // Two ordered and two delivered leave nothing to serve.
  EXPECT_FALSE(o.isServing());
  // Same keys in table order; the integer field writes 12.0 back as 12.
  std::string written = dumpJson((*parseJson(byOrder).find("data"))[0]);
  // Both sides have gone through the same parser and writer, so the ticket number is the one
  // expected difference. If the text 12.0 were not found, replace would throw and the test would
  // fail.
  written.replace(written.find("12.0"), 4, "12");
  EXPECT_EQ(dumpJson(o.toJson()), written);
  // Taking the delivered quantity back from 2 to 1 leaves one open item, so the order is being
  // served again. The copy swaps the line list and keeps the note.
  const ServingOrder reopened =
      o.copyWith(std::vector<ServingOrderItem>{(*o.orderItems)[0].copyWith(1)});
  EXPECT_TRUE(reopened.isServing());
  EXPECT_EQ(reopened.note, o.note);

  // The three tables cover an order with an open line, an empty order list and no order list at
  // all.
  const char* byTable =
      R"({"unservedItems":1,"data":[{"tableId":"t","tableName":"T1","itemQuantity":1,)"
      R"("orders":[{"id":"o","incrementId":1,"toGo":false,"items":[{"qty":1}]}]},)"
      R"({"tableId":"u","orders":[]},{"tableId":"v"}]})";
  const auto tables = ServingOrderRes<ServingTable>::fromJson(parseJson(byTable));
  ASSERT_EQ(tables.data->size(), 3u);
  // A table is valid only when it has orders; an empty list and a missing one are both rejected.
  EXPECT_TRUE((*tables.data)[0].isValid());
  EXPECT_TRUE((*(*tables.data)[0].orders)[0].isServing());
  EXPECT_FALSE((*tables.data)[1].isValid());
  EXPECT_FALSE((*tables.data)[2].isValid());
  // An empty list and a zero are real values here, so both replace the old ones, while the table
  // name is kept.
  const ServingTable emptied = (*tables.data)[0].copyWith(std::vector<ServingTableOrder>{}, 0);
  EXPECT_FALSE(emptied.isValid());
  EXPECT_EQ(emptied.itemQuantity, 0);
  EXPECT_EQ(emptied.tableName, qs("T1"));
  const ServingTableOrder tableOrder = (*(*tables.data)[0].orders)[0];
  EXPECT_FALSE(tableOrder.copyWith(std::vector<ServingOrderItem>{}).isServing());

  // An answer without data decodes without error and leaves the list absent.
  EXPECT_EQ(ServingOrderRes<ServingTable>::fromJson(parseJson("{}")).data, std::nullopt);
}

TEST(ServingOrderTest, ServingRulesCountAbsentQuantitiesAsZero) {
  // A line is open when qty exceeds deliveryQty, with a missing number read as 0. So a lone qty of
  // 1 gives 1 > 0 and is open, while a lone deliveryQty of 1 gives 0 > 1 and is not.
  const struct {
    const char* line;
    bool serving;
  } lines[] = {
      {"{}", false},
      {R"({"qty":1})", true},
      {R"({"deliveryQty":1})", false},
      {R"({"qty":2,"deliveryQty":1})", true},
      {R"({"qty":2,"deliveryQty":2})", false},
  };
  for (const auto& c : lines) {
    EXPECT_EQ(ServingOrderItem::fromJson(parseJson(c.line)).isServing(), c.serving) << c.line;
    // The same line is wrapped in a product answer, so both line types are held to one rule.
    const std::string row = std::string(R"({"orders":[{"item":)") + c.line + "}]}";
    EXPECT_EQ(ServingItemProduct::fromJson(parseJson(row)).isServing(), c.serving) << row;
  }
  // An order row without an item counts as nothing to serve and must not be dereferenced.
  EXPECT_FALSE(ServingItemProduct::fromJson(parseJson(R"({"orders":[{"id":"o"}]})")).isServing());
  EXPECT_FALSE(ServingOrder{}.isServing());
  EXPECT_FALSE(ServingTableOrder{}.isServing());

  const ServingItemProduct product =
      ServingItemProduct::fromJson(parseJson(R"({"productId":"p","orders":[{"id":"o"}]})"));
  const ServingOrderByItems row = (*product.orders)[0];
  const ServingOrderItemByItems open = ServingOrderItemByItems::fromJson(parseJson(R"({"qty":1})"));
  // Copies are built from the inside out: the open line goes into the row, and the row into the
  // product. The product had nothing to serve before.
  EXPECT_TRUE(product.copyWith(std::vector<ServingOrderByItems>{row.copyWith(open)}).isServing());
  // An empty optional keeps the current item, so the copy equals its source.
  EXPECT_EQ(row.copyWith(std::nullopt), row);
}

TEST(ServingOrderTest, WrongShapesFailTheWholeAnswer) {
  // The failure text names the kind of error and the path to the value, with list positions
  // counted from zero. In the third case the empty first element decodes fine, so the path points
  // at data[1]. One bad value deep inside rejects the whole answer, not just its row.
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {R"({"data":{}})", "type at data"},
      {R"({"data":[{"orders":[{"item":[]}]}]})", "type at data[0].orders[0].item"},
      {R"({"data":[{},{"orders":[{"item":{"qty":"1"}}]}]})", "type at data[1].orders[0].item.qty"},
      {R"({"data":[{"orders":[{"item":{"linkedProducts":[{"optionTypes":null,"qty":true}]}}]}]})",
       "type at data[0].orders[0].item.linkedProducts[0].qty"},
      {R"({"unservedItems":"3"})", "type at unservedItems"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        decodeFailure([&] { ServingOrderRes<ServingItemProduct>::fromJson(parseJson(c.json)); }),
        c.failure)
        << c.json;

  // The element decoder of the caller is used for every element, in order.
  std::vector<std::string> seen;
  // Passing a decoder replaces the default one. Recording each id as it is called shows one call
  // per element, in list order.
  const auto res = ServingOrderRes<ServingTable>::fromJson(
      parseJson(R"({"data":[{"tableId":"a"},{"tableId":"b"}]})"), [&](const Json& v) {
        seen.push_back(v.at("tableId").get<std::string>());
        return ServingTable::fromJson(v);
      });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(res.data->size(), 2u);
}

}  // namespace
}  // namespace zelmora
