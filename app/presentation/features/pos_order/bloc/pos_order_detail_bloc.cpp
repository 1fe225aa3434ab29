/*
 * Holds one order and carries out the actions on it. Confirm, reject, cancel, quick pay and the
 * change of payment method run through runHeldAction, which copies the held order, can compare it
 * with a fresh read and turns exceptions into a callback answer. A deduction takes the money first
 * and records the payment second; an order whose recording failed goes on a pending list, which
 * confirm and deduct consult so as not to take the money twice. The held order may change during
 * an await, so later emissions compare ids first.
 */
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/common/bloc/scheduled_pause.h"

#include <coroutine>

#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/zuzu_api.h"
#include "app/data/models/product_error.h"
#include "app/data/models/requests/payment_requests.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/printer/void_order_tickets.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using State = PosOrderDetailState;

const QString kError = u"error"_s;
const QString kOrderChanged = u"order_changed"_s;
// Kept apart from kError because the money has been taken: the payment is still to be recorded,
// not deducted again.
const QString kDeductNotRecorded = u"deduct_not_recorded"_s;
const QString kZuzuDeductError = u"zuzu-deduct-error"_s;

// No error means success; an event without a callback is simply not answered.
void complete(const Completion& callback, std::optional<QString> error = std::nullopt) {
  if (callback) callback(std::move(error));
}

// What a refused deduction says, else the deduction's own error key.
QString deductFailureText(const BaseResponse<ZuzuDeductRes>& answer) {
  // An empty message counts as none, so the callback gets a text to show either way.
  return answer.data && answer.data->message && !answer.data->message->isEmpty()
             ? *answer.data->message
             : kZuzuDeductError;
}

QString jsonText(const Json& json) {
  return QString::fromStdString(dumpJson(json));
}

// What the stale-order guard compares: the status, the total and every transaction's id,
// status, amount, tip and method.
bool sameForActions(const PosOrder& a, const PosOrder& b) {
  if (a.status != b.status || a.grandTotal != b.grandTotal) return false;
  if (a.orderTransactions.size() != b.orderTransactions.size()) return false;
  // Transactions are compared by position, so the same ones in another order count as a change. A
  // tip that went from 0 to 5 is enough to stop an action, while a changed customer name is not.
  for (size_t i = 0; i < a.orderTransactions.size(); ++i) {
    const OrderTransaction& x = a.orderTransactions[i];
    const OrderTransaction& y = b.orderTransactions[i];
    if (x.id != y.id || x.status != y.status || x.amount != y.amount || x.tip != y.tip ||
        x.paymentMethod != y.paymentMethod || x.paymentMethodName != y.paymentMethodName)
      return false;
  }
  return true;
}

// The "errors" of an unsuccessful answer as one text; empty when there are none.
QString errorsText(const std::optional<Json>& errors) {
  if (!errors || errors->is_null()) return {};
  if (errors->is_string()) return QString::fromStdString(errors->get<std::string>());
  // ["No stock", "Closed"] becomes "No stock, Closed"; elements that are not strings appear as
  // their JSON text.
  if (errors->is_array()) {
    QStringList parts;
    for (const Json& e : *errors)
      parts << (e.is_string() ? QString::fromStdString(e.get<std::string>()) : jsonText(e));
    return parts.join(u", "_s);
  }
  return jsonText(*errors);
}

PosOrder withStatus(PosOrder order, std::optional<OrderStatusEnum> status) {
  // Without a status the order comes back unchanged, so an answer lacking one does not wipe the
  // status shown.
  if (status) order.status = status;
  return order;
}

}  // namespace

PosOrderDetailBloc::PosOrderDetailBloc(PosOrderDetailDeps deps)
    : Bloc<State>(State{}, deps.timers), deps_(std::move(deps)) {
  // Filled in here because wait and the token binding use them without a test of their own.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  if (!deps_.serviceKey) deps_.serviceKey = [] { return ZuzuApi::serviceKey(); };
  on(&PosOrderDetailBloc::onGetOrder);
  // Droppable handlers ignore a second event while the first still runs, so a double tap on
  // confirm, reject, quick pay or the method change does not send the request twice.
  on(&PosOrderDetailBloc::onConfirmOrder, EventPolicy::droppable());
  on(&PosOrderDetailBloc::onRejectOrder, EventPolicy::droppable());
  on(&PosOrderDetailBloc::onAddOrder, EventPolicy::sequential());
  on(&PosOrderDetailBloc::onCancel);
  on(&PosOrderDetailBloc::onDeductOrder);
  on(&PosOrderDetailBloc::onSendMessZuzu);
  on(&PosOrderDetailBloc::onQuickPay, EventPolicy::droppable());
  on(&PosOrderDetailBloc::onChangePaymentMethod, EventPolicy::droppable());
  on(&PosOrderDetailBloc::onInitRefund);
  on(&PosOrderDetailBloc::onUpdateItemRefund);
  on(&PosOrderDetailBloc::onUpdateAllItemRefund);
  on(&PosOrderDetailBloc::onUpdateRefundType);
  on(&PosOrderDetailBloc::onUpdateRefundAmount);
  on(&PosOrderDetailBloc::onUpdateRefundTransaction);
  on(&PosOrderDetailBloc::onToggleRefundCash);
  on(&PosOrderDetailBloc::onRefund);
  on(&PosOrderDetailBloc::onRefundOrder);
  on(&PosOrderDetailBloc::onRefundItem);
}

Logger& PosOrderDetailBloc::log() const {
  return deps_.log ? *deps_.log : logger();
}

bool PosOrderDetailBloc::isPaymentDeduct() const {
  const auto& order = state().order;
  return order && order->paymentMethod == PaymentMethodTypeEnum::deduct;
}

// ---- shared steps -----------------------------------------------------------------------------

void PosOrderDetailBloc::answerFailure(std::exception_ptr failure, const Completion& callback,
                                       bool readProductError) const {
  // handleError picks which of the two functions answers, so both are given the same completion.
  HandleErrorOptions options;
  options.callback = [&](const QString& message) { complete(callback, message); };
  if (readProductError)
    options.errorParser = [&](const Json& response, const QString& message) {
      // The product message replaces the general one only when checkError recognises the kind of
      // error and supplies a text.
      const auto [productMessage, productError] = checkError(response);
      complete(callback,
               productError != ProductError::unknown && productMessage ? *productMessage : message);
    };
  handleError(failure, std::nullopt, options);
}

void PosOrderDetailBloc::holdIfCurrent(const QString& orderId, PosOrder order,
                                       Emitter<State>& out) {
  // The fresh copy of an order that has left the screen must not overwrite the one now shown.
  if (state().orderId() != orderId) return;
  out(state().copyWith({.order = std::move(order)}));
}

QCoro::Task<bool> PosOrderDetailBloc::stillCurrent(const PosOrder& held, const Completion& callback,
                                                   Emitter<State>& out) {
  // True means go on, with the callback still unanswered. False means stop without answering:
  // either the emitter is done or the callback has been answered here. An exception from the read
  // passes to the caller.
  const QString orderId = held.id.value_or(QString());
  auto interactor = deps_.interactor;
  const auto fresh = co_await interactor->getPosOrderDetail(orderId);
  if (out.isDone()) co_return false;
  if (!fresh.data) {
    complete(callback, kError);
    co_return false;
  }
  if (sameForActions(held, *fresh.data)) co_return true;
  // The changed order is put in the state before the callback hears of it, so the screen already
  // shows what differs and the next try compares against the new copy.
  holdIfCurrent(orderId, *fresh.data, out);
  complete(callback, kOrderChanged);
  co_return false;
}

QCoro::Task<> PosOrderDetailBloc::runHeldAction(HeldAction action, Emitter<State>& out,
                                                HeldActionBody body) {
  // Without an order or an id the body does not run; `missing` lets an action choose its own text
  // for this case.
  if (!state().order || state().orderId().isEmpty()) {
    complete(action.callback, action.missing.value_or(kError));
    co_return;
  }
  // Copies in this frame, which the body receives by reference: they stay the order the action
  // began with even if the state takes in another during an await.
  const PosOrder held = *state().order;
  const QString orderId = state().orderId();
  std::exception_ptr failure;
  try {
    if (action.checkCurrent && !co_await stillCurrent(held, action.callback, out)) co_return;
    // The body answers the callback itself on the paths where it returns. What it throws is
    // answered below, so it should not answer first and throw afterwards.
    co_await body(held, orderId);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  // An action's own `failed` replaces the default answer entirely, including the reading of
  // product errors.
  if (action.failed)
    action.failed(failure);
  else
    answerFailure(failure, action.callback, action.readProductError);
}

QCoro::Task<> PosOrderDetailBloc::wait(std::chrono::milliseconds delay) {
  // A named local, so the pause lives in this frame for as long as it is awaited.
  ScheduledPause pause{deps_.timers, delay, {}};
  co_await pause;
}

bool PosOrderDetailBloc::deductedNotRecorded(const QString& orderId) const {
  // With a data manager the list is kept in the preferences and is shared by blocs using them;
  // without one it lives in this bloc and goes with it.
  const QStringList pending =
      deps_.data ? deps_.data->preferences().getDeductedNotRecorded() : pendingRecords_;
  return pending.contains(orderId);
}

void PosOrderDetailBloc::setDeductedNotRecorded(const QString& orderId, bool pending) {
  QStringList ids =
      deps_.data ? deps_.data->preferences().getDeductedNotRecorded() : pendingRecords_;
  // Removing first keeps an id from appearing twice. Marking A in A, B gives B, A; clearing it
  // gives B.
  ids.removeAll(orderId);
  if (pending) ids << orderId;
  if (deps_.data)
    deps_.data->preferences().saveDeductedNotRecorded(ids);
  else
    pendingRecords_ = ids;
}

QCoro::Task<BaseResponse<ZuzuDeductRes>> PosOrderDetailBloc::deductOnce(const PosOrder& order,
                                                                        std::int64_t mode,
                                                                        const QString& label) {
  // The mode decides between a mere check and the deduction itself. The answer goes back whole,
  // and a refusal is no exception, so the caller has to test isSuccess.
  const DeductRequest request = DeductRequest::forOrder(order, mode);
  // The log form carries the signature's inputs, never the key.
  log().i(label + u"Request: "_s + jsonText(request.toLogJson()));
  auto interactor = deps_.interactor;
  const auto answer = co_await interactor->deduct(request.bindToken(deps_.serviceKey()));
  log().i(label + u": "_s + jsonText(answer.data ? answer.data->toJson() : Json()));
  co_return answer;
}

QCoro::Task<bool> PosOrderDetailBloc::recordDeductPayment(const PosOrder& order,
                                                          const QString& label,
                                                          Emitter<State>& out) {
  // Call this only once the money has been taken. It does not give up when the emitter is done;
  // only the emission is skipped then, because the payment still needs recording.
  const QString orderId = order.id.value_or(QString());
  PaymentRequest request;
  request.orderId = orderId;
  request.paymentMethod = paymentMethodText(PaymentMethodTypeEnum::deduct, std::nullopt);
  auto interactor = deps_.interactor;
  for (int attempt = 0; attempt < kRecordAttempts; ++attempt) {
    // The first attempt starts at once and attempt n waits kRecordWaits[n - 1] before it, so the
    // table needs one entry fewer than there are attempts.
    if (attempt > 0) co_await wait(kRecordWaits[attempt - 1]);
    log().i(label + u"PaymentRequest: "_s + jsonText(request.toLogJson()));
    try {
      const auto answer = co_await interactor->paymentOrder(request);
      log().i(label + u"Payment: "_s + jsonText(answer.data ? answer.data->toLogJson() : Json()));
      // An answer without a true result counts as a failed attempt just like an exception, and the
      // loop goes on.
      if (answer.data && answer.data->result == true) {
        // Cleared whatever order is on screen, as the mark belongs to the order id and not to the
        // view.
        setDeductedNotRecorded(orderId, false);
        // The completed status is set on the order now held, not on the one passed in, so other
        // changes to it survive.
        if (!out.isDone() && state().orderId() == orderId && state().order)
          out(state().copyWith({.order = withStatus(*state().order, OrderStatusEnum::completed)}));
        co_return true;
      }
    } catch (...) {
      log().e(label + u"Payment failed: "_s + failureText(std::current_exception()));
    }
  }
  // The money is taken: keep the order so that Pay records it without deducting again.
  setDeductedNotRecorded(orderId, true);
  log().e(label + u"Payment not recorded after the deduct of order "_s + orderId);
  co_return false;
}

// ---- load --------------------------------------------------------------------------------------

QCoro::Task<> PosOrderDetailBloc::onGetOrder(const PosGetOrderEvent& event, Emitter<State> out) {
  if (event.orderId.isEmpty()) co_return;
  const QString orderId = event.orderId;
  // Taken before the await, to tell afterwards whether another order arrived in between. The
  // loading state keeps this order on screen.
  const QString heldBefore = state().orderId();
  out(state().copyWith({.status = PosOrderDetailStatus::loading}));
  auto interactor = deps_.interactor;
  std::exception_ptr failure;
  try {
    const auto answer = co_await interactor->getPosOrderDetail(orderId);
    if (out.isDone()) co_return;
    // Another order was taken in meanwhile: this answer is not for the screen.
    const QString held = state().orderId();
    // With A held and B requested, an added C makes the held id differ from both, and the answer
    // for B is dropped. If A is still held, or B itself was added, the answer is used.
    if (held != heldBefore && held != orderId) co_return;
    auto next = state().copyWith({.status = PosOrderDetailStatus::success});
    if (answer.data) next.order = answer.data;
    out(std::move(next));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  log().e(u"Order detail of "_s + orderId + u" failed: "_s + failureText(failure));
  const QString held = state().orderId();
  if (held != heldBefore && held != orderId) co_return;
  // A failed reload of the order on screen keeps its last known content and changes only the
  // status.
  if (held == orderId) {
    out(state().copyWith({.status = PosOrderDetailStatus::failure}));
  } else {
    // No screen may show one order's lines under another's number.
    State cleared;
    cleared.status = PosOrderDetailStatus::failure;
    out(std::move(cleared));
  }
}

QCoro::Task<> PosOrderDetailBloc::onAddOrder(const AddOrderDetailEvent& event, Emitter<State> out) {
  // Built from scratch, so nothing chosen for the previous order carries over. The callback runs
  // after the emission and finds the new order in place.
  State fresh;
  fresh.order = event.order;
  out(std::move(fresh));
  if (event.callback) event.callback();
  co_return;
}

// ---- online orders ------------------------------------------------------------------------------

QCoro::Task<> PosOrderDetailBloc::onConfirmOrder(const ConfirmOrderEvent& event,
                                                 Emitter<State> out) {
  // A deduct order goes through check, confirm, deduct, record and message, in that order. The
  // check comes first so that a deduction already known to be refused stops the order before it is
  // confirmed, and the money is taken only once the server has confirmed. Other orders skip the
  // three payment steps.
  const Completion callback = event.callback;
  // Decided once from the state before the first await, so a change of the held order cannot
  // switch the payment path halfway.
  const bool netCafe = isPaymentDeduct() && event.isZuzu;
  HeldAction action{.callback = callback, .readProductError = true};
  auto run = runHeldAction(
      std::move(action), out, [&](const PosOrder& held, const QString& orderId) -> QCoro::Task<> {
        auto interactor = deps_.interactor;
        // Money taken earlier for this order only needs recording.
        const bool alreadyDeducted = netCafe && deductedNotRecorded(orderId);
        if (netCafe && !alreadyDeducted) {
          const auto check = co_await deductOnce(held, DeductRequest::kCheck, u"CheckDeduct"_s);
          if (out.isDone()) co_return;
          if (!check.isSuccess) {
            const QString message = deductFailureText(check);
            log().e(u"CheckDeductError: "_s + message);
            complete(callback, message);
            co_return;
          }
        }
        const auto confirmed = co_await interactor->confirmOrder(event.approvedById, orderId);
        if (out.isDone()) co_return;
        log().i(u"ConfirmOrder: "_s + jsonText(confirmed.data ? confirmed.data->toJson() : Json()));
        // The status the server gives shows even when it did not confirm.
        if (state().orderId() == orderId && state().order) {
          // A missing answer or status leaves the held order's status alone.
          const auto status = confirmed.data ? confirmed.data->orderStatus : std::nullopt;
          out(state().copyWith({.order = withStatus(*state().order, status)}));
        }
        if (confirmed.isSuccess != true) {
          complete(callback, kError);
          co_return;
        }
        if (netCafe) {
          // Prefers the held order, which carries the status just received; if another order has
          // taken its place, the copy from the start is used.
          const PosOrder now =
              state().orderId() == orderId && state().order ? *state().order : held;
          if (!alreadyDeducted) {
            const auto deducted =
                co_await deductOnce(now, DeductRequest::kDeduct, u"ConfirmOrderDeduct"_s);
            if (out.isDone()) co_return;
            if (!deducted.isSuccess) {
              complete(callback, deductFailureText(deducted));
              co_return;
            }
          }
          const bool recorded = co_await recordDeductPayment(now, u"ConfirmOrder"_s, out);
          if (out.isDone()) co_return;
          // recordDeductPayment has put the order on the pending list by now, so a later confirm
          // or deduct only records it.
          if (!recorded) {
            // Confirmed and paid for all the same: the customer is told.
            add(ZuzuSendMessEvent{held, true});
            complete(callback, kDeductNotRecorded);
            co_return;
          }
        }
        // Sent as an event of its own: the callback does not wait for the message, and a failure
        // to send it cannot turn a confirmed order into an error.
        if (event.isZuzu) add(ZuzuSendMessEvent{held, true});
        complete(callback);
      });
  // The body refers to this frame's locals, so the task has to be awaited to its end before the
  // handler returns.
  co_await std::move(run);
}

QCoro::Task<> PosOrderDetailBloc::onRejectOrder(const RejectOrderEvent& event, Emitter<State> out) {
  const Completion callback = event.callback;
  HeldAction action{.callback = callback};
  auto run = runHeldAction(
      std::move(action), out, [&](const PosOrder& held, const QString& orderId) -> QCoro::Task<> {
        auto interactor = deps_.interactor;
        const auto rejected = co_await interactor->rejectOrder(event.approvedById, orderId);
        if (out.isDone()) co_return;
        // Only an explicit success counts. The held order's status is not changed here; the caller
        // learns the outcome through the callback.
        if (rejected.isSuccess != true) {
          complete(callback, kError);
          co_return;
        }
        if (event.isZuzu) add(ZuzuSendMessEvent{held, false});
        complete(callback);
      });
  co_await std::move(run);
}

QCoro::Task<> PosOrderDetailBloc::onSendMessZuzu(const ZuzuSendMessEvent& event, Emitter<State>) {
  // Works from the order in the event and not from the state, so the message names the right order
  // even after the screen has moved on. A missing number becomes an empty text.
  const QString number =
      event.order.incrementId ? QString::number(*event.order.incrementId) : QString();
  ZuzuMessRequest request;
  request.content = event.isConfirmed ? t().posOrder().messOrderConfirm({.order = number})
                                      : t().posOrder().messOrderReject({.order = number});
  // Without external data the computer and user fields keep their defaults and the message is
  // still sent.
  if (const auto& external = event.order.externalData) {
    request.pcn = external->pcName;
    request.pcip = external->ipPC;
    request.user = external->username;
  }
  auto interactor = deps_.interactor;
  try {
    co_await interactor->zuzuMess(request.bindToken(deps_.serviceKey()));
  } catch (...) {
    // No one waits for this result, so a failure ends in the log.
    log().e(u"ZuzuMess failed: "_s + failureText(std::current_exception()));
  }
}

QCoro::Task<> PosOrderDetailBloc::onDeductOrder(const DeductOrderEvent& event, Emitter<State> out) {
  const Completion callback = event.callback;
  // This handler does not use runHeldAction: it has its own guard, makes no fresh read, and
  // answers an exception with its plain failure text.
  if (!state().order || state().orderId().isEmpty() || !(isPaymentDeduct() && event.isZuzu)) {
    complete(callback, kError);
    co_return;
  }
  const PosOrder held = *state().order;
  const QString orderId = state().orderId();
  try {
    // A pending order goes straight to recording. A refused deduction puts nothing on the list, so
    // the next try deducts anew.
    if (!deductedNotRecorded(orderId)) {
      const auto deducted = co_await deductOnce(held, DeductRequest::kDeduct, u"DeductOrder"_s);
      if (out.isDone()) co_return;
      if (!deducted.isSuccess) {
        const QString message = deductFailureText(deducted);
        log().e(u"DeductOrderError: "_s + message);
        complete(callback, message);
        co_return;
      }
    }
    const bool recorded = co_await recordDeductPayment(held, u"DeductOrder"_s, out);
    if (out.isDone()) co_return;
    // False here means the money was taken but the payment was not recorded, which the caller has
    // to tell from a refusal.
    complete(callback, recorded ? std::nullopt : std::optional(kDeductNotRecorded));
  } catch (...) {
    const QString text = failureText(std::current_exception());
    log().e(u"DeductOrder failed: "_s + text);
    if (!out.isDone()) complete(callback, text);
  }
}

// ---- cancel, pay, change of payment method -----------------------------------------------------

QCoro::Task<> PosOrderDetailBloc::onCancel(const CancelEvent& event, Emitter<State> out) {
  const Completion callback = event.callback;
  HeldAction action{.callback = callback};
  auto run = runHeldAction(std::move(action), out,
                           [&](const PosOrder&, const QString& orderId) -> QCoro::Task<> {
                             auto interactor = deps_.interactor;
                             CancelOrderRequest request;
                             request.orderId = orderId;
                             request.reason = event.reason;
                             request.approvedById = event.approvedById;
                             const auto cancelled = co_await interactor->cancelOrder(request);
                             if (out.isDone()) co_return;
                             // An answer without data counts as not cancelled, just like false.
                             if (cancelled.data != true) {
                               complete(callback, kError);
                               co_return;
                             }
                             // Printed only after the server accepted the cancellation, so the
                             // kitchen gets no void ticket for an order that stands. The printer
                             // is optional.
                             if (deps_.voidTickets) deps_.voidTickets->printVoidTickets(orderId);
                             complete(callback);
                           });
  co_await std::move(run);
}

QCoro::Task<> PosOrderDetailBloc::onQuickPay(const QuickPayEvent& event, Emitter<State> out) {
  const Completion callback = event.callback;
  HeldAction action{.callback = callback, .readProductError = true};
  auto run = runHeldAction(
      std::move(action), out, [&](const PosOrder& held, const QString& orderId) -> QCoro::Task<> {
        auto payment = deps_.payment;
        // The order is read again through the payment interactor, because paying needs fields such
        // as the coupon and customer contacts in that form.
        const auto full = co_await payment->getOrder(orderId);
        if (out.isDone()) co_return;
        if (!full.data) {
          complete(callback, kError);
          co_return;
        }
        const Order& order = *full.data;
        // Such an order is handed to onMovePayment instead of being paid here, and the completion
        // is not answered on this path.
        if (order.hasBillableOrGiftCard()) {
          if (event.onMovePayment) event.onMovePayment();
          co_return;
        }
        // The cashier collected the total the screen showed.
        if (order.grandTotal != held.grandTotal.value_or(0)) {
          complete(callback, kOrderChanged);
          co_return;
        }
        PaymentRequest request;
        request.orderId = order.id.value_or(orderId);
        request.paymentMethod = paymentMethodText(PaymentMethodTypeEnum::cash, std::nullopt);
        // The proceeds equal the total: quick pay assumes the exact amount in cash, with no change
        // to give.
        request.proceeds = order.grandTotal;
        request.customerId = order.customerId;
        request.customerName = order.customerName;
        request.customerPhone = order.customerPhone;
        request.guestEmail = order.customerEmail;
        request.coupon = order.coupon;
        const auto paid = co_await payment->paymentOrder(request);
        if (out.isDone()) co_return;
        if (!paid.data || paid.data->result != true) {
          complete(callback, kError);
          co_return;
        }
        // The reload runs as a separate event, so the completion reports the payment without
        // waiting for it, and a failed reload does not make the payment look failed.
        add(PosGetOrderEvent{orderId});
        complete(callback);
      });
  co_await std::move(run);
}

QCoro::Task<> PosOrderDetailBloc::onChangePaymentMethod(const ChangePaymentMethodEvent& event,
                                                        Emitter<State> out) {
  const Completion callback = event.callback;
  HeldAction action{.callback = callback, .missing = u"Order ID is empty"_s};
  // Holds its own copy of the callback. It replaces the default answer so that an empty message
  // reaches the user as a readable text.
  action.failed = [this, callback](std::exception_ptr failure) {
    HandleErrorOptions options;
    options.callback = [&](const QString& message) {
      complete(callback, message.isEmpty() ? u"Unknown error"_s : message);
    };
    handleError(failure, std::nullopt, options);
  };
  auto run = runHeldAction(
      std::move(action), out, [&](const PosOrder&, const QString& orderId) -> QCoro::Task<> {
        auto interactor = deps_.interactor;
        const auto changed =
            co_await interactor->changePaymentMethod(event.approvedById, orderId, event.changes);
        if (out.isDone()) co_return;
        // Only true counts as changed. Otherwise the answer's own errors are shown, and a fixed
        // text stands in when it has none, as an empty error would tell the user nothing.
        if (changed.data == true) {
          complete(callback);
          co_return;
        }
        const QString errors = errorsText(changed.errors);
        complete(callback, errors.isEmpty() ? u"Unknown error"_s : errors);
      });
  co_await std::move(run);
}

}  // namespace zelmora
