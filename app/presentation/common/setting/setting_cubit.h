#pragma once

// The signed-in shop's settings: the tenant's general setting, the payment setting, the refund
// reasons, the prices-include-tax flag, the version text and whether the net-café service on
// the LAN answered. Also records this device's identity and hands the net-café service's
// address and signing key to its client. Screens only read it.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/network/base_response.h"
#include "app/common/utils/currency.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/device_information.h"
#include "app/data/models/general_setting.h"
#include "app/data/models/order_print.h"
#include "app/data/models/payment_setting.h"
#include "app/data/models/printer_profile.h"
#include "app/data/models/refund_setting.h"

namespace zelmora {

class AppRepository;
class DataManager;

// The settings facade: forwards to the shop-management repository unchanged.
class AppInteractor {
 public:
  virtual ~AppInteractor() = default;
  virtual QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() = 0;
  virtual QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() = 0;
  virtual QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() = 0;
  virtual QCoro::Task<bool> isZuzu() = 0;
  virtual QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() = 0;
  virtual QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() = 0;
};

class AppInteractorImpl final : public AppInteractor {
 public:
  explicit AppInteractorImpl(std::shared_ptr<AppRepository> repository);
  QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() override;
  QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() override;
  QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() override;
  QCoro::Task<bool> isZuzu() override;
  QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() override;
  QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString orderId) override;
  QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() override;

 private:
  std::shared_ptr<AppRepository> repository_;
};

struct SettingState {
  std::optional<GeneralSetting> general;
  bool isPriceIncludedTax = false;
  Currency currency = Currency::usd;
  std::optional<PaymentSetting> paymentSetting;
  SharedList<RefundSetting> refundSetting = makeSharedList<RefundSetting>();
  QString version = QStringLiteral("1.0.0");
  bool isZuzu = false;

  bool operator==(const SettingState& other) const;

  // The active methods whose type is set, in the setting's order.
  std::vector<PaymentMethodModel> paymentMethods() const;
  std::vector<PaymentMethodModel> paymentMethodCanBatchClose() const;
  bool isCashOnly() const;
};

// Where the net-café client keeps its process-wide address and signing key.
struct ZuzuClientConfig {
  std::function<void(const QString& ip, int port)> setUrl;
  std::function<QString()> url;
  std::function<void(const QString& key)> setKey;

  // The net-café API's own process-wide values.
  static ZuzuClientConfig process();
};

struct SettingCubitDeps {
  std::shared_ptr<AppInteractor> interactor;
  std::shared_ptr<DataManager> data;
  std::function<QCoro::Task<QString>()> versionName;           // none: the build's
  std::function<QCoro::Task<DeviceInformation>()> deviceInfo;  // none: the platform's
  std::function<void(const QString& url)> preloadLogo;         // none: nothing preloaded
  std::optional<ZuzuClientConfig> zuzu;                        // none: the process-wide one
};

class SettingCubit final : public Cubit<SettingState> {
 public:
  explicit SettingCubit(SettingCubitDeps deps, SettingState initial = {});

  QCoro::Task<> init();
  QCoro::Task<> getSetting();
  void getIncludedTax();
  void updateIncludedTax(bool value);
  QCoro::Task<> getGeneralSetting();
  QCoro::Task<> getPaymentSetting();
  QCoro::Task<> getRefundSetting();
  QCoro::Task<> verifyZuzuService();

  std::vector<PaymentMethodModel> paymentMethods() const { return state().paymentMethods(); }
  std::vector<PaymentMethodModel> allPaymentMethods() const;
  std::optional<QString> paymentMethodName(PaymentMethodTypeEnum type) const;
  std::optional<QString> paymentProviderName(const PaymentMethodModel& method) const;
  std::optional<PaymentMethodModel> getPaymentModel(const std::optional<PaymentProvider>& provider,
                                                    PaymentMethodTypeEnum type) const;
  std::vector<int> tipOptions() const;
  QString logoPrint() const;
  bool hasPaymentCash() const;
  bool hasPaymentCredit() const;
  bool hasEmployeePayout() const;
  std::vector<PaymentMethodModel> paymentMethodCanBatchClose() const {
    return state().paymentMethodCanBatchClose();
  }

 private:
  QCoro::Task<> getVersion();
  QCoro::Task<> getDevice();

  SettingCubitDeps deps_;
  ZuzuClientConfig zuzu_;
};

}  // namespace zelmora
