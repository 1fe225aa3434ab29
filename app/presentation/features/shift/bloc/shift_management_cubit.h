#pragma once

// The shift-management screen's holder: the current shop's shift report (second form), its
// stock rows (kept beside the state), the shop's cash-safe switch, and the screen's cash operations
// (cash count, cash-safe move, manager withdrawal and purchase payout) and its batch close. Lives
// as long as its route.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/payment_provider.h"
#include "app/data/models/requests/session_requests.h"
#include "app/data/models/shift_model.h"
#include "app/presentation/features/shift/bloc/stock_print_rows.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {

class DataManager;
class ShiftInteractor;

enum class ShiftMgmStatus { loading, success, failure };

struct ShiftManagementState {
  std::optional<ShiftModel> shift;
  std::optional<ShiftMgmStatus> status;  // none before the first load
  std::optional<CashSafeSetting> cashSafeSetting;
  std::optional<QString> shopId;  // of the last load that succeeded

  bool operator==(const ShiftManagementState&) const = default;

  struct Changes {
    std::optional<ShiftModel> shift;
    std::optional<ShiftMgmStatus> status;
    std::optional<CashSafeSetting> cashSafeSetting;
    std::optional<QString> shopId;
  };
  // An absent field keeps its value.
  ShiftManagementState copyWith(const Changes& changes) const;
};

// The reason chosen for a cash-safe move.
enum class CashSafeReasonType { drawer_balance, tip_payout, other };

// "Drawer Balance", "Tip Payout", "Other" (the same in both languages).
QString cashSafeReasonLabel(CashSafeReasonType type);
// The reason sent: the label, or for `other` the text the user typed.
QString cashSafeReasonText(CashSafeReasonType type, const QString& typed);

class ShiftManagementCubit final : public Cubit<ShiftManagementState>,
                                   public StockPrintRows,
                                   private ErrorHandlerMixin {
 public:
  // `data` gives the stored payment terminal of a batch close; none: no terminal.
  explicit ShiftManagementCubit(std::shared_ptr<ShiftInteractor> interactor,
                                std::shared_ptr<DataManager> data = nullptr);

  QCoro::Task<> getShift(QString shopId);
  // Stored only from a successful answer; never cleared.
  QCoro::Task<> getCashSafeSetting();
  // The callback gets no text on success (then the request's shop is reloaded), "error" for an
  // unsuccessful answer, else the error handler's message (the server's "message" first). A
  // shift-closed answer reaches no callback: the session's shift renewal takes over.
  QCoro::Task<> addCashCount(Completion callback, ShiftAddCashCountRequest request);
  // Succeeds only when the answer's data is true; reloads only when a shop was loaded before.
  // Errors as addCashCount.
  QCoro::Task<> addCashSafe(QString approvedById, Completion callback, QString reason,
                            CashSafeTransactionType type, double amount,
                            CashSafeType actionType = CashSafeType::cash_count);
  // Errors as ShiftCubit::addWithdrawal: the server's "error" key.
  QCoro::Task<> addManagerWithdrawal(Completion callback, ShiftAddWithdrawalRequest request);
  // As closeBatches; the shift is not reloaded.
  QCoro::Task<> batchClose(Completion callback, std::optional<DistributionData> distribution,
                           PaymentProviderMethod provider,
                           std::optional<QString> approvedById = std::nullopt);

  // Cents; 0 without a report.
  double netCash() const;
  bool isActiveCashSafe() const;

 private:
  void reportFailure(const std::exception_ptr& failure, const Completion& callback) const;

  std::shared_ptr<ShiftInteractor> interactor_;
  std::shared_ptr<DataManager> data_;
};

}  // namespace zelmora
