#include "app/data/datasources/remote/kds_order_api.h"

#include "app/data/datasources/remote/answer_decoders.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

const QString kBase = u"/api/v1/kds/management/"_s;

RestCall get(const char* path, std::optional<Json> body = std::nullopt) {
  return RestCall{.path = kBase + QLatin1String(path), .body = std::move(body)};
}
RestCall put(QString path, std::optional<Json> body = std::nullopt) {
  return RestCall{.method = "PUT", .path = kBase + path, .body = std::move(body)};
}

}  // namespace

KdsOrderApiImpl::KdsOrderApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<std::vector<KdsOrderData>>> KdsOrderApiImpl::getOrders() {
  return answer_decode::objectListOrEmpty(send(get("orders")));
}

QCoro::Task<BaseResponse<std::vector<KdsOrderData>>> KdsOrderApiImpl::getOrdersByIds(Json body) {
  return answer_decode::objectListOrEmpty(send(get("orders-by-ids", std::move(body))));
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::holdOrder(Json body) {
  return answer_decode::boolean(send(put(u"hold"_s, std::move(body))));
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::releaseHeldOrder(Json body) {
  return answer_decode::boolean(send(put(u"release"_s, std::move(body))));
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::setOrderPosition(Json body) {
  return answer_decode::boolean(send(put(u"order-position"_s, std::move(body))));
}

QCoro::Task<BaseResponse<KdsPriorityResData>> KdsOrderApiImpl::setPriority(Json body) {
  return answer_decode::object(send(put(u"priority"_s, std::move(body))));
}

QCoro::Task<BaseResponse<ServedOrderPrintData>> KdsOrderApiImpl::servedItem(QString orderItemId) {
  return answer_decode::object(send(put(u"mark-as-done/"_s + pathParam(orderItemId))));
}

QCoro::Task<BaseResponse<ServedOrderPrintData>> KdsOrderApiImpl::servedAllByOrder(QString orderId) {
  return answer_decode::object(send(put(u"order-completed/"_s + pathParam(orderId))));
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::servedAll() {
  return answer_decode::boolean(send(put(u"served-all-orders"_s)));
}

QCoro::Task<BaseResponse<KdsSummaryData>> KdsOrderApiImpl::getSummaryItems() {
  return answer_decode::object(send(get("summary-items")));
}

QCoro::Task<BaseResponse<std::vector<KdsOrderData>>> KdsOrderApiImpl::getHistoryCompletedOrders() {
  return answer_decode::objectListOrEmpty(send(get("recall")));
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::recallOrder(Json body) {
  return answer_decode::boolean(send(put(u"recall"_s, std::move(body))));
}

QCoro::Task<BaseResponse<bool>> KdsOrderApiImpl::clearAllHistoryCompletedOrders() {
  return answer_decode::boolean(send(put(u"clear-recall"_s)));
}

QCoro::Task<BaseResponse<std::vector<KdsShopSettingData>>> KdsOrderApiImpl::getShopSetting() {
  return answer_decode::objectListOrEmpty(send(get("shop-setting")));
}

QCoro::Task<BaseResponse<KdsShopSettingData>> KdsOrderApiImpl::updateShopSetting(Json body) {
  return answer_decode::object(
      send({.method = "POST", .path = kBase + u"shop-setting"_s, .body = std::move(body)}));
}

}  // namespace zelmora
