/*
 * Turns a failed payment call into one text for the cashier and keeps repeated analytics events
 * from going out. Both failure functions hand the error handler a callback that sets a local flag,
 * then read the flag once the handler returns to learn whether it gave a message. The tracking
 * methods store ids in sets, which filter repeats for as long as the tracker lives.
 */
#include "app/presentation/features/payment/bloc/payment_bloc_support.h"

#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/models/analytics_codes.h"
#include "app/data/models/product_error.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::payment_bloc {

void fail(const std::exception_ptr& failure, const Completion& callback) {
  // The lambda holds this local by reference, so the handler has to call it before returning; the
  // check below relies on that too.
  bool answered = false;
  ErrorHandlerMixin().handleError(failure, std::nullopt, {.callback = [&](const QString& message) {
                                    answered = true;
                                    complete(callback, message);
                                  }});
  if (!answered) complete(callback, u"not_in_shift"_s);
}

bool answerRefusal(const std::exception_ptr& failure,
                   const std::function<void(const QString&)>& answer) {
  bool answered = false;
  const auto give = [&](const QString& text) {
    answered = true;
    answer(text);
  };
  ErrorHandlerMixin().handleError(
      failure, std::nullopt,
      {.callback = give, .errorParser = [&](const Json& response, const QString& message) {
         // The parsed sentence wins only with a recognised reason and some text; otherwise the
         // handler's message is given.
         const auto [sentence, reason] = checkError(response);
         give(reason != ProductError::unknown && sentence && !sentence->isEmpty() ? *sentence
                                                                                  : message);
       }});
  return answered;
}

void PaymentTracking::purchase(const std::optional<Order>& order, Currency currency,
                               const std::optional<PaymentMethodTypeEnum>& type) {
  const QString id = order ? order->id.value_or(QString()) : QString();
  // The order of the checks matters: a missing order or empty id stops here before `order` is
  // dereferenced, and a new id is stored even without analytics.
  if (id.isEmpty() || !purchaseTrackedOrderIds_.insert(id).second || !analytics_) return;
  track(*analytics_, AnalyticsEvent::purchase(analyticsAmount(order->grandTotal),
                                              currency == Currency::vnd ? AnalyticsCurrency::vnd
                                                                        : AnalyticsCurrency::usd,
                                              analyticsPaymentMethod(type)));
}

void PaymentTracking::paymentFailed(const std::optional<PaymentMethodTypeEnum>& type,
                                    const std::exception* error,
                                    const std::optional<QString>& transactionId) {
  // A failure without a transaction id is not remembered, so each one is reported.
  if (transactionId && !transactionId->isEmpty() &&
      !failureTrackedTransactionIds_.insert(*transactionId).second)
    return;
  if (!analytics_) return;
  track(*analytics_, AnalyticsEvent::paymentFailed(analyticsPaymentMethod(type),
                                                   analyticsPaymentFailureCode(error)));
}

}  // namespace zelmora::payment_bloc
