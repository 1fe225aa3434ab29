/*
 * Turns requests about the completed orders into repository calls and publishes the results as
 * states. Each handler waits for the server, stops if its emitter is done by then, and turns an
 * exception into a logged text. Recall and clear report through the event's callback and then
 * queue a load, so the list shown in the end comes from the server.
 */
#include "app/presentation/features/kds/bloc/kds_history_completed_bloc.h"

#include "app/common/utils/logger.h"
#include "app/data/repositories/kds_repository.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using Status = KdsHistoryCompletedStatus;

// An event may come without a callback. No error means success.
void replyHistory(const Completion& callback, std::optional<QString> error = std::nullopt) {
  if (callback) callback(std::move(error));
}

}  // namespace

KdsHistoryCompletedBloc::KdsHistoryCompletedBloc(std::shared_ptr<KdsRepository> repository)
    : Bloc<KdsHistoryCompletedState>(KdsHistoryCompletedState{}),
      repository_(std::move(repository)) {
  on(&KdsHistoryCompletedBloc::onGetOrders);
  on(&KdsHistoryCompletedBloc::onClearOrders);
  on(&KdsHistoryCompletedBloc::onRecallOrder);
}

// The loading and failure states pass no list, so the orders shown before stay visible during a
// reload and after a failed one.
QCoro::Task<> KdsHistoryCompletedBloc::onGetOrders(const KdsHistoryCompletedGetOrders&, Out out) {
  out(state().copyWith(Status::loading));
  // The coroutine holds its own share, so the repository outlives the wait even if the bloc lets
  // go of it.
  auto repository = repository_;
  QString failure;
  try {
    const auto answer = co_await repository->getHistoryCompletedOrders();
    // The bloc may have closed during the wait; this check comes before the state is read or
    // anything is emitted.
    if (out.isDone()) co_return;
    // An answer without data becomes an empty list, not a null one, because a null list would keep
    // the old orders.
    out(state().copyWith(Status::success,
                         makeSharedList(answer.data.value_or(std::vector<KdsOrder>{}))));
    co_return;
  } catch (...) {
    failure = ErrorHandlerMixin::failureText(std::current_exception());
  }
  if (out.isDone()) co_return;
  logger().e(u"Completed kitchen orders did not load"_s, failure);
  out(state().copyWith(Status::failure));
}

QCoro::Task<> KdsHistoryCompletedBloc::onRecallOrder(const KdsHistoryCompletedRecallOrder& event,
                                                     Out out) {
  KdsRecallOrderRequest request = event.request;
  // Lines with nothing to recall are not sent: quantities 2, 0 and -1 leave just the first. The
  // request still goes out if no line remains.
  std::erase_if(request.orderItems, [](const KdsRecallOrderItem& line) { return line.qty <= 0; });
  auto repository = repository_;
  QString failure;
  try {
    const auto answer = co_await repository->recallOrder(std::move(request));
    if (out.isDone()) co_return;
    // `data` is optional, so both a missing value and false count as a refusal.
    if (answer.data != true) {
      replyHistory(event.callback, u"error"_s);
      co_return;
    }
    replyHistory(event.callback);
    add(KdsHistoryCompletedGetOrders{});
    co_return;
  } catch (...) {
    failure = ErrorHandlerMixin::failureText(std::current_exception());
  }
  if (out.isDone()) co_return;
  logger().e(u"Recall of order "_s + event.request.orderId + u" failed"_s, failure);
  replyHistory(event.callback, failure);
}

QCoro::Task<> KdsHistoryCompletedBloc::onClearOrders(const KdsHistoryCompletedClearOrders& event,
                                                     Out out) {
  auto repository = repository_;
  QString failure;
  try {
    const auto answer = co_await repository->clearAllHistoryCompletedOrders();
    if (out.isDone()) co_return;
    if (answer.data != true) {
      replyHistory(event.callback, u"error"_s);
      co_return;
    }
    replyHistory(event.callback);
    // The list empties at once, without waiting for the load queued next.
    out(state().copyWith(Status::success, makeSharedList<KdsOrder>()));
    add(KdsHistoryCompletedGetOrders{});
    co_return;
  } catch (...) {
    failure = ErrorHandlerMixin::failureText(std::current_exception());
  }
  if (out.isDone()) co_return;
  logger().e(u"Clearing completed kitchen orders failed"_s, failure);
  replyHistory(event.callback, failure);
}

}  // namespace zelmora
