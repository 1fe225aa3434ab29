/*
 * Declares the server-backed form of the repository, which shares ownership of two API clients,
 * one used for the settings and lists and the other for the net-café probe.
 */
#pragma once

#include <memory>

#include "app/data/repositories/app_repository.h"

namespace zelmora {

// Forward declarations are enough for the shared_ptr members; the .cpp includes the full types.
class AppApi;
class ZuzuApi;

class AppRepositoryImpl final : public AppRepository {
 public:
  AppRepositoryImpl(std::shared_ptr<AppApi> api, std::shared_ptr<ZuzuApi> zuzu);

  QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() override;
  QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() override;
  QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() override;
  QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() override;
  QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() override;
  QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString orderId) override;
  QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() override;
  QCoro::Task<std::optional<QString>> getPublicIP() override;
  QCoro::Task<bool> isZuzu() override;

 private:
  // Shared, so a running coroutine can hold its own reference.
  std::shared_ptr<AppApi> api_;
  std::shared_ptr<ZuzuApi> zuzu_;
};

}  // namespace zelmora
