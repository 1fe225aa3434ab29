/*
 * Keeps the working split of one table order and turns it into a request. Opening an order breaks
 * its remaining lines into single units, groups them by seat and emits them as the state;
 * selections and moves then address units by `splitId` and emit rebuilt states. Sending goes the
 * other way: units are merged back into lines, delivered counts are shared out among the parts,
 * and the interactor gets the result. If sending fails but may have reached the server, the order
 * is read again, and the working split starts over when its units have changed.
 */
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"

#include <QtCore/QUuid>

#include <algorithm>
#include <exception>
#include <utility>

#include "app/common/network/http_error.h"
#include "app/common/utils/logger.h"
#include "app/data/models/requests/table_requests.h"
#include "app/presentation/common/table/table_order_interactor.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QString freshId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The pointer leads into the given vector and holds only while that vector is unchanged. Callers
// also compare it with the address of front() to tell whether they have the first split order.
const SplitOrder* findSplit(const std::vector<SplitOrder>& splits, const QString& id) {
  for (const auto& split : splits)
    if (split.id == id) return &split;
  return nullptr;
}

bool contains(const std::vector<QString>& ids, const QString& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A unit without a `splitId` never matches, since an empty optional is unequal to any string.
bool holdsUnit(const SplitOrder& split, const QString& splitId) {
  for (const auto& unit : split.orderItems)
    if (unit.splitId == splitId) return true;
  return false;
}

// Gives none for text that isn't a whole number or doesn't fit 64 bits, which sends compareSeat to
// its text rules.
std::optional<std::int64_t> wholeNumber(const QString& text) {
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

// Each remaining line by id with the units it can still give: what a split on the server
// changes, and nothing else that a served or repriced line might.
std::vector<std::pair<QString, std::int64_t>> unitsByLine(const std::vector<OrderItem>& lines) {
  std::vector<std::pair<QString, std::int64_t>> out;
  for (const auto& line : lines)
    out.emplace_back(line.id.value_or(QString()), SplitOrderCubit::movableUnits(line));
  return out;
}

void report(const Completion& callback, std::optional<QString> text) {
  if (callback) callback(std::move(text));
}

}  // namespace

// Only fields that are set replace the copy's values. Code that must clear the selection or the
// dragged unit therefore builds a new SplitOrderState instead of calling this.
SplitOrderState SplitOrderState::copyWith(Changes changes) const {
  SplitOrderState next = *this;
  if (changes.splitOrders) next.splitOrders = std::move(*changes.splitOrders);
  if (changes.selectedOrderItems) next.selectedOrderItems = std::move(changes.selectedOrderItems);
  if (changes.draggingOrderItem) next.draggingOrderItem = std::move(changes.draggingOrderItem);
  return next;
}

SplitOrderCubit::SplitOrderCubit(std::shared_ptr<TableOrderInteractor> interactor)
    : Cubit(SplitOrderState{}), interactor_(std::move(interactor)) {}

// A quantity of 5 with 1 voided and 2 refunded leaves 2. A missing quantity counts as 0, and the
// result never drops below 0.
std::int64_t SplitOrderCubit::movableUnits(const OrderItem& line) {
  return std::max<std::int64_t>(
      0, line.qty.value_or(0) - line.deleteQty.value_or(0) - line.qtyRefunded);
}

std::int64_t SplitOrderCubit::movableUnits(const Order& order) {
  std::int64_t units = 0;
  for (const auto& line : order.remainItems()) units += movableUnits(line);
  return units;
}

// ---- opening --------------------------------------------------------------------------------

void SplitOrderCubit::initSplitOrder(const Order& order) {
  Order working = order;
  // The kept order is narrowed to the same lines the units come from; mapSplitOrder and the check
  // after a failed send both read it later.
  working.orderItems = order.remainItems();
  std::vector<SplitOrder> splits = buildInitialSplitOrders(breakItems(working.orderItems));
  // A whole new state, so any earlier selection, drag or moves are dropped.
  emitState(SplitOrderState{.order = std::move(working), .splitOrders = std::move(splits)});
}

std::vector<OrderItem> SplitOrderCubit::breakItems(const std::vector<OrderItem>& lines) {
  std::vector<OrderItem> units;
  for (const auto& line : lines) {
    // A line with nothing left to give yields no units.
    const std::int64_t count = movableUnits(line);
    // Each unit shows its own share of the line's tax, so its price is the line's unit price.
    std::optional<double> unitTax = line.taxAmount;
    // The divisor is the ordered quantity, not the movable one: a tax of 2.00 on a quantity of 4
    // gives 0.50 per unit even if one was voided. The lower bound of 1 avoids dividing by zero.
    if (unitTax)
      unitTax = *unitTax / static_cast<double>(std::max<std::int64_t>(1, line.qty.value_or(0)));
    for (std::int64_t i = 0; i < count; ++i) {
      OrderItem unit = line;
      unit.qty = 1;
      unit.taxAmount = unitTax;
      // Units of one line are otherwise identical copies, so this id is what tells them apart.
      unit.splitId = freshId();
      units.push_back(std::move(unit));
    }
  }
  return units;
}

// Units without a seat form the first split order, followed by one per seat. Seats "10", "A" and
// "2" plus a seatless unit give the order seatless, 2, 10, A.
std::vector<SplitOrder> SplitOrderCubit::buildInitialSplitOrders(
    const std::vector<OrderItem>& units) {
  std::vector<OrderItem> seatless;
  std::vector<QString> keys;
  std::map<QString, std::vector<OrderItem>> bySeat;
  for (const auto& unit : units) {
    const QString key = unit.seat.value_or(QString()).trimmed();
    if (key.isEmpty()) {
      seatless.push_back(unit);
      continue;
    }
    // This test has to come before bySeat[key], which creates the entry; afterwards the key would
    // look known and never be listed.
    if (!bySeat.count(key)) keys.push_back(key);
    bySeat[key].push_back(unit);
  }
  // The map's own order is by text and would put "10" before "2", so the keys are sorted
  // separately.
  std::stable_sort(keys.begin(), keys.end(), &SplitOrderCubit::compareSeat);

  std::vector<SplitOrder> splits;
  const auto add = [&](std::vector<OrderItem> items) {
    sortItems(items);
    SplitOrder split = SplitOrder::create();
    split.orderItems = std::move(items);
    splits.push_back(std::move(split));
  };
  if (!seatless.empty()) add(std::move(seatless));
  for (const auto& key : keys) add(std::move(bySeat[key]));
  // An order with a single group gets an empty second split order, so there is somewhere to move
  // units to.
  if (splits.size() < 2) splits.push_back(SplitOrder::create());
  return splits;
}

void SplitOrderCubit::sortItems(std::vector<OrderItem>& units) {
  // Stable: units of one name keep the line order, the same on every opening.
  std::stable_sort(units.begin(), units.end(), [](const OrderItem& a, const OrderItem& b) {
    return a.productName.value_or(QString()) < b.productName.value_or(QString());
  });
}

// Numbers come before text and compare by value, so "2" precedes "10" and both precede "A". "2"
// and "02" count as equal, and the stable sort keeps them in the order they were first seen.
bool SplitOrderCubit::compareSeat(const QString& a, const QString& b) {
  const auto na = wholeNumber(a);
  const auto nb = wholeNumber(b);
  if (na && nb) return *na < *nb;
  if (na) return true;
  if (nb) return false;
  return a < b;
}

// ---- selection ------------------------------------------------------------------------------

std::vector<OrderItem> SplitOrderCubit::selectedOrderItem() const {
  // Returns copies in the order of the split order's list, not in selection order. No selection,
  // or one naming an unknown split order, gives an empty list.
  const auto& selection = state().selectedOrderItems;
  if (!selection) return {};
  const SplitOrder* split = findSplit(state().splitOrders, selection->first);
  if (!split) return {};
  std::vector<OrderItem> out;
  for (const auto& unit : split->orderItems)
    if (unit.splitId && contains(selection->second, *unit.splitId)) out.push_back(unit);
  return out;
}

void SplitOrderCubit::onSelectOrderItem(const QString& splitId, const QString& splitOrderId) {
  const auto& s = state();
  const SplitOrder* split = findSplit(s.splitOrders, splitOrderId);
  // An id the current state no longer holds is ignored, so a late tap changes nothing.
  if (!split || !holdsUnit(*split, splitId)) return;
  const bool isFirst = &s.splitOrders.front() == split;
  if (!s.selectedOrderItems) {
    emitState(s.copyWith({.selectedOrderItems = SplitOrderSelection{splitOrderId, {splitId}}}));
    return;
  }
  const auto& [selectedIn, ids] = *s.selectedOrderItems;
  if (selectedIn == splitOrderId) {
    // Within the split order already selected a tap toggles: a selected unit is taken out, another
    // is appended. This edits a copy, because `ids` refers to the current state.
    std::vector<QString> next = ids;
    if (const auto at = std::find(next.begin(), next.end(), splitId); at != next.end()) {
      next.erase(at);
    } else {
      // The first split order keeps one unit unselected.
      if (isFirst && next.size() + 1 == split->orderItems.size()) return;
      next.push_back(splitId);
    }
    emitState(s.copyWith({.selectedOrderItems = SplitOrderSelection{splitOrderId, next}}));
    return;
  }
  if (isFirst && split->orderItems.size() == 1) return;
  // The selection names one split order only, so choosing a unit elsewhere replaces the old
  // selection.
  emitState(s.copyWith({.selectedOrderItems = SplitOrderSelection{splitOrderId, {splitId}}}));
}

// With 3 units in the first split order and 2 of them selected, the third is refused because 2 + 1
// equals 3, while the two selected ones still pass. A first split order with a single unit refuses
// it outright.
bool SplitOrderCubit::validateItemSelection(const QString& splitId) const {
  const auto& s = state();
  if (s.splitOrders.empty()) return false;
  const SplitOrder& first = s.splitOrders.front();
  if (first.orderItems.size() == 1) return false;
  if (!s.selectedOrderItems) return true;
  const auto& [selectedIn, ids] = *s.selectedOrderItems;
  if (selectedIn != first.id) return true;
  if (ids.size() + 1 == first.orderItems.size() && !contains(ids, splitId)) return false;
  return true;
}

bool SplitOrderCubit::isUpdate() const {
  // Starts at index 1, because units in the first split order stay on the original order. An empty
  // list gives false.
  const auto& splits = state().splitOrders;
  for (size_t i = 1; i < splits.size(); ++i)
    if (!splits[i].orderItems.empty()) return true;
  return false;
}

// ---- moves ----------------------------------------------------------------------------------

void SplitOrderCubit::onMovedOrderItems(const QString& targetSplitOrderId) {
  const auto& s = state();
  if (!s.selectedOrderItems || s.selectedOrderItems->first == targetSplitOrderId) return;
  // Without this check an unknown target would take the units out of the source and add them
  // nowhere.
  if (!findSplit(s.splitOrders, targetSplitOrderId)) return;
  const QString sourceId = s.selectedOrderItems->first;
  const std::vector<QString>& ids = s.selectedOrderItems->second;
  // The units are copied out first, then appended to the target behind those it already holds.
  const std::vector<OrderItem> moved = selectedOrderItem();
  std::vector<SplitOrder> next;
  for (const auto& split : s.splitOrders) {
    if (split.id == targetSplitOrderId) {
      std::vector<OrderItem> items = split.orderItems;
      items.insert(items.end(), moved.begin(), moved.end());
      next.push_back(split.copyWith(std::move(items)));
    } else if (split.id == sourceId) {
      std::vector<OrderItem> items;
      for (const auto& unit : split.orderItems)
        if (!unit.splitId || !contains(ids, *unit.splitId)) items.push_back(unit);
      next.push_back(split.copyWith(std::move(items)));
    } else {
      next.push_back(split);
    }
  }
  // Built without a selection or dragged unit, since both would still name the split order the
  // units have left.
  emitState(SplitOrderState{.order = s.order, .splitOrders = std::move(next)});
}

void SplitOrderCubit::moveSingleOrderItem(const QString& fromSplitOrderId, const QString& splitId,
                                          const QString& toSplitOrderId) {
  const auto& s = state();
  if (fromSplitOrderId == toSplitOrderId) return;
  const SplitOrder* from = findSplit(s.splitOrders, fromSplitOrderId);
  if (!from || !findSplit(s.splitOrders, toSplitOrderId) || !holdsUnit(*from, splitId)) return;
  // validateItemSelection speaks only of the first split order, so units from later ones skip it
  // and may leave theirs empty.
  if (from == &s.splitOrders.front() && !validateItemSelection(splitId)) return;
  // holdsUnit has already found this id, so `unit` is set by the time it is appended to the
  // target.
  std::optional<OrderItem> unit;
  for (const auto& item : from->orderItems)
    if (item.splitId == splitId) unit = item;
  std::vector<SplitOrder> next;
  for (const auto& split : s.splitOrders) {
    if (split.id == fromSplitOrderId) {
      std::vector<OrderItem> items;
      for (const auto& item : split.orderItems)
        if (item.splitId != splitId) items.push_back(item);
      next.push_back(split.copyWith(std::move(items)));
    } else if (split.id == toSplitOrderId) {
      std::vector<OrderItem> items = split.orderItems;
      items.push_back(*unit);
      next.push_back(split.copyWith(std::move(items)));
    } else {
      next.push_back(split);
    }
  }
  emitState(SplitOrderState{.order = s.order, .splitOrders = std::move(next)});
}

void SplitOrderCubit::addSplitOrder() {
  std::vector<SplitOrder> next = state().splitOrders;
  next.push_back(SplitOrder::create());
  // Goes through copyWith, so a selection survives adding a split order.
  emitState(state().copyWith({.splitOrders = std::move(next)}));
}

void SplitOrderCubit::deleteSplitOrder(const QString& splitOrderId) {
  const auto& splits = state().splitOrders;
  // Two split orders have to remain, a source and a target for moves.
  if (splits.size() <= 2) return;
  const SplitOrder* split = findSplit(splits, splitOrderId);
  // Only an empty split order can go, so deleting never loses units.
  if (!split || !split->orderItems.empty()) return;
  std::vector<SplitOrder> next;
  for (const auto& other : splits)
    if (other.id != splitOrderId) next.push_back(other);
  emitState(state().copyWith({.splitOrders = std::move(next)}));
}

void SplitOrderCubit::startDraggingOrderItem(const QString& splitOrderId, const QString& splitId) {
  emitState(state().copyWith({.draggingOrderItem = DraggingSplitOrderItem{splitOrderId, splitId}}));
}

void SplitOrderCubit::clearDraggingOrderItem() {
  const auto& s = state();
  // copyWith can't reset a field to none, so the state is rebuilt from the three parts that stay.
  emitState(SplitOrderState{
      .order = s.order, .splitOrders = s.splitOrders, .selectedOrderItems = s.selectedOrderItems});
}

// ---- the request ----------------------------------------------------------------------------

std::vector<OrderItem> SplitOrderCubit::mergeOrderItem(const std::vector<OrderItem>& units) {
  // Three units of one line, each of quantity 1, become one line of quantity 3. Every other field
  // comes from the first unit met, and lines keep the order in which they first appear.
  std::vector<OrderItem> merged;
  for (const auto& unit : units) {
    auto same = std::find_if(merged.begin(), merged.end(),
                             [&](const OrderItem& line) { return line.id == unit.id; });
    if (same == merged.end()) {
      merged.push_back(unit);
      merged.back().qty = unit.qty.value_or(0);
    } else {
      same->qty = same->qty.value_or(0) + unit.qty.value_or(0);
    }
  }
  return merged;
}

// Takes the first match in each split order, so the count is the line's full quantity there only
// if the units were merged before.
std::map<QString, std::int64_t> SplitOrderCubit::checkItemSplit(
    const QString& orderItemId, const std::vector<SplitOrder>& splitOrders) {
  std::map<QString, std::int64_t> parts;
  for (const auto& split : splitOrders)
    for (const auto& unit : split.orderItems)
      if (unit.id == orderItemId) {
        parts[split.id] = unit.qty.value_or(0);
        break;
      }
  return parts;
}

std::vector<SplitOrder> SplitOrderCubit::mapSplitOrder() const {
  return mapSplitOrder(state());
}

std::vector<SplitOrder> SplitOrderCubit::mapSplitOrder(const SplitOrderState& state) {
  std::vector<SplitOrder> merged;
  // Merging comes first, because the sharing below needs each part's total quantity.
  for (const auto& split : state.splitOrders)
    merged.push_back(split.copyWith(mergeOrderItem(split.orderItems)));
  if (!state.order) return merged;
  for (const auto& line : state.order->orderItems) {
    const std::int64_t delivered = line.deliveryQty.value_or(0);
    if (delivered <= 0 || !line.id) continue;
    // Shared greedily in list order and never beyond a part's quantity: each unit carried the
    // line's whole delivered count, which a single part (or fewer units than the line's
    // quantity, once voided and refunded units stay behind) could not hold.
    std::int64_t remaining = delivered;
    for (auto& split : merged)
      for (auto& part : split.orderItems)
        if (part.id == line.id) {
          const std::int64_t share = std::min(part.qty.value_or(0), remaining);
          part.deliveryQty = share;
          remaining -= share;
          break;
        }
  }
  return merged;
}

QCoro::Task<> SplitOrderCubit::splitOrder(Completion callback) {
  // Held until the coroutine ends, so the cubit outlives both awaits.
  auto self = keepAlive();
  // The state may change while the request is under way. This copy keeps the request and the later
  // comparison on the moves that were sent.
  const SplitOrderState at = state();
  const QString orderId = at.order ? at.order->id.value_or(QString()) : QString();
  // With no order id, or no unit outside the first split order, it reports "error" and sends
  // nothing.
  if (orderId.isEmpty() || !isUpdate()) co_return report(callback, u"error"_s);
  // C++ forbids co_await inside a catch handler, so the exception is stored and the order is read
  // back after the handler.
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    const SplitOrderRequest request = SplitOrderRequest::fromGroups(orderId, mapSplitOrder(at));
    response = co_await interactor_->splitOrder(request);
  } catch (...) {
    failure = std::current_exception();
  }
  // An answer that came back without success is reported directly; the order is read again only
  // after an exception.
  if (!failure)
    co_return report(callback,
                     response.isSuccess ? std::nullopt : std::optional<QString>(u"error"_s));

  const QString text = ErrorHandlerMixin::failureText(failure);
  logger().e(u"splitOrder: "_s + text, text, ErrorHandlerMixin::failureStack(failure));
  bool mayHaveSplit = false;
  try {
    // Thrown again just to learn its type. Anything other than an HttpError leaves the flag false
    // and skips the read-back.
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    mayHaveSplit = error.mayHaveReachedServer();
  } catch (...) {
  }
  if (mayHaveSplit) {
    // The server may have split already: sending these moves again would split it twice.
    try {
      // If the fresh units equal those in the snapshot, the waiter's moves stay for another try.
      // If they differ, the working split restarts from the fresh order and the moves are dropped.
      const BaseResponse<Order> fresh = co_await interactor_->getOrderById(orderId);
      if (fresh.isSuccess && fresh.data &&
          unitsByLine(fresh.data->remainItems()) != unitsByLine(at.order->orderItems))
        initSplitOrder(*fresh.data);
    } catch (...) {
      // A failed read-back is only logged; the caller still gets the text of the first failure.
      logger().e(u"splitOrder: reading the order back failed"_s,
                 ErrorHandlerMixin::failureText(std::current_exception()));
    }
  }
  // Comes last, so a restarted split is already in the state when the callback runs.
  report(callback, text);
}

}  // namespace zelmora
