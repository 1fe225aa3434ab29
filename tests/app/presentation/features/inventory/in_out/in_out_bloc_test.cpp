// The executed movements' filter, its date range and the desktop list holder over a repository
// whose answers are held by gates.

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtTest/QTest>

#include <deque>
#include <memory>
#include <stdexcept>

#include "app/data/repositories/inventory/movement_repositories.h"
#include "app/presentation/features/inventory/in_out/bloc/in_out_bloc.h"
#include "tests/app/presentation/features/inventory/in_out_fakes.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

using inventory::TransactionTypeEnum;
using namespace Qt::Literals::StringLiterals;

// 2026-03-10T09:30:00Z.
constexpr qint64 kInOutNow = 1773135000LL * 1000000;

// The dates are passed as text and parsed here on demand. Text without a trailing Z is read as
// local time, so the result depends on the time zone set when this is called.
DateTime inOutAt(const char* text) {
  return DateTime::parse(text);
}

TEST(InvInOutFilter, TheDateRangeAsTheServerReadsIt) {
  FixedClock clock(kInOutNow);
  // The table holds plain text instead of parsed dates so that each row can be parsed under its
  // own zone. A null pointer leaves that side of the filter unset. The zone strings are in POSIX
  // form, where the sign is reversed: ICT-7 is seven hours ahead of UTC, so 09:30Z is written as
  // 16:30.
  const struct {
    const char* tz;
    const char* what;
    const char* from;  // none: no start
    const char* to;
    std::optional<std::vector<QString>> range;
  } cases[] = {
      {"UTC0", "no dates, no range", nullptr, nullptr, std::nullopt},
      {"UTC0", "only the end: from the epoch", nullptr, "2026-03-01T08:00:00.000",
       std::vector<QString>{u"1970-01-01T00:00:00.000"_s, u"2026-03-01T08:00:00.000"_s}},
      {"ICT-7", "only the end: from the epoch in local time", nullptr, "2026-03-01T08:00:00.000",
       std::vector<QString>{u"1970-01-01T07:00:00.000"_s, u"2026-03-01T08:00:00.000"_s}},
      {"UTC0", "only the start: up to now", "2026-03-01T08:00:00.000", nullptr,
       std::vector<QString>{u"2026-03-01T08:00:00.000"_s, u"2026-03-10T09:30:00.000"_s}},
      {"ICT-7", "only the start: up to now in local time", "2026-03-01T08:00:00.000", nullptr,
       std::vector<QString>{u"2026-03-01T08:00:00.000"_s, u"2026-03-10T16:30:00.000"_s}},
      {"ICT-7", "a UTC date is written in local time", "2026-03-01T01:00:00.000Z",
       "2026-03-02T01:00:00.000Z",
       std::vector<QString>{u"2026-03-01T08:00:00.000"_s, u"2026-03-02T08:00:00.000"_s}},
      {"UTC0", "microseconds only when not zero", "2026-03-01T08:00:00.123456",
       "2026-03-01T09:00:00.120",
       std::vector<QString>{u"2026-03-01T08:00:00.123456"_s, u"2026-03-01T09:00:00.120"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The zone must be in place before the dates are parsed and the range is written, as both
    // steps use local time. With ICT-7, 01:00Z has to come out as 08:00.
    zelmora_test::ScopedTimeZone zone(c.tz);
    InvInOutFilter filter;
    if (c.from) filter.fromDate = inOutAt(c.from);
    if (c.to) filter.toDate = inOutAt(c.to);
    EXPECT_EQ(dateRangeFromFilter(filter, clock), c.range);
  }
}

// The two copy methods differ in how they take an empty value. copyWith cannot clear a field,
// because an empty or absent value there means "no change". copyWithNullable takes a function per
// field: no function keeps the field, and a function's result replaces it even when that result is
// nothing.
TEST(InvInOutFilter, CopyWithKeepsAndCopyWithNullableClears) {
  InvInOutFilter base;
  base.transactionType = TransactionTypeEnum::transferFromWarehousesToLost;
  base.ingredientName = u"milk"_s;
  base.fromId = u"wh-1"_s;
  // An empty or absent value keeps the field.
  InvInOutFilter changes;
  changes.ingredientName = QString();
  changes.transactionCode = u"TR-9"_s;
  const InvInOutFilter kept = base.copyWith(changes);
  EXPECT_EQ(kept.ingredientName, u"milk"_s);
  EXPECT_EQ(kept.transactionCode, u"TR-9"_s);
  EXPECT_EQ(kept.transactionType, base.transactionType);
  EXPECT_EQ(kept.fromId, u"wh-1"_s);

  InvInOutFilterNullableChanges clear;
  // This function returns an empty string, not an absent one, and the field must still end up
  // without a value. An emptied text box therefore clears the filter field.
  clear.ingredientName = [] { return std::optional<QString>(QString()); };
  clear.transactionType = [] { return std::optional<TransactionTypeEnum>(); };
  clear.toId = [] { return std::optional<QString>(u"vendor-2"_s); };
  const InvInOutFilter cleared = kept.copyWithNullable(clear);
  EXPECT_FALSE(cleared.ingredientName);
  EXPECT_FALSE(cleared.transactionType);
  EXPECT_EQ(cleared.toId, u"vendor-2"_s);
  EXPECT_EQ(cleared.fromId, u"wh-1"_s) << "an absent function keeps the field";
  EXPECT_EQ(cleared.transactionCode, u"TR-9"_s);
  EXPECT_EQ(InvInOutFilter{}.copyWithNullable({}), InvInOutFilter{});
}

using in_out_test::GatedInOutRepository;
using in_out_test::InOutCall;

class InvInOutBlocTest : public ::testing::Test {
 protected:
  // Closing runs in the destructor body, before the members are destroyed, so the repository, the
  // clock and the zone still exist while the bloc shuts down.
  ~InvInOutBlocTest() override { bloc->close(); }

  // Events are queued, and handling one may queue further steps, so the loop is pumped three
  // times. No time is waited for: an answer held by a gate stays pending after this returns, which
  // the tests rely on.
  void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Needs a list in the state, as the pointer is followed without a check. An empty page gives an
  // empty string.
  QString firstId() const {
    const auto& rows = *bloc->state().transactions;
    return rows.empty() ? QString() : rows.front().transactionId.value_or(QString());
  }

  // The order of the members matters. The bloc fixes its date range when it is created, so the
  // zone, the clock and the repository have to be set up before it.
  zelmora_test::ScopedTimeZone zone{"ICT-7"};
  FixedClock clock{kInOutNow};
  std::shared_ptr<GatedInOutRepository> repository = std::make_shared<GatedInOutRepository>();
  std::shared_ptr<InvInOutBloc> bloc = std::make_shared<InvInOutBloc>(repository, clock);
};

TEST_F(InvInOutBlocTest, TheFirstPageAsksForTheLastThirtyDaysToTheSecond) {
  // Created at 16:30 local: the range is not aligned to a day.
  EXPECT_EQ(bloc->state().filter.toDate, DateTime::fromMicrosecondsSinceEpoch(kInOutNow));
  // 30 days of 86,400 seconds are 2,592,000 seconds.
  EXPECT_EQ(bloc->state().filter.toDate->difference(*bloc->state().filter.fromDate),
            std::chrono::seconds(2'592'000));
  bloc->add(GetTransactionsEvent{.page = 1});
  settle();
  ASSERT_EQ(repository->calls.size(), 1u);
  // A copy, not a reference: the second load appends to the same vector, which may move its
  // elements, and this call is compared with it at the end.
  const InOutCall call = repository->calls[0];
  EXPECT_EQ(call.limit, 10);
  EXPECT_EQ(call.start, 0);
  EXPECT_EQ(call.sort, u"createdAt:desc"_s);
  EXPECT_EQ(call.dateRange,
            (std::vector<QString>{u"2026-02-08T16:30:00.000"_s, u"2026-03-10T16:30:00.000"_s}));
  EXPECT_FALSE(call.fromId || call.toId || call.ingredientName || call.transactionCode ||
               call.transactionType);
  EXPECT_EQ(bloc->state().status, InvInOutStatus::success);
  EXPECT_EQ(bloc->state().total, 30);

  // A later load keeps the range fixed at creation.
  clock.advance(3'600'000'000LL);
  // The clock is now one hour on. A range worked out for each load would end at 17:30 and no
  // longer match the first call.
  bloc->add(GetTransactionsEvent{.page = 2});
  settle();
  EXPECT_EQ(repository->calls[1].dateRange, call.dateRange);
}

TEST_F(InvInOutBlocTest, APageSizeStartsAtPageOneAndLaterPagesSkipWhole) {
  bloc->add(GetTransactionsEvent{.page = 3});
  settle();
  // The page sent along with a new size is used as it is: page 3 of 50 starts at row (3 - 1) * 50
  // = 100. Going back to page 1 is up to the sender, as the next event does.
  bloc->add(GetTransactionsEvent{.page = 3, .take = 50});
  settle();
  bloc->add(GetTransactionsEvent{.page = 1, .take = 50});
  settle();
  // No size is given here, so the 50 from the previous load still applies and the start is (2 - 1)
  // * 50 = 50.
  bloc->add(GetTransactionsEvent{.page = 2});
  settle();
  ASSERT_EQ(repository->calls.size(), 4u);
  EXPECT_EQ(repository->calls[0].start, 20);
  EXPECT_EQ(repository->calls[1].limit, 50);
  EXPECT_EQ(repository->calls[1].start, 100);
  EXPECT_EQ(repository->calls[2].start, 0);
  EXPECT_EQ(repository->calls[3].limit, 50);
  EXPECT_EQ(repository->calls[3].start, 50);
  EXPECT_EQ(bloc->state().page, 2);
  EXPECT_EQ(bloc->state().take, 50);
}

TEST_F(InvInOutBlocTest, ALaterPageShowsNoLoadingAndAFailureKeepsTheRows) {
  bloc->add(GetTransactionsEvent{.page = 3});
  settle();
  // The fake names its rows by position, so the first row of page 3 with 10 per page is t-20.
  ASSERT_EQ(firstId(), u"t-20"_s);
  std::vector<InvInOutStatus> seen;
  auto listening = bloc->listen([&](const InvInOutState& s) { seen.push_back(s.status); });
  auto gate = std::make_shared<zelmora_test::CoroGate>();
  // Scripted answers are used up in call order. This one is queued after page 3 has loaded, so the
  // load of page 4 takes it.
  repository->answers.push_back({.fail = true, .gate = gate});
  bloc->add(GetTransactionsEvent{.page = 4});
  settle();
  EXPECT_TRUE(seen.empty()) << "no loading while rows are shown";
  gate->open();
  settle();
  EXPECT_EQ(seen, std::vector<InvInOutStatus>{InvInOutStatus::failure});
  EXPECT_EQ(bloc->state().status, InvInOutStatus::failure);
  // The page number changes with the rows, not with the request, so after the failed load of page
  // 4 both still belong to page 3.
  EXPECT_EQ(bloc->state().page, 3);
  EXPECT_EQ(firstId(), u"t-20"_s);
  // Page 1 shows loading first.
  seen.clear();
  bloc->add(GetTransactionsEvent{.page = 1});
  settle();
  EXPECT_EQ(seen, (std::vector<InvInOutStatus>{InvInOutStatus::loading, InvInOutStatus::success}));
  // The callback writes to a local vector by reference, and the bloc outlives this function, so
  // the listening has to end here.
  listening.cancel();
}

TEST_F(InvInOutBlocTest, AFilterIsKeptOnlyOnceItsLoadSucceedsAndSendsOnlyItsFields) {
  bloc->add(GetTransactionsEvent{.page = 1});
  settle();
  const InvInOutFilter before = bloc->state().filter;
  // An event's filter replaces the current one as a whole and is not merged into it. This one has
  // no dates, so the 30 day range of the initial filter is not sent either.
  InvInOutFilter typed;
  typed.ingredientName = u"sua"_s;
  typed.transactionCode = QString();  // empty: not sent
  typed.transactionType = TransactionTypeEnum::importFromVendorsToWarehouses;
  repository->answers.push_back({.fail = true});
  bloc->add(SetInOutFilterEvent{typed});
  settle();
  EXPECT_EQ(bloc->state().status, InvInOutStatus::failure);
  EXPECT_EQ(bloc->state().filter, before);
  const InOutCall failed = repository->calls.back();
  EXPECT_EQ(failed.start, 0);
  EXPECT_EQ(failed.ingredientName, u"sua"_s);
  EXPECT_FALSE(failed.transactionCode);
  EXPECT_FALSE(failed.dateRange) << "the filter has no dates";
  EXPECT_EQ(failed.transactionType, TransactionTypeEnum::importFromVendorsToWarehouses);

  // This load has no scripted answer and succeeds, so the empty filter is stored and takes the
  // place of the initial one with its dates.
  bloc->add(SetInOutFilterEvent{InvInOutFilter{}});
  settle();
  EXPECT_EQ(bloc->state().status, InvInOutStatus::success);
  EXPECT_EQ(bloc->state().filter, InvInOutFilter{});
  const InOutCall& empty = repository->calls.back();
  EXPECT_FALSE(empty.dateRange || empty.fromId || empty.toId || empty.ingredientName ||
               empty.transactionCode || empty.transactionType);
  EXPECT_EQ(empty.limit, 10);
  EXPECT_EQ(empty.sort, u"createdAt:desc"_s);
}

TEST_F(InvInOutBlocTest, ThePageAskedForLastIsTheOneShown) {
  bloc->add(GetTransactionsEvent{.page = 1});
  settle();
  auto three = std::make_shared<zelmora_test::CoroGate>();
  auto four = std::make_shared<zelmora_test::CoroGate>();
  // The gates are handed out in call order, the first to page 3 and the second to page 4. They are
  // then opened in reverse, so the older request is answered last.
  repository->answers.push_back({.gate = three});
  repository->answers.push_back({.gate = four});
  bloc->add(GetTransactionsEvent{.page = 3});
  settle();
  bloc->add(GetTransactionsEvent{.page = 4});
  settle();
  four->open();
  settle();
  EXPECT_EQ(bloc->state().page, 4);
  EXPECT_EQ(firstId(), u"t-30"_s);
  three->open();
  settle();
  EXPECT_EQ(bloc->state().page, 4) << "page 3's late answer is never applied";
  EXPECT_EQ(firstId(), u"t-30"_s);

  // A filter typed while a page loads wins over that page.
  auto page = std::make_shared<zelmora_test::CoroGate>();
  repository->answers.push_back({.gate = page});
  bloc->add(GetTransactionsEvent{.page = 2});
  settle();
  InvInOutFilter typed;
  typed.transactionCode = u"TR"_s;
  // The filter's own load is not gated and finishes at once, back on page 1. Page 2 is released
  // after it and must change neither the filter nor the page.
  bloc->add(SetInOutFilterEvent{typed});
  settle();
  page->open();
  settle();
  EXPECT_EQ(bloc->state().filter, typed);
  EXPECT_EQ(bloc->state().page, 1);
}

}  // namespace
}  // namespace zelmora
