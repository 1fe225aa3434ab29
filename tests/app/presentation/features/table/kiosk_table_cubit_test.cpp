// The table list holder over a scripted interactor: the route's seed, the order of what a load
// shows (memory, loading, each answer, counts, memory write), the memory rules, the count load,
// clear and help, and the latest started load winning over slower ones.

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "app/common/di/service_locator.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/table_repository.h"
#include "app/presentation/common/table/table_order_interactor.h"
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/features/table/table_card_host_impl.h"
#include "app/presentation/features/table/table_module.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {
namespace {

using namespace zelmora;
using namespace Qt::Literals::StringLiterals;

// A null name leaves the optional unset, which is not the same as an empty name: the memory test
// needs a table that no filter can match.
TableInfo tableNamed(const char* id, const char* name) {
  TableInfo t;
  t.id = QString::fromUtf8(id);
  if (name) t.name = QString::fromUtf8(name);
  return t;
}

TableGroup group(const char* id) {
  return {QString::fromUtf8(id), QString::fromUtf8(id), false};
}

// Leaves the counts at their defaults. The count test uses such an answer as the stored copy that
// must not touch the counts on show.
KioskTableManagement tablesOf(std::vector<TableInfo> tables) {
  KioskTableManagement m;
  m.tables = std::move(tables);
  return m;
}

KioskTableManagement withCounts(KioskTableManagement m, std::int64_t free, std::int64_t occupied,
                                std::int64_t booked, std::int64_t done) {
  m.freeTables = free;
  m.occupiedTables = occupied;
  m.bookedTables = booked;
  m.doneTables = done;
  return m;
}

// Joins the ids with spaces, as in "t1 t2", and gives an empty string for an empty list. The list
// and each table's id must be set, since both are dereferenced.
std::string ids(const KioskTableState& s) {
  std::string out;
  for (const auto& t : *s.tables) out += (out.empty() ? "" : " ") + t.id->toStdString();
  return out;
}

// The order is free, occupied, booked, done, so "5/6/7/8" means 5 free and 8 done.
std::string counts(const KioskTableState& s) {
  return std::to_string(s.freeTables) + "/" + std::to_string(s.occupiedTables) + "/" +
         std::to_string(s.bookedTables) + "/" + std::to_string(s.doneTables);
}

// One step of a scripted answer: wait for the gate (when given), then answer or fail.
template <typename T>
struct Step {
  // Null means the step answers at once. The gate is not owned, so it has to outlive the load that
  // waits on it.
  CoroGate* gate = nullptr;
  std::optional<T> answer;  // none: the step fails
};

struct TablesCall {
  QString shopId;
  QString groupId;
  std::optional<QString> filter;
};

// Plays the server from queues. Each call records its arguments and takes the front script: a
// tables script is a list of steps streamed one after another, a count script a single step. With
// an empty queue a tables call ends without an answer and a count call gives default counts.
class ScriptedTables final : public TableInteractor {
 public:
  std::deque<std::vector<Step<KioskTableManagement>>> tableScripts;  // one per getTables call
  std::deque<Step<KioskCountTableByStatus>> countScripts;            // one per count call
  std::optional<bool> clearAnswer = true;                            // none: throws
  std::vector<TablesCall> tableCalls;
  std::vector<std::optional<QString>> countCalls;
  int clearCalls = 0;

  Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString) override { co_return; }

  Stream<BaseResponse<KioskTableManagement>> getTables(QString shopId, QString groupId,
                                                       std::optional<QString> filter) override {
    tableCalls.push_back({shopId, groupId, filter});
    std::vector<Step<KioskTableManagement>> script;
    if (!tableScripts.empty()) {
      // The script is taken before the first wait, so a second load started while this one is held
      // gets the next script and not the same one.
      script = std::move(tableScripts.front());
      tableScripts.pop_front();
    }
    for (auto& step : script) {
      if (step.gate) co_await step.gate->wait();
      // Thrown after the gate, so a step can be held first and fail later. Answers of earlier
      // steps have already been handed out by then.
      if (!step.answer) throw std::runtime_error("tables down");
      BaseResponse<KioskTableManagement> answer{.data = *step.answer, .isSuccess = true};
      co_yield answer;
    }
  }

  QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString> groupId) override {
    countCalls.push_back(groupId);
    Step<KioskCountTableByStatus> step{.answer = KioskCountTableByStatus{}};
    if (!countScripts.empty()) {
      // Taken off the queue before the wait for the same reason as the table scripts.
      step = countScripts.front();
      countScripts.pop_front();
    }
    if (step.gate) co_await step.gate->wait();
    if (!step.answer) throw std::runtime_error("counts down");
    co_return BaseResponse<KioskCountTableByStatus>{.data = *step.answer, .isSuccess = true};
  }

  QCoro::Task<BaseResponse<bool>> clearAllTable() override {
    ++clearCalls;
    // No answer stands for a failed call. An answer of false is different: the call succeeds and
    // carries false as its data.
    if (!clearAnswer) throw std::runtime_error("clear down");
    co_return BaseResponse<bool>{.data = *clearAnswer, .isSuccess = true};
  }
};

// Holds one cubit over the scripted server and records the states it emits, in order, so a test
// can check what was shown on the way and not just the end.
class KioskTableCubitTest : public ::testing::Test {
 protected:
  KioskTableCubitTest() {
    // The subscription is kept in a member so that it lasts as long as the test.
    recording = cubit->listen([this](const KioskTableState& s) { seen.push_back(s); });
  }
  ~KioskTableCubitTest() override { cubit->close(); }

  // Gives the cubit a memory of one group's tables with no group chosen and no table shown. The
  // states this emits are dropped, so that seen[0] is the first state of the load that follows.
  void remember(const char* groupId, std::vector<TableInfo> tables) {
    TableGroupMap map = makeSharedList<std::pair<QString, std::vector<TableInfo>>>(
        {{QString::fromUtf8(groupId), std::move(tables)}});
    cubit->init(std::nullopt, {}, map);
    seen.clear();
  }

  std::shared_ptr<ScriptedTables> fake = std::make_shared<ScriptedTables>();
  std::optional<Shop> shop;
  // The shop is read through the callback when the cubit asks for it, so a test may set shop after
  // the cubit is built.
  std::shared_ptr<KioskTableCubit> cubit =
      std::make_shared<KioskTableCubit>(fake, [this] { return shop; });
  std::vector<KioskTableState> seen;
  Subscription recording;
};

// The selected group wins over the first one, and its tables come from the map. A group that the
// map lacks keeps its id but starts with an empty list.
TEST(KioskTableSeed, TakesTheSelectedOrFirstGroupAndItsCachedList) {
  const auto hall = group("hall");
  const auto patio = group("patio");
  const TableGroup noId{std::nullopt, u"Bar"_s, false};
  const TableGroupMap map = makeSharedList<std::pair<QString, std::vector<TableInfo>>>(
      {{u"hall"_s, {tableNamed("t1", "T1")}}, {u"patio"_s, {tableNamed("t2", "T2")}}});
  struct Case {
    const char* name;
    std::vector<TableGroup> groups;
    std::optional<TableGroup> selected;
    std::optional<QString> group;
    std::string tables;
  };
  const Case cases[] = {
      {"the selected group", {hall, patio}, patio, u"patio"_s, "t2"},
      {"none selected: the first", {hall, patio}, std::nullopt, u"hall"_s, "t1"},
      {"no groups at all", {}, std::nullopt, std::nullopt, ""},
      {"a group the map has no entry for", {group("roof")}, std::nullopt, u"roof"_s, ""},
      {"a group without an id", {noId}, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TableState app;
    app.tableGroups = makeSharedList(c.groups);
    app.tableGroup = c.selected;
    app.tableGroupMap = map;
    const KioskTableSeed seed = kioskTableSeed(app);
    // A missing group and a group without an id both compare as no id here.
    EXPECT_EQ(seed.tableGroup ? seed.tableGroup->id : std::nullopt, c.group);
    std::string listed;
    for (const auto& t : seed.tables) listed += t.id->toStdString();
    EXPECT_EQ(listed, c.tables);
    EXPECT_EQ(seed.tableGroupMap, map);  // the whole map, shared
  }
}

TEST_F(KioskTableCubitTest, ASeededGroupShowsBeforeAnyAnswerThenTheServersListIsRemembered) {
  TableState app;
  app.tableGroups = makeSharedList<TableGroup>({group("hall")});
  app.tableGroupMap = makeSharedList<std::pair<QString, std::vector<TableInfo>>>(
      {{u"hall"_s, {tableNamed("t1", "T1"), tableNamed("t2", "T2")}}});
  const auto seed = kioskTableSeed(app);
  cubit->init(seed.tableGroup, seed.tables, seed.tableGroupMap);
  EXPECT_EQ(ids(cubit->state()), "t1 t2");
  EXPECT_EQ(cubit->state().status, KioskTableStatus::initial);

  // One gate holds both the table answer and the count answer, so the state in between can be
  // checked before anything has arrived.
  CoroGate server;
  fake->tableScripts.push_back(
      {{&server, withCounts(tablesOf({tableNamed("t3", "T3")}), 4, 3, 2, 1)}});
  fake->countScripts.push_back({&server, KioskCountTableByStatus{9, 9, 9, 9}});
  // start() runs the load up to its first wait, which is why the loading state can be read on the
  // next lines.
  auto load = start(cubit->getTables(u""_s, u"shop-1"_s, group("hall")));
  ASSERT_FALSE(load->done);
  EXPECT_EQ(ids(cubit->state()), "t1 t2");  // still the seeded list while loading
  EXPECT_EQ(cubit->state().status, KioskTableStatus::loading);
  server.open();
  ASSERT_TRUE(load->done);

  const auto& s = cubit->state();
  EXPECT_EQ(ids(s), "t3");
  EXPECT_EQ(s.status, KioskTableStatus::success);
  EXPECT_EQ(s.filter, u""_s);
  // Still one entry: the server's list replaced the remembered one for the hall instead of being
  // added beside it.
  ASSERT_EQ(s.tableGroupMap->size(), 1u);
  EXPECT_EQ(s.tableGroupMap->front().second, std::vector<TableInfo>{tableNamed("t3", "T3")});
  ASSERT_EQ(fake->tableCalls.size(), 1u);
  EXPECT_EQ(fake->tableCalls[0].shopId, u"shop-1"_s);
  EXPECT_EQ(fake->tableCalls[0].groupId, u"hall"_s);
  // The count load asks for the same group as the table load.
  EXPECT_EQ(fake->countCalls, std::vector<std::optional<QString>>{u"hall"_s});
}

// Each case remembers three tables for the hall, loads with another filter or group, and lets the
// server answer with an empty list. Any table that shows up can therefore only come from memory.
TEST_F(KioskTableCubitTest, MemoryIsShownOnlyWhenSomethingMatchesAndSearchesAreNeverRemembered) {
  const std::vector<TableInfo> hall = {tableNamed("t1", "Window"), tableNamed("t2", "Bar seat"),
                                       tableNamed("t3", nullptr)};
  struct Case {
    const char* name;
    std::optional<QString> filter;
    std::optional<TableGroup> group;
    std::string fromMemory;  // empty: nothing shown from memory
  };
  // A filter, even an empty one, is matched against names, so the unnamed t3 appears only when no
  // filter is given. "WIN" finds "Window" without a group, so the search is not tied to a chosen
  // one.
  const Case cases[] = {
      {"no filter: the group's whole list", std::nullopt, group("hall"), "t1 t2 t3"},
      {"an empty filter: every named table", u""_s, group("hall"), "t1 t2"},
      {"case is ignored", u"WIN"_s, std::nullopt, "t1"},
      {"nothing matches", u"zz"_s, std::nullopt, ""},
      {"a group never loaded", std::nullopt, group("patio"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs again for each case, because a load may have overwritten the memory in the one before.
    remember("hall", hall);
    fake->tableScripts = {{{nullptr, tablesOf({})}}};
    runTask(cubit->getTables(c.filter, u"shop-1"_s, c.group));
    ASSERT_GE(seen.size(), 2u);
    // The first state tells the two apart: a load that finds something in memory shows it before
    // it turns to loading, otherwise loading itself comes first.
    const bool shownFromMemory = seen[0].status != KioskTableStatus::loading;
    EXPECT_EQ(shownFromMemory ? ids(seen[0]) : "", c.fromMemory);
    EXPECT_EQ(cubit->state().tableGroup, c.group);
    EXPECT_EQ(ids(cubit->state()), "");  // the server's empty answer replaces the list
    // An answer is remembered only for a chosen group without search text; an absent and an empty
    // filter count alike.
    const bool stored = c.group && c.filter.value_or(QString()).isEmpty();
    const auto& map = *cubit->state().tableGroupMap;
    // Loading the patio adds an entry beside the hall, which makes two. Loading the hall
    // overwrites its own entry and leaves one.
    EXPECT_EQ(map.size(), stored && c.group->id != u"hall"_s ? 2u : 1u);
    // A search must leave the remembered list as it was, although its own answer was empty.
    if (!stored) EXPECT_EQ(map.front().second, hall);
  }
}

TEST_F(KioskTableCubitTest, CountsComeFromTheCountLoadOrTheServerAnswerNeverFromTheStoredCopy) {
  CoroGate stored, server;
  fake->countScripts.push_back({nullptr, KioskCountTableByStatus{5, 6, 7, 8}});
  // Two answers in one stream: first the stored copy, which brings no counts, then the server's
  // with 1, 2, 3 and 4. Separate gates let the state be checked after each.
  fake->tableScripts.push_back(
      {{&stored, tablesOf({tableNamed("t1", "T1")})},
       {&server, withCounts(tablesOf({tableNamed("t1", "T1")}), 1, 2, 3, 4)}});
  auto load = start(cubit->getTables(u""_s, u"shop-1"_s, group("hall")));
  // The count load has no gate, so its numbers are there while both table answers are still held.
  EXPECT_EQ(counts(cubit->state()), "5/6/7/8");
  stored.open();
  EXPECT_EQ(ids(cubit->state()), "t1");
  // The list is now the stored one, but the counts are still those of the count load.
  EXPECT_EQ(counts(cubit->state()), "5/6/7/8");
  server.open();
  ASSERT_TRUE(load->done);
  EXPECT_EQ(counts(cubit->state()), "1/2/3/4");

  // A failed count load zeroes the counts; a later answer with counts sets them again.
  CoroGate later;
  // No answer makes the count call throw. The table load goes on regardless and its answer sets
  // the counts again.
  fake->countScripts.push_back({nullptr, std::nullopt});
  fake->tableScripts.push_back({{&later, withCounts(tablesOf({}), 2, 0, 0, 1)}});
  auto reload = start(cubit->getTables(u""_s, u"shop-1"_s, group("hall")));
  EXPECT_EQ(counts(cubit->state()), "0/0/0/0");
  later.open();
  ASSERT_TRUE(reload->done);
  EXPECT_EQ(counts(cubit->state()), "2/0/0/1");
}

TEST_F(KioskTableCubitTest, AFailedLoadKeepsWhatWasShown) {
  // The stream gives one list and then throws, so the failure arrives when t1 is already on show.
  fake->tableScripts.push_back(
      {{nullptr, tablesOf({tableNamed("t1", "T1")})}, {nullptr, std::nullopt}});
  runTask(cubit->getTables(u"T"_s, u"shop-1"_s, std::nullopt));
  const auto& s = cubit->state();
  EXPECT_EQ(s.status, KioskTableStatus::failure);
  EXPECT_EQ(ids(s), "t1");
  EXPECT_EQ(s.filter, u"T"_s);
  // Without a group the table call gets an empty id, whereas the count call gets no id at all.
  EXPECT_EQ(fake->tableCalls.at(0).groupId, u""_s);
  EXPECT_EQ(fake->countCalls.at(0), std::nullopt);
}

TEST_F(KioskTableCubitTest, HelpMarksOnlyShownTablesAndAnUnknownIdChangesNothing) {
  cubit->init(group("hall"), {tableNamed("t1", "T1"), tableNamed("t2", "T2")}, {});
  const KioskTableState before = cubit->state();
  // Drops what init() emitted, so that an empty list below means the two calls emitted nothing.
  seen.clear();
  cubit->helpTable(u"t9"_s);
  cubit->helpTable(u""_s);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(cubit->state(), before);

  cubit->helpTable(u"t2"_s);
  EXPECT_FALSE(cubit->state().tables->at(0).isHelp);
  EXPECT_TRUE(cubit->state().tables->at(1).isHelp);
}

// The server can answer true, answer false or throw. Only true leads to a reload; the callback
// gets no text for true, "error" for false and the exception's text for a throw.
TEST_F(KioskTableCubitTest, ClearReloadsWithTheShownSearchOnlyWhenTheServerCleared) {
  struct Case {
    const char* name;
    std::optional<bool> answer;
    std::string callback;
    std::size_t reloads;
  };
  const Case cases[] = {
      {"cleared", true, "none", 1},
      {"answered false", false, "error", 0},
      {"failed", std::nullopt, "clear down", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own server and cubit, so scripts and recorded calls do not leak into the
    // next.
    fake = std::make_shared<ScriptedTables>();
    shop = Shop{};
    shop->shopId = u"shop-7"_s;
    cubit = std::make_shared<KioskTableCubit>(fake, [this] { return shop; });
    fake->tableScripts.push_back({{nullptr, tablesOf({tableNamed("t1", "T1")})}});
    // This load puts the search text and the group into the state, from where the reload has to
    // take them.
    runTask(cubit->getTables(u"T"_s, u"shop-7"_s, group("hall")));
    fake->clearAnswer = c.answer;
    // Forgets the first load, so the calls counted below are reloads only.
    fake->tableCalls.clear();
    // Stays like this if the callback is never called, which then fails the comparison.
    std::string answer = "not called";
    runTask(cubit->clearAllTable(
        [&](std::optional<QString> e) { answer = e.value_or(u"none"_s).toStdString(); }));
    EXPECT_EQ(answer, c.callback);
    ASSERT_EQ(fake->tableCalls.size(), c.reloads);
    if (c.reloads) {
      EXPECT_EQ(fake->tableCalls[0].shopId, u"shop-7"_s);
      EXPECT_EQ(fake->tableCalls[0].groupId, u"hall"_s);
      EXPECT_EQ(fake->tableCalls[0].filter, u"T"_s);
    }
    cubit->close();
  }
}

TEST_F(KioskTableCubitTest, ACardHostReloadsTheShownSearchAndGroupOnlyWhenTheTableChanged) {
  fake->tableScripts.push_back({{nullptr, tablesOf({tableNamed("t1", "T1")})}});
  runTask(cubit->getTables(u"T"_s, u"shop-7"_s, group("hall")));
  fake->tableCalls.clear();
  // One answer for each time the table page is opened: unchanged, left without a result, changed.
  std::vector<std::optional<bool>> answers = {false, std::nullopt, true};
  std::vector<QString> pushed;
  auto host = std::make_shared<KioskTableCardHost>(
      cubit, [] { return u"shop-7"_s; },
      [&](TableInfo table) -> QCoro::Task<std::optional<bool>> {
        // Stands in for opening the table's page: it notes the table and returns the next answer
        // at once.
        pushed.push_back(table.id.value_or(QString()));
        const std::optional<bool> answer = answers.front();
        answers.erase(answers.begin());
        co_return answer;
      });
  runTask(host->open(tableNamed("t1", "T1")));
  runTask(host->open(tableNamed("t1", "T1")));
  EXPECT_TRUE(fake->tableCalls.empty()) << "false or no result: nothing reloads";
  // The third answer is true, so this is the one opening that reloads.
  runTask(host->open(tableNamed("t1", "T1")));
  EXPECT_EQ(pushed.size(), 3u);
  ASSERT_EQ(fake->tableCalls.size(), 1u);
  EXPECT_EQ(fake->tableCalls[0].shopId, u"shop-7"_s);
  EXPECT_EQ(fake->tableCalls[0].groupId, u"hall"_s);
  EXPECT_EQ(fake->tableCalls[0].filter, u"T"_s);
}

// Two loads overlap and the older one answers last. The list, group, filter, status and counts
// must all remain those of the load started later.
TEST_F(KioskTableCubitTest, ASearchAnsweringAfterTheTabChosenLaterIsDropped) {
  CoroGate search, countGate;
  fake->countScripts.push_back({&countGate, KioskCountTableByStatus{9, 9, 9, 9}});
  fake->tableScripts.push_back({{&search, tablesOf({tableNamed("s1", "Found")})}});
  // The search has taken its scripts and is held at the gates, so the scripts pushed next go to
  // the patio load.
  auto typed = start(cubit->getTables(u"Fo"_s, u"shop-1"_s, std::nullopt));

  fake->countScripts.push_back({nullptr, KioskCountTableByStatus{1, 1, 0, 0}});
  fake->tableScripts.push_back({{nullptr, tablesOf({tableNamed("p1", "P1")})}});
  runTask(cubit->getTables(u""_s, u"shop-1"_s, group("patio")));
  // Both late answers of the search arrive now, after the patio load has finished.
  search.open();
  countGate.open();
  // The outdated load still runs to its end; only its results are dropped.
  ASSERT_TRUE(typed->done);

  const auto& s = cubit->state();
  EXPECT_EQ(ids(s), "p1");
  EXPECT_EQ(s.tableGroup, group("patio"));
  EXPECT_EQ(s.filter, u""_s);
  EXPECT_EQ(s.status, KioskTableStatus::success);
  // The search's held counts would have shown as 9/9/9/9.
  EXPECT_EQ(counts(s), "1/1/0/0");
}

TEST(TableTabEnum, NamesTheThreeCategories) {
  EXPECT_EQ(toName(TableTabEnum::freeTables), u"Free tables"_s);
  EXPECT_EQ(toName(TableTabEnum::occupiedTables), u"Occupied tables"_s);
  EXPECT_EQ(toName(TableTabEnum::doneTables), u"Done tables"_s);
}

// The group id each table read was asked with.
class GroupRecordingRepository final : public TableRepository {
 public:
  std::vector<std::optional<QString>> asked;
  Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString) override { co_return; }
  Stream<BaseResponse<KioskTableManagement>> getTables(std::optional<QString>, bool, QString,
                                                       std::optional<QString> groupId) override {
    asked.push_back(groupId);
    co_return;
  }
  QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> clearAllTable() override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> solveTable(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> clearTable(QString) override { co_return {}; }
};

// Reads the stream to its end and ignores the answers, as the test looks only at what the
// repository was asked.
QCoro::Task<> drain(Stream<BaseResponse<KioskTableManagement>> stream) {
  for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
  }
}

// The cubit passes an empty group id when no group is chosen. The interactor has to turn it into
// no group, while a real id such as "hall" goes through unchanged.
TEST(TableInteractorImpl, ASearchAcrossEveryGroupIsSentWithoutAGroup) {
  auto repository = std::make_shared<GroupRecordingRepository>();
  TableInteractorImpl interactor(repository);
  runTask(drain(interactor.getTables(u"shop-1"_s, u""_s, u"T1"_s)));
  runTask(drain(interactor.getTables(u"shop-1"_s, u"hall"_s, std::nullopt)));
  EXPECT_EQ(repository->asked, (std::vector<std::optional<QString>>{std::nullopt, u"hall"_s}));
}

// The data sources are registered once as singletons, but the holders built over them are new at
// each lookup, so two screens never share state.
TEST(TableHolders, AreMadeAnewForEveryLookup) {
  ServiceLocator locator;
  locator.registerSingleton<TableInteractor>(std::make_shared<ScriptedTables>());
  // Null dependencies are enough here: the test only builds the holders and reads their first
  // state.
  locator.registerSingleton<OrderRepository>(
      std::make_shared<OrderRepositoryImpl>(nullptr, nullptr));
  locator.registerSingleton<TableRepository>(std::make_shared<GroupRecordingRepository>());
  provideTableHolders(locator);
  EXPECT_NE(locator.get<KioskTableCubit>(), locator.get<KioskTableCubit>());
  EXPECT_NE(locator.get<TableOrderInteractor>(), locator.get<TableOrderInteractor>());
  const auto first = locator.get<TableOrderCubit>();
  ASSERT_TRUE(first);
  // The first holder is kept alive in a variable, so a different address really means a second
  // object.
  EXPECT_NE(first, locator.get<TableOrderCubit>());
  EXPECT_EQ(first->state().status, TableOrderStatus::initial);
  EXPECT_FALSE(first->state().isUpdated);
  const auto split = locator.get<SplitOrderCubit>();
  ASSERT_TRUE(split);
  EXPECT_NE(split, locator.get<SplitOrderCubit>());
  // A new split holder starts from the default state, with nothing left from an earlier split.
  EXPECT_EQ(split->state(), SplitOrderState{});
}

}  // namespace
}  // namespace zelmora_test
