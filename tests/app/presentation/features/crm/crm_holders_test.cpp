// The customer relationship holders over a scripted interactor on virtual time: the list's
// debounce, paging and totals, the detail's generations, and the paged detail list.
#include <gtest/gtest.h>

#include <QtCore/QString>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/bloc/crm_customer_list_bloc.h"
#include "app/presentation/features/crm/bloc/crm_detail_list_cubit.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zelmora_test::CoroGate;
using zelmora_test::ManualTimerScheduler;

namespace zelmora {
namespace {

template <class T>
BaseResponse<T> ok(T data) {
  return BaseResponse<T>{.data = std::move(data), .isSuccess = true};
}
// The text travels in `errors` while `data` keeps its default. Tests match on it:
// "crm_unavailable" from here comes back as the answer to a failed list load.
template <class T>
BaseResponse<T> refused(const char* error) {
  return BaseResponse<T>{.errors = Json(error), .isSuccess = false};
}

// The ids run on from `first`, so two calls can be made to overlap on purpose: `ordersOf(3, 17)`
// gives "17", "18" and "19", the last three of `ordersOf(20)`.
std::vector<CrmOrderSummary> ordersOf(int count, int first = 0) {
  std::vector<CrmOrderSummary> out;
  for (int i = 0; i < count; ++i) out.push_back(CrmOrderSummary{.id = QString::number(first + i)});
  return out;
}

// Answers from scripts; a call waits while a gate is queued under its name ("customers",
// "summary", "profile", "loyalty", "stats", "favorites", "orders", "notes"), and a name in
// `failing` answers unsuccessfully.
class ScriptedCrm final : public CrmInteractor {
 public:
  struct Page {
    int count = 0;
    std::optional<std::int64_t> total = 0;  // none: no total sent
  };

  // One entry is taken per customers request, at the moment of the call. With the queue empty a
  // request gets a default `Page`: no items and a total of 0.
  std::deque<Page> pages;
  std::vector<CrmCustomerQuery> queries;
  // While this is unset `getSummary` refuses, even without "summary" in `failing`, so a test that
  // wants totals has to fill it first.
  std::optional<CrmKpi> kpi;
  std::deque<std::vector<CrmOrderSummary>> orderPages;  // else one order
  std::vector<std::pair<int, int>> orderRequests;       // page, size
  // Gates queue first in, first out under each name, and each one stops a single call. A later
  // call that finds the queue empty goes straight through, which lets a second request overtake a
  // held first one.
  std::map<QString, std::deque<std::shared_ptr<CoroGate>>> gates;
  // Looked up after the wait, not when the call is made. A name inserted while a call is held
  // therefore makes that call fail, and one erased before the gate opens lets it succeed.
  std::set<QString> failing;
  std::map<QString, int> calls;

  // Must come before the call it is meant to stop, since `wait` looks for a gate as the call
  // starts. The queue and the test share the gate, so the test can still open it after it has left
  // the queue.
  std::shared_ptr<CoroGate> hold(const QString& name) {
    auto gate = std::make_shared<CoroGate>();
    gates[name].push_back(gate);
    return gate;
  }

  // The query is taken by value because the coroutine uses it again after suspending, when a
  // reference to the caller's object could dangle.
  QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery query) override {
    queries.push_back(query);
    // The page is chosen before the wait, so scripted pages go to requests in the order they were
    // made, whatever order the gates open in. Taking it afterwards would hand a held request's
    // page to the one that overtook it.
    const Page page = pages.empty() ? Page{} : pages.front();
    if (!pages.empty()) pages.pop_front();
    co_await wait(u"customers"_s);
    if (failing.contains(u"customers"_s))
      co_return refused<PaginationResponse<CrmCustomer>>("crm_unavailable");
    std::vector<CrmCustomer> items;
    // Ids carry the page number: page 2 yields "200", "201" and so on. Pages of up to 100 items
    // therefore share no id.
    for (int i = 0; i < page.count; ++i)
      items.push_back(CrmCustomer{.id = QString::number(query.page * 100 + i)});
    // A page with no total is sent as 0, so the holder sees the same answer for "none" and for a
    // total of zero.
    co_return ok(PaginationResponse<CrmCustomer>{.data = items, .total = page.total.value_or(0)});
  }
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override {
    co_await wait(u"tiers"_s);
    if (failing.contains(u"tiers"_s)) co_return refused<std::vector<CrmTierInfo>>("down");
    co_return ok(std::vector<CrmTierInfo>{CrmTierInfo{.id = u"gold"_s, .name = u"Gold"_s}});
  }
  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override {
    co_await wait(u"summary"_s);
    if (failing.contains(u"summary"_s) || !kpi) co_return refused<CrmKpi>("down");
    co_return ok(*kpi);
  }
  QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString id) override {
    co_await wait(u"profile"_s);
    if (failing.contains(u"profile"_s)) co_return refused<CrmCustomerDetail>("down");
    CrmCustomerDetail detail;
    // The requested id is echoed in the profile, which is how the generation tests tell whose
    // answer ended up in the state.
    detail.profile.id = id;
    detail.profile.name = u"Customer "_s + id;
    co_return ok(detail);
  }
  QCoro::Task<BaseResponse<CrmStats>> getStats(QString) override {
    co_await wait(u"stats"_s);
    if (failing.contains(u"stats"_s)) co_return refused<CrmStats>("stats_down");
    co_return ok(CrmStats{.orderCount = 3});
  }
  QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString) override {
    co_await wait(u"loyalty"_s);
    if (failing.contains(u"loyalty"_s)) co_return refused<CrmLoyalty>("down");
    co_return ok(CrmLoyalty{.currentPoints = 120});
  }
  QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(QString, int pageIndex,
                                                                          int pageSize) override {
    // Both the record and the scripted page are taken before the wait and the failure check. A
    // held or refused request still appears in `orderRequests` and still uses up its page.
    orderRequests.emplace_back(pageIndex, pageSize);
    std::vector<CrmOrderSummary> page = ordersOf(1);
    if (!orderPages.empty()) {
      page = orderPages.front();
      orderPages.pop_front();
    }
    co_await wait(u"orders"_s);
    if (failing.contains(u"orders"_s)) co_return refused<std::vector<CrmOrderSummary>>("down");
    co_return ok(page);
  }
  QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(QString, int,
                                                                                 int) override {
    co_await wait(u"favorites"_s);
    if (failing.contains(u"favorites"_s))
      co_return refused<std::vector<CrmFavoriteProduct>>("down");
    co_return ok(std::vector<CrmFavoriteProduct>{CrmFavoriteProduct{.id = u"latte"_s}});
  }
  QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString) override {
    co_await wait(u"notes"_s);
    co_return ok(std::vector<CrmNote>{});
  }
  QCoro::Task<BaseResponse<CrmNote>> addNote(QString, QString) override {
    co_return refused<CrmNote>("notes_not_supported");
  }
  bool supportsNotes() const override { return false; }

 private:
  // Counts the call, then takes at most one gate. The gate leaves the queue before the suspension
  // so the next call cannot wait on it too, and the local pointer keeps it alive until it opens.
  QCoro::Task<> wait(QString name) {
    ++calls[name];
    auto& queue = gates[name];
    if (queue.empty()) co_return;
    auto gate = queue.front();
    queue.pop_front();
    co_await gate->wait();
  }
};

class CrmListTest : public ::testing::Test {
 protected:
  // Closing answers any load still waiting, and those callbacks write to `answers`. Doing it here
  // runs them while the fixture's members still exist. A test may have closed the bloc already, so
  // a second close has to be harmless.
  void TearDown() override { bloc->close(); }

  // A load whose callback's answers land in `answers`, then the debounce passes.
  void load(std::optional<int> page, bool settle = true) {
    bloc->add(
        LoadCrmCustomersEvent{page, [this](std::optional<QString> e) { answers.push_back(e); }});
    // With `settle` false the clock stays put and the load remains inside its debounce, where a
    // following load can replace it.
    if (settle) timers->advance(300ms);
  }

  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<ScriptedCrm> crm = std::make_shared<ScriptedCrm>();
  // Declared after `timers` and `crm` because members are initialised in declaration order and
  // this one is built from both.
  std::shared_ptr<CrmCustomerListBloc> bloc = std::make_shared<CrmCustomerListBloc>(crm, timers);
  std::vector<std::optional<QString>> answers;
};

TEST_F(CrmListTest, TypingWithinTheDebounceSendsOneRequestWithTheFinalText) {
  QStringList searches;
  auto subscription = bloc->listen([&](const CrmCustomerListState& s) {
    // The holder also publishes states in which the text has not changed, such as a finished load,
    // so repeats in a row are folded into one entry.
    if (searches.isEmpty() || searches.back() != s.search) searches << s.search;
  });
  crm->pages.push_back({.count = 2, .total = 2});
  for (const QString& text : {u"a"_s, u"an"_s, u"ann"_s, u"anna"_s, u"annal"_s}) {
    bloc->add(SetCrmSearchEvent{text});
    // Each gap is shorter than the debounce, so no text is sent until the longer advance after the
    // loop. The state still shows every text as it is typed.
    timers->advance(50ms);
  }
  timers->advance(300ms);
  EXPECT_EQ(searches, (QStringList{u"a"_s, u"an"_s, u"ann"_s, u"anna"_s, u"annal"_s}));
  ASSERT_EQ(crm->queries.size(), 1u);
  EXPECT_EQ(crm->queries[0].search, u"annal"_s);
  EXPECT_EQ(crm->queries[0].page, 1);
  EXPECT_EQ(crm->queries[0].pageSize, 20);
  EXPECT_EQ(bloc->state().status, CrmListStatus::success);
}

TEST_F(CrmListTest, EveryLoadIsAnsweredOnceAndOnlyTheLatestShows) {
  // Two within the debounce: the earlier is answered "superseded" and never sent.
  crm->pages.push_back({.count = 3, .total = 3});
  load(1, false);
  timers->advance(100ms);
  load(1);
  ASSERT_EQ(crm->queries.size(), 1u);
  EXPECT_EQ(answers, (std::vector<std::optional<QString>>{u"superseded"_s, std::nullopt}));

  // One handled while the earlier waits on the server: only the later result shows.
  answers.clear();
  auto slow = crm->hold(u"customers"_s);
  crm->pages.push_back({.count = 7, .total = 7});
  crm->pages.push_back({.count = 4, .total = 4});
  load(1);
  load(1);
  // The first load took the gate and the page of 7, the second found no gate and took the page of
  // 4. Once the gate opens, the 7 items arrive late and must not replace the 4.
  EXPECT_EQ(bloc->state().items->size(), 4u);
  slow->open();
  EXPECT_EQ(bloc->state().items->size(), 4u) << "the earlier emits nothing more";
  EXPECT_EQ(answers, (std::vector<std::optional<QString>>{u"superseded"_s, std::nullopt}));

  // Closing answers the one still waiting.
  answers.clear();
  auto last = crm->hold(u"customers"_s);
  load(std::nullopt);
  bloc->close();
  EXPECT_EQ(answers, (std::vector<std::optional<QString>>{u"superseded"_s}));
  last->open();
  // The load was answered at the close, so its server result arriving afterwards must not call the
  // callback a second time.
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(CrmListTest, PagesTotalsAndTheEndOfTheList) {
  crm->kpi = CrmKpi{.totalCustomers = 50, .vipCount = 2, .todayCount = 1, .birthdayCount = 3};
  struct Step {
    std::optional<int> page;
    ScriptedCrm::Page answer;
    std::size_t held;
    bool reachMax;
    std::int64_t totalCustomers;
  };
  // An empty `page` asks for the one after the last. Held items go 20, then 20 + 20 = 40, then 40
  // + 5 = 45, which meets the total of 45 and ends the list.
  const Step steps[] = {
      {1, {20, 45}, 20, false, 45},
      {std::nullopt, {20, 45}, 40, false, 45},
      {std::nullopt, {5, 45}, 45, true, 45},
      // A full page without a total ends the list at once; the count comes from the totals.
      {1, {20, std::nullopt}, 20, true, 50},
  };
  for (const Step& step : steps) {
    crm->pages.push_back(step.answer);
    load(step.page);
    const auto& s = bloc->state();
    EXPECT_EQ(s.items->size(), step.held);
    EXPECT_EQ(s.hasReachMax, step.reachMax) << s.items->size();
    ASSERT_TRUE(s.kpi);
    // A total sent with the page wins over the summary's count: 45 is shown although the summary
    // says 50. The other figures, such as the 2 VIPs, still come from the summary.
    EXPECT_EQ(s.kpi->totalCustomers, step.totalCustomers);
    EXPECT_EQ(s.kpi->vipCount, 2);
  }
  // The totals are asked beside first pages only.
  EXPECT_EQ(crm->calls[u"summary"_s], 2);
  EXPECT_EQ(crm->queries[1].page, 2);
  EXPECT_EQ(crm->queries[2].page, 3);
}

TEST_F(CrmListTest, FailedTotalsKeepTheListAndAFailedPageKeepsItsItems) {
  crm->failing.insert(u"summary"_s);
  crm->pages.push_back({.count = 20, .total = 28});
  load(1);
  const auto& s = bloc->state();
  EXPECT_EQ(s.status, CrmListStatus::success);
  ASSERT_TRUE(s.kpi);
  // With the summary refused, the figures are built from the page's total alone and the other
  // counts keep their defaults.
  EXPECT_EQ(*s.kpi, (CrmKpi{.totalCustomers = 28}));

  crm->failing.insert(u"customers"_s);
  load(std::nullopt);
  EXPECT_EQ(bloc->state().status, CrmListStatus::failure);
  EXPECT_EQ(bloc->state().items->size(), 20u);
  // The 20 items already held are what separates this from an initial error, where there would be
  // nothing to show.
  EXPECT_FALSE(bloc->state().isInitialError());
  EXPECT_EQ(answers.back(), u"crm_unavailable"_s);
}

TEST_F(CrmListTest, TheTierFilterIsSetAndClearedAndTiersFollowTheAnswer) {
  crm->pages = {{1, 1}, {2, 2}};
  bloc->add(SetCrmTierFilterEvent{u"gold"_s});
  timers->advance(300ms);
  EXPECT_EQ(crm->queries.back().tierId, u"gold"_s);
  bloc->add(SetCrmTierFilterEvent{std::nullopt});
  timers->advance(300ms);
  EXPECT_EQ(bloc->state().tierId, std::nullopt);
  EXPECT_EQ(crm->queries.back().tierId, std::nullopt);
  EXPECT_EQ(crm->queries.back().page, 1);

  bloc->add(LoadCrmTiersEvent{});
  // Read without advancing the clock: loading tiers does not pass through the debounce.
  ASSERT_EQ(bloc->state().tiers.size(), 1u);
  crm->failing.insert(u"tiers"_s);
  bloc->add(LoadCrmTiersEvent{});
  // A refused tier load clears the tiers from the earlier success instead of keeping them.
  EXPECT_TRUE(bloc->state().tiers.empty());
  // Registered, and nothing changes.
  const CrmCustomerListState before = bloc->state();
  bloc->add(SetCrmFilterEvent{});
  bloc->add(SetCrmSortEvent{CrmCustomerSort::name});
  // Long enough for a debounced request to go out. The scripted pages are used up, so such a
  // request would bring zero items and the state would no longer equal `before`.
  timers->advance(300ms);
  EXPECT_EQ(bloc->state(), before);
}

class CrmDetailTest : public ::testing::Test {
 protected:
  void TearDown() override { bloc->close(); }

  std::shared_ptr<ScriptedCrm> crm = std::make_shared<ScriptedCrm>();
  std::shared_ptr<CrmCustomerDetailBloc> bloc = std::make_shared<CrmCustomerDetailBloc>(crm);
};

TEST_F(CrmDetailTest, AFailedSectionMarksOnlyItselfAndTheOthersMergeIn) {
  crm->failing.insert(u"stats"_s);
  bloc->add(LoadCrmDetailEvent{u"c1"_s});
  // No gate is queued, so the profile and all sections have finished by the time `add` returns and
  // the state can be read at once.
  const auto& s = bloc->state();
  EXPECT_EQ(s.profileStatus, CrmLoadStatus::success);
  EXPECT_EQ(s.sectionStatus(CrmDetailSection::stats), CrmLoadStatus::failure);
  for (const auto section : {CrmDetailSection::loyalty, CrmDetailSection::favorites,
                             CrmDetailSection::orders, CrmDetailSection::notes})
    EXPECT_EQ(s.sectionStatus(section), CrmLoadStatus::success) << logText(section).toStdString();
  ASSERT_TRUE(s.detail);
  EXPECT_EQ(s.detail->loyalty.currentPoints, 120);
  EXPECT_EQ(s.detail->favoriteProducts->size(), 1u);
  EXPECT_EQ(s.detail->recentOrders->size(), 1u);
  EXPECT_EQ(s.detail->notes, std::vector<CrmNote>{});
  EXPECT_FALSE(s.detail->stats);
  // The sections' pages are of six, from the first.
  EXPECT_EQ(crm->orderRequests, (std::vector<std::pair<int, int>>{{1, 6}}));

  // Notes cannot be added here: the section ends in failure.
  bloc->add(AddCrmNoteEvent{u"likes oat milk"_s});
  EXPECT_EQ(bloc->state().sectionStatus(CrmDetailSection::notes), CrmLoadStatus::failure);
  EXPECT_EQ(CrmCustomerDetailState{}.sectionStatus(CrmDetailSection::orders),
            CrmLoadStatus::initial);
}

TEST_F(CrmDetailTest, AnswersOfAnOlderGenerationAreDropped) {
  // Sections of the first load still running when the second starts, a failure among them.
  auto firstLoyalty = crm->hold(u"loyalty"_s);
  auto firstStats = crm->hold(u"stats"_s);
  bloc->add(LoadCrmDetailEvent{u"c1"_s});
  // Queued after the first load has taken its own gates, so these two stop the second load's calls
  // and each generation can be released separately.
  auto secondLoyalty = crm->hold(u"loyalty"_s);
  auto secondStats = crm->hold(u"stats"_s);
  bloc->add(LoadCrmDetailEvent{u"c2"_s});
  EXPECT_EQ(bloc->state().generation, 2);
  // Makes the first load's held stats call fail when it resumes. That stale failure must leave the
  // second load's section loading, and the name is erased again before the second stats call is
  // released.
  crm->failing.insert(u"stats"_s);
  firstLoyalty->open();
  firstStats->open();
  EXPECT_EQ(bloc->state().sectionStatus(CrmDetailSection::loyalty), CrmLoadStatus::loading);
  EXPECT_EQ(bloc->state().sectionStatus(CrmDetailSection::stats), CrmLoadStatus::loading);
  crm->failing.erase(u"stats"_s);
  secondLoyalty->open();
  secondStats->open();
  EXPECT_EQ(bloc->state().sectionStatus(CrmDetailSection::loyalty), CrmLoadStatus::success);
  EXPECT_EQ(bloc->state().sectionStatus(CrmDetailSection::stats), CrmLoadStatus::success);
  EXPECT_EQ(bloc->state().detail->profile.id, u"c2"_s);
}

TEST_F(CrmDetailTest, ALateProfileOfTheFirstLoadNeverLandsOnTheSecond) {
  for (const bool firstFails : {false, true}) {
    SCOPED_TRACE(firstFails ? "failing" : "succeeding");
    auto detail = std::make_shared<CrmCustomerDetailBloc>(crm);
    auto slow = crm->hold(u"profile"_s);
    detail->add(LoadCrmDetailEvent{u"c1"_s});
    detail->add(LoadCrmDetailEvent{u"c2"_s});
    ASSERT_TRUE(detail->state().detail);
    EXPECT_EQ(detail->state().detail->profile.id, u"c2"_s);
    // The second load's profile has already been answered, so only the held first call sees this.
    // It is erased after the gate opens because the next section of the test shares `crm`.
    if (firstFails) crm->failing.insert(u"profile"_s);
    slow->open();
    crm->failing.erase(u"profile"_s);
    EXPECT_EQ(detail->state().profileStatus, CrmLoadStatus::success);
    EXPECT_EQ(detail->state().detail->profile.id, u"c2"_s);
    EXPECT_EQ(detail->state().customerId, u"c2"_s);
    detail->close();
  }
}

class CrmDetailListTest : public ::testing::Test {
 protected:
  void TearDown() override { list->close(); }

  std::vector<QString> ids() const {
    std::vector<QString> out;
    // "-" stands for a missing id, which keeps it apart from an id that is present but empty.
    for (const auto& o : list->state().orders) out.push_back(o.id.value_or(u"-"_s));
    return out;
  }

  std::shared_ptr<ScriptedCrm> crm = std::make_shared<ScriptedCrm>();
  std::shared_ptr<CrmDetailListCubit> list = std::make_shared<CrmDetailListCubit>(crm);
};

TEST_F(CrmDetailListTest, AShortPageEndsTheListAndRepeatsAreDropped) {
  // One short of the page size of 20, which is enough to end the list.
  crm->orderPages.push_back(ordersOf(19));
  zelmora_test::runTask(list->load(u"c1"_s, CrmDetailListKind::orders));
  EXPECT_EQ(list->state().status, CrmDetailListStatus::loaded);
  EXPECT_FALSE(list->state().hasMore);
  zelmora_test::runTask(list->loadMore());
  EXPECT_EQ(crm->orderRequests.size(), 1u) << "nothing more to ask";

  // Page 2 repeating three of page 1, and two orders without an id.
  crm->orderPages.push_back(ordersOf(20));
  std::vector<CrmOrderSummary> second = ordersOf(3, 17);
  auto fresh = ordersOf(15, 20);
  second.insert(second.end(), fresh.begin(), fresh.end());
  second.push_back(CrmOrderSummary{});
  second.push_back(CrmOrderSummary{.id = u""_s});
  crm->orderPages.push_back(second);
  zelmora_test::runTask(list->refresh());
  ASSERT_TRUE(list->state().hasMore);
  zelmora_test::runTask(list->loadMore());
  EXPECT_EQ(list->state().pageIndex, 2);
  // Page 2 holds 3 + 15 + 2 = 20 entries. Orders "17" to "19" are dropped as repeats, while the
  // two with a missing or empty id both stay, so 20 + 15 + 2 = 37 are held.
  EXPECT_EQ(list->state().orders.size(), 20u + 15u + 2u);
  EXPECT_EQ(ids().back(), u""_s);
  EXPECT_EQ(crm->orderRequests.back(), (std::pair<int, int>{2, 20}));
  EXPECT_TRUE(list->state().favorites.empty());
}

TEST_F(CrmDetailListTest, ARefreshDropsTheLoadMoreAndAFailedFirstLoadIsRetriedByLoadMore) {
  crm->orderPages.push_back(ordersOf(20));
  zelmora_test::runTask(list->load(u"c1"_s, CrmDetailListKind::orders));
  auto gate = crm->hold(u"orders"_s);
  crm->orderPages.push_back(ordersOf(20, 100));
  auto more = zelmora_test::start(list->loadMore());
  EXPECT_TRUE(list->state().loadingMore);
  // Scripted after `loadMore` has started and taken the page from 100, so the refresh gets these
  // five. The gate is spent as well, so the refresh finishes while the load-more is still held.
  crm->orderPages.push_back(ordersOf(5, 500));
  zelmora_test::runTask(list->refresh());
  gate->open();
  EXPECT_EQ(ids().front(), u"500"_s);
  EXPECT_EQ(list->state().orders.size(), 5u) << "the load-more page is dropped";
  EXPECT_FALSE(list->state().loadingMore);

  auto other = std::make_shared<CrmDetailListCubit>(crm);
  crm->failing.insert(u"orders"_s);
  zelmora_test::runTask(other->load(u"c1"_s, CrmDetailListKind::orders));
  EXPECT_EQ(other->state().status, CrmDetailListStatus::failure);
  EXPECT_TRUE(other->state().hasMore);
  EXPECT_EQ(other->state().pageIndex, 0);
  crm->failing.erase(u"orders"_s);
  // Added after the failed load, because a refused request uses up a scripted page too.
  crm->orderPages.push_back(ordersOf(3));
  zelmora_test::runTask(other->loadMore());
  EXPECT_EQ(crm->orderRequests.back().first, 1);
  EXPECT_EQ(other->state().orders.size(), 3u);

  // A failed next page keeps what is shown and asks the same page again.
  other->close();
  auto third = std::make_shared<CrmDetailListCubit>(crm);
  crm->orderPages.push_back(ordersOf(20));
  zelmora_test::runTask(third->load(u"c1"_s, CrmDetailListKind::orders));
  crm->failing.insert(u"orders"_s);
  zelmora_test::runTask(third->loadMore());
  EXPECT_TRUE(third->state().appendFailed);
  EXPECT_EQ(third->state().orders.size(), 20u);
  crm->failing.erase(u"orders"_s);
  zelmora_test::runTask(third->loadMore());
  // The page index did not move on the failure, so the retry asks for page 2 and not page 3.
  EXPECT_EQ(crm->orderRequests.back().first, 2);
  EXPECT_FALSE(third->state().appendFailed);
  third->close();
}

TEST_F(CrmDetailListTest, NothingIsEmittedAfterClose) {
  auto gate = crm->hold(u"orders"_s);
  auto loading = zelmora_test::start(list->load(u"c1"_s, CrmDetailListKind::orders));
  EXPECT_EQ(list->state().status, CrmDetailListStatus::loading);
  int published = 0;
  // Subscribed after the loading state was published, so the count covers only what comes later.
  // The held answer is released after the close and must leave both the count and the state
  // untouched.
  auto subscription = list->listen([&](const CrmDetailListState&) { ++published; });
  list->close();
  gate->open();
  EXPECT_EQ(published, 0);
  EXPECT_EQ(list->state().status, CrmDetailListStatus::loading);
  EXPECT_TRUE(CrmDetailListState{}.isEmpty());
}

}  // namespace
}  // namespace zelmora
