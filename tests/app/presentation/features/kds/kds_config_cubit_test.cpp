// The kitchen display settings holder over a fake repository and a temporary preferences file:
// the start-up load entry by entry, the server's rows, realtime changes confirmed against the
// server, the panel switches and quick filters, and updates that the server refuses.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "kds_fake_repository.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using zelmora::KdsConfigCubit;
using zelmora::KdsConfigState;
using zelmora::KdsShopSetting;
using zelmora::KdsShopSettingKeyEnum;

// The value is parsed JSON, not a decoded setting, so a test can send a row that is well-formed
// JSON yet does not fit its key, such as {"showAll":"yes"} for filtering.
KdsShopSetting row(KdsShopSettingKeyEnum key, const char* value) {
  return {.shopId = u"shop"_s, .settingKey = key, .settingValue = zelmora::parseJson(value)};
}

// gtest builds a new fixture for each test, so the preferences file and the fake repository start
// empty every time. The cubit shares both with the test, which plants answers before a call and
// inspects the requests and stored entries after it. The folder is declared first and therefore
// removed last, after the preferences that point into it.
class KdsConfigCubitTest : public ::testing::Test {
 protected:
  // The preferences are made here and not in a member initialiser, because their path needs a
  // folder that was really created. A fatal failure in SetUp keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    prefs = zelmora::SharedPreferences::empty(folder.filePath(u"prefs.json"_s));
  }
  // The start-up load happens while the cubit is being built, so entries it should find must be
  // stored before this call.
  std::shared_ptr<KdsConfigCubit> make() { return std::make_shared<KdsConfigCubit>(repo, prefs); }
  // The text goes in unchecked, which lets a test plant cut-off JSON or an empty string.
  void store(const char* key, const char* text) {
    prefs->setString(QString::fromLatin1(key), QString::fromUtf8(text));
  }
  // An empty optional means that the key has no entry at all, which differs from an entry holding
  // default values.
  std::optional<QString> stored(const char* key) const {
    return prefs->getString(QString::fromLatin1(key));
  }
  // Sets a successful answer that stays in force for later fetches until it is replaced.
  void rows(std::vector<KdsShopSetting> list) { repo->shopSetting.answer(std::move(list)); }

  QTemporaryDir folder;
  std::shared_ptr<zelmora::SharedPreferences> prefs;
  std::shared_ptr<FakeKdsRepository> repo = std::make_shared<FakeKdsRepository>();
};

// Plants a set of entries per case, builds a cubit and compares the whole state, so a field that
// changes by accident fails the case as well. Entries are judged separately: one that cannot be
// read must not cost the others their values.
TEST_F(KdsConfigCubitTest, TheStartUpLoadReadsEachEntryOnItsOwn) {
  using zelmora::KdsShopAppearanceSettingEnum;
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> entries;
    KdsConfigState expected;
  };
  // The expected 12 comes from a stored 12.9: the fraction is dropped, not rounded up to 13.
  KdsConfigState large;
  large.appearance.fontSize = KdsShopAppearanceSettingEnum::large;
  large.itemSummary.itemSummaryPosition = zelmora::KdsShopItemSummaryPositionEnum::right;
  large.transitionTimes.toGo = {12, 600};
  // Only the appearance falls back to its defaults when its JSON is cut off; the item summary and
  // the times from the same file still load.
  KdsConfigState badAppearance = large;
  badAppearance.appearance = {};
  // The last case mixes readable JSON with unusable values: the unknown size "huge" gives the
  // default size, a null turnYellowAfter gives 0 while its neighbour 1200 is kept, and the empty
  // item summary text gives that setting's default.
  KdsConfigState readBack;
  readBack.filtering.categories = {u"c1"_s};
  readBack.transitionTimes.dineIn = {0, 1200};
  const std::vector<Case> cases = {
      {"empty file", {}, KdsConfigState{}},
      {"all readable",
       {{KdsConfigCubit::kAppearanceKey, R"({"fontSize":"large"})"},
        {KdsConfigCubit::kItemSummaryKey, R"({"itemSummaryPosition":"right"})"},
        {KdsConfigCubit::kTransitionTimesKey,
         R"({"toGo":{"turnYellowAfter":12.9,"turnRedAfter":600}})"}},
       large},
      {"one unreadable entry",
       {{KdsConfigCubit::kAppearanceKey, R"({"fontSize":)"},
        {KdsConfigCubit::kItemSummaryKey, R"({"itemSummaryPosition":"right"})"},
        {KdsConfigCubit::kTransitionTimesKey,
         R"({"toGo":{"turnYellowAfter":12,"turnRedAfter":600}})"}},
       badAppearance},
      {"defaults read back",
       {{KdsConfigCubit::kAppearanceKey, R"({"fontSize":"huge"})"},
        {KdsConfigCubit::kFilteringKey, R"({"categories":["c1"]})"},
        {KdsConfigCubit::kTransitionTimesKey,
         R"({"dineIn":{"turnYellowAfter":null,"turnRedAfter":1200}})"},
        {KdsConfigCubit::kItemSummaryKey, ""}},
       readBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one preferences object, so an entry left from the case before would be
    // loaded too.
    prefs->clear();
    for (const auto& [key, text] : c.entries) store(key, text);
    EXPECT_EQ(make()->state(), c.expected);
  }
}

// Follows getShopSetting through three answers: a failure, an empty success, and a mixed list of
// rows. The item summary stored at the start is never sent by the server, so it must survive all
// three.
TEST_F(KdsConfigCubitTest, TheServersRowsWinAndAreStored) {
  store(KdsConfigCubit::kItemSummaryKey, R"({"itemSummaryPosition":"right"})");
  auto cubit = make();
  int emits = 0;
  auto sub = cubit->listen([&](const KdsConfigState&) { ++emits; });

  // A failed answer and an empty one leave what the device had.
  repo->shopSetting.reply = [] {
    // The reply is set by hand because answer() marks its response as successful.
    return zelmora::BaseResponse<std::vector<KdsShopSetting>>{.data = {}, .isSuccess = false};
  };
  runTask(cubit->getShopSetting());
  rows({});
  runTask(cubit->getShopSetting());
  EXPECT_EQ(cubit->state().itemSummary.itemSummaryPosition,
            zelmora::KdsShopItemSummaryPositionEnum::right);
  // Zero covers both fetches and the subscription itself: listening does not replay the current
  // state.
  EXPECT_EQ(emits, 0);

  // The two appearance rows show that the later one wins, extra_large over small. The unknown key
  // carries a valid font size that must not reach the appearance, and the transition times name
  // only toGo.
  rows({row(KdsShopSettingKeyEnum::appearance, R"({"fontSize":"small"})"),
        row(KdsShopSettingKeyEnum::unknown, R"({"fontSize":"large"})"),
        row(KdsShopSettingKeyEnum::appearance, R"({"fontSize":"extra_large"})"),
        row(KdsShopSettingKeyEnum::filtering, R"({"showAll":"yes"})"),
        row(KdsShopSettingKeyEnum::transition_times,
            R"({"toGo":{"turnYellowAfter":300,"turnRedAfter":600}})"),
        row(KdsShopSettingKeyEnum::display_mode, R"({"displayMode":"default"})")});
  // Set before the load, so that a load which rebuilt the state from defaults would be noticed
  // below.
  cubit->setServiceTypeFilter(zelmora::KdsServiceTypeFilter::toGo);
  runTask(cubit->getShopSetting());
  EXPECT_EQ(cubit->state().appearance.fontSize, zelmora::KdsShopAppearanceSettingEnum::extra_large);
  EXPECT_EQ(cubit->state().filtering, zelmora::KdsFilteringSetting{}) << "undecodable row ignored";
  EXPECT_EQ(cubit->state().transitionTimes.toGo, (zelmora::TransitionTimeValue{300, 600}));
  EXPECT_EQ(cubit->state().itemSummary.itemSummaryPosition,
            zelmora::KdsShopItemSummaryPositionEnum::right)
      << "not sent: kept";
  EXPECT_EQ(cubit->state().serviceTypeFilter, zelmora::KdsServiceTypeFilter::toGo)
      << "loads leave the quick filters alone";
  EXPECT_EQ(stored(KdsConfigCubit::kAppearanceKey), uR"({"fontSize":"extra_large"})"_s);
  // What is stored is the whole setting encoded again, not the row's own text: the row had no
  // dineIn, yet the entry holds it with 0 and 0.
  EXPECT_EQ(
      stored(KdsConfigCubit::kTransitionTimesKey),
      uR"({"toGo":{"turnYellowAfter":300,"turnRedAfter":600},"dineIn":{"turnYellowAfter":0,"turnRedAfter":0}})"_s);
  EXPECT_EQ(stored(KdsConfigCubit::kFilteringKey), std::nullopt);
  // The three are the item summary planted at the start, the appearance and the transition times.
  EXPECT_EQ(prefs->getKeys().size(), 3) << "the display mode is not stored";
}

// confirmSetting takes only a key and fetches the value from the server, while syncSetting is
// handed a row directly. Neither may write to the preferences here.
TEST_F(KdsConfigCubitTest, ARealtimeChangeAppliesOnlyWhatTheServerHolds) {
  auto cubit = make();
  // The second filtering row cannot be decoded, since showAll is a list. It must not undo the good
  // row before it.
  rows({row(KdsShopSettingKeyEnum::filtering, R"({"showAll":false,"products":["p1"]})"),
        row(KdsShopSettingKeyEnum::filtering, R"({"showAll":[]})")});
  // A forged message names filtering with a value of its own; only the key is used.
  runTask(cubit->confirmSetting(KdsShopSettingKeyEnum::filtering));
  zelmora::KdsFilteringSetting p1;
  p1.showAll = false;
  p1.products = {u"p1"_s};
  EXPECT_EQ(cubit->state().filtering, p1);
  EXPECT_FALSE(stored(KdsConfigCubit::kFilteringKey)) << "applied, not stored";

  // With no row for the key, the confirmation changes nothing.
  rows({});
  runTask(cubit->confirmSetting(KdsShopSettingKeyEnum::appearance));
  EXPECT_EQ(cubit->state().appearance, zelmora::KdsAppearanceSetting{});

  // These three rows have nothing to apply: a display mode, a number where a size name belongs,
  // and an unknown key.
  cubit->syncSetting(row(KdsShopSettingKeyEnum::display_mode, R"({"displayMode":"default"})"));
  cubit->syncSetting(row(KdsShopSettingKeyEnum::appearance, R"({"fontSize":7})"));
  cubit->syncSetting(row(KdsShopSettingKeyEnum::unknown, R"({})"));
  EXPECT_EQ(cubit->state().appearance, zelmora::KdsAppearanceSetting{});
  EXPECT_TRUE(prefs->getKeys().isEmpty());
}

// Checks an update from both ends: the exact body sent, then the state and the stored entry taken
// from the reply.
TEST_F(KdsConfigCubitTest, UpdatesSendTheirBodyAndStoreTheServersCopy) {
  auto cubit = make();
  // The reply's toGo of 300 and 900 differs from the 0 and 0 that is sent, so finding it in the
  // state proves that the reply was used.
  repo->update.answer(row(
      KdsShopSettingKeyEnum::transition_times,
      R"({"toGo":{"turnYellowAfter":300,"turnRedAfter":900},"dineIn":{"turnYellowAfter":600,"turnRedAfter":1200}})"));
  // The flag picks the half to change: false is dineIn, true is toGo.
  EXPECT_TRUE(runTask(cubit->updateTransitionTime(false, {600, 1200})));
  ASSERT_EQ(repo->updates.size(), 1u);
  // The body carries the setting named by settingKey, and null for the others. Both halves of the
  // times are sent, so the untouched toGo goes out with its current 0 and 0.
  EXPECT_EQ(
      zelmora::dumpJson(repo->updates[0].toJson()),
      R"({"settingKey":"transition_times","appearance":null,"itemSummary":null,"filtering":null,"transitionTimes":{"toGo":{"turnYellowAfter":0,"turnRedAfter":0},"dineIn":{"turnYellowAfter":600,"turnRedAfter":1200}},"displayMode":null})");
  EXPECT_EQ(cubit->state().transitionTimes.toGo, (zelmora::TransitionTimeValue{300, 900}))
      << "the server's copy";

  // dineIn goes out as 600 and 1200, taken from the state that the first reply left; the toGo half
  // is replaced by the new 300 and 600.
  EXPECT_TRUE(runTask(cubit->updateTransitionTime(true, {300, 600})));
  EXPECT_EQ(
      zelmora::dumpJson(repo->updates[1].toJson()),
      R"({"settingKey":"transition_times","appearance":null,"itemSummary":null,"filtering":null,"transitionTimes":{"toGo":{"turnYellowAfter":300,"turnRedAfter":600},"dineIn":{"turnYellowAfter":600,"turnRedAfter":1200}},"displayMode":null})");

  repo->update.answer(row(KdsShopSettingKeyEnum::appearance, R"({"fontSize":"small"})"));
  EXPECT_TRUE(runTask(cubit->updateAppearance({zelmora::KdsShopAppearanceSettingEnum::small})));
  EXPECT_EQ(
      zelmora::dumpJson(repo->updates[2].toJson()),
      R"({"settingKey":"appearance","appearance":{"fontSize":"small"},"itemSummary":null,"filtering":null,"transitionTimes":null,"displayMode":null})");
  EXPECT_EQ(stored(KdsConfigCubit::kAppearanceKey), uR"({"fontSize":"small"})"_s);

  // Accepted without a row: the sent value stands.
  repo->update.reply = [] { return zelmora::BaseResponse<KdsShopSetting>{.isSuccess = true}; };
  EXPECT_TRUE(runTask(cubit->updateItemSummary({zelmora::KdsShopItemSummaryPositionEnum::right})));
  EXPECT_EQ(stored(KdsConfigCubit::kItemSummaryKey), uR"({"itemSummaryPosition":"right"})"_s);
  EXPECT_EQ(cubit->state().itemSummary.itemSummaryPosition,
            zelmora::KdsShopItemSummaryPositionEnum::right);
}

// A failed update must return false and leave both the state and the stored entries as they were,
// whether the server refuses or the call throws.
TEST_F(KdsConfigCubitTest, ARefusedUpdateIsNotShownAsSaved) {
  // The entry is written in the same full form the cubit uses for storing, so the text can be
  // compared exactly afterwards.
  store(KdsConfigCubit::kFilteringKey, R"({"showAll":true,"categories":[],"products":[]})");
  auto cubit = make();
  const KdsConfigState before = cubit->state();
  zelmora::KdsFilteringSetting coffee;
  coffee.showAll = false;
  coffee.categories = {u"coffee"_s};

  // The reply is a function so that a case can throw. The exception then leaves the fake's
  // coroutine and reaches the cubit where it awaits the call.
  struct Case {
    const char* name;
    std::function<zelmora::BaseResponse<KdsShopSetting>()> reply;
  };
  const std::vector<Case> cases = {
      {"refused", [] { return zelmora::BaseResponse<KdsShopSetting>{.isSuccess = false}; }},
      {"thrown",
       []() -> zelmora::BaseResponse<KdsShopSetting> { throw std::runtime_error("offline"); }},
  };
  // One cubit serves both cases, so the second also depends on the first having put everything
  // back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    repo->update.reply = c.reply;
    EXPECT_FALSE(runTask(cubit->updateFiltering(coffee)));
    EXPECT_EQ(cubit->state(), before);
    EXPECT_EQ(stored(KdsConfigCubit::kFilteringKey),
              uR"({"showAll":true,"categories":[],"products":[]})"_s);

    // Declared inside the loop, so the count of two emissions is per case: the new times 60 and
    // 120, then the old ones again.
    std::vector<zelmora::KdsTransitionTimeSetting> seen;
    auto sub = cubit->listen([&](const KdsConfigState& s) { seen.push_back(s.transitionTimes); });
    EXPECT_FALSE(runTask(cubit->updateTransitionTime(true, {60, 120})));
    EXPECT_EQ(cubit->state(), before);
    EXPECT_EQ(seen.size(), 2u) << "shown at once, then put back";
    EXPECT_EQ(stored(KdsConfigCubit::kTransitionTimesKey), std::nullopt) << "no entry before";
  }
}

// Walks the view switches in sequence, then sets and resets the quick filters one by one. All of
// this lives in memory: at the end nothing has been stored and nothing sent.
TEST_F(KdsConfigCubitTest, PanelSwitchesAndQuickFilters) {
  using zelmora::KdsViewType;
  auto cubit = make();
  struct Step {
    void (KdsConfigCubit::*call)();
    KdsViewType view;
  };
  // The order matters, since each step starts from the view the previous one left. Pressing hold
  // while the history is open goes straight to the hold view; pressing it again returns to the
  // default view.
  const std::vector<Step> steps = {
      {&KdsConfigCubit::toggleShowKdsHome, KdsViewType::defaultView},
      {&KdsConfigCubit::toggleShowHistoryCompleted, KdsViewType::historyCompletedView},
      {&KdsConfigCubit::toggleShowHoldOrder, KdsViewType::holdOrderView},
      {&KdsConfigCubit::toggleShowHoldOrder, KdsViewType::defaultView},
      {&KdsConfigCubit::toggleShowHistoryCompleted, KdsViewType::historyCompletedView},
      {&KdsConfigCubit::toggleShowHistoryCompleted, KdsViewType::defaultView},
      {&KdsConfigCubit::toggleShowHoldOrder, KdsViewType::holdOrderView},
      {&KdsConfigCubit::toggleShowKdsHome, KdsViewType::defaultView},
  };
  for (const Step& step : steps) {
    ((*cubit).*step.call)();
    EXPECT_EQ(cubit->state().viewType, step.view);
  }
  // The summary is shown at first, so one toggle hides it.
  cubit->toggleShowSummary();
  EXPECT_FALSE(cubit->state().showSummary);

  EXPECT_FALSE(cubit->anyFilterActive());
  cubit->toggleGroupByTable();
  EXPECT_TRUE(cubit->anyFilterActive()) << "grouping counts as a filter";
  cubit->toggleGroupByTable();
  // Each filter is set alone and then reset, so one that anyFilterActive or resetAllFilters
  // overlooked would fail by itself.
  const std::vector<std::function<void()>> filters = {
      [&] { cubit->setServiceTypeFilter(zelmora::KdsServiceTypeFilter::dineIn); },
      [&] { cubit->setPriorityFilter(zelmora::KdsPriorityFilter::warningOnly); },
      [&] { cubit->selectTableGroupFilter(u"g1"_s); },
      [&] { cubit->selectTableFilter(u"T1"_s); },
  };
  for (const auto& set : filters) {
    set();
    EXPECT_TRUE(cubit->anyFilterActive());
    cubit->resetAllFilters();
    EXPECT_FALSE(cubit->anyFilterActive());
  }
  cubit->selectTableFilter(u"T1"_s);
  cubit->selectTableFilter(std::nullopt);
  EXPECT_EQ(cubit->state().selectedTableFilter, std::nullopt);
  EXPECT_TRUE(prefs->getKeys().isEmpty()) << "nothing stored";
  EXPECT_TRUE(repo->updates.empty()) << "nothing sent";
}

// For the filter texts, leaving a field out and giving it as none are different requests: the
// first keeps the text, the second clears it. Clearing the table must also leave the table group
// and the grouping switch alone.
TEST(KdsConfigStateTest, CopyWithKeepsFilterTextsUnlessGivenAndClearsOnAnExplicitNone) {
  KdsConfigState state;
  state = state.copyWith({.selectedTableFilter = std::optional(u"T1"_s),
                          .selectedTableGroupFilter = std::optional(u"g1"_s)});
  const KdsConfigState kept = state.copyWith({.groupByTable = true});
  EXPECT_EQ(kept.selectedTableFilter, u"T1"_s);
  EXPECT_EQ(kept.selectedTableGroupFilter, u"g1"_s);
  const KdsConfigState cleared = kept.copyWith({.selectedTableFilter = std::optional<QString>()});
  EXPECT_EQ(cleared.selectedTableFilter, std::nullopt);
  EXPECT_EQ(cleared.selectedTableGroupFilter, u"g1"_s);
  EXPECT_TRUE(cleared.groupByTable);
}

}  // namespace
}  // namespace zelmora_test
