#pragma once

// One placed order paid in rows, one row at a time. Row and order amounts are cents; a row's
// `cashAdvance` is what the cashier typed, in currency units.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/order.h"
#include "app/data/models/split_payment.h"
#include "app/presentation/features/payment/bloc/payment_state.h"

namespace zelmora {

enum class SplitPaymentStep { initial, waitOnlineResponse, succeeded, done };
enum class SplitUpdateType { sub, add };

// Fields copyWith replaces; none keeps the current value.
struct SplitPaymentStateChanges {
  std::optional<OrderPaymentStatus> orderPaymentStatus;
  std::optional<SplitPaymentStep> paymentStep;
  std::optional<std::vector<SplitPayment>> splitPayments;
  std::optional<SplitPayment> splitPaying;
};

struct SplitPaymentState {
  std::optional<Order> order;  // as last loaded
  OrderPaymentStatus orderPaymentStatus = OrderPaymentStatus::initial;
  std::vector<SplitPayment> splitPayments;  // in display order
  SplitPaymentStep paymentStep = SplitPaymentStep::initial;
  bool hasPaidSplit = false;                // only ever turns true
  std::optional<SplitPayment> splitPaying;  // the row being paid, with its transaction

  bool operator==(const SplitPaymentState&) const = default;

  // Keeps `order` and `hasPaidSplit`; cannot clear `splitPaying`.
  SplitPaymentState copyWith(SplitPaymentStateChanges changes) const;
  // Step back to initial with no row being paid.
  SplitPaymentState copyWithoutSplitPaying() const;

  // The order's grand total less the paid rows, never below 0.
  double unpaidAmount() const;
  // Whether the row's typed cash covers its amount once both are rounded as `currency` writes
  // them (whole dong, cents for dollars); false for an unknown row.
  bool validateCashAdvance(const QString& id,
                           std::optional<Currency> currency = std::nullopt) const;

  const SplitPayment* row(const QString& id) const;
};

// The free-function spelling of the state's own rules.
struct SplitPaymentStateExt {
  static double unpaidAmount(const SplitPaymentState& s) { return s.unpaidAmount(); }
  static bool validateCashAdvance(const SplitPaymentState& s, const QString& id,
                                  std::optional<Currency> currency = std::nullopt) {
    return s.validateCashAdvance(id, currency);
  }
};

}  // namespace zelmora
