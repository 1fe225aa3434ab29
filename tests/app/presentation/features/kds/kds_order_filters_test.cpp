// The rules that pick and group the kitchen tickets: the quick filters in turn, the table-group
// lookup, the grouped layout's keys and the table choices of the filter dialog.

#include <gtest/gtest.h>

#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/features/kds/bloc/kds_order_filters.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using zelmora::DateTime;
using zelmora::KdsConfigState;
using zelmora::KdsOrder;

// Ages are counted back from this fixed instant, so the results don't depend on the machine's
// clock.
constexpr qint64 kBoardNowMs = 1'767'225'600'000;

DateTime boardNow() {
  return DateTime::fromMillisecondsSinceEpoch(kBoardNowMs, true);
}

// An absent table and an empty name are different inputs here: std::nullopt leaves the order
// without a table, while an empty string is a name that is set but blank. The grouping test uses
// both.
KdsOrder kitchenOrder(const char* id, std::optional<bool> toGo, std::optional<QString> table,
                      std::optional<QString> tableId = std::nullopt) {
  KdsOrder o;
  o.id = QString::fromLatin1(id);
  o.toGo = toGo;
  o.tableName = std::move(table);
  o.tableId = std::move(tableId);
  return o;
}

std::vector<QString> orderIds(const std::vector<KdsOrder>& orders) {
  std::vector<QString> out;
  // The id is dereferenced without a check, so each order passed in must have one; kitchenOrder()
  // sets it.
  for (const auto& o : orders) out.push_back(*o.id);
  return out;
}

zelmora::TableInfo tableAt(const char* id, const char* name) {
  zelmora::TableInfo t;
  t.id = QString::fromLatin1(id);
  t.name = QString::fromUtf8(name);
  return t;
}

// Three shapes of group data. "Hall" is keyed by its id, "Garden" has no id and is keyed by its
// name, and "g-lost" has tables but no entry in the group list. Table t2 has an empty name, so an
// order can match it only by id.
zelmora::TableState sampleTables() {
  zelmora::TableState state;
  zelmora::TableGroup hall{.id = u"g-hall"_s, .name = u"Hall"_s};
  zelmora::TableGroup garden{.id = std::nullopt, .name = u"Garden"_s};
  state.tableGroups = zelmora::makeSharedList<zelmora::TableGroup>({hall, garden});
  state.tableGroupMap =
      zelmora::makeSharedList<std::pair<QString, std::vector<zelmora::TableInfo>>>(
          {{u"g-hall"_s, {tableAt("t1", "T1"), tableAt("t2", "")}},
           {u"Garden"_s, {tableAt("t9", "G9")}},
           {u"g-lost"_s, {tableAt("t5", "T5")}}});
  return state;
}

TEST(KdsOrderFiltersTest, QuickFiltersInTurn) {
  // The expected lists follow the order of this board, so moving an entry changes them. "t2-by-id"
  // carries a table name that no group knows, and "togo-at-t1" sits at a Hall table although it is
  // to go, which tells the table filter from the group filter.
  const std::vector<KdsOrder> board = {
      kitchenOrder("togo", true, std::nullopt),
      kitchenOrder("t1", false, u"T1"_s, u"t1"_s),
      kitchenOrder("t2-by-id", std::nullopt, u"Renamed"_s, u"t2"_s),
      kitchenOrder("g9", false, u"G9"_s),
      kitchenOrder("t5", false, u"T5"_s),
      kitchenOrder("togo-at-t1", true, u"T1"_s, u"t1"_s),
  };
  const zelmora::TableState state = sampleTables();
  struct Case {
    const char* name;
    KdsConfigState::Changes config;
    // When false, the filter gets a null table state instead of the sample.
    bool tablesReadable;
    std::vector<QString> expected;
  };
  using zelmora::KdsServiceTypeFilter;
  const std::vector<Case> cases = {
      {"no filter",
       {},
       true,
       {u"togo"_s, u"t1"_s, u"t2-by-id"_s, u"g9"_s, u"t5"_s, u"togo-at-t1"_s}},
      {"dine in",
       {.serviceTypeFilter = KdsServiceTypeFilter::dineIn},
       true,
       {u"t1"_s, u"t2-by-id"_s, u"g9"_s, u"t5"_s}},
      {"to go",
       {.serviceTypeFilter = KdsServiceTypeFilter::toGo},
       true,
       {u"togo"_s, u"togo-at-t1"_s}},
      {"table ToGo",
       {.selectedTableFilter = std::optional(u"ToGo"_s)},
       true,
       {u"togo"_s, u"togo-at-t1"_s}},
      {"table ToGo with dine in",
       {.serviceTypeFilter = KdsServiceTypeFilter::dineIn,
        .selectedTableFilter = std::optional(u"ToGo"_s)},
       true,
       {}},
      {"table by exact name",
       {.selectedTableFilter = std::optional(u"T1"_s)},
       true,
       {u"t1"_s, u"togo-at-t1"_s}},
      {"group by id, tables by name or id; to go never passes",
       {.selectedTableGroupFilter = std::optional(u"g-hall"_s)},
       true,
       {u"t1"_s, u"t2-by-id"_s}},
      {"group by name",
       {.selectedTableGroupFilter = std::optional(u"Hall"_s)},
       true,
       {u"t1"_s, u"t2-by-id"_s}},
      {"group without id matched by name",
       {.selectedTableGroupFilter = std::optional(u"Garden"_s)},
       true,
       {u"g9"_s}},
      {"group not found: the value is the group id",
       {.selectedTableGroupFilter = std::optional(u"g-lost"_s)},
       true,
       {u"t5"_s}},
      {"group with no tables", {.selectedTableGroupFilter = std::optional(u"nowhere"_s)}, true, {}},
      {"unreadable table state skips the group",
       {.serviceTypeFilter = KdsServiceTypeFilter::dineIn,
        .selectedTableGroupFilter = std::optional(u"g-hall"_s)},
       false,
       {u"t1"_s, u"t2-by-id"_s, u"g9"_s, u"t5"_s}},
      {"group and table that exclude each other",
       {.selectedTableFilter = std::optional(u"G9"_s),
        .selectedTableGroupFilter = std::optional(u"g-hall"_s)},
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a default config, so no filter carries over from the case before.
    const auto config = KdsConfigState{}.copyWith(c.config);
    EXPECT_EQ(orderIds(zelmora::filterKdsOrders(board, config, c.tablesReadable ? &state : nullptr,
                                                boardNow())),
              c.expected);
  }
}

TEST(KdsOrderFiltersTest, PriorityAndWarningByTheTransitionTimesAtNow) {
  KdsConfigState config;
  // The pair is seconds until yellow, then until red. An age of 599 gives no warning, while 600
  // already does, so the limit itself counts. With {0, 0} the times are off, and even 5000 seconds
  // give none.
  config.transitionTimes.dineIn = {600, 1200};
  config.transitionTimes.toGo = {0, 0};
  struct Case {
    const char* name;
    qint64 ageSeconds;
    bool prioritised;
    bool toGo;
    bool warning;
  };
  const std::vector<Case> cases = {
      {"599 s", 599, false, false, false},
      {"600 s yellow", 600, false, false, true},
      {"1200 s red", 1200, false, false, true},
      {"prioritised and new", 0, true, false, true},
      {"to go with its times off", 5000, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KdsOrder o = kitchenOrder("o", c.toGo, u"T1"_s);
    // The age is turned into milliseconds before the fixed now: 600 seconds put the creation
    // 600000 ms earlier.
    o.createdAt = DateTime::fromMillisecondsSinceEpoch(kBoardNowMs - c.ageSeconds * 1000, true);
    if (c.prioritised) o.priorityTime = boardNow();
    // The warning filter also passes a prioritised order of age 0, whereas the priority filter
    // below ignores age: the order 1200 seconds old fails it.
    config.priorityFilter = zelmora::KdsPriorityFilter::warningOnly;
    EXPECT_EQ(zelmora::filterKdsOrders({o}, config, nullptr, boardNow()).size(),
              c.warning ? 1u : 0u);
    config.priorityFilter = zelmora::KdsPriorityFilter::priorityOnly;
    EXPECT_EQ(zelmora::filterKdsOrders({o}, config, nullptr, boardNow()).size(),
              c.prioritised ? 1u : 0u);
  }
}

TEST(KdsOrderFiltersTest, GroupsByTableWhereTheirFirstOrderStands) {
  // Orders "a" and "d" share T1 though others stand between them. "b" is to go, so it leaves its
  // table T2 for the delivery group. "c" without a table and "e" with a blank one end up together
  // in the last group.
  const auto groups = zelmora::groupKdsOrdersByTable({
      kitchenOrder("a", false, u"T1"_s),
      kitchenOrder("b", true, u"T2"_s),
      kitchenOrder("c", std::nullopt, std::nullopt),
      kitchenOrder("d", false, u"T1"_s),
      kitchenOrder("e", false, u""_s),
  });
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].header(), u"T1 (2 đơn)"_s);
  EXPECT_EQ(orderIds(groups[0].orders), (std::vector{u"a"_s, u"d"_s}));
  EXPECT_EQ(groups[1].header(), u"Giao đi (1 đơn)"_s);
  EXPECT_EQ(groups[2].header(), u"Khác (2 đơn)"_s);
  EXPECT_EQ(orderIds(groups[2].orders), (std::vector{u"c"_s, u"e"_s}));
}

TEST(KdsOrderFiltersTest, TableChoicesOfTheDialog) {
  const std::vector<KdsOrder> board = {
      kitchenOrder("a", false, u"T2"_s), kitchenOrder("b", std::nullopt, u""_s),
      kitchenOrder("c", false, u"T1"_s), kitchenOrder("d", false, u"T2"_s),
      kitchenOrder("e", true, u"T9"_s)};
  // Tables keep the order of first appearance, so T2 comes before T1 and its second order adds
  // nothing. The blank name is dropped, and the to-go order only sets the flag: its T9 is not
  // offered.
  EXPECT_EQ(zelmora::kdsTableChoices(board),
            (zelmora::KdsTableChoices{.hasToGo = true, .tables = {u"T2"_s, u"T1"_s}}));
  EXPECT_EQ(zelmora::kdsTableChoices({board[0]}),
            (zelmora::KdsTableChoices{.hasToGo = false, .tables = {u"T2"_s}}));
}

}  // namespace
}  // namespace zelmora_test
