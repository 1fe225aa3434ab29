/*
 * Decodes discounts and coupons from JSON, writes them back, and checks what they answer about
 * validity and display text. The helpers turn a literal straight into a record, so tables of
 * literals can drive the tests, and a clock fixed at noon UTC supplies the current time where
 * dates are judged. The two kinds keep their value in different places, a discount inside
 * discountActionSetting and a coupon in its own discountValue, so the validity and text tests
 * reshape one table to suit both.
 */
#include <gtest/gtest.h>

#include "app/data/models/discount.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

Discount discount(const char* json) {
  return Discount::fromJson(parseJson(json));
}
Coupon coupon(const char* json) {
  return Coupon::fromJson(parseJson(json));
}

// 2026-12-15T12:00:00Z
FixedClock noon() {
  return FixedClock(DateTime::utc(2026, 12, 15, 12).microsecondsSinceEpoch());
}

TEST(DiscountTest, FixturesRoundTripByteForByte) {
  for (const char* name : {"discount.json", "coupon.json"}) {
    const std::string text = test::fixtureText(name);
    const Json written = std::string(name) == "discount.json"
                             ? Discount::fromJson(parseJson(text)).toJson()
                             : Coupon::fromJson(parseJson(text)).toJson();
    // Comparing text also catches a changed key order or a number written differently, which
    // equality between two decoded records would miss.
    EXPECT_EQ(dumpJson(written), text) << name;
  }
  const Discount d = Discount::fromJson(parseJson(test::fixtureText("discount.json")));
  EXPECT_EQ(d.applyDiscountCondition->appliedProductIds,
            (std::vector<QString>{qs("p1"), qs("p2")}));
  EXPECT_EQ(d.discountActionSetting->minimumSpendRequired, 100000.0);
  EXPECT_EQ(Discount::fromJson(d.toJson()), d);
  const Coupon c = Coupon::fromJson(parseJson(test::fixtureText("coupon.json")));
  EXPECT_EQ(c.timesUsed, 7);
  EXPECT_EQ(Coupon::fromJson(c.toJson()), c);

  // The unlisted-looking type 99 is kept as it came, the price 9000 is written as 9000.0, and the
  // name missing from the opening-hours entry is written as null.
  const DiscountModel m = DiscountModel::fromJson(parseJson(
      R"({"id":"dm1","price":9000,"jsonOpeningHours":[{"type":99,"timeRanges":[]}],"priority":1,)"
      R"("discountAction":"fixed_price","reason":"Happy hour"})"));
  EXPECT_EQ(
      dumpJson(m.toJson()),
      R"({"id":"dm1","price":9000.0,"jsonOpeningHours":[{"type":99,"name":null,"timeRanges":[]}],)"
      R"("priority":1,"discountAction":"fixed_price","reason":"Happy hour"})");
  EXPECT_EQ(DiscountModel::fromJson(Json::object()).price, 0.0);
  EXPECT_TRUE(DiscountModel::fromJson(Json::object()).jsonOpeningHours.empty());
}

TEST(DiscountTest, DecodeRules) {
  // An empty condition object still yields a condition, with empty lists where the keys were
  // absent.
  const Discount empty = discount(R"({"applyDiscountCondition":{}})");
  EXPECT_TRUE(empty.applyDiscountCondition->appliedProductIds.empty());
  EXPECT_TRUE(empty.applyDiscountCondition->appliedCategoryIds.empty());
  // Unknown action and type texts do not fail the decode; the result equals a default-built
  // discount.
  EXPECT_EQ(discount(R"({"discountAction":"percent","discountType":"CART"})"), Discount{});
  // The fraction is cut off, not rounded: 2.9 becomes 2.
  EXPECT_EQ(discount(R"({"priority":2.9})").priority, 2);
  const Coupon bare = coupon("{}");
  EXPECT_EQ(bare.timesQuantity, 0);
  EXPECT_EQ(bare.discountValue, 0.0);
  EXPECT_EQ(bare.isCustomerCoupon, false);

  // A failure text is the error kind and the path of the first bad value. In [1,2] both ids are
  // wrong and index 0 is named; in [{},1] the empty object is accepted, so index 1 is named.
  const struct {
    std::function<void()> decode;
    const char* failure;
  } cases[] = {
      {[] { discount(R"({"applyDiscountCondition":{"appliedProductIds":[1,2]}})"); },
       "type at applyDiscountCondition.appliedProductIds[0]"},
      {[] { discount(R"({"discountActionSetting":{"discountValue":"10"}})"); },
       "type at discountActionSetting.discountValue"},
      {[] { discount(R"({"startAt":"tomorrow"})"); }, "format at startAt"},
      {[] { discount(R"({"name":5})"); }, "type at name"},
      {[] { coupon(R"({"metadata":"x"})"); }, "type at metadata"},
      {[] { coupon(R"({"metadata":{"identity":[]}})"); }, "type at metadata.identity"},
      {[] { coupon(R"({"metadata":{"identity":{"value":84}}})"); },
       "type at metadata.identity.value"},
      {[] { coupon(R"({"metadata":{"customerPhone":1}})"); }, "type at metadata.customerPhone"},
      {[] { coupon(R"({"timesUsed":"1"})"); }, "type at timesUsed"},
      {[] { DiscountModel::fromJson(parseJson(R"({"jsonOpeningHours":[{},1]})")); },
       "type at jsonOpeningHours[1]"},
      {[] { DiscountModel::fromJson(parseJson(R"({"jsonOpeningHours":{}})")); },
       "type at jsonOpeningHours"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFailure(c.decode), c.failure);
}

// A phone at the top level wins, then metadata.customerPhone, then metadata.identity.value. An
// empty metadata.customerPhone counts as found, so it hides the identity's "+8490" and leaves the
// flag false. Without an explicit isCustomerCoupon, the flag turns true only when a non-empty
// phone came from metadata: "+2" there gives true, while "+1555" at the top level gives false.
TEST(DiscountTest, CouponPhoneFallsBackToMetadata) {
  const struct {
    const char* json;
    std::optional<QString> phone;
    bool isCustomerCoupon;
  } cases[] = {
      {R"({"metadata":{"identity":{"value":"+8490"}}})", qs("+8490"), true},
      {R"({"metadata":{"customerPhone":"","identity":{"value":"+8490"}}})", QString(), false},
      {R"({"customerPhone":"+1555"})", qs("+1555"), false},
      {R"({"customerPhone":"+1555","isCustomerCoupon":false,"metadata":{"customerPhone":"+2"}})",
       qs("+1555"), false},
      {R"({"metadata":{"customerPhone":"+2"}})", qs("+2"), true},
      {R"({"metadata":{"identity":null}})", std::nullopt, false},
      {R"({"isCustomerCoupon":true})", std::nullopt, true},
  };
  for (const auto& c : cases) {
    const Coupon x = coupon(c.json);
    EXPECT_EQ(x.customerPhone, c.phone) << c.json;
    EXPECT_EQ(x.isCustomerCoupon, c.isCustomerCoupon) << c.json;
    // Metadata is read but not written back, so the phone taken from it survives encoding only
    // through the coupon's own field.
    EXPECT_FALSE(x.toJson().contains("metadata"));
  }
  // On a coupon built in code, setting a phone is enough to make it a customer's, until the flag
  // is explicitly set to false.
  Coupon open;
  EXPECT_FALSE(open.isCustomer());
  open.customerPhone = qs("+84");
  EXPECT_TRUE(open.isCustomer());
  open.isCustomerCoupon = false;
  EXPECT_FALSE(open.isCustomer());

  // A nullopt argument to copyWith means "keep the current value", so it cannot be used to clear
  // the phone.
  const Coupon copy = open.copyWith(qs("+1"), std::nullopt);
  EXPECT_EQ(copy.customerPhone, qs("+1"));
  EXPECT_EQ(copy.isCustomerCoupon, false);
  EXPECT_EQ(open.copyWith(std::nullopt, true).customerPhone, qs("+84"));
}

// Both date bounds are exclusive: a start or end at exactly noon is invalid, while a start one
// microsecond earlier is valid. The limit of 100 applies to percentages only, so 150 fails as
// fixed_percent and passes as fixed_amount.
TEST(DiscountTest, ValidityByDateAndValue) {
  const FixedClock clock = noon();
  const struct {
    const char* json;
    bool valid;
  } cases[] = {
      {R"({})", true},
      {R"({"endAt":"2026-12-16T00:00:00Z"})", true},
      {R"({"endAt":"2026-12-15T12:00:00.000Z"})", false},
      {R"({"startAt":"2026-12-15T12:00:00Z"})", false},
      {R"({"startAt":"2026-12-15T11:59:59.999999Z"})", true},
      {R"({"endAt":"2026-12-01T00:00:00Z"})", false},
      {R"({"startAt":"2027-01-01T00:00:00Z"})", false},
      // The same instant written in another zone.
      {R"({"startAt":"2026-12-15T18:59:00+07:00"})", true},
      {R"({"startAt":"2026-12-15T19:01:00+07:00"})", false},
      // Values that would make a negative price.
      {R"({"discountAction":"fixed_amount","discountActionSetting":{"discountValue":-500}})",
       false},
      {R"({"discountAction":"fixed_percent","discountActionSetting":{"discountValue":100}})", true},
      {R"({"discountAction":"fixed_percent","discountActionSetting":{"discountValue":150}})",
       false},
      {R"({"discountAction":"fixed_price","discountActionSetting":{"discountValue":-1}})", false},
      {R"({"discountAction":"fixed_amount","discountActionSetting":{"discountValue":150}})", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(discount(c.json).validDate(clock), c.valid) << c.json;
    // A coupon carries its value at the top level; the same rules hold.
    Json asCoupon = parseJson(c.json);
    // Moving the value and erasing the setting ensures that the coupon's answer can come only from
    // its top-level value. Rows without a setting test the dates alone.
    if (asCoupon.contains("discountActionSetting")) {
      asCoupon["discountValue"] = asCoupon["discountActionSetting"]["discountValue"];
      asCoupon.erase("discountActionSetting");
    }
    EXPECT_EQ(Coupon::fromJson(asCoupon).validDate(clock), c.valid) << dumpJson(asCoupon);
  }
  // The coupon's own value counts, not its setting's.
  EXPECT_FALSE(coupon(R"({"discountValue":-1,"discountActionSetting":{"discountValue":5}})")
                   .validDate(clock));
}

// Amounts are held in hundredths, so 1500 reads $15.00. A discount shows anything but a percentage
// as money, while a coupon does so only for fixed_amount: the same 1500 as a fixed_price reads
// 1500.0.
TEST(DiscountTest, ValueTexts) {
  const struct {
    const char* json;
    const char* discountText;
    const char* couponText;
  } cases[] = {
      {R"({"discountAction":"fixed_percent","value":10})", "10.0%", "10.0%"},
      {R"({"discountAction":"fixed_percent","value":12.5})", "12.5%", "12.5%"},
      {R"({"discountAction":"fixed_amount","value":1500})", "$15.00", "$15.00"},
      {R"({"discountAction":"fixed_price","value":1500})", "$15.00", "1500.0"},
      {R"({"discountAction":"other","value":250})", "$2.50", "250.0"},
  };
  for (const auto& c : cases) {
    const Json in = parseJson(c.json);
    Json d = in;
    // The table's value key is only a carrier; it is moved to where the record type reads it and
    // then removed.
    d["discountActionSetting"] = {{"discountValue", in["value"]}};
    d.erase("value");
    Json k = in;
    k["discountValue"] = in["value"];
    k.erase("value");
    EXPECT_EQ(Discount::fromJson(d).stringValue(), qs(c.discountText)) << c.json;
    EXPECT_EQ(Coupon::fromJson(k).stringValue(), qs(c.couponText)) << c.json;
  }
  EXPECT_EQ(discount(R"({"discountAction":"fixed_percent"})").stringValue(), qs("0.0%"));
}

TEST(DiscountTest, StoreCodesAndTexts) {
  EXPECT_EQ(storeCode(DiscountAction::fixed_amount), 0);
  EXPECT_EQ(storeCode(DiscountAction::fixed_percent), 2);
  EXPECT_EQ(storeCode(DiscountAction::fixed_price), 3);
  // Codes 1 and 9 are not produced by storeCode for the three actions above, yet they read as
  // fixed_amount. Reading 1 and storing the result therefore gives 0.
  for (auto [code, action] : {std::pair{0, DiscountAction::fixed_amount},
                              {1, DiscountAction::fixed_amount},
                              {2, DiscountAction::fixed_percent},
                              {3, DiscountAction::fixed_price},
                              {9, DiscountAction::fixed_amount}})
    EXPECT_EQ(discountActionFromStoreCode(code), action) << code;
  EXPECT_EQ(logText(DiscountAction::fixed_price), qs("DiscountAction.fixed_price"));
  EXPECT_EQ(logText(DiscountType::kiosk), qs("DiscountType.kiosk"));
}

}  // namespace
}  // namespace zelmora
