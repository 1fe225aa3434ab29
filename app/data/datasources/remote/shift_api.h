/*
 * Splits the shift calls into an abstract interface and its HTTP implementation, so that callers
 * can depend on the interface alone and be given another implementation. Each call returns a QCoro
 * task that the caller awaits for a response wrapper: BaseResponse for a single record or flag,
 * BaseListResponse for a list. Ids, dates and bodies are taken by value, so a task never depends
 * on the caller's variables staying alive.
 */
#pragma once

// Cash shifts: the current shift's summary and reports, past shifts, the shift's employees and
// their clock-in history, batch-close data, the cash safe, cash counts and withdrawals, and
// opening and closing the shift.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

#include "app/common/json/date_time.h"
#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/requests/session_requests.h"
#include "app/data/models/shift.h"
#include "app/data/models/shift_model.h"

namespace zelmora {

// An implementation has to override every call, since none has a default body; a new call added
// here must be added to each implementation as well.
class ShiftApi {
 public:
  // Virtual so that deleting an implementation through a ShiftApi pointer runs its own destructor.
  virtual ~ShiftApi() = default;
  virtual QCoro::Task<BaseResponse<Shift>> getCurrentShiftSummary() = 0;
  virtual QCoro::Task<BaseResponse<Shift>> getShift(QString shopId) = 0;
  // The v2 counterpart of getShift, with a different record type as its answer.
  virtual QCoro::Task<BaseResponse<ShiftModel>> getShiftV2(QString shopId) = 0;
  virtual QCoro::Task<BaseListResponse<Shift>> getHistoryShift(DateTime date) = 0;
  virtual QCoro::Task<BaseListResponse<ShiftEmployee>> getShiftEmployees() = 0;
  virtual QCoro::Task<BaseResponse<CloseBatchData>> getCloseBatchData(
      std::optional<QString> deviceSerialNumber) = 0;
  virtual QCoro::Task<BaseResponse<CashSafeSetting>> getCashSafeSetting() = 0;
  // Takes the id of one clock-in history entry, not a shift or shop id.
  virtual QCoro::Task<BaseResponse<ShiftClockInOutDetail>> getClockInOutDetail(
      QString historyId) = 0;
  // Both bounds are ready-made strings, unlike the DateTime of getHistoryShift, so the caller does
  // the formatting.
  virtual QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> getClockInOutHistory(
      std::optional<QString> startDate, std::optional<QString> endDate) = 0;
  virtual QCoro::Task<BaseResponse<ShortShift>> checkIn(Json body) = 0;
  // The two check-out calls share a signature but go to different API versions, so the compiler
  // will not notice if one is swapped for the other.
  virtual QCoro::Task<BaseResponse<bool>> checkOut(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> checkOutV2(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> addWithdrawal(Json body) = 0;
  // Encodes the record itself (the v1 withdrawal gets it encoded by the caller).
  virtual QCoro::Task<BaseResponse<bool>> addManagerWithdrawal(
      ShiftAddWithdrawalRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> addCashCount(Json body) = 0;
  // The encoded cash-safe request, until that record takes its place here.
  virtual QCoro::Task<BaseResponse<bool>> addCashSafe(Json request) = 0;
};

// Inherits the interface for callers and RestApi for the sending; it adds no fields of its own.
class ShiftApiImpl final : public ShiftApi, public RestApi {
 public:
  // The client is shared, so several API objects can use one HttpClient, which lives at least as
  // long as the last of them that holds it.
  explicit ShiftApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<Shift>> getCurrentShiftSummary() override;
  QCoro::Task<BaseResponse<Shift>> getShift(QString shopId) override;
  QCoro::Task<BaseResponse<ShiftModel>> getShiftV2(QString shopId) override;
  QCoro::Task<BaseListResponse<Shift>> getHistoryShift(DateTime date) override;
  QCoro::Task<BaseListResponse<ShiftEmployee>> getShiftEmployees() override;
  QCoro::Task<BaseResponse<CloseBatchData>> getCloseBatchData(
      std::optional<QString> deviceSerialNumber) override;
  QCoro::Task<BaseResponse<CashSafeSetting>> getCashSafeSetting() override;
  QCoro::Task<BaseResponse<ShiftClockInOutDetail>> getClockInOutDetail(QString historyId) override;
  QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> getClockInOutHistory(
      std::optional<QString> startDate, std::optional<QString> endDate) override;
  QCoro::Task<BaseResponse<ShortShift>> checkIn(Json body) override;
  QCoro::Task<BaseResponse<bool>> checkOut(Json body) override;
  QCoro::Task<BaseResponse<bool>> checkOutV2(Json body) override;
  QCoro::Task<BaseResponse<bool>> addWithdrawal(Json body) override;
  QCoro::Task<BaseResponse<bool>> addManagerWithdrawal(ShiftAddWithdrawalRequest request) override;
  QCoro::Task<BaseResponse<bool>> addCashCount(Json body) override;
  QCoro::Task<BaseResponse<bool>> addCashSafe(Json request) override;
};

}  // namespace zelmora
