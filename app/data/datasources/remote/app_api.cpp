#include "app/data/datasources/remote/app_api.h"

namespace zelmora {

AppApiImpl::AppApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

QCoro::Task<BaseResponse<GeneralSetting>> AppApiImpl::getGeneralSetting(
    std::optional<QString> origin) {
  RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/general-setting")};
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
  const Json json = co_await send(call);
  co_return BaseListResponse<RefundSetting>::fromJson(json);
}

QCoro::Task<BaseResponse<std::vector<ExtraFee>>> AppApiImpl::getExtraFees() {
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/extra-fees")};
  const Json json = co_await send(call);
  co_return BaseResponse<std::vector<ExtraFee>>::fromJson(json,
                                                          rest_decode::listOrEmpty<ExtraFee>());
}

QCoro::Task<BaseListResponse<PrinterProfile>> AppApiImpl::getPrinterProfiles() {
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/management/printer-profiles")};
  const Json json = co_await send(call);
  co_return BaseListResponse<PrinterProfile>::fromJson(json);
}

QCoro::Task<BaseResponse<OrderPrintData>> AppApiImpl::getOrderPrint(QString id) {
  const RestCall call{.path = QStringLiteral("/api/v1/kiosk/order/print/") + pathParam(id)};
  const Json json = co_await send(call);
  co_return BaseResponse<OrderPrintData>::fromJson(json, rest_decode::object());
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
