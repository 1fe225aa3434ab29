/*
 * Splits the management calls into an abstract interface and one implementation over HTTP, so that
 * callers can depend on AppApi alone and be given another implementation. Every operation returns
 * a task holding an envelope, which the caller awaits and then inspects for success and data.
 */
#pragma once

// The shop's management data: general, payment and refund settings, extra fees, printer
// profiles, the print data of an order, the public IP as the server sees it, employee payouts.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/extra_fee.h"
#include "app/data/models/general_setting.h"
#include "app/data/models/order_print.h"
#include "app/data/models/payment_setting.h"
#include "app/data/models/printer_profile.h"
#include "app/data/models/refund_setting.h"

namespace zelmora {

class AppApi {
 public:
  // Virtual, so an implementation can be deleted through a pointer to this interface.
  virtual ~AppApi() = default;
  virtual QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting(
      std::optional<QString> origin = std::nullopt) = 0;
  virtual QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() = 0;
  virtual QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() = 0;
  // The array sits in a plain envelope, unlike the refund settings and printer profiles, which use
  // the list envelope; callers handle the two types differently.
  virtual QCoro::Task<BaseResponse<std::vector<ExtraFee>>> getExtraFees() = 0;
  virtual QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() = 0;
  virtual QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString id) = 0;
  virtual QCoro::Task<BaseResponse<QString>> getPublicIP() = 0;
  virtual QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() = 0;
};

// Takes the operations from AppApi and the sending from RestApi; the class adds no state of its
// own.
class AppApiImpl final : public AppApi, public RestApi {
 public:
  explicit AppApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  // A default argument is chosen by the static type of the object, not by the override that runs,
  // so this one and the one in AppApi must stay equal.
  QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting(
      std::optional<QString> origin = std::nullopt) override;
  QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() override;
  QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() override;
  QCoro::Task<BaseResponse<std::vector<ExtraFee>>> getExtraFees() override;
  QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() override;
  QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString id) override;
  QCoro::Task<BaseResponse<QString>> getPublicIP() override;
  QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() override;
};

}  // namespace zelmora
