#pragma once

// The kitchen display's settings and view choices: the four shop settings the server shares
// (mirrored in the preferences), the display mode, the panel shown, and the quick filters of
// the ticket board, which live in memory only.

#include <QtCore/QString>

#include <optional>

#include "app/data/models/kds_setting.h"

namespace zelmora {

enum class KdsViewType { defaultView, holdOrderView, historyCompletedView };
enum class KdsServiceTypeFilter { all, dineIn, toGo };
enum class KdsPriorityFilter { all, priorityOnly, warningOnly };
// How the put-on-hold dialog picks its time.
enum class KDSOrderOnHoldType { preset, custom_time, custom_date_time };

// The settings tabs.
enum class KDSSettingMenu { appearance, summary, filtering, transitions, printers, general };
// The tab's title in the current language.
QString getName(KDSSettingMenu menu);
// The side menu's icon asset of the tab.
QString iconAsset(KDSSettingMenu menu);

// The table filter value that stands for every to-go order.
inline constexpr const char* kKdsToGoTableFilter = "ToGo";

struct KdsConfigState {
  KdsViewType viewType = KdsViewType::defaultView;
  bool showSummary = true;
  KdsAppearanceSetting appearance;
  KdsItemSummarySetting itemSummary;
  KdsFilteringSetting filtering;
  KdsTransitionTimeSetting transitionTimes;
  KdsDisplayModeSetting displayMode;
  KdsServiceTypeFilter serviceTypeFilter = KdsServiceTypeFilter::all;
  KdsPriorityFilter priorityFilter = KdsPriorityFilter::all;
  std::optional<QString> selectedTableFilter;       // a table name, "ToGo", or none
  std::optional<QString> selectedTableGroupFilter;  // a group's id (its name without one)
  bool groupByTable = false;

  bool operator==(const KdsConfigState&) const = default;

  // Fields left none keep their value. The two filter texts: an outer none keeps, an inner
  // none clears.
  struct Changes {
    std::optional<KdsViewType> viewType;
    std::optional<bool> showSummary;
    std::optional<KdsAppearanceSetting> appearance;
    std::optional<KdsItemSummarySetting> itemSummary;
    std::optional<KdsFilteringSetting> filtering;
    std::optional<KdsTransitionTimeSetting> transitionTimes;
    std::optional<KdsDisplayModeSetting> displayMode;
    std::optional<KdsServiceTypeFilter> serviceTypeFilter;
    std::optional<KdsPriorityFilter> priorityFilter;
    std::optional<std::optional<QString>> selectedTableFilter;
    std::optional<std::optional<QString>> selectedTableGroupFilter;
    std::optional<bool> groupByTable;
  };
  KdsConfigState copyWith(Changes changes) const;

  // Some quick filter differs from its default; grouping by table counts as one.
  bool anyFilterActive() const;
};

}  // namespace zelmora
