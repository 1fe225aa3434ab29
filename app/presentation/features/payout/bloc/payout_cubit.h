#pragma once

// The payout page's holder: the employee's payout account as the server gives it. A load that
// fails keeps the account loaded before.

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/data/models/cash_safe.h"

namespace zelmora {

class AppInteractor;

enum class PayoutStatus { initial, loading, success, failure };

struct PayoutState {
  PayoutStatus status = PayoutStatus::initial;
  std::optional<UserPayout> payout;

  bool operator==(const PayoutState&) const = default;
  // A new status; the payout stays unless one is given.
  PayoutState copyWith(PayoutStatus status, std::optional<UserPayout> payout = {}) const;
};

class PayoutCubit final : public Cubit<PayoutState> {
 public:
  explicit PayoutCubit(std::shared_ptr<AppInteractor> app);

  // Loading, then success with the account, or failure (no account in the answer, or any
  // error).
  QCoro::Task<> getPayout();

 private:
  std::shared_ptr<AppInteractor> app_;
};

}  // namespace zelmora
