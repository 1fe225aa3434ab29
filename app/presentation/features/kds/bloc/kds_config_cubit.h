#pragma once

// The kitchen display's settings for the whole process (never closed). The four shop settings
// start from the preferences, then follow the server: getShopSetting applies the server's rows
// and stores them; a realtime change is confirmed against the server's stored row before it
// applies. An update is shown as saved only when the server took it: a refusal or a failure
// puts the previous value back, in the state and in its preference entry. The quick filters
// and the panel switches live in memory only.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/presentation/features/kds/bloc/kds_config_state.h"

namespace zelmora {

class KdsRepository;
class SharedPreferences;

class KdsConfigCubit final : public Cubit<KdsConfigState> {
 public:
  static constexpr const char* kAppearanceKey = "kds_setting_appearance";
  static constexpr const char* kItemSummaryKey = "kds_setting_item_summary";
  static constexpr const char* kFilteringKey = "kds_setting_filtering";
  static constexpr const char* kTransitionTimesKey = "kds_setting_transition_times";

  // Reads the stored settings at once. `preferences` none: nothing is read or stored.
  KdsConfigCubit(std::shared_ptr<KdsRepository> repository,
                 std::shared_ptr<SharedPreferences> preferences);

  // The stored settings, then the server's rows (the last row of each key); never fails.
  QCoro::Task<> getShopSetting();
  // Applies one setting row as it is; nothing is stored.
  void syncSetting(const KdsShopSetting& setting);
  // A realtime message said the setting of `key` changed: reads the server's rows and applies
  // the last one of that key that decodes. The message's own value is never taken.
  QCoro::Task<> confirmSetting(KdsShopSettingKeyEnum key);

  void toggleShowKdsHome();
  void toggleShowSummary();
  void toggleShowHistoryCompleted();
  void toggleShowHoldOrder();

  // True when the server stored the change.
  QCoro::Task<bool> updateAppearance(KdsAppearanceSetting value);
  QCoro::Task<bool> updateItemSummary(KdsItemSummarySetting value);
  QCoro::Task<bool> updateFiltering(KdsFilteringSetting value);
  // `isToGo`: the to-go times change, else the dine-in times.
  QCoro::Task<bool> updateTransitionTime(bool isToGo, TransitionTimeValue value);

  void resetAllFilters();
  void setServiceTypeFilter(KdsServiceTypeFilter filter);
  void setPriorityFilter(KdsPriorityFilter filter);
  void selectTableGroupFilter(std::optional<QString> group);
  void selectTableFilter(std::optional<QString> table);
  void toggleGroupByTable();
  bool anyFilterActive() const { return state().anyFilterActive(); }

 private:
  void loadLocalSettings();
  template <class T>
  std::optional<T> readLocal() const;
  template <class T>
  void saveLocal(const T& value);
  // Sends `value` of kind T; on success the server's copy (else the sent one) is stored and
  // shown; on refusal or failure the previous value comes back.
  template <class T>
  QCoro::Task<bool> update(T value, bool showAtOnce);

  std::shared_ptr<KdsRepository> repository_;
  std::shared_ptr<SharedPreferences> preferences_;
};

}  // namespace zelmora
