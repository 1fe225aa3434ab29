/*
 * Turns each payment operation into one HTTP request and decodes the answer into a typed
 * BaseResponse. A method fills a RestCall with verb, path and body, passes it to send, and hands
 * the pending answer to decodeAnswer with an operation label and a decoder for the expected shape.
 * The calls that take a payment are built by payingCall, and the others build their RestCall
 * directly. No state is kept here between calls.
 */
#include "app/data/datasources/remote/payment_api.h"

#include "app/common/network/answer_decode.h"

namespace zelmora {
namespace {

// Sets waitsForPerson, which gives the request the longer time limit. A new call that may wait at
// a terminal should be built here, since a plain RestCall leaves the flag at its default.
RestCall payingCall(QString path, Json body) {
  return RestCall{
      .method = "PUT", .path = std::move(path), .body = std::move(body), .waitsForPerson = true};
}

}  // namespace

PaymentApiImpl::PaymentApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<PlaceOrderRes>> PaymentApiImpl::paymentOrder(Json body) {
  const RestCall call = payingCall(QStringLiteral("/api/v1/kiosk/orders/payment"), std::move(body));
  co_return co_await decodeAnswer("PaymentApi.paymentOrder", send(call),
                                  answer_decode::record<PlaceOrderRes>);
}

QCoro::Task<BaseResponse<PlaceOrderRes>> PaymentApiImpl::paymentGiftCard(Json body) {
  const RestCall call =
      payingCall(QStringLiteral("/api/v1/kiosk/orders/payment-gift-card"), std::move(body));
  co_return co_await decodeAnswer("PaymentApi.paymentGiftCard", send(call),
                                  answer_decode::record<PlaceOrderRes>);
}

QCoro::Task<BaseResponse<SplitPaymentRes>> PaymentApiImpl::splitPayment(Json body) {
  const RestCall call =
      payingCall(QStringLiteral("/api/v1/kiosk/orders/split-payment"), std::move(body));
  co_return co_await decodeAnswer("PaymentApi.splitPayment", send(call),
                                  answer_decode::record<SplitPaymentRes>);
}

QCoro::Task<BaseResponse<bool>> PaymentApiImpl::cancelPayment(Json body) {
  // Built without payingCall although it is also a PUT on an order: cancelling does not ask for
  // the longer wait.
  const RestCall call{.method = "PUT",
                      .path = QStringLiteral("/api/v1/kiosk/orders/cancel-processing-payment"),
                      .body = std::move(body)};
  co_return co_await decodeAnswer("PaymentApi.cancelPayment", send(call), answer_decode::boolean);
}

QCoro::Task<BaseResponse<bool>> PaymentApiImpl::signTransaction(QString id, Json body) {
  // The transaction id goes in the path and the rest in the body: id 42 gives a path ending in
  // "/sign/42".
  const RestCall call{.method = "PUT",
                      .path = QStringLiteral("/api/v1/kiosk/transactions/sign/") + pathParam(id),
                      .body = std::move(body)};
  co_return co_await decodeAnswer("PaymentApi.signTransaction", send(call), answer_decode::boolean);
}

QCoro::Task<BaseResponse<OrderTransaction>> PaymentApiImpl::getOrderTransaction(QString id) {
  // No verb is named, so the request uses the default method of RestCall, as paymentTerminals
  // does.
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/orders-transaction/") + pathParam(id)};
  co_return co_await decodeAnswer("PaymentApi.getOrderTransaction", send(call),
                                  answer_decode::record<OrderTransaction>);
}

QCoro::Task<BaseResponse<bool>> PaymentApiImpl::batchClose(Json body) {
  // This path is under v2, while the other payment paths are under v1, so the prefix cannot be
  // shared as it stands.
  const RestCall call{.method = "PUT",
                      .path = QStringLiteral("/api/v2/kiosk/orders/batch-close"),
                      .body = std::move(body)};
  co_return co_await decodeAnswer("PaymentApi.batchClose", send(call), answer_decode::boolean);
}

QCoro::Task<BaseResponse<std::vector<PaymentTerminalDevice>>> PaymentApiImpl::paymentTerminals() {
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/payment/terminals")};
  co_return co_await decodeAnswer("PaymentApi.paymentTerminals", send(call),
                                  answer_decode::recordArray<PaymentTerminalDevice>);
}

}  // namespace zelmora
