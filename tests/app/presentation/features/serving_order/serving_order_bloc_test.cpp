// The serving holder over a fake interactor, on virtual time: the three loads, the merge of
// announced orders into each view, the serves and their pruning, the sorts, the counters and
// the five-minute reload.

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

#include "app/common/di/service_locator.h"
#include "app/common/network/http_error.h"
#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/serving_order_repository.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/serving_order_module.h"
#include "serving_fake_interactor.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/scoped_time_zone.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora_test {
namespace {

using zelmora::Order;
using zelmora::OrderItem;
using zelmora::ServingItemProduct;
using zelmora::ServingOrder;
using zelmora::ServingOrderBloc;
using zelmora::ServingOrderByItems;
using zelmora::ServingOrderState;
using zelmora::ServingOrderStatus;
using zelmora::ServingOrderTab;
using zelmora::ServingServedOutcome;
using zelmora::ServingTable;

// One order line in short form. The defaults give a single unit not yet served, so {a1, P} is
// fully open and {a1, P, 3, 1} has two units left.
struct Line {
  QString id;
  QString product;
  std::int64_t qty = 1;
  std::int64_t delivered = 0;
};

// Builds an order in processing. An empty table leaves both table fields unset, as the by-item
// tests use it, and number 0 leaves incrementId unset. Deletion times and product types are not
// touched, so a test that needs them sets them on the result.
Order order(const QString& id, const QString& table, std::vector<Line> lines,
            std::int64_t number = 0) {
  Order o;
  o.id = id;
  o.status = zelmora::OrderStatusEnum::processing;
  if (!table.isEmpty()) {
    o.tableId = table;
    o.tableName = u"Table "_s + table;
  }
  if (number) o.incrementId = number;
  for (const Line& l : lines) {
    OrderItem item;
    item.id = l.id;
    item.productId = l.product;
    item.productName = u"Name "_s + l.product;
    item.qty = l.qty;
    item.deliveryQty = l.delivered;
    o.orderItems.push_back(item);
  }
  return o;
}

// The three views a server would answer for `orders`, in their order.
std::vector<ServingOrder> byOrderView(const std::vector<Order>& orders) {
  // The views are built with the holder's own mappers, so a loaded entry has the same shape as one
  // merged by a sync and the two can be compared.
  std::vector<ServingOrder> view;
  for (const Order& o : orders) view.push_back(ServingOrderBloc::mapOrderToServingOrder(o));
  return view;
}
// Groups orders by table id, tables standing in the order in which they first appear. Orders
// without a table compare equal here and would share one entry.
std::vector<ServingTable> byTableView(const std::vector<Order>& orders) {
  std::vector<ServingTable> view;
  for (const Order& o : orders) {
    auto at = std::find_if(view.begin(), view.end(),
                           [&](const ServingTable& t) { return t.tableId == o.tableId; });
    if (at == view.end()) {
      ServingTable table;
      table.tableId = o.tableId;
      table.tableName = o.tableName;
      // The list has to exist before the push below, which goes through the optional.
      table.orders.emplace();
      view.push_back(table);
      // The push may have moved the storage, so the iterator is taken again instead of reusing the
      // old end.
      at = view.end() - 1;
    }
    at->orders->push_back(ServingOrderBloc::mapOrderToServingTableOrder(o));
    // Recounted from the whole list after each order, so the total is right whichever order of the
    // table comes last.
    at->itemQuantity = ServingOrderBloc::calItemQuantity(*at->orders);
  }
  return view;
}
// Turns orders into products: each order is split into rows, and a row joins the entry of its
// product or opens a new one. An order with lines P and Q therefore shows up under both, and one
// with two P lines has two rows under P.
std::vector<ServingItemProduct> byItemView(const std::vector<Order>& orders) {
  std::vector<ServingItemProduct> view;
  for (const Order& o : orders)
    for (const ServingOrderByItems& row : ServingOrderBloc::mapOrderToServingOrderByItems(o)) {
      auto at = std::find_if(view.begin(), view.end(), [&](const ServingItemProduct& p) {
        return p.productId == row.item->productId;
      });
      // The new product starts with an engaged empty list, and the row itself is added below for
      // new and known products alike.
      if (at == view.end()) {
        view.push_back({.productName = row.item->productName,
                        .productId = row.item->productId,
                        .orders = std::vector<ServingOrderByItems>{}});
        at = view.end() - 1;
      }
      at->orders->push_back(row);
    }
  return view;
}

// Reduces the by-order view to ids so that a test can compare content and sequence at once. An
// order without an id shows as "-".
std::vector<QString> orderIds(const ServingOrderState& s) {
  std::vector<QString> ids;
  for (const auto& o : *s.servingOrders) ids.push_back(o.id.value_or(u"-"_s));
  return ids;
}
// "T1:A,B" per table.
std::vector<QString> tableIds(const ServingOrderState& s) {
  std::vector<QString> out;
  for (const auto& t : *s.servingOrdersByTable) {
    QStringList ids;
    for (const auto& o : *t.orders) ids << o.id.value_or(u"-"_s);
    out.push_back(t.tableId.value_or(u"-"_s) + u':' + ids.join(u','));
  }
  return out;
}
// "P:A,B" per product, a served row marked with "*".
std::vector<QString> productIds(const ServingOrderState& s) {
  std::vector<QString> out;
  for (const auto& p : *s.servingOrderItems) {
    QStringList ids;
    // A row is marked when its delivered count is not below its quantity: 1 of 1 gives "A*", 1 of
    // 2 gives "A". A missing count is read as 0, and a row without an item gets no mark.
    for (const auto& r : *p.orders)
      ids << r.id.value_or(u"-"_s) +
                 (r.item && !(r.item->deliveryQty.value_or(0) < r.item->qty.value_or(0))
                      ? u"*"_s
                      : QString());
    out.push_back(p.productId.value_or(u"-"_s) + u':' + ids.join(u','));
  }
  return out;
}

// The server's answer to a serve, cut down to the order id. The by-item serve uses that id to find
// the order to fetch when the line is not shown.
zelmora::ServedOrderPrint ticket(const QString& orderId) {
  zelmora::ServedOrderPrint print;
  print.id = orderId;
  return print;
}

// Drives one holder over a fake whose answers each test scripts. Unless a gate is held, an event
// has run through when add returns, so the tests read the state on the next line without waiting.
class ServingOrderBlocTest : public ::testing::Test {
 protected:
  void SetUp() override { bloc = std::make_shared<ServingOrderBloc>(api, timers); }
  void TearDown() override { bloc->close(); }

  // Loads one tab and makes it the current one, which decides the view that later syncs change.
  // All three fakes are given an answer, though just the one for the tab is requested here; the
  // others keep theirs for a later load. A failed assertion in here ends this helper, not the
  // calling test.
  void load(ServingOrderTab tab, const std::vector<Order>& orders, std::int64_t delayed = 0) {
    api->byOrder.answer({.delayedItems = delayed, .data = byOrderView(orders)});
    api->byTable.answer({.delayedItems = delayed, .data = byTableView(orders)});
    api->byItem.answer({.delayedItems = delayed, .data = byItemView(orders)});
    addLoad(tab, u"shop-1"_s);
    ASSERT_EQ(bloc->state().currentTab, tab);
  }
  void addLoad(ServingOrderTab tab, const QString& shopId) {
    if (tab == ServingOrderTab::orders) bloc->add(zelmora::GetServingOrderEvent{shopId});
    if (tab == ServingOrderTab::tables) bloc->add(zelmora::GetServingOrderByTableEvent{shopId});
    if (tab == ServingOrderTab::items) bloc->add(zelmora::GetServingOrderByItemEvent{shopId});
  }
  // Announces orders the way the holder gets them: the event carries ids alone, and the content
  // comes from the fetch by ids, which is scripted first. An order without an id would be
  // announced as an empty string.
  void sync(std::vector<Order> fetched) {
    std::vector<QString> ids;
    for (const auto& o : fetched) ids.push_back(o.id.value_or(QString()));
    api->byIds.answer(std::move(fetched));
    bloc->add(zelmora::SyncServingOrderEvent{ids});
  }
  // Sends a serve event and hands back its outcome. The callback writes to a local of this
  // function, so the event has to be answered before add returns; do not use it while the serve is
  // held at a gate.
  template <class E>
  ServingServedOutcome serve(const QString& id) {
    std::optional<ServingServedOutcome> got;
    bloc->add(E{id, [&](const ServingServedOutcome& o) { got = o; }});
    EXPECT_TRUE(got) << "answered";
    return got.value_or(ServingServedOutcome{.error = u"no answer"_s});
  }

  // Shared with the holder, so a test can change an answer or read the recorded arguments after
  // the holder was built. Both this and the timers are ready before SetUp uses them.
  std::shared_ptr<FakeServingInteractor> api = std::make_shared<FakeServingInteractor>();
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<ServingOrderBloc> bloc;
};

constexpr ServingOrderTab kTabs[] = {ServingOrderTab::orders, ServingOrderTab::tables,
                                     ServingOrderTab::items};

// Each view has its own status field, so a load on one tab is checked against that tab's field.
ServingOrderStatus statusOf(const ServingOrderState& s, ServingOrderTab tab) {
  return tab == ServingOrderTab::orders   ? s.status
         : tab == ServingOrderTab::tables ? s.byTableStatus
                                          : s.byItemStatus;
}
// Counts the top entries of a view: orders, tables or products, not lines. Two orders at one table
// are 2 by order and 1 by table.
std::size_t sizeOf(const ServingOrderState& s, ServingOrderTab tab) {
  return tab == ServingOrderTab::orders   ? s.servingOrders->size()
         : tab == ServingOrderTab::tables ? s.servingOrdersByTable->size()
                                          : s.servingOrderItems->size();
}

// Takes each tab through a good load, a failed one and one without data, on the same holder. The
// load at the top of the loop scripts fresh answers, so what the previous round left in the fakes
// does not matter.
TEST_F(ServingOrderBlocTest, LoadsShowLoadingTakeAnEmptyAnswerAndKeepTheListOnFailure) {
  const std::vector<Order> orders{order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s}})};
  for (ServingOrderTab tab : kTabs) {
    SCOPED_TRACE(int(tab));
    load(tab, orders, 4);
    EXPECT_EQ(statusOf(bloc->state(), tab), ServingOrderStatus::success);
    EXPECT_EQ(sizeOf(bloc->state(), tab), 1u);
    EXPECT_EQ(bloc->state().shopId, u"shop-1"_s);
    EXPECT_EQ(bloc->state().delayedItems(), 4) << "the server's count";

    // The gate holds the load half way, which is what makes the loading state visible. One gate
    // serves all three fakes because the loop does not care which of them the tab asks.
    auto gate = std::make_shared<CoroGate>();
    api->byOrder.gate = api->byTable.gate = api->byItem.gate = gate;
    // Fails the way an answer of the wrong shape does, with a JsonError and not an HttpError, so a
    // decoding error must also end in the failure status.
    const auto undecodable = [] {
      throw zelmora::JsonError(zelmora::JsonError::Kind::type, "expected a list", "data");
    };
    // The return after the throw is never reached. It is there to give the lambda the result type
    // that the reply has to have.
    api->byOrder.reply = [&] {
      undecodable();
      return decltype(api->byOrder.reply())();
    };
    api->byTable.reply = [&] {
      undecodable();
      return decltype(api->byTable.reply())();
    };
    api->byItem.reply = [&] {
      undecodable();
      return decltype(api->byItem.reply())();
    };
    addLoad(tab, u"shop-2"_s);
    EXPECT_EQ(statusOf(bloc->state(), tab), ServingOrderStatus::loading);
    EXPECT_EQ(sizeOf(bloc->state(), tab), 1u) << "the list stays while loading";
    // The fakes let go of the gate before it opens, so the loads further down run straight
    // through. The local pointer keeps it alive for the open call.
    api->byOrder.gate = api->byTable.gate = api->byItem.gate = nullptr;
    gate->open();
    EXPECT_EQ(statusOf(bloc->state(), tab), ServingOrderStatus::failure);
    EXPECT_EQ(sizeOf(bloc->state(), tab), 1u) << "a failed load keeps the list";
    // The shop is taken from the event and not from the answer, so it changes even when the load
    // fails.
    EXPECT_EQ(bloc->state().shopId, u"shop-2"_s);
    EXPECT_EQ(bloc->state().currentTab, tab);
    EXPECT_EQ(bloc->state().delayedItems(), 4) << "until the next good load";

    // A default response has no data and reports no error. It must empty the list and set the late
    // count to 0, unlike the failure above, which kept both.
    api->byOrder.reply = [] { return decltype(api->byOrder.reply())(); };
    api->byTable.reply = [] { return decltype(api->byTable.reply())(); };
    api->byItem.reply = [] { return decltype(api->byItem.reply())(); };
    addLoad(tab, u"shop-1"_s);
    EXPECT_EQ(statusOf(bloc->state(), tab), ServingOrderStatus::success)
        << "an answer without data is an empty view";
    EXPECT_EQ(sizeOf(bloc->state(), tab), 0u);
    EXPECT_EQ(bloc->state().delayedItems(), 0);
  }
}

// Each view keeps the server's own late count; a serve reads the shown view's count again (a
// unit served late leaves it), and a sync leaves it.
TEST_F(ServingOrderBlocTest, TheDelayedCountIsEachViewsOwnAndAServeReadsItAgain) {
  // Two units, so that the order is still in the view after one of them is served and the count is
  // the thing that changes.
  const std::vector<Order> orders{order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 2}})};
  load(ServingOrderTab::orders, orders, 3);
  load(ServingOrderTab::tables, orders, 5);
  // The last load made tables the current tab, so the general count reads 5 while the by-order one
  // keeps its 3.
  EXPECT_EQ(bloc->state().delayedItems(), 5);
  EXPECT_EQ(bloc->state().delayedItemsByOrder, 3);
  EXPECT_EQ(bloc->state().delayedItemsByItem, 0) << "no load yet";
  // Taken as a difference because the loads above have already called the fake.
  const int loadsBefore = api->byTable.count();
  // What the server would say after the serve: one of two units delivered and the late count down
  // from 5 to 4. The holder asks for it once, by itself, as part of the serve.
  api->byTable.answer({.delayedItems = 4,
                       .data = byTableView({order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 2, 1}})})});
  api->serveItem.answer(ticket(u"A"_s));
  serve<zelmora::ServedItemByTableEvent>(u"a1"_s);
  EXPECT_EQ(api->byTable.count(), loadsBefore + 1);
  EXPECT_EQ(bloc->state().delayedItems(), 4);
  EXPECT_EQ(bloc->state().delayedItemsByOrder, 3) << "another view's count";
  // The sync fetches the order by its id, an answer that has no late count in it, so the 4 from
  // the serve stands.
  sync({order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 2, 1}})});
  EXPECT_EQ(bloc->state().delayedItems(), 4);
}

TEST_F(ServingOrderBlocTest, AnOrderWithNothingLeftToServeLeavesEachView) {
  // A and C share product Q; C's Q row is served, its P row is not.
  const std::vector<Order> orders{
      order(u"A"_s, u"T1"_s, {{u"a1"_s, u"Q"_s}}), order(u"B"_s, u"T2"_s, {{u"b1"_s, u"P"_s, 2}}),
      order(u"C"_s, u"T2"_s, {{u"c1"_s, u"Q"_s, 1, 1}, {u"c2"_s, u"P"_s}})};
  // The same line with delivered equal to ordered, which leaves the order nothing to serve.
  const Order aServed = order(u"A"_s, u"T1"_s, {{u"a1"_s, u"Q"_s, 1, 1}});
  for (ServingOrderTab tab : kTabs) {
    SCOPED_TRACE(int(tab));
    load(tab, orders);
    sync({aServed});
    // The announced id is passed on to the fetch as it came.
    EXPECT_EQ(api->byIds.args.back(), std::vector{u"A"_s});
    switch (tab) {
      case ServingOrderTab::orders:
        EXPECT_EQ(orderIds(bloc->state()), (std::vector{u"B"_s, u"C"_s}));
        break;
      case ServingOrderTab::tables:
        EXPECT_EQ(tableIds(bloc->state()), std::vector{u"T2:B,C"_s}) << "its table is dropped";
        break;
      // Q loses A's row and is left with C's served one, so it goes as well. P stays because B has
      // two units open and C one.
      case ServingOrderTab::items:
        EXPECT_EQ(productIds(bloc->state()), std::vector{u"P:B,C"_s})
            << "a product left with served rows only is dropped";
        break;
    }
  }
}

// Each case changes one thing on an order that still has two open units, so the change itself and
// not the served count must take the order out. Every case runs on every tab.
TEST_F(ServingOrderBlocTest, WithdrawnDeletedOrBillableOnlyOrdersLeaveTheCurrentView) {
  const Order open = order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 2}});
  const std::vector<Order> orders{open, order(u"B"_s, u"T1"_s, {{u"b1"_s, u"P"_s}})};
  // The name goes into the trace, since all cases share the same expectations and a failure would
  // not tell them apart.
  struct Case {
    const char* name;
    std::function<void(Order&)> change;
  };
  const Case cases[] = {
      {"reject", [](Order& o) { o.status = zelmora::OrderStatusEnum::reject; }},
      {"canceled", [](Order& o) { o.status = zelmora::OrderStatusEnum::canceled; }},
      {"failed", [](Order& o) { o.status = zelmora::OrderStatusEnum::failed; }},
      {"refunded", [](Order& o) { o.status = zelmora::OrderStatusEnum::refunded; }},
      {"recalled", [](Order& o) { o.status = zelmora::OrderStatusEnum::recalled; }},
      {"deleted",
       [](Order& o) {
         o.deletedAt = zelmora::DateTime::fromMillisecondsSinceEpoch(1'767'225'600'000, true);
       }},
      {"billable only",
       [](Order& o) { o.orderItems.front().productType = zelmora::ProductType::billable; }},
      {"line deleted",
       [](Order& o) {
         // The order has this one line, so with the line deleted nothing is left to serve although
         // the order itself is still live.
         o.orderItems.front().deletedAt =
             zelmora::DateTime::fromMillisecondsSinceEpoch(1'767'225'600'000, true);
       }},
  };
  for (ServingOrderTab tab : kTabs)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " on tab " + std::to_string(int(tab)));
      // Reloaded for each case, because the case before has already removed A from the view.
      load(tab, orders);
      // Changes go to a copy, so the cases do not add up.
      Order changed = open;
      c.change(changed);
      sync({changed});
      // B shares both the table and the product with A. The entries T1 and P must therefore
      // survive with B in them, which shows that the order is removed and not its group.
      if (tab == ServingOrderTab::orders) EXPECT_EQ(orderIds(bloc->state()), std::vector{u"B"_s});
      if (tab == ServingOrderTab::tables)
        EXPECT_EQ(tableIds(bloc->state()), std::vector{u"T1:B"_s});
      if (tab == ServingOrderTab::items)
        EXPECT_EQ(productIds(bloc->state()), std::vector{u"P:B"_s});
    }
}

TEST_F(ServingOrderBlocTest, AnOrderMovedToAnotherTableLeavesTheOldOneAndJoinsOrOpensTheNew) {
  load(ServingOrderTab::tables,
       {order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 2}}), order(u"B"_s, u"T1"_s, {{u"b1"_s, u"P"_s}}),
        order(u"C"_s, u"T2"_s, {{u"c1"_s, u"P"_s, 3}})});
  // A moves with its two units: T1 is left with B's 1, and T2 goes from 3 to 3 + 2 = 5. A joins
  // after C, at the end of the table it enters.
  sync({order(u"A"_s, u"T2"_s, {{u"a1"_s, u"P"_s, 2}})});
  EXPECT_EQ(tableIds(bloc->state()), (std::vector{u"T1:B"_s, u"T2:C,A"_s}));
  EXPECT_EQ(bloc->state().servingOrdersByTable->at(0).itemQuantity, 1);
  EXPECT_EQ(bloc->state().servingOrdersByTable->at(1).itemQuantity, 5);

  // One of the four units is already delivered, yet the table total expected below is 4. The total
  // counts ordered units of the orders shown, not the units still open.
  Order b = order(u"B"_s, u"T9"_s, {{u"b1"_s, u"P"_s, 4, 1}});
  sync({b});
  EXPECT_EQ(tableIds(bloc->state()), (std::vector{u"T2:C,A"_s, u"T9:B"_s}))
      << "the emptied table is dropped, the new one comes last";
  EXPECT_EQ(bloc->state().servingOrdersByTable->back().tableName, u"Table T9"_s);
  EXPECT_EQ(bloc->state().servingOrdersByTable->back().itemQuantity, 4);

  // A sync on the tables tab leaves the by-order view as it was.
  EXPECT_TRUE(bloc->state().servingOrders->empty());
}

// Loads two views, syncs on one and checks that the other keeps its list, then does the merge on
// the by-order view itself.
TEST_F(ServingOrderBlocTest, ASyncMergesOnlyTheCurrentView) {
  load(ServingOrderTab::orders, {order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 2}})});
  load(ServingOrderTab::tables, {order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 2}})});
  const auto before = bloc->state().servingOrders;
  // A is fully served and N is new, both at T1. The table is not dropped, because N has come in by
  // the time the result is read.
  sync({order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 2, 2}}),
        order(u"N"_s, u"T1"_s, {{u"n1"_s, u"P"_s}})});
  EXPECT_EQ(bloc->state().servingOrders, before) << "the same list";
  EXPECT_EQ(tableIds(bloc->state()), std::vector{u"T1:N"_s});

  // A fresh load returns to the by-order tab, and from here a sync goes to that view.
  load(ServingOrderTab::orders, {order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 2}})});
  // One of two units delivered and a new note: the order is still open, so it must stay in its
  // place with the new content, while the unknown N goes to the end.
  Order changed = order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 2, 1}});
  changed.note = u"no ice"_s;
  sync({changed, order(u"N"_s, u"T1"_s, {{u"n1"_s, u"P"_s}})});
  EXPECT_EQ(orderIds(bloc->state()), (std::vector{u"A"_s, u"N"_s}))
      << "replaced in place, new last";
  EXPECT_EQ(bloc->state().servingOrders->front().note, u"no ice"_s);
  EXPECT_EQ(bloc->state().servingOrders->front().orderItems->front().deliveryQty, 1);
}

TEST_F(ServingOrderBlocTest, ByItemTheFirstEntryOfAProductTakesTheRows) {
  // P stands twice; A also had a Q row it no longer has, and gains an R line.
  std::vector<ServingItemProduct> view =
      byItemView({order(u"X"_s, {}, {{u"x1"_s, u"P"_s}}), order(u"A"_s, {}, {{u"a1"_s, u"Q"_s}}),
                  order(u"B"_s, {}, {{u"b1"_s, u"Q"_s}})});
  // Built by a separate call because byItemView merges equal products and could not give P twice.
  // Its own row for A has the id a0, so it can be told from the rows that the sync brings.
  ServingItemProduct second =
      byItemView({order(u"A"_s, {}, {{u"a0"_s, u"P"_s}}), order(u"Y"_s, {}, {{u"y1"_s, u"P"_s}})})
          .front();
  view.push_back(second);
  api->byItem.answer({.data = view});
  // Sent directly, since the load helper would build the view from orders and lose the doubled
  // product.
  bloc->add(zelmora::GetServingOrderByItemEvent{u"shop-1"_s});
  ASSERT_EQ(productIds(bloc->state()), (std::vector{u"P:X"_s, u"Q:A,B"_s, u"P:A,Y"_s}));

  // A's new lines replace its old rows product by product. Both P lines go into the first P entry
  // behind X, the Q row goes because A has no Q line any more, and R is opened at the end.
  sync({order(u"A"_s, {}, {{u"a2"_s, u"P"_s, 2}, {u"a3"_s, u"R"_s}, {u"a4"_s, u"P"_s}})});
  EXPECT_EQ(productIds(bloc->state()), (std::vector{u"P:X,A,A"_s, u"Q:B"_s, u"P:A,Y"_s, u"R:A"_s}));
  const auto& p = bloc->state().servingOrderItems->at(0);
  EXPECT_EQ(p.orders->at(1).item->id, u"a2"_s);
  EXPECT_EQ(p.orders->at(2).item->id, u"a4"_s) << "rows in line order";
  EXPECT_EQ(bloc->state().servingOrderItems->at(2).orders->at(0).item->id, u"a0"_s)
      << "the second entry keeps its row";
  EXPECT_EQ(bloc->state().servingOrderItems->at(3).productName, u"Name R"_s);

  // A fully served row stays while its order has something left; an emptied product leaves.
  sync({order(u"B"_s, {}, {{u"b1"_s, u"Q"_s, 1, 1}, {u"b2"_s, u"P"_s}})});
  // Q now holds nothing but B's served row and still stays, because B has b2 open. This differs
  // from the removal of a finished order, which does take along a product left with served rows
  // only.
  EXPECT_EQ(productIds(bloc->state()),
            (std::vector{u"P:X,A,A,B"_s, u"Q:B*"_s, u"P:A,Y"_s, u"R:A"_s}));
  // X now has R instead of P: its row leaves the first P entry, and the new one joins the R entry
  // that A opened.
  sync({order(u"X"_s, {}, {{u"x9"_s, u"R"_s}})});
  EXPECT_EQ(productIds(bloc->state()),
            (std::vector{u"P:A,A,B"_s, u"Q:B*"_s, u"P:A,Y"_s, u"R:A,X"_s}));
}

// Serves order A unit by unit. It starts with a1 at 1 of 3 and a2 at 0 of 1, so three serves are
// needed before it leaves the view.
TEST_F(ServingOrderBlocTest, ServingByOrderCountsOneUnitAndAnOrderLeavesOnceServed) {
  load(ServingOrderTab::orders,
       {order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 3, 1}, {u"a2"_s, u"P"_s}}),
        order(u"B"_s, u"T1"_s, {{u"b1"_s, u"P"_s}})});
  // This one answer is used for every serve until the reply is replaced.
  api->serveItem.answer(ticket(u"A"_s));
  auto outcome = serve<zelmora::ServedItemByOrderEvent>(u"a1"_s);
  EXPECT_EQ(outcome.error, std::nullopt);
  EXPECT_EQ(outcome.order->id, u"A"_s);
  EXPECT_EQ(api->serveItem.args.back(), std::vector{u"a1"_s});
  // The first serve took a1 from 1 to 2 of 3; a serve adds one unit and does not complete the
  // line.
  EXPECT_EQ(bloc->state().servingOrders->front().orderItems->front().deliveryQty, 2);

  serve<zelmora::ServedItemByOrderEvent>(u"a2"_s);
  EXPECT_EQ(orderIds(bloc->state()), (std::vector{u"A"_s, u"B"_s}))
      << "a served line stays while another is open";
  // The third unit of a1 finishes the last open line, so the whole order goes.
  serve<zelmora::ServedItemByOrderEvent>(u"a1"_s);
  EXPECT_EQ(orderIds(bloc->state()), std::vector{u"B"_s});

  // A full copy of the state, compared at the end, so a failed serve may change neither b1 nor any
  // status or count.
  const auto before = bloc->state();
  // A response without data is treated as a failed serve and gets the general error text. A thrown
  // HttpError gives a text as well, of which just its presence is checked.
  api->serveItem.reply = [] { return zelmora::BaseResponse<zelmora::ServedOrderPrint>{}; };
  EXPECT_EQ(serve<zelmora::ServedItemByOrderEvent>(u"b1"_s).error, u"error"_s);
  api->serveItem.reply = []() -> zelmora::BaseResponse<zelmora::ServedOrderPrint> {
    throw zelmora::HttpError(zelmora::HttpErrorKind::connectionError, u"Connection refused"_s, {});
  };
  EXPECT_EQ(serve<zelmora::ServedItemByOrderEvent>(u"b1"_s).error.value_or(QString()).isEmpty(),
            false);
  EXPECT_EQ(bloc->state(), before) << "no change on a failed serve";
}

// T1 starts with 1 unit of A and 2 of B. Serving a1 takes A out and the total falls to 2. The
// first b1 serve leaves one unit, so isDone turns true with the second one, when the table goes.
TEST_F(ServingOrderBlocTest, ServingByTableAnswersDoneForTheTablesLastUnitAndRecountsIt) {
  load(ServingOrderTab::tables,
       {order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s}}), order(u"B"_s, u"T1"_s, {{u"b1"_s, u"P"_s, 2}}),
        order(u"C"_s, u"T2"_s, {{u"c1"_s, u"P"_s}})});
  ASSERT_EQ(bloc->state().servingOrdersByTable->front().itemQuantity, 3);
  api->serveItem.answer(ticket(u"A"_s));
  EXPECT_EQ(serve<zelmora::ServedItemByTableEvent>(u"a1"_s).isDone, false);
  EXPECT_EQ(tableIds(bloc->state()), (std::vector{u"T1:B"_s, u"T2:C"_s}));
  EXPECT_EQ(bloc->state().servingOrdersByTable->front().itemQuantity, 2)
      << "the served order no longer counts in the table's total";
  EXPECT_EQ(bloc->state().servingOrdersByTable->back().itemQuantity, 1);

  EXPECT_EQ(serve<zelmora::ServedItemByTableEvent>(u"b1"_s).isDone, false);
  const auto last = serve<zelmora::ServedItemByTableEvent>(u"b1"_s);
  EXPECT_EQ(last.isDone, true);
  // The ticket comes from the server's answer, scripted here as A, even though the line served
  // belongs to B.
  EXPECT_EQ(last.order->id, u"A"_s);
  EXPECT_EQ(tableIds(bloc->state()), std::vector{u"T2:C"_s});
  EXPECT_EQ(serve<zelmora::ServedItemByTableEvent>(u"zz"_s).isDone, false) << "a line not shown";
}

// A has a row under P and one under Q. Its rows are removed together once the order is finished,
// not one by one as each line is served.
TEST_F(ServingOrderBlocTest, ServingByItemRemovesAnOrdersRowsOnceNoneIsLeft) {
  load(ServingOrderTab::items, {order(u"A"_s, {}, {{u"a1"_s, u"P"_s}, {u"a2"_s, u"Q"_s}}),
                                order(u"B"_s, {}, {{u"b1"_s, u"Q"_s}})});
  api->serveItem.answer(ticket(u"A"_s));
  serve<zelmora::ServedItemByItemEvent>(u"a1"_s);
  EXPECT_EQ(productIds(bloc->state()), (std::vector{u"P:A*"_s, u"Q:A,B"_s}))
      << "served rows stay while the order has more";
  const auto outcome = serve<zelmora::ServedItemByItemEvent>(u"a2"_s);
  EXPECT_EQ(outcome.error, std::nullopt);
  // Both rows of A went at once: P is empty and dropped, Q keeps B.
  EXPECT_EQ(productIds(bloc->state()), std::vector{u"Q:B"_s});
  // Both lines were found in the view, so the serves were applied there and no order had to be
  // fetched.
  EXPECT_EQ(api->byIds.count(), 0);
}

// The view does not hold a1, so there is nothing to count up locally. The holder takes the order
// id from the ticket, fetches that order and merges it: with 1 of 2 units delivered it is still
// open and opens P after Q.
TEST_F(ServingOrderBlocTest, AByItemServeOfALineNoLongerShownIsASuccessAndResyncsItsOrder) {
  load(ServingOrderTab::items, {order(u"B"_s, {}, {{u"b1"_s, u"Q"_s}})});
  api->serveItem.answer(ticket(u"A"_s));
  api->byIds.answer({order(u"A"_s, {}, {{u"a1"_s, u"P"_s, 2, 1}})});
  const auto outcome = serve<zelmora::ServedItemByItemEvent>(u"a1"_s);
  EXPECT_EQ(outcome.error, std::nullopt) << "the server recorded it";
  ASSERT_TRUE(outcome.order);
  EXPECT_EQ(outcome.order->id, u"A"_s);
  ASSERT_EQ(api->byIds.count(), 1);
  EXPECT_EQ(api->byIds.args[0], std::vector{u"A"_s});
  EXPECT_EQ(productIds(bloc->state()), (std::vector{u"Q:B"_s, u"P:A"_s}));
}

// Goes through the three wider serves in turn. Order and table serves take their entry out on
// success and leave the view alone on failure; serving everything reports back without touching
// the state.
TEST_F(ServingOrderBlocTest, ServingAWholeOrderOrTableAndEverything) {
  load(ServingOrderTab::orders,
       {order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s, 3, 1}, {u"a2"_s, u"P"_s}}),
        order(u"B"_s, u"T1"_s, {{u"b1"_s, u"P"_s}})});
  api->serveOrder.answer(ticket(u"A"_s));
  const auto whole = serve<zelmora::ServedAllOrderEvent>(u"A"_s);
  EXPECT_EQ(whole.order->id, u"A"_s);
  EXPECT_EQ(api->serveOrder.args, std::vector{u"A"_s});
  // A had units open in both lines. One answer for the whole order removes it without a serve per
  // line.
  EXPECT_EQ(orderIds(bloc->state()), std::vector{u"B"_s});
  api->serveOrder.reply = [] { return zelmora::BaseResponse<zelmora::ServedOrderPrint>{}; };
  EXPECT_EQ(serve<zelmora::ServedAllOrderEvent>(u"B"_s).error, u"error"_s);
  EXPECT_EQ(orderIds(bloc->state()), std::vector{u"B"_s});

  load(ServingOrderTab::tables,
       {order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s}}), order(u"B"_s, u"T1"_s, {{u"b1"_s, u"P"_s, 2}}),
        order(u"C"_s, u"T2"_s, {{u"c1"_s, u"P"_s}})});
  std::optional<zelmora::ServingTableOutcome> table;
  // The table serve answers with one ticket per order, and all of them are passed to the callback.
  api->serveTable.answer({ticket(u"A"_s), ticket(u"B"_s)});
  bloc->add(zelmora::ServedAllTableEvent{u"T1"_s, [&](const auto& o) { table = o; }});
  ASSERT_TRUE(table);
  EXPECT_EQ(table->error, std::nullopt);
  EXPECT_EQ(table->orders.size(), 2u);
  EXPECT_EQ(tableIds(bloc->state()), std::vector{u"T2:C"_s});
  api->serveTable.reply = [] {
    return zelmora::BaseResponse<std::vector<zelmora::ServedOrderPrint>>{};
  };
  // The callback writes to the same variable, so the error read below belongs to this second call.
  // The table stays in the view because the answer had no data.
  bloc->add(zelmora::ServedAllTableEvent{u"T2"_s, [&](const auto& o) { table = o; }});
  EXPECT_EQ(table->error, u"error"_s);
  EXPECT_EQ(tableIds(bloc->state()), std::vector{u"T2:C"_s});

  // Counting starts after the loads and serves above, so any emit seen here would come from the
  // clear events.
  int emits = 0;
  auto counting = bloc->listen([&](const ServingOrderState&) { ++emits; });
  std::vector<std::optional<QString>> cleared;
  const auto clear = [&] {
    bloc->add(
        zelmora::ClearServingOrderEvent{[&](std::optional<QString> e) { cleared.push_back(e); }});
  };
  // Three answers are told apart: true gives no error, false gives the general text although the
  // call itself went through, and a thrown error gives its own text.
  api->serveAll.answer(true);
  clear();
  api->serveAll.answer(false);
  clear();
  api->serveAll.reply = []() -> zelmora::BaseResponse<bool> {
    throw zelmora::HttpError(zelmora::HttpErrorKind::connectionError, u"Connection refused"_s, {});
  };
  clear();
  ASSERT_EQ(cleared.size(), 3u);
  EXPECT_EQ(cleared[0], std::nullopt);
  EXPECT_EQ(cleared[1], u"error"_s);
  EXPECT_TRUE(cleared[2] && !cleared[2]->isEmpty());
  EXPECT_EQ(emits, 0) << "clear leaves the reload to the caller";
}

// Checks the queueing of syncs first, then how one answer with an order that has no id is merged.
TEST_F(ServingOrderBlocTest, SyncsRunOneAtATimeAndSkipWhatCannotBePlaced) {
  load(ServingOrderTab::orders, {order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s}})});
  auto gate = api->byIds.hold();
  api->byIds.answer({order(u"N"_s, u"T1"_s, {{u"n1"_s, u"P"_s}})});
  bloc->add(zelmora::SyncServingOrderEvent{{u"N"_s}});
  // This waits behind the held fetch. Merging two answers at a time could let an older one
  // overwrite a newer one.
  bloc->add(zelmora::SyncServingOrderEvent{{u"M"_s}});
  bloc->add(zelmora::SyncServingOrderEvent{{}});
  EXPECT_EQ(api->byIds.count(), 1) << "the second waits for the first";
  // Taken from the fake before it opens, so the queued fetch for M is not held as well.
  api->byIds.gate.reset();
  gate->open();
  EXPECT_EQ(api->byIds.count(), 2) << "an empty list fetches nothing";
  // The fake gives N as the answer to both fetches. The second N replaces the first in its place,
  // so it is listed once.
  EXPECT_EQ(orderIds(bloc->state()), (std::vector{u"A"_s, u"N"_s}));

  // An order without an id cannot be matched to an entry, so it is left out. The order behind it
  // in the same answer must still be merged.
  Order noId = order(u"X"_s, u"T1"_s, {{u"x1"_s, u"P"_s}});
  noId.id.reset();
  api->byIds.answer({noId, order(u"Z"_s, u"T1"_s, {{u"z1"_s, u"P"_s}})});
  bloc->add(zelmora::SyncServingOrderEvent{{u"X"_s, u"Z"_s}});
  EXPECT_EQ(orderIds(bloc->state()), (std::vector{u"A"_s, u"N"_s, u"Z"_s}));
}

TEST_F(ServingOrderBlocTest, TheLinesOptionsAndLinkedProducts) {
  Order o = order(u"A"_s, u"T1"_s, {{u"a1"_s, u"P"_s}});
  OrderItem& line = o.orderItems.front();
  // The second type has no options. At the line itself it is kept, while a linked product drops
  // such a type, as the checks below show.
  line.optionTypes = std::vector<zelmora::OrderOptionType>{
      {.name = u"Size"_s, .options = {{.name = u"L"_s}}}, {.name = u"Ice"_s, .options = {}}};
  zelmora::OrderLinkProduct syrup;
  syrup.productName = u"Syrup"_s;
  // Product name and size name are joined with a space into "Syrup Large".
  syrup.productSizeName = u"Large"_s;
  syrup.qty = 2;
  // An option without a name still counts as an option: Sugar is kept and shows one empty text,
  // while the type with an empty option list goes.
  syrup.optionTypes = {{.name = u"Sugar"_s, .options = {{.name = std::nullopt}}},
                       {.name = u"Empty"_s, .options = {}}};
  zelmora::OrderLinkProduct pearl;
  // Without a product name the plain name is used, with the spaces around it trimmed off.
  pearl.name = u" Pearl "_s;
  // Two groups with one product each become a single list of two, in the order of the groups.
  line.linkedProductGroups = std::vector<zelmora::OrderLinkedProductGroup>{
      {.linkedProducts = {syrup}}, {.linkedProducts = {pearl}}};
  const auto item = ServingOrderBloc::mapOrderToServingOrder(o).orderItems->front();
  ASSERT_EQ(item.optionTypes->size(), 2u) << "an empty type stays at the line";
  EXPECT_EQ(item.optionTypes->at(0).options, std::vector{u"L"_s});
  ASSERT_EQ(item.linkedProducts->size(), 2u);
  EXPECT_EQ(item.linkedProducts->at(0).name, u"Syrup Large"_s);
  EXPECT_EQ(item.linkedProducts->at(0).qty, 2);
  ASSERT_EQ(item.linkedProducts->at(0).optionTypes.size(), 1u) << "empty ones are dropped";
  EXPECT_EQ(item.linkedProducts->at(0).optionTypes[0].options, std::vector{QString()});
  EXPECT_EQ(item.linkedProducts->at(1).name, u"Pearl"_s);
  // The by-item view goes through another mapper, which must give the same linked products for the
  // same line.
  EXPECT_EQ(ServingOrderBloc::mapOrderToServingOrderByItems(o).front().item->linkedProducts,
            item.linkedProducts);
}

TEST(ServingOrderStateTest, UnservedCounts) {
  ServingOrderState s;
  zelmora::ServingOrderItemByItems twoOpen{.qty = 2, .deliveryQty = 0};
  // Served beyond its quantity. It must count as 0 open units and not as 1 - 3 = -2, which would
  // cancel out the two open units of the row before it.
  zelmora::ServingOrderItemByItems overServed{.qty = 1, .deliveryQty = 3};
  // The last row has no item at all and counts as nothing, so the total is 2 + 0 + 0 = 2.
  s.servingOrderItems = zelmora::makeSharedList<ServingItemProduct>(
      {{.orders = std::vector<ServingOrderByItems>{{.item = twoOpen}, {.item = overServed}, {}}}});
  EXPECT_EQ(s.unservedItemsByItem(), 2);
  // By order the sum runs over the lines: 3 - 1 = 2 open for a1 and none for a2.
  s.servingOrders = zelmora::makeSharedList(
      byOrderView({order(u"A"_s, {}, {{u"a1"_s, u"P"_s, 3, 1}, {u"a2"_s, u"P"_s, 1, 1}})}));
  EXPECT_EQ(s.unservedItemsByOrder(), 2);
  EXPECT_EQ(s.unservedItems(), 2);
  s.currentTab = ServingOrderTab::items;
  EXPECT_EQ(s.unservedItems(), 2);
  // The general count follows the current tab. No tables were loaded into this state, so it falls
  // to 0 although the other two views still have 2.
  s.currentTab = ServingOrderTab::tables;
  EXPECT_EQ(s.unservedItems(), 0);
}

// Two entries keep the order they came in, so {7, 3} stays as it is, while {7, 3, 5} becomes {3,
// 5, 7}. An entry without a number sorts before all numbered ones. The same cases run over the
// orders and over the rows of one product.
TEST(ServingOrderStateTest, SortsByNumberOnlyFromThreeAndLeaveTheStateAlone) {
  struct Case {
    std::vector<std::int64_t> numbers;  // 0: none
    std::vector<std::int64_t> shown;
  };
  const Case cases[] = {
      {{7, 3}, {7, 3}}, {{7, 3, 5}, {3, 5, 7}}, {{7, 0, 5}, {0, 5, 7}}, {{4}, {4}}, {{}, {}}};
  for (const Case& c : cases) {
    std::vector<ServingOrder> orders;
    std::vector<ServingOrderByItems> rows;
    for (auto n : c.numbers) {
      orders.push_back({.incrementId = n ? std::optional(n) : std::nullopt});
      rows.push_back({.incrementId = n ? std::optional(n) : std::nullopt});
    }
    ServingOrderState s;
    s.servingOrders = zelmora::makeSharedList(orders);
    // Q has no list of rows, to check that sorting copes with that and hands back an empty list in
    // its place.
    s.servingOrderItems = zelmora::makeSharedList<ServingItemProduct>(
        {{.productId = u"P"_s, .orders = rows}, {.productId = u"Q"_s}});
    std::vector<std::int64_t> shownOrders, shownRows;
    for (const auto& o : s.sortServingOrders()) shownOrders.push_back(o.incrementId.value_or(0));
    const auto products = s.sortServingOrderItems();
    for (const auto& r : *products.at(0).orders) shownRows.push_back(r.incrementId.value_or(0));
    EXPECT_EQ(shownOrders, c.shown);
    EXPECT_EQ(shownRows, c.shown);
    EXPECT_EQ(products.at(1).productId, u"Q"_s) << "products keep the server's order";
    EXPECT_TRUE(products.at(1).orders && products.at(1).orders->empty());
    // The sorts return copies. The list in the state must keep the server's sequence, since merges
    // put new entries at its end.
    EXPECT_EQ(*s.servingOrders, orders) << "the state's list is unchanged";
    EXPECT_EQ(*s.servingOrderItems->at(0).orders, rows);
  }
}

TEST(ServingOrderStateTest, TabAndCounterNames) {
  EXPECT_EQ(zelmora::toName(ServingOrderTab::orders), u"By orders"_s);
  EXPECT_EQ(zelmora::toName(ServingOrderTab::tables), u"By tables"_s);
  EXPECT_EQ(zelmora::toName(ServingOrderTab::items), u"By items"_s);
  EXPECT_EQ(zelmora::toName(zelmora::OrderServingType::unserved), u"Unserved items"_s);
  EXPECT_EQ(zelmora::toName(zelmora::OrderServingType::delayed), u"Delayed items"_s);
}

// Uses a holder of its own on a separate scheduler. The fixture's holder shares the fake, but its
// timers are not advanced, so the calls counted here come from this one.
TEST_F(ServingOrderBlocTest, ReloadsTheCurrentTabAtEveryFifthMinuteUntilClosed) {
  zelmora_test::ScopedTimeZone zone("UTC0");
  const QDateTime start = QDateTime::fromString(u"2026-03-02T10:03:30Z"_s, Qt::ISODate);
  // Set before the holder is built, so its first wait is reckoned from 10:03:30. The clock takes
  // microseconds, hence the factor of 1000.
  zelmora::ScopedFixedClock processClock(start.toMSecsSinceEpoch() * 1000);
  auto virtualTime = std::make_shared<ManualTimerScheduler>();
  auto scheduled = std::make_shared<ServingOrderBloc>(api, virtualTime);
  // Moves the clock before the timers, so a callback that fires and works out the next reload
  // already reads the new time.
  const auto advance = [&](std::chrono::milliseconds by) {
    processClock->advance(std::chrono::microseconds(by).count());
    virtualTime->advance(by);
  };
  // From 10:03:30 to 10:05:00 is 90 seconds. This stops one millisecond short, so a reload that
  // fires early would be caught.
  advance(89'999ms);
  EXPECT_EQ(api->byOrder.count(), 0);
  advance(1ms);
  ASSERT_EQ(api->byOrder.count(), 1) << "at 10:05:00";
  EXPECT_EQ(api->byOrder.args[0], QString()) << "no shop before a load";

  api->byTable.answer({});
  // This is the first by-table call and makes tables the current tab. The reload at 10:10 is then
  // the second and repeats the same shop.
  scheduled->add(zelmora::GetServingOrderByTableEvent{u"shop-7"_s});
  // Five minutes on from 10:05:00 is the next mark. The by-order count stays at 1, since that tab
  // is no longer shown.
  advance(300'000ms);
  EXPECT_EQ(api->byOrder.count(), 1);
  ASSERT_EQ(api->byTable.count(), 2) << "at 10:10:00, the current tab";
  EXPECT_EQ(api->byTable.args[1], u"shop-7"_s);
  scheduled->close();
  // An hour covers twelve more marks, so a timer left running after the close would show up in the
  // count.
  advance(1h);
  EXPECT_EQ(api->byTable.count(), 2) << "none after close";
}

// Checks the two lifetimes the module sets up: a new holder for every request, and one interactor
// behind all of them.
TEST(ServingOrderModuleTest, EachOpeningGetsItsOwnHolderOverTheOneInteractor) {
  zelmora::ServiceLocator locator;
  int repositoriesAsked = 0;
  // The interactor only keeps them; none is called here.
  locator.registerFactory<zelmora::ServingOrderRepository>([&] {
    // Counts how often an interactor is put together. Two holders and two direct requests must
    // together ask for the repository once.
    ++repositoriesAsked;
    return std::shared_ptr<zelmora::ServingOrderRepository>();
  });
  locator.registerFactory<zelmora::OrderRepository>(
      [] { return std::shared_ptr<zelmora::OrderRepository>(); });
  zelmora::provideServingOrder(locator);
  const auto first = locator.get<ServingOrderBloc>();
  const auto second = locator.get<ServingOrderBloc>();
  EXPECT_NE(first, second);
  EXPECT_EQ(locator.get<zelmora::ServingOrderInteractor>(),
            locator.get<zelmora::ServingOrderInteractor>());
  EXPECT_EQ(repositoriesAsked, 1) << "one interactor for the process";
  // This test runs without the fixture, so it closes its holders itself.
  first->close();
  second->close();
}

}  // namespace
}  // namespace zelmora_test
