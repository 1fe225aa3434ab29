#include "app/data/datasources/remote/serving_order_api.h"

#include "app/data/datasources/remote/answer_decoders.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

const QString kBase = u"/api/v1/kiosk/serving/"_s;

RestCall put(QString path, QueryParams query = {}) {
  return RestCall{.method = "PUT", .path = kBase + path, .query = std::move(query)};
}

}  // namespace

ServingOrderApiImpl::ServingOrderApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<ServingOrderResData>> ServingOrderApiImpl::getOrder(QString shopId) {
  return answer_decode::object(send({.path = kBase + u"by-orders/"_s + pathParam(shopId)}));
}

QCoro::Task<BaseResponse<ServingOrderResData>> ServingOrderApiImpl::getOrderByTable(
    QString shopId) {
  return answer_decode::object(send({.path = kBase + u"by-tables/"_s + pathParam(shopId)}));
}

QCoro::Task<BaseResponse<ServingOrderResData>> ServingOrderApiImpl::getOrderByItem(QString shopId) {
  return answer_decode::object(send({.path = kBase + u"by-items/"_s + pathParam(shopId)}));
}

QCoro::Task<BaseResponse<ServedOrderPrintData>> ServingOrderApiImpl::servedItem(
    std::optional<std::vector<QString>> orderItemIds) {
  QueryParams query;
  query.add(u"orderItemIds[]"_s, orderItemIds);
  return answer_decode::object(send(put(u"served-item"_s, std::move(query))));
}

QCoro::Task<BaseResponse<ServedOrderPrintData>> ServingOrderApiImpl::servedAllByOrder(
    QString orderId) {
  return answer_decode::object(send(put(u"served-all-by-order/"_s + pathParam(orderId))));
}

QCoro::Task<BaseResponse<std::vector<ServedOrderPrintData>>> ServingOrderApiImpl::servedAllByTable(
    QString tableId) {
  return answer_decode::objectListOrEmpty(
      send(put(u"served-all-by-table/"_s + pathParam(tableId))));
}

QCoro::Task<BaseResponse<bool>> ServingOrderApiImpl::servedAll() {
  return answer_decode::boolean(send(put(u"shop-orders"_s)));
}

}  // namespace zelmora
