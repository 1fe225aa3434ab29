/*
 * Checks the kitchen screen settings, which the server keeps as rows of a key and a JSON value. A
 * row is decoded by KdsShopSetting with its value left raw, and getTypeValue turns that value into
 * the group that matches the key, or into nothing. In the other direction
 * KdsUpdateShopSettingRequest::of wraps one group and picks the key from its type. Unknown texts
 * fall back to defaults, while a wrong JSON type fails when a group is decoded directly and gives
 * no value when read through a row. The tests also pin fonts, names in two languages, and which
 * filters may be saved.
 */
#include <gtest/gtest.h>

#include "app/data/models/kds_setting.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;
using test::ScopedLanguage;

KdsShopSetting row(const char* json) {
  return KdsShopSetting::fromJson(parseJson(json));
}

TEST(KdsSettingTest, WireTablesAndFallbacks) {
  // The order must follow the enumerators, because the loop casts the index to
  // KdsShopSettingKeyEnum. A new enumerator needs its text at the same position, and a higher loop
  // bound.
  const char* keys[] = {"appearance",       "item_summary", "filtering",
                        "transition_times", "display_mode", "unknown"};
  for (int i = 0; i < 6; ++i) {
    const auto key = static_cast<KdsShopSettingKeyEnum>(i);
    EXPECT_EQ(toJson(key), keys[i]);
    // The string is joined by hand around the key. The temporary behind c_str() lives until the
    // end of the full expression, so row can still read it.
    EXPECT_EQ(row((std::string(R"({"settingKey":")") + keys[i] + "\"}").c_str()).settingKey, key);
  }
  // Key texts match by exact case, and anything else, or no key, becomes unknown.
  EXPECT_EQ(row(R"({"settingKey":"Appearance"})").settingKey, KdsShopSettingKeyEnum::unknown);
  EXPECT_EQ(row("{}").settingKey, KdsShopSettingKeyEnum::unknown);

  // Option text is 2 smaller than the main font at each size, for example 14 beside 16 for medium.
  const struct {
    KdsShopAppearanceSettingEnum size;
    const char* wire;
    int font;
    int optionFont;
    const char* en;
    const char* vi;
  } sizes[] = {
      {KdsShopAppearanceSettingEnum::extra_small, "extra_small", 12, 10, "Extra Small", "Rất nhỏ"},
      {KdsShopAppearanceSettingEnum::small, "small", 14, 12, "Small", "Nhỏ"},
      {KdsShopAppearanceSettingEnum::medium, "medium", 16, 14, "Medium", "Vừa"},
      {KdsShopAppearanceSettingEnum::large, "large", 18, 16, "Large", "Lớn"},
      {KdsShopAppearanceSettingEnum::extra_large, "extra_large", 20, 18, "Extra Large", "Rất lớn"},
  };
  for (const auto& s : sizes) {
    EXPECT_EQ(toJson(s.size), s.wire);
    EXPECT_EQ(fontSize(s.size), s.font);
    EXPECT_EQ(optionFontSize(s.size), s.optionFont);
    {
      // The inner block ends the English setting before the Vietnamese one begins, so the two do
      // not overlap.
      const ScopedLanguage en("en");
      EXPECT_EQ(getLocalizedName(s.size), qs(s.en));
    }
    const ScopedLanguage vi("vi");
    EXPECT_EQ(getLocalizedName(s.size), qs(s.vi));
  }
  {
    const ScopedLanguage vi("vi");
    EXPECT_EQ(nameString(KdsShopItemSummaryPositionEnum::left), qs("Trái"));
    EXPECT_EQ(nameString(KdsShopItemSummaryPositionEnum::right), qs("Phải"));
  }

  // Absent, null and unknown texts give each group's default.
  for (const char* json : {"{}", R"({"fontSize":null})", R"({"fontSize":"huge"})"})
    EXPECT_EQ(KdsAppearanceSetting::fromJson(parseJson(json)).fontSize,
              KdsShopAppearanceSettingEnum::medium)
        << json;
  // A position that is not known falls back to left, so the right case below is needed to prove
  // that the text is read at all.
  EXPECT_EQ(KdsItemSummarySetting::fromJson(parseJson(R"({"itemSummaryPosition":"top"})")),
            KdsItemSummarySetting{KdsShopItemSummaryPositionEnum::left});
  EXPECT_EQ(KdsItemSummarySetting::fromJson(parseJson(R"({"itemSummaryPosition":"right"})")),
            KdsItemSummarySetting{KdsShopItemSummaryPositionEnum::right});
  for (const char* json : {"{}", R"({"displayMode":"normal"})", R"({"displayMode":"default"})"})
    EXPECT_EQ(KdsDisplayModeSetting::fromJson(parseJson(json)).displayMode,
              KdsShopDisplayModeEnum::normal);
  // The enumerator is called normal but goes out as "default". Writing the enumerator's name
  // instead would change what is sent.
  EXPECT_EQ(dumpJson(KdsDisplayModeSetting{}.toJson()), R"({"displayMode":"default"})");

  // Fractions are cut off, not rounded: 300.7 gives 300. Thresholds not given become 0, for a
  // missing pair as well as a missing member.
  const KdsTransitionTimeSetting noToGo =
      KdsTransitionTimeSetting::fromJson(parseJson(R"({"dineIn":{"turnYellowAfter":300.7}})"));
  EXPECT_EQ(noToGo.toGo, (TransitionTimeValue{0, 0}));
  EXPECT_EQ(noToGo.dineIn, (TransitionTimeValue{300, 0}));
}

// The groups are cached in the preferences in exactly their JSON form.
TEST(KdsSettingTest, PreferenceJsonOfEachGroup) {
  EXPECT_EQ(dumpJson(KdsAppearanceSetting{}.toJson()), R"({"fontSize":"medium"})");
  EXPECT_EQ(dumpJson(KdsItemSummarySetting{KdsShopItemSummaryPositionEnum::right}.toJson()),
            R"({"itemSummaryPosition":"right"})");
  // By default everything is shown, and the empty lists are written as [] and not as null.
  EXPECT_EQ(dumpJson(KdsFilteringSetting{}.toJson()),
            R"({"showAll":true,"categories":[],"products":[]})");
  EXPECT_EQ(dumpJson(KdsFilteringSetting{false, {qs("c-1"), qs("c-2")}, {}}.toJson()),
            R"({"showAll":false,"categories":["c-1","c-2"],"products":[]})");
  const KdsTransitionTimeSetting times{.toGo = {120, 240}, .dineIn = {300, 600}};
  EXPECT_EQ(dumpJson(times.toJson()), R"({"toGo":{"turnYellowAfter":120,"turnRedAfter":240},)"
                                      R"("dineIn":{"turnYellowAfter":300,"turnRedAfter":600}})");

  // What is written reads back as the same group.
  EXPECT_EQ(KdsTransitionTimeSetting::fromJson(times.toJson()), times);
  // Uses products alone, since the text check above covers categories.
  const KdsFilteringSetting products{false, {}, {qs("p-9")}};
  EXPECT_EQ(KdsFilteringSetting::fromJson(products.toJson()), products);
  EXPECT_EQ(KdsFilteringSetting::fromJson(parseJson("{}")), KdsFilteringSetting{});
}

TEST(KdsSettingTest, UpdateBodyHoldsAllSixKeys) {
  const auto body =
      KdsUpdateShopSettingRequest::of(KdsAppearanceSetting{KdsShopAppearanceSettingEnum::large});
  // Only the group named by settingKey is filled; the other four are sent as null and not left
  // out.
  EXPECT_EQ(dumpJson(body.toJson()),
            R"({"settingKey":"appearance","appearance":{"fontSize":"large"},"itemSummary":null,)"
            R"("filtering":null,"transitionTimes":null,"displayMode":null})");
  // The key's value is written "transition_times" while the member holding the group is
  // "transitionTimes", so the two texts cannot be derived from one another unchanged.
  EXPECT_EQ(dumpJson(KdsUpdateShopSettingRequest::of(KdsTransitionTimeSetting{}).toJson()),
            R"({"settingKey":"transition_times","appearance":null,"itemSummary":null,)"
            R"("filtering":null,"transitionTimes":{"toGo":{"turnYellowAfter":0,"turnRedAfter":0},)"
            R"("dineIn":{"turnYellowAfter":0,"turnRedAfter":0}},"displayMode":null})");
  EXPECT_EQ(KdsUpdateShopSettingRequest::of(KdsFilteringSetting{}).settingKey,
            KdsShopSettingKeyEnum::filtering);
  EXPECT_EQ(KdsUpdateShopSettingRequest::of(KdsItemSummarySetting{}).settingKey,
            KdsShopSettingKeyEnum::item_summary);
}

TEST(KdsSettingTest, TypedValueOfARow) {
  // The unknown size "tiny" reads as the default through getTypeValue, yet toJson writes it back
  // untouched, because the row keeps the raw value and not the decoded one.
  const KdsShopSetting appearance =
      row(R"({"shopId":"s","settingKey":"appearance","settingValue":{"fontSize":"tiny"}})");
  EXPECT_EQ(appearance.getTypeValue<KdsAppearanceSetting>(), KdsAppearanceSetting{});
  // Another group than the key's is none, not an error.
  EXPECT_EQ(appearance.getTypeValue<KdsFilteringSetting>(), std::nullopt);
  EXPECT_EQ(dumpJson(appearance.toJson()),
            R"({"shopId":"s","settingKey":"appearance","settingValue":{"fontSize":"tiny"}})");

  const KdsShopSetting filtering =
      row(R"({"settingKey":"filtering","settingValue":{"showAll":false,"products":["p"]}})");
  EXPECT_EQ(filtering.getTypeValue<KdsFilteringSetting>(),
            (KdsFilteringSetting{false, {}, {qs("p")}}));
  EXPECT_EQ(filtering.getTypeValue<KdsAppearanceSetting>(), std::nullopt);

  // Only one of four thresholds is given; the rest become 0, so take-away is {0, 60} and dine-in
  // {0, 0}.
  const KdsShopSetting times =
      row(R"({"settingKey":"transition_times","settingValue":{"toGo":{"turnRedAfter":60}}})");
  EXPECT_EQ(times.getTypeValue<KdsTransitionTimeSetting>(),
            (KdsTransitionTimeSetting{.toGo = {0, 60}, .dineIn = {}}));
  // An empty object is still a valid group and gives its defaults, unlike the null or absent
  // values below.
  EXPECT_EQ(row(R"({"settingKey":"display_mode","settingValue":{}})")
                .getTypeValue<KdsDisplayModeSetting>(),
            KdsDisplayModeSetting{});
  EXPECT_EQ(row(R"({"settingKey":"item_summary","settingValue":{"itemSummaryPosition":"right"}})")
                .getTypeValue<KdsItemSummarySetting>(),
            KdsItemSummarySetting{KdsShopItemSummaryPositionEnum::right});

  // Values that cannot be the group give none instead of an error.
  const char* broken[] = {
      R"({"settingKey":"appearance","settingValue":null})",
      R"({"settingKey":"appearance"})",
      R"({"settingKey":"appearance","settingValue":"large"})",
      R"({"settingKey":"appearance","settingValue":{"fontSize":3}})",
      R"({"settingKey":"filtering","settingValue":{"categories":"c-1"}})",
      R"({"settingKey":"transition_times","settingValue":{"dineIn":{"turnRedAfter":1e30}}})",
      R"({"settingKey":"colours","settingValue":{"fontSize":"large"}})",
  };
  // Decoding the row itself succeeds in each case; only the typed read gives nothing. 1e30 is too
  // large for a 64-bit integer, and "colours" becomes the unknown key, which matches none of the
  // three groups.
  for (const char* json : broken) {
    const KdsShopSetting r = row(json);
    EXPECT_EQ(r.getTypeValue<KdsAppearanceSetting>(), std::nullopt) << json;
    EXPECT_EQ(r.getTypeValue<KdsFilteringSetting>(), std::nullopt) << json;
    EXPECT_EQ(r.getTypeValue<KdsTransitionTimeSetting>(), std::nullopt) << json;
  }

  // The row's own fields are not so lenient: a settingKey or shopId of the wrong type fails the
  // decode.
  EXPECT_EQ(decodeFailure([] { row(R"({"settingKey":4})"); }), "type at settingKey");
  EXPECT_EQ(decodeFailure([] { row(R"({"shopId":[]})"); }), "type at shopId");
}

TEST(KdsSettingTest, FilteringShapesThatMaySave) {
  // A filter may be saved when it shows everything and both lists are empty, or when it does not
  // and exactly one list has entries. Categories and products together are refused, and so is a
  // filter that would show nothing.
  const struct {
    bool showAll;
    int categories;
    int products;
    bool valid;
  } cases[] = {
      {true, 0, 0, true},   {true, 1, 0, false}, {true, 0, 1, false}, {true, 1, 1, false},
      {false, 0, 0, false}, {false, 2, 0, true}, {false, 0, 1, true}, {false, 1, 1, false},
  };
  for (const auto& c : cases) {
    // Round parentheses make a list of that many equal ids; only the number of entries matters to
    // the check.
    const KdsFilteringSetting s{c.showAll, std::vector<QString>(c.categories, qs("c")),
                                std::vector<QString>(c.products, qs("p"))};
    EXPECT_EQ(s.validated(), c.valid)
        << c.showAll << " categories " << c.categories << " products " << c.products;
  }
}

TEST(KdsSettingTest, CopiesReplaceOnlyWhatIsGiven) {
  const KdsFilteringSetting base{false, {qs("c")}, {}};
  // No value means "keep", whereas an empty list is a real value that replaces the old one. The
  // next call relies on this to drop the categories while setting products.
  EXPECT_EQ(base.copyWith(std::nullopt), base);
  EXPECT_EQ(base.copyWith(std::nullopt, std::vector<QString>{}, std::vector<QString>{qs("p")}),
            (KdsFilteringSetting{false, {}, {qs("p")}}));
  // Showing all with the categories emptied gives exactly the default group.
  EXPECT_EQ(base.copyWith(true, std::vector<QString>{}), KdsFilteringSetting{});

  const TransitionTimeValue value{300, 600};
  // The first argument is the yellow threshold and the second the red one, so skipping the first
  // changes red from 600 to 900 and leaves yellow at 300.
  EXPECT_EQ(value.copyWith(std::nullopt, 900), (TransitionTimeValue{300, 900}));
  EXPECT_EQ(value.copyWith(100), (TransitionTimeValue{100, 600}));
  const KdsTransitionTimeSetting times{.toGo = {1, 2}, .dineIn = {3, 4}};
  // The pair is replaced as a unit: dine-in becomes {5, 6} and take-away keeps {1, 2}.
  EXPECT_EQ(times.copyWith(std::nullopt, TransitionTimeValue{5, 6}),
            (KdsTransitionTimeSetting{.toGo = {1, 2}, .dineIn = {5, 6}}));
  EXPECT_EQ(KdsAppearanceSetting{}.copyWith(KdsShopAppearanceSettingEnum::small).fontSize,
            KdsShopAppearanceSettingEnum::small);
  EXPECT_EQ(KdsAppearanceSetting{KdsShopAppearanceSettingEnum::large}.copyWith(std::nullopt),
            KdsAppearanceSetting{KdsShopAppearanceSettingEnum::large});
  EXPECT_EQ(KdsItemSummarySetting{}.copyWith(KdsShopItemSummaryPositionEnum::right),
            KdsItemSummarySetting{KdsShopItemSummaryPositionEnum::right});
}

}  // namespace
}  // namespace zelmora
