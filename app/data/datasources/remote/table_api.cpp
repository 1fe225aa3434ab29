/*
 * Sends the table calls and decodes their answers in one of two ways. The table list and the
 * status counts are coroutines that await the JSON and build the response with fromJson; the
 * others return the task of decodeAnswer, which gets a label and a decoder. Both ways give the
 * caller a task to await.
 */
#include "app/data/datasources/remote/table_api.h"

#include "app/common/network/answer_decode.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

TableApiImpl::TableApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<KioskTableManagement>> TableApiImpl::getTables(
    std::optional<QString> shopId, std::optional<QString> tableGroupId,
    std::optional<QString> filter) {
  RestCall call{.path = u"/api/v1/kiosk/management/tables"_s};
  // Order information is requested on every call; the interface offers no switch for it.
  call.query.add(u"shopId"_s, shopId)
      .add(u"tableGroupId"_s, tableGroupId)
      .add(u"filter"_s, filter)
      .add(u"includeOrderInfo"_s, true);
  // The call and the by-value parameters live in the coroutine frame, so they outlast the
  // suspension here.
  const Json json = co_await send(call);
  co_return BaseResponse<KioskTableManagement>::fromJson(json);
}

QCoro::Task<BaseResponse<std::vector<TableGroup>>> TableApiImpl::getTableGroups(
    std::optional<QString> shopId) {
  RestCall call{.path = u"/api/v1/kiosk/management/group-table"_s};
  call.query.add(u"shopId"_s, shopId);
  // The payload is a bare vector inside BaseResponse, hence recordArray and not the recordList
  // that goes with BaseListResponse.
  return decodeAnswer("TableApi.getTableGroups", send(call),
                      answer_decode::recordArray<TableGroup>);
}

QCoro::Task<BaseResponse<KioskCountTableByStatus>> TableApiImpl::getCountTableByStatus(
    std::optional<QString> tableGroupId) {
  RestCall call{.path = u"/api/v1/kiosk/management/tables/count-by-status"_s};
  call.query.add(u"tableGroupId"_s, tableGroupId);
  const Json json = co_await send(call);
  co_return BaseResponse<KioskCountTableByStatus>::fromJson(json);
}

// Neither an id nor a body is sent: the path alone selects all tables.
QCoro::Task<BaseResponse<bool>> TableApiImpl::clearAllTable() {
  return decodeAnswer("TableApi.clearAllTable",
                      send({.method = "PUT", .path = u"/api/v1/kiosk/management/tables/clear"_s}),
                      answer_decode::boolean);
}

// The single-table path has no "tables" segment, so it cannot be formed by appending an id to the
// path of clearAllTable.
QCoro::Task<BaseResponse<bool>> TableApiImpl::clearTable(QString tableId) {
  return decodeAnswer(
      "TableApi.clearTable",
      send({.method = "PUT", .path = u"/api/v1/kiosk/management/clear/"_s + pathParam(tableId)}),
      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> TableApiImpl::solveTable(QString tableId) {
  return decodeAnswer(
      "TableApi.solveTable",
      send({.method = "PUT",
            .path = u"/api/v1/kiosk/management/tables/solve/"_s + pathParam(tableId)}),
      answer_decode::boolean);
}

}  // namespace zelmora
