/*
 * Turns one order into a list of payment rows and takes those rows through payment, with the
 * bloc's state as the shared record. Loading builds paid rows from the order's succeeded
 * transactions and adds blank ones; the edit handlers then change unpaid rows. splitPay sends one
 * row and parks it in `splitPaying` with its transaction id, which the QR, signature, cancel and
 * check code reads. The row is marked paid when SplitPaySuccessEvent arrives, not when the request
 * is answered. That handler decides whether the order is settled, reloads it if so, and otherwise
 * leaves the bloc ready for the next row.
 */
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"

#include <algorithm>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/payment_qr_payload.h"
#include "app/data/models/requests/payment_requests.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using payment_bloc::answerOf;
using payment_bloc::complete;
using payment_bloc::fail;
using State = SplitPaymentState;

// The general refusal, used when a row is missing or already paid, another payment is under way,
// there is nothing to cancel, or the server gives no transaction id.
const QString kSplitErrorKey = u"error"_s;
const QString kShiftClosedKey = u"not_in_shift"_s;

// Tip transactions are left out because they pay nothing towards the order. emitSplitFromOrder and
// isUpdate share this test; if they counted differently, isUpdate would report a difference
// straight after a load.
bool countsAsPaid(const OrderTransaction& t) {
  return t.status == OrderTransactionStatus::succeeded &&
         t.transactionType != TransactionTypeEnum::tip;
}

// None when there is no row, the row has no method, or the method itself has no type.
std::optional<PaymentMethodTypeEnum> typeOf(const std::optional<SplitPayment>& row) {
  return row && row->paymentMethod ? row->paymentMethod->type : std::nullopt;
}

// Cents, summed over the rows marked paid; the amounts of unpaid rows are plans and do not count.
double paidSum(const std::vector<SplitPayment>& rows) {
  double sum = 0;
  for (const SplitPayment& r : rows)
    if (r.isPaid == true) sum += r.amount;
  return sum;
}

}  // namespace

SplitPaymentBloc::SplitPaymentBloc(std::shared_ptr<PaymentInteractor> interactor,
                                   std::shared_ptr<AnalyticsService> analytics,
                                   std::shared_ptr<SettingCubit> settings,
                                   std::shared_ptr<PaymentTerminalCubit> terminals,
                                   std::shared_ptr<TimerScheduler> timers)
    : Bloc<SplitPaymentState>(SplitPaymentState{}, std::move(timers)),
      interactor_(std::move(interactor)),
      settings_(std::move(settings)),
      terminals_(std::move(terminals)),
      tracking_(std::move(analytics)) {
  // Handlers are matched by the event type in their signature, so a new event needs its own line
  // here to be handled.
  on(&SplitPaymentBloc::getPaymentOrder);
  on(&SplitPaymentBloc::setPaymentOrder);
  on(&SplitPaymentBloc::splitUpdate);
  on(&SplitPaymentBloc::splitRemove);
  on(&SplitPaymentBloc::splitUpdatePaymentMethod);
  on(&SplitPaymentBloc::splitUpdateCashAdvance);
  on(&SplitPaymentBloc::splitUpdateAmount);
  on(&SplitPaymentBloc::splitPay);
  on(&SplitPaymentBloc::splitPaySuccess);
  on(&SplitPaymentBloc::splitCancelPay);
  on(&SplitPaymentBloc::splitResetStatus);
  on(&SplitPaymentBloc::signTransaction);
  on(&SplitPaymentBloc::checkTransaction);
}

// ---- read-only values ------------------------------------------------------------------------

bool SplitPaymentBloc::disableRemove() const {
  // With three rows of which one is paid, two are unpaid and one may go; with three rows of which
  // two are paid, the last unpaid row must stay.
  const auto& rows = state().splitPayments;
  const auto unpaid = std::count_if(rows.begin(), rows.end(),
                                    [](const SplitPayment& r) { return r.isPaid != true; });
  return rows.size() == 2 || unpaid < 2;
}

bool SplitPaymentBloc::isUpdate() const {
  // Compares counts, not ids: an order loaded with one paid transaction and a second row paid here
  // gives 1 against 2, so true. Once the step is done the order has been asked for again, and the
  // answer is false whatever the counts.
  const State& s = state();
  if (s.paymentStep == SplitPaymentStep::done) return false;
  // Without an order nothing is shown, so nothing counts as shown.
  const auto shown = s.order ? std::count_if(s.order->orderTransactions.begin(),
                                             s.order->orderTransactions.end(), countsAsPaid)
                             : 0;
  const auto paid = std::count_if(s.splitPayments.begin(), s.splitPayments.end(),
                                  [](const SplitPayment& r) { return r.isPaid == true; });
  return shown != paid;
}

std::optional<QString> SplitPaymentBloc::qrPaymentImageUrl() const {
  // None while no row is being paid, or when the payment text is not an image; qrPaymentLink reads
  // the same text for a link.
  const auto& paying = state().splitPaying;
  return PaymentQRPayload::from(paying ? paying->urlPayment : std::nullopt).imageUrl;
}

std::optional<QString> SplitPaymentBloc::qrPaymentLink() const {
  const auto& paying = state().splitPaying;
  return PaymentQRPayload::from(paying ? paying->urlPayment : std::nullopt).link;
}

std::optional<QString> SplitPaymentBloc::creditTransactionId() const {
  const auto& paying = state().splitPaying;
  if (!paying || !paying->paymentMethod || !paying->paymentMethod->isFinix()) return std::nullopt;
  return paying->transactionId;
}

bool SplitPaymentBloc::includedSignature() const {
  // The minimum is inclusive: with a minimum of 2500 cents, a row of 2500 asks for a signature and
  // one of 2499 does not.
  const auto& paying = state().splitPaying;
  return paying && paying->paymentMethod && paying->paymentMethod->isESignature &&
         paying->amount >= paying->paymentMethod->minimumAmount;
}

// ---- helpers ---------------------------------------------------------------------------------

void SplitPaymentBloc::emitSplitFromOrder(const std::optional<Order>& order,
                                          Emitter<SplitPaymentState>& out) {
  // The new list replaces the one held, so unpaid rows the cashier had filled in are dropped on a
  // load.
  std::vector<SplitPayment> rows;
  if (order)
    for (const OrderTransaction& t : order->orderTransactions) {
      if (!countsAsPaid(t)) continue;
      SplitPayment row = SplitPayment::create();
      // The transaction's amount includes its tip, while rows are measured against the order's
      // total without tips: 2300 paid with a 300 tip gives a row of 2000.
      row.amount = t.amount.value_or(0) - t.tip.value_or(0);
      row.isPaid = true;
      // Without settings the row keeps no method but still counts as paid.
      if (settings_ && t.paymentMethod) {
        const auto method = t.method();
        row.paymentMethod =
            settings_->getPaymentModel(method ? method->provider : std::nullopt, *t.paymentMethod);
      }
      rows.push_back(std::move(row));
    }
  // Keeps at least two rows with an unpaid one at the end: no paid transactions gives two blank
  // rows, one gives the paid row and a blank, two give three rows.
  if (rows.empty()) rows.push_back(SplitPayment::create());
  rows.push_back(SplitPayment::create());

  // Starts from a fresh state, so a row being paid and its step are not carried over;
  // `hasPaidSplit` is copied because it must outlive a reload.
  State next;
  next.order = order;
  next.orderPaymentStatus = OrderPaymentStatus::success;
  next.splitPayments = std::move(rows);
  next.hasPaidSplit = state().hasPaidSplit;
  out(next);
}

// The shared path for changing a row's method, cash or amount. It edits a copy of the list and
// emits that, so the held state is not altered in place.
bool SplitPaymentBloc::editRow(const QString& id,
                               const std::function<SplitPayment(const SplitPayment&)>& change,
                               Emitter<SplitPaymentState>& out) {
  std::vector<SplitPayment> rows = state().splitPayments;
  const auto it =
      std::find_if(rows.begin(), rows.end(), [&](const SplitPayment& r) { return r.id == id; });
  // A paid row stands for money already taken, so its amount and method must no longer change.
  if (it == rows.end() || it->isPaid == true) return false;
  *it = change(*it);
  out(state().copyWith({.splitPayments = std::move(rows)}));
  return true;
}

// ---- handlers --------------------------------------------------------------------------------

QCoro::Task<> SplitPaymentBloc::getPaymentOrder(const GetPaymentOrderEvent& event,
                                                Emitter<SplitPaymentState> out) {
  out(state().copyWith({.orderPaymentStatus = OrderPaymentStatus::loading}));
  const auto failed = [&](std::exception_ptr f) {
    handleError(f);
    out(state().copyWith({.orderPaymentStatus = OrderPaymentStatus::failure}));
  };
  const QString orderId = event.orderId;
  const auto response = co_await answerOf(interactor_->getOrder(orderId), out, failed);
  // An answer without an order still counts as a success and shows two blank rows; a failed
  // request has already gone through `failed` and emits no rows.
  if (response) emitSplitFromOrder(response->data, out);
}

QCoro::Task<> SplitPaymentBloc::setPaymentOrder(const SetPaymentOrderEvent& event,
                                                Emitter<SplitPaymentState> out) {
  out(state().copyWith({.orderPaymentStatus = OrderPaymentStatus::loading}));
  // The order is handed over, so no request is made; errors while building the rows are caught
  // here to end in the same failure status as getPaymentOrder.
  try {
    emitSplitFromOrder(event.order, out);
  } catch (...) {
    handleError(std::current_exception());
    out(state().copyWith({.orderPaymentStatus = OrderPaymentStatus::failure}));
  }
  co_return;
}

QCoro::Task<> SplitPaymentBloc::splitUpdate(const SplitUpdateEvent& event,
                                            Emitter<SplitPaymentState> out) {
  std::vector<SplitPayment> rows = state().splitPayments;
  if (event.type == SplitUpdateType::add) {
    rows.push_back(SplitPayment::create());
  } else {
    if (disableRemove()) co_return;
    // Searches from the end, so paid rows are passed over and the newest unpaid row goes.
    const auto last = std::find_if(rows.rbegin(), rows.rend(),
                                   [](const SplitPayment& r) { return r.isPaid != true; });
    if (last == rows.rend()) co_return;
    // A reverse iterator's base() points one element past it, so it is advanced first: in unpaid,
    // unpaid, paid the search stops at index 1, and the erased element is index 1 too.
    rows.erase(std::next(last).base());
  }
  out(state().copyWith({.splitPayments = std::move(rows)}));
}

QCoro::Task<> SplitPaymentBloc::splitRemove(const SplitRemoveEvent& event,
                                            Emitter<SplitPaymentState> out) {
  // Checked here as well as by whoever shows the button, so an event sent late cannot take the
  // list below two rows or remove the last unpaid one.
  if (disableRemove()) co_return;
  std::vector<SplitPayment> rows = state().splitPayments;
  const auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const SplitPayment& r) { return r.id == event.id; });
  if (it == rows.end() || it->isPaid == true) co_return;
  rows.erase(it);
  out(state().copyWith({.splitPayments = std::move(rows)}));
}

QCoro::Task<> SplitPaymentBloc::splitUpdatePaymentMethod(const SplitUpdatePaymentMethodEvent& event,
                                                         Emitter<SplitPaymentState> out) {
  if (event.id.isEmpty()) co_return;
  const PaymentMethodModel method = event.paymentMethod;
  editRow(
      event.id, [&](const SplitPayment& r) { return r.copyWith({.paymentMethod = method}); }, out);
}

QCoro::Task<> SplitPaymentBloc::splitUpdateCashAdvance(const SplitUpdateCashAdvanceEvent& event,
                                                       Emitter<SplitPaymentState> out) {
  const double cash = event.cashAdvance;
  editRow(
      event.id, [&](const SplitPayment& r) { return r.copyWith({.cashAdvance = cash}); }, out);
  co_return;
}

QCoro::Task<> SplitPaymentBloc::splitUpdateAmount(const SplitUpdateAmountEvent& event,
                                                  Emitter<SplitPaymentState> out) {
  const SplitPayment* row = state().row(event.id);
  if (!row || row->isPaid == true) {
    complete(event.callback, kSplitErrorKey);
    co_return;
  }
  // An unchanged amount is answered as a success without emitting, and before the limit is
  // checked.
  if (row->amount == event.amount) {
    complete(event.callback, std::nullopt);
    co_return;
  }
  // Against the whole unpaid amount; each row is checked again when it is paid.
  if (event.amount > state().unpaidAmount()) {
    complete(event.callback, u"invalid_amount"_s);
    co_return;
  }
  const double amount = event.amount;
  editRow(
      event.id, [&](const SplitPayment& r) { return r.copyWith({.amount = amount}); }, out);
  complete(event.callback, std::nullopt);
}

QCoro::Task<> SplitPaymentBloc::splitPay(const SplitPayEvent& event,
                                         Emitter<SplitPaymentState> out) {
  // Two guards cover one payment. `paying_` holds from sending the request to its answer, when the
  // step has not changed yet; the step then holds until splitPaySuccess, a cancel or a fresh load
  // moves it on.
  const State& s = state();
  // One row at a time: a second request for the order could charge twice.
  if (paying_ || s.paymentStep == SplitPaymentStep::waitOnlineResponse ||
      s.paymentStep == SplitPaymentStep::succeeded) {
    complete(event.callback, kSplitErrorKey);
    co_return;
  }
  const SplitPayment* found = s.row(event.id);
  if (!found || found->isPaid == true) {
    complete(event.callback, kSplitErrorKey);
    co_return;
  }
  // Written as a negated test so that zero, negative and NaN amounts are all refused. With 3000
  // cents unpaid, a row of 3000 passes and 3001 does not.
  if (!(found->amount > 0) || found->amount > s.unpaidAmount()) {
    complete(event.callback, u"invalid_amount"_s);
    co_return;
  }
  if (!found->paymentMethod) {
    complete(event.callback, u"invalid_payment_method"_s);
    co_return;
  }
  // Copied because `found` points into the state's rows, which another event may replace while the
  // request is awaited.
  const SplitPayment row = *found;
  const PaymentMethodModel method = *row.paymentMethod;

  std::optional<QString> terminalId;
  if (terminals_) {
    const PaymentTerminalState& terminals = terminals_->state();
    // Never send an integrated-terminal payment to no terminal or a guessed one.
    if (method.terminalType() == PaymentTerminalType::online &&
        paymentTerminalNeedsChoice(terminals)) {
      complete(event.callback, t().setting().paymentTerminalChoose());
      co_return;
    }
    // May be none for a method that does not use an integrated terminal; the check above does not
    // stop those.
    terminalId = terminals.selectedTerminalId;
  } else {
    terminalId = interactor_->getSelectedPaymentTerminal();
  }

  const SplitPaymentRequest request =
      SplitPaymentRequest::forRow(s.order ? s.order->id : std::nullopt, row, terminalId);
  logger().i(u"SplitPaymentRequest: "_s + QString::fromStdString(dumpJson(row.toLogJson())));

  const Completion callback = event.callback;
  // The failure is tracked first, then the callback is answered: with the refusal's text if
  // answerRefusal handles the error, otherwise with the shift key.
  const auto failed = [&](std::exception_ptr f) {
    tracking_.paymentFailed(method.type, f);
    if (!payment_bloc::answerRefusal(f, [&](const QString& text) { complete(callback, text); }))
      complete(callback, kShiftClosedKey);
  };
  paying_ = true;
  const auto response = co_await answerOf(interactor_->splitPayment(request), out, failed);
  // Cleared before the response is examined, so a failed request leaves the row open to another
  // try.
  paying_ = false;
  if (!response) co_return;

  const std::optional<QString> transactionId =
      response->data ? response->data->orderTransactionId : std::nullopt;
  // Cancelling, signing and checking all need this id, so an answer without one is treated as a
  // failed payment and the row stays unpaid.
  if (!transactionId || transactionId->isEmpty()) {
    tracking_.paymentFailed(method.type, nullptr);
    complete(callback, kSplitErrorKey);
    co_return;
  }
  complete(callback, std::nullopt);
  // The parked copy carries the transaction; the row in `splitPayments` stays unpaid until
  // splitPaySuccess finds it by id.
  SplitPayment paying = row;
  paying.transactionId = transactionId;
  paying.urlPayment = response->data->clientSecret;
  // An online method waits for the customer to finish paying elsewhere; other methods go straight
  // to succeeded.
  out(state().copyWith({.paymentStep = method.isOnlinePayment()
                                           ? SplitPaymentStep::waitOnlineResponse
                                           : SplitPaymentStep::succeeded,
                        .splitPaying = std::move(paying)}));
}

QCoro::Task<> SplitPaymentBloc::splitPaySuccess(const SplitPaySuccessEvent&,
                                                Emitter<SplitPaymentState> out) {
  if (!state().splitPaying) co_return;
  const SplitPayment paying = *state().splitPaying;
  // Marked in a local copy that is emitted at the end, so during the reload below the state still
  // shows the row as unpaid.
  std::vector<SplitPayment> rows = state().splitPayments;
  for (SplitPayment& r : rows)
    if (r.id == paying.id) r.isPaid = true;
  // Judged from the rows, not from the held order, which may not show this payment yet: a 5000
  // total with 2000 paid earlier and 3000 now leaves 0, so it is settled.
  const bool settled = (state().order ? state().order->grandTotal : 0) - paidSum(rows) <= 0;

  std::optional<Order> order = state().order;
  if (settled) {
    tracking_.purchase(state().order, interactor_->getCurrency(), typeOf(paying));
    out(state().copyWith({.orderPaymentStatus = OrderPaymentStatus::loading}));
    const QString orderId = order ? order->id.value_or(QString()) : QString();
    // A failed reload keeps the order held.
    const auto response = co_await answerOf(interactor_->getOrder(orderId), out,
                                            [&](std::exception_ptr f) { handleError(f); });
    // The emitter may have closed during the wait, so nothing is emitted past this point in that
    // case.
    if (out.isDone()) co_return;
    if (response && response->data) order = response->data;
    out(state().copyWith({.orderPaymentStatus = OrderPaymentStatus::success}));
  }

  // A fresh state drops `splitPaying`, and the new step lets splitPay accept another row unless
  // the order is done.
  State next;
  next.order = order;
  next.orderPaymentStatus = state().orderPaymentStatus;
  next.splitPayments = std::move(rows);
  next.paymentStep = settled ? SplitPaymentStep::done : SplitPaymentStep::initial;
  next.hasPaidSplit = true;
  const bool noneUnpaid = std::none_of(next.splitPayments.begin(), next.splitPayments.end(),
                                       [](const SplitPayment& r) { return r.isPaid != true; });
  out(next);
  // Paid rows can fall short of the total: 2000 and 2000 against 5000 leaves 1000 with no row to
  // pay it, so a blank one is added. It follows the emission so that splitUpdate starts from the
  // new rows.
  if (!settled && noneUnpaid) add(SplitUpdateEvent{SplitUpdateType::add});
}

QCoro::Task<> SplitPaymentBloc::splitCancelPay(const SplitCancelPayEvent& event,
                                               Emitter<SplitPaymentState> out) {
  const State& s = state();
  // Answered outside the wait too: the caller's overlay stays up until it hears back.
  if (s.paymentStep != SplitPaymentStep::waitOnlineResponse || !s.splitPaying ||
      !s.splitPaying->paymentMethod ||
      !(s.splitPaying->paymentMethod->isSmartPay() || s.splitPaying->paymentMethod->isFinix())) {
    complete(event.callback, kSplitErrorKey);
    co_return;
  }
  CancelPaymentRequest request;
  request.orderId = s.order ? s.order->id.value_or(QString()) : QString();
  request.orderTransactionId = s.splitPaying->transactionId.value_or(QString());
  const Completion callback = event.callback;
  const auto failed = [&](std::exception_ptr f) { fail(f, callback); };
  const auto response = co_await answerOf(interactor_->cancelPayment(request), out, failed);
  if (!response) co_return;
  // A missing answer counts as a refusal, like false; the step then stays at waiting, since the
  // payment may still go through.
  if (response->data != true) {
    complete(callback, u"smartPayError"_s);
    co_return;
  }
  complete(callback, std::nullopt);
  // Leaving the wait lets splitPay accept a row again; the cancelled row was never marked paid.
  out(state().copyWith({.paymentStep = SplitPaymentStep::initial}));
}

QCoro::Task<> SplitPaymentBloc::splitResetStatus(const SplitResetStatusEvent&,
                                                 Emitter<SplitPaymentState> out) {
  // Changes local state without contacting the server, so unlike splitCancelPay it does not cancel
  // a transaction.
  out(state().copyWithoutSplitPaying());
  co_return;
}

QCoro::Task<> SplitPaymentBloc::signTransaction(const SplitSignTransactionEvent& event,
                                                Emitter<SplitPaymentState> out) {
  // With no row being paid, the shared handler receives an empty transaction id.
  const auto& paying = state().splitPaying;
  SignTransactionRequest request;
  request.file = event.file;
  request.newTip = event.newTip;
  return payment_bloc::signTransaction(
      interactor_, paying ? paying->transactionId.value_or(QString()) : QString(), request,
      event.callback, out);
}

QCoro::Task<> SplitPaymentBloc::checkTransaction(const SplitCheckTransactionEvent& event,
                                                 Emitter<SplitPaymentState> out) {
  // The id and type are taken now and captured by value, so a later report names the transaction
  // that was checked even if `splitPaying` has changed since.
  const auto& paying = state().splitPaying;
  const QString transactionId = paying ? paying->transactionId.value_or(QString()) : QString();
  const std::optional<PaymentMethodTypeEnum> type = typeOf(paying);
  return payment_bloc::checkTransaction(
      interactor_, transactionId, event.callback,
      [this, type, transactionId](OrderTransactionStatus status) {
        // Reports a failure for a final status other than succeeded; a status that may still
        // change is not reported.
        if (status != OrderTransactionStatus::succeeded && isFinalStatusForPayment(status))
          tracking_.paymentFailed(type, nullptr, transactionId);
      },
      out);
}

}  // namespace zelmora
