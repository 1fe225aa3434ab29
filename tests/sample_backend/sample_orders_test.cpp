// The sample shop's order store: placing, the ticket check and reading an order back.

#include <gtest/gtest.h>

#include "app/data/models/order_print.h"
#include "app/presentation/common/order/order_state.h"
#include "sample_backend/order_pricing.h"
#include "tests/sample_backend/sample_shop_fixture.h"

namespace zelmora_test {
namespace {

constexpr const char* kPlace = "/api/v1/kiosk/orders/place-order";
constexpr const char* kTicket = "/api/v1/kiosk/unique-ticket";
constexpr const char* kVoid = "/api/v2/kiosk/orders/void-order";
constexpr const char* kRecall = "/api/v2/kiosk/orders/recall";

class SampleOrdersTest : public SampleShopTest {
 protected:
  static Json lines(const char* product = "hcm-p001", double qty = 2) {
    return Json::array({{{"productId", product}, {"qty", qty}, {"price", 3500000.0}}});
  }
  Json place(const QByteArray& token, Json body, int status = 200) {
    const auto response = send("POST", kPlace, body.dump(), token);
    EXPECT_EQ(response.status, status) << response.body.toStdString();
    return json(response);
  }
  bool ticketFree(const QByteArray& token, Json body) {
    const auto response = send("POST", kTicket, body.dump(), token);
    EXPECT_EQ(response.status, 200) << response.body.toStdString();
    return json(response)["data"] == true;
  }
};

TEST_F(SampleOrdersTest, ADineInOrderIsStoredOpenOnItsTableAndReadBack) {
  const QByteArray token = signIn();
  const Json placed = place(token, {{"shopId", "shop-hcm"},
                                    {"toGo", false},
                                    {"tableId", "hcm-t1"},
                                    {"orderItems", lines()},
                                    {"grandTotal", 7000000.0},
                                    {"pax", 3}});
  ASSERT_TRUE(placed["data"]["result"].get<bool>());
  const std::string id = placed["data"]["orderId"];
  // The shop prices the lines from its catalogue, not from what the client sent: 2 x 25,000.
  EXPECT_EQ(placed["data"]["grandTotal"], 5000000.0);

  const auto read = send("GET", ("/api/v1/kiosk/orders/" + id).c_str(), {}, token);
  ASSERT_EQ(read.status, 200);
  const Json order = json(read)["data"];
  EXPECT_EQ(order["status"], "confirm");
  EXPECT_EQ(order["tableId"], "hcm-t1");
  EXPECT_EQ(order["pax"], 3);
  ASSERT_EQ(order["orderItems"].size(), 1u);
  const Json& line = order["orderItems"][0];
  EXPECT_EQ(line["productId"], "hcm-p001");
  EXPECT_EQ(line["qty"], 2.0);
  // Prices that include tax are stored net of their 8 %, with the tax beside them.
  EXPECT_NEAR(line["price"].get<double>() + line["taxAmount"].get<double>() / 2, 2500000, 1e-6);
  EXPECT_NEAR(line["taxAmount"].get<double>(), 5000000.0 * 8 / 108, 1e-6);
  EXPECT_EQ(line["total"], 5000000.0);
  EXPECT_EQ(order["subTotal"].get<double>() + order["taxAmount"].get<double>(), 5000000.0);
  EXPECT_EQ(shop->orders().size(), shop->data().orders.size() + 1);  // the seeded ones and this

  // Another shop's session does not see it; an unknown id is not found either.
  const QByteArray sf = signIn("0901000002", "222222", "shop-sf");
  EXPECT_EQ(send("GET", ("/api/v1/kiosk/orders/" + id).c_str(), {}, sf).status, 404);
  EXPECT_EQ(send("GET", "/api/v1/kiosk/orders/order-99", {}, token).status, 404);
}

// A placed line is stored with its total (the size and its toppings at the shop's prices, for
// every unit), and its print form prices the topping as the cart did: labels and bills read both.
TEST_F(SampleOrdersTest, APlacedLineKeepsItsTotalAndItsToppingsPrice) {
  const QByteArray token = signIn();
  const Json line = {
      {"productId", "hcm-p017"},
      {"productSizeId", "hcm-p017-S"},
      {"qty", 2},
      {"price", 0.0},
      {"linkedProductGroups",
       Json::array({{{"id", "hcm-p017-grp-topping"},
                     {"linkedProducts", Json::array({{{"id", "hcm-p017-grp-topping-hcm-p056"},
                                                      {"name", "Kem cheese"},
                                                      {"price", 0.0},
                                                      {"qty", 1}}})}}})}};
  const Json placed =
      place(token, {{"shopId", "shop-hcm"}, {"toGo", true}, {"orderItems", Json::array({line})}});
  ASSERT_TRUE(placed["data"]["result"].get<bool>());
  const std::string id = placed["data"]["orderId"];
  EXPECT_EQ(placed["data"]["grandTotal"], (4900000.0 + 1200000.0) * 2);
  const auto response = send("GET", ("/api/v1/kiosk/order/print/" + id).c_str(), {}, token);
  ASSERT_EQ(response.status, 200) << response.body.toStdString();
  const zelmora::OrderPrint order = zelmora::OrderPrint::fromJson(json(response)["data"]);
  ASSERT_EQ(order.orderItems.size(), 1u);
  const auto& printedLine = order.orderItems[0];
  EXPECT_EQ(printedLine.total, (4900000.0 + 1200000.0) * 2);
  ASSERT_EQ(printedLine.linkedProductGroups.size(), 1u);
  ASSERT_EQ(printedLine.linkedProductGroups[0].linkedProducts.size(), 1u);
  // The topping's 12,000 đ, stored net of the 8 % the shop's prices contain.
  EXPECT_NEAR(printedLine.linkedProductGroups[0].linkedProducts[0].price * 1.08, 1200000.0, 1);
}

TEST_F(SampleOrdersTest, ALineDiscountIsKeptOnTheStoredOrder) {
  const QByteArray token = signIn();
  Json line = lines()[0];
  line["id"] = "line-1";
  const Json placed = place(
      token, {{"shopId", "shop-hcm"}, {"tableId", "hcm-t1"}, {"orderItems", Json::array({line})}});
  const std::string orderId = placed["data"]["orderId"];
  const auto stored = [&] {
    return json(send("GET", ("/api/v1/kiosk/orders/" + orderId).c_str(), {}, token))["data"];
  };
  const std::string lineId = stored()["orderItems"][0]["id"];
  const auto made = json(send("POST", "/api/v1/kiosk/management/discounts",
                              Json{{"name", "Manual_Discount_1"},
                                   {"shopId", "shop-hcm"},
                                   {"value", 10},
                                   {"discountAction", "fixed_percent"}}
                                  .dump(),
                              token));
  const std::string discountId = made["data"]["id"];
  const char* path = "/api/v1/kiosk/orders/apply-item-discount-qty";
  const auto apply = [&](Json id, Json qty, std::string line) {
    return send("PUT", path,
                Json{{"orderId", orderId},
                     {"orderItemId", line},
                     {"discountId", id},
                     {"discountQty", qty},
                     {"reason", "regular"}}
                    .dump(),
                token);
  };
  EXPECT_EQ(json(apply(discountId, 1, lineId))["data"], true);
  const Json discounts = stored()["orderItems"][0]["discounts"];
  ASSERT_EQ(discounts.size(), 1u);
  EXPECT_EQ(discounts[0]["id"], discountId);
  EXPECT_EQ(discounts[0]["description"], "regular");
  EXPECT_EQ(discounts[0]["discountQty"], 1);
  // Again replaces rather than adds; a null id takes it off.
  EXPECT_EQ(apply(discountId, 2, lineId).status, 200);
  EXPECT_EQ(stored()["orderItems"][0]["discounts"].size(), 1u);
  EXPECT_EQ(apply(nullptr, 0, lineId).status, 200);
  EXPECT_TRUE(stored()["orderItems"][0]["discounts"].empty());

  EXPECT_EQ(error(apply(discountId, 3, lineId)).error, QStringLiteral("invalid_request"));
  EXPECT_EQ(apply(discountId, 1, "nope").status, 404);
  EXPECT_EQ(apply("unknown", 1, lineId).status, 404);
}

TEST_F(SampleOrdersTest, APlacementWithBadLinesOrTableIsRefusedAndNothingStored) {
  const QByteArray token = signIn();
  struct Case {
    const char* name;
    Json body;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no lines", {{"toGo", true}, {"orderItems", Json::array()}}, "invalid_request"},
      {"zero quantity", {{"toGo", true}, {"orderItems", lines("hcm-p001", 0)}}, "invalid_request"},
      {"foreign product", {{"toGo", true}, {"orderItems", lines("sf-p001")}}, "product_not_found"},
      {"dine-in without table", {{"toGo", false}, {"orderItems", lines()}}, "table_not_found"},
      {"another shop's table",
       {{"toGo", false}, {"tableId", "sf-t1"}, {"orderItems", lines()}},
       "table_not_found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto response = send("POST", kPlace, c.body.dump(), token);
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(error(response).error, QString::fromUtf8(c.error));
  }
  EXPECT_EQ(shop->orders().size(), shop->data().orders.size());
  // Another shop's id in the body is refused.
  const Json body = {{"shopId", "shop-sf"}, {"toGo", true}, {"orderItems", lines()}};
  EXPECT_EQ(send("POST", kPlace, body.dump(), token).status, 403);
}

TEST_F(SampleOrdersTest, ATicketNumberIsHeldByOneOpenOrderOfTheShop) {
  const QByteArray sf = signIn("0901000002", "222222", "shop-sf");
  EXPECT_TRUE(ticketFree(sf, {{"ticketNumber", 12}, {"shopId", "shop-sf"}}));
  const Json body = {{"shopId", "shop-sf"},
                     {"toGo", true},
                     {"ticketNumber", 12},
                     {"orderItems", lines("sf-p001", 1)},
                     {"discountIds", {"sf-d-member"}},
                     {"coupon", {{"couponCode", "ZEL10"}}}};
  const std::string id = place(sf, body)["data"]["orderId"];
  const Json stored = shop->orders().at(QString::fromStdString(id));
  // The member's discount does not count without the member.
  EXPECT_EQ(stored["discountIds"], Json::array());
  EXPECT_EQ(stored["coupon"]["couponCode"], "ZEL10");

  EXPECT_FALSE(ticketFree(sf, {{"ticketNumber", 12}, {"shopId", "shop-sf"}}));
  // The order's own number is free for it; another number is free for anyone.
  EXPECT_TRUE(ticketFree(sf, {{"ticketNumber", 12}, {"orderId", id}}));
  EXPECT_TRUE(ticketFree(sf, {{"ticketNumber", 13}}));
  // A second order with 12 is refused; the number is the shop's, not the brand's.
  EXPECT_EQ(error(send("POST", kPlace, body.dump(), sf)).error,
            QStringLiteral("ticket_number_is_duplicated"));
  const QByteArray hcm = signIn();
  EXPECT_TRUE(ticketFree(hcm, {{"ticketNumber", 12}}));
  EXPECT_EQ(send("POST", kTicket, Json{{"ticketNumber", "12"}}.dump(), sf).status, 400);
}

TEST_F(SampleOrdersTest, AnEditIsSavedOnTheStoredOrderAndACompletedOneIsRecalledFirst) {
  const QByteArray token = signIn();
  Json placed = lines();
  placed[0]["id"] = nullptr;  // as the client sends a new line
  const std::string id = place(token, {{"shopId", "shop-hcm"},
                                       {"toGo", false},
                                       {"tableId", "hcm-t1"},
                                       {"orderItems", placed},
                                       {"pax", 2}})["data"]["orderId"];
  // Placed lines get ids of the shop's own to void against.
  const Json placedLine = shop->orders().at(QString::fromStdString(id))["orderItems"][0];
  ASSERT_TRUE(placedLine.value("id", Json()).is_string());
  const std::string lineId = placedLine["id"];
  const Json edit = {
      {"orderId", id},
      {"deleteOrderItems", {{{"id", lineId}, {"qty", 1}, {"reason", "Item is out of stock"}}}},
      {"orderItems", lines("hcm-p002", 1)},
      {"tableId", "hcm-t2"},
      {"tableName", "T2"}};
  ASSERT_EQ(send("PUT", kVoid, edit.dump(), token).status, 200);
  Json stored = shop->orders().at(QString::fromStdString(id));
  // The voided unit is a line of its own, marked deleted with its reason, beside the one left.
  ASSERT_EQ(stored["orderItems"].size(), 3u) << stored.dump();
  const Json& kept = stored["orderItems"][0];
  const Json& voided = stored["orderItems"][1];
  EXPECT_EQ(kept["id"], lineId);
  EXPECT_EQ(kept["qty"], 1);
  EXPECT_FALSE(kept.contains("deletedAt"));
  EXPECT_EQ(voided["qty"], 1);
  EXPECT_NE(voided["id"], lineId);
  EXPECT_TRUE(voided.value("deletedAt", Json()).is_string()) << voided.dump();
  EXPECT_EQ(voided["reason"], "Item is out of stock");
  EXPECT_FALSE(voided.contains("deleteQty")) << "the void count is the client's own";
  EXPECT_EQ(stored["orderItems"][2]["productId"], "hcm-p002");
  ASSERT_TRUE(stored["orderItems"][2].value("id", Json()).is_string());
  EXPECT_EQ(stored["tableId"], "hcm-t2");
  // Priced anew from the catalogue over what is left: the 25,000 đ unit left and the new
  // 29,000 đ line, tax contained.
  EXPECT_EQ(stored["grandTotal"], 5400000.0) << stored.dump();
  EXPECT_EQ(stored["subTotal"].get<double>() + stored["taxAmount"].get<double>(), 5400000.0);
  EXPECT_EQ(stored["itemQuantity"], 2);
  // The client reads the line left and the voided unit back through its own records.
  const auto order = zelmora::decodeJson<zelmora::Order>(stored);
  ASSERT_EQ(order.remainItems().size(), 2u);
  EXPECT_EQ(order.remainItems()[0].qty, 1);
  EXPECT_TRUE(order.orderItems[1].deletedAt.has_value());

  // Voiding more than is left, a voided line, or an unknown line, changes nothing.
  Json tooMany = edit;
  tooMany["deleteOrderItems"][0]["qty"] = 2;
  EXPECT_EQ(send("PUT", kVoid, tooMany.dump(), token).status, 400);
  tooMany["deleteOrderItems"][0] = {{"id", voided["id"]}, {"qty", 1}};
  EXPECT_EQ(send("PUT", kVoid, tooMany.dump(), token).status, 404);
  Json unknown = edit;
  unknown["deleteOrderItems"][0]["id"] = "line-9";
  EXPECT_EQ(send("PUT", kVoid, unknown.dump(), token).status, 404);
  EXPECT_EQ(shop->orders().at(QString::fromStdString(id)), stored);

  const Json byId = {{"orderId", id}};
  EXPECT_EQ(error(send("PUT", kRecall, byId.dump(), token)).error,
            QStringLiteral("order_is_not_completed"));
  ASSERT_TRUE(shop->completeOrder(QString::fromStdString(id)));
  EXPECT_EQ(error(send("PUT", kVoid, edit.dump(), token)).error, QStringLiteral("order_has_paid"));
  ASSERT_EQ(send("PUT", kRecall, byId.dump(), token).status, 200);
  EXPECT_EQ(shop->orders().at(QString::fromStdString(id))["status"], "confirm");

  ASSERT_EQ(send("PUT", "/api/v1/kiosk/update-pax", Json{{"orderId", id}, {"pax", 4}}.dump(), token)
                .status,
            200);
  EXPECT_EQ(shop->orders().at(QString::fromStdString(id))["pax"], 4);
  EXPECT_EQ(send("PUT", "/api/v1/kiosk/update-pax", Json{{"orderId", id}, {"pax", 0}}.dump(), token)
                .status,
            400);
}

// In the dollar shop (8.625 % added on top): a line voided whole is marked itself, a row that
// names a line still in the order (a duplicate equal to it) adds to that line, and the order's
// figures follow what is left.
TEST_F(SampleOrdersTest, AnEditVoidsAWholeLineAddsToAnEqualOneAndTaxesWhatIsLeft) {
  const QByteArray token = signIn("0901000002", "222222", "shop-sf");
  const Json placedLines =
      Json::array({{{"id", nullptr}, {"productId", "sf-p004"}, {"qty", 1}, {"price", 400.0}},
                   {{"id", nullptr}, {"productId", "sf-p039"}, {"qty", 2}, {"price", 500.0}}});
  const std::string id = place(token, {{"shopId", "shop-sf"},
                                       {"toGo", true},
                                       {"orderItems", placedLines},
                                       {"grandTotal", 1400.0}})["data"]["orderId"];
  const Json before = shop->orders().at(QString::fromStdString(id))["orderItems"];
  const Json edit = {
      {"orderId", id},
      {"deleteOrderItems", {{{"id", before[0]["id"]}, {"qty", 1}, {"reason", "Wrong item"}}}},
      {"orderItems",
       {{{"id", before[1]["id"]}, {"productId", "sf-p039"}, {"qty", 1}, {"price", 500.0}},
        {{"id", "c0ffee00-0000-4000-8000-000000000001"},
         {"productId", "sf-p004"},
         {"qty", 1},
         {"price", 400.0}}}}};
  ASSERT_EQ(send("PUT", kVoid, edit.dump(), token).status, 200);
  const Json stored = shop->orders().at(QString::fromStdString(id));
  const Json& items = stored["orderItems"];
  ASSERT_EQ(items.size(), 3u) << stored.dump();
  EXPECT_EQ(items[0]["id"], before[0]["id"]);
  EXPECT_TRUE(items[0].value("deletedAt", Json()).is_string());
  EXPECT_EQ(items[0]["reason"], "Wrong item");
  EXPECT_EQ(items[1]["qty"], 3) << "the duplicate joins its equal line";
  EXPECT_EQ(items[2]["id"], "c0ffee00-0000-4000-8000-000000000001");
  // At the catalogue's prices, whatever the rows said: 3 x 1.80 + 1.40 = 6.80, and 8.625 % of
  // it, $0.59, on top.
  EXPECT_EQ(stored["subTotal"], 680.0);
  EXPECT_EQ(stored["taxAmount"], 59.0);
  EXPECT_EQ(stored["grandTotal"], 739.0);
  EXPECT_EQ(stored["itemQuantity"], 4);

  // A row with a quantity below 1 is refused, and the order stays as it was.
  Json bad = edit;
  bad["deleteOrderItems"] = Json::array();
  bad["orderItems"][0]["qty"] = 0;
  EXPECT_EQ(send("PUT", kVoid, bad.dump(), token).status, 400);
  EXPECT_EQ(shop->orders().at(QString::fromStdString(id)), stored);
}

}  // namespace
}  // namespace zelmora_test

namespace zelmora_test {
namespace {

// Every seeded order of a shop, placed or not, is served in the print form the client decodes.
TEST_F(SampleOrdersTest, OrdersAreServedInThePrintFormOfTheirShopOnly) {
  for (const char* shopId : {"shop-hcm", "shop-sf"}) {
    SCOPED_TRACE(shopId);
    const QByteArray token = signIn("0901000002", "222222", shopId);
    const std::string prefix = std::string(shopId) == "shop-hcm" ? "hcm" : "sf";
    for (const char* kind :
         {"order-togo", "order-table", "order-giftcard", "order-print", "order-refunded"}) {
      const std::string path = "/api/v1/kiosk/order/print/" + prefix + "-" + kind;
      const auto response = send("GET", path.c_str(), {}, token);
      ASSERT_EQ(response.status, 200) << path << response.body.toStdString();
      const auto order = zelmora::BaseResponse<zelmora::OrderPrint>::fromJson(json(response));
      ASSERT_TRUE(order.data) << path;
      EXPECT_FALSE(order.data->orderItems.empty()) << path;
    }
    const std::string other = prefix == "hcm" ? "sf-order-print" : "hcm-order-print";
    EXPECT_EQ(send("GET", ("/api/v1/kiosk/order/print/" + other).c_str(), {}, token).status, 404);
  }
}

TEST_F(SampleOrdersTest, TheRichSampleOrderCarriesWhatBillsAndTicketsPrint) {
  const QByteArray token = signIn("0901000002", "222222", "shop-hcm");
  const auto response = send("GET", "/api/v1/kiosk/order/print/hcm-order-print", {}, token);
  ASSERT_EQ(response.status, 200) << response.body.toStdString();
  const zelmora::OrderPrint order = zelmora::OrderPrint::fromJson(json(response)["data"]);
  EXPECT_EQ(order.tableName, QStringLiteral("T3"));
  EXPECT_EQ(order.pax, 4);
  ASSERT_EQ(order.orderItems.size(), 4u);
  const auto& tea = order.orderItems[0];
  ASSERT_EQ(tea.optionTypes.size(), 1u);
  EXPECT_EQ(tea.optionTypes[0].options,
            (std::vector<QString>{QStringLiteral("Ít đường"), QStringLiteral("Ít đá")}));
  ASSERT_EQ(tea.linkedProductGroups.size(), 1u);
  EXPECT_EQ(tea.linkedProductGroups[0].linkedProducts[0].name, QStringLiteral("Trân châu trắng"));
  EXPECT_EQ(tea.linkedProductGroups[0].linkedProducts[0].price, 1000000.0);
  EXPECT_EQ(order.orderItems[1].productType, zelmora::ProductType::bundle);
  EXPECT_TRUE(order.orderItems[2].deletedAt.has_value());
  EXPECT_EQ(order.orderItems[3].productType, zelmora::ProductType::billable);
  // The kitchen gets neither the voided nor the time-billed line.
  EXPECT_EQ(zelmora::OrderPrintExt::kitchenData(order).orderItems.size(), 2u);
  EXPECT_EQ(order.extraFees.size(), 1u);
  EXPECT_TRUE(order.coupon.has_value());
  EXPECT_EQ(zelmora::OrderPrintExt::printTransactions(order).size(), 2u);

  const auto refunded = send("GET", "/api/v1/kiosk/order/print/hcm-order-refunded", {}, token);
  const zelmora::OrderPrint back = zelmora::OrderPrint::fromJson(json(refunded)["data"]);
  EXPECT_EQ(back.customerName, QStringLiteral("Phạm Minh Anh"));
  EXPECT_EQ(zelmora::OrderPrintExt::refundedTransactions(back).size(), 1u);
}

// Re-pricing a placed order at payment: the kiosk discount, the coupon and the fees in whole
// cents (whole dong in the dong shop), percentages rounded half away from zero.
TEST_F(SampleOrdersTest, APlacedOrderIsRepricedWithItsDiscountsCouponAndFees) {
  const QByteArray sf = signIn("0901000002", "222222", "shop-sf");
  const auto manual = [&](const QByteArray& token, const char* shopId, double percent) {
    const Json made = json(send("POST", "/api/v1/kiosk/management/discounts",
                                Json{{"name", "Manual_Discount_1"},
                                     {"shopId", shopId},
                                     {"value", percent},
                                     {"reason", "regular"},
                                     {"discountAction", "fixed_percent"}}
                                    .dump(),
                                token));
    return made["data"]["id"].get<std::string>();
  };
  const auto reprice = [&](const QByteArray& token, Json body, int status = 200) {
    const auto response = send("PUT", "/api/v1/kiosk/orders/handle-cart-rule", body.dump(), token);
    EXPECT_EQ(response.status, status) << response.body.toStdString();
    return json(response);
  };
  const std::string kiosk = manual(sf, "shop-sf", 10);
  const Json zel10 = {{"id", "sf-c-zel10"}, {"couponCode", "ZEL10"}};

  // $2.30: 10 % kiosk and the 10 % coupon, 23 cents each.
  Json answer = reprice(
      sf, {{"orderId", "sf-order-togo"}, {"discountIds", {kiosk}}, {"coupon", zel10}})["data"];
  EXPECT_EQ(answer["order"]["discountAmount"], 46.0);
  EXPECT_EQ(answer["order"]["grandTotal"], 184.0);
  EXPECT_EQ(answer["order"]["discountIds"], Json::array({kiosk}));
  EXPECT_EQ(answer["order"]["coupon"]["id"], "sf-c-zel10");
  EXPECT_EQ(answer["expiredDiscount"], Json::array());
  // The kiosk discount is listed by its id, for the next load of the order.
  const Json listed = json(
      send("GET", ("/api/v1/kiosk/management/discounts?shopId=shop-sf&ids%5B%5D=" + kiosk).c_str(),
           {}, sf))["data"];
  ASSERT_EQ(listed.size(), 1u) << listed.dump();
  EXPECT_EQ(listed[0]["discountType"], "kiosk");

  // An ended coupon and an unknown discount no longer count and are answered as expired.
  answer = reprice(sf, {{"orderId", "sf-order-togo"},
                        {"discountIds", {kiosk, "sf-nope"}},
                        {"coupon", {{"id", "sf-c-spring"}, {"couponCode", "SPRING20"}}}})["data"];
  EXPECT_EQ(answer["order"]["discountAmount"], 23.0);
  EXPECT_TRUE(answer["order"]["coupon"].is_null());
  std::vector<std::string> expired;
  for (const Json& e : answer["expiredDiscount"]) expired.push_back(e["id"]);
  EXPECT_EQ(expired, (std::vector<std::string>{"sf-nope", "sf-c-spring"}));

  // The 5 % service charge is taken of the discounted $2.07: 10.35 cents, 10. The order keeps
  // its discount.
  const auto fees = [&](const QByteArray& token, const char* orderId, Json ids) {
    return send("PUT", "/api/v1/kiosk/orders/extra-fees",
                Json{{"orderId", orderId}, {"extraFeeIds", ids}}.dump(), token);
  };
  ASSERT_EQ(fees(sf, "sf-order-togo", {"sf-fee-service"}).status, 200);
  Json order = json(send("GET", "/api/v1/kiosk/orders/sf-order-togo", {}, sf))["data"];
  EXPECT_EQ(order["extraFeeIds"], Json::array({"sf-fee-service"}));
  EXPECT_EQ(order["extraFee"], 10.0);
  EXPECT_EQ(order["grandTotal"], 217.0);
  EXPECT_EQ(fees(sf, "sf-order-togo", {"sf-fee-unknown"}).status, 400);
  EXPECT_EQ(fees(sf, "sf-order-print", Json::array()).status, 400)
      << "a paid order keeps its price";
  EXPECT_EQ(reprice(sf, {{"orderId", "sf-order-togo"}, {"discountIds", "x"}}, 400)["error"],
            "invalid_request");

  // 33.33 % of $2.30 is 76.659 cents: 77. Of the 62,037.04 dong the seeded 67,000 hold net of
  // their 8 % it is 20,676.95 dong: 20,677. The subtotal is in whole dong too.
  const std::string third = manual(sf, "shop-sf", 33.33);
  answer = reprice(sf, {{"orderId", "sf-order-togo"}, {"discountIds", {third}}})["data"];
  EXPECT_EQ(answer["order"]["discountAmount"], 77.0);
  const QByteArray hcm = signIn();
  const std::string dong = manual(hcm, "shop-hcm", 33.33);
  answer = reprice(hcm, {{"orderId", "hcm-order-table"}, {"discountIds", {dong}}})["data"];
  const Json& table = answer["order"];
  EXPECT_EQ(table["discountAmount"], 2067700.0);
  EXPECT_EQ(table["subTotal"], 6203700.0);
  // With the service charge dine-in requires.
  EXPECT_GT(table["extraFee"].get<double>(), 0) << table.dump();
  EXPECT_EQ(table["subTotal"].get<double>() + table["taxAmount"].get<double>() +
                table["extraFee"].get<double>() - table["discountAmount"].get<double>(),
            table["grandTotal"].get<double>())
      << table.dump();
}

// The order editor prices an order it has not changed as the shop stores it: a placed dollar
// order with its sales tax and default fee, a seeded dong order whose prices include tax
// (stored net of it, so that the editor does not tax it again) with the fee dine-in requires, and
// in both shops an order with a coupon, whose discount takes its share of the tax off in the editor
// as at the shop.
TEST_F(SampleOrdersTest, AnUnchangedOrderPricesInTheOrderEditorAsTheShopStoresIt) {
  const QByteArray sf = signIn("0901000002", "222222", "shop-sf");
  const Json placed = place(sf, {{"shopId", "shop-sf"},
                                 {"toGo", true},
                                 {"ticketNumber", 77},
                                 {"orderItems", lines("sf-p002", 1)},
                                 {"extraFeeIds", {"sf-fee-towel"}}});
  const std::string sfOrder = placed["data"]["orderId"];
  const Json sfCoupon = place(sf, {{"shopId", "shop-sf"},
                                   {"toGo", true},
                                   {"ticketNumber", 78},
                                   {"orderItems", lines("sf-p002", 4)},
                                   {"extraFeeIds", {"sf-fee-towel"}},
                                   {"coupon", {{"couponCode", "ZEL10"}}}});
  const QByteArray hcm = signIn();
  const Json hcmCoupon = place(hcm, {{"shopId", "shop-hcm"},
                                     {"toGo", true},
                                     {"ticketNumber", 79},
                                     {"orderItems", lines("hcm-p002", 4)},
                                     {"extraFeeIds", {"hcm-fee-towel"}},
                                     {"coupon", {{"couponCode", "ZEL10"}}}});
  struct Case {
    const char* shopId;
    std::string orderId;
    bool withFees;
    double total;  // 0: the stored total, worked out by the shop
  };
  // $1.15, 9.92 cents of tax and the $0.25 fee with its 2.16: $1.52. 67,000 dong as seeded,
  // and the 5 % service charge dine-in requires, which the editor applies too: 70,350.
  const Case cases[] = {{"shop-sf", sfOrder, true, 152},
                        {"shop-hcm", "hcm-order-table", true, 7035000},
                        {"shop-sf", sfCoupon["data"]["orderId"], true, 0},
                        {"shop-hcm", hcmCoupon["data"]["orderId"], true, 0}};
  for (const Case& c : cases) {
    const Json& stored0 = shop->orders().at(QString::fromStdString(c.orderId));
    if (c.total == 0) {
      EXPECT_GT(stored0.value("discountAmount", 0.0), 0) << stored0.dump();
      EXPECT_EQ(stored0.value("coupon", Json()).value("couponCode", std::string()), "ZEL10");
    }
    const Json stored = stored0;
    if (c.total != 0) EXPECT_EQ(stored["grandTotal"], c.total) << c.orderId;
    const sample_backend::SampleShopData* owner = nullptr;
    for (const auto& s : shop->data().shops)
      if (s.id() == QString::fromLatin1(c.shopId)) owner = &s;
    ASSERT_TRUE(owner);
    zelmora::OrderState state;
    state.order = zelmora::Order::fromJson(stored);
    state.metadata.toGo = stored.value("toGo", false);  // the header the editor loads
    if (c.withFees) state.extraFees = zelmora::makeSharedList(owner->extraFees);
    zelmora::OrderPricing pricing;
    pricing.price = sample_backend::priceSessionOf(owner->shop, owner->generalSetting);
    pricing.order.shop = owner->shop;
    // The discount as the shop's pricing answers the editor: the stored one.
    state.discountAmount = stored.value("discountAmount", 0.0);
    // The fees as the editor takes them from the order: a default one it lacks is deselected.
    std::vector<QString> deselected;
    const Json named = stored.value("extraFeeIds", Json::array());
    for (const auto& fee : owner->extraFees)
      if (fee.id &&
          zelmora::ExtraFeeResolver::resolveApplyState(
              fee, zelmora::OrderStateExt::orderContext(state, pricing)) ==
              zelmora::ExtraFeeApplyType::defaultApplied &&
          std::find(named.begin(), named.end(), Json(fee.id->toStdString())) == named.end())
        deselected.push_back(*fee.id);
    state.extraFeeIdsDeselected = zelmora::makeSharedList(deselected);
    EXPECT_EQ(zelmora::OrderStateExt::totalAmount(state, pricing), stored["grandTotal"])
        << c.orderId;
    EXPECT_EQ(zelmora::OrderStateExt::totalTaxAmount(state, pricing), stored["taxAmount"])
        << c.orderId;
  }
}

}  // namespace
}  // namespace zelmora_test
