// The request list's holder over a fake repository on virtual time: what a page load asks,
// how loads within the delay join so that every callback is answered, what a replaced load
// leaves, and the answers of a removal and of a report address.
#include <gtest/gtest.h>

#include "app/presentation/features/inventory/inbound/bloc/request_inbound_bloc.h"
#include "features/inventory/request_inbound_fake.h"
#include "tests/support/manual_timer_scheduler.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace request_inbound_bloc_test {

using inventory::RequestTransactionStatusEnum;
using inventory::TransactionTypeEnum;

// Every answer a callback received, in order.
struct Answers {
  // An empty optional is the answer of success and a text is the answer of failure, so the size
  // tells how often callbacks ran and the entries tell how they ended.
  std::vector<std::optional<QString>> got;
  // The lambda keeps a bare pointer to this object, so an Answers must stay where it is while a
  // load can still answer it. Callbacks taken from one object all write to the same list.
  Completion callback() {
    return [this](std::optional<QString> outcome) { got.push_back(std::move(outcome)); };
  }
};

class RequestInboundBlocTest : public ::testing::Test {
 public:  // the cases of a table drive the fixture
  std::shared_ptr<FakeRequestRepository> repository = std::make_shared<FakeRequestRepository>();
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  // Members are built in the order they are declared, so this one must stay below the repository
  // and the timers it is given.
  std::shared_ptr<RequestInboundBloc> bloc =
      std::make_shared<RequestInboundBloc>(repository, timers);

  // Closes whichever bloc the fixture holds at the end. Tests that have already closed theirs get
  // a second close() here, so closing twice has to be harmless.
  void TearDown() override { bloc->close(); }

  // Adds one page behind those already waiting; successive queries take them in that order. The
  // total stays 100 whatever the rows are, and the end flag is only what the caller passes, not
  // worked out from the row count. Row ids are the prefix and an index from 0, as in b0.
  void queuePage(const char* prefix, int rows, bool end = false) {
    repository->pages.push_back(
        {.transactions = requestRows(prefix, rows), .total = 100, .hasReachedMax = end});
  }
  // Reads the list and the ids without checking them, so it suits only states whose rows carry an
  // id.
  std::vector<QString> shownIds() const {
    std::vector<QString> ids;
    for (const auto& row : *bloc->state().requestTransactions) ids.push_back(*row.id);
    return ids;
  }
  // Page 1 is a refresh and no page means the next one after the page shown. Adding the event only
  // starts the delay; the query goes out once the test moves the timers on by 500 ms.
  void load(std::optional<int> page, Completion callback = nullptr, bool isLoading = false) {
    bloc->add(GetRequestTransactionEvent{
        .isLoading = isLoading, .page = page, .callback = std::move(callback)});
  }
};

TEST_F(RequestInboundBlocTest, CopiesKeepWhatIsNotGivenAndOnlyTheNullableOneClearsAFilter) {
  const RequestInboundState first;
  EXPECT_EQ(first.page, 1);
  EXPECT_EQ(first.pageSize, 10);
  const RequestInboundState filtered = first.copyWith(
      RequestInboundStatus::success,
      {.filter = u"NHAP"_s, .selectedTransactionType = TransactionTypeEnum::unknown});
  // An empty optional handed to copyWith means "not given", which is why this copy keeps NHAP and
  // why copyWith alone cannot clear a filter.
  EXPECT_EQ(filtered.copyWith(RequestInboundStatus::loading).filter, u"NHAP"_s);
  // Here an optional sits inside another: the outer one says whether the field is given, the inner
  // one is the new value. A given but empty inner value clears the field, while a field left out,
  // as in the empty braces below, keeps what it had.
  const RequestInboundState cleared =
      filtered.copyWithNullable({.filter = std::optional<QString>(),
                                 .selectedTransactionType = std::optional<TransactionTypeEnum>()});
  EXPECT_FALSE(cleared.filter);
  EXPECT_FALSE(cleared.selectedTransactionType);
  EXPECT_EQ(cleared.status, RequestInboundStatus::success);
  EXPECT_EQ(filtered.copyWithNullable({}), filtered);
  // Lists compare item by item.
  EXPECT_EQ(first.copyWith(RequestInboundStatus::initial,
                           {.requestTransactions = makeSharedList(requestRows("r", 2))}),
            first.copyWith(RequestInboundStatus::initial,
                           {.requestTransactions = makeSharedList(requestRows("r", 2))}));
}

TEST_F(RequestInboundBlocTest, TheFirstPageOfAnEmptyListSucceedsWithoutRowsAndAtTheEnd) {
  Answers answers;
  std::vector<RequestInboundStatus> statuses;
  // Declared after the list its listener writes to, so it is destroyed before that list.
  const Subscription watching =
      bloc->listen([&](const RequestInboundState& s) { statuses.push_back(s.status); });
  load(1, answers.callback(), true);
  // The two steps pin the delay from both sides: nothing is sent at 499 ms and the query goes out
  // at 500 ms.
  timers->advance(499ms);
  EXPECT_TRUE(repository->pageQueries.empty());
  timers->advance(1ms);
  ASSERT_EQ(repository->pageQueries.size(), 1u);
  const auto& query = repository->pageQueries[0];
  EXPECT_EQ(query.limit, 10);
  // The start is a row offset taken from the page number and the page size of 10: page 1 starts at
  // 0, page 2 at 10 and page 3 at 20.
  EXPECT_EQ(query.start, 0);
  EXPECT_EQ(query.sort, u"createdAt:desc"_s);
  EXPECT_FALSE(query.filter || query.objectId || query.status || query.type);
  // Just two entries: subscribing does not replay the state that was current before the load.
  EXPECT_EQ(statuses, (std::vector{RequestInboundStatus::loading, RequestInboundStatus::success}));
  EXPECT_TRUE(bloc->state().requestTransactions->empty());
  EXPECT_TRUE(bloc->state().hasReachMax);
  EXPECT_EQ(answers.got, (std::vector<std::optional<QString>>{std::nullopt}));
}

TEST_F(RequestInboundBlocTest, FilterChangesAreStoredAtOnceAndABurstSendsOneQueryWithAllOfThem) {
  // Each filter event starts the delay anew. The last ones arrive at 400 ms, so the query leaves
  // at 900 ms and not at 500 ms after the first.
  bloc->add(SetRequestTransactionFilterEvent{u"nhap"_s});
  timers->advance(200ms);
  bloc->add(
      SetRequestTransactionTypeEvent{TransactionTypeEnum::transferFromWarehousesToWarehouses});
  timers->advance(200ms);
  bloc->add(SetRequestTransactionStatusEvent{RequestTransactionStatusEnum::approved});
  bloc->add(SetRequestVendorOrWarehouseIdEvent{u"w1"_s});
  // The state already holds the new values while the query is still waiting, so a view can show
  // the chosen filters at once.
  EXPECT_EQ(bloc->state().filter, u"nhap"_s);
  EXPECT_EQ(bloc->state().selectedTransactionStatus, RequestTransactionStatusEnum::approved);
  timers->advance(499ms);
  EXPECT_TRUE(repository->pageQueries.empty());
  timers->advance(1ms);
  ASSERT_EQ(repository->pageQueries.size(), 1u);
  const auto& query = repository->pageQueries[0];
  // A changed filter starts over from the first page, because an offset into the former result
  // would mean nothing in the new one.
  EXPECT_EQ(query.start, 0);
  EXPECT_EQ(query.filter, u"nhap"_s);
  EXPECT_EQ(query.type, TransactionTypeEnum::transferFromWarehousesToWarehouses);
  EXPECT_EQ(query.status, RequestTransactionStatusEnum::approved);
  EXPECT_EQ(query.objectId, u"w1"_s);

  // Cleared selections are left out; an empty search text still travels, as it is.
  bloc->add(SetRequestTransactionTypeEvent{std::nullopt});
  bloc->add(SetRequestTransactionStatusEvent{std::nullopt});
  bloc->add(SetRequestVendorOrWarehouseIdEvent{std::nullopt});
  // QString() still fills the optional, so the filter counts as given though it has no characters.
  // The three events above carry no value at all, and their fields are therefore missing from the
  // query.
  bloc->add(SetRequestTransactionFilterEvent{QString()});
  timers->advance(500ms);
  ASSERT_EQ(repository->pageQueries.size(), 2u);
  const auto& cleared = repository->pageQueries[1];
  EXPECT_FALSE(cleared.type || cleared.status || cleared.objectId);
  ASSERT_TRUE(cleared.filter);
  EXPECT_TRUE(cleared.filter->isEmpty());
}

TEST_F(RequestInboundBlocTest, LaterPagesAppendFromTheirStartARefreshReplacesAndAnEmptyPageEnds) {
  // Four pages for four loads: two full ones, an empty one flagged as the end, and the short one
  // that answers the refresh.
  queuePage("a", 10);
  queuePage("b", 10);
  queuePage("c", 0, true);
  queuePage("d", 3);
  load(1);
  timers->advance(500ms);
  load(std::nullopt);
  timers->advance(500ms);
  EXPECT_EQ(repository->pageQueries.back().start, 10);
  EXPECT_EQ(bloc->state().page, 2);
  EXPECT_EQ(shownIds().size(), 20u);
  // Index 10 is the first row after the ten of page 1, so b0 there shows that the second page went
  // behind the first.
  EXPECT_EQ(shownIds()[10], u"b0"_s);
  EXPECT_FALSE(bloc->state().hasReachMax);

  // A load-more does not show loading unless asked; an empty page keeps the rows.
  std::vector<RequestInboundStatus> statuses;
  // Subscribed only after two loads have finished, so the list records the third load alone.
  const Subscription watching =
      bloc->listen([&](const RequestInboundState& s) { statuses.push_back(s.status); });
  load(std::nullopt);
  timers->advance(500ms);
  EXPECT_EQ(repository->pageQueries.back().start, 20);
  EXPECT_EQ(statuses, std::vector{RequestInboundStatus::success});
  EXPECT_EQ(shownIds().size(), 20u);
  EXPECT_TRUE(bloc->state().hasReachMax);

  // Having reached the end does not block a refresh. Its page is not flagged as the end, so the
  // flag set by the empty page goes back to false.
  load(1);
  timers->advance(500ms);
  EXPECT_EQ(repository->pageQueries.back().start, 0);
  EXPECT_EQ(shownIds(), (std::vector{u"d0"_s, u"d1"_s, u"d2"_s}));
  EXPECT_EQ(bloc->state().page, 1);
  EXPECT_FALSE(bloc->state().hasReachMax);
}

TEST_F(RequestInboundBlocTest, LoadsAskedWithinTheDelayJoinOneLoadThatAnswersEachCallback) {
  struct Case {
    const char* name;
    // The fixture comes in as an argument and not as a capture, so t.bloc is looked up when the
    // case runs and is the bloc made for that case.
    std::function<void(RequestInboundBlocTest&, Answers&)> ask;
    // A load-more expects 10 even though nothing has been loaded yet: the initial state stands on
    // page 1, so the next page is 2.
    int expectedStart;
    std::size_t expectedAnswers;
    bool showsLoading;
  };
  const std::vector<Case> cases = {
      {"a refresh then a load-more",
       [](RequestInboundBlocTest& t, Answers& a) {
         // The second request at 300 ms moves the load to 800 ms. The joined load still starts at
         // 0, since a refresh outweighs a load-more.
         t.load(1, a.callback());
         t.timers->advance(300ms);
         t.load(std::nullopt, a.callback());
       },
       0, 2, true},
      {"a load-more then a refresh",
       [](RequestInboundBlocTest& t, Answers& a) {
         // The same pair in the other order gives the same result, so it is not simply the last
         // request that wins.
         t.load(std::nullopt, a.callback());
         t.load(1, a.callback());
       },
       0, 2, true},
      {"a refresh then a filter change",
       [](RequestInboundBlocTest& t, Answers& a) {
         // The filter event brings no callback, so one answer is expected. The refresh callback
         // must survive being joined by it.
         t.load(1, a.callback());
         t.timers->advance(100ms);
         t.bloc->add(SetRequestTransactionFilterEvent{u"x"_s});
       },
       0, 1, true},
      {"two load-mores, one asking for loading",
       [](RequestInboundBlocTest& t, Answers& a) {
         // The wish to show loading comes with the first request only and has to outlast the
         // second, which does not ask for it.
         t.load(std::nullopt, a.callback(), true);
         t.load(std::nullopt, a.callback());
       },
       10, 2, true},
      {"two plain load-mores",
       [](RequestInboundBlocTest& t, Answers& a) {
         t.load(std::nullopt, a.callback());
         t.load(std::nullopt, a.callback());
       },
       10, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A repository per case keeps the query count to that case. The timers are shared by all
    // cases, which is why each one closes its bloc at the end.
    repository = std::make_shared<FakeRequestRepository>();
    bloc = std::make_shared<RequestInboundBloc>(repository, timers);
    Answers answers;
    std::vector<RequestInboundStatus> statuses;
    const Subscription watching =
        bloc->listen([&](const RequestInboundState& s) { statuses.push_back(s.status); });
    c.ask(*this, answers);
    timers->advance(500ms);
    ASSERT_EQ(repository->pageQueries.size(), 1u);
    EXPECT_EQ(repository->pageQueries[0].start, c.expectedStart);
    // A vector built from a count holds that many empty optionals, here one success for each
    // callback handed in.
    EXPECT_EQ(answers.got, std::vector<std::optional<QString>>(c.expectedAnswers));
    // Joined requests show loading once, not once per request.
    EXPECT_EQ(std::ranges::count(statuses, RequestInboundStatus::loading), c.showsLoading ? 1 : 0);
    // Waits well past the delay, so a timer left over from a joined request would show up as a
    // second query.
    timers->advance(2s);
    EXPECT_EQ(repository->pageQueries.size(), 1u);
    bloc->close();
  }
}

TEST_F(RequestInboundBlocTest, ALoadReplacedWhileItRunsHandsOnItsCallbacksAndItsRowsAreNeverShown) {
  CoroGate slow, fast;
  // Queries take the gates in order: the first waits at slow and the second at fast. The second
  // can therefore finish first.
  repository->pageGates = {&slow, &fast};
  queuePage("old", 4);
  queuePage("new", 2);
  Answers first, second;
  load(1, first.callback());
  timers->advance(500ms);
  // The delay of the first load is over and its query is waiting at the gate, so this request does
  // not join it but replaces it.
  load(1, second.callback());
  timers->advance(500ms);
  ASSERT_EQ(repository->pageQueries.size(), 2u);
  fast.open();
  EXPECT_EQ(shownIds(), (std::vector{u"new0"_s, u"new1"_s}));
  // The first callback is answered although its own query still waits at the gate: the load that
  // took over answers for both.
  EXPECT_EQ(first.got, std::vector<std::optional<QString>>(1));
  EXPECT_EQ(second.got, std::vector<std::optional<QString>>(1));
  // The late result must change nothing: the old rows stay out and neither callback is called a
  // second time. Opening the gate also lets the first query end while the local gate still exists.
  slow.open();
  EXPECT_EQ(shownIds(), (std::vector{u"new0"_s, u"new1"_s}));
  EXPECT_EQ(first.got.size(), 1u);
  EXPECT_EQ(second.got.size(), 1u);
}

// A load that raises and a page the repository could not read fail alike: the callback gets a
// text, the rows stay, the status is failure (a page that could not be read is not the end).
TEST_F(RequestInboundBlocTest, AFailedLoadAnswersATextKeepsTheRowsAndMarksFailure) {
  const struct {
    const char* name;
    const char* thrown;  // none: the page comes back marked failed
    std::optional<int> page;
    // A raised text reaches the callback unchanged, while a page marked as failed carries no text
    // and is answered with the fixed word error.
    const char* text;
  } cases[] = {{"a raised next page", "socket closed", std::nullopt, "socket closed"},
               {"a next page not read", nullptr, std::nullopt, "error"},
               {"a first page not read", nullptr, 1, "error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A holder of its own per case.
    bloc->close();
    repository = std::make_shared<FakeRequestRepository>();
    bloc = std::make_shared<RequestInboundBloc>(repository, timers);
    // Ten rows are loaded before the failure, so there is something that the failed load could
    // wrongly drop.
    queuePage("a", 10);
    load(1);
    timers->advance(500ms);
    // Set only now, as the first load has to succeed.
    if (c.thrown)
      repository->pageThrows = c.thrown;
    else
      repository->pages.push_back({.hasReachedMax = true, .failed = true});
    Answers answers;
    std::vector<RequestInboundStatus> statuses;
    const Subscription watching = bloc->listen([&](const RequestInboundState& s) {
      statuses.push_back(s.status);
      // The callback comes before the failed state.
      if (s.status == RequestInboundStatus::failure) EXPECT_EQ(answers.got.size(), 1u);
    });
    load(c.page, answers.callback());
    timers->advance(500ms);
    EXPECT_EQ(answers.got, (std::vector<std::optional<QString>>{QString::fromLatin1(c.text)}));
    std::vector<RequestInboundStatus> expected{RequestInboundStatus::failure};
    // Only the refresh shows loading first; a plain load-more goes straight to failure.
    if (c.page == 1) expected.insert(expected.begin(), RequestInboundStatus::loading);
    EXPECT_EQ(statuses, expected);
    // The page number moves on only with a page that was read, so the next load-more asks for page
    // 2 again.
    EXPECT_EQ(bloc->state().page, 1);
    EXPECT_EQ(shownIds().size(), 10u);
    // The failed page was queued with its end flag set, so this holds only if the flags of a
    // failed page are ignored. Otherwise the list would stop asking for more after one failed
    // read.
    EXPECT_FALSE(bloc->state().hasReachMax) << "a page not read is not the end";
  }
}

TEST_F(RequestInboundBlocTest, ClosingDuringTheDelaySendsNothing) {
  Answers answers;
  load(1, answers.callback());
  // The request is still waiting for its delay here. The second that follows is twice that delay,
  // enough for a timer that outlived the close to fire.
  bloc->close();
  timers->advance(1s);
  EXPECT_TRUE(repository->pageQueries.empty());
  EXPECT_EQ(timers->pending(), 0u);
}

TEST_F(RequestInboundBlocTest, ARemovalAnswersNoneErrorOrTheThrownTextAndLeavesTheState) {
  struct Case {
    bool answer;
    const char* throws;
    std::optional<QString> expected;
  };
  // In the last case the repository would agree, but the raised text takes precedence over its
  // answer.
  for (const Case& c : {Case{true, nullptr, std::nullopt}, Case{false, nullptr, u"error"_s},
                        Case{true, "timed out", u"timed out"_s}}) {
    repository->writeAnswer = c.answer;
    repository->writeThrows = c.throws;
    const RequestInboundState before = bloc->state();
    Answers answers;
    bloc->add(DeleteRequestInboundEvent{u"r7"_s, answers.callback()});
    // No timer is moved: unlike page loads, a removal has no delay and is answered by the time
    // add() returns.
    EXPECT_EQ(answers.got, (std::vector<std::optional<QString>>{c.expected}));
    EXPECT_EQ(bloc->state(), before);
  }
  // The fake notes the id even when it refuses or raises, so three entries mean that each case
  // reached the repository.
  EXPECT_EQ(repository->deleted, std::vector<QString>(3, u"r7"_s));
  // A removal does not reload the list by itself; the rows stay until a load is asked for.
  EXPECT_TRUE(repository->pageQueries.empty());
}

TEST_F(RequestInboundBlocTest, AReportAddressComesAsUrlOrAsAnError) {
  struct Case {
    const char* name;
    ReportResult result;
    const char* throws;
    // Each case fills either the address or the error, never both. An empty path counts as no
    // path.
    std::optional<QString> url;
    std::optional<QString> error;
  };
  const std::vector<Case> cases = {
      {"a path",
       {.path = u"http://127.0.0.1/r.xlsx"_s},
       nullptr,
       u"http://127.0.0.1/r.xlsx"_s,
       std::nullopt},
      {"no path", {}, nullptr, std::nullopt, u"error"_s},
      {"an empty path", {.path = QString()}, nullptr, std::nullopt, u"error"_s},
      {"the repository's text",
       {.error = u"report_busy"_s},
       nullptr,
       std::nullopt,
       u"report_busy"_s},
      {"thrown", {}, "bad answer", std::nullopt, u"bad answer"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    repository->report = c.result;
    repository->reportThrows = c.throws;
    std::vector<ReportPathOutcome> got;
    bloc->add(GetReportPathEvent{u"r1"_s, [&](const ReportPathOutcome& o) { got.push_back(o); }});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].url, c.url);
    EXPECT_EQ(got[0].error, c.error);
    // The event names only the request; the kind of report is a fixed word added by the bloc.
    EXPECT_EQ(repository->reportReads.back(),
              std::make_pair(u"r1"_s, u"request_transaction_items"_s));
  }
}

}  // namespace request_inbound_bloc_test
