#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/receipt_api.h"
#include "app/data/repositories/receipt_repository.h"

namespace zelmora {

class AppRepository;
class PaymentSettingsSource;

struct ReceiptRepositoryOptions {
  // Whether the stations print HTML rendered on the device; none: the environment's
  // `enablePrinterV2`.
  std::function<bool()> printerV2;
  // The feature switch sent as "isNewShift"; none: the shift section of the loaded feature
  // configuration, nothing while no configuration is loaded.
  std::function<std::optional<bool>()> newShift;
  // The cached template record of a receipt type (the sync manager's lookup); none: the
  // built-in fallback template.
  std::function<QCoro::Task<Json>(QString type)> cachedTemplate;
  // Where the order as printed is fetched; none: kitchen tickets without captured content have
  // no order.
  std::function<std::shared_ptr<AppRepository>()> appRepository;
  // The signed-in user's name; none, or an answer of none: no user holder is registered.
  std::function<std::optional<QString>()> signedInUserName;
  // The cached shop information (the sync manager's); none: no shop information.
  std::function<QCoro::Task<Json>()> cachedShopInfo;
  // The logo printed on customer bills; none: no logo.
  std::function<std::optional<QString>()> logoPrint;
  // Configured payment-method names for the bill; none: the labels of the current language.
  std::function<const PaymentSettingsSource*()> paymentSettings;
};

class ReceiptRepositoryImpl final : public ReceiptRepository {
 public:
  ReceiptRepositoryImpl(std::shared_ptr<ReceiptApi> api, std::shared_ptr<DataManager> data,
                        ReceiptRepositoryOptions options = {});

  QCoro::Task<BaseResponse<Json>> syncAllTemplates() override;
  QCoro::Task<std::vector<QString>> getReceiptPrinterTypesInPrinters() override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getTransactionReceipt(
      QString transactionId) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getTransactionDeclineReceipt(
      QString transactionId) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftStaffBankReceipt(
      std::optional<QString> shiftId) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftManagerWithdrawalReceipt() override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftIngredientReceipt(
      std::optional<QString> shiftId) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftProductReceipt(
      std::optional<QString> shiftId) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftTotalReceipt(
      std::optional<QString> shiftId) override;
  QCoro::Task<BaseResponse<bool>> logPrint(PrintLogRequest record) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getKitchenReceipt(
      KitchenReceiptRequest request) override;

  // The customer bill of an order, bound on the device from the cached customer template. An
  // order that cannot be fetched is a failure, so no empty bill is printed after a payment.
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getCustomerReceipt(
      QString orderId, QString deviceName, QString cashierName) override;

  // The size rules a kitchen ticket carries ahead of its HTML; the render page reads the sizes
  // from the first declaration of each rule.
  static QString kitchenStyleBlock(int baseFontSize);

  // The envelope of a template package body: success when "isSuccess" or "success" is true or
  // "statusCode" or "code" is the integer 200, or when none of "isSuccess", "success" and
  // "statusCode" is there; the payload under "data", else "result", else the whole object. A
  // body that is no object is the payload itself; null is a failure without data.
  static BaseResponse<Json> templateEnvelope(const Json& body);

  // An object as a copy; anything else gives an empty object.
  static Json asStringMap(const Json& value);
  // The first text, trimmed, that is not blank, walking the maps in order and within each the
  // keys in order; none when there is none.
  static std::optional<QString> extractMapString(const std::vector<Json>& maps,
                                                 const std::vector<std::string>& keys);

 private:
  std::shared_ptr<ReceiptApi> api_;
  std::shared_ptr<DataManager> data_;
  ReceiptRepositoryOptions options_;
};

}  // namespace zelmora
