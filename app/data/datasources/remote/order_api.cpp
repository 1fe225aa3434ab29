/*
 * Maps the order operations of the point of sale to REST calls: lookups, placing, discounts, table
 * and order changes, payment and refunds. The small helpers get, put and post build a RestCall,
 * send or fetchAnswer runs it, and decodeAnswer turns the answer into the declared type. Reads
 * returning several orders go through fetchAnswer, the rest through send. Two single-order reads
 * skip decodeAnswer and convert the JSON themselves. Paths are written out in full because v1 and
 * v2 endpoints are mixed, so the version has to be checked call by call.
 */
#include "app/data/datasources/remote/order_api.h"

#include "app/common/network/answer_decode.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Sets no method and so relies on RestCall's default being GET. An omitted query is passed on as
// an empty QueryParams.
RestCall get(QString path, QueryParams query = {}) {
  return RestCall{.path = std::move(path), .query = std::move(query)};
}
// The body is optional because some updates, such as completeTimeBillable, say everything in the
// path.
RestCall put(QString path, std::optional<Json> body = std::nullopt) {
  return RestCall{.method = "PUT", .path = std::move(path), .body = std::move(body)};
}
// Unlike put, it has no default for the body, so a POST cannot be built here without one.
RestCall post(QString path, Json body) {
  return RestCall{.method = "POST", .path = std::move(path), .body = std::move(body)};
}

}  // namespace

OrderApiImpl::OrderApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

// A coroutine, unlike the methods that return decodeAnswer's task: it waits for the JSON and
// converts the whole envelope with BaseResponse<Order>::fromJson. No label or answer_decode
// function is involved. The id is taken by value, so the coroutine frame owns its copy and does
// not depend on the caller's string.
QCoro::Task<BaseResponse<Order>> OrderApiImpl::getOrderById(QString orderId) {
  const Json json = co_await send(get(u"/api/v1/kiosk/orders/"_s + pathParam(orderId)));
  co_return BaseResponse<Order>::fromJson(json);
}

QCoro::Task<BaseResponse<std::vector<Order>>> OrderApiImpl::getOrderByTable(QString tableId) {
  return decodeAnswer("OrderApi.getOrderByTable",
                      fetchAnswer(get(u"/api/v1/kiosk/orders-table/"_s + pathParam(tableId))),
                      answer_decode::recordArray<Order>);
}

QCoro::Task<BaseResponse<std::vector<Order>>> OrderApiImpl::getOrderByIds(
    std::optional<std::vector<QString>> orderIds) {
  QueryParams query;
  // The brackets are part of the parameter name. The optional is handed over as it is, so this
  // method neither refuses a missing list nor replaces it with an empty one.
  query.add(u"orderIds[]"_s, orderIds);
  return decodeAnswer("OrderApi.getOrderByIds",
                      fetchAnswer(get(u"/api/v1/kiosk/orders-by-ids"_s, std::move(query))),
                      answer_decode::recordArray<Order>);
}

QCoro::Task<BaseResponse<CountOnlineOrder>> OrderApiImpl::getCountOnlineOrder() {
  return decodeAnswer("OrderApi.getCountOnlineOrder",
                      send(get(u"/api/v1/kiosk/count-online-orders"_s)),
                      answer_decode::record<CountOnlineOrder>);
}

QCoro::Task<BaseResponse<PlaceOrderRes>> OrderApiImpl::placeOrder(Json body) {
  return decodeAnswer("OrderApi.placeOrder",
                      send(post(u"/api/v1/kiosk/orders/place-order"_s, std::move(body))),
                      answer_decode::record<PlaceOrderRes>);
}

// The boolean is passed on without interpretation; a caller has to know which value means that the
// ticket is unique.
QCoro::Task<BaseResponse<bool>> OrderApiImpl::checkUniqueTicket(Json body) {
  return decodeAnswer("OrderApi.checkUniqueTicket",
                      send(post(u"/api/v1/kiosk/unique-ticket"_s, std::move(body))),
                      answer_decode::boolean);
}

// A POST under "order/", singular, while handleDiscount is a PUT under "orders/". Both spellings
// occur among these paths, so neither can be derived from the other.
QCoro::Task<BaseResponse<ApplyDiscountRes>> OrderApiImpl::applyDiscount(Json body) {
  return decodeAnswer("OrderApi.applyDiscount",
                      send(post(u"/api/v1/kiosk/order/apply-discount"_s, std::move(body))),
                      answer_decode::record<ApplyDiscountRes>);
}

QCoro::Task<BaseResponse<HandleDiscountRes>> OrderApiImpl::handleDiscount(Json body) {
  return decodeAnswer("OrderApi.handleDiscount",
                      send(put(u"/api/v1/kiosk/orders/handle-cart-rule"_s, std::move(body))),
                      answer_decode::record<HandleDiscountRes>);
}

QCoro::Task<BaseResponse<bool>> OrderApiImpl::applyItemDiscountQty(Json body) {
  return decodeAnswer("OrderApi.applyItemDiscountQty",
                      send(put(u"/api/v1/kiosk/orders/apply-item-discount-qty"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> OrderApiImpl::updatePax(Json body) {
  return decodeAnswer("OrderApi.updatePax",
                      send(put(u"/api/v1/kiosk/update-pax"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> OrderApiImpl::updateExtraFees(Json body) {
  return decodeAnswer("OrderApi.updateExtraFees",
                      send(put(u"/api/v1/kiosk/orders/extra-fees"_s, std::move(body))),
                      answer_decode::boolean);
}

// The order id in the path is the whole request; no body is sent.
QCoro::Task<BaseResponse<bool>> OrderApiImpl::completeTimeBillable(QString orderId) {
  return decodeAnswer("OrderApi.completeTimeBillable",
                      send(put(u"/api/v1/kiosk/complete-time-order/"_s + pathParam(orderId))),
                      answer_decode::boolean);
}

// Voiding, cancelling and rejecting are three separate endpoints. This one is v2 and cancelOrder
// is v1, both identifying the order through the body, while rejectOrder puts the id in the path.
QCoro::Task<BaseResponse<bool>> OrderApiImpl::voidOrder(Json body) {
  return decodeAnswer("OrderApi.voidOrder",
                      send(put(u"/api/v2/kiosk/orders/void-order"_s, std::move(body))),
                      answer_decode::boolean);
}

// Not the kitchen display's recallOrder, which has the same name and signature but calls another
// endpoint. recallPayment below is separate again.
QCoro::Task<BaseResponse<bool>> OrderApiImpl::recallOrder(Json body) {
  return decodeAnswer("OrderApi.recallOrder",
                      send(put(u"/api/v2/kiosk/orders/recall"_s, std::move(body))),
                      answer_decode::boolean);
}

// mergeTable, mergeOrder, moveOrder and splitOrder differ only in path and label: each sends a PUT
// and gets a boolean. A wrong path in one of them would therefore still compile and decode the
// same way.
QCoro::Task<BaseResponse<bool>> OrderApiImpl::mergeTable(Json body) {
  return decodeAnswer("OrderApi.mergeTable",
                      send(put(u"/api/v1/kiosk/merge-table"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> OrderApiImpl::mergeOrder(Json body) {
  return decodeAnswer("OrderApi.mergeOrder",
                      send(put(u"/api/v1/kiosk/merge-order"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> OrderApiImpl::moveOrder(Json body) {
  return decodeAnswer("OrderApi.moveOrder",
                      send(put(u"/api/v1/kiosk/move-order"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> OrderApiImpl::splitOrder(Json body) {
  return decodeAnswer("OrderApi.splitOrder",
                      send(put(u"/api/v1/kiosk/split-order"_s, std::move(body))),
                      answer_decode::boolean);
}

// Copies the filters of PosOrdersQuery into the query string under the same names. The answer is
// one page, decoded as a record that wraps the orders, not as a bare array like the other order
// lists.
QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> OrderApiImpl::getPosOrders(
    PosOrdersQuery q) {
  QueryParams query;
  query.add(u"date"_s, q.date)
      .add(u"type"_s, q.type)
      .add(u"orderStatus"_s, q.orderStatus)
      .add(u"shopId"_s, q.shopId)
      .add(u"pageSize"_s, kPosOrdersPageSize)
      .add(u"pageIndex"_s, q.pageIndex)
      .add(u"filter"_s, q.filter)
      .add(u"isGetOrderItem"_s, q.isGetOrderItem)
      .add(u"isMyOrder"_s, q.isMyOrder)
      .add(u"tableIds"_s, q.tableIds)
      .add(u"createdBy"_s, q.createdBy)
      .add(u"shiftEmployeeId"_s, q.shiftEmployeeId);
  return decodeAnswer("OrderApi.getPosOrders",
                      fetchAnswer(get(u"/api/v1/kiosk/pos/orders"_s, std::move(query))),
                      answer_decode::record<PaginationResponse<PosOrder>>);
}

// Follows getOrderById: it awaits the raw JSON and converts the envelope itself, but into a
// PosOrder instead of an Order.
QCoro::Task<BaseResponse<PosOrder>> OrderApiImpl::getPosOrderDetail(QString orderId) {
  const Json json = co_await send(get(u"/api/v1/kiosk/pos/order/"_s + pathParam(orderId)));
  co_return BaseResponse<PosOrder>::fromJson(json);
}

// The id goes into the path and the remaining details into the body. Confirming uses v2 and
// returns a record, while rejectOrder has the same parameters but uses v1 and returns only a
// boolean.
QCoro::Task<BaseResponse<ConfirmOrderRes>> OrderApiImpl::confirmOrder(QString orderId, Json body) {
  return decodeAnswer(
      "OrderApi.confirmOrder",
      send(put(u"/api/v2/kiosk/orders/confirm-order/"_s + pathParam(orderId), std::move(body))),
      answer_decode::record<ConfirmOrderRes>);
}

QCoro::Task<BaseResponse<bool>> OrderApiImpl::rejectOrder(QString orderId, Json body) {
  return decodeAnswer(
      "OrderApi.rejectOrder",
      send(put(u"/api/v1/kiosk/orders/reject-order/"_s + pathParam(orderId), std::move(body))),
      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> OrderApiImpl::cancelOrder(Json body) {
  return decodeAnswer("OrderApi.cancelOrder",
                      send(put(u"/api/v1/kiosk/order/cancel"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> OrderApiImpl::transferOrder(Json body) {
  return decodeAnswer("OrderApi.transferOrder",
                      send(put(u"/api/v1/kiosk/orders/transfer"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> OrderApiImpl::changePaymentMethod(Json body) {
  return decodeAnswer("OrderApi.changePaymentMethod",
                      send(put(u"/api/v1/kiosk/orders/change-payment-method"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<RecallPaymentRes>> OrderApiImpl::recallPayment(Json body) {
  return decodeAnswer("OrderApi.recallPayment",
                      send(put(u"/api/v2/kiosk/orders/recall-payment"_s, std::move(body))),
                      answer_decode::record<RecallPaymentRes>);
}

// A POST, although the neighbouring changes to an existing order, such as changePaymentMethod, are
// PUTs.
QCoro::Task<BaseResponse<bool>> OrderApiImpl::adjustTip(Json body) {
  return decodeAnswer("OrderApi.adjustTip",
                      send(post(u"/api/v1/kiosk/update-tip"_s, std::move(body))),
                      answer_decode::boolean);
}

QCoro::Task<BaseResponse<TransactionRefundRes>> OrderApiImpl::getTransactionToRefund(
    QString orderId) {
  QueryParams query;
  // This endpoint takes the order id as a query parameter, whereas the two item lookups below
  // append it to the path.
  query.add(u"orderId"_s, orderId);
  return decodeAnswer("OrderApi.getTransactionToRefund",
                      send(get(u"/api/v2/kiosk/order-transactions"_s, std::move(query))),
                      answer_decode::record<TransactionRefundRes>);
}

QCoro::Task<BaseResponse<ItemToToRefundRes>> OrderApiImpl::getItemToRefund(QString orderId) {
  return decodeAnswer("OrderApi.getItemToRefund",
                      send(get(u"/api/v2/kiosk/refund-items/"_s + pathParam(orderId))),
                      answer_decode::record<ItemToToRefundRes>);
}

// Returns the same type as getItemToRefund but asks the gift-card endpoint, which is v1 instead of
// v2. Since the result types match, the compiler cannot tell a caller that it used the wrong
// lookup.
QCoro::Task<BaseResponse<ItemToToRefundRes>> OrderApiImpl::getItemGCToRefund(QString orderId) {
  return decodeAnswer("OrderApi.getItemGCToRefund",
                      send(get(u"/api/v1/kiosk/refund-gift-cards/"_s + pathParam(orderId))),
                      answer_decode::record<ItemToToRefundRes>);
}

// The three refund calls all send a PUT and decode a RefundRes, so only the path decides what is
// refunded: the order, chosen items, or items paid back in cash. The body has to fit the endpoint,
// and nothing here checks that it does.
QCoro::Task<BaseResponse<RefundRes>> OrderApiImpl::refundOrder(Json body) {
  return decodeAnswer("OrderApi.refundOrder",
                      send(put(u"/api/v2/kiosk/orders/refund"_s, std::move(body))),
                      answer_decode::record<RefundRes>);
}

QCoro::Task<BaseResponse<RefundRes>> OrderApiImpl::refundOrderItem(Json body) {
  return decodeAnswer("OrderApi.refundOrderItem",
                      send(put(u"/api/v2/kiosk/orders/refund-items"_s, std::move(body))),
                      answer_decode::record<RefundRes>);
}

// Stays on v1 while the other two refund calls use v2, so the version cannot be changed for all
// three as a group.
QCoro::Task<BaseResponse<RefundRes>> OrderApiImpl::refundItemByCash(Json body) {
  return decodeAnswer("OrderApi.refundItemByCash",
                      send(put(u"/api/v1/kiosk/orders/refund-items-by-cash"_s, std::move(body))),
                      answer_decode::record<RefundRes>);
}

}  // namespace zelmora
