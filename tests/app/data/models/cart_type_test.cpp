/*
 * Checks the small value enums of the models and the order type settings, mainly by comparing
 * literals with what the conversion functions return. Wire text goes through toJson and fromJson,
 * screen text through textKey and toName, and log text through logText, so one enumerator can have
 * three different spellings. The screen text depends on two pieces of shared state, the current
 * language and the installed text lookup. Tests that change either do so through a scoped object,
 * so that the change ends with its block. The settings test then decodes and encodes a whole JSON
 * object and checks which bad values are tolerated and which fail.
 */
#include <gtest/gtest.h>

#include "app/data/models/cart_type.h"
#include "app/data/models/model_texts.h"
#include "app/data/models/order_type_config.h"
#include "app/data/models/user_role.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// The match is exact: "dineIn" is the C++ spelling and "us" has the wrong case, so both decode to
// nullopt instead of failing or picking a near match.
TEST(ValueEnumsTest, WireStrings) {
  EXPECT_EQ(zelmora::toJson(CartType::dineIn), "dine_in");
  EXPECT_EQ(zelmora::toJson(CartType::toGo), "to_go");
  EXPECT_EQ(fromJson<CartType>("dineIn"), std::nullopt);
  EXPECT_EQ(fromJson<CartType>("to_go"), CartType::toGo);
  EXPECT_EQ(zelmora::toJson(ChannelEnum::web), "web");
  EXPECT_EQ(fromJson<ChannelEnum>("pos"), ChannelEnum::pos);
  EXPECT_EQ(zelmora::toJson(CountryEnum::VN), "VN");
  EXPECT_EQ(fromJson<CountryEnum>("us"), std::nullopt);
  EXPECT_EQ(zelmora::toJson(WithdrawalType::managerWithdrawal), "manager_withdrawal");
  EXPECT_EQ(fromJson<WithdrawalType>("purchase_payout"), WithdrawalType::purchasePayout);
  // Declaration order is the stored byte.
  EXPECT_EQ(static_cast<int>(CartType::toGo), 1);
  EXPECT_EQ(static_cast<int>(ChannelEnum::web), 1);
}

TEST(ValueEnumsTest, LabelsByLanguage) {
  // The key and name are callables because each row covers a different enum type, and because
  // toName has to run after the language is set, not when the table is built.
  struct Row {
    std::function<std::string_view()> key;
    std::function<QString()> name;
    const char* expectedKey;
    const char* english;
    const char* vietnamese;
  };
  const Row rows[] = {
      {[] { return textKey(CartType::dineIn); }, [] { return toName(CartType::dineIn); },
       "common.dineIn", "Dine in", "Tại quán"},
      {[] { return textKey(CartType::toGo); }, [] { return toName(CartType::toGo); }, "common.toGo",
       "To go", "Mang đi"},
      {[] { return textKey(OrderDiscountTypeEnum::discount); },
       [] { return toName(OrderDiscountTypeEnum::discount); }, "common.discount", "Discount",
       "Giảm giá"},
      {[] { return textKey(OrderDiscountTypeEnum::coupon); },
       [] { return toName(OrderDiscountTypeEnum::coupon); }, "common.coupon", "Coupon",
       "Phiếu giảm giá"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expectedKey);
    EXPECT_EQ(row.key(), row.expectedKey);
    {
      // The inner block ends the English scope before the Vietnamese one begins, so the two
      // language settings do not overlap within a row.
      test::ScopedLanguage en("en");
      EXPECT_EQ(row.name(), qs(row.english));
    }
    test::ScopedLanguage vi("vi");
    EXPECT_EQ(row.name(), qs(row.vietnamese));
  }
}

TEST(ValueEnumsTest, InstalledLookupReplacesTheBuiltInTexts) {
  {
    // The destructor clears the lookup when the block ends. Without it the "T:" texts would still
    // be in place for the checks below and for later tests in the same process.
    struct Restore {
      ~Restore() { setModelTextLookup({}); }
    } restore;
    // The key arrives as a string_view, which need not be null-terminated, so its size is passed
    // along with its data.
    setModelTextLookup(
        [](std::string_view key) { return qs("T:") + QString::fromUtf8(key.data(), key.size()); });
    EXPECT_EQ(toName(CartType::toGo), qs("T:common.toGo"));
    EXPECT_EQ(toName(UserRole::admin), qs("T:common.roleAdmin"));
  }
  test::ScopedLanguage en("en");
  EXPECT_EQ(toName(CartType::toGo), qs("To go"));
  // A key with no text comes back unchanged, which leaves a missing text visible on screen instead
  // of blank.
  EXPECT_EQ(modelText("common.nothingHere"), qs("common.nothingHere"));
}

TEST(ValueEnumsTest, OrientationSortAndLogText) {
  struct Row {
    const char* text;
    AppOrientation expected;
  };
  // Only the exact lower-case names select a fixed orientation. A capital letter, an empty string
  // or a trailing space falls back to automatic, with no error reported.
  for (const Row& row :
       {Row{"landscape", AppOrientation::landscape}, Row{"portrait", AppOrientation::portrait},
        Row{"auto", AppOrientation::automatic}, Row{"Landscape", AppOrientation::automatic},
        Row{"", AppOrientation::automatic}, Row{"landscape ", AppOrientation::automatic}}) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(appOrientationFromName(row.text), row.expected);
  }
  EXPECT_EQ(valueName(AppOrientation::automatic), "auto");

  EXPECT_EQ(toggled(Sort::asc), Sort::desc);
  EXPECT_EQ(toggled(Sort::desc), Sort::asc);
  EXPECT_EQ(iconPath(Sort::asc), qs("assets/icons/ic_sort_asc.svg"));
  EXPECT_EQ(iconPath(Sort::desc), qs("assets/icons/ic_sort_desc.svg"));

  // Log text is the type name, a dot and the enumerator, not the wire string: dineIn is logged as
  // "CartType.dineIn" although it is sent as "dine_in". The automatic orientation is the
  // exception, because it is logged under its value name "auto".
  EXPECT_EQ(logText(CartType::dineIn), qs("CartType.dineIn"));
  EXPECT_EQ(logText(ChannelEnum::pos), qs("ChannelEnum.pos"));
  EXPECT_EQ(logText(CountryEnum::US), qs("CountryEnum.US"));
  EXPECT_EQ(logText(OrderDiscountTypeEnum::coupon), qs("OrderDiscountTypeEnum.coupon"));
  EXPECT_EQ(logText(AppOrientation::automatic), qs("AppOrientation.auto"));
  EXPECT_EQ(logText(WithdrawalType::purchasePayout), qs("WithdrawalType.purchasePayout"));
  EXPECT_EQ(logText(Sort::desc), qs("Sort.desc"));
}

TEST(OrderTypeConfigTest, CodecDefaultsAndUnknownDefault) {
  // The keys stand in the order the encoder writes them, since the same text is compared with the
  // dump below.
  const char* text = R"({"dineIn":true,"toGo":false,"orderDefault":"dine_in"})";
  const OrderTypeConfig config = OrderTypeConfig::fromJson(parseJson(text));
  EXPECT_EQ(config, (OrderTypeConfig{true, false, CartType::dineIn}));
  EXPECT_EQ(dumpJson(config.toJson()), text);
  EXPECT_EQ(OrderTypeConfig::fromJson(Json::object()),
            (OrderTypeConfig{false, false, std::nullopt}));
  EXPECT_EQ(dumpJson(OrderTypeConfig{}.toJson()),
            R"({"dineIn":false,"toGo":false,"orderDefault":null})");
  // Each entry is raw JSON spliced into the object, so the quoted ones are strings and the last is
  // a real null. All four leave the default unset.
  for (const char* other : {R"("dineIn")", R"("DINE_IN")", R"("")", "null"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(OrderTypeConfig::fromJson(parseJson(std::string(R"({"orderDefault":)") + other + "}"))
                  .orderDefault,
              std::nullopt);
  }
  // An unknown string is tolerated, but a value of the wrong JSON type fails the decode and names
  // the field. The string "true" is likewise not accepted as a boolean.
  EXPECT_EQ(decodeFailure([] { OrderTypeConfig::fromJson(parseJson(R"({"orderDefault":1})")); }),
            "type at orderDefault");
  EXPECT_EQ(decodeFailure([] { OrderTypeConfig::fromJson(parseJson(R"({"dineIn":"true"})")); }),
            "type at dineIn");
}

}  // namespace
}  // namespace zelmora
