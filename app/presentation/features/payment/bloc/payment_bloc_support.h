#pragma once

// What the payment holders share: awaiting a server call under a run, answering a completion,
// the messages of failures, and the payment analytics that go out once.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "app/common/bloc/bloc.h"
#include "app/common/utils/currency.h"
#include "app/data/models/order.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/payment_setting.h"
#include "app/data/models/requests/payment_requests.h"
#include "app/presentation/common/payment/payment_interactor.h"

namespace zelmora {
class AnalyticsService;
}

namespace zelmora::payment_bloc {

inline void complete(const Completion& callback, std::optional<QString> outcome) {
  if (callback) callback(std::move(outcome));
}

// The exception inside `failure` when it is one, for the analytics codes.
template <class Use>
void withException(const std::exception_ptr& failure, Use use) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    use(&error);
    return;
  } catch (...) {
  }
  // Thrown values that are not exceptions count as errors all the same.
  static const std::runtime_error kOther("non-exception failure");
  use(failure ? static_cast<const std::exception*>(&kOther) : nullptr);
}

// The answer of `call`, or none when it failed (the failure goes to `onFailure`) or the run
// ended while it waited (then nothing more happens).
template <class S, class T, class OnFailure>
QCoro::Task<std::optional<T>> answerOf(QCoro::Task<T> call, Emitter<S> out, OnFailure onFailure) {
  std::exception_ptr failure;
  try {
    T answer = co_await std::move(call);
    if (out.isDone()) co_return std::nullopt;
    co_return std::optional<T>(std::move(answer));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!out.isDone()) onFailure(failure);
  co_return std::nullopt;
}

using TransactionCallback =
    std::function<void(std::optional<QString> error, std::optional<OrderTransaction> transaction)>;

// Answers `callback` once with the error handler's message; "not_in_shift" where the handler
// leaves the answer to the HTTP layer (which leaves the screen).
void fail(const std::exception_ptr& failure, const Completion& callback);

// Gives `answer` the message of a refused payment: a recognised product error's sentence, else
// the handler's message. False when the handler left it to the HTTP layer (shift closed).
bool answerRefusal(const std::exception_ptr& failure,
                   const std::function<void(const QString&)>& answer);

// Sends the signature for `transactionId`: none when the server took it, else "error" or the
// failure's message. An empty id is "error" without a request.
template <class S>
QCoro::Task<> signTransaction(std::shared_ptr<PaymentInteractor> interactor, QString transactionId,
                              SignTransactionRequest request, Completion callback, Emitter<S> out) {
  if (transactionId.isEmpty()) {
    complete(callback, QStringLiteral("error"));
    co_return;
  }
  const auto failed = [&](std::exception_ptr f) { fail(f, callback); };
  const auto response =
      co_await answerOf(interactor->signTransaction(transactionId, request), out, failed);
  if (!response) co_return;
  complete(callback,
           response->data == true ? std::nullopt : std::optional(QStringLiteral("error")));
}

// Fetches `transactionId` for `callback`, whatever its status, after `seen` has looked at the
// status. An empty id is "transaction_not_found" without a request.
template <class S>
QCoro::Task<> checkTransaction(std::shared_ptr<PaymentInteractor> interactor, QString transactionId,
                               TransactionCallback callback,
                               std::function<void(OrderTransactionStatus)> seen, Emitter<S> out) {
  const auto answer = [&](std::optional<QString> error, std::optional<OrderTransaction> found) {
    if (callback) callback(std::move(error), std::move(found));
  };
  if (transactionId.isEmpty()) {
    answer(QStringLiteral("transaction_not_found"), std::nullopt);
    co_return;
  }
  const auto failed = [&](std::exception_ptr f) {
    fail(f, [&](std::optional<QString> error) { answer(std::move(error), std::nullopt); });
  };
  auto response = co_await answerOf(interactor->getOrderTransaction(transactionId), out, failed);
  if (!response) co_return;
  if (!response->data) {
    answer(QStringLiteral("error"), std::nullopt);
    co_return;
  }
  if (response->data->status && seen) seen(*response->data->status);
  answer(std::nullopt, std::move(response->data));
}

// "purchase" once per non-empty order id and "payment_failed" once per transaction id, for the
// life of the holder that owns this.
class PaymentTracking {
 public:
  explicit PaymentTracking(std::shared_ptr<AnalyticsService> analytics)
      : analytics_(std::move(analytics)) {}

  void purchase(const std::optional<Order>& order, Currency currency,
                const std::optional<PaymentMethodTypeEnum>& type);
  // `error` none: declined. With a non-empty transaction id, once per transaction.
  void paymentFailed(const std::optional<PaymentMethodTypeEnum>& type, const std::exception* error,
                     const std::optional<QString>& transactionId = std::nullopt);
  void paymentFailed(const std::optional<PaymentMethodTypeEnum>& type,
                     const std::exception_ptr& failure) {
    withException(failure, [&](const std::exception* error) { paymentFailed(type, error); });
  }

 private:
  std::shared_ptr<AnalyticsService> analytics_;
  std::set<QString> purchaseTrackedOrderIds_;
  std::set<QString> failureTrackedTransactionIds_;
};

}  // namespace zelmora::payment_bloc
