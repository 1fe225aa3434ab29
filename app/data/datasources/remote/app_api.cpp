/*
 * Builds the paths for the shop's management data and for an order's print data, sends them
 * through RestApi and turns the JSON answer into a typed envelope. Decoding takes one of two
 * routes: some methods await the body and call the envelope's fromJson themselves, the others hand
 * the pending body to decodeAnswer with an operation label and a decoder. The envelope goes back
 * as decoded, so judging success is left to the caller.
 */
#include "app/data/datasources/remote/app_api.h"

#include "app/common/network/answer_decode.h"

namespace zelmora {

AppApiImpl::AppApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<GeneralSetting>> AppApiImpl::getGeneralSetting(
    std::optional<QString> origin) {
  RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/general-setting")};
  // The optional is handed on as it is, none included; this is also why the call is not const
  // here.
  call.headers.emplace_back("origin", std::move(origin));
  const Json json = co_await send(call);
  co_return BaseResponse<GeneralSetting>::fromJson(json);
}

QCoro::Task<BaseResponse<PaymentSetting>> AppApiImpl::getPaymentSetting() {
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/payment-settings")};
  const Json json = co_await send(call);
  co_return BaseResponse<PaymentSetting>::fromJson(json);
}

QCoro::Task<BaseListResponse<RefundSetting>> AppApiImpl::getRefundSetting() {
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/refund-setting")};
  // Uses the list envelope, in contrast to getExtraFees, which reads its array into a plain one;
  // the decoder has to match the declared return type.
  return decodeAnswer("AppApi.getRefundSetting", send(call),
                      answer_decode::recordList<RefundSetting>);
}

QCoro::Task<BaseResponse<std::vector<ExtraFee>>> AppApiImpl::getExtraFees() {
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/extra-fees")};
  // recordArray fits a vector inside BaseResponse, where recordList would produce a
  // BaseListResponse.
  return decodeAnswer("AppApi.getExtraFees", send(call), answer_decode::recordArray<ExtraFee>);
}

QCoro::Task<BaseListResponse<PrinterProfile>> AppApiImpl::getPrinterProfiles() {
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/printer-profiles")};
  return decodeAnswer("AppApi.getPrinterProfiles", send(call),
                      answer_decode::recordList<PrinterProfile>);
}

QCoro::Task<BaseResponse<OrderPrint>> AppApiImpl::getOrderPrint(QString id) {
  // The id passes through pathParam so that it stays one path segment; an id of 42 gives
  // /api/v1/kiosk/order/print/42.
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/order/print/") + pathParam(id)};
  return decodeAnswer("AppApi.getOrderPrint", send(call), answer_decode::record<OrderPrint>);
}

QCoro::Task<BaseResponse<QString>> AppApiImpl::getPublicIP() {
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/ip")};
  const Json json = co_await send(call);
  co_return BaseResponse<QString>::fromJson(json);
}

QCoro::Task<BaseResponse<UserPayout>> AppApiImpl::getUserPayouts() {
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/employee/payouts")};
  const Json json = co_await send(call);
  co_return BaseResponse<UserPayout>::fromJson(json);
}

}  // namespace zelmora
