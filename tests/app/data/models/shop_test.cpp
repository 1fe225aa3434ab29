/*
 * Checks how a Shop is read from JSON, written back and copied. A full server text is decoded,
 * compared with a record built by hand and written out again as the same text; further tests feed
 * in missing, null, unusual and wrongly typed values. The decode and copy tests share kShopText
 * and fullSetting(), which describe the same setting once as text and once as an object, so a
 * change to one has to be made in the other. Each test builds its own records, so they do not
 * depend on the order they run in.
 */
#include <gtest/gtest.h>

#include "app/data/models/shop.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// These two texts are macros because adjacent string literals join only at compile time, and
// kShopText splices both into its own literal. The null in ipWhitelist is an entry without a
// value, which has to survive reading and writing.
#define ZELMORA_SETTING_TEXT                                                                    \
  R"({"isCountGuest":true,"hasTicketNumber":true,)"                                             \
  R"("orderType":{"dineIn":true,"toGo":true,"orderDefault":"to_go"},"payNow":true,)"            \
  R"("isAlcoholDistribution":true,"ipWhitelist":["10.0.0.7",null],"isCheckIpWhitelist":true,)"  \
  R"("layout":{"expandAddOnModifier":false},"getOrderByEmployee":true,"isSeatingNumber":true,)" \
  R"("isAutoGenerateTicketNumber":true,"accountSwitchTimeout":90.5})"
#define ZELMORA_VISIBILITY_TEXT                                               \
  R"({"showLooseItems":true,"enableHandedView":true,"enableSortView":false,)" \
  R"("allowViewResizing":false,"showImages":true})"

// Key order and number forms are the ones the encoder writes, since the output of dumpJson is
// compared with this text as a whole. Writing 8.50 for 8.5 or swapping two keys would still
// decode, but the comparison would fail.
constexpr const char* kShopText =
    R"({"shopId":"s1","shopName":"Pho 24","address":"1 Le Loi","phone":"0901",)"
    R"("taxCode":"TX9","staticQrLink":"https://qr.test/s1","tax":8.5,)"
    R"("isPriceIncludedTax":true,"role":"manager","setting":)" ZELMORA_SETTING_TEXT
    R"(,"visibilitySetting":)" ZELMORA_VISIBILITY_TEXT
    R"(,"timeZone":"Asia/Ho_Chi_Minh","passwordWifi":"guest123"})";

// The object form of ZELMORA_SETTING_TEXT. The null whitelist entry becomes std::nullopt and keeps
// its place in the list.
ShopSetting fullSetting() {
  ShopSetting s;
  s.isCountGuest = true;
  s.hasTicketNumber = true;
  // Filled by position: dineIn, toGo, orderDefault. The text "to_go" stands for CartType::toGo.
  s.orderType = {true, true, CartType::toGo};
  s.payNow = true;
  s.isAlcoholDistribution = true;
  s.ipWhitelist = {qs("10.0.0.7"), std::nullopt};
  s.isCheckIpWhitelist = true;
  s.layout.expandAddOnModifier = false;
  s.getOrderByEmployee = true;
  s.isSeatingNumber = true;
  s.isAutoGenerateTicketNumber = true;
  s.accountSwitchTimeout = 90.5;
  return s;
}

TEST(ShopTest, DecodesTheServerShopAndWritesTheSameText) {
  const Shop shop = Shop::fromJson(parseJson(kShopText));
  Shop expected;
  expected.shopId = qs("s1");
  expected.shopName = qs("Pho 24");
  expected.address = qs("1 Le Loi");
  expected.phone = qs("0901");
  expected.taxCode = qs("TX9");
  expected.staticQrLink = qs("https://qr.test/s1");
  expected.tax = 8.5;
  expected.isPriceIncludedTax = true;
  expected.role = UserRole::manager;
  expected.setting = fullSetting();
  expected.timeZone = qs("Asia/Ho_Chi_Minh");
  // Filled by position in the key order of ZELMORA_VISIBILITY_TEXT, so reordering the struct's
  // fields would silently change what these five flags mean.
  expected.visibilitySetting = {true, true, false, false, true};
  expected.passwordWifi = qs("guest123");
  EXPECT_EQ(shop, expected);
  // Comparing the text also catches changes in key order or number form, which comparing the
  // records cannot show.
  EXPECT_EQ(dumpJson(shop.toJson()), kShopText);
  EXPECT_EQ(Shop::fromJson(shop.toJson()), shop);
}

TEST(ShopTest, EmptyObjectsGiveTheDefaultSettings) {
  // The setting is null and visibilitySetting is absent, so both ways of having no value are
  // covered: each must give the same record as an empty object.
  const Shop shop = Shop::fromJson(parseJson(R"({"shopId":"s1","setting":null})"));
  const ShopSetting& s = shop.setting;
  EXPECT_FALSE(s.isCountGuest || s.hasTicketNumber || s.payNow || s.isAlcoholDistribution ||
               s.isCheckIpWhitelist || s.getOrderByEmployee || s.isSeatingNumber ||
               s.isAutoGenerateTicketNumber);
  EXPECT_EQ(s.orderType, (OrderTypeConfig{false, false, std::nullopt}));
  EXPECT_TRUE(s.ipWhitelist.empty());
  // Unlike the flags checked above, this one is on when the server says nothing.
  EXPECT_TRUE(s.layout.expandAddOnModifier);
  EXPECT_FALSE(s.accountSwitchTimeout.has_value());
  EXPECT_EQ(s, ShopSetting::fromJson(Json::object()));
  // Sorting and resizing of the view default to true, the other three flags to false.
  EXPECT_EQ(shop.visibilitySetting, (ShopVisibilitySetting{false, false, true, true, false}));
  EXPECT_EQ(shop.visibilitySetting, ShopVisibilitySetting::fromJson(Json::object()));
  EXPECT_EQ(shop.tax, 0.0);
  EXPECT_FALSE(shop.isPriceIncludedTax);
  EXPECT_EQ(shop.role, UserRole::unknown);
  // Absent texts and the absent timeout are written as null rather than left out, while the tax
  // has a plain default and appears as 0.0. An unset role is written as "unknown".
  EXPECT_EQ(
      dumpJson(Shop{}.toJson()),
      R"({"shopId":null,"shopName":null,"address":null,"phone":null,"taxCode":null,)"
      R"("staticQrLink":null,"tax":0.0,"isPriceIncludedTax":false,"role":"unknown","setting":)"
      R"({"isCountGuest":false,"hasTicketNumber":false,"orderType":{"dineIn":false,"toGo":false,)"
      R"("orderDefault":null},"payNow":false,"isAlcoholDistribution":false,"ipWhitelist":[],)"
      R"("isCheckIpWhitelist":false,"layout":{"expandAddOnModifier":true},"getOrderByEmployee":false,)"
      R"("isSeatingNumber":false,"isAutoGenerateTicketNumber":false,"accountSwitchTimeout":null},)"
      R"("visibilitySetting":{"showLooseItems":false,"enableHandedView":false,"enableSortView":true,)"
      R"("allowViewResizing":true,"showImages":false},"timeZone":null,"passwordWifi":null})");
}

TEST(ShopTest, FieldEdgeCases) {
  // Pairs a JSON text with a condition on the decoded shop, so one loop can check unrelated
  // fields.
  struct Case {
    const char* json;
    std::function<bool(const Shop&)> holds;
  };
  // The timeout cases show the rule of effectiveAccountSwitchTimeout(): 30 gives 30.0, while 0, -5
  // and a missing value all give no timeout. An unreadable role or order type does not fail the
  // decoding; it becomes unknown or no value.
  const Case cases[] = {
      {R"({"role":"owner"})",
       [](const Shop& s) {
         // The unrecognised text is not kept: "owner" is written back as "unknown".
         return s.role == UserRole::unknown && s.toJson()["role"] == "unknown";
       }},
      {R"({"role":"food_runner"})", [](const Shop& s) { return s.role == UserRole::food_runner; }},
      {R"({"tax":10})",
       [](const Shop& s) { return s.tax == 10.0 && dumpJson(s.toJson()["tax"]) == "10.0"; }},
      {R"({"setting":{"orderType":{"orderDefault":"takeaway"}}})",
       [](const Shop& s) { return !s.setting.orderType.orderDefault; }},
      {R"({"setting":{"orderType":{"orderDefault":"dine_in"}}})",
       [](const Shop& s) { return s.setting.orderType.orderDefault == CartType::dineIn; }},
      {R"({"setting":{"layout":{"expandAddOnModifier":null}}})",
       [](const Shop& s) { return s.setting.layout.expandAddOnModifier; }},
      {R"({"setting":{"accountSwitchTimeout":30}})",
       [](const Shop& s) { return s.setting.effectiveAccountSwitchTimeout() == 30.0; }},
      {R"({"setting":{"accountSwitchTimeout":0}})",
       [](const Shop& s) { return !s.setting.effectiveAccountSwitchTimeout(); }},
      {R"({"setting":{"accountSwitchTimeout":-5}})",
       [](const Shop& s) { return !s.setting.effectiveAccountSwitchTimeout(); }},
      {R"({"setting":{}})",
       [](const Shop& s) { return !s.setting.effectiveAccountSwitchTimeout(); }},
  };
  for (const Case& c : cases) {
    // Names the input in a failure message, as the condition itself only reports false.
    SCOPED_TRACE(c.json);
    EXPECT_TRUE(c.holds(Shop::fromJson(parseJson(c.json))));
  }
}

// A value of the wrong JSON type is refused rather than converted, and the error carries the path
// to it: keys are joined by dots and list positions count from zero, so the 5 in the second
// whitelist place is reported at setting.ipWhitelist[1].
TEST(ShopTest, WrongTypesFailWithTheKeyPath) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"tax":"8"})", "type at tax"},
      {R"({"shopId":12})", "type at shopId"},
      {R"({"role":1})", "type at role"},
      {R"({"setting":[]})", "type at setting"},
      {R"({"setting":{"ipWhitelist":{"a":1}}})", "type at setting.ipWhitelist"},
      {R"({"setting":{"ipWhitelist":["1.1.1.1",5]}})", "type at setting.ipWhitelist[1]"},
      {R"({"setting":{"orderType":{"toGo":"yes"}}})", "type at setting.orderType.toGo"},
      {R"({"setting":{"layout":{"expandAddOnModifier":0}}})",
       "type at setting.layout.expandAddOnModifier"},
      {R"({"visibilitySetting":{"showImages":"false"}})", "type at visibilitySetting.showImages"},
  };
  for (const auto& [json, failure] : cases) {
    SCOPED_TRACE(json);
    // The init capture gives the lambda a reference of its own, since capturing a structured
    // binding directly is not allowed before C++20.
    EXPECT_EQ(decodeFailure([&json = json] { Shop::fromJson(parseJson(json)); }), failure);
  }
}

TEST(ShopTest, CopiesReplaceTheirFieldsAndKeepTheRest) {
  const Shop shop = Shop::fromJson(parseJson(kShopText));
  // The list and its check flag are replaced together in one call; the other settings must come
  // through unchanged.
  const ShopSetting newSetting = shop.setting.copyWithIpWhitelist({qs("192.0.2.1")}, false);
  ShopSetting expectedSetting = fullSetting();
  expectedSetting.ipWhitelist = {qs("192.0.2.1")};
  expectedSetting.isCheckIpWhitelist = false;
  EXPECT_EQ(newSetting, expectedSetting);

  const Shop copy = shop.copyWithSetting(newSetting);
  Shop expected = shop;
  expected.setting = expectedSetting;
  EXPECT_EQ(copy, expected);
  // Makes sure the copy really differs, so the equality above cannot pass with a setting that was
  // never replaced.
  EXPECT_NE(copy, shop);
}

}  // namespace
}  // namespace zelmora
