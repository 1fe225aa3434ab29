/*
 * Gives the settings tabs their titles and icons, and carries the state's copy and filter check.
 * The two lookups depend on the tab alone; titles are read from the current translations at each
 * call. A state value is not edited in place: copyWith duplicates it and overwrites what the
 * caller set, and anyFilterActive then judges the quick filters of that value.
 */
#include "app/presentation/features/kds/bloc/kds_config_state.h"

#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QString getName(KDSSettingMenu menu) {
  switch (menu) {
    case KDSSettingMenu::appearance:
      return t().kds().kdsSettingAppearanceLabel();
    case KDSSettingMenu::summary:
      return t().kds().kdsSettingItemSummaryLabel();
    case KDSSettingMenu::filtering:
      return t().kds().kdsSettingFilteringLabel();
    case KDSSettingMenu::transitions:
      return t().kds().kdsSettingTransitionTimesLabel();
    case KDSSettingMenu::printers:
      return t().common().printers();
    case KDSSettingMenu::general:
      // Leaves the switch for the shared return below, which also answers a value outside the
      // enum.
      break;
  }
  return t().common().general();
}

QString iconAsset(KDSSettingMenu menu) {
  switch (menu) {
    case KDSSettingMenu::appearance:
      return u"assets/icons/ic_kds_appearance.svg"_s;
    case KDSSettingMenu::summary:
      return u"assets/icons/ic_kds_item_summary_setting.svg"_s;
    case KDSSettingMenu::filtering:
      return u"assets/icons/ic_kds_setting_filtering.svg"_s;
    case KDSSettingMenu::transitions:
      return u"assets/icons/ic_kds_setting_transition_time.svg"_s;
    // These two tabs share the hardware icon returned after the switch.
    case KDSSettingMenu::printers:
    case KDSSettingMenu::general:
      break;
  }
  return u"assets/icons/setting_hardware.svg"_s;
}

// `changes` is taken by value, so its strings can be moved into the copy while this state stays
// untouched.
KdsConfigState KdsConfigState::copyWith(Changes changes) const {
  KdsConfigState next = *this;
  if (changes.viewType) next.viewType = *changes.viewType;
  if (changes.showSummary) next.showSummary = *changes.showSummary;
  if (changes.appearance) next.appearance = *changes.appearance;
  if (changes.itemSummary) next.itemSummary = *changes.itemSummary;
  if (changes.filtering) next.filtering = std::move(*changes.filtering);
  if (changes.transitionTimes) next.transitionTimes = *changes.transitionTimes;
  if (changes.displayMode) next.displayMode = *changes.displayMode;
  if (changes.serviceTypeFilter) next.serviceTypeFilter = *changes.serviceTypeFilter;
  if (changes.priorityFilter) next.priorityFilter = *changes.priorityFilter;
  // A plain std::nullopt assigned to this field leaves the outer optional empty, so the filter is
  // kept. To clear it, pass an engaged outer optional that holds an empty std::optional<QString>.
  if (changes.selectedTableFilter)
    next.selectedTableFilter = std::move(*changes.selectedTableFilter);
  if (changes.selectedTableGroupFilter)
    next.selectedTableGroupFilter = std::move(*changes.selectedTableGroupFilter);
  if (changes.groupByTable) next.groupByTable = *changes.groupByTable;
  return next;
}

// A table or group filter counts by its presence, not by its text. The panel shown, the display
// mode and the shop settings play no part.
bool KdsConfigState::anyFilterActive() const {
  return serviceTypeFilter != KdsServiceTypeFilter::all ||
         priorityFilter != KdsPriorityFilter::all || selectedTableGroupFilter.has_value() ||
         selectedTableFilter.has_value() || groupByTable;
}

}  // namespace zelmora
