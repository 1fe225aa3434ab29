#pragma once

// The shift screen's holder: the current shop's open shift, how its last load went, and the
// stock rows its report prints. Lives as long as the shift screen's route.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/data/models/requests/session_requests.h"
#include "app/data/models/shift.h"
#include "app/data/models/shift_model.h"

namespace zelmora {

class ShiftInteractor;

enum class ShiftStatus { loading, success, failure };

struct ShiftState {
  std::optional<Shift> shift;
  std::optional<ShiftStatus> status;
  std::vector<IngredientStockToPrint> stockPrint;

  bool operator==(const ShiftState&) const = default;

  struct Changes {
    std::optional<Shift> shift;
    std::optional<ShiftStatus> status;
    std::optional<std::vector<IngredientStockToPrint>> stockPrint;
  };
  // An absent field keeps its value.
  ShiftState copyWith(const Changes& changes) const;
};

class ShiftCubit final : public Cubit<ShiftState> {
 public:
  explicit ShiftCubit(std::shared_ptr<ShiftInteractor> interactor);

  // Loads the shop's current shift; completes with it, or none when the load failed or the
  // server has none (the shift held before stays in both cases).
  QCoro::Task<std::optional<Shift>> getShift(QString shopId);
  // Records the request, then reloads the request's shop. The server's failure reaches the
  // caller; true when the server accepted it.
  QCoro::Task<bool> addWithdrawal(ShiftAddWithdrawalRequest request);
  QCoro::Task<bool> addCashCount(ShiftAddCashCountRequest request);

 private:
  std::shared_ptr<ShiftInteractor> interactor_;
};

// The stock report's rows for a shift's stock log.
std::vector<IngredientStockToPrint> stockRowsOf(const Shift& shift);

}  // namespace zelmora
