#pragma once

// The fixed codes the payment, cart, refund and sign-in features report failures with, so that
// analytics sees one vocabulary whatever raised the error.

#include <exception>
#include <optional>

#include "app/common/wrappers/analytics_services/analytics_event.h"
#include "app/data/models/payment_provider.h"

namespace zelmora {

// The same-named code; no method is `unknown`.
AnalyticsPaymentMethod analyticsPaymentMethod(std::optional<PaymentMethodTypeEnum> method);
// Cents to currency units, rounded to two decimals; none counts as 0.
double analyticsAmount(std::optional<double> cents);

// `error` is what the failed operation raised; a null pointer means there was no error.
// HTTP errors are told apart by kind and status code; anything else is not an HTTP error.
OrderFailureCode analyticsOrderFailureCode(const std::exception* error);
PaymentFailureCode analyticsPaymentFailureCode(const std::exception* error);
RefundFailureCode analyticsRefundFailureCode(const std::exception* error);
LoginFailureCode analyticsLoginFailureCode(const std::exception* error);

}  // namespace zelmora
