/*
 * Each call of the fake first adds a line to `events`, with the id or the UTC times where a test
 * needs them, then answers by running one of the fake's function fields. Tests therefore set the
 * field before the call and can compare the whole log afterwards. The five write calls share the
 * single `write` answer and each keep their own last request.
 */
#include "tests/app/presentation/features/shift_fakes.h"

namespace zelmora::shift_test {

BaseResponse<bool> answered(std::optional<bool> data, bool isSuccess) {
  return {.data = data, .isSuccess = isSuccess};
}

// Builds the refusal without any network. The request goes both into the response and into the
// error itself, so either way of reaching it finds the same PUT.
HttpError shiftRefusal(const char* body) {
  HttpRequest request;
  request.method = "PUT";
  request.path = QStringLiteral("/api/v2/kiosk/management/shift/withdrawal");
  HttpResponse response;
  response.statusCode = 400;
  response.body = QByteArray(body);
  response.request = request;
  return HttpError(HttpErrorKind::badResponse, QStringLiteral("Status 400"), request, response);
}

QCoro::Task<BaseResponse<Shift>> FakeShiftInteractor::getShift(QString shopId) {
  events.push_back("getShift " + shopId.toStdString());
  co_return shift();
}
QCoro::Task<BaseResponse<ShiftModel>> FakeShiftInteractor::getShiftV2(QString shopId) {
  events.push_back("getShiftV2 " + shopId.toStdString());
  co_return shiftV2();
}
QCoro::Task<BaseListResponse<Shift>> FakeShiftInteractor::getHistoryShift(DateTime day) {
  // Turned to UTC so that the logged text does not depend on the time zone of the machine.
  events.push_back("day " + day.toUtc().toIso8601String());
  co_return dayShifts();
}
QCoro::Task<BaseResponse<CloseBatchData>> FakeShiftInteractor::getCloseBatchData(
    std::optional<QString>) {
  events.push_back("getCloseBatchData");
  // The call is logged before it waits, so a test can see it was made while the answer is held.
  // `closeBatchData` runs only after the gate opens and may still be changed until then.
  if (holdCloseBatch) co_await holdCloseBatch->wait();
  co_return closeBatchData();
}
QCoro::Task<BaseResponse<CashSafeSetting>> FakeShiftInteractor::getCashSafeSetting() {
  events.push_back("getCashSafeSetting");
  co_return cashSafe();
}
QCoro::Task<BaseResponse<ShiftClockInOutDetail>> FakeShiftInteractor::getClockInOutDetail(
    QString id) {
  events.push_back("detail " + id.toStdString());
  co_return detail(id);
}
QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> FakeShiftInteractor::getClockInOutHistory(
    DateTime start, DateTime end) {
  events.push_back("history " + start.toUtc().toIso8601String() + " " +
                   end.toUtc().toIso8601String());
  co_return history();
}
QCoro::Task<BaseResponse<bool>> FakeShiftInteractor::addWithdrawal(
    ShiftAddWithdrawalRequest request) {
  events.push_back("addWithdrawal");
  // Kept before `write` runs: when `write` throws, the request can still be inspected. The other
  // write calls keep the same order.
  lastWithdrawal = request;
  co_return write();
}
QCoro::Task<BaseResponse<bool>> FakeShiftInteractor::addManagerWithdrawal(
    ShiftAddWithdrawalRequest request) {
  events.push_back("addManagerWithdrawal");
  lastManagerWithdrawal = request;
  co_return write();
}
QCoro::Task<BaseResponse<bool>> FakeShiftInteractor::addCashCount(
    ShiftAddCashCountRequest request) {
  events.push_back("addCashCount");
  lastCashCount = request;
  co_return write();
}
QCoro::Task<BaseResponse<bool>> FakeShiftInteractor::addCashSafe(CashSafeRequest request) {
  events.push_back("addCashSafe");
  lastCashSafe = request;
  co_return write();
}
QCoro::Task<BaseResponse<bool>> FakeShiftInteractor::batchClose(BatchCloseRequest request) {
  events.push_back("batchClose");
  lastBatchClose = std::move(request);
  co_return write();
}

}  // namespace zelmora::shift_test
