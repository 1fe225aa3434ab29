/*
 * Follows order lines from decoding to pricing: JSON text becomes an OrderItem, which is checked
 * for its defaults, written form, decode failures, tax, prices and copies. Lines start as short
 * JSON literals that leave out what a case does not care about, so the decoder's defaults are part
 * of many expectations. Prices are asked for with an OrderSession, which carries the shop's tax
 * percent, tax-inclusive flag and time zone, and a clock. The session takes the clock's address,
 * so a FixedClock has to stay alive while prices are computed through that session.
 */
#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include "app/data/models/order_item.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// Catches nothing, so a JsonError reaches the caller; the failure table relies on this when it
// wraps the call in decodeFailure.
OrderItem itemLine(const char* json) {
  return OrderItem::fromJson(parseJson(json));
}

// Sets no clock, so tests of billed time point session.clock at a FixedClock themselves. Without a
// zone argument the shop's timeZone is empty. A session with no shop at all is a separate case,
// written as OrderSession{}.
OrderSession shopSession(double tax, bool included, std::optional<QString> zone = {}) {
  OrderSession s;
  Shop shop;
  shop.tax = tax;
  shop.isPriceIncludedTax = included;
  shop.timeZone = std::move(zone);
  s.shop = shop;
  return s;
}

TEST(OrderItemCodecTest, AbsentKeysTakeTheirDefaultsAndLocalFieldsNeverReachJson) {
  // The fractional quantity is cut, not rounded: 2.9 becomes 2, where rounding would give 3.
  const OrderItem item = itemLine(R"({"id":"l1","qty":2.9,"price":1500})");
  EXPECT_EQ(item.qty, 2);
  EXPECT_EQ(item.price, 1500.0);
  EXPECT_TRUE(item.discounts.empty());
  EXPECT_EQ(item.qtyRefunded, 0);
  EXPECT_FALSE(item.isInventoryTracking);
  EXPECT_EQ(item.originPrice, 0.0);
  EXPECT_TRUE(item.settingPrices.empty());
  EXPECT_FALSE(item.optionTypes.has_value());
  EXPECT_FALSE(item.linkedProductGroups.has_value());

  const Json written = item.toJson();
  // Keys are collected in the order they are written and compared as a sequence, so a moved key
  // fails just as a missing or extra one does. A new JSON field must enter the list below at its
  // written position.
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  const std::vector<std::string> expected = {"id",
                                             "orderId",
                                             "productId",
                                             "productName",
                                             "productSizeId",
                                             "productSizeName",
                                             "qty",
                                             "price",
                                             "discountAmount",
                                             "total",
                                             "taxPercent",
                                             "taxAmount",
                                             "optionTypes",
                                             "linkedProductGroups",
                                             "deliveryQty",
                                             "note",
                                             "deletedAt",
                                             "reason",
                                             "discounts",
                                             "qtyRefunded",
                                             "isInventoryTracking",
                                             "productType",
                                             "createdAt",
                                             "metaData",
                                             "originPrice",
                                             "settingPrices",
                                             "seat"};
  EXPECT_EQ(keys, expected);
  // An absent optional list is written as null, but an empty plain list as []. A double keeps its
  // fraction, so zero is 0.0.
  EXPECT_TRUE(written["optionTypes"].is_null());
  EXPECT_EQ(dumpJson(written["discounts"]), "[]");
  EXPECT_EQ(dumpJson(written["originPrice"]), "0.0");

  // deleteQty and splitId count for equality but not for the written form: the edited copy differs
  // from item, yet both give the same text.
  OrderItem edited = item;
  edited.deleteQty = 1;
  edited.splitId = qs("u-1");
  EXPECT_NE(edited, item);
  EXPECT_EQ(dumpJson(edited.toJson()), dumpJson(written));
}

// An unknown text decodes to no product type, while a number in its place stops the whole decode.
TEST(OrderItemCodecTest, UnknownProductTypeIsNoneAndWrongTypesFailTheDecode) {
  EXPECT_FALSE(itemLine(R"({"productType":"service"})").productType.has_value());
  EXPECT_EQ(itemLine(R"({"productType":"billable"})").productType, ProductType::billable);

  // Each path leads to the refused value, with list positions counted from 0: in settingPrices the
  // empty object at 0 decodes through defaults and the text at 1 is refused. "yesterday" has the
  // right JSON type for a date but cannot be read as one, hence "format"; a number for a date is a
  // "type" failure.
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {R"({"qty":"2"})", "type at qty"},
      {R"({"productType":3})", "type at productType"},
      {R"({"settingPrices":[{},"x"]})", "type at settingPrices[1]"},
      {R"({"linkedProductGroups":[{"linkedProducts":[{"qty":"1"}]}]})",
       "type at linkedProductGroups[0].linkedProducts[0].qty"},
      {R"({"optionTypes":[{"options":[7]}]})", "type at optionTypes[0].options[0]"},
      {R"({"metaData":{"log":{"setting":[1]}}})", "type at metaData.log.setting[0]"},
      {R"({"metaData":{"startTime":"yesterday"}})", "format at metaData.startTime"},
      {R"({"discounts":[{"discountActionSetting":[]}]})",
       "type at discounts[0].discountActionSetting"},
      {R"({"deletedAt":12})", "type at deletedAt"},
  };
  // A case that decodes after all yields "no error" and so shows up as a mismatch.
  for (const auto& c : cases)
    EXPECT_EQ(decodeFailure([&] { itemLine(c.json); }), c.failure) << c.json;
}

TEST(BillableMetadataTest, EmptyLogsDatesAndTheReducedForm) {
  const BillableProductMetadata empty = BillableProductMetadata::fromJson(Json::object());
  EXPECT_EQ(empty, BillableProductMetadata{});

  const BillableMetadataLog log = BillableMetadataLog::fromJson(parseJson(R"({"note":"n"})"));
  EXPECT_TRUE(log.productSettingPrices.empty());
  EXPECT_TRUE(log.setting.empty());
  EXPECT_EQ(
      dumpJson(log.toJson()),
      R"({"startTime":null,"endTime":null,"productSettingPrices":[],"setting":[],"note":"n"})");

  // The text is already in the writer's own form: its key order, milliseconds with Z, explicit
  // nulls, doubles with a fraction. The round trip below is compared character by character, so
  // 60000 in place of 60000.0 would fail.
  const char* text =
      R"({"startTime":"2026-12-14T03:00:00.000Z","endTime":null,"price":60000.0,)"
      R"("log":{"startTime":null,"endTime":null,"productSettingPrices":[{"id":null,"fromHour":null,)"
      R"("toHour":null,"price":1.0,"sizePrices":[]}],"setting":[],"note":null},)"
      R"("discountedPrice":500.5,"priceApplyManualDiscount":null})";
  const BillableProductMetadata m = BillableProductMetadata::fromJson(parseJson(text));
  EXPECT_TRUE(m.startTime->isUtc());
  EXPECT_EQ(*m.startTime, DateTime::utc(2026, 12, 14, 3));
  EXPECT_EQ(dumpJson(m.toJson()), text);

  // The reduced copy keeps the start time and price but drops the log and the discounted price
  // 500.5. endTime and priceApplyManualDiscount are null in the source, so nothing is shown about
  // them.
  BillableProductMetadata reduced;
  reduced.startTime = m.startTime;
  reduced.price = 60000;
  EXPECT_EQ(m.copyWithoutLog(), reduced);
}

// Tax and price getters. Shop tax 10 unless the case says otherwise.
TEST(OrderItemPriceTest, UnitTaxOfOrdinaryComboAndBilledLines) {
  const FixedClock clock(0);
  // At 10 percent the price 50 gives 5 and the linked 5 x 2 = 10 gives 1. With the line's own 20
  // percent they give 10 and 2, so that percent governs the linked products too.
  const char* simpleWithGroup =
      R"({"productType":"simple","qty":1,"price":50,)"
      R"("linkedProductGroups":[{"linkedProducts":[{"price":5,"qty":2}]}]})";
  // One hour at 110. A tax-inclusive shop takes the tax out of it, 110 - 110 / 1.1 = 10; a net
  // shop puts it on top, 110 x 0.1 = 11. The linked products add 1 in both, as their price counts
  // as net.
  const char* billedHour =
      R"({"productType":"billable","qty":1,"originPrice":110,)"
      R"("metaData":{"startTime":"2026-12-14T03:00:00Z","endTime":"2026-12-14T04:00:00Z"},)"
      R"("linkedProductGroups":[{"linkedProducts":[{"price":5,"qty":2}]}]})";
  // The component taxes give 3 + 4 = 7: the 4 is not multiplied by its quantity 2, and the
  // component with quantity 0 is left out along with its 50.
  const struct {
    const char* name;
    const char* json;
    OrderSession session;
    std::optional<double> productTax;
    double expected;
  } cases[] = {
      {"net price plus group tax", simpleWithGroup, shopSession(10, false), {}, 5 + 1},
      {"an ordinary line's price is net in a tax-inclusive shop too",
       simpleWithGroup,
       shopSession(10, true),
       {},
       5 + 1},
      {"the line's own percent wins over the shop's", simpleWithGroup, shopSession(10, false), 20,
       10 + 2},
      {"no shop: no tax", simpleWithGroup, OrderSession{}, {}, 0},
      {"a billed hour of 110 contains 10 in a tax-inclusive shop",
       billedHour,
       shopSession(10, true),
       {},
       10 + 1},
      {"a billed hour of 110 adds 11 in a net shop",
       billedHour,
       shopSession(10, false),
       {},
       11 + 1},
      {"combo: the server's component taxes win",
       R"({"productType":"bundle","price":200,"linkedProductGroups":[{"linkedProducts":[)"
       R"({"price":100,"qty":1,"metaData":{"taxAmount":3}},{"price":300,"qty":2,"metaData":{"taxAmount":4}},)"
       R"({"price":900,"qty":0,"metaData":{"taxAmount":50}}]}]})",
       shopSession(10, false),
       {},
       7},
      {"combo without component percents falls back to the ordinary rule",
       R"({"productType":"bundle","price":200,"linkedProductGroups":[{"linkedProducts":[{"price":100,"qty":1}]}]})",
       shopSession(10, false),
       {},
       20 + 10},
  };
  for (const auto& c : cases) {
    OrderItem item = itemLine(c.json);
    item.productTax = c.productTax;
    OrderSession session = c.session;
    session.clock = &clock;
    EXPECT_DOUBLE_EQ(item.taxAmountAndBillable(session), c.expected) << c.name;
  }

  // Components with their catalogue percents share the bundle price: 50 and 150, taxes 5 and 0.
  OrderItem combo =
      itemLine(R"({"productType":"bundle","price":200,"linkedProductGroups":[{"linkedProducts":[)"
               R"({"price":100,"qty":1},{"price":300,"qty":1}]}]})");
  // The bundle price 200 is shared by component price: 200 x 100 / 400 = 50 and 200 x 300 / 400 =
  // 150. The explicit 0 percent counts as set; falling back to the shop's 10 would add 15.
  combo.linkedProductGroups->at(0).linkedProducts[0].productTax = 10;
  combo.linkedProductGroups->at(0).linkedProducts[1].productTax = 0;
  EXPECT_DOUBLE_EQ(combo.taxAmountAndBillable(shopSession(10, false)), 5);
  // Still 5 in a tax-inclusive shop, so the shares are treated as net there too.
  EXPECT_DOUBLE_EQ(combo.taxAmountAndBillable(shopSession(10, true)), 5);
}

TEST(OrderItemPriceTest, DisplayPricesDivideByAGuardedQuantity) {
  // Quantity 0 divides as 1, so the line tax of 4 stays whole. The linked products bring 3 x 2 = 6
  // to the total.
  const OrderItem item = itemLine(
      R"({"qty":0,"price":10,"taxAmount":4,"originPrice":110,)"
      R"("linkedProductGroups":[{"linkedProducts":[{"price":3,"qty":2,"taxAmount":1}]}]})");
  const OrderSession included = shopSession(10, true);
  EXPECT_DOUBLE_EQ(item.totalPrice(included), 10 + 4 + 6);
  // The item price leaves out the linked products and takes their tax of 1 back off the line's
  // tax, giving 13.
  EXPECT_DOUBLE_EQ(item.itemPrice(included), 10 + 4 - 1);
  EXPECT_DOUBLE_EQ(item.itemOriginPrice(included), 110 + 10 - 1);
  const OrderSession net = shopSession(10, false);
  EXPECT_DOUBLE_EQ(item.totalPrice(net), 10 + 6);
  EXPECT_DOUBLE_EQ(item.itemPrice(net), 10);
  EXPECT_DOUBLE_EQ(item.itemOriginPrice(net), 110);

  // Without a stored shop the stored preference decides.
  OrderSession preference;
  preference.priceIncludedTaxPreference = true;
  EXPECT_DOUBLE_EQ(item.totalPrice(preference), 10 + 4 + 6);

  const OrderLinkProduct topping =
      OrderLinkProduct::fromJson(parseJson(R"({"price":5,"taxAmount":2})"));
  EXPECT_DOUBLE_EQ(topping.totalPrice(included), 7);
  EXPECT_DOUBLE_EQ(topping.totalPrice(net), 5);
}

TEST(OrderItemPriceTest, BilledPriceTakesItsBasisAndSettingsFromTheLogUnlessEdited) {
  // 10:00-11:00 in Saigon (03:00-04:00 UTC).
  const char* json =
      R"({"productType":"billable","qty":1,"originPrice":60000,)"
      R"("metaData":{"startTime":"2026-12-14T03:00:00Z","endTime":"2026-12-14T04:00:00Z",)"
      R"("log":{"productSettingPrices":[{"price":90000}],"setting":[{"jsonOpeningHourPrices":[)"
      R"({"type":99,"timeRanges":[{"fromHour":"10:00","toHour":"10:30","price":120000}]}]}]}},)"
      R"("settingPrices":[{"jsonOpeningHourPrices":[)"
      R"({"type":99,"timeRanges":[{"fromHour":"10:00","toHour":"11:00","price":30000}]}]}]})";
  const FixedClock clock(0);
  // Tax 0 keeps the expected totals pure time prices. The zone is needed because the price ranges
  // are wall-clock hours while the stored times are UTC.
  OrderSession session = shopSession(0, false, qs("Asia/Ho_Chi_Minh"));
  session.clock = &clock;

  OrderItem logged = itemLine(json);
  // The log wins over the line's own values: 10:00-10:30 at its 120000 an hour gives 60000, and
  // the other half hour at its basis of 90000 gives 45000.
  EXPECT_DOUBLE_EQ(logged.totalPriceAndBillable(session), 60000 + 45000);
  OrderItem edited = logged;
  // The flag turns the line away from its log to its own settings, which cover the whole hour at
  // 30000.
  edited.isUpdateMetadata = true;
  EXPECT_DOUBLE_EQ(edited.totalPriceAndBillable(session), 30000);
  OrderItem unlogged = logged;
  // Copied from logged, so the edit flag is still off and the missing log alone changes the price.
  unlogged.metaData->log.reset();
  EXPECT_DOUBLE_EQ(unlogged.totalPriceAndBillable(session), 30000);
  OrderItem ownBasis = unlogged;
  // With neither log nor settings, the metadata's price 48000 goes before the originPrice of
  // 60000.
  ownBasis.metaData->price = 48000;
  ownBasis.settingPrices.clear();
  EXPECT_DOUBLE_EQ(ownBasis.totalPriceAndBillable(session), 48000);

  // A running line bills up to now.
  OrderItem running = unlogged;
  running.settingPrices.clear();
  running.metaData->endTime.reset();
  // Now is 30 minutes and 45 seconds after the start. The bill is 60000 x 30 / 60 = 30000, so the
  // unfinished minute is not charged; counting seconds would give 30750.
  const FixedClock later(DateTime::utc(2026, 12, 14, 3, 30, 45).microsecondsSinceEpoch());
  session.clock = &later;
  EXPECT_TRUE(running.isBillableProcessing());
  EXPECT_DOUBLE_EQ(running.totalPriceAndBillable(session), 30000);
}

TEST(OrderItemRulesTest, ManualDiscountProcessingNamesAndCopies) {
  EXPECT_FALSE(itemLine(R"({"discounts":[{"discountType":"coupon"},{"discountType":"cart"}]})")
                   .manualDiscount());
  // The search passes over the cart discount and finds the kiosk one behind it.
  EXPECT_EQ(
      itemLine(
          R"({"discounts":[{"id":"c","discountType":"cart"},{"id":"k","discountType":"kiosk"}]})")
          .manualDiscount()
          ->id,
      qs("k"));

  // A billable line without any metadata counts as running; an end time stops it.
  EXPECT_TRUE(itemLine(R"({"productType":"billable"})").isBillableProcessing());
  EXPECT_FALSE(itemLine(R"({"productType":"simple"})").isBillableProcessing());
  EXPECT_FALSE(
      itemLine(R"({"productType":"billable","metaData":{"endTime":"2026-12-14T04:00:00Z"}})")
          .isBillableProcessing());

  // name goes before productName, outer spaces are trimmed, and an empty size leaves no trailing
  // space.
  const struct {
    const char* json;
    const char* name;
  } names[] = {
      {R"({"name":"Pearl","productName":"P","productSizeName":"L"})", "Pearl L"},
      {R"({"name":" Pearl ","productSizeName":""})", "Pearl"},
      {R"({"productName":"Jelly"})", "Jelly"},
      {R"({})", ""},
  };
  for (const auto& c : names)
    EXPECT_EQ(OrderLinkProduct::fromJson(parseJson(c.json)).getName(), qs(c.name)) << c.json;

  const OrderItem combo = itemLine(
      R"({"productType":"bundle","isInventoryTracking":true,"linkedProductGroups":[{"id":"g",)"
      R"("linkedProducts":[{"qtyRefundIngredient":2},{"qtyRefundIngredient":1,"isInventoryTracking":true}]}]})");
  EXPECT_TRUE(combo.isInventoryTrackingCombo());
  const auto cleared = combo.linkedProductGroupWithoutQtyRefund();
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(cleared[0].id, qs("g"));
  EXPECT_EQ(cleared[0].linkedProducts[0].qtyRefundIngredient, 0);
  EXPECT_EQ(cleared[0].linkedProducts[1].qtyRefundIngredient, 0);
  // The refund counts were cleared in a copy; the source line keeps its 2.
  EXPECT_EQ(combo.linkedProductGroups->at(0).linkedProducts[0].qtyRefundIngredient, 2);
  OrderItem untracked = combo;
  // The line's own tracking flag is not enough: with no tracked component left the combo does not
  // count as tracked.
  untracked.linkedProductGroups->at(0).linkedProducts[1].isInventoryTracking = false;
  EXPECT_FALSE(untracked.isInventoryTrackingCombo());
}

}  // namespace
}  // namespace zelmora
