// The phone movements' holder over a gated repository, and the grouping by code with the flat
// model that a later page joins in place.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>

#include <memory>

#include "app/presentation/features/inventory/in_out/bloc/in_out_mobile_bloc.h"
#include "app/presentation/features/inventory/in_out/widgets/in_out_groups.h"
#include "tests/app/presentation/features/inventory/in_out_fakes.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;
using in_out_test::GatedInOutRepository;
using Answer = GatedInOutRepository::Answer;

// 2026-03-10T09:30:00Z.
constexpr qint64 kPhoneNow = 1773135000LL * 1000000;

class InvInOutMobileBlocTest : public ::testing::Test {
 protected:
  // The gates are opened first, so a load still held when a test stops early at a failed ASSERT is
  // not left waiting when the bloc closes.
  ~InvInOutMobileBlocTest() override {
    for (auto& gate : gates) gate->open();
    bloc->close();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // The fixture keeps a share of each gate it hands out, which lets the destructor open those that
  // a test never reached.
  std::shared_ptr<zelmora_test::CoroGate> gate() {
    gates.push_back(std::make_shared<zelmora_test::CoroGate>());
    return gates.back();
  }
  // The ids of the shown rows in list order, with "?" for a row that has none. The state must hold
  // a list.
  QStringList ids() const {
    QStringList out;
    for (const auto& row : *bloc->state().transactions) out << row.transactionId.value_or(u"?"_s);
    return out;
  }
  // The callback's outcomes, in order: "ok" or the error's text.
  InOutCompletion record() {
    // No error means success and is written as "ok". The callbacks share one list, so a test can
    // check both that each request was completed and in which order.
    return [this](std::optional<QString> error) { outcomes << error.value_or(u"ok"_s); };
  }

  // The zone and the clock come before the bloc because its initial filter is computed from the
  // current time on creation.
  zelmora_test::ScopedTimeZone zone{"ICT-7"};
  FixedClock clock{kPhoneNow};
  std::vector<std::shared_ptr<zelmora_test::CoroGate>> gates;
  std::shared_ptr<GatedInOutRepository> repository = std::make_shared<GatedInOutRepository>();
  std::shared_ptr<InvInOutMobileBloc> bloc =
      std::make_shared<InvInOutMobileBloc>(repository, clock);
  QStringList outcomes;
};

TEST_F(InvInOutMobileBlocTest, PagesOfTenAppendUntilTheEndAndAFailureKeepsTheList) {
  EXPECT_EQ(bloc->state().filter.toDate, DateTime::fromMicrosecondsSinceEpoch(kPhoneNow));
  // Four answers for five events: the last request for more comes at the end of the list and must
  // not reach the repository. The total of 25 is reached as 10 + 10 + 5.
  repository->answers = {{.count = 10, .total = 25},
                         {.count = 10, .total = 25},
                         {.fail = true},
                         {.count = 5, .total = 25}};
  bloc->add(LoadInitialTransactionsEvent{});
  settle();
  ASSERT_EQ(repository->calls.size(), 1u);
  EXPECT_EQ(repository->calls[0].start, 0);
  EXPECT_EQ(repository->calls[0].limit, 10);
  EXPECT_EQ(repository->calls[0].sort, u"createdAt:desc"_s);
  EXPECT_TRUE(repository->calls[0].dateRange.has_value()) << "the last 30 days";
  EXPECT_EQ(bloc->state().status, InvInOutMobileStatus::success);
  EXPECT_EQ(bloc->state().page, 1);

  bloc->add(LoadMoreTransactionsEvent{record()});
  settle();
  EXPECT_EQ(repository->calls.back().start, 10);
  EXPECT_EQ(bloc->state().page, 2);
  EXPECT_EQ(ids().size(), 20);
  // Row 10 is the first of the second page, which shows that the new rows were added behind the
  // old ones.
  EXPECT_EQ(ids()[10], u"t-10"_s);

  // A failed page: the rows and the page stay, the callback has the text.
  bloc->add(LoadMoreTransactionsEvent{record()});
  settle();
  EXPECT_EQ(repository->calls.back().start, 20);
  EXPECT_EQ(bloc->state().status, InvInOutMobileStatus::failure);
  EXPECT_EQ(bloc->state().page, 2);
  EXPECT_EQ(ids().size(), 20);
  EXPECT_FALSE(bloc->state().isLoadingMore);

  // The failed page did not advance the page number, so this request asks for the same rows again,
  // and its 5 rows bring the list to the full 25.
  bloc->add(LoadMoreTransactionsEvent{record()});
  settle();
  EXPECT_TRUE(bloc->state().hasReachMax);
  EXPECT_EQ(ids().size(), 25);
  // At the end nothing more is asked, and the callback still comes.
  const std::size_t asked = repository->calls.size();
  bloc->add(LoadMoreTransactionsEvent{record()});
  settle();
  EXPECT_EQ(repository->calls.size(), asked);
  // Four entries for the four requests for more. The initial load takes no callback and leaves no
  // entry.
  EXPECT_EQ(outcomes, (QStringList{u"ok"_s, u"GraphQL error"_s, u"ok"_s, u"ok"_s}));
}

TEST_F(InvInOutMobileBlocTest, ARefreshStartsAgainAtPageOneAndAFailedOneKeepsTheRows) {
  repository->answers = {{.count = 10, .total = 30},
                         {.count = 10, .total = 30},
                         {.count = 3, .total = 3},
                         {.fail = true}};
  bloc->add(LoadInitialTransactionsEvent{});
  settle();
  bloc->add(LoadMoreTransactionsEvent{record()});
  settle();
  ASSERT_EQ(bloc->state().page, 2);
  bloc->add(RefreshTransactionsEvent{record()});
  settle();
  EXPECT_EQ(repository->calls.back().start, 0);
  EXPECT_EQ(bloc->state().page, 1);
  // The three new rows replace the twenty that were shown; they are not merged with them.
  EXPECT_EQ(ids(), (QStringList{u"t-0"_s, u"t-1"_s, u"t-2"_s}));
  EXPECT_FALSE(bloc->state().isRefreshing);
  bloc->add(RefreshTransactionsEvent{record()});
  settle();
  EXPECT_EQ(bloc->state().status, InvInOutMobileStatus::failure);
  EXPECT_EQ(ids().size(), 3);
  EXPECT_FALSE(bloc->state().isRefreshing);
  EXPECT_EQ(outcomes, (QStringList{u"ok"_s, u"ok"_s, u"GraphQL error"_s}));
}

TEST_F(InvInOutMobileBlocTest, TheNewestFilterIsWhatTheListShows) {
  // A filter changed while the first load runs is loaded, and the old load applies nothing.
  auto first = gate();
  InOutTransactionItemModel old;
  old.transactionId = u"old"_s;
  InOutTransactionItemModel found;
  found.transactionId = u"found"_s;
  // The first answer is held while the second is free, so the load for the new filter finishes
  // before the one it replaces.
  repository->answers = {{.gate = first, .items = std::vector{old}},
                         {.total = 1, .items = std::vector{found}}};
  bloc->add(LoadInitialTransactionsEvent{});
  settle();
  // Starting from the current filter keeps its 30 day range, and just the code is added.
  InvInOutFilter byCode = bloc->state().filter;
  byCode.transactionCode = u"OrderNo"_s;
  bloc->add(SetMobileFilterEvent{byCode});
  settle();
  // Unlike the desktop bloc, which stores a filter once its load has succeeded, this one stores it
  // before the answer arrives.
  EXPECT_EQ(bloc->state().filter, byCode) << "stored at once";
  ASSERT_EQ(repository->calls.size(), 2u);
  EXPECT_EQ(repository->calls[1].transactionCode, u"OrderNo"_s);
  first->open();
  settle();
  EXPECT_EQ(ids(), QStringList{u"found"_s});
  EXPECT_EQ(bloc->state().status, InvInOutMobileStatus::success);
}

TEST_F(InvInOutMobileBlocTest, APageAnsweredAfterARefreshIsNotAppended) {
  auto held = gate();
  // The order of the answers follows the calls: the first load, then page 2, which is held, then
  // the refresh, which overtakes it.
  repository->answers = {{.count = 10, .total = 30},
                         {.count = 10, .total = 30, .gate = held},
                         {.count = 10, .total = 30}};
  bloc->add(LoadInitialTransactionsEvent{});
  settle();
  bloc->add(LoadMoreTransactionsEvent{record()});
  settle();
  bloc->add(RefreshTransactionsEvent{record()});
  settle();
  ASSERT_EQ(ids().size(), 10);
  held->open();
  settle();
  EXPECT_EQ(ids().size(), 10) << "page 2 of the old list stays out of the new one";
  EXPECT_EQ(bloc->state().page, 1);
  EXPECT_FALSE(bloc->state().isLoadingMore);
  // The page that was dropped still calls back, and without an error. Whoever waits for that
  // callback, such as a pull indicator, would otherwise never finish.
  EXPECT_EQ(outcomes, (QStringList{u"ok"_s, u"ok"_s})) << "both pulls end as completed";
}

// ---- grouping -----------------------------------------------------------------------------------

InOutTransactionItemModel move(const char* id, std::optional<QString> code,
                               const char* created = "2026-03-01T01:00:00.000Z",
                               const char* transferred = nullptr) {
  InOutTransactionItemModel item;
  item.transactionId = QString::fromLatin1(id);
  item.code = std::move(code);
  item.createdAt = DateTime::parse(created);
  // Without a transfer date the field stays unset, which is what makes a group fall back to the
  // creation date.
  if (transferred) item.transferDate = DateTime::parse(transferred);
  return item;
}

// Writes groups as text, for example "A(1,3) B(2)". A group holds indexes into the list, not the
// movements themselves, so the list passed here must be the one that was grouped, and each
// movement in it needs an id.
QString groupsText(const std::vector<TransactionCodeGroupData>& groups,
                   const std::vector<InOutTransactionItemModel>& all) {
  QStringList out;
  for (const auto& g : groups) {
    QStringList items;
    for (int i : g.items) items << *all[static_cast<std::size_t>(i)].transactionId;
    out << g.code + u'(' + items.join(u',') + u')';
  }
  return out.join(u' ');
}

TEST(InOutGroupingTest, GroupsByTrimmedCodeInTheOrderFirstSeen) {
  const struct {
    const char* what;
    std::vector<InOutTransactionItemModel> moves;
    const char* groups;
  } cases[] = {
      {"A, B, A: two groups",
       {move("1", u"A"_s), move("2", u"B"_s), move("3", u"A"_s)},
       "A(1,3) B(2)"},
      {"spaces around a code are not part of it",
       {move("1", u" A "_s), move("2", u"A"_s)},
       "A(1,2)"},
      {"blank and missing codes are \"-\"",
       {move("1", std::nullopt), move("2", u"  "_s), move("3", QString())},
       "-(1,2,3)"},
  };
  // The text comparison also checks the order, both of the groups and of the movements within each
  // of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(groupsText(groupTransactionsByCode(c.moves), c.moves), QString::fromUtf8(c.groups));
  }
  // The group's date: the first movement's transfer date, else its creation date.
  const std::vector<InOutTransactionItemModel> dated = {
      move("1", u"A"_s, "2026-03-01T01:00:00.000Z", "2026-03-04T01:00:00.000Z"),
      move("2", u"B"_s, "2026-03-02T01:00:00.000Z")};
  const auto groups = groupTransactionsByCode(dated);
  // The date is looked up through the group's first index, so the same list has to be passed in
  // again.
  EXPECT_EQ(groups[0].transferDate(dated), DateTime::parse("2026-03-04T01:00:00.000Z"));
  EXPECT_EQ(groups[1].transferDate(dated), DateTime::parse("2026-03-02T01:00:00.000Z"));
}

TEST(InOutGroupingTest, ALaterPageJoinsItsGroupWhereItStands) {
  InOutGroupModel model;
  std::vector<InOutTransactionItemModel> page = {move("1", u"A"_s), move("2", u"B"_s)};
  // The model is flat: each group takes one header row followed by one row for each of its
  // movements.
  model.setTransactions(makeSharedList(page));
  ASSERT_EQ(model.rowCount(), 4);  // A, 1, B, 2
  // A persistent index follows its row only if the model announces its insertions correctly, so it
  // checks the signals as well as the final rows.
  const QPersistentModelIndex cardOfB = model.index(3);
  // The spies are created after the first fill, so the reset count covers just the later calls.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  // The longer list begins with the rows already shown. That is what lets the model insert the new
  // ones instead of resetting.
  page.push_back(move("3", u"A"_s));
  page.push_back(move("4", u"C"_s));
  model.setTransactions(makeSharedList(page));
  EXPECT_EQ(resets.count(), 0) << "an append keeps the list's place";
  ASSERT_EQ(inserted.count(), 2);
  // The signal's arguments are the parent, the first row and the last row. Movement 3 goes in at
  // row 2, behind card 1, and pushes B's header to row 3 and its card to row 4. The five rows are
  // then 0 to 4, so C's header and card take 5 and 6.
  EXPECT_EQ(inserted[0][1].toInt(), 2) << "the A of page 2 goes under group A";
  EXPECT_EQ(inserted[1][1].toInt(), 5) << "group C at the end, with its card";
  EXPECT_EQ(inserted[1][2].toInt(), 6);
  EXPECT_EQ(cardOfB.row(), 4);
  EXPECT_EQ(model.groups().size(), 3u);
  // Positions in the whole list, not row numbers: movement 1 is at 0 and movement 3 at 2.
  EXPECT_EQ(model.groups()[0].items, (std::vector<int>{0, 2}));
  // The count in a header is part of its text, so a view has to be told to redraw that row
  // although no row was inserted there.
  ASSERT_GE(changed.count(), 1) << "group A's header counts 2 now";
  EXPECT_TRUE(
      model.index(0).data(Qt::DisplayRole).toString().endsWith(u" • 2 "_s + t().common().items()))
      << model.index(0).data(Qt::DisplayRole).toString().toStdString();
  // Headers take no focus: Up and Down go from card to card.
  EXPECT_EQ(model.flags(model.index(0)), Qt::NoItemFlags);
  EXPECT_TRUE(model.flags(model.index(1)) & Qt::ItemIsEnabled);
  // A new first page starts again.
  model.setTransactions(makeSharedList(std::vector{move("9", u"Z"_s)}));
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(model.rowCount(), 2);
}

}  // namespace
}  // namespace zelmora
