/*
 * Talks to the kitchen-display endpoints over REST. A method builds a RestCall, mostly through
 * kdsGet or kdsPut, hands it to send or fetchAnswer, and passes the resulting task to decodeAnswer
 * with a label and the decoder for the expected shape. The methods are plain functions that return
 * decodeAnswer's task, not coroutines themselves. Reads that return a list of orders use
 * fetchAnswer; the other calls use send.
 */
#include "app/data/datasources/remote/kds_order_api.h"

#include "app/common/network/answer_decode.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Ends with a slash, so the paths passed to the helpers must not start with one: "orders" becomes
// "/api/v1/kds/management/orders".
const QString kKdsBase = u"/api/v1/kds/management/"_s;

// Leaves the method at RestCall's default, GET. The path is read as Latin-1, which suits the fixed
// literals passed here; a path with an id in it would need a QString, as kdsPut takes.
RestCall kdsGet(const char* path, std::optional<Json> body = std::nullopt) {
  return RestCall{.path = kKdsBase + QLatin1String(path), .body = std::move(body)};
}
// A body of nullopt means the request carries none, which is not the same as a Json holding null.
// Designated initializers must follow RestCall's declaration order, so method stays before path
// and path before body.
RestCall kdsPut(QString path, std::optional<Json> body = std::nullopt) {
  return RestCall{.method = "PUT", .path = kKdsBase + path, .body = std::move(body)};
}

}  // namespace

KdsOrderApiImpl::KdsOrderApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<std::vector<KdsOrder>>> KdsOrderApiImpl::getOrders() {
  return decodeAnswer("KdsOrderApi.getOrders", fetchAnswer(kdsGet("orders")),
                      answer_decode::recordArray<KdsOrder>);
}

QCoro::Task<BaseResponse<std::vector<KdsOrder>>> KdsOrderApiImpl::getOrdersByIds(Json body) {
  return decodeAnswer("KdsOrderApi.getOrdersByIds",
                      fetchAnswer(kdsGet("orders-by-ids", std::move(body))),
                      answer_decode::recordArray<KdsOrder>);
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::holdOrder(Json body) {
  return decodeAnswer("KdsOrderApi.holdOrder", send(kdsPut(u"hold"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::releaseHeldOrder(Json body) {
  return decodeAnswer("KdsOrderApi.releaseHeldOrder", send(kdsPut(u"release"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::setOrderPosition(Json body) {
  return decodeAnswer("KdsOrderApi.setOrderPosition",
                      send(kdsPut(u"order-position"_s, std::move(body))), answer_decode::boolean);
}

QCoro::Task<BaseResponse<KdsPriorityRes>> KdsOrderApiImpl::setPriority(Json body) {
  return decodeAnswer("KdsOrderApi.setPriority", send(kdsPut(u"priority"_s, std::move(body))),
                      answer_decode::record<KdsPriorityRes>);
}

QCoro::Task<BaseResponse<ServedOrderPrint>> KdsOrderApiImpl::servedItem(QString orderItemId) {
  // The slash before the id belongs to the literal because nothing else adds one: an item id of 42
  // gives "mark-as-done/42" after the base.
  return decodeAnswer("KdsOrderApi.servedItem",
                      send(kdsPut(u"mark-as-done/"_s + pathParam(orderItemId))),
                      answer_decode::record<ServedOrderPrint>);
}

QCoro::Task<BaseResponse<ServedOrderPrint>> KdsOrderApiImpl::servedAllByOrder(QString orderId) {
  return decodeAnswer("KdsOrderApi.servedAllByOrder",
                      send(kdsPut(u"order-completed/"_s + pathParam(orderId))),
                      answer_decode::record<ServedOrderPrint>);
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::servedAll() {
  return decodeAnswer("KdsOrderApi.servedAll", send(kdsPut(u"served-all-orders"_s)),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<KdsSummary>> KdsOrderApiImpl::getSummaryItems() {
  return decodeAnswer("KdsOrderApi.getSummaryItems", send(kdsGet("summary-items")),
                      answer_decode::record<KdsSummary>);
}

// Shares the "recall" path with recallOrder; only the HTTP method separates reading the history
// from recalling an order.
QCoro::Task<BaseResponse<std::vector<KdsOrder>>> KdsOrderApiImpl::getHistoryCompletedOrders() {
  return decodeAnswer("KdsOrderApi.getHistoryCompletedOrders", fetchAnswer(kdsGet("recall")),
                      answer_decode::recordArray<KdsOrder>);
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::recallOrder(Json body) {
  return decodeAnswer("KdsOrderApi.recallOrder", send(kdsPut(u"recall"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::clearAllHistoryCompletedOrders() {
  return decodeAnswer("KdsOrderApi.clearAllHistoryCompletedOrders", send(kdsPut(u"clear-recall"_s)),
                      answer_decode::boolean);
}

// Reading yields an array of settings, while updateShopSetting on the same path yields a single
// record, so the two decoders are not interchangeable.
QCoro::Task<BaseResponse<std::vector<KdsShopSetting>>> KdsOrderApiImpl::getShopSetting() {
  return decodeAnswer("KdsOrderApi.getShopSetting", send(kdsGet("shop-setting")),
                      answer_decode::recordArray<KdsShopSetting>);
}

QCoro::Task<BaseResponse<KdsShopSetting>> KdsOrderApiImpl::updateShopSetting(Json body) {
  // The helpers cover only GET and PUT, so this POST is spelled out and has to add kKdsBase
  // itself.
  return decodeAnswer(
      "KdsOrderApi.updateShopSetting",
      send({.method = "POST", .path = kKdsBase + u"shop-setting"_s, .body = std::move(body)}),
      answer_decode::record<KdsShopSetting>);
}

}  // namespace zelmora
