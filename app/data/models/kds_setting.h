#pragma once

// The kitchen display's settings: the server keeps them as rows of a key and a JSON value; the
// display decodes each value into its typed group, caches the groups in the preferences (their
// toJson form) and sends a changed group back in an update request.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"

namespace zelmora {

// Declaration order is the fixed index order.
enum class KdsShopSettingKeyEnum {
  appearance,
  item_summary,
  filtering,
  transition_times,
  display_mode,
  unknown
};

template <>
struct EnumWire<KdsShopSettingKeyEnum> {
  using enum KdsShopSettingKeyEnum;
  static constexpr WireEntry<KdsShopSettingKeyEnum> table[] = {
      {appearance, "appearance"},     {item_summary, "item_summary"},
      {filtering, "filtering"},       {transition_times, "transition_times"},
      {display_mode, "display_mode"}, {unknown, "unknown"}};
};

enum class KdsShopAppearanceSettingEnum { extra_small, small, medium, large, extra_large };

template <>
struct EnumWire<KdsShopAppearanceSettingEnum> {
  using enum KdsShopAppearanceSettingEnum;
  static constexpr WireEntry<KdsShopAppearanceSettingEnum> table[] = {{extra_small, "extra_small"},
                                                                      {small, "small"},
                                                                      {medium, "medium"},
                                                                      {large, "large"},
                                                                      {extra_large, "extra_large"}};
};

// Text points of item lines and of option lines, before the screen's text scale.
int fontSize(KdsShopAppearanceSettingEnum size);
int optionFontSize(KdsShopAppearanceSettingEnum size);
// "Extra Small" ... in the current language.
QString getLocalizedName(KdsShopAppearanceSettingEnum size);

enum class KdsShopItemSummaryPositionEnum { left, right };

template <>
struct EnumWire<KdsShopItemSummaryPositionEnum> {
  using enum KdsShopItemSummaryPositionEnum;
  static constexpr WireEntry<KdsShopItemSummaryPositionEnum> table[] = {{left, "left"},
                                                                        {right, "right"}};
};

// "Left" / "Right" in the current language.
QString nameString(KdsShopItemSummaryPositionEnum position);

enum class KdsShopDisplayModeEnum { normal };

template <>
struct EnumWire<KdsShopDisplayModeEnum> {
  using enum KdsShopDisplayModeEnum;
  static constexpr WireEntry<KdsShopDisplayModeEnum> table[] = {{normal, "default"}};
};

struct KdsAppearanceSetting {
  KdsShopAppearanceSettingEnum fontSize = KdsShopAppearanceSettingEnum::medium;

  bool operator==(const KdsAppearanceSetting&) const = default;
  static KdsAppearanceSetting fromJson(const Json& json);
  Json toJson() const;
  KdsAppearanceSetting copyWith(std::optional<KdsShopAppearanceSettingEnum> fontSize) const;
};

struct KdsItemSummarySetting {
  KdsShopItemSummaryPositionEnum itemSummaryPosition = KdsShopItemSummaryPositionEnum::left;

  bool operator==(const KdsItemSummarySetting&) const = default;
  static KdsItemSummarySetting fromJson(const Json& json);
  Json toJson() const;
  KdsItemSummarySetting copyWith(std::optional<KdsShopItemSummaryPositionEnum> position) const;
};

// Which items the kitchen shows: everything, or the chosen categories, or the chosen products.
struct KdsFilteringSetting {
  bool showAll = true;
  std::vector<QString> categories;  // category ids
  std::vector<QString> products;    // product ids

  bool operator==(const KdsFilteringSetting&) const = default;
  static KdsFilteringSetting fromJson(const Json& json);
  Json toJson() const;
  KdsFilteringSetting copyWith(std::optional<bool> showAll,
                               std::optional<std::vector<QString>> categories = {},
                               std::optional<std::vector<QString>> products = {}) const;

  // Savable shapes only: showing all with no list, or exactly one non-empty list.
  bool validated() const;
};

// Seconds after an order's creation when its card turns yellow or red; 0 switches it off.
struct TransitionTimeValue {
  std::int64_t turnYellowAfter = 0;
  std::int64_t turnRedAfter = 0;

  bool operator==(const TransitionTimeValue&) const = default;
  static TransitionTimeValue fromJson(const Json& json);
  Json toJson() const;
  TransitionTimeValue copyWith(std::optional<std::int64_t> turnYellowAfter,
                               std::optional<std::int64_t> turnRedAfter = {}) const;
};

struct KdsTransitionTimeSetting {
  TransitionTimeValue toGo;
  TransitionTimeValue dineIn;  // also for orders without a take-away flag

  bool operator==(const KdsTransitionTimeSetting&) const = default;
  static KdsTransitionTimeSetting fromJson(const Json& json);
  Json toJson() const;
  KdsTransitionTimeSetting copyWith(std::optional<TransitionTimeValue> toGo,
                                    std::optional<TransitionTimeValue> dineIn = {}) const;
};

struct KdsDisplayModeSetting {
  KdsShopDisplayModeEnum displayMode = KdsShopDisplayModeEnum::normal;

  bool operator==(const KdsDisplayModeSetting&) const = default;
  static KdsDisplayModeSetting fromJson(const Json& json);
  Json toJson() const;
};

// One setting row as the server keeps it.
struct KdsShopSetting {
  std::optional<QString> shopId;
  KdsShopSettingKeyEnum settingKey = KdsShopSettingKeyEnum::unknown;  // unknown text: unknown
  std::optional<Json> settingValue;

  bool operator==(const KdsShopSetting&) const;
  static KdsShopSetting fromJson(const Json& json);
  Json toJson() const;

  // The value decoded as T (one of the five setting groups) when the row's key holds that
  // group; none for another key, no value, or a value that does not decode. Never throws.
  template <class T>
  std::optional<T> getTypeValue() const;
};

extern template std::optional<KdsAppearanceSetting> KdsShopSetting::getTypeValue() const;
extern template std::optional<KdsItemSummarySetting> KdsShopSetting::getTypeValue() const;
extern template std::optional<KdsFilteringSetting> KdsShopSetting::getTypeValue() const;
extern template std::optional<KdsTransitionTimeSetting> KdsShopSetting::getTypeValue() const;
extern template std::optional<KdsDisplayModeSetting> KdsShopSetting::getTypeValue() const;

// The body of the update call: the key and the one group it changes; the other four go as null.
struct KdsUpdateShopSettingRequest {
  KdsShopSettingKeyEnum settingKey = KdsShopSettingKeyEnum::unknown;
  std::optional<KdsAppearanceSetting> appearance;
  std::optional<KdsItemSummarySetting> itemSummary;
  std::optional<KdsFilteringSetting> filtering;
  std::optional<KdsTransitionTimeSetting> transitionTimes;
  std::optional<KdsDisplayModeSetting> displayMode;

  bool operator==(const KdsUpdateShopSettingRequest&) const = default;
  Json toJson() const;

  static KdsUpdateShopSettingRequest of(KdsAppearanceSetting value);
  static KdsUpdateShopSettingRequest of(KdsItemSummarySetting value);
  static KdsUpdateShopSettingRequest of(KdsFilteringSetting value);
  static KdsUpdateShopSettingRequest of(KdsTransitionTimeSetting value);
};

}  // namespace zelmora
