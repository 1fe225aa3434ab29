/*
 * Passes each settings or list read to its API call and returns the answer, so an exception from
 * the API travels on to the caller. Each coroutine copies the shared pointer it needs into its own
 * frame before it first suspends, so a request in flight stays valid even if the repository is
 * destroyed meanwhile. The public-address read and the net-café probe turn exceptions into none
 * and false instead.
 */
#include "app/data/repositories/app_repository_impl.h"

#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/zuzu_api.h"
#include "app/data/repositories/list_answer.h"

namespace zelmora {

AppRepositoryImpl::AppRepositoryImpl(std::shared_ptr<AppApi> api, std::shared_ptr<ZuzuApi> zuzu)
    : api_(std::move(api)), zuzu_(std::move(zuzu)) {}

QCoro::Task<BaseResponse<GeneralSetting>> AppRepositoryImpl::getGeneralSetting() {
  auto api = api_;
  co_return co_await api->getGeneralSetting(std::nullopt);
}

QCoro::Task<BaseResponse<PaymentSetting>> AppRepositoryImpl::getPaymentSetting() {
  auto api = api_;
  co_return co_await api->getPaymentSetting();
}

QCoro::Task<BaseListResponse<RefundSetting>> AppRepositoryImpl::getRefundSetting() {
  auto api = api_;
  co_return co_await api->getRefundSetting();
}

QCoro::Task<BaseListResponse<ExtraFee>> AppRepositoryImpl::getExtraFees() {
  auto api = api_;
  // The conversion runs on the completed answer, so a failed call throws before toListResponse is
  // reached.
  co_return toListResponse(co_await api->getExtraFees());
}

QCoro::Task<BaseListResponse<PrinterProfile>> AppRepositoryImpl::getPrinterProfiles() {
  auto api = api_;
  co_return co_await api->getPrinterProfiles();
}

QCoro::Task<BaseResponse<OrderPrint>> AppRepositoryImpl::getOrderPrint(QString orderId) {
  auto api = api_;
  co_return co_await api->getOrderPrint(std::move(orderId));
}

QCoro::Task<BaseResponse<UserPayout>> AppRepositoryImpl::getUserPayouts() {
  auto api = api_;
  co_return co_await api->getUserPayouts();
}

QCoro::Task<std::optional<QString>> AppRepositoryImpl::getPublicIP() {
  auto api = api_;
  try {
    const BaseResponse<QString> answer = co_await api->getPublicIP();
    co_return answer.data;
  } catch (...) {
  }
  co_return std::nullopt;
}

QCoro::Task<bool> AppRepositoryImpl::isZuzu() {
  auto zuzu = zuzu_;
  try {
    // The answer's content is ignored: completing without an exception is what counts as present.
    // The address is read afresh for each probe.
    co_await zuzu->getZuzuInfo(ZuzuApi::zuzuUrl());
    co_return true;
  } catch (...) {
  }
  co_return false;
}

}  // namespace zelmora
