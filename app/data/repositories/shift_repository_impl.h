/*
 * Declares the ShiftApi-backed form of the shift interface. Callers use it through
 * ShiftRepository; the object holds only the API pointer and remembers no current shift, so a call
 * such as checkOut does not depend on an earlier checkIn made through the same object.
 */
#pragma once

#include <memory>

#include "app/data/repositories/shift_repository.h"

namespace zelmora {

class ShiftRepositoryImpl final : public ShiftRepository {
 public:
  explicit ShiftRepositoryImpl(std::shared_ptr<ShiftApi> api);

  QCoro::Task<BaseResponse<ShortShift>> checkIn(ShiftCheckInRequest request) override;
  QCoro::Task<BaseResponse<bool>> checkOut(ShiftCheckOutRequest request) override;
  QCoro::Task<BaseResponse<bool>> checkOutV2(ShiftCheckOutRequest request) override;
  QCoro::Task<BaseResponse<Shift>> getShift(QString shiftId) override;
  QCoro::Task<BaseResponse<ShiftModel>> getShiftV2(QString shiftId) override;
  QCoro::Task<BaseResponse<Shift>> getCurrentShiftSummary() override;
  QCoro::Task<BaseListResponse<Shift>> getHistoryShift(DateTime date) override;
  QCoro::Task<BaseListResponse<ShiftEmployee>> getShiftEmployees() override;
  QCoro::Task<BaseResponse<CloseBatchData>> getCloseBatchData(
      std::optional<QString> deviceSerialNumber) override;
  QCoro::Task<BaseResponse<CashSafeSetting>> getCashSafeSetting() override;
  QCoro::Task<BaseResponse<bool>> addCashCount(ShiftAddCashCountRequest request) override;
  // Takes the same request type as addManagerWithdrawal but reaches a different API method, so the
  // choice between the two rests with the caller.
  QCoro::Task<BaseResponse<bool>> addWithDrawal(ShiftAddWithdrawalRequest request) override;
  QCoro::Task<BaseResponse<bool>> addManagerWithdrawal(ShiftAddWithdrawalRequest request) override;
  QCoro::Task<BaseResponse<bool>> addCashSafe(CashSafeRequest request) override;
  QCoro::Task<BaseResponse<ShiftClockInOutDetail>> getClockInOutDetail(QString historyId) override;
  QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> getClockInOutHistory(
      DateTime startDate, DateTime endDate) override;

 private:
  // Copied by each call before it waits, which is why it is shared rather than owned uniquely.
  std::shared_ptr<ShiftApi> api_;
};

}  // namespace zelmora
