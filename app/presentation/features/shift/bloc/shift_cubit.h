#pragma once

// The shift screen's holder: the current shop's open shift, how its last load went, and the
// stock rows its report prints (kept beside the state); it also records the screen's pay outs and
// cash counts and closes the card batches. Lives as long as the shift screen's route.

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
#include "app/data/models/shift.h"
#include "app/data/models/shift_model.h"
#include "app/presentation/features/shift/bloc/stock_print_rows.h"

namespace zelmora {

class DataManager;
class ShiftInteractor;

enum class ShiftStatus { loading, success, failure };

struct ShiftState {
  std::optional<Shift> shift;
  std::optional<ShiftStatus> status;  // none before the first load

  bool operator==(const ShiftState&) const = default;

  struct Changes {
    std::optional<Shift> shift;
    std::optional<ShiftStatus> status;
  };
  // An absent field keeps its value.
  ShiftState copyWith(const Changes& changes) const;
};

class ShiftCubit final : public Cubit<ShiftState>, public StockPrintRows {
 public:
  // `data` gives the stored payment terminal of a batch close; none: no terminal.
  explicit ShiftCubit(std::shared_ptr<ShiftInteractor> interactor,
                      std::shared_ptr<DataManager> data = nullptr);

  // Loads the shop's current shift; completes with it, or none when the load failed or the
  // server has none (the shift held before stays in both cases; the stock rows follow the
  // answer, so none of another shift are left).
  QCoro::Task<std::optional<Shift>> getShift(QString shopId);
  // Records the request; `callback` gets no text when the server took it (then the request's
  // shop is reloaded), "error" when it answered unsuccessfully, else shiftFailureText.
  QCoro::Task<> addWithdrawal(Completion callback, ShiftAddWithdrawalRequest request);
  QCoro::Task<> addCashCount(Completion callback, ShiftAddCashCountRequest request);
  // As closeBatches.
  QCoro::Task<> batchClose(std::optional<QString> approvedById, Completion callback,
                           std::optional<DistributionData> distribution,
                           PaymentProviderMethod provider);

 private:
  std::shared_ptr<ShiftInteractor> interactor_;
  std::shared_ptr<DataManager> data_;
};

// Sends the batch close of batchCloseRequest. `callback` gets no text when the answer's data is
// exactly true, "error" for any other answer or for a provider other than finix (then nothing
// is sent), else the failure's text. Nothing is reloaded.
QCoro::Task<> closeBatches(std::shared_ptr<ShiftInteractor> interactor,
                           std::optional<QString> storedTerminal, Completion callback,
                           std::optional<DistributionData> distribution,
                           PaymentProviderMethod provider, std::optional<QString> approvedById);

// The stock report's rows for a shift's stock log.
std::vector<IngredientStockToPrint> stockRowsOf(const Shift& shift);

// What a failed shift operation reports: the "error" key of a server error body that is a
// JSON object ("error" when it has none), else the failure's own text. Shift-closed keys are
// reported like any other. Only failures that are not HTTP errors are logged, under `where`.
QString shiftFailureText(const std::exception_ptr& failure, const QString& where);

}  // namespace zelmora
