/*
 * Sorts payment methods and raised errors into the fixed analytics codes. Each failure function
 * first looks for an HttpError by dynamic_cast, then tests for transport and server trouble, and
 * only then reads individual status codes. That order matters, as network must win before the
 * feature's own codes are considered.
 */
#include "app/data/models/analytics_codes.h"

#include "app/common/network/http_error.h"
#include "app/common/utils/money_utils.h"

namespace zelmora {
namespace {

// A null pointer passes through dynamic_cast as null, so callers need no check of their own before
// this.
const HttpError* asHttpError(const std::exception* error) {
  return dynamic_cast<const HttpError*>(error);
}

// Time-outs, a failed connection and failures of no known kind; a rejected certificate, a bad
// status and a cancelled request are not transport errors.
bool isTransportError(const std::exception* error) {
  // An exception that is not an HttpError is no transport error here, even if a network fault lies
  // behind it.
  const HttpError* http = asHttpError(error);
  if (!http) return false;
  switch (http->kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::connectionError:
    case HttpErrorKind::unknown:
      return true;
    case HttpErrorKind::badCertificate:
    case HttpErrorKind::badResponse:
    case HttpErrorKind::cancel:
      return false;
  }
  return false;
}

bool isServerError(const HttpError* http) {
  // A missing status counts as 0 and so is no server error; 503 is one, 404 is not.
  return http && http->statusCode().value_or(0) >= 500;
}

// The shared steps of the payment and refund codes: `rejected` stands for declined/rejected.
template <class Code>
Code paymentLikeCode(const std::exception* error, Code rejected) {
  // Must come first: without an error the cast below gives null, and the result would be unknown
  // instead of rejected.
  if (!error) return rejected;
  const HttpError* http = asHttpError(error);
  if (isTransportError(error) || isServerError(http)) return Code::network;
  if (!http) return Code::unknown;
  const std::optional<int> status = http->statusCode();
  // An empty optional equals no number, so an error without a status skips this test. For example,
  // 422 gives validation, while 402 falls through to rejected.
  if (status == 400 || status == 422) return Code::validation;
  return rejected;
}

}  // namespace

AnalyticsPaymentMethod analyticsPaymentMethod(std::optional<PaymentMethodTypeEnum> method) {
  if (!method) return AnalyticsPaymentMethod::unknown;
  // Without a default label, compilers can warn when a new method is not mapped; the return after
  // the switch covers values outside the enumerators.
  switch (*method) {
    case PaymentMethodTypeEnum::cash:
      return AnalyticsPaymentMethod::cash;
    case PaymentMethodTypeEnum::traditional_terminal:
      return AnalyticsPaymentMethod::traditional_terminal;
    case PaymentMethodTypeEnum::credit:
      return AnalyticsPaymentMethod::credit;
    case PaymentMethodTypeEnum::gift_card:
      return AnalyticsPaymentMethod::gift_card;
    case PaymentMethodTypeEnum::pay_later:
      return AnalyticsPaymentMethod::pay_later;
    case PaymentMethodTypeEnum::deduct:
      return AnalyticsPaymentMethod::deduct;
    case PaymentMethodTypeEnum::custom:
      return AnalyticsPaymentMethod::custom;
  }
  return AnalyticsPaymentMethod::unknown;
}

double analyticsAmount(std::optional<double> cents) {
  return convertDollar(cents.value_or(0.0));
}

// Unlike the payment codes, any HTTP error left after the network test is validation, so 404 and
// 422 give the same code. A null error gives unknown.
OrderFailureCode analyticsOrderFailureCode(const std::exception* error) {
  const HttpError* http = asHttpError(error);
  if (isTransportError(error) || isServerError(http)) return OrderFailureCode::network;
  if (http) return OrderFailureCode::validation;
  return OrderFailureCode::unknown;
}

PaymentFailureCode analyticsPaymentFailureCode(const std::exception* error) {
  return paymentLikeCode(error, PaymentFailureCode::declined);
}

RefundFailureCode analyticsRefundFailureCode(const std::exception* error) {
  return paymentLikeCode(error, RefundFailureCode::rejected);
}

// Here 400 counts as wrong credentials, not as validation. A 403 is a policy refusal, a 502 is
// network, and another status such as 404 is unknown.
LoginFailureCode analyticsLoginFailureCode(const std::exception* error) {
  if (!error) return LoginFailureCode::invalid_credentials;
  const HttpError* http = asHttpError(error);
  if (isTransportError(error) || isServerError(http)) return LoginFailureCode::network;
  if (!http) return LoginFailureCode::unknown;
  const std::optional<int> status = http->statusCode();
  if (status == 400 || status == 401) return LoginFailureCode::invalid_credentials;
  if (status == 403) return LoginFailureCode::policy_rejected;
  return LoginFailureCode::unknown;
}

}  // namespace zelmora
