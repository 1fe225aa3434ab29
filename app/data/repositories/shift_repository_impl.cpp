/*
 * Turns the shift operations into ShiftApi calls. Most request objects are serialized to JSON here
 * and instants are moved to UTC, while ids and the optional device serial number are passed on as
 * given. Nothing is cached or caught, so each answer or exception comes straight from the API
 * call.
 */
#include "app/data/repositories/shift_repository_impl.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

namespace {

// Converts to UTC before formatting, so the same instant gives the same text whatever offset it
// came with: 07:00 at UTC+7 is written as 00:00 of that day.
QString utcText(const DateTime& instant) {
  return QString::fromStdString(instant.toUtc().toIso8601String());
}

}  // namespace

ShiftRepositoryImpl::ShiftRepositoryImpl(std::shared_ptr<ShiftApi> api) : api_(std::move(api)) {}

QCoro::Task<BaseResponse<ShortShift>> ShiftRepositoryImpl::checkIn(ShiftCheckInRequest request) {
  // This local copy keeps the API alive while the call is suspended, even if the repository is
  // destroyed meanwhile. Each method here begins this way.
  auto api = api_;
  co_return co_await api->checkIn(request.toJson());
}

QCoro::Task<BaseResponse<bool>> ShiftRepositoryImpl::checkOut(ShiftCheckOutRequest request) {
  auto api = api_;
  co_return co_await api->checkOut(request.toJson());
}

QCoro::Task<BaseResponse<bool>> ShiftRepositoryImpl::checkOutV2(ShiftCheckOutRequest request) {
  auto api = api_;
  co_return co_await api->checkOutV2(request.toJson());
}

QCoro::Task<BaseResponse<Shift>> ShiftRepositoryImpl::getShift(QString shiftId) {
  auto api = api_;
  co_return co_await api->getShift(std::move(shiftId));
}

QCoro::Task<BaseResponse<ShiftModel>> ShiftRepositoryImpl::getShiftV2(QString shiftId) {
  auto api = api_;
  co_return co_await api->getShiftV2(std::move(shiftId));
}

QCoro::Task<BaseResponse<Shift>> ShiftRepositoryImpl::getCurrentShiftSummary() {
  auto api = api_;
  co_return co_await api->getCurrentShiftSummary();
}

QCoro::Task<BaseListResponse<Shift>> ShiftRepositoryImpl::getHistoryShift(DateTime date) {
  auto api = api_;
  // Passes a UTC DateTime rather than text, unlike getClockInOutHistory. The calendar day can
  // shift: 03:00 at UTC+7 becomes 20:00 of the day before.
  co_return co_await api->getHistoryShift(date.toUtc());
}

QCoro::Task<BaseListResponse<ShiftEmployee>> ShiftRepositoryImpl::getShiftEmployees() {
  auto api = api_;
  co_return co_await api->getShiftEmployees();
}

QCoro::Task<BaseResponse<CloseBatchData>> ShiftRepositoryImpl::getCloseBatchData(
    std::optional<QString> deviceSerialNumber) {
  auto api = api_;
  // An unset serial number stays unset; no default is put in its place.
  co_return co_await api->getCloseBatchData(std::move(deviceSerialNumber));
}

QCoro::Task<BaseResponse<CashSafeSetting>> ShiftRepositoryImpl::getCashSafeSetting() {
  auto api = api_;
  co_return co_await api->getCashSafeSetting();
}

QCoro::Task<BaseResponse<bool>> ShiftRepositoryImpl::addCashCount(
    ShiftAddCashCountRequest request) {
  auto api = api_;
  co_return co_await api->addCashCount(request.toJson());
}

QCoro::Task<BaseResponse<bool>> ShiftRepositoryImpl::addWithDrawal(
    ShiftAddWithdrawalRequest request) {
  auto api = api_;
  co_return co_await api->addWithdrawal(request.toJson());
}

QCoro::Task<BaseResponse<bool>> ShiftRepositoryImpl::addManagerWithdrawal(
    ShiftAddWithdrawalRequest request) {
  auto api = api_;
  // Hands over the typed request itself, whereas addWithDrawal sends the same request type as
  // JSON. The two API methods take different arguments, so their calls are not interchangeable.
  co_return co_await api->addManagerWithdrawal(std::move(request));
}

QCoro::Task<BaseResponse<bool>> ShiftRepositoryImpl::addCashSafe(CashSafeRequest request) {
  auto api = api_;
  co_return co_await api->addCashSafe(request.toJson());
}

QCoro::Task<BaseResponse<ShiftClockInOutDetail>> ShiftRepositoryImpl::getClockInOutDetail(
    QString historyId) {
  auto api = api_;
  co_return co_await api->getClockInOutDetail(std::move(historyId));
}

QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> ShiftRepositoryImpl::getClockInOutHistory(
    DateTime startDate, DateTime endDate) {
  auto api = api_;
  // Both bounds go through the same conversion, so their order and distance are kept. A start
  // later than the end is not rejected here.
  co_return co_await api->getClockInOutHistory(utcText(startDate), utcText(endDate));
}

}  // namespace zelmora
