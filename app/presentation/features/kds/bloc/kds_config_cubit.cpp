/*
 * Keeps the kitchen display settings in one state and in step with the device preferences and the
 * shop settings repository. Stored values are loaded first, and getShopSetting then lays the
 * repository's rows over them. A changed setting goes through update, which saves it locally,
 * sends it, and afterwards keeps the answer or puts the earlier value back. The view and filter
 * methods change the state alone. The coroutines hold the cubit with keepAlive because they go on
 * using it after a wait.
 */
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"

#include <map>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/data/repositories/kds_repository.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using Changes = KdsConfigState::Changes;

// Where each stored setting lives in the state and in the preferences.
template <class T>
struct KdsSettingSlot;

// A slot gives the preference key, a reader for the state field and a Changes with just that field
// filled, so that copyWith leaves the other fields as they are. readLocal, saveLocal and update do
// not compile for a type without a slot, such as KdsDisplayModeSetting.
template <>
struct KdsSettingSlot<KdsAppearanceSetting> {
  static constexpr const char* key = KdsConfigCubit::kAppearanceKey;
  static const KdsAppearanceSetting& of(const KdsConfigState& s) { return s.appearance; }
  static Changes set(KdsAppearanceSetting v) { return {.appearance = v}; }
};
template <>
struct KdsSettingSlot<KdsItemSummarySetting> {
  static constexpr const char* key = KdsConfigCubit::kItemSummaryKey;
  static const KdsItemSummarySetting& of(const KdsConfigState& s) { return s.itemSummary; }
  static Changes set(KdsItemSummarySetting v) { return {.itemSummary = v}; }
};
template <>
struct KdsSettingSlot<KdsFilteringSetting> {
  static constexpr const char* key = KdsConfigCubit::kFilteringKey;
  static const KdsFilteringSetting& of(const KdsConfigState& s) { return s.filtering; }
  static Changes set(KdsFilteringSetting v) { return {.filtering = std::move(v)}; }
};
template <>
struct KdsSettingSlot<KdsTransitionTimeSetting> {
  static constexpr const char* key = KdsConfigCubit::kTransitionTimesKey;
  static const KdsTransitionTimeSetting& of(const KdsConfigState& s) { return s.transitionTimes; }
  static Changes set(KdsTransitionTimeSetting v) { return {.transitionTimes = v}; }
};

QString keyText(const char* key) {
  return QString::fromLatin1(key);
}

// Besides storing, this text serves as a fingerprint: update compares the stored text with the
// text it sent, so both have to be produced here.
QString jsonText(const Json& json) {
  return QString::fromStdString(dumpJson(json));
}

// Tells whether a row's value can be read as the type its key calls for. confirmSetting uses it to
// pass over unreadable rows.
bool decodes(const KdsShopSetting& row) {
  switch (row.settingKey) {
    case KdsShopSettingKeyEnum::appearance:
      return row.getTypeValue<KdsAppearanceSetting>().has_value();
    case KdsShopSettingKeyEnum::item_summary:
      return row.getTypeValue<KdsItemSummarySetting>().has_value();
    case KdsShopSettingKeyEnum::filtering:
      return row.getTypeValue<KdsFilteringSetting>().has_value();
    case KdsShopSettingKeyEnum::transition_times:
      return row.getTypeValue<KdsTransitionTimeSetting>().has_value();
    case KdsShopSettingKeyEnum::display_mode:
      return row.getTypeValue<KdsDisplayModeSetting>().has_value();
    case KdsShopSettingKeyEnum::unknown:
      break;
  }
  return false;
}

}  // namespace

KdsConfigCubit::KdsConfigCubit(std::shared_ptr<KdsRepository> repository,
                               std::shared_ptr<SharedPreferences> preferences)
    : Cubit<KdsConfigState>(KdsConfigState{}),
      repository_(std::move(repository)),
      preferences_(std::move(preferences)) {
  // Needs preferences_, which the initialiser list has already set. The stored settings are thus
  // in the state before the cubit can be used.
  loadLocalSettings();
}

// An empty result covers missing preferences, an absent key, empty text and text that does not
// parse. The caller treats them all as "keep the current value".
template <class T>
std::optional<T> KdsConfigCubit::readLocal() const {
  if (!preferences_) return std::nullopt;
  const auto text = preferences_->getString(keyText(KdsSettingSlot<T>::key));
  if (!text || text->isEmpty()) return std::nullopt;
  try {
    return T::fromJson(parseJson(text->toStdString()));
  } catch (const std::exception& error) {
    // One bad entry costs only its own setting.
    logger().w(u"Stored kitchen setting "_s + keyText(KdsSettingSlot<T>::key) +
                   u" is unreadable; skipped"_s,
               QString::fromUtf8(error.what()));
  }
  return std::nullopt;
}

// Without preferences this does nothing, and the setting lives in the state alone.
template <class T>
void KdsConfigCubit::saveLocal(const T& value) {
  if (preferences_)
    preferences_->setString(keyText(KdsSettingSlot<T>::key), jsonText(value.toJson()));
}

void KdsConfigCubit::loadLocalSettings() {
  const auto transitionTimes = readLocal<KdsTransitionTimeSetting>();
  const auto appearance = readLocal<KdsAppearanceSetting>();
  const auto itemSummary = readLocal<KdsItemSummarySetting>();
  const auto filtering = readLocal<KdsFilteringSetting>();
  // With nothing stored no state is emitted. Otherwise the empty results leave their fields alone:
  // if only the appearance was stored, only the appearance changes.
  if (!transitionTimes && !appearance && !itemSummary && !filtering) return;
  emitState(state().copyWith({.appearance = appearance,
                              .itemSummary = itemSummary,
                              .filtering = filtering,
                              .transitionTimes = transitionTimes}));
}

QCoro::Task<> KdsConfigCubit::getShopSetting() {
  auto self = keepAlive();
  loadLocalSettings();
  try {
    auto repository = repository_;
    const auto answer = co_await repository->getShopSetting();
    // A local copy, because the map below keeps pointers into it; it must stay unchanged until the
    // loop over the map is done.
    const std::vector<KdsShopSetting> rows = answer.data.value_or(std::vector<KdsShopSetting>{});
    // The last row of a key wins. Rows appearance A, filtering F, appearance B leave B and F here,
    // and A is not looked at again.
    std::map<KdsShopSettingKeyEnum, const KdsShopSetting*> last;
    for (const KdsShopSetting& row : rows)
      if (row.settingKey != KdsShopSettingKeyEnum::unknown) last[row.settingKey] = &row;
    Changes changes;
    for (const auto& [key, row] : last) {
      switch (key) {
        case KdsShopSettingKeyEnum::appearance:
          // Assigns and tests in one step. A value that cannot be read leaves the field empty, so
          // neither the preferences nor the state change for that key.
          if ((changes.appearance = row->getTypeValue<KdsAppearanceSetting>()))
            saveLocal(*changes.appearance);
          break;
        case KdsShopSettingKeyEnum::item_summary:
          if ((changes.itemSummary = row->getTypeValue<KdsItemSummarySetting>()))
            saveLocal(*changes.itemSummary);
          break;
        case KdsShopSettingKeyEnum::filtering:
          if ((changes.filtering = row->getTypeValue<KdsFilteringSetting>()))
            saveLocal(*changes.filtering);
          break;
        case KdsShopSettingKeyEnum::transition_times:
          if ((changes.transitionTimes = row->getTypeValue<KdsTransitionTimeSetting>()))
            saveLocal(*changes.transitionTimes);
          break;
        case KdsShopSettingKeyEnum::display_mode:
          // Not stored on the device.
          changes.displayMode = row->getTypeValue<KdsDisplayModeSetting>();
          break;
        case KdsShopSettingKeyEnum::unknown:
          break;
      }
    }
    // One emission carries all rows, so listeners do not see a half-applied set.
    emitState(state().copyWith(std::move(changes)));
  } catch (const std::exception& error) {
    // A failed request leaves the settings loaded from the device in force.
    logger().w(u"Kitchen settings not applied"_s, QString::fromUtf8(error.what()));
  }
}

// Lays one row over the state without writing it to the preferences or sending it. An unreadable
// value leaves its field as it was.
void KdsConfigCubit::syncSetting(const KdsShopSetting& setting) {
  Changes changes;
  switch (setting.settingKey) {
    case KdsShopSettingKeyEnum::appearance:
      changes.appearance = setting.getTypeValue<KdsAppearanceSetting>();
      break;
    case KdsShopSettingKeyEnum::item_summary:
      changes.itemSummary = setting.getTypeValue<KdsItemSummarySetting>();
      break;
    case KdsShopSettingKeyEnum::filtering:
      changes.filtering = setting.getTypeValue<KdsFilteringSetting>();
      break;
    case KdsShopSettingKeyEnum::transition_times:
      changes.transitionTimes = setting.getTypeValue<KdsTransitionTimeSetting>();
      break;
    case KdsShopSettingKeyEnum::display_mode:
      changes.displayMode = setting.getTypeValue<KdsDisplayModeSetting>();
      break;
    case KdsShopSettingKeyEnum::unknown:
      return;
  }
  emitState(state().copyWith(std::move(changes)));
}

// Reads the shop settings back and applies just the row for the given key, leaving the other
// settings untouched.
QCoro::Task<> KdsConfigCubit::confirmSetting(KdsShopSettingKeyEnum key) {
  auto self = keepAlive();
  if (key == KdsShopSettingKeyEnum::unknown) co_return;
  try {
    auto repository = repository_;
    const auto answer = co_await repository->getShopSetting();
    std::optional<KdsShopSetting> stored;
    // Takes the last readable row: a readable A followed by an unreadable B yields A. The row is
    // copied because the list is a temporary that ends with the loop.
    for (const KdsShopSetting& row : answer.data.value_or(std::vector<KdsShopSetting>{}))
      if (row.settingKey == key && decodes(row)) stored = row;
    if (stored) syncSetting(*stored);
  } catch (const std::exception& error) {
    logger().w(u"Kitchen setting not confirmed"_s, QString::fromUtf8(error.what()));
  }
}

// Goes to the default view from whatever is shown, so a second call changes nothing.
void KdsConfigCubit::toggleShowKdsHome() {
  emitState(state().copyWith({.viewType = KdsViewType::defaultView}));
}

void KdsConfigCubit::toggleShowSummary() {
  emitState(state().copyWith({.showSummary = !state().showSummary}));
}

// The history and hold order views share the viewType field, so opening one closes the other. From
// holdOrderView the first call gives historyCompletedView and the second gives defaultView.
void KdsConfigCubit::toggleShowHistoryCompleted() {
  const bool shown = state().viewType == KdsViewType::historyCompletedView;
  emitState(state().copyWith(
      {.viewType = shown ? KdsViewType::defaultView : KdsViewType::historyCompletedView}));
}

void KdsConfigCubit::toggleShowHoldOrder() {
  const bool shown = state().viewType == KdsViewType::holdOrderView;
  emitState(state().copyWith(
      {.viewType = shown ? KdsViewType::defaultView : KdsViewType::holdOrderView}));
}

// Returns true when the repository accepted the value. The state shows the new value before the
// answer when showAtOnce is set, otherwise after acceptance.
template <class T>
QCoro::Task<bool> KdsConfigCubit::update(T value, bool showAtOnce) {
  auto self = keepAlive();
  using Slot = KdsSettingSlot<T>;
  // Copied, since the emissions below replace the state it comes from.
  const T previous = Slot::of(state());
  const QString key = keyText(Slot::key);
  // Has to be read before saveLocal overwrites it. The raw text is kept, not derived from the
  // previous state, because the key may have been absent.
  const std::optional<QString> previousText =
      preferences_ ? preferences_->getString(key) : std::nullopt;
  const QString sentText = jsonText(value.toJson());
  saveLocal(value);
  if (showAtOnce) emitState(state().copyWith(Slot::set(value)));

  bool accepted = false;
  std::optional<T> stored;
  try {
    auto repository = repository_;
    const auto answer =
        co_await repository->updateShopSetting(KdsUpdateShopSettingRequest::of(value));
    accepted = answer.isSuccess;
    // When the answer has no readable value, this stays empty and the value that was sent stands.
    if (accepted && answer.data) stored = answer.data->template getTypeValue<T>();
  } catch (...) {
    // Any exception counts as a refusal, so the rollback below handles it the same way as an
    // unsuccessful answer.
    logger().w(u"Kitchen setting "_s + key + u" not saved"_s,
               ErrorHandlerMixin::failureText(std::current_exception()));
    accepted = false;
  }
  if (accepted) {
    const T result = stored.value_or(value);
    // The repository's version replaces the one saved before sending, as the two may differ.
    saveLocal(result);
    emitState(state().copyWith(Slot::set(result)));
    co_return true;
  }
  // Not taken: what this call changed goes back, unless something newer replaced it.
  if (preferences_ && preferences_->getString(key) == sentText) {
    // No earlier text means the key did not exist, so it is removed again and not left with the
    // refused value.
    if (previousText)
      preferences_->setString(key, *previousText);
    else
      preferences_->remove(key);
  }
  // If this call sent B and a later one has since put C in the state, C differs from B and stays.
  // Only a state still equal to B returns to the previous value.
  if (Slot::of(state()) == value) emitState(state().copyWith(Slot::set(previous)));
  co_return false;
}

QCoro::Task<bool> KdsConfigCubit::updateAppearance(KdsAppearanceSetting value) {
  return update(value, false);
}

QCoro::Task<bool> KdsConfigCubit::updateItemSummary(KdsItemSummarySetting value) {
  return update(value, false);
}

QCoro::Task<bool> KdsConfigCubit::updateFiltering(KdsFilteringSetting value) {
  return update(std::move(value), false);
}

// The setting holds two times and is sent whole, so the one not being changed is taken from the
// current state. From the pair (a, b), a new value c sends (c, b) when isToGo is true and (a, c)
// when it is false. Showing the change at once lets a second quick change build on the first.
QCoro::Task<bool> KdsConfigCubit::updateTransitionTime(bool isToGo, TransitionTimeValue value) {
  const KdsTransitionTimeSetting current = state().transitionTimes;
  return update(isToGo ? current.copyWith(value) : current.copyWith(std::nullopt, value), true);
}

// The two table filters get an explicit empty choice, because a field left out of the changes
// keeps its value. The view and the summary switch are left out for that reason.
void KdsConfigCubit::resetAllFilters() {
  emitState(state().copyWith({.serviceTypeFilter = KdsServiceTypeFilter::all,
                              .priorityFilter = KdsPriorityFilter::all,
                              .selectedTableFilter = std::optional<QString>(),
                              .selectedTableGroupFilter = std::optional<QString>(),
                              .groupByTable = false}));
}

void KdsConfigCubit::setServiceTypeFilter(KdsServiceTypeFilter filter) {
  emitState(state().copyWith({.serviceTypeFilter = filter}));
}

void KdsConfigCubit::setPriorityFilter(KdsPriorityFilter filter) {
  emitState(state().copyWith({.priorityFilter = filter}));
}

// An empty group is passed on in the same form that resetAllFilters uses. The table filter is not
// touched, so the two choices are independent here.
void KdsConfigCubit::selectTableGroupFilter(std::optional<QString> group) {
  emitState(state().copyWith({.selectedTableGroupFilter = std::move(group)}));
}

void KdsConfigCubit::selectTableFilter(std::optional<QString> table) {
  emitState(state().copyWith({.selectedTableFilter = std::move(table)}));
}

// Flips the flag found in the current state, so two calls cancel out.
void KdsConfigCubit::toggleGroupByTable() {
  emitState(state().copyWith({.groupByTable = !state().groupByTable}));
}

}  // namespace zelmora
