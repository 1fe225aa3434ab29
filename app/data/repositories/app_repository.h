#pragma once

// The shop's settings and a few shop-wide lists from the server, and the net-café probe.
// Failures reach the caller as exceptions, except for getPublicIP and isZuzu, which never fail.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

#include "app/common/network/base_response.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/extra_fee.h"
#include "app/data/models/general_setting.h"
#include "app/data/models/order_print.h"
#include "app/data/models/payment_setting.h"
#include "app/data/models/printer_profile.h"
#include "app/data/models/refund_setting.h"

namespace zelmora {

class AppRepository {
 public:
  virtual ~AppRepository() = default;

  virtual QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() = 0;
  virtual QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() = 0;
  virtual QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() = 0;
  // GET "/api/v1/kiosk/management/extra-fees", never cached.
  virtual QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() = 0;
  virtual QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() = 0;
  virtual QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() = 0;
  // The device's public address as the server sees it; none on any failure.
  virtual QCoro::Task<std::optional<QString>> getPublicIP() = 0;
  // Whether the net-café service answers at the address last set from the settings; false on
  // any failure.
  virtual QCoro::Task<bool> isZuzu() = 0;
};

}  // namespace zelmora
