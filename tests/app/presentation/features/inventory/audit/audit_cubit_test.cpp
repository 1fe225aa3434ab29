// The stock-take list holder over a recording repository: paging, the three filters, failures,
// appending, overlapping loads, and delete and balance answering without touching the state.
#include <gtest/gtest.h>

#include "app/presentation/features/inventory/audit/bloc/audit_cubit.h"
#include "tests/app/presentation/features/inventory/audit_fakes.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora_test;

namespace zelmora {
namespace audit_cubit_test {

using namespace audit_test;

// A row without an id gives an empty string instead of being skipped, so the length of the result
// equals the number of rows.
QStringList idsOf(const AuditState& state) {
  QStringList ids;
  for (const AuditModel& audit : *state.auditList) ids << audit.id.value_or(QString());
  return ids;
}

class AuditCubitTest : public ::testing::Test {
 protected:
  // The ids count from zero, a0 to a24, so at ten rows a page the second page starts at a10 and
  // the third at a20.
  AuditCubitTest() { audits->fill(25); }
  std::shared_ptr<RecordingAudits> audits = std::make_shared<RecordingAudits>();
  std::shared_ptr<AuditCubit> cubit = std::make_shared<AuditCubit>(audits);
  int emits = 0;
  // Members are initialised in the order they are declared: the cubit needs audits, and this
  // listener needs both emits and the cubit. Moving it up would break that.
  Subscription counting = cubit->listen([this](const AuditState&) { ++emits; });
};

TEST_F(AuditCubitTest, PagesOfTwentyFiveAtTenEndWhereTheServerSays) {
  struct Case {
    int page;
    int start;
    int rows;
    bool reachMax;
  };
  // The start is (page - 1) * 10. Page 2 ends at row 20 of 25, so more follow; page 3 brings the
  // last 5 and reaches the end; page 4 starts past it and is an empty success, not a failure.
  // Going back to page 1 last shows that the end mark is taken back and that the rows are
  // replaced.
  for (const Case& c : {Case{2, 10, 10, false}, Case{3, 20, 5, true}, Case{4, 30, 0, true},
                        Case{1, 0, 10, false}}) {
    SCOPED_TRACE(c.page);
    runTask(cubit->loadPage(c.page));
    const AuditQuery& sent = audits->queries.back();
    EXPECT_EQ(sent.start, c.start);
    EXPECT_EQ(sent.limit, 10);
    EXPECT_EQ(sent.sort, u"createdAt:desc"_s);
    EXPECT_EQ(cubit->state().auditList->size(), static_cast<std::size_t>(c.rows));
    EXPECT_EQ(cubit->state().hasReachMax, c.reachMax);
    EXPECT_EQ(cubit->state().pageIndex, c.page);
    EXPECT_EQ(cubit->state().total, 25);
    EXPECT_EQ(cubit->state().status, AuditStatus::success);
  }
}

TEST_F(AuditCubitTest, PageZeroSendsNothingAndANewSizeRestartsAtPageOneWithTheFilters) {
  // Pages below 1 return before the repository is asked, and without publishing a state.
  runTask(cubit->loadPage(0));
  runTask(cubit->loadPage(-3));
  EXPECT_TRUE(audits->queries.empty());
  EXPECT_EQ(emits, 0);

  runTask(cubit->fetchAudit(1, {.appendOnLoadMore = false,
                                .filterStringFn = [] { return std::optional(u"KK"_s); },
                                .warehouseIdFn = [] { return std::optional(u"w2"_s); }}));
  // Moves off page 1 first, so that the restart caused by the new size can be seen. This load
  // passes no filters and relies on the stored ones.
  runTask(cubit->loadPage(3));
  runTask(cubit->changePageSize(20));
  const AuditQuery& sent = audits->queries.back();
  EXPECT_EQ(sent.start, 0);
  EXPECT_EQ(sent.limit, 20);
  EXPECT_EQ(sent.filter, u"KK"_s);
  EXPECT_EQ(sent.warehouseId, u"w2"_s);
  EXPECT_EQ(cubit->state().pageIndex, 1);
  EXPECT_EQ(cubit->state().pageSize, 20);
  EXPECT_EQ(idsOf(cubit->state()).size(), 20);
}

TEST_F(AuditCubitTest, AStatusPickIsSentAndStoredAndClearingItSendsNone) {
  // Filters are passed as functions to tell three cases apart: no function keeps the stored
  // filter, a function giving a value replaces it, and a function giving nullopt clears it. A
  // plain optional could not separate the first from the last.
  runTask(cubit->fetchAudit(1, {.appendOnLoadMore = false, .statusFn = [] {
                                  return std::optional(StatusAuditEnum::balance);
                                }}));
  EXPECT_EQ(audits->queries.back().status, StatusAuditEnum::balance);
  EXPECT_EQ(value(*audits->queries.back().status), u"balance"_s);
  EXPECT_EQ(cubit->state().statusFilter, StatusAuditEnum::balance);

  // A load without a status function keeps the pick.
  runTask(cubit->loadPage(2));
  EXPECT_EQ(audits->queries.back().status, StatusAuditEnum::balance);

  runTask(cubit->fetchAudit(
      1, {.appendOnLoadMore = false, .statusFn = [] { return std::optional<StatusAuditEnum>(); }}));
  EXPECT_FALSE(audits->queries.back().status);
  EXPECT_FALSE(cubit->state().statusFilter);
  // An empty search text is sent as the empty text, not left out.
  runTask(cubit->fetchAudit(1, {.filterStringFn = [] { return std::optional(QString()); }}));
  ASSERT_TRUE(audits->queries.back().filter);
  EXPECT_TRUE(audits->queries.back().filter->isEmpty());
}

TEST_F(AuditCubitTest, AThrowingLoadKeepsTheListAndItsTextUntilTheNextSuccess) {
  runTask(cubit->loadPage(1));
  const QStringList before = idsOf(cubit->state());
  audits->failWith = "server went away";
  // Asks for another page and a new filter at once, so a value stored before the answer arrived
  // would show up in the checks below.
  runTask(cubit->fetchAudit(2, {.filterStringFn = [] { return std::optional(u"x"_s); }}));
  EXPECT_EQ(cubit->state().status, AuditStatus::failure);
  EXPECT_EQ(cubit->state().errorMessage, u"server went away"_s);
  EXPECT_EQ(idsOf(cubit->state()), before);
  EXPECT_EQ(cubit->state().pageIndex, 1);
  EXPECT_FALSE(cubit->state().filterString);  // the filter of a failed load is not stored

  audits->failWith = nullptr;
  runTask(cubit->loadPage(1));
  EXPECT_EQ(cubit->state().status, AuditStatus::success);
  EXPECT_FALSE(cubit->state().errorMessage);
}

TEST_F(AuditCubitTest, LoadingKeepsTheRowsAndPageTwoAppendsOnlyWhenAsked) {
  runTask(cubit->loadPage(1));
  CoroGate gate;
  // The next load takes this gate and waits at it until it is opened.
  audits->gates.push_back(&gate);
  // start() returns while the load is still waiting, where runTask() would run it to its end.
  // Without options a page after the first is appended: 10 rows and 10 more make 20, with a10 at
  // index 10.
  auto appending = start(cubit->fetchAudit(2));
  EXPECT_EQ(cubit->state().status, AuditStatus::loading);
  EXPECT_EQ(cubit->state().auditList->size(), 10u);  // the old rows while the page loads
  gate.open();
  ASSERT_TRUE(appending->done);
  EXPECT_EQ(idsOf(cubit->state()).size(), 20);
  EXPECT_EQ(idsOf(cubit->state()).at(10), u"a10"_s);

  runTask(cubit->fetchAudit(1));  // page 1 replaces, whatever the flag
  EXPECT_EQ(idsOf(cubit->state()).size(), 10);
  runTask(cubit->fetchAudit(3, {.appendOnLoadMore = false}));
  EXPECT_EQ(idsOf(cubit->state()).first(), u"a20"_s);
  EXPECT_EQ(idsOf(cubit->state()).size(), 5);
}

TEST_F(AuditCubitTest, OfOverlappingLoadsTheLastStartedDecidesAlsoOverAFailure) {
  for (const bool firstFails : {false, true}) {
    SCOPED_TRACE(firstFails ? "the superseded load throws" : "the superseded load answers");
    // A fresh holder for each pass, so the state left by the first pass cannot satisfy the checks
    // of the second.
    auto holder = std::make_shared<AuditCubit>(audits);
    CoroGate first, second;
    // Gates are handed out in the order the loads start: the older load waits at first, the newer
    // at second.
    audits->gates = {&first, &second};
    auto older = start(holder->fetchAudit(
        1, {.appendOnLoadMore = false, .filterStringFn = [] { return std::optional(u"a"_s); }}));
    auto newer = start(holder->fetchAudit(
        3, {.appendOnLoadMore = false, .filterStringFn = [] { return std::optional(u"ab"_s); }}));
    // The newer load answers first. The older one ends afterwards, and neither its rows, its
    // filter nor its error may replace what the newer one stored.
    second.open();
    // Set once the newer load is through, so that the older one alone meets the failure.
    audits->failWith = firstFails ? "late failure" : nullptr;
    first.open();
    // The repository is shared by both passes, so the failure has to be taken back.
    audits->failWith = nullptr;
    ASSERT_TRUE(older->done && newer->done);
    EXPECT_EQ(holder->state().filterString, u"ab"_s);
    EXPECT_EQ(holder->state().pageIndex, 3);
    EXPECT_EQ(idsOf(holder->state()).first(), u"a20"_s);
    EXPECT_EQ(holder->state().status, AuditStatus::success);
    EXPECT_FALSE(holder->state().errorMessage);
  }
}

TEST_F(AuditCubitTest, DeleteAndBalancePassTheServersAnswerAndLeaveTheState) {
  runTask(cubit->loadPage(1));
  const AuditState before = cubit->state();
  const int emitsBefore = emits;
  struct Case {
    std::optional<bool> server;
    bool expected;
  };
  // A missing answer from the server counts as a refusal.
  for (const Case& c : {Case{true, true}, Case{false, false}, Case{std::nullopt, false}}) {
    audits->writeAnswer = c.server;
    EXPECT_EQ(runTask(cubit->onDeleteAudit(u"a1"_s)), c.expected);
    EXPECT_EQ(runTask(cubit->onBalanceAudit(u"a2"_s)), c.expected);
  }
  EXPECT_EQ(audits->deleted, QStringList({u"a1"_s, u"a1"_s, u"a1"_s}));
  EXPECT_EQ(audits->balanced, QStringList({u"a2"_s, u"a2"_s, u"a2"_s}));
  EXPECT_EQ(cubit->state(), before);
  // Comparing the states alone would miss an equal state being published again, so the emits are
  // counted as well.
  EXPECT_EQ(emits, emitsBefore);
}

TEST_F(AuditCubitTest, AClosedHolderPublishesNothingAfterItsAnswer) {
  CoroGate gate;
  audits->gates.push_back(&gate);
  auto load = start(cubit->loadPage(1));
  const int emitsBefore = emits;
  cubit->close();
  // Taken before the reset, as it is the way left to see whether the holder is still alive.
  std::weak_ptr<AuditCubit> weak = cubit;
  cubit.reset();
  EXPECT_FALSE(weak.expired());  // the load holds it while it waits
  gate.open();
  ASSERT_TRUE(load->done);
  EXPECT_EQ(emits, emitsBefore);
  // The waiting load was the last owner, so its end frees the holder.
  EXPECT_TRUE(weak.expired());
}

}  // namespace audit_cubit_test
}  // namespace zelmora
