/*
 * Turns each shift operation into one HTTP call with a typed answer. A method builds a RestCall,
 * through the two helpers below except for check-in, hands it to send from RestApi, and passes the
 * result to decodeAnswer with its own name as a label and the decoder that fits its return type.
 * The methods await nothing themselves: they are plain functions that return decodeAnswer's task,
 * and they keep no state between calls.
 */
#include "app/data/datasources/remote/shift_api.h"

#include "app/common/network/answer_decode.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The HTTP method is not set, so RestCall's own default applies. The designated initialisers, here
// and in shiftPut, must follow the order of RestCall's members or the code does not compile.
RestCall shiftGet(QString path, QueryParams query = {}) {
  return RestCall{.path = std::move(path), .query = std::move(query)};
}
// Takes the body by value and moves it on, so a caller that passes std::move(body) hands its JSON
// over without a deep copy.
RestCall shiftPut(QString path, Json body) {
  return RestCall{.method = "PUT", .path = std::move(path), .body = std::move(body)};
}

}  // namespace

ShiftApiImpl::ShiftApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

// An ordinary function although it returns a Task: a co_await in the body would make it a
// coroutine, and its plain return would then have to become co_return. The same goes for the
// methods below.
QCoro::Task<BaseResponse<Shift>> ShiftApiImpl::getCurrentShiftSummary() {
  return decodeAnswer("ShiftApi.getCurrentShiftSummary",
                      send(shiftGet(u"/api/v1/kiosk/management/shift/summary"_s)),
                      answer_decode::record<Shift>);
}

// The id goes through pathParam instead of being joined raw, because a bare slash or question mark
// would be read as part of the URL's structure.
QCoro::Task<BaseResponse<Shift>> ShiftApiImpl::getShift(QString shopId) {
  return decodeAnswer("ShiftApi.getShift",
                      send(shiftGet(u"/api/v1/kiosk/management/shift/"_s + pathParam(shopId))),
                      answer_decode::record<Shift>);
}

// Same route as getShift but under v2, and the answer is decoded into ShiftModel, so changing only
// the version in either path would pair a decoder with the wrong route.
QCoro::Task<BaseResponse<ShiftModel>> ShiftApiImpl::getShiftV2(QString shopId) {
  return decodeAnswer("ShiftApi.getShiftV2",
                      send(shiftGet(u"/api/v2/kiosk/management/shift/"_s + pathParam(shopId))),
                      answer_decode::record<ShiftModel>);
}

// The day travels as an ISO 8601 string in the query. The answer is a list, hence recordList where
// single records use record.
QCoro::Task<BaseListResponse<Shift>> ShiftApiImpl::getHistoryShift(DateTime date) {
  QueryParams query;
  query.add(u"date"_s, date.toIso8601String());
  // This route lacks the "kiosk" segment that the other paths of this class share.
  return decodeAnswer("ShiftApi.getHistoryShift",
                      send(shiftGet(u"/api/v1/shift/employee"_s, std::move(query))),
                      answer_decode::recordList<Shift>);
}

QCoro::Task<BaseListResponse<ShiftEmployee>> ShiftApiImpl::getShiftEmployees() {
  return decodeAnswer("ShiftApi.getShiftEmployees",
                      send(shiftGet(u"/api/v1/kiosk/employees/shift"_s)),
                      answer_decode::recordList<ShiftEmployee>);
}

QCoro::Task<BaseResponse<CloseBatchData>> ShiftApiImpl::getCloseBatchData(
    std::optional<QString> deviceSerialNumber) {
  QueryParams query;
  // The optional is handed over as it is; no default serial number is put in its place here.
  query.add(u"deviceSerialNumber"_s, deviceSerialNumber);
  return decodeAnswer("ShiftApi.getCloseBatchData",
                      send(shiftGet(u"/api/v1/kiosk/transactions/employees"_s, std::move(query))),
                      answer_decode::record<CloseBatchData>);
}

QCoro::Task<BaseResponse<CashSafeSetting>> ShiftApiImpl::getCashSafeSetting() {
  return decodeAnswer("ShiftApi.getCashSafeSetting",
                      send(shiftGet(u"/api/v1/kiosk/management/shift/cash-safe-setting"_s)),
                      answer_decode::record<CashSafeSetting>);
}

// The path is the route of getClockInOutHistory with one entry's id appended.
QCoro::Task<BaseResponse<ShiftClockInOutDetail>> ShiftApiImpl::getClockInOutDetail(
    QString historyId) {
  return decodeAnswer(
      "ShiftApi.getClockInOutDetail",
      send(shiftGet(u"/api/v2/kiosk/management/shift/clock-in-out/"_s + pathParam(historyId))),
      answer_decode::record<ShiftClockInOutDetail>);
}

QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> ShiftApiImpl::getClockInOutHistory(
    std::optional<QString> startDate, std::optional<QString> endDate) {
  QueryParams query;
  // Each bound is an optional of its own, so a caller may give one without the other.
  query.add(u"startDate"_s, startDate).add(u"endDate"_s, endDate);
  return decodeAnswer(
      "ShiftApi.getClockInOutHistory",
      send(shiftGet(u"/api/v2/kiosk/management/shift/clock-in-out"_s, std::move(query))),
      answer_decode::recordList<ShiftClockInOutHistory>);
}

// The only POST of this class, so it spells out its RestCall instead of using shiftPut. It answers
// with a ShortShift record, where the PUT calls answer with a bool.
QCoro::Task<BaseResponse<ShortShift>> ShiftApiImpl::checkIn(Json body) {
  return decodeAnswer("ShiftApi.checkIn",
                      send({.method = "POST",
                            .path = u"/api/v1/kiosk/management/shift/check-in"_s,
                            .body = std::move(body)}),
                      answer_decode::record<ShortShift>);
}

QCoro::Task<BaseResponse<bool>> ShiftApiImpl::checkOut(Json body) {
  return decodeAnswer(
      "ShiftApi.checkOut",
      send(shiftPut(u"/api/v1/kiosk/management/shift/check-out"_s, std::move(body))),
      answer_decode::boolean);
}

// Differs from checkOut in the path's version only; the body is passed on as given, so the caller
// must build the one that matches the version it calls.
QCoro::Task<BaseResponse<bool>> ShiftApiImpl::checkOutV2(Json body) {
  return decodeAnswer(
      "ShiftApi.checkOutV2",
      send(shiftPut(u"/api/v2/kiosk/management/shift/check-out"_s, std::move(body))),
      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> ShiftApiImpl::addWithdrawal(Json body) {
  return decodeAnswer(
      "ShiftApi.addWithdrawal",
      send(shiftPut(u"/api/v1/kiosk/management/shift/withdrawal"_s, std::move(body))),
      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> ShiftApiImpl::addManagerWithdrawal(
    ShiftAddWithdrawalRequest request) {
  // toJson yields a fresh Json that moves straight into the call, so no std::move is needed as in
  // the v1 withdrawal.
  return decodeAnswer(
      "ShiftApi.addManagerWithdrawal",
      send(shiftPut(u"/api/v2/kiosk/management/shift/withdrawal"_s, request.toJson())),
      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> ShiftApiImpl::addCashCount(Json body) {
  return decodeAnswer(
      "ShiftApi.addCashCount",
      send(shiftPut(u"/api/v1/kiosk/management/shift/add-cash-count"_s, std::move(body))),
      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> ShiftApiImpl::addCashSafe(Json request) {
  return decodeAnswer(
      "ShiftApi.addCashSafe",
      send(shiftPut(u"/api/v1/kiosk/management/shift/cash-safe"_s, std::move(request))),
      answer_decode::boolean);
}

}  // namespace zelmora
