#pragma once

// Cash shifts, clock-ins, cash counts, withdrawals and the cash safe on the server. API results
// and failures reach the caller unchanged; instants go to the server in UTC.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

#include "app/common/json/date_time.h"
#include "app/common/network/base_response.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/requests/session_requests.h"

namespace zelmora {

class ShiftRepository {
 public:
  virtual ~ShiftRepository() = default;

  virtual QCoro::Task<BaseResponse<ShortShift>> checkIn(ShiftCheckInRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> checkOut(ShiftCheckOutRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> checkOutV2(ShiftCheckOutRequest request) = 0;
  virtual QCoro::Task<BaseResponse<Shift>> getShift(QString shiftId) = 0;
  virtual QCoro::Task<BaseResponse<ShiftModel>> getShiftV2(QString shiftId) = 0;
  virtual QCoro::Task<BaseResponse<Shift>> getCurrentShiftSummary() = 0;
  virtual QCoro::Task<BaseListResponse<Shift>> getHistoryShift(DateTime date) = 0;
  virtual QCoro::Task<BaseListResponse<ShiftEmployee>> getShiftEmployees() = 0;
  virtual QCoro::Task<BaseResponse<CloseBatchData>> getCloseBatchData(
      std::optional<QString> deviceSerialNumber) = 0;
  virtual QCoro::Task<BaseResponse<CashSafeSetting>> getCashSafeSetting() = 0;
  virtual QCoro::Task<BaseResponse<bool>> addCashCount(ShiftAddCashCountRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> addWithDrawal(ShiftAddWithdrawalRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> addManagerWithdrawal(
      ShiftAddWithdrawalRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> addCashSafe(CashSafeRequest request) = 0;
  virtual QCoro::Task<BaseResponse<ShiftClockInOutDetail>> getClockInOutDetail(
      QString historyId) = 0;
  // Sent as "startDate" and "endDate", each in UTC ISO 8601 text.
  virtual QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> getClockInOutHistory(
      DateTime startDate, DateTime endDate) = 0;
};

}  // namespace zelmora
