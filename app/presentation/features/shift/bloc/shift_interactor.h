/*
 * Declares the asynchronous operations the shift holders depend on, and the implementation that
 * runs them over two repositories. Holders keep a shared pointer to the abstract class, so they
 * need neither the repositories nor their headers. Results come back wrapped in a response whose
 * success flag and data the caller has to check, apart from catching exceptions.
 */
#pragma once

// The shift screens' one way to the shift and batch-close server calls. Each operation hands
// its arguments to the repository unchanged and gives back its answer or failure unchanged:
// nothing is caught here, so the callers decide what a failure means.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/common/json/date_time.h"
#include "app/common/network/base_response.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/requests/session_requests.h"

namespace zelmora {

// Forward declarations are enough here, as the repositories appear only inside shared pointers;
// the source file includes their headers.
class PaymentRepository;
class ShiftRepository;

class ShiftInteractor {
 public:
  // Virtual so that an implementation can be destroyed through a pointer to this interface.
  virtual ~ShiftInteractor() = default;

  // Callers pass the current shop's id.
  virtual QCoro::Task<BaseResponse<Shift>> getShift(QString shopId) = 0;
  // Answers with a ShiftModel where getShift answers with a Shift; ShiftManagementCubit loads its
  // report through this one.
  virtual QCoro::Task<BaseResponse<ShiftModel>> getShiftV2(QString shopId) = 0;
  virtual QCoro::Task<BaseListResponse<Shift>> getHistoryShift(DateTime date) = 0;
  virtual QCoro::Task<BaseResponse<CloseBatchData>> getCloseBatchData(
      std::optional<QString> deviceSerialNumber) = 0;
  virtual QCoro::Task<BaseResponse<CashSafeSetting>> getCashSafeSetting() = 0;
  virtual QCoro::Task<BaseResponse<ShiftClockInOutDetail>> getClockInOutDetail(QString id) = 0;
  // ShiftHistoryCubit passes the start of the first day and the end of the last, so a single day
  // still spans a full range.
  virtual QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> getClockInOutHistory(
      DateTime startDate, DateTime endDate) = 0;
  virtual QCoro::Task<BaseResponse<bool>> addWithdrawal(ShiftAddWithdrawalRequest request) = 0;
  // Takes the same request type as addWithdrawal but is a separate server operation, so the two
  // are not interchangeable.
  virtual QCoro::Task<BaseResponse<bool>> addManagerWithdrawal(
      ShiftAddWithdrawalRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> addCashCount(ShiftAddCashCountRequest request) = 0;
  // ShiftManagementCubit counts this as done only when the data is true, not on the success flag.
  virtual QCoro::Task<BaseResponse<bool>> addCashSafe(CashSafeRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> batchClose(BatchCloseRequest request) = 0;
};

class ShiftInteractorImpl final : public ShiftInteractor {
 public:
  ShiftInteractorImpl(std::shared_ptr<ShiftRepository> shifts,
                      std::shared_ptr<PaymentRepository> payments);

  QCoro::Task<BaseResponse<Shift>> getShift(QString shopId) override;
  QCoro::Task<BaseResponse<ShiftModel>> getShiftV2(QString shopId) override;
  QCoro::Task<BaseListResponse<Shift>> getHistoryShift(DateTime date) override;
  QCoro::Task<BaseResponse<CloseBatchData>> getCloseBatchData(
      std::optional<QString> deviceSerialNumber) override;
  QCoro::Task<BaseResponse<CashSafeSetting>> getCashSafeSetting() override;
  QCoro::Task<BaseResponse<ShiftClockInOutDetail>> getClockInOutDetail(QString id) override;
  QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> getClockInOutHistory(
      DateTime startDate, DateTime endDate) override;
  QCoro::Task<BaseResponse<bool>> addWithdrawal(ShiftAddWithdrawalRequest request) override;
  QCoro::Task<BaseResponse<bool>> addManagerWithdrawal(ShiftAddWithdrawalRequest request) override;
  QCoro::Task<BaseResponse<bool>> addCashCount(ShiftAddCashCountRequest request) override;
  QCoro::Task<BaseResponse<bool>> addCashSafe(CashSafeRequest request) override;
  QCoro::Task<BaseResponse<bool>> batchClose(BatchCloseRequest request) override;

 private:
  // Serves each operation except batchClose, which uses payments_.
  std::shared_ptr<ShiftRepository> shifts_;
  std::shared_ptr<PaymentRepository> payments_;
};

}  // namespace zelmora
