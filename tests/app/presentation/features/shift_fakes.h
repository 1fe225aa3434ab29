#pragma once

// A shift interactor for the shift holders' and panels' tests: records every call and answers
// from its fields.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/common/network/http_error.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"
#include "tests/support/coro_gate.h"

namespace zelmora::shift_test {

// A manager PIN that is always accepted, as "user-manager".
class AcceptingVerifier final : public PinVerifier {
 public:
  void verifyManager(ManagerCallback callback, QString) override {
    callback(std::nullopt, QStringLiteral("user-manager"));
  }
  QCoro::Task<bool> verifyPassword(QString) override { co_return true; }
  void switchAccount(QString, std::function<void(std::optional<QString>)>) override {}
};

// What a write call answers, or throws.
using Outcome = std::function<BaseResponse<bool>()>;

BaseResponse<bool> answered(std::optional<bool> data, bool isSuccess = true);
// A 400 of the shop with this body to a PUT of a shift withdrawal, as the HTTP layer throws it.
HttpError shiftRefusal(const char* body);

class FakeShiftInteractor final : public ShiftInteractor {
 public:
  std::vector<std::string> events;
  std::function<BaseResponse<Shift>()> shift = [] { return BaseResponse<Shift>{}; };
  std::function<BaseResponse<ShiftModel>()> shiftV2 = [] { return BaseResponse<ShiftModel>{}; };
  std::function<BaseResponse<CashSafeSetting>()> cashSafe = [] {
    return BaseResponse<CashSafeSetting>{};
  };
  Outcome write = [] { return answered(true); };
  std::optional<CashSafeRequest> lastCashSafe;
  std::optional<ShiftAddWithdrawalRequest> lastManagerWithdrawal;
  std::optional<ShiftAddWithdrawalRequest> lastWithdrawal;
  std::optional<ShiftAddCashCountRequest> lastCashCount;
  // The clock-in/out list of a range and the report of a record; both logged in `events`.
  std::function<BaseListResponse<ShiftClockInOutHistory>()> history = [] {
    return BaseListResponse<ShiftClockInOutHistory>{};
  };
  std::function<BaseResponse<ShiftClockInOutDetail>(const QString&)> detail = [](const QString&) {
    return BaseResponse<ShiftClockInOutDetail>{};
  };
  // The close-batch sheet's totals; the batch close answers `write` and is kept here.
  // While set, the close-batch data waits for the gate to open.
  zelmora_test::CoroGate* holdCloseBatch = nullptr;
  std::function<BaseResponse<CloseBatchData>()> closeBatchData = [] {
    return BaseResponse<CloseBatchData>{};
  };
  std::optional<BatchCloseRequest> lastBatchClose;
  // The shift history sheet's day, logged as "day" and its UTC instant.
  std::function<BaseListResponse<Shift>()> dayShifts = [] { return BaseListResponse<Shift>{}; };

  QCoro::Task<BaseResponse<Shift>> getShift(QString shopId) override;
  QCoro::Task<BaseResponse<ShiftModel>> getShiftV2(QString shopId) override;
  QCoro::Task<BaseListResponse<Shift>> getHistoryShift(DateTime) override;
  QCoro::Task<BaseResponse<CloseBatchData>> getCloseBatchData(std::optional<QString>) override;
  QCoro::Task<BaseResponse<CashSafeSetting>> getCashSafeSetting() override;
  QCoro::Task<BaseResponse<ShiftClockInOutDetail>> getClockInOutDetail(QString) override;
  QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> getClockInOutHistory(DateTime,
                                                                             DateTime) override;
  QCoro::Task<BaseResponse<bool>> addWithdrawal(ShiftAddWithdrawalRequest) override;
  QCoro::Task<BaseResponse<bool>> addManagerWithdrawal(ShiftAddWithdrawalRequest) override;
  QCoro::Task<BaseResponse<bool>> addCashCount(ShiftAddCashCountRequest) override;
  QCoro::Task<BaseResponse<bool>> addCashSafe(CashSafeRequest request) override;
  QCoro::Task<BaseResponse<bool>> batchClose(BatchCloseRequest request) override;
};

}  // namespace zelmora::shift_test
