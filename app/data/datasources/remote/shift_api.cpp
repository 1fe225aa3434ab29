#include "app/data/datasources/remote/shift_api.h"

#include "app/data/datasources/remote/answer_decoders.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

RestCall get(QString path, QueryParams query = {}) {
  return RestCall{.path = std::move(path), .query = std::move(query)};
}
RestCall put(QString path, Json body) {
  return RestCall{.method = "PUT", .path = std::move(path), .body = std::move(body)};
}

}  // namespace

ShiftApiImpl::ShiftApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<ShiftData>> ShiftApiImpl::getCurrentShiftSummary() {
  return answer_decode::object(send(get(u"/api/v1/kiosk/management/shift/summary"_s)));
}

QCoro::Task<BaseResponse<ShiftData>> ShiftApiImpl::getShift(QString shopId) {
  return answer_decode::object(send(get(u"/api/v1/kiosk/management/shift/"_s + pathParam(shopId))));
}

QCoro::Task<BaseResponse<ShiftModelData>> ShiftApiImpl::getShiftV2(QString shopId) {
  return answer_decode::object(send(get(u"/api/v2/kiosk/management/shift/"_s + pathParam(shopId))));
}

QCoro::Task<BaseListResponse<ShiftData>> ShiftApiImpl::getHistoryShift(DateTime date) {
  QueryParams query;
  query.add(u"date"_s, date.toIso8601String());
  return answer_decode::objectList(send(get(u"/api/v1/shift/employee"_s, std::move(query))));
}

QCoro::Task<BaseListResponse<ShiftEmployeeData>> ShiftApiImpl::getShiftEmployees() {
  return answer_decode::objectList(send(get(u"/api/v1/kiosk/employees/shift"_s)));
}

QCoro::Task<BaseResponse<CloseBatchDataData>> ShiftApiImpl::getCloseBatchData(
    std::optional<QString> deviceSerialNumber) {
  QueryParams query;
  query.add(u"deviceSerialNumber"_s, deviceSerialNumber);
  return answer_decode::object(
      send(get(u"/api/v1/kiosk/transactions/employees"_s, std::move(query))));
}

QCoro::Task<BaseResponse<CashSafeSettingData>> ShiftApiImpl::getCashSafeSetting() {
  return answer_decode::object(send(get(u"/api/v1/kiosk/management/shift/cash-safe-setting"_s)));
}

QCoro::Task<BaseResponse<ShiftClockInOutDetailData>> ShiftApiImpl::getClockInOutDetail(
    QString historyId) {
  return answer_decode::object(
      send(get(u"/api/v2/kiosk/management/shift/clock-in-out/"_s + pathParam(historyId))));
}

QCoro::Task<BaseListResponse<ShiftClockInOutHistoryData>> ShiftApiImpl::getClockInOutHistory(
    std::optional<QString> startDate, std::optional<QString> endDate) {
  QueryParams query;
  query.add(u"startDate"_s, startDate).add(u"endDate"_s, endDate);
  return answer_decode::objectList(
      send(get(u"/api/v2/kiosk/management/shift/clock-in-out"_s, std::move(query))));
}

QCoro::Task<BaseResponse<ShortShiftData>> ShiftApiImpl::checkIn(Json body) {
  return answer_decode::object(send({.method = "POST",
                                     .path = u"/api/v1/kiosk/management/shift/check-in"_s,
                                     .body = std::move(body)}));
}

QCoro::Task<BaseResponse<bool>> ShiftApiImpl::checkOut(Json body) {
  return answer_decode::boolean(
      send(put(u"/api/v1/kiosk/management/shift/check-out"_s, std::move(body))));
}

QCoro::Task<BaseResponse<bool>> ShiftApiImpl::checkOutV2(Json body) {
  return answer_decode::boolean(
      send(put(u"/api/v2/kiosk/management/shift/check-out"_s, std::move(body))));
}

QCoro::Task<BaseResponse<bool>> ShiftApiImpl::addWithdrawal(Json body) {
  return answer_decode::boolean(
      send(put(u"/api/v1/kiosk/management/shift/withdrawal"_s, std::move(body))));
}

QCoro::Task<BaseResponse<bool>> ShiftApiImpl::addManagerWithdrawal(
    ShiftAddWithdrawalRequest request) {
  return answer_decode::boolean(
      send(put(u"/api/v2/kiosk/management/shift/withdrawal"_s, request.toJson())));
}

QCoro::Task<BaseResponse<bool>> ShiftApiImpl::addCashCount(Json body) {
  return answer_decode::boolean(
      send(put(u"/api/v1/kiosk/management/shift/add-cash-count"_s, std::move(body))));
}

QCoro::Task<BaseResponse<bool>> ShiftApiImpl::addCashSafe(Json request) {
  return answer_decode::boolean(
      send(put(u"/api/v1/kiosk/management/shift/cash-safe"_s, std::move(request))));
}

}  // namespace zelmora
