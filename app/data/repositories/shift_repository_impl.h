#pragma once

#include <memory>

#include "app/data/repositories/shift_repository.h"

namespace zelmora {

class ShiftRepositoryImpl final : public ShiftRepository {
 public:
  explicit ShiftRepositoryImpl(std::shared_ptr<ShiftApi> api);

  QCoro::Task<BaseResponse<ShortShiftData>> checkIn(ShiftCheckInRequest request) override;
  QCoro::Task<BaseResponse<bool>> checkOut(ShiftCheckOutRequest request) override;
  QCoro::Task<BaseResponse<bool>> checkOutV2(ShiftCheckOutRequest request) override;
  QCoro::Task<BaseResponse<ShiftData>> getShift(QString shiftId) override;
  QCoro::Task<BaseResponse<ShiftModelData>> getShiftV2(QString shiftId) override;
  QCoro::Task<BaseResponse<ShiftData>> getCurrentShiftSummary() override;
  QCoro::Task<BaseListResponse<ShiftData>> getHistoryShift(DateTime date) override;
  QCoro::Task<BaseListResponse<ShiftEmployeeData>> getShiftEmployees() override;
  QCoro::Task<BaseResponse<CloseBatchDataData>> getCloseBatchData(
      std::optional<QString> deviceSerialNumber) override;
  QCoro::Task<BaseResponse<CashSafeSettingData>> getCashSafeSetting() override;
  QCoro::Task<BaseResponse<bool>> addCashCount(ShiftAddCashCountRequest request) override;
  QCoro::Task<BaseResponse<bool>> addWithDrawal(ShiftAddWithdrawalRequest request) override;
  QCoro::Task<BaseResponse<bool>> addManagerWithdrawal(ShiftAddWithdrawalRequest request) override;
  QCoro::Task<BaseResponse<bool>> addCashSafe(CashSafeRequest request) override;
  QCoro::Task<BaseResponse<ShiftClockInOutDetailData>> getClockInOutDetail(
      QString historyId) override;
  QCoro::Task<BaseListResponse<ShiftClockInOutHistoryData>> getClockInOutHistory(
      DateTime startDate, DateTime endDate) override;

 private:
  std::shared_ptr<ShiftApi> api_;
};

}  // namespace zelmora
