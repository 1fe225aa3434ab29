/*
 * Holds the kitchen display's typed settings and their way in and out of JSON. A server row is
 * decoded in two stages: KdsShopSetting keeps the value as raw JSON, and getTypeValue later
 * decodes it into the group that keyOf ties to the row's key. Going back, the of overloads pair a
 * changed group with its key in an update request. Missing fields fall back to the same defaults
 * as the structs declare, so a partial value still gives a usable group.
 */
#include "app/data/models/kds_setting.h"

#include "app/data/models/model_texts.h"

namespace zelmora {
namespace {

// One row ties a size to both of its fonts and its text key, so the three lookups below cannot
// drift apart.
struct SizeStep {
  KdsShopAppearanceSettingEnum size;
  int font;
  int optionFont;
  const char* key;
};

// Option lines are 2 points smaller than item lines in each row. Rows are found by their size, but
// medium must stay third, because step falls back to that index.
constexpr SizeStep kSizeSteps[] = {
    {KdsShopAppearanceSettingEnum::extra_small, 12, 10, "kds.kdsFontSizeExtraSmall"},
    {KdsShopAppearanceSettingEnum::small, 14, 12, "kds.kdsFontSizeSmall"},
    {KdsShopAppearanceSettingEnum::medium, 16, 14, "kds.kdsFontSizeMedium"},
    {KdsShopAppearanceSettingEnum::large, 18, 16, "kds.kdsFontSizeLarge"},
    {KdsShopAppearanceSettingEnum::extra_large, 20, 18, "kds.kdsFontSizeExtraLarge"},
};

// The reference returned is to the constant table, so it stays valid for the whole run.
const SizeStep& step(KdsShopAppearanceSettingEnum size) {
  for (const SizeStep& s : kSizeSteps)
    if (s.size == size) return s;
  // Reached only for a value without a row, such as a newly added size; it then gets the medium
  // fonts, 16 and 14.
  return kSizeSteps[2];
}

// The key whose row holds group T.
template <class T>
constexpr KdsShopSettingKeyEnum keyOf();
// The primary template has no body, so each group that getTypeValue is to decode needs its own
// specialisation here.
template <>
constexpr KdsShopSettingKeyEnum keyOf<KdsAppearanceSetting>() {
  return KdsShopSettingKeyEnum::appearance;
}
template <>
constexpr KdsShopSettingKeyEnum keyOf<KdsItemSummarySetting>() {
  return KdsShopSettingKeyEnum::item_summary;
}
template <>
constexpr KdsShopSettingKeyEnum keyOf<KdsFilteringSetting>() {
  return KdsShopSettingKeyEnum::filtering;
}
template <>
constexpr KdsShopSettingKeyEnum keyOf<KdsTransitionTimeSetting>() {
  return KdsShopSettingKeyEnum::transition_times;
}
template <>
constexpr KdsShopSettingKeyEnum keyOf<KdsDisplayModeSetting>() {
  return KdsShopSettingKeyEnum::display_mode;
}

}  // namespace

int fontSize(KdsShopAppearanceSettingEnum size) {
  return step(size).font;
}

int optionFontSize(KdsShopAppearanceSettingEnum size) {
  return step(size).optionFont;
}

QString getLocalizedName(KdsShopAppearanceSettingEnum size) {
  return modelText(step(size).key);
}

QString nameString(KdsShopItemSummaryPositionEnum position) {
  // Any position other than left gets the text for right, so a third position would need its own
  // case.
  return modelText(position == KdsShopItemSummaryPositionEnum::left
                       ? "common.kdsSettingSummaryLeft"
                       : "common.kdsSettingSummaryRight");
}

KdsAppearanceSetting KdsAppearanceSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  return {.fontSize = r.get("fontSize", KdsShopAppearanceSettingEnum::medium)};
}

Json KdsAppearanceSetting::toJson() const {
  return JsonWriter().put("fontSize", fontSize).take();
}

KdsAppearanceSetting KdsAppearanceSetting::copyWith(
    std::optional<KdsShopAppearanceSettingEnum> newFontSize) const {
  return {.fontSize = newFontSize.value_or(fontSize)};
}

KdsItemSummarySetting KdsItemSummarySetting::fromJson(const Json& json) {
  const JsonReader r(json);
  return {.itemSummaryPosition =
              r.get("itemSummaryPosition", KdsShopItemSummaryPositionEnum::left)};
}

Json KdsItemSummarySetting::toJson() const {
  return JsonWriter().put("itemSummaryPosition", itemSummaryPosition).take();
}

KdsItemSummarySetting KdsItemSummarySetting::copyWith(
    std::optional<KdsShopItemSummaryPositionEnum> position) const {
  return {.itemSummaryPosition = position.value_or(itemSummaryPosition)};
}

KdsFilteringSetting KdsFilteringSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  KdsFilteringSetting s;
  // With nothing given, the result is show all with two empty lists, a shape that validated
  // accepts.
  s.showAll = r.get<bool>("showAll", true);
  s.categories = r.list<QString>("categories");
  s.products = r.list<QString>("products");
  return s;
}

Json KdsFilteringSetting::toJson() const {
  return JsonWriter()
      .put("showAll", showAll)
      .put("categories", categories)
      .put("products", products)
      .take();
}

KdsFilteringSetting KdsFilteringSetting::copyWith(
    std::optional<bool> newShowAll, std::optional<std::vector<QString>> newCategories,
    std::optional<std::vector<QString>> newProducts) const {
  // Changes are applied without a check, so the copy may fail validated. Turning showAll on for a
  // filter with one category keeps that category and is not savable; the lists must be emptied in
  // the same call, with explicit empty vectors, because none means keep.
  KdsFilteringSetting copy = *this;
  if (newShowAll) copy.showAll = *newShowAll;
  if (newCategories) copy.categories = std::move(*newCategories);
  if (newProducts) copy.products = std::move(*newProducts);
  return copy;
}

bool KdsFilteringSetting::validated() const {
  if (showAll) return categories.empty() && products.empty();
  // The comparison works as an exclusive or: one category and no product gives false != true,
  // which passes; both lists empty or both filled compare equal and fail.
  return categories.empty() != products.empty();
}

TransitionTimeValue TransitionTimeValue::fromJson(const Json& json) {
  const JsonReader r(json);
  // The fallback 0 leaves that colour switched off rather than turning the card at once.
  return {.turnYellowAfter = r.get<std::int64_t>("turnYellowAfter", 0),
          .turnRedAfter = r.get<std::int64_t>("turnRedAfter", 0)};
}

Json TransitionTimeValue::toJson() const {
  return JsonWriter()
      .put("turnYellowAfter", turnYellowAfter)
      .put("turnRedAfter", turnRedAfter)
      .take();
}

TransitionTimeValue TransitionTimeValue::copyWith(std::optional<std::int64_t> yellow,
                                                  std::optional<std::int64_t> red) const {
  // Passing 0 switches a colour off; only none keeps the old threshold.
  return {.turnYellowAfter = yellow.value_or(turnYellowAfter),
          .turnRedAfter = red.value_or(turnRedAfter)};
}

KdsTransitionTimeSetting KdsTransitionTimeSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  // A missing kind decodes to two zero thresholds, so orders of that kind do not change colour by
  // age.
  return {.toGo = r.get<TransitionTimeValue>("toGo", {}),
          .dineIn = r.get<TransitionTimeValue>("dineIn", {})};
}

Json KdsTransitionTimeSetting::toJson() const {
  return JsonWriter().put("toGo", toGo).put("dineIn", dineIn).take();
}

KdsTransitionTimeSetting KdsTransitionTimeSetting::copyWith(
    std::optional<TransitionTimeValue> newToGo,
    std::optional<TransitionTimeValue> newDineIn) const {
  return {.toGo = newToGo.value_or(toGo), .dineIn = newDineIn.value_or(dineIn)};
}

KdsDisplayModeSetting KdsDisplayModeSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  return {.displayMode = r.get("displayMode", KdsShopDisplayModeEnum::normal)};
}

Json KdsDisplayModeSetting::toJson() const {
  return JsonWriter().put("displayMode", displayMode).take();
}

KdsShopSetting KdsShopSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  KdsShopSetting s;
  s.shopId = r.opt<QString>("shopId");
  // No group is tied to the unknown key, so getTypeValue gives none for such a row whichever type
  // is asked for.
  s.settingKey = r.get("settingKey", KdsShopSettingKeyEnum::unknown);
  // Kept undecoded because its type depends on the key; a badly formed group therefore does not
  // make the whole row fail.
  s.settingValue = r.opt<Json>("settingValue");
  return s;
}

Json KdsShopSetting::toJson() const {
  return JsonWriter()
      .put("shopId", shopId)
      .put("settingKey", settingKey)
      .put("settingValue", settingValue)
      .take();
}

template <class T>
std::optional<T> KdsShopSetting::getTypeValue() const {
  // The key must be compared before decoding. The groups fill missing fields with defaults, so a
  // filtering value read as an appearance could pass as a medium font size instead of being
  // refused.
  if (!settingValue || settingKey != keyOf<T>()) return std::nullopt;
  try {
    return decodeJson<T>(*settingValue);
  } catch (const JsonError&) {
    // A value that cannot be decoded ends like a missing one, so the caller has a single case to
    // handle.
    return std::nullopt;
  }
}

// The template's body and keyOf exist only in this source, so other units link against these
// instantiations. A new group needs a line here, its extern declaration in the header and a keyOf
// specialisation.
template std::optional<KdsAppearanceSetting> KdsShopSetting::getTypeValue() const;
template std::optional<KdsItemSummarySetting> KdsShopSetting::getTypeValue() const;
template std::optional<KdsFilteringSetting> KdsShopSetting::getTypeValue() const;
template std::optional<KdsTransitionTimeSetting> KdsShopSetting::getTypeValue() const;
template std::optional<KdsDisplayModeSetting> KdsShopSetting::getTypeValue() const;

Json KdsUpdateShopSettingRequest::toJson() const {
  return JsonWriter()
      .put("settingKey", settingKey)
      .put("appearance", appearance)
      .put("itemSummary", itemSummary)
      .put("filtering", filtering)
      .put("transitionTimes", transitionTimes)
      .put("displayMode", displayMode)
      .take();
}

// The argument's type selects the overload, which sets the key and the matching field together;
// filling the struct by hand could let the two disagree.
KdsUpdateShopSettingRequest KdsUpdateShopSettingRequest::of(KdsAppearanceSetting value) {
  return {.settingKey = KdsShopSettingKeyEnum::appearance, .appearance = value};
}

KdsUpdateShopSettingRequest KdsUpdateShopSettingRequest::of(KdsItemSummarySetting value) {
  return {.settingKey = KdsShopSettingKeyEnum::item_summary, .itemSummary = value};
}

KdsUpdateShopSettingRequest KdsUpdateShopSettingRequest::of(KdsFilteringSetting value) {
  // Moved because this group owns two lists; the other groups hold only enums or numbers and are
  // cheap to copy.
  return {.settingKey = KdsShopSettingKeyEnum::filtering, .filtering = std::move(value)};
}

KdsUpdateShopSettingRequest KdsUpdateShopSettingRequest::of(KdsTransitionTimeSetting value) {
  return {.settingKey = KdsShopSettingKeyEnum::transition_times, .transitionTimes = value};
}

// Out of line: the defaulted comparison of JSON values is costly to compile in every unit.
bool KdsShopSetting::operator==(const KdsShopSetting&) const = default;

}  // namespace zelmora
