/*
 * Sends the table-order requests to the interactor and turns each answer into a new state, a
 * callback or both. setTable supplies the table id that the table actions read; getOrders fills
 * the list and then starts selectOrder, which fills the order that the order actions work on. An
 * action checks its ids first, keeps a thrown exception in a pointer, and handles it after the try
 * block. The two loads have a counter each, taken before the request and compared after it, so an
 * outdated answer changes no state.
 */
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"

#include <exception>
#include <utility>

#include "app/common/network/http_error.h"
#include "app/common/utils/logger.h"
#include "app/data/models/order_print.h"
#include "app/presentation/common/printer/move_table_tickets.h"
#include "app/presentation/common/table/table_order_interactor.h"
#include "app/presentation/features/table_order/table_order_error_type.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The text goes in the message next to the action's name, while the exception's own text and stack
// are passed separately, so the log keeps the cause even when the text is only a server key.
void logFailure(const QString& where, const QString& text, const std::exception_ptr& failure) {
  logger().e(where + u": "_s + text, ErrorHandlerMixin::failureText(failure),
             ErrorHandlerMixin::failureStack(failure));
}

// Reports a failed action: the server's key or the exception's text, logged either way.
void reportFailure(const QString& where, const std::exception_ptr& failure,
                   const Completion& callback) {
  const QString text = tableOrderFailureText(failure);
  logFailure(where, text, failure);
  if (callback) callback(text);
}

void report(const Completion& callback, std::optional<QString> text) {
  if (callback) callback(std::move(text));
}

}  // namespace

// An empty optional means "keep", so a table can be replaced here but not removed. For isUpdated
// an explicit false is a change, which differs from leaving the field out.
TableOrderState TableOrderState::copyWith(Changes changes) const {
  TableOrderState next = *this;
  if (changes.table) next.table = std::move(changes.table);
  if (changes.status) next.status = *changes.status;
  if (changes.isUpdated) next.isUpdated = *changes.isUpdated;
  if (changes.orderStatus) next.orderStatus = *changes.orderStatus;
  return next;
}

TableOrderState TableOrderState::copyWithResetOrder(ResetOrder changes) const {
  TableOrderState next = *this;
  // Assigned without a test, unlike the fields below. A caller that wants to keep the selection
  // has to pass the order back in, as updatePax does.
  next.order = std::move(changes.order);
  if (changes.orders) next.orders = std::move(*changes.orders);
  if (changes.status) next.status = *changes.status;
  if (changes.isUpdated) next.isUpdated = *changes.isUpdated;
  if (changes.orderStatus) next.orderStatus = *changes.orderStatus;
  return next;
}

TableOrderCubit::TableOrderCubit(std::shared_ptr<TableOrderInteractor> interactor,
                                 std::shared_ptr<MoveTableTickets> moveTickets)
    : Cubit(TableOrderState{}),
      interactor_(std::move(interactor)),
      moveTickets_(std::move(moveTickets)) {}

// Empty both when no table is set and when the table has no id. mergeTable, clearTable and
// solvedTable send no request in that case.
QString TableOrderCubit::tableId() const {
  const auto& table = state().table;
  return table ? table->id.value_or(QString()) : QString();
}

QString TableOrderCubit::selectedOrderId() const {
  const auto& order = state().order;
  return order ? order->id.value_or(QString()) : QString();
}

// Only stores the table; its orders are not loaded until getOrders is called.
void TableOrderCubit::setTable(TableInfo table) {
  emitState(state().copyWith({.table = std::move(table)}));
}

QCoro::Task<> TableOrderCubit::getOrders(QString tableId) {
  auto self = keepAlive();
  // Two quick calls take 1 and 2. When the first answer arrives, 1 no longer equals the counter's
  // 2, so it is dropped, whichever answer comes first.
  const std::uint64_t generation = ++ordersGeneration_;
  emitState(state().copyWith({.status = TableOrderStatus::loading}));
  std::exception_ptr failure;
  BaseResponse<std::vector<Order>> response;
  try {
    response = co_await interactor_->getOrderByTable(tableId);
  } catch (...) {
    failure = std::current_exception();
  }
  const bool superseded = generation != ordersGeneration_;
  if (failure) {
    // An outdated load that failed is still logged; only its state change is held back.
    logFailure(u"getOrders"_s, ErrorHandlerMixin::failureText(failure), failure);
    if (!superseded) emitState(state().copyWith({.status = TableOrderStatus::failure}));
    co_return;
  }
  if (superseded) co_return;
  // An answer without data counts as an empty list and still ends in success.
  std::vector<Order> orders = response.data.value_or(std::vector<Order>{});
  // Found before the list changes: the reload clears the selection.
  std::optional<QString> reselect;
  // With order 7 selected and 5, 7, 9 coming back, 7 is selected again. If 7 is gone, after a
  // merge for instance, the selection falls to 5, the first in the list.
  if (state().order && state().order->id)
    for (const auto& order : orders)
      if (order.id == state().order->id) {
        reselect = order.id;
        break;
      }
  // Both values are taken before the list is moved into the state below.
  const bool any = !orders.empty();
  const QString first = any ? orders.front().id.value_or(QString()) : QString();
  emitState(state().copyWithResetOrder(
      {.orders = makeSharedList(std::move(orders)), .status = TableOrderStatus::success}));
  // Not awaited: the task starts at once and runs on its own, so the end of getOrders does not
  // mean that the order's details have arrived. An empty list leaves nothing selected.
  if (any) selectOrder(reselect.value_or(first));
}

QCoro::Task<> TableOrderCubit::selectOrder(QString orderId) {
  auto self = keepAlive();
  // A counter separate from the list's, so starting a list load does not by itself outdate an
  // order load.
  const std::uint64_t generation = ++orderGeneration_;
  // The previous order stays in the state while the new one loads.
  emitState(state().copyWith({.orderStatus = OrderDetailStatus::loading}));
  std::exception_ptr failure;
  BaseResponse<Order> response;
  try {
    response = co_await interactor_->getOrderById(orderId);
  } catch (...) {
    failure = std::current_exception();
  }
  const bool superseded = generation != orderGeneration_;
  if (failure) {
    logFailure(u"selectOrder"_s, ErrorHandlerMixin::failureText(failure), failure);
    // A failed load clears the selection, so the actions that need a selected order report an
    // error until another load succeeds.
    if (!superseded)
      emitState(state().copyWithResetOrder({.orderStatus = OrderDetailStatus::failure}));
    co_return;
  }
  if (superseded) co_return;
  emitState(state().copyWithResetOrder(
      {.order = std::move(response.data), .orderStatus = OrderDetailStatus::success}));
}

// The flag is set before the reload starts, so it stays set even if the reload fails.
void TableOrderCubit::refreshTable() {
  emitState(state().copyWith({.isUpdated = true}));
  getOrders(tableId());
}

void TableOrderCubit::markUpdated() {
  emitState(state().copyWith({.isUpdated = true}));
}

std::vector<QString> TableOrderCubit::orderIds() const {
  std::vector<QString> ids;
  for (const auto& order : *state().orders)
    if (order.id) ids.push_back(*order.id);
  return ids;
}

// Success only sets isUpdated. The list and the selection stay as they are until the next
// getOrders.
QCoro::Task<> TableOrderCubit::cancelOrder(std::optional<QString> approvedById, Completion callback,
                                           std::optional<QString> reason) {
  auto self = keepAlive();
  // Copied before the request, since the selection may change while the answer is awaited.
  const QString orderId = selectedOrderId();
  if (orderId.isEmpty()) co_return report(callback, u"error"_s);
  CancelOrderRequest body{
      .orderId = orderId, .reason = std::move(reason), .approvedById = std::move(approvedById)};
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->cancelOrder(std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return reportFailure(u"cancelOrder"_s, failure, callback);
  if (!response.isSuccess) co_return report(callback, u"error"_s);
  emitState(state().copyWith({.isUpdated = true}));
  report(callback, std::nullopt);
}

QCoro::Task<> TableOrderCubit::mergeTable(QString otherTableId, Completion callback) {
  auto self = keepAlive();
  const QString thisTableId = tableId();
  if (thisTableId.isEmpty()) co_return report(callback, u"error"_s);
  if (otherTableId == thisTableId) co_return report(callback, u"table_duplicate"_s);
  // The other table is the source and this one the target: with table 3 open and 8 picked,
  // oldTableId is 8 and newTableId is 3.
  MergeTableRequest body{.oldTableId = otherTableId, .newTableId = thisTableId};
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->mergeTable(std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return reportFailure(u"mergeTable"_s, failure, callback);
  if (!response.isSuccess) co_return report(callback, u"error"_s);
  emitState(state().copyWith({.isUpdated = true}));
  // Started before the callback, so the list is already reloading when the caller hears of the
  // success.
  getOrders(thisTableId);
  report(callback, std::nullopt);
}

QCoro::Task<> TableOrderCubit::mergeOrder(QString otherOrderId, Completion callback) {
  auto self = keepAlive();
  const QString orderId = selectedOrderId();
  if (orderId.isEmpty() || otherOrderId.isEmpty()) co_return report(callback, u"error"_s);
  if (otherOrderId == orderId) co_return report(callback, u"order_duplicate"_s);
  // The selected order survives: with 12 selected and 15 picked, 15 is merged into 12. The reload
  // then selects 12 again if it is still listed.
  MergeOrderRequest body{.fromOrderId = otherOrderId, .toOrderId = orderId};
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->mergeOrder(std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return reportFailure(u"mergeOrder"_s, failure, callback);
  if (!response.isSuccess) co_return report(callback, u"error"_s);
  refreshTable();
  report(callback, std::nullopt);
}

QCoro::Task<> TableOrderCubit::moveOrder(QString targetTableId, Completion callback,
                                         std::optional<QString> tableName) {
  auto self = keepAlive();
  const QString orderId = selectedOrderId();
  const QString thisTableId = tableId();
  if (orderId.isEmpty() || targetTableId.isEmpty()) co_return report(callback, u"error"_s);
  if (targetTableId == thisTableId) co_return report(callback, u"table_duplicate"_s);
  MoveOrderRequest body{.orderId = orderId, .oldTableId = thisTableId, .newTableId = targetTableId};
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->moveOrder(std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return reportFailure(u"moveOrder"_s, failure, callback);
  if (!response.isSuccess) co_return report(callback, u"error"_s);
  emitState(state().copyWith({.isUpdated = true}));
  // A ticket needs a non-empty target name and a printer. Without either one the move still counts
  // as done.
  if (tableName && !tableName->isEmpty() && moveTickets_) {
    // Read before getOrders below, because a successful reload clears the selection. If the order
    // is already gone from the state, the ticket is printed without its details.
    const auto& held = state().order;
    const QString oldName = state().table ? state().table->name.value_or(QString()) : QString();
    moveTickets_->printMoveTableTicket(orderId, oldName, *tableName,
                                       held ? std::optional(toOrderPrint(*held)) : std::nullopt);
  }
  getOrders(thisTableId);
  report(callback, std::nullopt);
}

// Emits no state, even on success; the callback alone carries the outcome.
QCoro::Task<> TableOrderCubit::clearTable(Completion callback) {
  auto self = keepAlive();
  const QString thisTableId = tableId();
  if (thisTableId.isEmpty()) co_return report(callback, u"error"_s);
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->clearTable(thisTableId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return reportFailure(u"clearTable"_s, failure, callback);
  report(callback, response.isSuccess ? std::nullopt : std::optional<QString>(u"error"_s));
}

QCoro::Task<> TableOrderCubit::updatePax(std::int64_t pax, Completion callback) {
  auto self = keepAlive();
  const QString orderId = selectedOrderId();
  if (orderId.isEmpty()) co_return report(callback, u"error"_s);
  UpdatePaxOrderRequest body{.orderId = orderId, .pax = pax};
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->updatePax(std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return reportFailure(u"updatePax"_s, failure, callback);
  // Both the success flag and data have to be true. Missing data compares unequal to true and so
  // counts as an error.
  if (!response.isSuccess || response.data != true) co_return report(callback, u"error"_s);
  // Edits a copy of the selected order and passes it back, because copyWithResetOrder would
  // otherwise clear the selection. No reload is needed to show the new number.
  std::optional<Order> order = state().order;
  if (order) order->pax = pax;
  emitState(state().copyWithResetOrder({.order = std::move(order), .isUpdated = true}));
  report(callback, std::nullopt);
}

// Answers with a bool instead of a callback. False covers a missing table id, a thrown failure,
// which is also logged, and an answer without data true.
QCoro::Task<bool> TableOrderCubit::solvedTable() {
  auto self = keepAlive();
  const QString thisTableId = tableId();
  if (thisTableId.isEmpty()) co_return false;
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->solveTable(thisTableId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure(u"solvedTable"_s, ErrorHandlerMixin::failureText(failure), failure);
    co_return false;
  }
  // The server answers a solved request with data true, whatever its success flag says.
  if (response.data != true || !state().table) co_return false;
  // The table is read again from the state after the wait, which is why its presence is tested
  // just above.
  emitState(state().copyWith({.table = state().table->copyWith(false), .isUpdated = true}));
  co_return true;
}

}  // namespace zelmora
