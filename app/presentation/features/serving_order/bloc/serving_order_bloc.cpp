/*
 * Loads, serves and syncs the orders waiting to be served, in three views: by order, by table and
 * by product. Loads replace a view's list through loadView. Serving an item, order or table asks
 * the server first, then edits a copy of that view's list, emits it, answers the callback and
 * reads the late count again. A sync folds fresh orders into the view of the current tab only.
 * After a request a handler checks that its emitter is not done before it emits, and builds on the
 * state as it is then.
 */
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"

#include <algorithm>
#include <set>

#include "app/common/utils/cron_scheduler.h"
#include "app/common/utils/logger.h"
#include "app/presentation/features/serving_order/bloc/serving_order_interactor.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using State = ServingOrderState;
using Orders = std::vector<ServingOrder>;
using Tables = std::vector<ServingTable>;
using Products = std::vector<ServingItemProduct>;
using Rows = std::vector<ServingOrderByItems>;

const QString kServingError = u"error"_s;

// Hands out a reference, to a static empty vector when the list is null, so nothing is copied; it
// is valid only as long as the list it came from.
template <class T>
const std::vector<T>& listOf(const SharedList<T>& list) {
  static const std::vector<T> empty;
  return list ? *list : empty;
}

// This overload returns a copy that the caller may change; rowsOf below is the one that reads an
// optional list without copying.
template <class T>
std::vector<T> listOf(const std::optional<std::vector<T>>& list) {
  return list ? *list : std::vector<T>{};
}

void reply(const ServingServedCallback& callback, ServingServedOutcome outcome) {
  if (callback) callback(outcome);
}

// Ids and error texts only: order contents stay out of the log.
void logFailure(const QString& what, const std::exception_ptr& failure) {
  logger().e(what, ErrorHandlerMixin::failureText(failure),
             ErrorHandlerMixin::failureStack(failure));
}

// The fields of one of the three views, so that one load serves them all.
using Changes = ServingOrderState::Changes;
// Pointers to members of Changes let loadView write to the right view's fields without knowing
// which view it is: loading.*view.status sets byTableStatus when the table loader passed
// &Changes::byTableStatus.
template <class Item>
struct ServingView {
  std::optional<ServingOrderStatus> Changes::*status;
  SharedList<Item> Changes::*list;
  std::optional<std::int64_t> Changes::*delayed;
  ServingOrderTab tab;
  QString failure;
};

// Loading, then the answer's list and delayed count (absent data: an empty list), or on an
// error the list kept with failure; the tab and the shop are set either way.
template <class Item, class Fetch>
QCoro::Task<> loadView(const ServingOrderBloc& bloc, Emitter<ServingOrderState> out, QString shopId,
                       Fetch fetch, ServingView<Item> view) {
  // Only the status changes here. The tab moves when the load ends, so until then the scheduled
  // reload and the sync still work on the former tab.
  Changes loading;
  loading.*view.status = ServingOrderStatus::loading;
  out(bloc.state().copyWith(std::move(loading)));
  std::exception_ptr failure;
  try {
    // fetch and shopId are this coroutine's own copies, so they are still valid after the
    // suspension. The result is laid over bloc.state() as it is at that later moment, which keeps
    // what other handlers emitted meanwhile.
    const auto answer = co_await fetch(shopId);
    if (out.isDone()) co_return;
    const auto res = answer.data.value_or(ServingOrderRes<Item>{});
    Changes done{.currentTab = view.tab, .shopId = shopId};
    done.*view.status = ServingOrderStatus::success;
    done.*view.list = makeSharedList(res.data.value_or(std::vector<Item>{}));
    done.*view.delayed = res.delayedItems.value_or(0);
    out(bloc.state().copyWith(std::move(done)));
    co_return;
  } catch (...) {
    // The exception is only stored here; the code after the block logs it and emits the failure,
    // once it is known that the emitter is still open.
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(view.failure, failure);
  Changes failed{.currentTab = view.tab, .shopId = shopId};
  failed.*view.status = ServingOrderStatus::failure;
  out(bloc.state().copyWith(std::move(failed)));
}

// Missing quantities count as 0, so a row with qty 3 and no deliveryQty is still serving and one
// with 3 of 3 is not. A row without an item is not serving either.
bool rowServing(const ServingOrderByItems& row) {
  return row.item && row.item->deliveryQty.value_or(0) < row.item->qty.value_or(0);
}

ServingOrderItem served(const ServingOrderItem& item) {
  return item.copyWith(item.qty);
}

ServingOrderItem countedUp(const ServingOrderItem& item) {
  return item.copyWith(item.deliveryQty.value_or(0) + 1);
}

// With keepEmpty, as for order lines, option types without options stay in the list; linked
// products drop them. An option without a name still takes its place, as an empty string.
std::vector<ServingOrderItemOptionType> mapOptionTypes(const std::vector<OrderOptionType>& types,
                                                       bool keepEmpty) {
  std::vector<ServingOrderItemOptionType> out;
  for (const OrderOptionType& type : types) {
    if (!keepEmpty && type.options.empty()) continue;
    std::vector<QString> names;
    for (const OrderOption& option : type.options) names.push_back(option.name.value_or(QString()));
    out.push_back({.name = type.name, .options = std::move(names)});
  }
  return out;
}

// Flattens the groups into one list in group order; which group a product came from is not kept.
std::vector<ServingOrderLinkedProduct> mapLinkedProducts(const OrderItem& line) {
  std::vector<ServingOrderLinkedProduct> out;
  for (const OrderLinkedProductGroup& group : listOf(line.linkedProductGroups))
    for (const OrderLinkProduct& product : group.linkedProducts)
      out.push_back({.name = product.getName(),
                     .qty = product.qty,
                     .optionTypes = mapOptionTypes(product.optionTypes, false)});
  return out;
}

ServingOrderItem mapLine(const OrderItem& line) {
  ServingOrderItem item;
  item.id = line.id;
  item.productId = line.productId;
  item.productName = line.productName;
  item.productSizeName = line.productSizeName;
  item.qty = line.qty;
  item.deliveryQty = line.deliveryQty;
  item.note = line.note;
  item.optionTypes = mapOptionTypes(listOf(line.optionTypes), true);
  item.linkedProducts = mapLinkedProducts(line);
  return item;
}

// Neither withdrawn nor deleted, something left to serve, and something built for the view.
bool stillToServe(const Order& order, bool built) {
  if (!built || order.deletedAt || !order.isServing()) return false;
  // An order without a status is not treated as withdrawn.
  if (!order.status) return true;
  switch (*order.status) {
    case OrderStatusEnum::reject:
    case OrderStatusEnum::canceled:
    case OrderStatusEnum::failed:
    case OrderStatusEnum::refunded:
    case OrderStatusEnum::recalled:
      return false;
    default:
      return true;
  }
}

Orders keepServing(Orders orders) {
  std::erase_if(orders, [](const ServingOrder& order) { return !order.isServing(); });
  return orders;
}

// Each table keeps its orders that are still serving; the tables `recount` picks get their
// quantity recomputed from what is left; tables without orders leave.
Tables pruneTables(Tables tables, const std::function<bool(const ServingTable&)>& recount) {
  Tables kept;
  for (ServingTable& table : tables) {
    auto orders = listOf(table.orders);
    std::erase_if(orders, [](const ServingTableOrder& order) { return !order.isServing(); });
    // The sum is taken after the erase: of two orders with 2 and 3 units, the first one finished,
    // the table's quantity becomes 3. A table that is not picked keeps the number it had.
    if (recount(table))
      table = table.copyWith(orders, ServingOrderBloc::calItemQuantity(orders));
    else
      table = table.copyWith(orders);
    if (table.isValid()) kept.push_back(std::move(table));
  }
  return kept;
}

template <class T>
const std::vector<T>& rowsOf(const std::optional<std::vector<T>>& list) {
  static const std::vector<T> empty;
  return list ? *list : empty;
}

bool holdsOrder(const ServingItemProduct& product, const QString& orderId) {
  const auto& rows = rowsOf(product.orders);
  return std::any_of(rows.begin(), rows.end(),
                     [&](const ServingOrderByItems& row) { return row.id == orderId; });
}

// The product without the rows of `orderId`, `added` after the rest.
ServingItemProduct withRowsOfOrder(const ServingItemProduct& product, const QString& orderId,
                                   const Rows& added) {
  Rows rows;
  rows.reserve(rowsOf(product.orders).size() + added.size());
  // Rows of the order leave their places and the new ones go to the end, so a refreshed order
  // moves behind the others within the product.
  for (const ServingOrderByItems& row : rowsOf(product.orders))
    if (row.id != orderId) rows.push_back(row);
  rows.insert(rows.end(), added.begin(), added.end());
  ServingItemProduct next;
  next.productName = product.productName;
  next.productId = product.productId;
  next.orders = std::move(rows);
  return next;
}

// Removes the rows of `orderId`; with `onlyServing`, products with nothing left to serve leave,
// else only products without rows. Products without rows of the order are copied as they are.
Products withoutRowsOf(const Products& products, const QString& orderId, bool onlyServing) {
  Products kept;
  kept.reserve(products.size());
  for (const ServingItemProduct& product : products) {
    // Products without rows of the order are tested too, so with onlyServing a product that has
    // nothing left to serve for other orders leaves as well.
    if (!holdsOrder(product, orderId)) {
      if (onlyServing ? product.isServing() : !rowsOf(product.orders).empty())
        kept.push_back(product);
      continue;
    }
    ServingItemProduct next = withRowsOfOrder(product, orderId, {});
    if (onlyServing ? next.isServing() : !next.orders->empty()) kept.push_back(std::move(next));
  }
  return kept;
}

}  // namespace

// Minutes 0 to 55 in steps of five, which makes twelve reloads an hour of the tab that is current
// at that moment.
const CronSchedule ServingOrderBloc::kReloadSchedule{
    .minutes = std::set<int>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55}};

// timers goes to the base as a copy and is not moved, since the scheduler built afterwards needs
// it too. A null one is replaced by the Qt scheduler for the cron only; the base gets it as
// passed.
ServingOrderBloc::ServingOrderBloc(std::shared_ptr<ServingOrderInteractor> interactor,
                                   std::shared_ptr<TimerScheduler> timers)
    : Bloc<State>(State{}, timers),
      interactor_(std::move(interactor)),
      cron_(std::make_unique<CronScheduler>(timers ? timers : qtTimerScheduler())) {
  on(&ServingOrderBloc::onGetServingOrder);
  on(&ServingOrderBloc::onGetServingOrderByTable);
  on(&ServingOrderBloc::onGetServingOrderByItem);
  on(&ServingOrderBloc::onServedItemByOrder);
  on(&ServingOrderBloc::onServedItemByTable);
  on(&ServingOrderBloc::onServedItemByItem);
  on(&ServingOrderBloc::onServedAllOrder);
  on(&ServingOrderBloc::onServedAllTable);
  // Syncs run one after another, so each starts from the state the previous one left and an older
  // answer is not folded in after a newer one.
  on(&ServingOrderBloc::onSyncServing, EventPolicy::sequential());
  on(&ServingOrderBloc::onClearServingOrder);
  cron_->schedule(kReloadSchedule, [this] { scheduleRefetchOrder(); });
}

ServingOrderBloc::~ServingOrderBloc() = default;

// The scheduler goes first: its callback holds this and adds events, which must not happen once
// the bloc is closed.
void ServingOrderBloc::close() {
  cron_.reset();
  Bloc<State>::close();
}

// Tab and shop are those of the last load that ended, since loadView sets both on success and on
// failure alike. Only that one view is reloaded; the other two keep their lists.
void ServingOrderBloc::scheduleRefetchOrder() {
  const State& current = state();
  switch (current.currentTab) {
    case ServingOrderTab::orders:
      add(GetServingOrderEvent{current.shopId});
      return;
    case ServingOrderTab::tables:
      add(GetServingOrderByTableEvent{current.shopId});
      return;
    case ServingOrderTab::items:
      add(GetServingOrderByItemEvent{current.shopId});
      return;
  }
}

// The line list is set even when the order has no kitchen lines, as an empty list;
// syncServingOrder takes that as nothing built for the view and removes the order.
ServingOrder ServingOrderBloc::mapOrderToServingOrder(const Order& order) {
  ServingOrder entry;
  entry.id = order.id;
  entry.incrementId = order.incrementId;
  entry.itemQuantity = order.kitchenItemCount();
  std::vector<ServingOrderItem> lines;
  for (const OrderItem& line : order.kitchenItems()) lines.push_back(mapLine(line));
  entry.orderItems = std::move(lines);
  entry.createdAt = order.createdAt;
  entry.toGo = order.toGo;
  entry.tableId = order.tableId;
  entry.tableName = order.tableName;
  entry.ticketNumber = order.ticketNumber;
  entry.note = order.note;
  return entry;
}

ServingTableOrder ServingOrderBloc::mapOrderToServingTableOrder(const Order& order) {
  ServingTableOrder entry;
  entry.id = order.id;
  entry.incrementId = order.incrementId;
  entry.toGo = order.toGo;
  std::vector<ServingOrderItem> lines;
  for (const OrderItem& line : order.kitchenItems()) lines.push_back(mapLine(line));
  entry.items = std::move(lines);
  return entry;
}

// Gives one row per kitchen line, each repeating the order's id, table and ticket number, so an
// order with three lines yields three rows that can end up under different products. The id is
// what ties them together again in withoutRowsOf and withRowsOfOrder.
std::vector<ServingOrderByItems> ServingOrderBloc::mapOrderToServingOrderByItems(
    const Order& order) {
  Rows rows;
  for (const OrderItem& line : order.kitchenItems()) {
    ServingOrderItemByItems item;
    item.id = line.id;
    item.productSizeName = line.productSizeName;
    item.note = line.note;
    item.qty = line.qty;
    item.deliveryQty = line.deliveryQty;
    item.optionTypes = mapOptionTypes(listOf(line.optionTypes), true);
    item.linkedProducts = mapLinkedProducts(line);
    item.productId = line.productId;
    item.productName = line.productName;
    rows.push_back({.id = order.id,
                    .tableName = order.tableName,
                    .incrementId = order.incrementId,
                    .toGo = order.toGo,
                    .item = std::move(item),
                    .ticketNumber = order.ticketNumber});
  }
  return rows;
}

// Sums ordered units, not open ones: lines of qty 2 and 3 give 5 even when some are already
// delivered. A line without a qty adds 0.
std::int64_t ServingOrderBloc::calItemQuantity(const std::vector<ServingTableOrder>& orders) {
  std::int64_t sum = 0;
  for (const ServingTableOrder& order : orders)
    for (const ServingOrderItem& item : listOf(order.items)) sum += item.qty.value_or(0);
  return sum;
}

// ---- loads ---------------------------------------------------------------------------------

QCoro::Task<> ServingOrderBloc::onGetServingOrder(const GetServingOrderEvent& event, Out out) {
  // The coroutine and the lambda hold their own shared pointer, so the interactor lives at least
  // as long as the request. The other handlers do the same.
  auto interactor = interactor_;
  co_await loadView<ServingOrder>(
      *this, out, event.shopId, [interactor](QString shop) { return interactor->getOrder(shop); },
      {&Changes::status, &Changes::servingOrders, &Changes::delayedItemsByOrder,
       ServingOrderTab::orders, u"Serving orders did not load"_s});
}

QCoro::Task<> ServingOrderBloc::onGetServingOrderByTable(const GetServingOrderByTableEvent& event,
                                                         Out out) {
  auto interactor = interactor_;
  co_await loadView<ServingTable>(
      *this, out, event.shopId,
      [interactor](QString shop) { return interactor->getOrderByTable(shop); },
      {&Changes::byTableStatus, &Changes::servingOrdersByTable, &Changes::delayedItemsByTable,
       ServingOrderTab::tables, u"Serving tables did not load"_s});
}

QCoro::Task<> ServingOrderBloc::onGetServingOrderByItem(const GetServingOrderByItemEvent& event,
                                                        Out out) {
  auto interactor = interactor_;
  co_await loadView<ServingItemProduct>(
      *this, out, event.shopId,
      [interactor](QString shop) { return interactor->getOrderByItem(shop); },
      {&Changes::byItemStatus, &Changes::servingOrderItems, &Changes::delayedItemsByItem,
       ServingOrderTab::items, u"Serving items did not load"_s});
}

// ---- serves --------------------------------------------------------------------------------

// A unit served late leaves the server's late count: the count shown is read again, the list
// left as the serve made it.
QCoro::Task<> ServingOrderBloc::refreshDelayed(Out out) {
  // Shop and tab are fixed before the request, so a tab switch during the wait cannot put the
  // count of one view into the field of another.
  const QString shopId = state().shopId;
  const ServingOrderTab tab = state().currentTab;
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    Changes counted;
    if (tab == ServingOrderTab::orders) {
      const auto answer = co_await interactor->getOrder(shopId);
      // Without data the field stays unset and the shown count is kept, unlike in loadView, which
      // then puts 0.
      if (answer.data) counted.delayedItemsByOrder = answer.data->delayedItems.value_or(0);
    } else if (tab == ServingOrderTab::tables) {
      const auto answer = co_await interactor->getOrderByTable(shopId);
      if (answer.data) counted.delayedItemsByTable = answer.data->delayedItems.value_or(0);
    } else {
      const auto answer = co_await interactor->getOrderByItem(shopId);
      if (answer.data) counted.delayedItemsByItem = answer.data->delayedItems.value_or(0);
    }
    if (out.isDone()) co_return;
    out(state().copyWith(std::move(counted)));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // Only logged: the caller already has its answer, and the serve itself did succeed.
  logFailure(u"The late count did not load again after a serve"_s, failure);
}

// The list is changed only after the server has accepted the serve, so an exception or an answer
// without data leaves the view as it was and just reaches the callback as an error.
QCoro::Task<> ServingOrderBloc::onServedItemByOrder(const ServedItemByOrderEvent& event, Out out) {
  const QString itemId = event.orderItemId;
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await interactor->servedItem({itemId});
    if (out.isDone()) co_return;
    if (!answer.data) {
      reply(event.callback, {.error = kServingError});
      co_return;
    }
    // The list is read after the answer has come, so the unit is added to what is shown now. One
    // call adds one unit: qty 3 with no deliveryQty becomes 1 delivered, and two are left.
    Orders next = listOf(state().servingOrders);
    for (ServingOrder& order : next) {
      auto lines = listOf(order.orderItems);
      for (ServingOrderItem& line : lines)
        if (line.id == itemId) line = countedUp(line);
      order = order.copyWith(std::move(lines));
    }
    out(state().copyWith({.servingOrders = makeSharedList(keepServing(std::move(next)))}));
    // The callback is answered before the late count is read, so the caller does not wait for a
    // second request.
    reply(event.callback, {.order = answer.data});
    co_await refreshDelayed(out);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  reply(event.callback, {.error = ErrorHandlerMixin::failureText(failure)});
}

QCoro::Task<> ServingOrderBloc::onServedItemByTable(const ServedItemByTableEvent& event, Out out) {
  const QString itemId = event.orderItemId;
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await interactor->servedItem({itemId});
    if (out.isDone()) co_return;
    if (!answer.data) {
      reply(event.callback, {.error = kServingError});
      co_return;
    }
    Tables next = listOf(state().servingOrdersByTable);
    // Two levels of optional tell a line that was not found (outer empty) from one found at a
    // table without an id (outer set, inner empty). In the second case the entry without an id is
    // still recounted.
    std::optional<std::optional<QString>> holder;  // the line's table, once found
    for (ServingTable& table : next) {
      auto orders = listOf(table.orders);
      for (ServingTableOrder& order : orders) {
        auto lines = listOf(order.items);
        for (ServingOrderItem& line : lines) {
          if (line.id != itemId) continue;
          line = countedUp(line);
          if (!holder) holder = table.tableId;
        }
        order = order.copyWith(std::move(lines));
      }
      table = table.copyWith(std::move(orders));
    }
    // Only the served table's total changes: its orders that left no longer count.
    next = pruneTables(std::move(next), [&](const ServingTable& table) {
      return holder && table.tableId == *holder;
    });
    // isDone tells the caller that the served table has left the list. When the last order of
    // table T1 is finished, pruneTables drops T1, no entry in next carries that id and the flag is
    // true. A line that was not found, or a table without an id, gives an empty tableId and so
    // false.
    const QString tableId = holder ? holder->value_or(QString()) : QString();
    const bool isDone =
        !tableId.isEmpty() && std::none_of(next.begin(), next.end(), [&](const ServingTable& t) {
          return t.tableId.value_or(QString()) == tableId;
        });
    out(state().copyWith({.servingOrdersByTable = makeSharedList(std::move(next))}));
    reply(event.callback, {.order = answer.data, .isDone = isDone});
    co_await refreshDelayed(out);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  reply(event.callback, {.error = ErrorHandlerMixin::failureText(failure)});
}

QCoro::Task<> ServingOrderBloc::onServedItemByItem(const ServedItemByItemEvent& event, Out out) {
  const QString itemId = event.orderItemId;
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await interactor->servedItem({itemId});
    if (out.isDone()) co_return;
    if (!answer.data) {
      reply(event.callback, {.error = kServingError});
      co_return;
    }
    Products next = listOf(state().servingOrderItems);
    // A found row without an order id is stored as an empty string, so a value here means that the
    // row was found, not that its order is known.
    std::optional<QString> orderId;  // the row's order, once found
    for (ServingItemProduct& product : next) {
      auto rows = listOf(product.orders);
      for (ServingOrderByItems& row : rows) {
        if (!row.item || row.item->id != itemId) continue;
        row = row.copyWith(row.item->copyWith(row.item->deliveryQty.value_or(0) + 1));
        if (!orderId) orderId = row.id.value_or(QString());
      }
      product = product.copyWith(std::move(rows));
    }
    if (!orderId) {
      // The server took the serve though the view was regrouped meanwhile: the waiter gets the
      // ticket, and the view learns the order afresh.
      reply(event.callback, {.order = answer.data});
      // The sync fetches the order by id and rebuilds its rows. This path emits nothing itself and
      // leaves the late count alone.
      if (answer.data->id && !answer.data->id->isEmpty())
        add(SyncServingOrderEvent{{*answer.data->id}});
      co_return;
    }
    // A served row stays in the list while another row of the same order, under whichever product,
    // is still open. For an order with one tea and one cake, both rows remain after the tea is
    // served, and both go at once after the cake.
    const bool orderLeft =
        !orderId->isEmpty() &&
        std::none_of(next.begin(), next.end(), [&](const ServingItemProduct& product) {
          const auto& rows = product.orders;
          return rows && std::any_of(rows->begin(), rows->end(), [&](const ServingOrderByItems& r) {
                   return r.id == *orderId && rowServing(r);
                 });
        });
    if (orderLeft) next = withoutRowsOf(next, *orderId, true);
    out(state().copyWith({.servingOrderItems = makeSharedList(std::move(next))}));
    reply(event.callback, {.order = answer.data});
    co_await refreshDelayed(out);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  reply(event.callback, {.error = ErrorHandlerMixin::failureText(failure)});
}

QCoro::Task<> ServingOrderBloc::onServedAllOrder(const ServedAllOrderEvent& event, Out out) {
  const QString orderId = event.orderId;
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await interactor->servedAllByOrder(orderId);
    if (out.isDone()) co_return;
    if (!answer.data) {
      reply(event.callback, {.error = kServingError});
      co_return;
    }
    Orders next = listOf(state().servingOrders);
    for (ServingOrder& order : next) {
      if (order.id != orderId) continue;
      auto lines = listOf(order.orderItems);
      // Raises deliveryQty to qty, so a line with 1 of 3 delivered becomes 3 of 3; keepServing
      // below then filters by the new counts.
      for (ServingOrderItem& line : lines) line = served(line);
      order = order.copyWith(std::move(lines));
    }
    out(state().copyWith({.servingOrders = makeSharedList(keepServing(std::move(next)))}));
    reply(event.callback, {.order = answer.data});
    co_await refreshDelayed(out);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  reply(event.callback, {.error = ErrorHandlerMixin::failureText(failure)});
}

QCoro::Task<> ServingOrderBloc::onServedAllTable(const ServedAllTableEvent& event, Out out) {
  const QString tableId = event.tableId;
  const auto answerWith = [&event](ServingTableOutcome outcome) {
    if (event.callback) event.callback(outcome);
  };
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await interactor->servedAllByTable(tableId);
    if (out.isDone()) co_return;
    if (!answer.data) {
      answerWith({.error = kServingError});
      co_return;
    }
    // A missing table id compares as an empty string here. The same test picks the tables whose
    // lines are filled up and tells pruneTables which totals to recount, so the two cannot differ.
    const auto isTable = [&](const ServingTable& table) {
      return table.tableId.value_or(QString()) == tableId;
    };
    Tables next = listOf(state().servingOrdersByTable);
    for (ServingTable& table : next) {
      if (!isTable(table)) continue;
      auto orders = listOf(table.orders);
      for (ServingTableOrder& order : orders) {
        auto lines = listOf(order.items);
        for (ServingOrderItem& line : lines) line = served(line);
        order = order.copyWith(std::move(lines));
      }
      table = table.copyWith(std::move(orders));
    }
    out(state().copyWith(
        {.servingOrdersByTable = makeSharedList(pruneTables(std::move(next), isTable))}));
    answerWith({.orders = *answer.data});
    co_await refreshDelayed(out);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  answerWith({.error = ErrorHandlerMixin::failureText(failure)});
}

QCoro::Task<> ServingOrderBloc::onClearServingOrder(const ClearServingOrderEvent& event, Out out) {
  const auto answerWith = [&event](std::optional<QString> error) {
    if (event.callback) event.callback(std::move(error));
  };
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    // Missing data and false both count as a failure; only an explicit true calls back without an
    // error.
    const auto answer = co_await interactor->servedAll();
    if (out.isDone()) co_return;
    // Nothing emitted: the caller reloads its view.
    answerWith(answer.data == true ? std::nullopt : std::optional(kServingError));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(u"Serve everything failed"_s, failure);
  answerWith(ErrorHandlerMixin::failureText(failure));
}

// ---- realtime sync -------------------------------------------------------------------------

QCoro::Task<> ServingOrderBloc::onSyncServing(const SyncServingOrderEvent& event, Out out) {
  if (event.orderIds.empty()) co_return;
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await interactor->getOrderByIds(event.orderIds);
    if (out.isDone()) co_return;
    for (const Order& order : answer.data.value_or(std::vector<Order>{})) {
      // Without an id nothing could place or remove it.
      if (!order.id || order.id->isEmpty()) {
        logger().w(u"Serving sync skipped an order without an id"_s);
        continue;
      }
      // The state is read again for each order, so the second order of a batch is laid over the
      // result of the first, and a tab changed by then is respected. The other tabs' lists are not
      // updated by a sync; they change with their own loads.
      const State& current = state();
      switch (current.currentTab) {
        case ServingOrderTab::orders:
          out(syncServingOrder(current, order));
          break;
        case ServingOrderTab::tables:
          out(syncServingTable(current, order));
          break;
        case ServingOrderTab::items:
          out(syncServingItem(current, order));
          break;
      }
    }
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(u"Serving sync failed"_s, failure);
}

ServingOrderState ServingOrderBloc::syncServingOrder(const State& state, const Order& order) const {
  const ServingOrder entry = mapOrderToServingOrder(order);
  Orders next = listOf(state.servingOrders);
  // An open order takes the place of its old entry and so keeps its position; an unknown one goes
  // to the end. An order that is withdrawn, deleted or served is removed, and if it was not listed
  // the list stays the same.
  if (stillToServe(order, !listOf(entry.orderItems).empty())) {
    bool replaced = false;
    for (ServingOrder& o : next) {
      if (o.id != order.id) continue;
      o = entry;
      replaced = true;
    }
    if (!replaced) next.push_back(entry);
    next = keepServing(std::move(next));
  } else {
    std::erase_if(next, [&](const ServingOrder& o) { return o.id == order.id; });
  }
  return state.copyWith({.servingOrders = makeSharedList(std::move(next))});
}

ServingOrderState ServingOrderBloc::syncServingTable(const State& state, const Order& order) const {
  const ServingTableOrder entry = mapOrderToServingTableOrder(order);
  Tables next = listOf(state.servingOrdersByTable);
  const auto recount = [](ServingTable& table, std::vector<ServingTableOrder> orders) {
    const std::int64_t quantity = calItemQuantity(orders);
    table = table.copyWith(std::move(orders), quantity);
  };
  if (stillToServe(order, !listOf(entry.items).empty())) {
    bool matched = false;
    for (ServingTable& table : next) {
      auto orders = listOf(table.orders);
      // Two missing ids compare equal, so an order without a table joins the entry without a table
      // id. At other tables the order is erased, which covers a move: an order that goes from T1
      // to T2 leaves T1's list and enters T2's in the same pass.
      if (table.tableId == order.tableId) {
        matched = true;
        bool replaced = false;
        for (ServingTableOrder& o : orders) {
          if (o.id != order.id) continue;
          o = entry;
          replaced = true;
        }
        if (!replaced) orders.push_back(entry);
      } else {
        std::erase_if(orders, [&](const ServingTableOrder& o) { return o.id == order.id; });
      }
      // Each table is recounted, untouched ones included, so the totals shown follow from the
      // lists held here.
      recount(table, std::move(orders));
    }
    // The table has no entry yet: one is added at the end, with its name and creation time taken
    // from this order.
    if (!matched) {
      ServingTable table;
      table.tableId = order.tableId;
      table.tableName = order.tableName;
      table.createdAt = order.createdAt;
      table.itemQuantity = order.kitchenItemCount();
      table.orders = std::vector{entry};
      next.push_back(std::move(table));
    }
  } else {
    for (ServingTable& table : next) {
      auto orders = listOf(table.orders);
      std::erase_if(orders, [&](const ServingTableOrder& o) { return o.id == order.id; });
      recount(table, std::move(orders));
    }
  }
  // Runs last because the erasing above can leave a table without orders.
  std::erase_if(next, [](const ServingTable& table) { return !table.isValid(); });
  return state.copyWith({.servingOrdersByTable = makeSharedList(std::move(next))});
}

ServingOrderState ServingOrderBloc::syncServingItem(const State& state, const Order& order) const {
  Rows pending = mapOrderToServingOrderByItems(order);
  // The dereference needs an order id; onSyncServing skips orders without one before it calls
  // this.
  const QString orderId = *order.id;
  const Products& current = listOf(state.servingOrderItems);
  if (!stillToServe(order, !pending.empty())) {
    return state.copyWith(
        {.servingOrderItems = makeSharedList(withoutRowsOf(current, orderId, true))});
  }
  const auto productOf = [](const ServingOrderByItems& row) {
    return row.item ? row.item->productId : std::nullopt;
  };
  // The product ids are noted before the loop because pending shrinks as products take their rows;
  // afterwards noted is the only record that a product was among the order's lines.
  std::vector<std::optional<QString>> noted;
  for (const auto& row : pending) noted.push_back(productOf(row));
  // Only the products that hold the order or take its rows are rebuilt; the rest are copied.
  Products next;
  next.reserve(current.size() + pending.size());
  for (const ServingItemProduct& product : current) {
    Rows taken;
    // The predicate also copies each matching row to taken, so a single pass moves the rows out of
    // pending and keeps their line order.
    std::erase_if(pending, [&](const ServingOrderByItems& row) {
      if (productOf(row) != product.productId) return false;
      taken.push_back(row);
      return true;
    });
    // An earlier entry of this product took the rows: this one stays as it is.
    const bool takenEarlier =
        taken.empty() && std::find(noted.begin(), noted.end(), product.productId) != noted.end();
    if (takenEarlier || (taken.empty() && !holdsOrder(product, orderId))) {
      if (!rowsOf(product.orders).empty()) next.push_back(product);
      continue;
    }
    // With taken empty this only strips the order's former rows, as when a product was dropped
    // from the order; a product left without rows goes too.
    ServingItemProduct rebuilt = withRowsOfOrder(product, orderId, taken);
    if (!rebuilt.orders->empty()) next.push_back(std::move(rebuilt));
  }
  // What no entry took starts entries of its own, in row order.
  const std::size_t existing = next.size();
  // Rows still pending matched no listed product, so only entries added from existing onwards can
  // be theirs. With products A and C listed and an order of A, B and B, A is rebuilt, C is copied,
  // and the two B rows share one new entry at the end.
  for (const ServingOrderByItems& row : pending) {
    const auto same =
        std::find_if(next.begin() + std::ptrdiff_t(existing), next.end(),
                     [&](const ServingItemProduct& p) { return p.productId == productOf(row); });
    if (same != next.end()) {
      same->orders->push_back(row);
      continue;
    }
    ServingItemProduct product;
    product.productName = row.item ? row.item->productName : std::nullopt;
    product.productId = productOf(row);
    product.orders = Rows{row};
    next.push_back(std::move(product));
  }
  return state.copyWith({.servingOrderItems = makeSharedList(std::move(next))});
}

}  // namespace zelmora
