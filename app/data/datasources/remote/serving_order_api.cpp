/*
 * Reads the orders waiting to be served, grouped by order, table or item, and marks them as
 * served. The reads put the shop id in the path, and the marking calls are PUT requests built by
 * servingPut. The methods are not coroutines themselves: each starts send, passes the pending
 * answer to decodeAnswer and returns the resulting task directly.
 */
#include "app/data/datasources/remote/serving_order_api.h"

#include "app/common/network/answer_decode.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Ends with a slash, so the tails appended to it must not begin with one: "by-orders/" and shop 7
// give "/api/v1/kiosk/serving/by-orders/7".
const QString kServingBase = u"/api/v1/kiosk/serving/"_s;

// Builds a PUT without a body: what is to be marked travels in the path or the query. The query
// defaults to empty for the calls that name their target in the path.
RestCall servingPut(QString path, QueryParams query = {}) {
  return RestCall{.method = "PUT", .path = kServingBase + path, .query = std::move(query)};
}

}  // namespace

ServingOrderApiImpl::ServingOrderApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<ServingOrderRes<ServingOrder>>> ServingOrderApiImpl::getOrder(
    QString shopId) {
  return decodeAnswer("ServingOrderApi.getOrder",
                      send({.path = kServingBase + u"by-orders/"_s + pathParam(shopId)}),
                      answer_decode::record<ServingOrderRes<ServingOrder>>);
}

QCoro::Task<BaseResponse<ServingOrderRes<ServingTable>>> ServingOrderApiImpl::getOrderByTable(
    QString shopId) {
  return decodeAnswer("ServingOrderApi.getOrderByTable",
                      send({.path = kServingBase + u"by-tables/"_s + pathParam(shopId)}),
                      answer_decode::record<ServingOrderRes<ServingTable>>);
}

QCoro::Task<BaseResponse<ServingOrderRes<ServingItemProduct>>> ServingOrderApiImpl::getOrderByItem(
    QString shopId) {
  return decodeAnswer("ServingOrderApi.getOrderByItem",
                      send({.path = kServingBase + u"by-items/"_s + pathParam(shopId)}),
                      answer_decode::record<ServingOrderRes<ServingItemProduct>>);
}

QCoro::Task<BaseResponse<ServedOrderPrint>> ServingOrderApiImpl::servedItem(
    std::optional<std::vector<QString>> orderItemIds) {
  QueryParams query;
  // The ids go in the query under "orderItemIds[]", although this is a PUT.
  query.add(u"orderItemIds[]"_s, orderItemIds);
  return decodeAnswer("ServingOrderApi.servedItem",
                      send(servingPut(u"served-item"_s, std::move(query))),
                      answer_decode::record<ServedOrderPrint>);
}

QCoro::Task<BaseResponse<ServedOrderPrint>> ServingOrderApiImpl::servedAllByOrder(QString orderId) {
  return decodeAnswer("ServingOrderApi.servedAllByOrder",
                      send(servingPut(u"served-all-by-order/"_s + pathParam(orderId))),
                      answer_decode::record<ServedOrderPrint>);
}

// Yields a list of print records, where servedAllByOrder yields a single one, so the two need
// different decoders.
QCoro::Task<BaseResponse<std::vector<ServedOrderPrint>>> ServingOrderApiImpl::servedAllByTable(
    QString tableId) {
  return decodeAnswer("ServingOrderApi.servedAllByTable",
                      send(servingPut(u"served-all-by-table/"_s + pathParam(tableId))),
                      answer_decode::recordArray<ServedOrderPrint>);
}

// Takes no shop id, unlike the reads, and adds none to the request. The answer is a plain bool, so
// there is no print record to use afterwards.
QCoro::Task<BaseResponse<bool>> ServingOrderApiImpl::servedAll() {
  return decodeAnswer("ServingOrderApi.servedAll", send(servingPut(u"shop-orders"_s)),
                      answer_decode::boolean);
}

}  // namespace zelmora
