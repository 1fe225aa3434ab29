/*
 * Runs the kitchen board: events from the screens, the sync and a timer become repository calls,
 * and the answers become new states. A change is applied after the server accepts it, to a copy of
 * the list as it stands at that moment, and the event's callback is then told the outcome. Orders
 * move between the open and the held list, and finished ones stay briefly before they are pruned.
 * Handlers suspend while they wait, so each checks its emitter before touching the state again.
 * Closing must stop the timer first and then wake the pending prunes.
 */
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"

#include <algorithm>
#include <coroutine>
#include <map>
#include <set>

#include "app/common/utils/clock.h"
#include "app/common/utils/cron_scheduler.h"
#include "app/common/utils/logger.h"
#include "app/data/repositories/kds_repository.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using State = KdsOrderState;
using Orders = std::vector<KdsOrder>;

// The error reported when a call returned without throwing but its answer was a refusal or held no
// data, or when the event could not be carried out at all.
const QString kKdsError = u"error"_s;

void reply(const Completion& callback, std::optional<QString> error = std::nullopt) {
  if (callback) callback(std::move(error));
}

void replyServe(const KdsServeCallback& callback, KdsServeOutcome outcome) {
  if (callback) callback(outcome);
}

// A null list reads as empty. The reference points into the shared list, so use it before the
// state that owns the list is replaced.
const Orders& listOf(const SharedList<KdsOrder>& list) {
  static const Orders empty;
  return list ? *list : empty;
}

// Drops the orders with no shown line left to serve. The result is a new list; `orders` is not
// changed.
SharedList<KdsOrder> stillServing(const Orders& orders) {
  Orders kept;
  for (const KdsOrder& order : orders)
    if (order.hasShowOrderItemAndServing()) kept.push_back(order);
  return makeSharedList(std::move(kept));
}

// `orders` with every line of `itemId` changed by `change`.
Orders withItem(const Orders& orders, const QString& itemId,
                const std::function<std::int64_t(const KdsOrderItem&)>& change) {
  // Works on a copy, since the published list is shared with whoever holds an earlier state.
  Orders next = orders;
  for (KdsOrder& order : next) {
    if (!order.orderItems) continue;
    // A line without an id matches nothing, because an empty optional differs from any text.
    for (KdsOrderItem& item : *order.orderItems)
      if (item.id == itemId) item = item.copyWith(change(item));
  }
  return next;
}

// Orders without an id are kept, as they cannot equal `orderId`.
Orders without(const Orders& orders, const QString& orderId) {
  Orders next;
  for (const KdsOrder& order : orders)
    if (order.id != orderId) next.push_back(order);
  return next;
}

// The pointer leads into `orders` and is good only while that vector lives unchanged. Null when
// the id is not there.
const KdsOrder* findById(const Orders& orders, const QString& orderId) {
  const auto at = std::find_if(orders.begin(), orders.end(),
                               [&](const KdsOrder& order) { return order.id == orderId; });
  return at == orders.end() ? nullptr : &*at;
}

// Ids and error texts only: order contents stay out of the log.
void logFailure(const QString& what, const std::exception_ptr& failure) {
  logger().e(what, ErrorHandlerMixin::failureText(failure),
             ErrorHandlerMixin::failureStack(failure));
}

}  // namespace

// The minute marks at which the board reloads without any event from outside.
const CronSchedule KdsOrderBloc::kReloadSchedule{
    .minutes = std::set<int>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55}};

// The `timers` parameter has been moved from by the time cron_ is built, so cron_ takes the member
// instead. Members are initialised in the order of their declaration, so timers_ has to be
// declared before cron_.
KdsOrderBloc::KdsOrderBloc(std::shared_ptr<KdsRepository> repository,
                           std::shared_ptr<TimerScheduler> timers,
                           std::shared_ptr<const Clock> clock)
    : Bloc<State>(State{}, timers),
      repository_(std::move(repository)),
      timers_(timers ? std::move(timers) : qtTimerScheduler()),
      clock_(std::move(clock)),
      cron_(std::make_unique<CronScheduler>(timers_)) {
  on(&KdsOrderBloc::onGetOrders, EventPolicy::droppable());
  on(&KdsOrderBloc::onClearOrders);
  on(&KdsOrderBloc::onGetSummaryItems, EventPolicy::droppable());
  on(&KdsOrderBloc::onLoadAllOrder, EventPolicy::droppable());
  on(&KdsOrderBloc::onSelectOrder);
  on(&KdsOrderBloc::onClearSelectedOrder);
  on(&KdsOrderBloc::onCompleteOrder);
  // Serving and recalling compute a new quantity from the current one, so their events are queued
  // in order and none is dropped: two quick taps mean two units.
  on(&KdsOrderBloc::onServedItemOrder, EventPolicy::sequential());
  on(&KdsOrderBloc::onRecallItemOrder, EventPolicy::sequential());
  on(&KdsOrderBloc::onSetPriority);
  on(&KdsOrderBloc::onPositionOrder);
  on(&KdsOrderBloc::onHoldOrder);
  on(&KdsOrderBloc::onReleaseOrder, EventPolicy::sequential());
  on(&KdsOrderBloc::onSyncServingOrder, EventPolicy::sequential());
  // The callback captures this, so the schedule must not outlive the bloc; close() resets cron_
  // before anything else.
  cron_->schedule(kReloadSchedule, [this] { add(KdsLoadAllOrderEvent{}); });
}

// An awaitable that parks pruneAfter until its timer fires or the bloc closes. It lives in the
// coroutine's frame, while pauses_ and the timer callback hold its bare address. `waiting` is set
// exactly while the coroutine is parked, and `bloc` turns null when the bloc is destroyed first.
struct KdsOrderBloc::PrunePause {
  KdsOrderBloc* bloc;
  std::chrono::milliseconds delay;
  TimerHandle timer;
  std::coroutine_handle<> waiting;

  PrunePause(KdsOrderBloc* owner, std::chrono::milliseconds wait) : bloc(owner), delay(wait) {}
  // Not copyable, because its address is registered in pauses_ and captured by the timer.
  PrunePause(const PrunePause&) = delete;
  PrunePause& operator=(const PrunePause&) = delete;
  ~PrunePause() {
    // With `waiting` still set, the frame is being destroyed while parked, so the entry and the
    // timer have to go with it. After a normal wake, wake() has already removed the entry; with a
    // null bloc there is no set left to touch.
    if (!waiting || !bloc) return;
    bloc->pauses_.erase(this);
    timer.cancel();
  }

  // Suspends every time; pruneAfter leaves out the pause when there is no delay.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    // The handle and the entry are in place before the timer starts, so a wake finds both.
    waiting = h;
    bloc->pauses_.insert(this);
    timer = bloc->timers_->callAfter(delay, [this] { wake(false); });
  }
  void await_resume() const noexcept {}

  void wake(bool early) {
    // Taking the handle out makes the wake a one-time step: a second call finds null and returns.
    auto h = std::exchange(waiting, nullptr);
    if (!h) return;
    if (bloc) bloc->pauses_.erase(this);
    if (early) timer.cancel();
    // Must come last. The resumed coroutine leaves the scope of this pause and destroys it, so no
    // member may be used afterwards.
    h.resume();
  }
};

// Coroutine frames may outlast the bloc. Cutting the link keeps their pauses from reaching into a
// destroyed set.
KdsOrderBloc::~KdsOrderBloc() {
  for (PrunePause* pause : pauses_) pause->bloc = nullptr;
}

// The order matters: the schedule stops first so it adds no more events, and the base closes
// before the pauses wake so that their emitters are done. The loop takes the first entry anew each
// round because wake() erases it from the set.
void KdsOrderBloc::close() {
  cron_.reset();
  Bloc<State>::close();
  // Each resumed prune finds the board closed and emits nothing.
  while (!pauses_.empty()) (*pauses_.begin())->wake(true);
}

// Without an injected clock the shared instance is used.
DateTime KdsOrderBloc::now() const {
  const Clock& clock = clock_ ? *clock_ : Clock::instance();
  return DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds(), true);
}

// Removes finished orders after `delay`, which lets a completed card stay visible for a moment.
// The list is read and judged after the pause, so changes made meanwhile are kept, and an order
// with a line recalled in that time stays on the board.
QCoro::Task<> KdsOrderBloc::pruneAfter(std::chrono::milliseconds delay, Out out) {
  if (delay.count() > 0 && !out.isDone()) {
    PrunePause pause(this, delay);
    co_await pause;
  }
  // Checked again because the bloc can close during the pause, and close() itself resumes this
  // coroutine.
  if (out.isDone()) co_return;
  out(state().copyWith({.orders = stillServing(listOf(state().orders))}));
}

QCoro::Task<> KdsOrderBloc::onGetOrders(const KdsOrderGetOrders&, Out out) {
  out(state().copyWith({.status = KdsOrderStatus::loading}));
  auto repository = repository_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await repository->getOrders();
    if (out.isDone()) co_return;
    // One time, read after the answer, judges the whole list, so two orders with the same hold
    // time cannot fall on different sides.
    const DateTime at = now();
    Orders open;
    Orders held;
    for (const KdsOrder& order : answer.data.value_or(Orders{}))
      (order.isHoldingOrder(at) ? held : open).push_back(order);
    // Both lists go out in one state, so no listener sees an order in both or in neither.
    out(state().copyWith({.status = KdsOrderStatus::success,
                          .orders = makeSharedList(std::move(open)),
                          .holdOrders = makeSharedList(std::move(held))}));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(u"Kitchen orders did not load"_s, failure);
  out(state().copyWith({.status = KdsOrderStatus::failure}));
}

QCoro::Task<> KdsOrderBloc::onGetSummaryItems(const KdsOrderGetSummaryItems&, Out out) {
  out(state().copyWith({.summaryStatus = KdsOrderSummaryStatus::loading}));
  auto repository = repository_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await repository->getSummaryItems();
    if (out.isDone()) co_return;
    const KdsSummary summary = answer.data.value_or(KdsSummary{});
    out(state().copyWith({.hiddenItems = summary.hiddenItems,
                          .summaryItems = makeSharedList(summary.summaryItems),
                          .summaryStatus = KdsOrderSummaryStatus::success}));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(u"Kitchen summary did not load"_s, failure);
  // Resets the summary explicitly, unlike a failed order load, which emits just its status.
  out(state().copyWith({.hiddenItems = 0,
                        .summaryItems = makeSharedList<KdsSummaryItem>(),
                        .summaryStatus = KdsOrderSummaryStatus::failure}));
}

QCoro::Task<> KdsOrderBloc::onLoadAllOrder(const KdsLoadAllOrderEvent&, Out) {
  // Both loads drop a request while one of theirs runs: a reload during a load is one load.
  add(KdsOrderGetOrders{});
  add(KdsOrderGetSummaryItems{});
  // Makes the function a coroutine; the two loads run as their own events and are not awaited
  // here.
  co_return;
}

QCoro::Task<> KdsOrderBloc::onClearOrders(const KdsOrderClearOrders& event, Out out) {
  auto repository = repository_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await repository->servedAll();
    if (out.isDone()) co_return;
    // False and a missing value both count as a refusal, and the board stays as it was.
    if (answer.data != true) {
      reply(event.callback, kKdsError);
      co_return;
    }
    // The orders and their summary are emptied together, before the callback runs, so the callback
    // already finds the new state. The held orders are not part of this.
    out(state().copyWith({.orders = makeSharedList<KdsOrder>(),
                          .hiddenItems = 0,
                          .summaryItems = makeSharedList<KdsSummaryItem>()}));
    reply(event.callback);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(u"Serve all orders failed"_s, failure);
  reply(event.callback, ErrorHandlerMixin::failureText(failure));
}

QCoro::Task<> KdsOrderBloc::onSelectOrder(const KdsOrderSelectOrder& event, Out out) {
  out(state().copyWith({.selectedOrder = event.order}));
  co_return;
}

QCoro::Task<> KdsOrderBloc::onClearSelectedOrder(const KdsOrderClearSelectedOrder&, Out out) {
  out(state().clearSelectedOrder());
  co_return;
}

// Serves a whole order: after the server agrees, every line's delivered quantity becomes its full
// quantity. The order stays on the board for kDoneDelay and is then pruned.
QCoro::Task<> KdsOrderBloc::onCompleteOrder(const KdsCompleteOrderEvent& event, Out out) {
  if (!event.order.id) {
    replyServe(event.callback, {.error = kKdsError});
    co_return;
  }
  const QString orderId = *event.order.id;
  auto repository = repository_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await repository->servedAllByOrder(orderId);
    if (out.isDone()) co_return;
    if (!answer.data) {
      replyServe(event.callback, {.error = kKdsError});
      co_return;
    }
    // Read after the wait, so changes that other handlers made in the meantime are not overwritten
    // by an older list.
    Orders next = listOf(state().orders);
    for (KdsOrder& order : next) {
      if (order.id != orderId || !order.orderItems) continue;
      for (KdsOrderItem& item : *order.orderItems) item = item.copyWith(item.qty);
    }
    out(state().copyWith({.orders = makeSharedList(std::move(next))}));
    replyServe(event.callback, {.order = answer.data, .isDone = true});
  } catch (...) {
    // C++ forbids co_await inside a catch handler, so the failure is carried out and the prune is
    // awaited after the try block.
    failure = std::current_exception();
  }
  if (failure) {
    if (out.isDone()) co_return;
    logFailure(u"Complete order "_s + orderId + u" failed"_s, failure);
    replyServe(event.callback, {.error = kdsOrderFailureText(failure)});
    co_return;
  }
  co_await pruneAfter(kDoneDelay, out);
}

// Serves one unit of a line. `isDone` tells the caller whether that finished the order: with 1 of
// 2 delivered on its last open line, this call makes it 2 and the order is done.
QCoro::Task<> KdsOrderBloc::onServedItemOrder(const KdsServedItemOrderEvent& event, Out out) {
  const QString itemId = event.orderItemId;
  auto repository = repository_;
  std::exception_ptr failure;
  bool isDone = false;
  try {
    const auto answer = co_await repository->servedItem(itemId);
    if (out.isDone()) co_return;
    if (!answer.data) {
      replyServe(event.callback, {.error = kKdsError});
      co_return;
    }
    const Orders& current = listOf(state().orders);
    const auto owner = std::find_if(current.begin(), current.end(), [&](const KdsOrder& order) {
      return order.orderItems &&
             std::any_of(order.orderItems->begin(), order.orderItems->end(),
                         [&](const KdsOrderItem& item) { return item.id == itemId; });
    });
    // Kept as an index, because the iterator belongs to `current` while the check below needs the
    // same position in the copy.
    const auto ownerAt = owner - current.begin();
    const bool owned = owner != current.end();
    Orders next =
        withItem(current, itemId, [](const KdsOrderItem& item) { return item.deliveryQty + 1; });
    // `owned` is tested first, since the index would otherwise lie one past the end. The value has
    // to be taken before `next` is moved into the state.
    isDone = owned && !next[std::size_t(ownerAt)].hasShowOrderItemAndServing();
    out(state().copyWith({.orders = makeSharedList(std::move(next))}));
    replyServe(event.callback, {.order = answer.data, .isDone = isDone});
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (out.isDone()) co_return;
    logFailure(u"Serve item "_s + itemId + u" failed"_s, failure);
    replyServe(event.callback, {.error = kdsOrderFailureText(failure)});
    co_return;
  }
  // A finished order lingers for kDoneDelay; otherwise the prune runs at once, without a pause.
  co_await pruneAfter(isDone ? kDoneDelay : std::chrono::milliseconds(0), out);
}

QCoro::Task<> KdsOrderBloc::onRecallItemOrder(const KdsRecallItemOrderEvent& event, Out out) {
  const QString itemId = event.orderItemId;
  const std::int64_t qty = event.qty;
  KdsRecallOrderRequest request{.orderId = event.orderId,
                                .orderItems = {{.orderItemId = itemId, .qty = qty}}};
  auto repository = repository_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await repository->recallOrder(std::move(request));
    if (out.isDone()) co_return;
    if (answer.data != true) {
      reply(event.callback, kKdsError);
      co_return;
    }
    Orders next = withItem(listOf(state().orders), itemId, [qty](const KdsOrderItem& item) {
      // Keeps the result between 0 and the line's quantity: 3 delivered with 5 recalled gives 0,
      // not -2. The inner max keeps the limits valid for a negative quantity.
      return std::clamp<std::int64_t>(item.deliveryQty - qty, 0,
                                      std::max<std::int64_t>(0, item.qty));
    });
    out(state().copyWith({.orders = makeSharedList(std::move(next))}));
    reply(event.callback);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(u"Recall of item "_s + itemId + u" failed"_s, failure);
  reply(event.callback, kdsOrderFailureText(failure));
}

// Acts on the selected order; the event names none. Without a selection or an id it fails before
// any request is sent.
QCoro::Task<> KdsOrderBloc::onSetPriority(const KdsSetPriorityEvent& event, Out out) {
  const auto selected = state().currentSelectedOrder();
  if (!selected || !selected->id) {
    reply(event.callback, kKdsError);
    co_return;
  }
  // Built before the wait, so selecting another order meanwhile does not change which one is
  // updated.
  const KdsPriorityRequest request = selected->priorityRequest();
  auto repository = repository_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await repository->setPriority(request);
    if (out.isDone()) co_return;
    if (!answer.data) {
      reply(event.callback, kKdsError);
      co_return;
    }
    // The new priority time shows at once. This step moves no card; the reload queued below brings
    // the list as the server returns it.
    Orders next = listOf(state().orders);
    for (KdsOrder& order : next)
      if (order.id == request.orderId)
        order = order.copyWith(std::nullopt, std::nullopt, answer.data->priorityTime);
    out(state().copyWith({.orders = makeSharedList(std::move(next))}));
    reply(event.callback);
    add(KdsOrderGetOrders{});
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(u"Priority of order "_s + request.orderId + u" failed"_s, failure);
  reply(event.callback, ErrorHandlerMixin::failureText(failure));
}

// Forward and backward trade places with another order and can be shown locally. For the other
// positions the board relies on a reload after the server accepts.
QCoro::Task<> KdsOrderBloc::onPositionOrder(const KdsPositionOrderEvent& event, Out out) {
  const auto selected = state().currentSelectedOrder();
  if (!selected || !selected->id) {
    reply(event.callback, kKdsError);
    co_return;
  }
  const QString orderId = *selected->id;
  const bool swaps = event.position == KdsOrderPositionEnum::forward ||
                     event.position == KdsOrderPositionEnum::backward;
  KdsPositionOrderRequest request{.orderId = orderId, .positionKey = event.position};
  if (swaps) {
    // Orders without an id still take a slot, so positions in `ids` match those on the board.
    std::vector<QString> ids;
    for (const KdsOrder& order : listOf(state().orders))
      ids.push_back(order.id.value_or(QString()));
    const auto move = KdsPositionOrderRequest::forMove(ids, orderId, event.position);
    // No possible move means no request: the callback gets the error and the board stays as it is.
    if (!move) {
      reply(event.callback, kKdsError);
      co_return;
    }
    request = *move;
  }
  auto repository = repository_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await repository->setOrderPosition(request);
    if (out.isDone()) co_return;
    if (answer.data != true) {
      // Refused: the server kept its order, and the board shows it again.
      add(KdsOrderGetOrders{});
      reply(event.callback, kKdsError);
      co_return;
    }
    reply(event.callback);
    if (!swaps) {
      add(KdsOrderGetOrders{});
      co_return;
    }
    // The list may have changed during the wait, so both orders are looked up again by id instead
    // of by their earlier positions.
    Orders next = listOf(state().orders);
    const auto at = [&](const QString& id) {
      return std::find_if(next.begin(), next.end(),
                          [&](const KdsOrder& order) { return order.id == id; });
    };
    const auto mine = at(orderId);
    const auto other = at(request.swapToOrderId.value_or(QString()));
    // If either order has left the board, nothing is swapped and no state goes out.
    if (mine != next.end() && other != next.end()) {
      std::iter_swap(mine, other);
      out(state().copyWith({.orders = makeSharedList(std::move(next))}));
    }
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(u"Move of order "_s + orderId + u" failed"_s, failure);
  // After an exception it is unknown whether the server made the move, so the board is loaded
  // again.
  add(KdsOrderGetOrders{});
  reply(event.callback, ErrorHandlerMixin::failureText(failure));
}

QCoro::Task<> KdsOrderBloc::onHoldOrder(const KdsHoldOrderEvent& event, Out out) {
  // Converted once, so the request and the local copy carry the same UTC moment.
  const DateTime until = event.holdDateTime.toUtc();
  const QString orderId = event.orderId;
  auto repository = repository_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await repository->holdOrder({.orderId = orderId, .holdDateTime = until});
    if (out.isDone()) co_return;
    if (answer.data != true) {
      reply(event.callback, kKdsError);
      co_return;
    }
    const Orders& current = listOf(state().orders);
    // The board's copy is preferred, as it may be newer than the one in the event; the event's
    // serves when the order is not on the board.
    const KdsOrder* onBoard = findById(current, orderId);
    // Any earlier entry is removed first, so holding an order again replaces its time and does not
    // list it twice.
    Orders held = without(listOf(state().holdOrders), orderId);
    held.push_back((onBoard ? *onBoard : event.order).copyWith(until));
    // `current` and `onBoard` point into the old list, so they are used up to this emission and
    // not after it.
    out(state().copyWith({.orders = makeSharedList(without(current, orderId)),
                          .holdOrders = makeSharedList(std::move(held))}));
    reply(event.callback);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(u"Hold of order "_s + orderId + u" failed"_s, failure);
  reply(event.callback, ErrorHandlerMixin::failureText(failure));
}

QCoro::Task<> KdsOrderBloc::onReleaseOrder(const KdsReleaseOrderEvent& event, Out out) {
  const QString orderId = event.orderId;
  auto repository = repository_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await repository->releaseHeldOrder({.orderId = orderId});
    if (out.isDone()) co_return;
    if (answer.data != true) {
      reply(event.callback, kKdsError);
      co_return;
    }
    const Orders& holds = listOf(state().holdOrders);
    const KdsOrder* held = findById(holds, orderId);
    // The held copy comes first and the event's is the fallback. The hold time is cleared so the
    // order no longer counts as held.
    const KdsOrder released = (held ? *held : event.order).copyWithClearHoldOrderTime();
    // A reload may already have put it back on the board: it keeps that place.
    Orders next = listOf(state().orders);
    const auto there = std::find_if(next.begin(), next.end(),
                                    [&](const KdsOrder& order) { return order.id == orderId; });
    if (there == next.end())
      next.push_back(released);
    else
      *there = released;
    // One state takes the order out of the held list and puts it on the board, so it is at no
    // point missing from both.
    out(state().copyWith({.orders = makeSharedList(std::move(next)),
                          .holdOrders = makeSharedList(without(holds, orderId))}));
    reply(event.callback);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(u"Release of order "_s + orderId + u" failed"_s, failure);
  reply(event.callback, ErrorHandlerMixin::failureText(failure));
}

// Brings the named orders up to date without a full load. With board A, B and an answer of B1, C1,
// C2, where C1 and C2 share an id, the result is A, B1, C2, less the orders with nothing left to
// serve. A named order absent from the answer keeps its board copy.
QCoro::Task<> KdsOrderBloc::onSyncServingOrder(const KdsSyncServingOrderEvent& event, Out out) {
  if (event.orderIds.empty()) co_return;
  auto repository = repository_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await repository->getOrdersByIds({.orderIds = event.orderIds});
    if (out.isDone()) co_return;
    const Orders fetched = answer.data.value_or(Orders{});
    // The pointers lead into `fetched`, which must stay alive and unchanged while they are used.
    // For a repeated id the last row wins.
    std::map<QString, const KdsOrder*> latest;
    for (const KdsOrder& order : fetched)
      if (order.id) latest[*order.id] = &order;
    Orders next = listOf(state().orders);
    std::set<QString> present;
    // Known orders are replaced where they stand, so a sync does not shuffle the board.
    for (KdsOrder& order : next) {
      if (!order.id) continue;
      present.insert(*order.id);
      if (const auto found = latest.find(*order.id); found != latest.end()) order = *found->second;
    }
    for (const KdsOrder& order : fetched) {
      // Skips orders already placed, which also stops a repeated new id from being appended twice.
      if (!order.id || present.count(*order.id)) continue;
      present.insert(*order.id);
      next.push_back(*latest[*order.id]);
    }
    out(state().copyWith({.orders = stillServing(next)}));
    // The summary is not derived from the orders here, so it is fetched again after they change.
    add(KdsOrderGetSummaryItems{});
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  logFailure(u"Kitchen order sync failed"_s, failure);
  // With no callback to tell, the failed sync falls back to loading the orders and the summary in
  // full.
  add(KdsLoadAllOrderEvent{});
}

}  // namespace zelmora
